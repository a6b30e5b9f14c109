/*
 * Both checksums can be fed in pieces: Crc32 takes the previous call's result as its starting
 * value, while TAdler32 carries A and B from one Add to the next.
 */
#include "tools/replay/Checksums.h"

#include <vector>

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc)
{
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
    // Undoes the inversion at the return, so a previous result continues the same sum.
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
