/*
 * Checks WritePng and ReadPng against each other and against ImageMagick, whose convert command
 * must be installed. Images computed by Image or drawn by the headless program are written,
 * decoded both ways and compared pixel by pixel. In the other direction convert writes the files
 * and ReadPng takes them. The files have fixed names in the test folder and are removed at the end
 * of each test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/HeadlessApp.h"
#include "support/PngReader.h"
#include "tools/replay/Png.h"

namespace {

std::string Temp(const std::string& name) { return ::testing::TempDir() + "/png_test_" + name; }

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The image as ImageMagick decodes it: raw RGB bytes, row after row.
std::vector<uint8_t> DecodeWithImageMagick(const std::string& png)
{
    const std::string raw = png + ".rgb";
    // The single quotes keep the shell from splitting the paths, so a path must not contain one
    // itself.
    const std::string command = "convert '" + png + "' -depth 8 'rgb:" + raw + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint8_t> bytes = ReadFile(raw);
    std::remove(raw.c_str());
    return bytes;
}

// Flattens the pixels to the byte order of ImageMagick's raw output: 0xABCDEF becomes AB, CD, EF.
// The top byte is dropped.
std::vector<uint8_t> Rgb(const TPixelBuffer& image)
{
    std::vector<uint8_t> bytes;
    for (const uint32_t p : image.Pixels()) {
        bytes.push_back(uint8_t(p >> 16));
        bytes.push_back(uint8_t(p >> 8));
        bytes.push_back(uint8_t(p));
    }
    return bytes;
}

// The mask clears the top byte, since Noise fills all 32 bits while the tests compare whole pixel
// words. The parameter is a plain function pointer, so a lambda passed here cannot capture
// anything.
TPixelBuffer Image(int width, int height, uint32_t (*pixel)(int x, int y))
{
    TPixelBuffer image;
    image.Resize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.Row(y)[x] = pixel(x, y) & 0xFFFFFF;
    return image;
}

// The value depends on x and y alone, so a failing image is the same on the next run. Unsigned
// arithmetic wraps, which the mixing relies on.
uint32_t Noise(int x, int y)
{
    uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    return h * 0x2C1B3C6Du;
}

// Every kind of content the encoder treats differently: single pixels, noise with no matches,
// runs longer than one match, rows repeating the row above, rows too wide for the row-above
// match, and a real frame.
TEST(Png, WrittenFilesDecodeWithImageMagickAndOurReader)
{
    std::vector<std::pair<std::string, TPixelBuffer>> images;
    images.emplace_back("1x1", Image(1, 1, [](int, int) { return 0xABCDEFu; }));
    images.emplace_back("2x2", Image(2, 2, [](int x, int y) { return uint32_t(x * 0x7F0000 + y * 0xFF); }));
    images.emplace_back("noise", Image(97, 31, Noise));
    // The grey run is 600 pixels or 1800 bytes, while one deflate match covers at most 258.
    images.emplace_back("runs", Image(700, 5, [](int x, int) { return x < 600 ? 0x404040u : 0xFFFFFFu; }));
    images.emplace_back("stripes", Image(64, 64, [](int x, int) { return Noise(x, 0); }));
    // A row takes 11000 * 3 = 33000 bytes, so the row above lies beyond deflate's window of 32768.
    images.emplace_back("wide", Image(11000, 3, [](int x, int y) { return (x / 100 + y) % 3 ? 0u : Noise(x, y); }));
    {
        THeadlessApp app(320, 240);
        for (int i = 0; i < 5; ++i)
            Headless::Tick();
        const TPixelBuffer& shown = Headless::Window();
        // A copy, so that the frame outlives the app, which ends with this block.
        TPixelBuffer frame;
        frame.Resize(shown.Width(), shown.Height());
        for (int y = 0; y < shown.Height(); ++y)
            std::copy(shown.Row(y), shown.Row(y) + shown.Width(), frame.Row(y));
        images.emplace_back("frame", std::move(frame));
    }
    for (const auto& [name, image] : images) {
        // The writer's file is first checked by the outside decoder; a fault shared by our writer
        // and reader would pass the second check alone.
        const std::string path = Temp(name + ".png");
        ASSERT_EQ(WritePng(path, image), "") << name;
        EXPECT_EQ(DecodeWithImageMagick(path), Rgb(image)) << name;
        TPixelBuffer read;
        ASSERT_EQ(ReadPng(path, read), "") << name;
        EXPECT_EQ(read.Width(), image.Width()) << name;
        EXPECT_EQ(read.Height(), image.Height()) << name;
        EXPECT_EQ(read.Pixels(), image.Pixels()) << name;
        std::remove(path.c_str());
    }
}

TEST(Png, LargeDarkScreensStaySmall)
{
    TPixelBuffer black;
    black.Resize(2048, 2048);
    const std::string path = Temp("black.png");
    ASSERT_EQ(WritePng(path, black), "");
    // That is 12,582,912 bytes. Matches of 258 bytes at 13 bits come to about 79,250 bytes, and
    // the limit of raw / 150 is 83,886, so there is little room for shorter matches.
    const size_t raw = size_t(2048) * 2048 * 3;
    // Each full-length match of 258 bytes costs 13 bits.
    EXPECT_LT(ReadFile(path).size(), raw / 150);
    // Nothing was drawn after Resize, so this also expects a new buffer to start out black.
    EXPECT_EQ(DecodeWithImageMagick(path), std::vector<uint8_t>(raw, 0));
    std::remove(path.c_str());
}

// PNGs from elsewhere use dynamic Huffman codes and row filters; the reader takes them too.
TEST(Png, ReadsImageMagickOutput)
{
    // Blocks of 4 by 3 pixels share a colour, cut by black diagonals, which gives the compressor
    // both repeats and changes.
    const TPixelBuffer image = Image(53, 29, [](int x, int y) { return (x + y) % 7 ? Noise(x / 4, y / 3) : 0u; });
    const std::string raw = Temp("source.rgb"), path = Temp("magick.png");
    {
        // The block closes the stream, so convert finds the complete file.
        std::ofstream out(raw, std::ios::binary);
        const std::vector<uint8_t> bytes = Rgb(image);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Adaptive filters (5), none but a different compression, RGBA, grey.
    for (const char* options : {"-define png:compression-filter=5 PNG24", "-quality 90 PNG24", "PNG32",
                                "-colorspace Gray -define png:color-type=0 -depth 8 PNG"}) {
        // Raw RGB has no header, so the size and depth must be given. The last word of the options
        // is the output format, joined to the path by the colon.
        std::string command = std::string("convert -size 53x29 -depth 8 'rgb:") + raw + "' " + options;
        command += ":" + path;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        TPixelBuffer read;
        ASSERT_EQ(ReadPng(path, read), "") << options;
        ASSERT_EQ(read.Width(), 53);
        ASSERT_EQ(read.Height(), 29);
        // Turning to grey loses the colours, so the source pixels cannot be compared in that case.
        if (std::string(options).find("Gray") == std::string::npos) {
            EXPECT_EQ(read.Pixels(), image.Pixels()) << options;
        } else {
            EXPECT_EQ(read.Pixels()[0] & 0xFF, (read.Pixels()[0] >> 8) & 0xFF);  // grey comes back grey
        }
    }
    std::remove(raw.c_str());
    std::remove(path.c_str());
}

TEST(Png, BrokenFilesAreRefused)
{
    const TPixelBuffer image = Image(40, 20, Noise);
    const std::string path = Temp("broken.png");
    ASSERT_EQ(WritePng(path, image), "");
    std::vector<uint8_t> good = ReadFile(path);
    // Overwrites the file with the given bytes and returns the reader's verdict. The unnamed
    // stream is closed before ReadPng opens the path.
    auto attempt = [&](std::vector<uint8_t> bytes) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        TPixelBuffer read;
        return ReadPng(path, read);
    };
    std::vector<uint8_t> flipped = good;
    // One flipped bit leaves the length as it was, so the reader must notice the damage from the
    // content.
    flipped[good.size() / 2] ^= 0x10;
    EXPECT_NE(attempt(flipped), "");
    EXPECT_NE(attempt(std::vector<uint8_t>(good.begin(), good.begin() + long(good.size()) / 2)), "");
    EXPECT_NE(attempt({'n', 'o', 't'}), "");
    // The untouched bytes go the same way and must pass, which shows that the refusals came from
    // the damage and not from attempt.
    EXPECT_EQ(attempt(good), "");
    TPixelBuffer read;
    EXPECT_NE(ReadPng(Temp("missing.png"), read), "");
    std::remove(path.c_str());
}

}  // namespace
