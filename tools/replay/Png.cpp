#include "tools/replay/Png.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "tools/replay/AtomicFile.h"

std::string WritePng(const std::string& path, const TPixelBuffer& pixels)
{
    std::vector<png_byte> rgb(size_t(pixels.Width()) * size_t(pixels.Height()) * 3);
    size_t at = 0;
    for (uint32_t p : pixels.Pixels()) {
        rgb[at++] = png_byte(p >> 16);
        rgb[at++] = png_byte(p >> 8);
        rgb[at++] = png_byte(p);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(pixels.Width());
    image.height = png_uint_32(pixels.Height());
    image.format = PNG_FORMAT_RGB;
    // Written beside the target and put in place only when complete: a failure (a full disk, a
    // size limit) leaves what the path held before.
    TAtomicFile file;
    if (const std::string why = file.Open(path); !why.empty())
        return why;
    if (!png_image_write_to_stdio(&image, file.Stream(), 0, rgb.data(), 0, nullptr))
        return file.Abandon(image.message[0] ? image.message : "cannot write the file");
    return file.Commit();
}

std::string ReadPng(const std::string& path, TPixelBuffer& pixels)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return image.message;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return image.message;
    pixels.Resize(int(image.width), int(image.height));
    const png_byte* in = rgb.data();
    for (int y = 0; y < pixels.Height(); ++y) {
        uint32_t* row = pixels.Row(y);
        for (int x = 0; x < pixels.Width(); ++x, in += 3)
            row[x] = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    }
    return "";
}
