// Makes a black window of a chosen size and place, as a screen-saver daemon would for its hacks,
// for the end-to-end tests. Usage: x-window WIDTHxHEIGHT+X+Y [input-only|click-through]
// (input-only: an InputOnly window, which has no pixels, instead of a black InputOutput one;
// click-through: a black window that covers what is below it but takes no input, which goes to
// the window under it, as an overlay's does).
// Prints the window's id (0x...) on a line of its own once the window is mapped, then keeps it
// until told otherwise: SIGUSR1 destroys the window (the program stays connected), SIGTERM or
// SIGINT ends the program.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <ctime>

int main(int argc, char** argv)
{
    unsigned width = 0, height = 0;
    int x = 0, y = 0;
    const bool inputOnly = argc == 3 && std::strcmp(argv[2], "input-only") == 0;
    const bool clickThrough = argc == 3 && std::strcmp(argv[2], "click-through") == 0;
    if ((argc != 2 && !inputOnly && !clickThrough) ||
        std::sscanf(argv[1], "%ux%u+%d+%d", &width, &height, &x, &y) != 4 || width == 0 ||
        height == 0) {
        std::fprintf(stderr, "usage: x-window WIDTHxHEIGHT+X+Y [input-only|click-through]\n");
        return 2;
    }
    sigset_t wanted;
    sigemptyset(&wanted);
    sigaddset(&wanted, SIGUSR1);
    sigaddset(&wanted, SIGTERM);
    sigaddset(&wanted, SIGINT);
    sigprocmask(SIG_BLOCK, &wanted, nullptr);

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x-window: cannot open the display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = StructureNotifyMask;
    const Window window =
        inputOnly ? XCreateWindow(display, RootWindow(display, screen), x, y, width, height, 0, 0,
                                  InputOnly, CopyFromParent, CWEventMask, &attributes)
                  : XCreateWindow(display, RootWindow(display, screen), x, y, width, height, 0,
                                  CopyFromParent, InputOutput, CopyFromParent,
                                  CWBackPixel | CWEventMask, &attributes);
    XStoreName(display, window, "x-window");
    // An empty input shape: the pointer's events go to whatever is below.
    if (clickThrough)
        XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XMapWindow(display, window);
    for (XEvent e;;) {
        XNextEvent(display, &e);
        if (e.type == MapNotify && e.xmap.window == window)
            break;
    }
    std::printf("0x%lx\n", window);
    std::fflush(stdout);

    bool destroyed = false;
    for (;;) {
        while (XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
        }
        const timespec poll{0, 20 * 1000 * 1000};
        const int sig = sigtimedwait(&wanted, nullptr, &poll);
        if (sig == SIGUSR1 && !destroyed) {
            XDestroyWindow(display, window);
            XSync(display, False);
            destroyed = true;
        } else if (sig == SIGTERM || sig == SIGINT) {
            break;
        }
    }
    XCloseDisplay(display);
    return 0;
}
