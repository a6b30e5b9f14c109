#pragma once
#include <cstddef>
#include <cstdint>

// The two checksums of a PNG file: CRC-32 over each chunk, Adler-32 over the zlib stream.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

struct TAdler32 {
    uint32_t A = 1, B = 0;
    void Add(const uint8_t* data, size_t size);
    uint32_t Value() const { return B << 16 | A; }
};
