#pragma once
#include <string>
#include <vector>

#include "gfx/PixelBuffer.h"

// Writes the pixels as an 8-bit RGB PNG; returns "" or why it could not.
std::string WritePng(const std::string& path, const TPixelBuffer& pixels);
// The same of the area of the pixels, which must lie within them.
std::string WritePng(const std::string& path, const TPixelBuffer& pixels, const TRect& area);

// An animated PNG (APNG), 8-bit RGB, looping for ever: each frame added is the same area of an
// image, shown for the same delay. Browsers and image viewers play it; a reader that knows only
// PNG shows the first frame.
class TApngWriter {
public:
    TApngWriter(const TRect& area, int delayMs);
    // The area of the pixels becomes the next frame (compressed at once: a frame costs its PNG's
    // size, not the screen's). The area must lie within the pixels.
    void Add(const TPixelBuffer& pixels);
    size_t Count() const { return Frames.size(); }
    // Writes the frames added so far as the animation; returns "" or why it could not.
    std::string Write(const std::string& path) const;

private:
    TRect Area;
    int DelayMs;
    std::vector<std::string> Frames;  // each frame's zlib stream
};
