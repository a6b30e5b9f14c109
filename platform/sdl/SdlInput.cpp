// The SDL host's events, translated into the form's input: Esc, Return, Space, Backspace, Tab,
// letters and digits as virtual-key codes with Shift/Ctrl/Alt (other keys are not dispatched),
// mouse moves with the held buttons, button presses, close requests (the window manager's,
// SIGINT and SIGTERM, which SDL posts as quit events), exposes and size changes; and what the X
// server reported on the host's own connection.
#include <SDL.h>

#include <string>

#include "platform/Input.h"
#include "platform/Keys.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlX11.h"
#include "platform/sdl/X11Saver.h"

namespace SdlHost {

namespace {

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
    // SDL's symbols of letters and digits are their lower-case characters.
    return k >= 0 && k < 0x80 ? LetterOrDigitKey(uint32_t(k)) : 0;
}

TShiftState Shift(Uint32 buttons)
{
    const SDL_Keymod mod = SDL_GetModState();
    const unsigned modifiers = (mod & KMOD_SHIFT ? modShift : 0) | (mod & KMOD_CTRL ? modCtrl : 0) |
                               (mod & KMOD_ALT ? modAlt : 0);
    return ShiftState(modifiers, (buttons & SDL_BUTTON_LMASK ? btnLeft : 0) |
                                     (buttons & SDL_BUTTON_RMASK ? btnRight : 0) |
                                     (buttons & SDL_BUTTON_MMASK ? btnMiddle : 0));
}

void HandleEvent(const SDL_Event& e)
{
    TForm* form = Sdl.Form;
    if (!form)
        return;
    switch (e.type) {
    case SDL_QUIT:
        form->Dispatch(CloseEvent());
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            form->Dispatch(CloseEvent());
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 e.window.event == SDL_WINDOWEVENT_SHOWN)
            Exposed();
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && Sdl.Behaviour.GrabsInput)
            SdlX11::TakeFocus();
        else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            Exposed();
            FollowWindow();
        }
        break;
    case SDL_KEYDOWN:
        if (uint16_t key = VirtualKey(e.key.keysym.sym))
            form->Dispatch(KeyDownEvent(key, Shift(SDL_GetMouseState(nullptr, nullptr))));
        else
            form->Dispatch(OtherInputEvent());
        break;
    case SDL_MOUSEWHEEL:
        form->Dispatch(OtherInputEvent());
        break;
    case SDL_MOUSEMOTION:
        if (Sdl.Behaviour.GrabsInput) {
            // SDL holds a position to its window; the grab reports moves over the other monitors
            // too, and where the pointer is there counts for ending the screen saver.
            int x = 0, y = 0;
            SDL_GetGlobalMouseState(&x, &y);
            x -= Sdl.Screen.x;
            y -= Sdl.Screen.y;
            if (x < 0 || y < 0 || x >= Sdl.Screen.w || y >= Sdl.Screen.h) {
                form->Dispatch(PointerSeenEvent(x, y));
                break;
            }
        }
        form->Dispatch(MouseMoveEvent(Shift(e.motion.state), e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN: {
        const TMouseButton b = e.button.button == SDL_BUTTON_RIGHT    ? mbRight
                               : e.button.button == SDL_BUTTON_MIDDLE ? mbMiddle
                                                                      : mbLeft;
        form->Dispatch(MouseDownEvent(b, Shift(SDL_GetMouseState(nullptr, nullptr)), e.button.x,
                                      e.button.y));
        break;
    }
    default:
        break;
    }
}

// SDL reads its connection at least every so many turns (50 ms at the form's clock), for its own
// periodic work (keeping the screen blanker off in the desktop animation) and whatever else it
// may hold.
constexpr int MaxQuietTurns = 5;

}  // namespace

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
        // SDL's reading turns a signal it marked into its quit event.
        ForgetEndSignal();
        SDL_Event e;
        while (!app.Terminated() && SDL_PollEvent(&e))
            HandleEvent(e);
    }
    if (!app.Terminated() && readOwn)
        WatchX11();
    // A grab another client held when the screen saver started is tried for again.
    if (!app.Terminated() && Sdl.Behaviour.GrabsInput && Sdl.Shown)
        SdlX11::GrabInput();
    std::string refusal;
    if (!app.Terminated() && SdlX11::Refusal(refusal))
        throw EOutOfResources(refusal);
    if (!app.Terminated() && Sdl.Form && SdlX11::WindowGone())
        Sdl.Form->Dispatch(CloseEvent());
}

}  // namespace SdlHost
