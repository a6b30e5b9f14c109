// The browser host's side in the page, in JavaScript: the canvas and its listeners, the copy of
// pixels to it, the clock's wake-ups and what the page is told.
#include <emscripten.h>

#include "platform/web/WebHost.h"

// clang-format off
// Finds the page's canvas and its 2D context and sizes it in device pixels; 0 when either is missing.
EM_JS(int, WebOpenCanvas, (int* size), {
    var canvas = Module["canvas"];
    var ctx = null;
    try {
        // A canvas kept in the page's memory (willReadFrequently), not on a graphics card: it is
        // written by putImageData on every frame and read by no one but the compositor, and
        // WebKitGTK sends each putImageData to an accelerated canvas at 12 to 14 ms (under
        // 0.5 ms to this one); Chromium and Firefox cost the same either way.
        ctx = canvas && canvas.getContext ? canvas.getContext("2d", {alpha: false, willReadFrequently: true}) : null;
    } catch (e) {
        ctx = null;
    }
    if (!ctx)
        return 0;
    // The viewport in device pixels.
    function deviceSize() {
        var ratio = window.devicePixelRatio || 1;
        return [Math.max(1, Math.round(window.innerWidth * ratio)),
                Math.max(1, Math.round(window.innerHeight * ratio))];
    }
    var size0 = deviceSize();
    canvas.width = size0[0];
    canvas.height = size0[1];
    Module["tessarineScreen"] = {canvas: canvas, ctx: ctx, width: size0[0], height: size0[1],
                                 image: null, deviceSize: deviceSize, listeners: []};
    HEAP32[size >> 2] = size0[0];
    HEAP32[(size >> 2) + 1] = size0[1];
    return 1;
});

// The canvas takes the size of the program's screen (which clears it).
EM_JS(void, WebSizeCanvas, (int width, int height), {
    var s = Module["tessarineScreen"];
    s.width = s.canvas.width = width;
    s.height = s.canvas.height = height;
    s.image = null;
});

// Shows the canvas, tells the program when the viewport's size in device pixels changes and
// forwards the primary pointer's events in the program's pixels.
EM_JS(void, WebShowCanvas, (), {
    var s = Module["tessarineScreen"];
    function pixel(v) {
        return Math.max(-2147483648, Math.min(2147483647, Math.floor(v))) | 0;
    }
    // The canvas fills the viewport; until the program has followed a change of size, its
    // picture is shown whole and centred (object-fit: contain), and pointer positions follow that.
    function pointer(kind) {
        return function(e) {
            if (!e.isPrimary)
                return;
            var box = s.canvas.getBoundingClientRect();
            var scale = Math.min(box.width / s.width, box.height / s.height) || 1;
            var left = box.left + (box.width - s.width * scale) / 2;
            var top = box.top + (box.height - s.height * scale) / 2;
            var mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
            _WebPointer(kind, e.button, e.buttons, mods, pixel((e.clientX - left) / scale),
                        pixel((e.clientY - top) / scale));
        };
    }
    function listen(target, type, handler) {
        target.addEventListener(type, handler);
        s.listeners.push([target, type, handler]);
    }
    function resized() {
        var size = s.deviceSize();
        _WebResize(size[0], size[1]);
    }
    // A change of the pixel ratio alone (browser zoom, a move to another monitor) need not
    // resize the viewport in CSS pixels: a media query on the present ratio says when it changes.
    function watchRatio() {
        if (!window.matchMedia)
            return;
        var query = window.matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
        var changed = function() {
            query.removeEventListener("change", changed);
            if (s.listeners.length) {
                resized();
                watchRatio();
            }
        };
        if (query.addEventListener)
            query.addEventListener("change", changed);
    }
    s.canvas.style.visibility = "visible";
    listen(window, "resize", resized);
    watchRatio();
    listen(window, "pointermove", pointer(0));
    listen(window, "pointerdown", pointer(1));
    // A right press belongs to the program, not to the browser's menu.
    listen(window, "contextmenu", function(e) { e.preventDefault(); });
});

// Takes the canvas off the page and stops listening.
EM_JS(void, WebCloseCanvas, (), {
    var s = Module["tessarineScreen"];
    if (!s)
        return;
    s.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2]); });
    s.listeners = [];
    s.canvas.style.visibility = "hidden";
});

// Puts the rectangle (x, y, w, h) of the RGBA pixels at rgba onto the canvas. The image is a view
// of the program's memory, made again only when that memory has moved.
EM_JS(void, WebPut, (const uint32_t* rgba, int x, int y, int w, int h), {
    var s = Module["tessarineScreen"];
    if (!s.image || s.image.data.buffer !== HEAPU8.buffer || s.imageAt !== rgba ||
        s.image.width !== s.width || s.image.height !== s.height) {
        var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, s.width * s.height * 4);
        s.image = new ImageData(bytes, s.width, s.height);
        s.imageAt = rgba;
    }
    s.ctx.putImageData(s.image, 0, 0, x, y, w, h);
});

// Calls WebWake once the clock reaches due (milliseconds of performance.now()), never before,
// and never from inside this call: a moment already past (a turn that took longer than its wait)
// wakes from the event loop, so a slow turn cannot run the next within itself, and whatever
// called this (the page shown again, a resume) has run one turn, not several.
// A timeout alone fires 0.3 to 1 ms late, each time; so it is set to end a little before the
// moment, by what timeouts have lately been late, and a message to this page (which comes
// within microseconds and is not clamped as nested timeouts are) covers the rest.
EM_JS(void, WebWakeAt, (double due), {
    var c = Module["tessarineClock"];
    if (!c) {
        c = Module["tessarineClock"] = {timer: 0, due: 0, armed: false, late: 1, asked: 0,
                                        posted: false, channel: new MessageChannel()};
        c.step = function(fromLoop) {
            if (c.timer)
                clearTimeout(c.timer);
            c.timer = 0;
            if (!c.armed)
                return;
            var now = performance.now();
            var left = c.due - now;
            if (left <= 0 && fromLoop) {
                c.armed = false;
                _WebWake();
            } else if (left > c.late + 0.25) {
                c.asked = now + left - c.late - 0.25;
                c.timer = setTimeout(c.timerFired, left - c.late - 0.25);
            } else if (!c.posted) {
                // One message in flight at a time; the one already posted looks again.
                c.posted = true;
                c.channel.port2.postMessage(0);
            }
        };
        c.timerFired = function() {
            c.timer = 0;
            if (c.asked) {
                c.late += (Math.min(4, Math.max(0, performance.now() - c.asked)) - c.late) / 8;
                c.asked = 0;
            }
            c.step(true);
        };
        c.channel.port1.onmessage = function() { c.posted = false; c.step(true); };
    }
    c.asked = 0;
    c.due = due;
    c.armed = true;
    c.step(false);
});

EM_JS(void, WebWakeCancel, (), {
    var c = Module["tessarineClock"];
    if (!c)
        return;
    if (c.timer)
        clearTimeout(c.timer);
    c.timer = 0;
    c.armed = false;
});

// Tells the page what happened: 'shown', 'ended', 'failed' (start-up) or 'message'.
EM_JS(void, WebTellPage, (const char* what, const char* text), {
    var page = Module["tessarine"] || {};
    var name = UTF8ToString(what);
    if (typeof page[name] === "function")
        page[name](text ? UTF8ToString(text) : "");
});
// clang-format on
