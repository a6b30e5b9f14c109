// What `make cpu` compares the program with: the least an animation of Tessarine's kind can cost
// on an X server. Every 10 ms it wakes, writes a 330 x 330 square at the centre of a window that
// covers the screen (about the pixels a turning figure changes), sends that square from a
// shared-memory image and waits on the connection: no rendering, no toolkit, nothing else.
//
//   tessarine-cpu-floor        (on $DISPLAY; runs until killed)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>

namespace {

constexpr int Side = 330;
constexpr int PeriodMs = 10;

int Fail(const char* what)
{
    std::fprintf(stderr, "tessarine-cpu-floor: %s\n", what);
    return 1;
}

}  // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return Fail("cannot open the display");
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    if (width < Side || height < Side)
        return Fail("the screen is smaller than the square");
    if (!XShmQueryExtension(display))
        return Fail("the X server has no MIT-SHM");
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, unsigned(width),
                            unsigned(height), 0, 0, BlackPixel(display, screen));
    XMapWindow(display, window);
    XShmSegmentInfo segment{};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                    unsigned(DefaultDepth(display, screen)), ZPixmap, nullptr,
                                    &segment, unsigned(width), unsigned(height));
    if (!image || image->bits_per_pixel != 32)
        return Fail("no 32-bit shared image for this visual");
    segment.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (segment.shmid < 0)
        return Fail("cannot make a shared-memory segment");
    segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
    segment.readOnly = False;
    const bool attached = segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &segment);
    XSync(display, False);
    // Marked for removal at once: the segment goes when both sides let go of it, however this ends.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    if (!attached)
        return Fail("the X server cannot attach the shared-memory segment");
    const GC gc = XCreateGC(display, window, 0, nullptr);
    const int left = (width - Side) / 2, top = (height - Side) / 2;
    uint32_t grey = 0x404040;
    for (;;) {
        grey ^= 0x3F3F3F;
        for (int y = top; y < top + Side; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image->data + ptrdiff_t(y) * image->bytes_per_line) + left;
            for (int x = 0; x < Side; ++x)
                row[x] = grey;
        }
        XShmPutImage(display, window, gc, image, left, top, left, top, Side, Side, False);
        XFlush(display);
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        poll(&p, 1, PeriodMs);
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
        }
    }
}
