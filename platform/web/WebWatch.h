#pragma once
#include "platform/Input.h"
#include "platform/Types.h"

// What the browser host tells whoever watches the program run. Only the page the tests drive
// links a watcher (WebProbe.cpp); in the page people use, these stay empty.
struct TWebWatch {
    // An input, just before the form receives it.
    void (*Input)(const TInputEvent& e) = nullptr;
    // A turn of the loop that ran a tick, and how long it took in milliseconds.
    void (*Turn)(double ms) = nullptr;
    // The canvas was sent what changed: how long that took, in how many rectangles.
    void (*Presented)(double ms, int rects) = nullptr;
};
TWebWatch& WebWatch();

// The program's screen in device pixels, and whether the page is hidden, as the host has them.
TPoint WebScreenSize();
bool WebPageHidden();
