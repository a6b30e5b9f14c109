#pragma once
#include <wayland-client.h>

#include <cstdint>
#include <vector>

#include "gfx/PixelBuffer.h"
#include "gfx/RowSpans.h"

// The shared-memory buffers of one surface, XRGB8888 (0x00RRGGBB, the layout of the program's
// pixels), at most MaxBuffers of them. The compositor reads a buffer it was given until it
// releases it, so the program never writes one that is out: each frame goes to a free buffer,
// and each buffer remembers which rows changed since it was last brought up to date (the
// rectangles presented while it was out), so that taking it up again copies only those.
//
// Two ways to use it:
// - lent: the form's window pixels are one of the buffers (TPixelBuffer::Lend), so drawing
//   writes it directly. Presenting sends that buffer, then moves the pixels to a free one
//   brought up to date (TPixelBuffer::LendInstead), where the next frame is drawn;
// - copied: for a surface that shows part of the form's pixels (another output's background),
//   presenting copies what changed into a free buffer and sends it.
class TShmBuffers {
public:
    static constexpr int MaxBuffers = 3;

    TShmBuffers() = default;
    ~TShmBuffers() { Clear(); }
    TShmBuffers(const TShmBuffers&) = delete;
    TShmBuffers& operator=(const TShmBuffers&) = delete;

    // Drops every buffer (pixels lent from one go back to memory of their own) and makes the
    // buffers width x height from now on. Allocates none yet.
    void Reset(int width, int height);
    void Clear();
    int Width() const { return WidthValue; }
    int Height() const { return HeightValue; }

    // Lends a free buffer to pixels, which must have this size; the next present sends it all.
    // Throws EOutOfResources when no buffer can be had.
    void LendTo(TPixelBuffer& pixels);
    // True while pixels are one of these buffers.
    bool Lends(const TPixelBuffer& pixels) const;
    // Sends the lent buffer with the rectangles as what changed (all of it when full), then
    // lends pixels a free buffer holding the same, waiting for one when the compositor holds
    // them all.
    void PresentLent(wl_surface* surface, TPixelBuffer& pixels, const TRect* rects, int count,
                     bool full);
    // Sends a free buffer holding the part of pixels at (x, y) of this size, after copying into
    // it what changed: the rectangles (in pixels' coordinates) or everything when full.
    void PresentCopy(wl_surface* surface, const TPixelBuffer& pixels, int x, int y,
                     const TRect* rects, int count, bool full);
    // Sends a free buffer all black (a screen saver's output without a figure).
    void PresentBlack(wl_surface* surface);

private:
    struct TBuffer {
        wl_buffer* Buffer = nullptr;
        uint32_t* Data = nullptr;
        size_t Bytes = 0;
        bool Busy = false;
        // The rows that differ from what the surface shows (or is about to show).
        TRowSpans Stale;
    };

    static void Released(void* data, wl_buffer* buffer);
    TBuffer* FreeBuffer();
    TBuffer* Create();
    // The rectangles (or everything) no longer hold in every buffer but the one given.
    void MarkStale(const TBuffer* except, const TRect* rects, int count, bool full);
    void Send(wl_surface* surface, TBuffer& b, const TRect* rects, int count, bool full);

    int WidthValue = 0;
    int HeightValue = 0;
    std::vector<TBuffer*> Buffers;
    TBuffer* LentBuffer = nullptr;
    TPixelBuffer* Borrower = nullptr;
};
