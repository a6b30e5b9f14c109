#include "tools/replay/Png.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/replay/AtomicFile.h"
#include "tools/replay/PngFormat.h"

// PNG of the project's own, so every build (x86-64, ARM64, WebAssembly) writes the same bytes
// and needs no image library. Writes 8-bit RGB, non-interlaced, rows unfiltered, in one zlib
// stream of fixed-Huffman deflate whose matches repeat the previous byte, the previous pixel or
// the row above: a screen of black, a few greys and white lines compresses about 150:1, enough
// for the largest screen.

namespace {


void PutBig32(std::string& out, uint32_t v)
{
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

void PutChunk(std::string& out, const char* type, const uint8_t* data, size_t size)
{
    PutBig32(out, uint32_t(size));
    const size_t start = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), size);
    PutBig32(out, Crc32(reinterpret_cast<const uint8_t*>(out.data() + start), size + 4));
}

// ---- deflate with the fixed Huffman codes ---------------------------------------------------

class TBitWriter {
public:
    explicit TBitWriter(std::string& out) : Out(out) {}
    // Values go in least significant bit first.
    void Bits(uint32_t value, int count)
    {
        Buffer |= uint64_t(value) << Count;
        Count += count;
        while (Count >= 8) {
            Out += char(Buffer & 0xFF);
            Buffer >>= 8;
            Count -= 8;
        }
    }
    // Huffman codes go in most significant bit first.
    void Code(uint32_t code, int length)
    {
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1) << (length - 1 - i);
        Bits(reversed, length);
    }
    void Flush()
    {
        if (Count > 0)
            Out += char(Buffer & 0xFF);
        Buffer = 0;
        Count = 0;
    }

private:
    std::string& Out;
    uint64_t Buffer = 0;
    int Count = 0;
};

constexpr int MinMatch = 3, MaxMatch = 258, Window = 32768;

void FixedSymbol(TBitWriter& w, int symbol)
{
    if (symbol < 144)
        w.Code(0x30 + symbol, 8);
    else if (symbol < 256)
        w.Code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.Code(symbol - 256, 7);
    else
        w.Code(0xC0 + symbol - 280, 8);
}

void FixedMatch(TBitWriter& w, int length, int distance)
{
    int l = 28;
    while (LengthBase[l] > length)
        --l;
    FixedSymbol(w, 257 + l);
    w.Bits(uint32_t(length - LengthBase[l]), LengthExtra[l]);
    int d = 29;
    while (DistanceBase[d] > distance)
        --d;
    w.Code(uint32_t(d), 5);
    w.Bits(uint32_t(distance - DistanceBase[d]), DistanceExtra[d]);
}

// The zlib stream of the rows of the area of the image (each a filter byte 0 and the RGB bytes),
// compressed greedily against three candidate distances.
std::string Deflate(const TPixelBuffer& pixels, const TRect& area)
{
    const int width = area.Right - area.Left;
    const size_t stride = 1 + size_t(width) * 3;
    std::string out;
    out += char(0x78);  // deflate, 32 KiB window
    out += char(0x01);  // no preset dictionary, fastest; (0x78 << 8 | 0x01) % 31 == 0
    TBitWriter w(out);
    w.Bits(1, 1);  // the last block
    w.Bits(1, 2);  // fixed Huffman codes
    TAdler32 adler;
    // The previous row and this one, back to back, so matches may reach into the row above.
    std::vector<uint8_t> rows(2 * stride);
    const size_t candidates[3] = {1, 3, stride};
    for (int y = 0; y < area.Bottom - area.Top; ++y) {
        uint8_t* row = rows.data() + stride;
        row[0] = 0;
        const uint32_t* p = pixels.Row(area.Top + y) + area.Left;
        for (int x = 0; x < width; ++x) {
            row[1 + 3 * x] = uint8_t(p[x] >> 16);
            row[2 + 3 * x] = uint8_t(p[x] >> 8);
            row[3 + 3 * x] = uint8_t(p[x]);
        }
        adler.Add(row, stride);
        // Positions in `rows`; before the first row there is nothing to refer to.
        const size_t begin = stride, end = 2 * stride, earliest = y == 0 ? stride : 0;
        for (size_t at = begin; at < end;) {
            const size_t most = end - at < size_t(MaxMatch) ? end - at : size_t(MaxMatch);
            size_t bestLength = 0, bestDistance = 0;
            for (const size_t d : candidates) {
                if (d > Window || at < earliest + d)
                    continue;
                const uint8_t* a = rows.data() + at;
                const uint8_t* b = a - d;
                size_t n = 0;
                while (n < most && a[n] == b[n])
                    ++n;
                if (n > bestLength) {
                    bestLength = n;
                    bestDistance = d;
                    if (n == most)
                        break;
                }
            }
            if (bestLength >= size_t(MinMatch)) {
                FixedMatch(w, int(bestLength), int(bestDistance));
                at += bestLength;
            } else {
                FixedSymbol(w, rows[at]);
                ++at;
            }
        }
        std::memcpy(rows.data(), row, stride);
    }
    FixedSymbol(w, 256);  // end of block
    w.Flush();
    PutBig32(out, adler.Value());
    return out;
}

void PutBig16(std::string& out, uint16_t v)
{
    out += char(v >> 8);
    out += char(v);
}

void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutChunk(out, type, reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

std::string Header(int width, int height)
{
    std::string header;
    PutBig32(header, uint32_t(width));
    PutBig32(header, uint32_t(height));
    header += char(8);  // bits per sample
    header += char(2);  // RGB
    header += char(0);  // deflate
    header += char(0);  // adaptive filtering (each row says which; all say none)
    header += char(0);  // not interlaced
    return header;
}

// A zlib stream as image data chunks (IDAT, or an animation frame's fdAT after its sequence
// number), a mebibyte each at most.
constexpr size_t ChunkSize = size_t(1) << 20;

void PutImageData(std::string& png, const std::string& data)
{
    for (size_t at = 0; at < data.size(); at += ChunkSize)
        PutChunk(png, "IDAT", reinterpret_cast<const uint8_t*>(data.data()) + at,
                 data.size() - at < ChunkSize ? data.size() - at : ChunkSize);
}

std::string EncodePng(const TPixelBuffer& pixels, const TRect& area)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", Header(area.Right - area.Left, area.Bottom - area.Top));
    PutImageData(png, Deflate(pixels, area));
    PutChunk(png, "IEND", nullptr, 0);
    return png;
}

std::string WriteBytes(const std::string& path, const std::string& bytes)
{
    // Written beside the target and put in place only when complete: a failure (a full disk, a
    // size limit) leaves what the path held before.
    TAtomicFile file;
    if (const std::string why = file.Open(path); !why.empty())
        return why;
    // Through a buffer on the stack: emscripten's node file glue reads the addresses of the data
    // as signed 32-bit numbers, so bytes from above 2 GiB of WebAssembly memory (where a
    // 16384 x 16384 screen's buffers push the heap) would never reach the file.
    char staging[65536];
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = std::min(bytes.size() - at, sizeof staging);
        std::memcpy(staging, bytes.data() + at, n);
        if (std::fwrite(staging, 1, n, file.Stream()) != n)
            return file.Abandon("cannot write the file");
        at += n;
    }
    return file.Commit();
}

}  // namespace

std::string WritePng(const std::string& path, const TPixelBuffer& pixels)
{
    return WriteBytes(path, EncodePng(pixels, pixels.Bounds()));
}

std::string WritePng(const std::string& path, const TPixelBuffer& pixels, const TRect& area)
{
    return WriteBytes(path, EncodePng(pixels, area));
}

TApngWriter::TApngWriter(const TRect& area, int delayMs) : Area(area), DelayMs(delayMs) {}

void TApngWriter::Add(const TPixelBuffer& pixels)
{
    Frames.push_back(Deflate(pixels, Area));
}

// The animation as the APNG extension has it: the canvas in IHDR, the frame count in acTL, then
// each frame's control (fcTL: its size, place and delay) before its data, the first frame's in
// IDAT (what a reader without the extension shows), the others' in fdAT. Every frame covers the
// whole canvas and replaces it, so each frame is whole in itself and a loop has no seam.
std::string TApngWriter::Write(const std::string& path) const
{
    const int width = Area.Right - Area.Left, height = Area.Bottom - Area.Top;
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", Header(width, height));
    std::string control;
    PutBig32(control, uint32_t(Frames.size()));
    PutBig32(control, 0);  // plays: 0 is for ever
    PutChunk(png, "acTL", control);
    uint32_t sequence = 0;
    for (size_t i = 0; i < Frames.size(); ++i) {
        std::string frame;
        PutBig32(frame, sequence++);
        PutBig32(frame, uint32_t(width));
        PutBig32(frame, uint32_t(height));
        PutBig32(frame, 0);  // x offset
        PutBig32(frame, 0);  // y offset
        PutBig16(frame, uint16_t(DelayMs));
        PutBig16(frame, 1000);  // the delay is in thousandths of a second
        frame += char(0);       // dispose: none (the next frame covers it all anyway)
        frame += char(0);       // blend: source, the frame's pixels replace the canvas's
        PutChunk(png, "fcTL", frame);
        if (i == 0) {
            PutImageData(png, Frames[i]);
            continue;
        }
        for (size_t at = 0; at < Frames[i].size(); at += ChunkSize) {
            std::string data;
            PutBig32(data, sequence++);
            data.append(Frames[i], at, ChunkSize);
            PutChunk(png, "fdAT", data);
        }
    }
    PutChunk(png, "IEND", nullptr, 0);
    return WriteBytes(path, png);
}
