#pragma once
#include <cstddef>
#include <cstdint>

// What the PNG writer and the tests' reader share: the two checksums of a PNG file (CRC-32 over
// each chunk, Adler-32 over the zlib stream) and deflate's tables of match lengths and distances.

// CRC-32 of a chunk's type and data.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

struct TAdler32 {
    uint32_t A = 1, B = 0;
    void Add(const uint8_t* data, size_t size);
    uint32_t Value() const { return B << 16 | A; }
};

// Deflate's length codes 257..285 and distance codes 0..29: the base of each, and how many extra
// bits follow it.
extern const uint16_t LengthBase[29];
extern const uint8_t LengthExtra[29];
extern const uint16_t DistanceBase[30];
extern const uint8_t DistanceExtra[30];
