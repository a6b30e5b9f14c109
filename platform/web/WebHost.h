#pragma once
#include <emscripten/em_macros.h>
#include <emscripten/html5.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Forms.h"
#include "platform/Input.h"

// The browser host's state and the calls its files make of each other: the page's side in
// JavaScript (WebCanvas), input (WebInput), presenting (WebPresent); the loop, the table and the
// window's life are in WebBackend.cpp, the tests' probe in WebProbe.cpp (see WebWatch.h).

// The page's side, in JavaScript (WebCanvas.cpp).
extern "C" {
// Finds the page's canvas and its 2D context and sizes it in device pixels; 0 when either is
// missing.
int WebOpenCanvas(int* size) EM_IMPORT(WebOpenCanvas);
// The canvas takes the size of the program's screen (which clears it).
void WebSizeCanvas(int width, int height) EM_IMPORT(WebSizeCanvas);
// Shows the canvas, tells the program when the viewport's size in device pixels changes and
// forwards the primary pointer's events in the program's pixels.
void WebShowCanvas() EM_IMPORT(WebShowCanvas);
// Takes the canvas off the page and stops listening.
void WebCloseCanvas() EM_IMPORT(WebCloseCanvas);
// Puts the rectangle (x, y, w, h) of the RGBA pixels at rgba onto the canvas.
void WebPut(const uint32_t* rgba, int x, int y, int w, int h) EM_IMPORT(WebPut);
// Calls WebWake once the clock reaches due (milliseconds of performance.now()), never before.
void WebWakeAt(double due) EM_IMPORT(WebWakeAt);
void WebWakeCancel() EM_IMPORT(WebWakeCancel);
// Tells the page what happened: 'shown', 'ended', 'failed' (start-up) or 'message'.
void WebTellPage(const char* what, const char* text) EM_IMPORT(WebTellPage);
}

namespace WebHost {

// An input, or a new size of the viewport in device pixels (Resize): taken in the order they
// came, so a press is read at the size it was made at.
struct TWebEvent {
    TInputEvent Input;
    bool Resize = false;
    int Width = 0;
    int Height = 0;
};

// Every event is followed by a turn that takes it, so the queue only fills while the page is
// hidden; beyond this, input is dropped rather than kept for a program that does not run.
constexpr size_t QueueLimit = 256;

struct TWebState {
    bool Up = false;
    int Width = 0;
    int Height = 0;
    TForm* Form = nullptr;
    bool Shown = false;
    bool Hidden = false;
    bool Ended = false;
    bool Paused = false;
    // A drawn frame (one after a tick) has been shown: a paused page still starts on a picture.
    bool FirstShown = false;
    // A size the viewport took while paused, taken when the ticks resume.
    int PendingWidth = 0;
    int PendingHeight = 0;
    // The clock as the last turn read it: the next wake-up counts from there.
    uint64_t LastClock = 0;
    bool WakeArmed = false;
    long FrameRequest = 0;
    int Buttons = 0;
    std::vector<uint32_t> Rgba;
    std::vector<TWebEvent> Queue;
};


// Never destroyed, so static destructors elsewhere may still call in.
TWebState& Web();

// The loop (WebBackend.cpp).
void RunTurn();
void ScheduleTurn(int wait);
bool TicksHeld();

// Input (WebInput.cpp). The viewport's new size, or the one kept while paused, is taken in order
// with the input.
void Post(const TWebEvent& e);
EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void*);
void DispatchEvents(TApplication& app);

// Presenting (WebPresent.cpp), at most once per animation frame.
void Present(TForm& form);

void ShowMessage(const std::string& text);

}  // namespace WebHost
