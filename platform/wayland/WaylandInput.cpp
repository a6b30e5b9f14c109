// The Wayland host's input. It supports:
// - the seat's pointer: entering the window and moving (both a move), hidden on entering when
//   asked, the left, right and middle
//   buttons (other buttons and the wheel are other input), positions scaled to program pixels;
// - the seat's keyboard: the compositor's XKB keymap through libxkbcommon, key presses by key
//   symbol (Escape, Return, space, BackSpace, Tab, letters and digits, as the keymap says, so a
//   remapped key means what it says), Shift, Ctrl and Alt from the keymap's modifier state;
// - devices the compositor adds or takes away while the program runs.
#include "platform/wayland/WaylandInput.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/Keys.h"
#include "platform/wayland/WaylandDisplay.h"
#include "platform/wayland/WaylandSurfaces.h"

namespace WaylandInput {
namespace {

struct TState {
    TInputEvents Events;
    wl_pointer* Pointer = nullptr;
    wl_keyboard* Keyboard = nullptr;
    // The keyboard was just taken up and has not entered a surface yet.
    bool KeyboardNew = false;
    wl_surface* PointerSurface = nullptr;
    // Where the pointer is in the compositor's units, and in program pixels as last dispatched.
    double X = 0;
    double Y = 0;
    TPoint Position{0, 0};
    bool Left = false;
    bool Right = false;
    bool Middle = false;
    xkb_context* Context = nullptr;
    xkb_keymap* Keymap = nullptr;
    xkb_state* Keys = nullptr;
    wl_seat* Seat = nullptr;
    bool PointerHidden = false;
};

TState& In()
{
    static TState* state = new TState();
    return *state;
}

TShiftState Shift()
{
    TState& in = In();
    TShiftState s;
    if (in.Keys) {
        const auto active = [&](const char* name) {
            return xkb_state_mod_name_is_active(in.Keys, name, XKB_STATE_MODS_EFFECTIVE) > 0;
        };
        if (active(XKB_MOD_NAME_SHIFT))
            s << ssShift;
        if (active(XKB_MOD_NAME_CTRL))
            s << ssCtrl;
        if (active(XKB_MOD_NAME_ALT))
            s << ssAlt;
    }
    if (in.Left)
        s << ssLeft;
    if (in.Right)
        s << ssRight;
    if (in.Middle)
        s << ssMiddle;
    return s;
}

void Moved(wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
    TState& in = In();
    in.X = wl_fixed_to_double(x);
    in.Y = wl_fixed_to_double(y);
    in.Position = WaylandSurfaces::ToPixels(surface, in.X, in.Y);
    if (in.Events.MouseMove)
        in.Events.MouseMove(Shift(), in.Position.X, in.Position.Y);
}

void PointerEnter(void*, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                  wl_fixed_t y)
{
    // No cursor surface: the compositor shows none over ours.
    if (In().PointerHidden)
        wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    In().PointerSurface = surface;
    Moved(surface, x, y);
}

void PointerLeave(void*, wl_pointer*, uint32_t, wl_surface*)
{
    // Buttons released elsewhere are not reported to this window.
    TState& in = In();
    in.PointerSurface = nullptr;
    in.Left = in.Right = in.Middle = false;
}

void PointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    if (In().PointerSurface)
        Moved(In().PointerSurface, x, y);
}

void PointerButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state)
{
    TState& in = In();
    const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    TMouseButton which;
    switch (button) {
    case BTN_LEFT: in.Left = down; which = mbLeft; break;
    case BTN_RIGHT: in.Right = down; which = mbRight; break;
    case BTN_MIDDLE: in.Middle = down; which = mbMiddle; break;
    default:
        if (down && in.Events.Other)
            in.Events.Other();
        return;
    }
    if (down && in.Events.MouseDown)
        in.Events.MouseDown(which, Shift(), in.Position.X, in.Position.Y);
}

void PointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t)
{
    if (In().Events.Other)
        In().Events.Other();
}

void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}

// Filled by name: newer protocol versions add members, which stay null (they are not bound).
const wl_pointer_listener PointerListener = [] {
    wl_pointer_listener l{};
    l.enter = PointerEnter;
    l.leave = PointerLeave;
    l.motion = PointerMotion;
    l.button = PointerButton;
    l.axis = PointerAxis;
    l.frame = PointerFrame;
    l.axis_source = PointerAxisSource;
    l.axis_stop = PointerAxisStop;
    l.axis_discrete = PointerAxisDiscrete;
    return l;
}();

void DropKeymap()
{
    TState& in = In();
    if (in.Keys)
        xkb_state_unref(in.Keys);
    if (in.Keymap)
        xkb_keymap_unref(in.Keymap);
    in.Keys = nullptr;
    in.Keymap = nullptr;
}

void KeyboardKeymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
{
    TState& in = In();
    DropKeymap();
    if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
        void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (text != MAP_FAILED) {
            // The text ends with its terminating zero, within size.
            in.Keymap = xkb_keymap_new_from_string(in.Context, static_cast<const char*>(text),
                                                   XKB_KEYMAP_FORMAT_TEXT_V1,
                                                   XKB_KEYMAP_COMPILE_NO_FLAGS);
            munmap(text, size);
        }
        if (in.Keymap)
            in.Keys = xkb_state_new(in.Keymap);
    }
    close(fd);
}

void KeyboardKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state);

void KeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array* keys)
{
    TState& in = In();
    const bool first = in.KeyboardNew;
    in.KeyboardNew = false;
    // A keyboard that appears as one of its keys goes down (one plugged in with a key held, a
    // virtual keyboard that types at once) brings the press before the program can have the
    // keyboard: the seat had none to give. The compositor reports it as a key held at the new
    // keyboard's first enter, on the surface that had the seat's focus all along: it was meant
    // for the window, and counts as pressed. At any later enter (the focus coming back) a held
    // key was pressed elsewhere, and is not the window's.
    if (!first || !keys)
        return;
    const auto* key = static_cast<const uint32_t*>(keys->data);
    for (size_t i = 0; i < keys->size / sizeof(uint32_t); ++i)
        KeyboardKey(nullptr, nullptr, 0, 0, key[i], WL_KEYBOARD_KEY_STATE_PRESSED);
}

void KeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) { In().KeyboardNew = false; }

void KeyboardKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state)
{
    TState& in = In();
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED || !in.Keys)
        return;
    // Evdev codes are XKB's less 8.
    const uint16_t vk = VirtualKey(xkb_state_key_get_one_sym(in.Keys, key + 8));
    if (vk && in.Events.KeyDown)
        in.Events.KeyDown(vk, Shift());
    else if (!vk && in.Events.Other)
        in.Events.Other();
}

void KeyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                       uint32_t locked, uint32_t group)
{
    if (In().Keys)
        xkb_state_update_mask(In().Keys, depressed, latched, locked, 0, 0, group);
}

void KeyboardRepeat(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener KeyboardListener = {KeyboardKeymap, KeyboardEnter,     KeyboardLeave,
                                               KeyboardKey,    KeyboardModifiers, KeyboardRepeat};

void SeatCapabilities(void*, wl_seat* seat, uint32_t caps)
{
    TState& in = In();
    const bool pointer = caps & WL_SEAT_CAPABILITY_POINTER;
    const bool keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    const bool release = WaylandDisplay::Globals().SeatVersion >= 3;
    if (pointer && !in.Pointer) {
        in.Pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(in.Pointer, &PointerListener, nullptr);
    } else if (!pointer && in.Pointer) {
        release ? wl_pointer_release(in.Pointer) : wl_pointer_destroy(in.Pointer);
        in.Pointer = nullptr;
        in.PointerSurface = nullptr;
    }
    if (keyboard && !in.Keyboard) {
        in.Keyboard = wl_seat_get_keyboard(seat);
        in.KeyboardNew = true;
        wl_keyboard_add_listener(in.Keyboard, &KeyboardListener, nullptr);
    } else if (!keyboard && in.Keyboard) {
        release ? wl_keyboard_release(in.Keyboard) : wl_keyboard_destroy(in.Keyboard);
        in.Keyboard = nullptr;
        DropKeymap();
    }
}

void SeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener SeatListener = {SeatCapabilities, SeatName};

}  // namespace

uint16_t VirtualKey(uint32_t keysym)
{
    switch (keysym) {
    case XKB_KEY_Escape: return vkEscape;
    case XKB_KEY_Return: case XKB_KEY_KP_Enter: return vkReturn;
    case XKB_KEY_space: return vkSpace;
    case XKB_KEY_BackSpace: return vkBack;
    case XKB_KEY_Tab: case XKB_KEY_ISO_Left_Tab: return vkTab;
    default: break;
    }
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z)
        return uint16_t(vkA + (keysym - XKB_KEY_a));
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z)
        return uint16_t(vkA + (keysym - XKB_KEY_A));
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9)
        return uint16_t(vk0 + (keysym - XKB_KEY_0));
    return 0;
}

void Rescaled()
{
    TState& in = In();
    if (!in.PointerSurface)
        return;
    const TPoint now = WaylandSurfaces::ToPixels(in.PointerSurface, in.X, in.Y);
    if (now.X == in.Position.X && now.Y == in.Position.Y)
        return;
    in.Position = now;
    if (in.Events.MouseMove)
        in.Events.MouseMove(Shift(), now.X, now.Y);
}

void Start(TInputEvents events)
{
    TState& in = In();
    in.Events = std::move(events);
    WaylandDisplay::TGlobals& g = WaylandDisplay::Globals();
    if (!in.Context)
        in.Context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // Its devices are announced once, right after binding: the listener must be there.
    if (g.SeatName && !in.Seat) {
        in.Seat = static_cast<wl_seat*>(
            wl_registry_bind(g.Registry, g.SeatName, &wl_seat_interface, g.SeatVersion));
        wl_seat_add_listener(in.Seat, &SeatListener, nullptr);
    }
}

void HidePointer(bool hidden) { In().PointerHidden = hidden; }

void Stop()
{
    TState& in = In();
    in.Events = TInputEvents{};
    if (in.Pointer)
        wl_pointer_destroy(in.Pointer);
    if (in.Keyboard)
        wl_keyboard_destroy(in.Keyboard);
    in.Pointer = nullptr;
    in.Keyboard = nullptr;
    in.PointerSurface = nullptr;
    DropKeymap();
    if (in.Context)
        xkb_context_unref(in.Context);
    in.Context = nullptr;
    if (in.Seat)
        WaylandDisplay::Globals().SeatVersion >= 5 ? wl_seat_release(in.Seat) : wl_seat_destroy(in.Seat);
    in.Seat = nullptr;
}

}  // namespace WaylandInput
