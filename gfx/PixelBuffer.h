#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/Damage.h"
#include "gfx/GraphicsTypes.h"
#include "gfx/PixelMemory.h"

// Pixels are stored as 0x00RRGGBB, the layout of an XRGB8888 window surface.
uint32_t ColorToPixel(TColor color);

// The pixels of a buffer, row after row, read-only. It compares with another view or with a
// vector by size and contents, and converts to a vector for a copy.
class TPixelView {
public:
    using value_type = uint32_t;
    using iterator = const uint32_t*;
    using const_iterator = const uint32_t*;

    TPixelView(const uint32_t* data, size_t size) : First(data), Count(size) {}
    const uint32_t* begin() const { return First; }
    const uint32_t* end() const { return First + Count; }
    const uint32_t* data() const { return First; }
    size_t size() const { return Count; }
    bool empty() const { return Count == 0; }
    uint32_t operator[](size_t i) const { return First[i]; }
    operator std::vector<uint32_t>() const { return std::vector<uint32_t>(begin(), end()); }

    friend bool operator==(const TPixelView& a, const TPixelView& b);
    friend bool operator==(const TPixelView& a, const std::vector<uint32_t>& b)
    {
        return a == TPixelView(b.data(), b.size());
    }

private:
    const uint32_t* First;
    size_t Count;
};

// An image in memory. Its pixels are written only by the raster functions and the canvas, which
// report what they wrote to the buffer's damage; readers get rows and the whole pixel array.
//
// The pixels live in memory of the buffer's own, or in memory a host lends it: a host whose
// screen image has this layout (see Lend) lets the window's pixels be that image, so what is
// drawn into the window is what the host sends, with no pass to copy or convert it.
class TPixelBuffer {
public:
    TPixelBuffer();
    TPixelBuffer(const TPixelBuffer&) = delete;
    TPixelBuffer& operator=(const TPixelBuffer&) = delete;
    TPixelBuffer(TPixelBuffer&&) = default;

    // Every pixel becomes 0, in memory of the buffer's own (a lent image is let go), which is
    // just what the size needs: a smaller size gives memory back. Raises std::bad_alloc when
    // the memory cannot be had, and the buffer is then empty (0 x 0).
    void Resize(int width, int height);
    int Width() const { return WidthValue; }
    int Height() const { return HeightValue; }
    TRect Bounds() const { return TRect{0, 0, WidthValue, HeightValue}; }
    uint32_t* Row(int y) { return Base + size_t(y) * size_t(WidthValue); }
    const uint32_t* Row(int y) const { return Base + size_t(y) * size_t(WidthValue); }
    TPixelView Pixels() const { return TPixelView(Base, size_t(WidthValue) * size_t(HeightValue)); }

    // A host's image becomes the buffer's pixels: Width() * Height() pixels in rows of exactly
    // Width() pixels, 0x00RRGGBB each, which the host keeps alive until it calls Unlend (or the
    // buffer is resized). The pixels are copied over, so nothing shown changes; the buffer's own
    // memory is freed. Allocates nothing.
    void Lend(uint32_t* pixels);
    // For a host that keeps several images of the window and sends one while the next is drawn
    // (Wayland's buffers, which the compositor reads until it releases them): the buffer moves
    // from its lent image to another one the host has already brought up to the same pixels.
    // Nothing is copied; must be lent already.
    void LendInstead(uint32_t* pixels)
    {
        if (LentValue)
            Base = pixels;
    }
    // The host takes its image back: the pixels move to memory of the buffer's own. When that
    // memory cannot be had the buffer becomes empty (0 x 0) instead; nothing is raised.
    void Unlend() noexcept;
    // True while the pixels are the lent image at memory.
    bool Borrows(const void* memory) const { return LentValue && Base == memory; }

    TDamage& Damage() { return DamageValue; }
    const TDamage& Damage() const { return DamageValue; }
    // Forgets what the buffer knows of its pixels and of where they came from, so the next
    // fill and the next copy into it are done in full.
    void ForgetDamage();

    // Incremental copies between buffers. A repeated copy of the same source to the same place
    // of this buffer, with nothing else drawn here in between, needs only what changed in the
    // source since (its damage's changed rows); anything else (a first copy, another place,
    // other drawing) needs it all.
    bool CopyIsIncremental(int x, int y, const TPixelBuffer& source) const;
    // Records that source was just copied to (x, y) here; the source's changes count as taken.
    // The copy has told this buffer's damage what it wrote.
    void CopiedFrom(int x, int y, TPixelBuffer& source);
    // Something other than a copy drew here: the next copy into this buffer is a full one.
    void DrewLocally() { LastSourceId = 0; }

private:
    int WidthValue = 0;
    int HeightValue = 0;
    TPixelMemory Own;
    uint32_t* Base = nullptr;
    bool LentValue = false;
    TDamage DamageValue;

    uint64_t Id;
    uint64_t CopiesOut = 0;
    uint64_t LastSourceId = 0;
    uint64_t LastSourceCopy = 0;
    int LastSourceX = 0;
    int LastSourceY = 0;
};
