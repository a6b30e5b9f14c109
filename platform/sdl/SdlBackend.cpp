// The real-window backend, on SDL2. It supports:
// - one borderless window covering the primary display (fullscreen-desktop), hidden until shown,
//   leaving the pointer where it was;
// - only the x11 and wayland video drivers, so no display means a clear start-up error;
// - the screen size of the primary display;
// - the millisecond clock the portable scheduling runs on, and waiting for events between turns
//   (on X11 with one poll on the connection);
// - Esc, Return, Space, Backspace, Tab, letters and digits as virtual-key codes, with
//   Shift/Ctrl/Alt (other keys are not dispatched);
// - mouse moves with the held buttons, button presses;
// - close requests from the window manager, SIGINT and SIGTERM (SDL posts them as quit events);
// - presenting only the rows and spans of the window that changed (the whole after an expose):
//   on X11 through a shared-memory image that is the window's pixels (platform/sdl/X11Screen),
//   elsewhere by copying the changed rectangles into SDL's window surface;
// - a display that goes away: Xlib reports it and the process exits with 1, without hanging;
// - exception messages on standard error and, when a display is up, in a message box.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Backend.h"
#include "platform/Forms.h"
#include "platform/Keys.h"
#include "platform/sdl/X11Screen.h"

namespace {

struct TSdlState {
    bool Exiting;
    bool InLoop;
    bool VideoUp;
    SDL_Window* Window;
    TForm* Form;
    bool NeedFullUpdate;
    // The X server cannot share an image with us: present through SDL's surface.
    bool NoSharedImage;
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
    if (!surface)
        return;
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
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    for (int i = 0; i < count; ++i) {
        const TRect area = Intersect(rects[i], TRect{0, 0, surface->w, surface->h});
        if (IsEmpty(area))
            continue;
        auto* dst = static_cast<Uint8*>(surface->pixels) + area.Top * surface->pitch +
                    area.Left * surface->format->BytesPerPixel;
        SDL_ConvertPixels(area.Right - area.Left, area.Bottom - area.Top, SDL_PIXELFORMAT_RGB888,
                          pixels.Row(area.Top) + area.Left, pixels.Width() * 4,
                          surface->format->format, dst, surface->pitch);
        shown[n++] = SDL_Rect{area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top};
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
        X11Screen::Present(pixels, Sdl.NeedFullUpdate);
        Sdl.NeedFullUpdate = false;
        return;
    }
    PresentThroughSurface(pixels);
}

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
                 e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                 e.window.event == SDL_WINDOWEVENT_SHOWN)
            Sdl.NeedFullUpdate = true;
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

// The primary display's position and size: the screen the program covers.
SDL_Rect DisplayBounds()
{
    SDL_Rect r;
    if (!Sdl.VideoUp || SDL_GetDisplayBounds(0, &r) != 0)
        throw EOutOfResources(std::string("cannot read the screen size: ") + SDL_GetError());
    return r;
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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw EOutOfResources(std::string("Tessarine needs a graphical display, and none could "
                                          "be opened (") +
                              SDL_GetError() + "). Set DISPLAY or run it on a desktop.");
    Sdl.VideoUp = true;
    // Registered after the application object exists, so this runs before its destructor. A
    // process that exits from inside the loop (Xlib exits by itself when the display goes away)
    // leaves the window to the operating system: a call into a dead connection never returns.
    static bool registered = false;
    if (!registered)
        registered = std::atexit([] { Sdl.Exiting = Sdl.InLoop && !Application->Terminated(); }) == 0;
    // Without a GPU, SDL's X11 window surface would go through software OpenGL, which costs
    // more than a whole tick at 1080p; the plain X11 framebuffer path is far cheaper.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

void Shutdown()
{
    if (Sdl.Exiting)
        return;
    X11Screen::Close();
    if (Sdl.Window)
        SDL_DestroyWindow(Sdl.Window);
    Sdl.Window = nullptr;
    if (Sdl.VideoUp)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Sdl.VideoUp = false;
    SDL_Quit();
}

TPoint ScreenSize()
{
    const SDL_Rect r = DisplayBounds();
    return TPoint{r.w, r.h};
}

void CreateWindow(TForm& form)
{
    const SDL_Rect r = DisplayBounds();
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (form.BorderStyle() == bsNone)
        flags |= SDL_WINDOW_BORDERLESS;
    if (form.WindowState() == wsMaximized)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    Sdl.Window = SDL_CreateWindow(form.Caption().c_str(), r.x, r.y, r.w, r.h, flags);
    if (!Sdl.Window)
        throw EOutOfResources(std::string("cannot create the window: ") + SDL_GetError());
    Sdl.Form = &form;
    Sdl.NeedFullUpdate = true;
    Sdl.NoSharedImage = !X11Screen::Open(Sdl.Window);
}

void ShowWindow(TForm& form)
{
    if (Sdl.Form != &form || !Sdl.Window)
        return;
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
    if (Sdl.Window)
        SDL_DestroyWindow(Sdl.Window);
    Sdl.Window = nullptr;
}

uint64_t Milliseconds() { return SDL_GetTicks64(); }

void DispatchEvents(TApplication& app)
{
    SDL_Event e;
    while (!app.Terminated() && SDL_PollEvent(&e))
        HandleEvent(e);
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
    if (ms >= 0 && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return;
    if (ms >= 0 && X11Screen::WaitForInput(ms))
        return;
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
    if (Sdl.VideoUp)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Tessarine", text.c_str(), Sdl.Window);
}

}  // namespace Backend
