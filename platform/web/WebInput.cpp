// Input for the browser host: the primary pointer's moves and presses, the keys the program has
// names for, and the viewport's new sizes, queued in order and dispatched as TInputEvent on the
// next turn.
#include <emscripten.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/Keys.h"
#include "platform/web/WebHost.h"
#include "platform/web/WebWatch.h"

namespace WebHost {

namespace {

// The browser's key names to virtual keys; 0 for a key the program has no name for. Letters and
// digits come from the key's meaning, or from its place on the keyboard when Shift or the layout
// gives it another character.
uint16_t VirtualKey(const char* key, const char* code)
{
    static const struct {
        const char* Name;
        uint16_t Key;
    } named[] = {
        {"Escape", vkEscape}, {"Esc", vkEscape},    {"Enter", vkReturn},  {" ", vkSpace},
        {"Spacebar", vkSpace}, {"Backspace", vkBack}, {"Tab", vkTab},
    };
    for (const auto& n : named)
        if (std::strcmp(key, n.Name) == 0)
            return n.Key;
    if (key[0] && !key[1])
        if (const uint16_t k = LetterOrDigitKey(uint8_t(key[0])))
            return k;
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && !code[4])
        return uint16_t(vkA + (code[3] - 'A'));
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && !code[6])
        return uint16_t(vk0 + (code[5] - '0'));
    return 0;
}

void ApplyResize(int width, int height)
{
    TWebState& w = Web();
    if (TicksHeld()) {
        // The picture stays while paused; the new size is taken with the next tick.
        w.PendingWidth = width;
        w.PendingHeight = height;
        return;
    }
    w.PendingWidth = w.PendingHeight = 0;
    if (width == w.Width && height == w.Height)
        return;
    try {
        w.Rgba.assign(size_t(width) * size_t(height), 0xFF000000u);
    } catch (const std::bad_alloc&) {
        WebBackend.ShowMessage("not enough memory for a " + std::to_string(width) + " x " +
                             std::to_string(height) + " screen; the animation keeps its size");
        return;
    }
    w.Width = width;
    w.Height = height;
    w.Form->DispatchResize();
    const TPixelBuffer& pixels = w.Form->WindowPixels();
    WebSizeCanvas(pixels.Width(), pixels.Height());
}

}  // namespace

void Post(const TWebEvent& e)
{
    TWebState& w = Web();
    if (!w.Form || w.Ended)
        return;
    if (w.Queue.size() < QueueLimit)
        w.Queue.push_back(e);
    RunTurn();
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void*)
{
    const uint16_t key = VirtualKey(e->key, e->code);
    if (!key)
        return EM_FALSE;
    const int mods = (e->shiftKey ? 1 : 0) | (e->ctrlKey ? 2 : 0) | (e->altKey ? 4 : 0);
    Post(TWebEvent{KeyDownEvent(key, ShiftState(unsigned(mods), unsigned(Web().Buttons)))});
    // Keys that would scroll stay with the program; Tab still moves the focus on (to the page's
    // controls and out of the page), so a keyboard is never held here; with Ctrl, Alt or Meta, or
    // a letter or digit, the browser's own shortcuts (reload, find, ...) still work.
    const bool plain = !e->ctrlKey && !e->altKey && !e->metaKey;
    return plain && key < vk0 && key != vkTab ? EM_TRUE : EM_FALSE;
}

void DispatchEvents(TApplication& app)
{
    TWebState& w = Web();
    // By index: a handler may end the program, and then nothing more is dispatched.
    for (size_t i = 0; i < w.Queue.size() && !app.Terminated() && w.Form; ++i) {
        const TWebEvent e = w.Queue[i];
        if (e.Resize) {
            ApplyResize(e.Width, e.Height);
            continue;
        }
        if (WebWatch().Input)
            WebWatch().Input(e.Input);
        w.Form->Dispatch(e.Input);
    }
    w.Queue.clear();
}

}  // namespace WebHost

using namespace WebHost;

// Called by the page's pointer listeners; kind 0 is a move, 1 a press. button and buttons are the
// Pointer Events' own numbers.
extern "C" EMSCRIPTEN_KEEPALIVE void WebPointer(int kind, int button, int buttons, int mods, int x,
                                                int y)
{
    Web().Buttons = buttons;
    // The buttons as Pointer Events number them (primary, a touch or pen contact too;
    // secondary; auxiliary) are btnLeft, btnRight and btnMiddle.
    const TShiftState shift = ShiftState(unsigned(mods), unsigned(buttons));
    if (kind == 0) {
        Post(TWebEvent{MouseMoveEvent(shift, x, y)});
    } else {
        const TMouseButton b = button == 2 ? mbRight : button == 1 ? mbMiddle : mbLeft;
        Post(TWebEvent{MouseDownEvent(b, shift, x, y)});
    }
}

// Called by the page's resize listener with the viewport's size in device pixels.
extern "C" EMSCRIPTEN_KEEPALIVE void WebResize(int width, int height)
{
    if (width < 1 || height < 1)
        return;
    Post(TWebEvent{{}, true, width, height});
}
