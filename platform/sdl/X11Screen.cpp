// X11 calls of the SDL host. It supports:
// - the X connection and window under an SDL window on the x11 video driver;
// - an MIT-SHM image as the window's pixels, on a local server whose visual is 24-bit TrueColor
//   in 32-bit pixels (0x00RRGGBB in host byte order), sent rectangle by rectangle without a reply;
// - waiting for input with a poll on the connection.
// Anything else (no MIT-SHM, a remote server refusing the segment, another visual, Wayland, a
// build without Xlib) is reported as unavailable, and the host presents through SDL instead.
#include "platform/sdl/X11Screen.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(TESSARINE_X11_SHM)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

struct TX11State {
    Display* Dpy;
    ::Window Win;
    GC Gc;
    XImage* Image;
    XShmSegmentInfo Segment;
};

// Trivially destructible, like the host's own state: static destructors may still call in.
TX11State X{};
bool AttachRefused = false;

int CatchAttach(Display*, XErrorEvent*)
{
    AttachRefused = true;
    return 0;
}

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

bool Open(SDL_Window* window)
{
    Close();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    X.Dpy = info.info.x11.display;
    X.Win = info.info.x11.window;
    return X.Dpy != nullptr;
}

void Close()
{
    FreeImage();
    if (X.Gc)
        XFreeGC(X.Dpy, X.Gc);
    X = TX11State{};
}

bool Attach(TPixelBuffer& pixels)
{
    FreeImage();
    const int w = pixels.Width(), h = pixels.Height();
    if (!X.Dpy || w <= 0 || h <= 0 || !XShmQueryExtension(X.Dpy))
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
    // would otherwise end the process; it is caught here and means no.
    AttachRefused = false;
    XErrorHandler previous = XSetErrorHandler(CatchAttach);
    const Status attached = XShmAttach(X.Dpy, &segment);
    XSync(X.Dpy, False);
    XSetErrorHandler(previous);
    // Marked for removal now: the segment goes when both sides have let it go, however we end.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached || AttachRefused) {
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

void Send(const TPresentPlan& plan)
{
    for (int i = 0; i < plan.Count; ++i) {
        const TRect& r = plan.Rects[i];
        XShmPutImage(X.Dpy, X.Win, X.Gc, X.Image, r.Left, r.Top, r.Left, r.Top,
                     unsigned(r.Right - r.Left), unsigned(r.Bottom - r.Top), False);
    }
    if (plan.Count)
        XFlush(X.Dpy);
}

void Detach(TPixelBuffer& pixels)
{
    if (X.Image && pixels.Borrows(X.Image->data))
        pixels.Unlend();
    FreeImage();
}

TWaitResult WaitForInput(int ms, int extraFd, bool extraQueued)
{
    TWaitResult result;
    if (!X.Dpy)
        return result;
    result.Waited = true;
    // Events already read into the queue would not wake the poll. A flush (the one presenting
    // made, or this one) reads what has arrived into the queue, so counting the queue needs no
    // further read: two system calls a turn that nearly always found nothing.
    XFlush(X.Dpy);
    if (XEventsQueued(X.Dpy, QueuedAlready) > 0 || extraQueued)
        return result;
    pollfd p[2] = {{ConnectionNumber(X.Dpy), POLLIN, 0}, {extraFd, POLLIN, 0}};
    if (poll(p, extraFd >= 0 ? 2 : 1, ms) < 0)
        return result;
    result.Display = p[0].revents != 0;
    result.Extra = extraFd >= 0 && p[1].revents != 0;
    return result;
}

}  // namespace X11Screen

#else

namespace X11Screen {
bool Open(SDL_Window*) { return false; }
void Close() {}
bool Attach(TPixelBuffer&) { return false; }
bool Attached(const TPixelBuffer&) { return false; }
void Send(const TPresentPlan&) {}
void Detach(TPixelBuffer&) {}
TWaitResult WaitForInput(int, int, bool) { return {}; }
}  // namespace X11Screen

#endif
