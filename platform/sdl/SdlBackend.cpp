// The real-window backend, on SDL2. It supports:
// - one borderless window covering the primary display (fullscreen-desktop), hidden until shown,
//   leaving the pointer where it was; on X11, when the display changes resolution, the window is
//   made to cover it again;
// - as a screen saver (X11 only): drawing in a window another program made, given by id or the
//   root window, following its size and ending quietly with 0 when it goes away; or in an
//   ordinary resizable window of its own;
// - only the x11 and wayland video drivers, so no display means a clear start-up error;
// - the screen size: the primary display's, the own window's client area or the given window's,
//   reported to the form whenever it changes;
// - the millisecond clock the portable scheduling runs on, and waiting for events between turns
//   (on X11 with one poll on the connection);
// - Esc, Return, Space, Backspace, Tab, letters and digits as virtual-key codes, with
//   Shift/Ctrl/Alt (other keys are not dispatched);
// - mouse moves with the held buttons, button presses;
// - close requests from the window manager, SIGINT and SIGTERM (SDL posts them as quit events);
//   while a message box is up they end the process at once, and the box with it;
// - presenting only the rows and spans of the window that changed (the whole after an expose):
//   on X11 through a shared-memory image that is the window's pixels (platform/sdl/X11Screen),
//   elsewhere by copying the changed rectangles into SDL's window surface; a window that cannot
//   be drawn on fails the start-up, and fails the run if that happens later;
// - a display that goes away: Xlib reports it and the process exits with 1, without hanging;
// - exception messages on standard error and, when a display is up and the window is the
//   program's own, in a message box.
#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Backend.h"
#include "platform/Forms.h"
#include "platform/Keys.h"
#include "platform/Monitors.h"
#include "platform/sdl/SdlX11.h"
#include "platform/sdl/X11Screen.h"

namespace {

struct TSdlState {
    bool Exiting;
    bool InLoop;
    bool VideoUp;
    SDL_Window* Window;
    TForm* Form;
    bool NeedFullUpdate;
    // The program's screen: the area its window covers (on the display, for a full-screen one).
    SDL_Rect Screen;
    // Where the screen lies in the window: all of it, except on the root window of several
    // monitors, where it is the primary monitor's part and the rest is black.
    SDL_Rect Picture;
    TPoint WindowSize;
    uint64_t ForeignWindow;
    // The X server cannot share an image with us: present through SDL's surface.
    bool NoSharedImage;
    // Whether the last wait saw nothing arrive on SDL's X connection or on our own, so that the
    // next turn has nothing to read there, and how many turns have passed without reading SDL's.
    bool DisplayQuiet;
    bool OwnQuiet;
    int QuietTurns;
};

// Trivially destructible, so it outlives every static destructor that may still call in.
TSdlState Sdl{};

// SDL's key symbols to virtual keys; 0 for a key the program has no name for.
uint16_t VirtualKey(SDL_Keycode k)
{
    switch (k) {
    case SDLK_ESCAPE: return vkEscape;
    case SDLK_RETURN: return vkReturn;
    case SDLK_SPACE: return vkSpace;
    case SDLK_BACKSPACE: return vkBack;
    case SDLK_TAB: return vkTab;
    default: break;
    }
    if (k >= SDLK_a && k <= SDLK_z)
        return uint16_t(vkA + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return uint16_t(vk0 + (k - SDLK_0));
    return 0;
}

TShiftState ShiftState(Uint32 buttons)
{
    TShiftState s;
    const SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT)
        s << ssShift;
    if (mod & KMOD_CTRL)
        s << ssCtrl;
    if (mod & KMOD_ALT)
        s << ssAlt;
    if (buttons & SDL_BUTTON_LMASK)
        s << ssLeft;
    if (buttons & SDL_BUTTON_RMASK)
        s << ssRight;
    if (buttons & SDL_BUTTON_MMASK)
        s << ssMiddle;
    return s;
}

// Copies the changed rectangles of the form's window pixels into SDL's window surface and shows
// them: the way where the window's pixels cannot be the screen's image.
void PresentThroughSurface(TPixelBuffer& pixels)
{
    if (!Sdl.NeedFullUpdate && pixels.Damage().ChangedRows().IsEmpty())
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(Sdl.Window);
    if (!surface) {
        // A foreign window that went away ends the program quietly, on the next turn.
        if (SdlX11::WindowGone())
            return;
        throw EOutOfResources(std::string("cannot draw on the window any more: ") + SDL_GetError());
    }
    TRect rects[32];
    int count;
    if (Sdl.NeedFullUpdate) {
        pixels.Damage().TakeChanged();
        rects[0] = pixels.Bounds();
        count = 1;
    } else {
        count = pixels.Damage().TakeChangedRects(rects, 32);
    }
    SDL_Rect shown[32];
    int n = 0;
    const int dx = Sdl.Picture.x, dy = Sdl.Picture.y;
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    // Around a picture that is not the whole window, the window is black.
    if (Sdl.NeedFullUpdate && (dx || dy || Sdl.Picture.w < surface->w || Sdl.Picture.h < surface->h))
        SDL_FillRect(surface, nullptr, 0);
    for (int i = 0; i < count; ++i) {
        const TRect area = Intersect(rects[i], TRect{0, 0, surface->w - dx, surface->h - dy});
        if (IsEmpty(area))
            continue;
        auto* dst = static_cast<Uint8*>(surface->pixels) + (area.Top + dy) * surface->pitch +
                    (area.Left + dx) * surface->format->BytesPerPixel;
        SDL_ConvertPixels(area.Right - area.Left, area.Bottom - area.Top, SDL_PIXELFORMAT_RGB888,
                          pixels.Row(area.Top) + area.Left, pixels.Width() * 4,
                          surface->format->format, dst, surface->pitch);
        shown[n++] = SDL_Rect{area.Left + dx, area.Top + dy, area.Right - area.Left,
                              area.Bottom - area.Top};
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (Sdl.NeedFullUpdate)
        SDL_UpdateWindowSurface(Sdl.Window);
    else if (n)
        SDL_UpdateWindowSurfaceRects(Sdl.Window, shown, n);
    Sdl.NeedFullUpdate = false;
}

// Shows what changed in the form's window pixels.
void PresentChanges()
{
    if (!Sdl.Window || !Sdl.Form || !Sdl.Form->Visible())
        return;
    TPixelBuffer& pixels = Sdl.Form->WindowPixels();
    // On X11 the window's pixels become the screen's image, again after they were resized.
    if (!Sdl.NoSharedImage && !X11Screen::Attached(pixels)) {
        if (X11Screen::Attach(pixels))
            Sdl.NeedFullUpdate = true;
        else
            Sdl.NoSharedImage = true;
    }
    if (X11Screen::Attached(pixels)) {
        const TRect picture{Sdl.Picture.x, Sdl.Picture.y, Sdl.Picture.x + Sdl.Picture.w,
                            Sdl.Picture.y + Sdl.Picture.h};
        if (Sdl.NeedFullUpdate) {
            TRect around[4];
            X11Screen::Clear(around, AreasAround(TRect{0, 0, Sdl.WindowSize.X, Sdl.WindowSize.Y},
                                                 picture, around));
        }
        X11Screen::Present(pixels, Sdl.NeedFullUpdate, TPoint{picture.Left, picture.Top});
        Sdl.NeedFullUpdate = false;
        return;
    }
    PresentThroughSurface(pixels);
}

THostWindow Mode() { return Application->HostSettings().Window; }

// The program's screen is now r: the form follows a change of size.
void SetScreen(const SDL_Rect& r)
{
    const bool resized = r.w != Sdl.Screen.w || r.h != Sdl.Screen.h;
    Sdl.Screen = r;
    Sdl.Picture = SDL_Rect{0, 0, r.w, r.h};
    Sdl.WindowSize = TPoint{r.w, r.h};
    if (resized && Sdl.Form) {
        Sdl.NeedFullUpdate = true;
        Sdl.Form->DispatchResize();
    }
}

// The program's screen in a window of w x h: no larger than the largest screen the display can
// have. A window may be made far larger (up to 32767 x 32767 pixels on X), but no more of it can
// ever be seen, and pixels for all of it would take gigabytes.
SDL_Rect Visible(int w, int h)
{
    TPoint largest;
    if (SdlX11::LargestScreen(largest)) {
        w = std::min(w, largest.X);
        h = std::min(h, largest.Y);
    }
    return SDL_Rect{0, 0, w, h};
}

// A foreign window of this size is the program's screen; the root window of several monitors
// shows the picture on the primary monitor's part of it (the root's coordinates are the
// monitors').
void FollowForeignWindow(TPoint size)
{
    if (!Application->HostSettings().RootWindow) {
        SetScreen(Visible(size.X, size.Y));
        return;
    }
    const TRect p = PictureInWindow(SdlX11::Monitors(), TRect{0, 0, size.X, size.Y});
    const SDL_Rect visible = Visible(p.Right - p.Left, p.Bottom - p.Top);
    const SDL_Rect picture{p.Left, p.Top, visible.w, visible.h};
    const bool moved = picture.x != Sdl.Picture.x || picture.y != Sdl.Picture.y ||
                       size.X != Sdl.WindowSize.X || size.Y != Sdl.WindowSize.Y;
    SetScreen(SDL_Rect{0, 0, picture.w, picture.h});
    Sdl.Picture = picture;
    Sdl.WindowSize = size;
    if (moved)
        Sdl.NeedFullUpdate = true;
}

// The window changed size, by someone's hand.
void FollowWindow()
{
    if (!Sdl.Window)
        return;
    int w = 0, h = 0;
    switch (Mode()) {
    case THostWindow::FullScreen:
        if (SdlX11::IsOpen()) {
            // The window covers the display whatever resized it: SDL itself puts back the mode it
            // knew at start-up whenever the window is shown again.
            SDL_GetWindowSize(Sdl.Window, &w, &h);
            if (w != Sdl.Screen.w || h != Sdl.Screen.h)
                SdlX11::Cover(Sdl.Window, Sdl.Screen);
            return;
        }
        // Elsewhere the compositor sizes a full-screen window to its output.
        SDL_GetWindowSize(Sdl.Window, &w, &h);
        SetScreen(SDL_Rect{Sdl.Screen.x, Sdl.Screen.y, w, h});
        return;
    case THostWindow::Foreign: {
        // Asked of the server: SDL's own idea of a foreign window's size can lag behind.
        TPoint size;
        if (SdlX11::WindowSize(Sdl.Window, size))
            FollowForeignWindow(size);
        return;
    }
    case THostWindow::OwnWindow:
        SDL_GetWindowSize(Sdl.Window, &w, &h);
        SetScreen(Visible(w, h));
        return;
    }
}

// The display changed its configuration: a full-screen window covers the primary monitor anew,
// and a picture on the root's primary monitor moves with it.
void FollowDisplay()
{
    if (Application->HostSettings().RootWindow) {
        FollowWindow();
        return;
    }
    SDL_Rect area;
    if (Mode() != THostWindow::FullScreen || !SdlX11::PrimaryArea(area))
        return;
    SetScreen(area);
    if (Sdl.Window)
        SdlX11::Cover(Sdl.Window, area);
}

// What the X server reported on the program's own connection.
void WatchX11()
{
    if (!SdlX11::IsOpen() || !Sdl.Form)
        return;
    const SdlX11::TNews news = SdlX11::Poll();
    if (news.WindowGone) {
        // The daemon took its window back: the work is done, not failed.
        Sdl.Form->DispatchClose();
        return;
    }
    if (news.WindowResized)
        FollowWindow();
    if (news.DisplayChanged)
        FollowDisplay();
}

// While a message box is up the loop stands still, and SDL's signal handlers only queue a quit
// event: SIGINT and SIGTERM would wait until someone dismisses the box. For that time they end
// the process at once, with the status it would have ended with (0 while it runs, 1 when the box
// reports the failure that ends it). SDL shows the box from a child process, which is told to
// die with its parent so that no box outlives the program.
volatile sig_atomic_t BoxExitCode = 1;
volatile sig_atomic_t BoxOpening = 0;
pid_t BoxParent = 0;

void EndDuringBox(int) { _exit(BoxExitCode); }

void BoxChildStarts()
{
    if (!BoxOpening)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != BoxParent)
        _exit(1);
}

class TBoxSignals {
public:
    TBoxSignals()
    {
        static const bool registered = pthread_atfork(nullptr, nullptr, BoxChildStarts) == 0;
        (void)registered;
        BoxExitCode = Application->Running() ? 0 : 1;
        BoxParent = getpid();
        Take(SIGINT, OldInt);
        Take(SIGTERM, OldTerm);
        BoxOpening = 1;
    }
    ~TBoxSignals()
    {
        BoxOpening = 0;
        sigaction(SIGINT, &OldInt, nullptr);
        sigaction(SIGTERM, &OldTerm, nullptr);
    }
    TBoxSignals(const TBoxSignals&) = delete;
    TBoxSignals& operator=(const TBoxSignals&) = delete;

private:
    static void Take(int sig, struct sigaction& old)
    {
        sigaction(sig, nullptr, &old);
        // A signal the program was started with ignored stays ignored.
        if (old.sa_handler == SIG_IGN)
            return;
        struct sigaction now {};
        now.sa_handler = EndDuringBox;
        sigemptyset(&now.sa_mask);
        sigaction(sig, &now, nullptr);
    }
    struct sigaction OldInt {};
    struct sigaction OldTerm {};
};

void HandleEvent(const SDL_Event& e)
{
    TForm* form = Sdl.Form;
    if (!form)
        return;
    switch (e.type) {
    case SDL_QUIT:
        form->DispatchClose();
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            form->DispatchClose();
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 e.window.event == SDL_WINDOWEVENT_SHOWN)
            Sdl.NeedFullUpdate = true;
        else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            Sdl.NeedFullUpdate = true;
            FollowWindow();
        }
        break;
    case SDL_KEYDOWN:
        if (uint16_t key = VirtualKey(e.key.keysym.sym))
            form->DispatchKeyDown(key, ShiftState(SDL_GetMouseState(nullptr, nullptr)));
        break;
    case SDL_MOUSEMOTION:
        form->DispatchMouseMove(ShiftState(e.motion.state), e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN: {
        const TMouseButton b = e.button.button == SDL_BUTTON_RIGHT    ? mbRight
                               : e.button.button == SDL_BUTTON_MIDDLE ? mbMiddle
                                                                      : mbLeft;
        form->DispatchMouseDown(b, ShiftState(SDL_GetMouseState(nullptr, nullptr)), e.button.x,
                                e.button.y);
        break;
    }
    default:
        break;
    }
}

// The primary display's position and size as SDL found them at start-up.
SDL_Rect DisplayBounds()
{
    SDL_Rect r;
    if (!Sdl.VideoUp || SDL_GetDisplayBounds(0, &r) != 0)
        throw EOutOfResources(std::string("cannot read the screen size: ") + SDL_GetError());
    return r;
}

// Sets up what the host settings ask for and the screen that goes with it.
void FindScreen()
{
    const THostSettings& host = Application->HostSettings();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        // Without a GPU, SDL's X11 window surface would go through software OpenGL, which costs
        // more than a whole tick at 1080p; the plain X11 framebuffer path is far cheaper.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Without the watching connection the program still runs; it just does not follow
        // changes of the display.
        SdlX11::Open();
    }
    switch (host.Window) {
    case THostWindow::FullScreen:
        // The primary monitor as the X server has it: SDL knows neither the monitors declared
        // with xrandr --setmonitor nor Xinerama's heads.
        if (!SdlX11::PrimaryArea(Sdl.Screen))
            Sdl.Screen = DisplayBounds();
        Sdl.Picture = SDL_Rect{0, 0, Sdl.Screen.w, Sdl.Screen.h};
        Sdl.WindowSize = TPoint{Sdl.Screen.w, Sdl.Screen.h};
        break;
    case THostWindow::OwnWindow: {
        // The size of a small desktop's screen, or less on a smaller display.
        const SDL_Rect d = DisplayBounds();
        Sdl.Screen = SDL_Rect{0, 0, std::min(d.w, 800), std::min(d.h, 600)};
        Sdl.Picture = Sdl.Screen;
        Sdl.WindowSize = TPoint{Sdl.Screen.w, Sdl.Screen.h};
        break;
    }
    case THostWindow::Foreign: {
        if (!SdlX11::IsOpen())
            throw EArgumentException("drawing in a given window needs an X11 display");
        const uint64_t id = host.RootWindow ? SdlX11::RootWindowId() : host.WindowId;
        const TPoint size = SdlX11::WatchWindow(id);
        Sdl.ForeignWindow = id;
        FollowForeignWindow(size);
        break;
    }
    }
}

// A given window that its owner destroyed while the program started is not there, as if it
// had never been: the usage error, not a failure.
void ForeignWindowGoneAtStart()
{
    if (Mode() == THostWindow::Foreign && SdlX11::WindowGoneNow()) {
        char text[96];
        const auto n = static_cast<unsigned long long>(Sdl.ForeignWindow);
        std::snprintf(text, sizeof text, "0x%llx (%llu) went away as the program started", n, n);
        throw EArgumentException(text);
    }
}

}  // namespace

namespace Backend {

void Initialize()
{
    if (Sdl.VideoUp)
        return;
    // Pointer positions must stay on the window: no automatic capture while a button is held.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // Only drivers that put a window on a screen; without them SDL would fall back to an
    // invisible off-screen one. A driver named in the environment still takes precedence.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    // SDL holds the screen saver off unless told otherwise: it resets the X server's idle time
    // every 30 s (which also drives the display's power-down) and asks the desktop over D-Bus to
    // inhibit blanking. Only the desktop animation wants that.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER,
                KeepsDisplayAwake(Application->HostSettings()) ? "0" : "1");
    // In another program's window the program takes no text, and the window is taken on with the
    // X server grabbed (SdlX11::CreateWindowFrom): an input method server, another client, could
    // not answer then, and SDL would wait for it forever. The X library's own input method needs
    // no server.
    if (Mode() == THostWindow::Foreign)
        setenv("XMODIFIERS", "@im=none", 1);
    SdlX11::TakeErrors();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw EOutOfResources(std::string("Tessarine needs a graphical display, and none could "
                                          "be opened (") +
                              SDL_GetError() + "). Set DISPLAY or run it on a desktop.");
    // SDL_VIDEODRIVER may name a driver that draws into memory only: the program would run
    // where nobody can see it or end it.
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* nowhere : {"dummy", "offscreen", "evdev"})
        if (driver && std::strcmp(driver, nowhere) == 0) {
            const std::string name = driver;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw EOutOfResources("SDL_VIDEODRIVER=" + name +
                                  " gives no display the program can show on; unset it, or name "
                                  "x11 or wayland");
        }
    Sdl.VideoUp = true;
    try {
        FindScreen();
    } catch (...) {
        Shutdown();
        throw;
    }
    // Registered after the application object exists, so this runs before its destructor. A
    // process that exits from inside the loop (Xlib exits by itself when the display goes away)
    // leaves the window to the operating system: a call into a dead connection never returns.
    static bool registered = false;
    if (!registered)
        registered = std::atexit([] { Sdl.Exiting = Sdl.InLoop && !Application->Terminated(); }) == 0;
}

void Shutdown()
{
    if (Sdl.Exiting)
        return;
    X11Screen::Close();
    if (Sdl.Window) {
        SDL_DestroyWindow(Sdl.Window);
        SdlX11::Sync();
    }
    Sdl.Window = nullptr;
    SdlX11::ClearRoot();
    if (Sdl.VideoUp)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Sdl.VideoUp = false;
    SDL_Quit();
    SdlX11::Close();
}

TPoint ScreenSize()
{
    if (!Sdl.VideoUp)
        DisplayBounds();  // raises the error
    return TPoint{Sdl.Screen.w, Sdl.Screen.h};
}

void CreateWindow(TForm& form)
{
    const SDL_Rect r = Sdl.Screen;
    switch (Mode()) {
    case THostWindow::FullScreen: {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (form.BorderStyle() == bsNone)
            flags |= SDL_WINDOW_BORDERLESS;
        // SDL's full screen covers its own idea of the primary display; where that is not the
        // primary monitor, the window is placed over the monitor as it is.
        const SDL_Rect d = DisplayBounds();
        if (form.WindowState() == wsMaximized && d.x == r.x && d.y == r.y && d.w == r.w &&
            d.h == r.h)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        Sdl.Window = SDL_CreateWindow(form.Caption().c_str(), r.x, r.y, r.w, r.h, flags);
        break;
    }
    case THostWindow::OwnWindow:
        Sdl.Window = SDL_CreateWindow(form.Caption().c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, r.w, r.h,
                                      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        break;
    case THostWindow::Foreign:
        Sdl.Window = SdlX11::CreateWindowFrom(Sdl.ForeignWindow);
        if (Sdl.Window)
            SdlX11::FollowSize(Sdl.Window);
        break;
    }
    if (!Sdl.Window) {
        ForeignWindowGoneAtStart();
        throw EOutOfResources(std::string("cannot create the window: ") + SDL_GetError());
    }
    Sdl.Form = &form;
    Sdl.NeedFullUpdate = true;
    // A window SDL cannot draw on (a pixel format it does not know, no memory for the surface)
    // fails the start-up here, before anything is shown.
    if (!SDL_GetWindowSurface(Sdl.Window)) {
        ForeignWindowGoneAtStart();
        throw EOutOfResources(std::string("cannot draw on the window: ") + SDL_GetError());
    }
    // Where the X server shares an image with us, it becomes the window's pixels.
    Sdl.NoSharedImage = !X11Screen::Open(Sdl.Window);
}

void ShowWindow(TForm& form)
{
    if (Sdl.Form != &form || !Sdl.Window)
        return;
    if (Mode() == THostWindow::Foreign) {
        // The window's owner shows it and owns the pointer.
        Sdl.NeedFullUpdate = true;
        Sdl.InLoop = true;
        PresentChanges();
        return;
    }
    // Going full screen without a window manager makes SDL warp the pointer to the middle of
    // the window; the user's pointer is put back where it was.
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_ShowWindow(Sdl.Window);
    SDL_RaiseWindow(Sdl.Window);
    int nowX = 0, nowY = 0;
    SDL_GetGlobalMouseState(&nowX, &nowY);
    if (nowX != x || nowY != y)
        SDL_WarpMouseGlobal(x, y);
    SDL_ShowCursor(SDL_ENABLE);
    Sdl.NeedFullUpdate = true;
    // From here on the process runs the loop; see the exit handler in Initialize.
    Sdl.InLoop = true;
    PresentChanges();
}

void DestroyWindow(TForm& form)
{
    if (Sdl.Form != &form)
        return;
    Sdl.Form = nullptr;
    if (Sdl.Exiting)
        return;
    X11Screen::Detach(form.WindowPixels());
    X11Screen::Close();
    if (Sdl.Window) {
        SDL_DestroyWindow(Sdl.Window);
        SdlX11::Sync();
    }
    Sdl.Window = nullptr;
    // Drawn on the root window, the last frame would stay on the desktop: it gets its
    // background back, as a screen saver leaves it.
    SdlX11::ClearRoot();
}

uint64_t Milliseconds() { return SDL_GetTicks64(); }

// SDL reads its connection at least every so many turns (50 ms at the form's clock), for its own
// periodic work (keeping the screen blanker off in the desktop animation) and whatever else it
// may hold.
constexpr int MaxQuietTurns = 5;

void DispatchEvents(TApplication& app)
{
    // After a wait that saw nothing arrive, reading the connections would only find them empty:
    // four system calls a turn, a good part of what a turn costs on a virtual machine.
    const bool readSdl = !Sdl.DisplayQuiet || ++Sdl.QuietTurns >= MaxQuietTurns ||
                         SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const bool readOwn = readSdl || !Sdl.OwnQuiet;
    Sdl.DisplayQuiet = Sdl.OwnQuiet = false;
    if (readSdl) {
        Sdl.QuietTurns = 0;
        SDL_Event e;
        while (!app.Terminated() && SDL_PollEvent(&e))
            HandleEvent(e);
    }
    if (!app.Terminated() && readOwn)
        WatchX11();
    std::string refusal;
    if (!app.Terminated() && SdlX11::Refusal(refusal))
        throw EOutOfResources(refusal);
    if (!app.Terminated() && Sdl.Form && SdlX11::WindowGone())
        Sdl.Form->DispatchClose();
}

void Present(TForm& form)
{
    if (Sdl.Form == &form)
        PresentChanges();
}

bool RunsLoop() { return true; }

void WaitForEvents(int ms)
{
    // On X11 one poll on the connection: SDL's own wait reads the connection three times over,
    // a dozen system calls a turn and most of what an idle turn costs. What arrives is read by
    // the next turn's SDL_PollEvent; a signal ends the poll early, as it ends SDL's.
    Sdl.DisplayQuiet = Sdl.OwnQuiet = false;
    if (ms >= 0 && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return;
    if (ms >= 0) {
        const X11Screen::TWaitResult r =
            X11Screen::WaitForInput(ms, SdlX11::ConnectionFd(), SdlX11::HasQueued());
        if (r.Waited) {
            Sdl.DisplayQuiet = !r.Display;
            Sdl.OwnQuiet = !r.Extra;
            return;
        }
    }
    // Without an event argument SDL only waits; the event stays queued for the next turn.
    if (ms < 0)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, ms);
}

void ShowMessage(const std::string& text)
{
    std::fprintf(stderr, "tessarine: %s\n", text.c_str());
    std::fflush(stderr);
    // In another program's window nobody could answer a box: the daemon owns keyboard and mouse.
    if (!Sdl.VideoUp || Mode() == THostWindow::Foreign)
        return;
    TBoxSignals signalsEndTheBox;
    // A signal or close request that came before the box took the signals has asked the program
    // to end already: it ends without waiting for an answer.
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT))
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Tessarine", text.c_str(), Sdl.Window);
}

}  // namespace Backend
