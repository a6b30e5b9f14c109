/*
 * Reads a whole PNG file into memory and decodes it in stages: the chunk walk checks each CRC and
 * joins the IDAT data, TInflater unpacks it, the Adler-32 checksum is compared, the row filters
 * are undone and the pixels are written out. Each stage relies on the checks before it. Errors
 * inside the inflater travel as exceptions up to DecodePng, which turns them into the returned
 * text.
 */
#include "support/PngReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/replay/PngFormat.h"

// The tests' PNG reader, to look at what the replay tool wrote: 8-bit grey, grey+alpha, RGB and
// RGBA PNGs with any row filters and any deflate blocks (stored, fixed, dynamic), without
// interlacing.

namespace {

// ---- inflate, for reading -------------------------------------------------------------------

struct TInflateError {
    const char* Why;
};

// Unpacks one deflate stream, appending to the caller's vector, which doubles as the window that
// back references copy from. Input and output are not owned and must outlive the object.
class TInflater {
public:
    TInflater(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t limit)
        : Data(data), Size(size), Out(out), Limit(limit)
    {
    }

    void Run()
    {
        for (bool last = false; !last;) {
            // The flag comes before the block's type and marks the block that follows, so the loop
            // ends only after that block is decoded.
            last = Bits(1);
            const uint32_t type = Bits(2);
            if (type == 0)
                Stored();
            else if (type == 1)
                FixedBlock();
            else if (type == 2)
                DynamicBlock();
            else
                throw TInflateError{"invalid deflate block type"};
        }
    }
    // Bits fetches a byte only when it needs one, so unused bits belong to the last byte taken,
    // and this is the offset of the first byte after the stream.
    size_t BytesUsed() const { return At; }

private:
    // A canonical Huffman code: how many codes of each length, and the symbols in code order.
    struct THuffman {
        uint16_t Count[16] = {};
        std::vector<uint16_t> Symbols;
        // Sorts the symbols by code length and, within a length, by value; length 0 means unused.
        // Lengths {2, 1, 0, 2} give Count[1] = 1, Count[2] = 2 and symbols 1, 0, 3. Lengths must
        // stay below 16.
        void Build(const uint8_t* lengths, int n)
        {
            for (int i = 0; i < n; ++i)
                ++Count[lengths[i]];
            // Unused symbols were counted too; cleared, they do not push the offset of the first
            // real length off 0.
            Count[0] = 0;
            uint16_t offsets[16] = {};
            for (int len = 1; len < 16; ++len)
                offsets[len] = uint16_t(offsets[len - 1] + Count[len - 1]);
            Symbols.assign(size_t(n), 0);
            for (int i = 0; i < n; ++i)
                if (lengths[i])
                    Symbols[offsets[lengths[i]]++] = uint16_t(i);
        }
    };

    // Takes bits from the low end of each byte: from 0x05, Bits(1) gives 1 and then Bits(2) gives
    // 2. Fewer than 8 bits stay buffered between calls, so the 32-bit buffer has room for the
    // largest request.
    uint32_t Bits(int count)
    {
        while (BitCount < count) {
            if (At >= Size)
                throw TInflateError{"compressed data ends early"};
            BitBuffer |= uint32_t(Data[At++]) << BitCount;
            BitCount += 8;
        }
        const uint32_t v = BitBuffer & ((uint32_t(1) << count) - 1);
        BitBuffer >>= count;
        BitCount -= count;
        return v;
    }

    // Reads a code bit by bit, its highest bit first, while first and index track the first code
    // of the current length and its place in Symbols. With lengths {2, 1, 0, 2}, bits 1, 1 fail at
    // length 1 (1 - 1 is not below 0), then give code 3 with first = 2 and index = 1, so
    // Symbols[2] = 3.
    int Decode(const THuffman& h)
    {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= int(Bits(1));
            const int count = h.Count[len];
            if (code - count < first)
                return h.Symbols[size_t(index + (code - first))];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        throw TInflateError{"invalid Huffman code"};
    }

    // Literals, copies and stored bytes all pass through here, so damaged data cannot grow the
    // output past the size the header implies.
    void Put(uint8_t b)
    {
        if (Out.size() >= Limit)
            throw TInflateError{"more image data than the header allows"};
        Out.push_back(b);
    }

    void Stored()
    {
        // A stored block starts at a byte boundary, so the rest of the current byte is dropped; no
        // whole byte is lost, as fewer than 8 bits are buffered.
        BitBuffer = 0;
        BitCount = 0;
        if (At + 4 > Size)
            throw TInflateError{"compressed data ends early"};
        const uint32_t len = Data[At] | Data[At + 1] << 8, nlen = Data[At + 2] | Data[At + 3] << 8;
        At += 4;
        // The second number is the complement of the first: a length of 5 comes with 0xFFFA.
        if (len != (~nlen & 0xFFFF))
            throw TInflateError{"stored block length does not check"};
        if (At + len > Size)
            throw TInflateError{"compressed data ends early"};
        for (uint32_t i = 0; i < len; ++i)
            Put(Data[At + i]);
        At += len;
    }

    void Codes(const THuffman& lengths, const THuffman& distances)
    {
        for (;;) {
            const int symbol = Decode(lengths);
            if (symbol < 256) {
                Put(uint8_t(symbol));
            } else if (symbol == 256) {
                return;
            } else {
                const int l = symbol - 257;
                // The fixed code also has symbols 286 and 287, which stand for no length and must
                // not reach the tables.
                if (l >= 29)
                    throw TInflateError{"invalid length code"};
                // The extra bits of the length come before the distance code, so the reads must
                // stay in this order.
                const size_t length = LengthBase[l] + Bits(LengthExtra[l]);
                const int d = Decode(distances);
                if (d >= 30)
                    throw TInflateError{"invalid distance code"};
                const size_t distance = DistanceBase[d] + Bits(DistanceExtra[d]);
                if (distance > Out.size())
                    throw TInflateError{"distance reaches before the start"};
                // Source and target may overlap, so bytes are copied one at a time while the
                // output grows: distance 1 with length 5 repeats the last byte five times.
                for (size_t i = 0; i < length; ++i)
                    Put(Out[Out.size() - distance]);
            }
        }
    }

    void FixedBlock()
    {
        // Built at the first fixed block and shared by later ones, since these codes do not depend
        // on the data.
        static const std::pair<THuffman, THuffman> fixed = [] {
            uint8_t lengths[288];
            for (int i = 0; i < 288; ++i)
                lengths[i] = uint8_t(i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8);
            std::pair<THuffman, THuffman> codes;
            codes.first.Build(lengths, 288);
            uint8_t distances[30];
            // Five bits allow 32 codes but only 30 are assigned; the other two match nothing and
            // end as an error in Decode.
            std::memset(distances, 5, sizeof distances);
            codes.second.Build(distances, 30);
            return codes;
        }();
        Codes(fixed.first, fixed.second);
    }

    void DynamicBlock()
    {
        const int nlen = int(Bits(5)) + 257, ndist = int(Bits(5)) + 1, ncode = int(Bits(4)) + 4;
        // At most 286 + 30 = 316 lengths follow, which fits the array of 320.
        if (nlen > 286 || ndist > 30)
            throw TInflateError{"invalid code counts"};
        // The lengths of the code length code arrive in this order; those not sent stay 0, meaning
        // unused.
        static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        uint8_t lengths[320] = {};
        for (int i = 0; i < ncode; ++i)
            lengths[order[i]] = uint8_t(Bits(3));
        THuffman lencode;
        lencode.Build(lengths, 19);
        std::memset(lengths, 0, sizeof lengths);
        // Both tables are read as one sequence, so a repeat may run from the literal and length
        // codes into the distance codes.
        for (int i = 0; i < nlen + ndist;) {
            const int symbol = Decode(lencode);
            if (symbol < 16) {
                lengths[i++] = uint8_t(symbol);
                continue;
            }
            uint8_t value = 0;
            int repeat;
            if (symbol == 16) {
                if (i == 0)
                    throw TInflateError{"repeat with no previous length"};
                value = lengths[i - 1];
                repeat = 3 + int(Bits(2));
            } else if (symbol == 17) {
                repeat = 3 + int(Bits(3));
            } else {
                repeat = 11 + int(Bits(7));
            }
            // Checked before writing, because a single repeat can cover up to 138 entries.
            if (i + repeat > nlen + ndist)
                throw TInflateError{"too many code lengths"};
            while (repeat--)
                lengths[i++] = value;
        }
        THuffman lens, dists;
        lens.Build(lengths, nlen);
        dists.Build(lengths + nlen, ndist);
        Codes(lens, dists);
    }

    const uint8_t* Data;
    size_t Size;
    size_t At = 0;
    // The low BitCount bits are read from the input but not yet used.
    uint32_t BitBuffer = 0;
    int BitCount = 0;
    std::vector<uint8_t>& Out;
    size_t Limit;
};

uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// Picks the neighbour closest to a + b - c, ties going to a, then b. For 10, 20 and 12 the
// estimate is 18, at distances 8, 2 and 6, so the result is 20.
int Paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Returns an empty string on success. The pixels are resized only after the last check, so a
// failed read leaves them as they were.
std::string DecodePng(const std::vector<uint8_t>& file, TPixelBuffer& pixels)
{
    if (file.size() < 8 || std::memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8) != 0)
        return "not a PNG file";
    uint32_t width = 0, height = 0;
    int channels = 0;
    std::vector<uint8_t> idat;
    bool ended = false;
    for (size_t at = 8; !ended;) {
        // Length, type and CRC take 12 bytes around the data; with those present, the subtraction
        // in the next check cannot wrap.
        if (at + 12 > file.size())
            return "the file ends inside a chunk";
        const uint32_t length = Big32(&file[at]);
        if (length > file.size() - at - 12)
            return "the file ends inside a chunk";
        const uint8_t* type = &file[at + 4];
        const uint8_t* data = type + 4;
        // The CRC covers the type and the data but not the length field.
        if (Crc32(type, length + 4) != Big32(data + length))
            return "a chunk's CRC does not match";
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (length != 13)
                return "bad IHDR";
            width = Big32(data);
            height = Big32(data + 4);
            const int colour = data[9];
            channels = colour == 0 ? 1 : colour == 4 ? 2 : colour == 2 ? 3 : colour == 6 ? 4 : 0;
            if (data[8] != 8 || channels == 0 || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return "only 8-bit grey, grey+alpha, RGB and RGBA PNGs without interlacing are read";
            if (width == 0 || height == 0 || width > 65536 || height > 65536)
                return "unsupported image size";
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The compressed stream may be split anywhere between IDAT chunks, so it is joined
            // before unpacking.
            idat.insert(idat.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        at += 12 + length;
    }
    if (channels == 0)
        return "no IHDR chunk";
    // Six bytes are the 2-byte header plus the 4-byte checksum. The header must name deflate, be a
    // multiple of 31 (0x78 0x9C is 30876 = 31 * 996) and ask for no preset dictionary.
    if (idat.size() < 6 || (idat[0] & 0x0F) != 8 || (idat[0] << 8 | idat[1]) % 31 != 0 || (idat[1] & 0x20))
        return "bad zlib header";
    // Each row begins with its filter byte: 100 RGB pixels take 301 bytes.
    const size_t stride = 1 + size_t(width) * size_t(channels);
    std::vector<uint8_t> raw;
    raw.reserve(stride * height);
    TInflater inflater(idat.data() + 2, idat.size() - 2, raw, stride * height);
    try {
        inflater.Run();
    } catch (const TInflateError& e) {
        return e.Why;
    }
    // Too much data has already failed in Put, so only a short result is left to catch.
    if (raw.size() != stride * height)
        return "the image data is short";
    const size_t tail = 2 + inflater.BytesUsed();
    if (tail + 4 > idat.size())
        return "the zlib checksum is missing";
    TAdler32 adler;
    // The checksum is over the rows as stored, so it has to be taken before the filters are
    // undone.
    adler.Add(raw.data(), raw.size());
    if (adler.Value() != Big32(&idat[tail]))
        return "the zlib checksum does not match";

    // Undo the row filters in place.
    const size_t bpp = size_t(channels), bytes = stride - 1;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = &raw[y * stride + 1];
        const uint8_t* up = y ? &raw[(y - 1) * stride + 1] : nullptr;
        const uint8_t filter = row[-1];
        for (size_t i = 0; i < bytes; ++i) {
            // Left, above and above-left, with 0 beyond the edges. Going down and rightwards,
            // these bytes are already restored when they are needed.
            const int a = i >= bpp ? row[i - bpp] : 0, b = up ? up[i] : 0, c = up && i >= bpp ? up[i - bpp] : 0;
            switch (filter) {
            case 0: break;
            case 1: row[i] = uint8_t(row[i] + a); break;
            case 2: row[i] = uint8_t(row[i] + b); break;
            case 3: row[i] = uint8_t(row[i] + (a + b) / 2); break;
            case 4: row[i] = uint8_t(row[i] + Paeth(a, b, c)); break;
            default: return "invalid row filter";
            }
        }
    }
    pixels.Resize(int(width), int(height));
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = &raw[y * stride + 1];
        uint32_t* out = pixels.Row(int(y));
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + x * bpp;
            // Grey is copied into all three colour bytes, so 0x40 becomes 0x404040; alpha is
            // skipped in both layouts.
            out[x] = channels < 3 ? uint32_t(p[0]) * 0x010101u : uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    return "";
}

}  // namespace

std::string ReadPng(const std::string& path, TPixelBuffer& pixels)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::strerror(errno);
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        data.insert(data.end(), buffer, buffer + n);
    // The read loop ends the same way at the end of the file and on an error, so the error flag is
    // fetched while the file is still open.
    const bool failed = std::ferror(file);
    std::fclose(file);
    if (failed)
        return "cannot read the file";
    return DecodePng(data, pixels);
}
