// The window's pixels as an X shared-memory image, for the SDL host: an MIT-SHM image on SDL's
// window (SdlX11 knows SDL's connection and window), on a local server whose visual is 24-bit
// TrueColor in 32-bit pixels (0x00RRGGBB in host byte order), sent rectangle by rectangle
// without a reply.
// Anything else (no MIT-SHM, a remote server refusing the segment, another visual, Wayland, a
// build without Xlib) is reported as unavailable, and the host presents through SDL instead.
#include "platform/sdl/X11Screen.h"

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(TESSARINE_X11_SHM)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "platform/sdl/SdlX11.h"

namespace {

struct TImageState {
    // SDL's connection and window when the image was made.
    Display* Dpy;
    ::Window Win;
    GC Gc;
    XImage* Image;
    XShmSegmentInfo Segment;
};

// Trivially destructible, like the host's own state: static destructors may still call in.
TImageState X{};

// Frees the image and the segment (the server's side goes with XShmDetach).
void FreeImage()
{
    if (!X.Image)
        return;
    XShmDetach(X.Dpy, &X.Segment);
    XFlush(X.Dpy);
    X.Image->data = nullptr;  // shared memory, not XDestroyImage's to free
    XDestroyImage(X.Image);
    X.Image = nullptr;
    shmdt(X.Segment.shmaddr);
    X.Segment = XShmSegmentInfo{};
}

}  // namespace

namespace X11Screen {

void Close()
{
    FreeImage();
    if (X.Gc)
        XFreeGC(X.Dpy, X.Gc);
    X = TImageState{};
}

bool Attach(TPixelBuffer& pixels)
{
    FreeImage();
    if (X.Dpy != SdlX11::SdlDisplay() || X.Win != SdlX11::SdlWindow())
        Close();
    X.Dpy = SdlX11::SdlDisplay();
    X.Win = SdlX11::SdlWindow();
    const int w = pixels.Width(), h = pixels.Height();
    if (!X.Dpy || !X.Win || w <= 0 || h <= 0 || !XShmQueryExtension(X.Dpy))
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(X.Dpy, X.Win, &attributes))
        return false;
    Visual* visual = attributes.visual;
    if (visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF)
        return false;
    // The image keeps a pointer to its segment record: it must be the one that stays.
    XShmSegmentInfo& segment = X.Segment;
    segment = XShmSegmentInfo{};
    XImage* image = XShmCreateImage(X.Dpy, visual, unsigned(attributes.depth), ZPixmap, nullptr,
                                    &segment, unsigned(w), unsigned(h));
    if (!image)
        return false;
    const int native = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
    // The buffer's rows are exactly Width() pixels of 0x00RRGGBB.
    if (image->bits_per_pixel != 32 || image->bytes_per_line != w * 4 ||
        image->byte_order != native) {
        XDestroyImage(image);
        segment = XShmSegmentInfo{};
        return false;
    }
    segment.shmid =
        shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(image);
        segment = XShmSegmentInfo{};
        return false;
    }
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    if (segment.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        image->data = nullptr;
        XDestroyImage(image);
        segment = XShmSegmentInfo{};
        return false;
    }
    segment.readOnly = True;
    // A server that cannot reach the segment (another machine) answers with an X error, which
    // would otherwise end the run; it is caught here and means no.
    const bool attached =
        SdlX11::Checked(X.Dpy, [&] { return XShmAttach(X.Dpy, &segment) != 0; });
    // Marked for removal now: the segment goes when both sides have let it go, however we end.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        shmdt(segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
        segment = XShmSegmentInfo{};
        return false;
    }
    if (!X.Gc)
        X.Gc = XCreateGC(X.Dpy, X.Win, 0, nullptr);
    X.Image = image;
    pixels.Lend(reinterpret_cast<uint32_t*>(image->data));
    return true;
}

bool Attached(const TPixelBuffer& pixels)
{
    return X.Image && pixels.Borrows(X.Image->data) && pixels.Width() == X.Image->width &&
           pixels.Height() == X.Image->height;
}

void Send(const TPresentPlan& plan, TPoint at)
{
    for (int i = 0; i < plan.Count; ++i) {
        const TRect& r = plan.Rects[i];
        XShmPutImage(X.Dpy, X.Win, X.Gc, X.Image, r.Left, r.Top, r.Left + at.X, r.Top + at.Y,
                     unsigned(r.Right - r.Left), unsigned(r.Bottom - r.Top), False);
    }
    if (plan.Count)
        XFlush(X.Dpy);
}

void Clear(const TRect* rects, int count)
{
    if (!X.Gc || count <= 0)
        return;
    // The image's visual stores 0x00RRGGBB: black is 0.
    XSetForeground(X.Dpy, X.Gc, 0);
    for (int i = 0; i < count; ++i)
        XFillRectangle(X.Dpy, X.Win, X.Gc, rects[i].Left, rects[i].Top,
                       unsigned(rects[i].Right - rects[i].Left),
                       unsigned(rects[i].Bottom - rects[i].Top));
}

void Detach(TPixelBuffer& pixels)
{
    if (X.Image && pixels.Borrows(X.Image->data))
        pixels.Unlend();
    FreeImage();
}

}  // namespace X11Screen

#else

namespace X11Screen {
void Close() {}
bool Attach(TPixelBuffer&) { return false; }
bool Attached(const TPixelBuffer&) { return false; }
void Send(const TPresentPlan&, TPoint) {}
void Clear(const TRect*, int) {}
void Detach(TPixelBuffer&) {}
}  // namespace X11Screen

#endif
