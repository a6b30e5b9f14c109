/*
 * Computes the two checksums of a PNG and holds deflate's length and distance tables. Both sums
 * can be built up in pieces: the CRC by passing one call's result as the next call's crc, the
 * Adler sum by repeated Add calls on one object.
 */
#include "tools/replay/PngFormat.h"

#include <vector>

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc)
{
    // Built once, on the first call: entry n is what the byte n leaves after eight shifts through
    // the reflected polynomial.
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverted here and again on return, so a result passed back in restores the running state.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void TAdler32::Add(const uint8_t* data, size_t size)
{
    while (size > 0) {
        // 5552 bytes is the most that cannot overflow B before the modulo.
        const size_t n = size < 5552 ? size : 5552;
        for (size_t i = 0; i < n; ++i) {
            A += data[i];
            B += A;
        }
        A %= 65521;
        B %= 65521;
        data += n;
        size -= n;
    }
}

const uint16_t LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
// Length 258 has an entry of its own without extra bits, though 227 + 31 would reach it too.
const uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t DistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                   33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
