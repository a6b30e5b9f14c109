// The shared-memory buffers of the Wayland host. It supports:
// - up to three XRGB8888 buffers a surface, each in a memory file of its own, made on demand;
// - buffer releases on the host's buffer queue, waited for only when all three are out;
// - per buffer, the rows that changed while it was out, copied across when it is taken up;
// - wl_surface.damage_buffer with the rectangles the portable layer hands out.
#include "platform/wayland/ShmBuffers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "gfx/SysUtils.h"
#include "platform/wayland/WaylandDisplay.h"

namespace {

// Copies the spans of rows from src (rows of srcWidth pixels, the part at (x, y)) into dst
// (rows of width pixels), clipped to what src holds.
void CopySpans(const TRowSpans& rows, uint32_t* dst, int width, const TPixelBuffer& src, int x,
               int y)
{
    const int top = std::max(rows.Top(), -y), bottom = std::min(rows.Bottom(), src.Height() - y);
    for (int r = top; r < bottom; ++r) {
        const TSpan& s = rows.Row(r);
        const int left = std::max({s.Left, -x, 0}), right = std::min({s.Right, src.Width() - x, width});
        if (left < right)
            std::memcpy(dst + size_t(r) * size_t(width) + left, src.Row(r + y) + x + left,
                        size_t(right - left) * sizeof(uint32_t));
    }
}

}  // namespace

void TShmBuffers::Released(void* data, wl_buffer*) { static_cast<TBuffer*>(data)->Busy = false; }

void TShmBuffers::Reset(int width, int height)
{
    Clear();
    WidthValue = width;
    HeightValue = height;
}

void TShmBuffers::Clear()
{
    if (Borrower && LentBuffer && Borrower->Borrows(LentBuffer->Data))
        Borrower->Unlend();
    Borrower = nullptr;
    LentBuffer = nullptr;
    for (TBuffer* b : Buffers) {
        // A buffer the compositor still reads may be destroyed: it keeps its own mapping.
        wl_buffer_destroy(b->Buffer);
        munmap(b->Data, b->Bytes);
        delete b;
    }
    Buffers.clear();
}

TShmBuffers::TBuffer* TShmBuffers::Create()
{
    WaylandDisplay::TGlobals& g = WaylandDisplay::Globals();
    const size_t stride = size_t(WidthValue) * 4;
    const size_t bytes = stride * size_t(HeightValue);
    if (WidthValue <= 0 || HeightValue <= 0 || stride > INT32_MAX || bytes > INT32_MAX)
        throw EOutOfResources("cannot draw on the window: the screen is too large");
    const int fd = memfd_create("tessarine", MFD_CLOEXEC);
    if (fd < 0)
        throw EOutOfResources(std::string("cannot draw on the window: ") + std::strerror(errno));
    // A new file reads as zeros: a black buffer.
    if (ftruncate(fd, off_t(bytes)) != 0) {
        const int e = errno;
        close(fd);
        throw EOutOfResources(std::string("cannot draw on the window: ") + std::strerror(e));
    }
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        const int e = errno;
        close(fd);
        throw EOutOfResources(std::string("cannot draw on the window: ") + std::strerror(e));
    }
    wl_shm_pool* pool = wl_shm_create_pool(g.Shm, fd, int32_t(bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, WidthValue, HeightValue, int32_t(stride),
                                                  WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the memory; the pool and the descriptor are not needed any more.
    wl_shm_pool_destroy(pool);
    close(fd);
    auto* b = new TBuffer();
    b->Buffer = buffer;
    b->Data = static_cast<uint32_t*>(data);
    b->Bytes = bytes;
    b->Stale.Resize(HeightValue);
    b->Stale.AddRect(TRect{0, 0, WidthValue, HeightValue});
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(buffer), g.BufferQueue);
    static const wl_buffer_listener listener = {Released};
    wl_buffer_add_listener(buffer, &listener, b);
    Buffers.push_back(b);
    return b;
}

TShmBuffers::TBuffer* TShmBuffers::FreeBuffer()
{
    for (;;) {
        for (TBuffer* b : Buffers)
            if (!b->Busy && b != LentBuffer)
                return b;
        if (int(Buffers.size()) < MaxBuffers)
            return Create();
        // The compositor holds every buffer: it gives one back once it has shown a newer one.
        WaylandDisplay::WaitForBufferEvents();
    }
}

void TShmBuffers::MarkStale(const TBuffer* except, const TRect* rects, int count, bool full)
{
    for (TBuffer* b : Buffers) {
        if (b == except)
            continue;
        if (full)
            b->Stale.AddRect(TRect{0, 0, WidthValue, HeightValue});
        else
            for (int i = 0; i < count; ++i)
                b->Stale.AddRect(rects[i]);
    }
}

void TShmBuffers::Send(wl_surface* surface, TBuffer& b, const TRect* rects, int count, bool full)
{
    wl_surface_attach(surface, b.Buffer, 0, 0);
    if (full)
        wl_surface_damage_buffer(surface, 0, 0, INT32_MAX, INT32_MAX);
    else
        for (int i = 0; i < count; ++i)
            wl_surface_damage_buffer(surface, rects[i].Left, rects[i].Top,
                                     rects[i].Right - rects[i].Left, rects[i].Bottom - rects[i].Top);
    wl_surface_commit(surface);
    b.Busy = true;
}

void TShmBuffers::LendTo(TPixelBuffer& pixels)
{
    TBuffer* b = FreeBuffer();
    pixels.Lend(b->Data);
    b->Stale.Clear();
    LentBuffer = b;
    Borrower = &pixels;
}

bool TShmBuffers::Lends(const TPixelBuffer& pixels) const
{
    return LentBuffer && Borrower == &pixels && pixels.Borrows(LentBuffer->Data) &&
           pixels.Width() == WidthValue && pixels.Height() == HeightValue;
}

void TShmBuffers::PresentLent(wl_surface* surface, TPixelBuffer& pixels, const TRect* rects,
                              int count, bool full)
{
    TBuffer* shown = LentBuffer;
    Send(surface, *shown, rects, count, full);
    MarkStale(shown, rects, count, full);
    TBuffer* next = FreeBuffer();
    // The next frame starts from what was just sent.
    CopySpans(next->Stale, next->Data, WidthValue, pixels, 0, 0);
    next->Stale.Clear();
    pixels.LendInstead(next->Data);
    LentBuffer = next;
}

void TShmBuffers::PresentCopy(wl_surface* surface, const TPixelBuffer& pixels, int x, int y,
                              const TRect* rects, int count, bool full)
{
    // The rectangles in this surface's coordinates, clipped to it.
    TRect local[64];
    int n = 0;
    const TRect bounds{0, 0, WidthValue, HeightValue};
    for (int i = 0; i < count && n < 64; ++i) {
        const TRect r = Intersect(
            TRect{rects[i].Left - x, rects[i].Top - y, rects[i].Right - x, rects[i].Bottom - y},
            bounds);
        if (!IsEmpty(r))
            local[n++] = r;
    }
    if (!full && n == 0)
        return;
    MarkStale(nullptr, local, n, full);
    TBuffer* b = FreeBuffer();
    CopySpans(b->Stale, b->Data, WidthValue, pixels, x, y);
    b->Stale.Clear();
    Send(surface, *b, local, n, full);
}

void TShmBuffers::PresentBlack(wl_surface* surface)
{
    TBuffer* b = FreeBuffer();
    std::memset(b->Data, 0, b->Bytes);
    b->Stale.Clear();
    Send(surface, *b, nullptr, 0, true);
}
