#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/Damage.h"
#include "gfx/GraphicsTypes.h"

// Pixels are stored as 0x00RRGGBB, the layout of an XRGB8888 window surface.
uint32_t ColorToPixel(TColor color);

// An image in memory. Its pixels are written only by the raster functions and the canvas, which
// report what they wrote to the buffer's damage; readers get rows and the whole pixel array.
class TPixelBuffer {
public:
    TPixelBuffer();
    TPixelBuffer(const TPixelBuffer&) = delete;
    TPixelBuffer& operator=(const TPixelBuffer&) = delete;
    TPixelBuffer(TPixelBuffer&&) = default;

    // Every pixel becomes 0; raises std::bad_alloc when the memory cannot be had.
    void Resize(int width, int height);
    int Width() const { return WidthValue; }
    int Height() const { return HeightValue; }
    TRect Bounds() const { return TRect{0, 0, WidthValue, HeightValue}; }
    uint32_t* Row(int y) { return Data.data() + size_t(y) * size_t(WidthValue); }
    const uint32_t* Row(int y) const { return Data.data() + size_t(y) * size_t(WidthValue); }
    const std::vector<uint32_t>& Pixels() const { return Data; }

    TDamage& Damage() { return DamageValue; }
    const TDamage& Damage() const { return DamageValue; }
    // Forgets what the buffer knows of its pixels and of where they came from, so the next
    // fill and the next copy into it are done in full.
    void ForgetDamage();

    // Incremental copies between buffers. A repeated copy of the same source to the same place
    // of this buffer, with nothing else drawn here in between, needs only what changed in the
    // source since; anything else (a first copy, another place, other drawing) needs it all.
    TRect CopyRegion(int x, int y, const TPixelBuffer& source) const;
    // Records that source's region was just copied to (x, y) here, writing wrote; the source's
    // changes count as taken.
    void CopiedFrom(int x, int y, TPixelBuffer& source, const TRect& wrote);
    // Something other than a copy drew here: the next copy into this buffer is a full one.
    void DrewLocally() { LastSourceId = 0; }

private:
    int WidthValue = 0;
    int HeightValue = 0;
    std::vector<uint32_t> Data;
    TDamage DamageValue;

    uint64_t Id;
    uint64_t CopiesOut = 0;
    uint64_t LastSourceId = 0;
    uint64_t LastSourceCopy = 0;
    int LastSourceX = 0;
    int LastSourceY = 0;
};
