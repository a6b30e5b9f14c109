// The Wayland host's connection. It supports:
// - binding wl_compositor (4: buffer damage), wl_shm, xdg_wm_base,
//   zwlr_layer_shell_v1 and zwp_idle_inhibit_manager_v1 when the compositor offers them, and
//   finding the seat (up to version 5);
// - every wl_output (up to 4: names), its current mode and scale, outputs added and removed
//   while the program runs; its place and size in the layout (zxdg_output_manager_v1, up to 3);
// - wp_viewporter and wp_fractional_scale_manager_v1 where offered;
// - a queue of its own for buffer releases;
// - waiting on the connection with one poll, together with a pipe that SIGINT, SIGTERM and
//   SIGHUP write to, so that a signal ends the wait and the program closes as on any other host;
//   every other wait on the compositor (a round trip, a free buffer) watches the pipe too, and
//   a signal there ends the program at once with 0: the compositor may never answer.
#include "platform/wayland/WaylandDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "gfx/SysUtils.h"
#include "platform/Host.h"

namespace WaylandDisplay {
namespace {

TOutputEvents Events;
int SignalPipe[2] = {-1, -1};
// What libwayland said while the program connected: the reason the connection failed.
bool Connecting = false;
std::string ConnectFailureText;

// libwayland's messages as one line of text: its "error: " and line ends dropped, control bytes
// shown as '?', its middle cut when it is longer than a line (it can echo a whole socket path).
std::string LibraryText(const char* format, va_list args)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    std::string text = buffer;
    if (text.rfind("error: ", 0) == 0)
        text.erase(0, 7);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    // The middle goes: the end says what was wrong with what the start names.
    constexpr size_t Head = 80, Tail = 60;
    if (text.size() > Head + Tail + 3)
        text = text.substr(0, Head) + "..." + text.substr(text.size() - Tail);
    return text;
}

// libwayland writes its complaints to standard error on its own; they go through the program's
// reporting instead: while connecting as the reason the connection failed, later as a line.
void LibraryLog(const char* format, va_list args)
{
    const std::string text = LibraryText(format, args);
    if (Connecting) {
        if (ConnectFailureText.empty())
            ConnectFailureText = text;
    } else {
        ReportError("Wayland: " + text);
    }
}

void Lost()
{
    throw EOutOfResources("the Wayland display went away");
}

void OutputGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                    const char*, int32_t)
{
}

void OutputMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    auto* out = static_cast<TOutput*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        out->Width = width;
        out->Height = height;
    }
}

void OutputDone(void* data, wl_output*)
{
    auto* out = static_cast<TOutput*>(data);
    out->Ready = true;
    if (Events.Changed)
        Events.Changed(*out);
}

void OutputScale(void* data, wl_output*, int32_t factor)
{
    static_cast<TOutput*>(data)->Scale = std::max(1, factor);
}

void OutputName(void* data, wl_output*, const char* name)
{
    static_cast<TOutput*>(data)->Name = name ? name : "";
}

void OutputDescription(void*, wl_output*, const char*) {}

const wl_output_listener OutputListener = {OutputGeometry, OutputMode,  OutputDone,
                                           OutputScale,    OutputName, OutputDescription};

void XdgPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y)
{
    auto* out = static_cast<TOutput*>(data);
    out->LogicalX = x;
    out->LogicalY = y;
}

void XdgSize(void* data, zxdg_output_v1*, int32_t width, int32_t height)
{
    auto* out = static_cast<TOutput*>(data);
    out->LogicalWidth = std::max(0, width);
    out->LogicalHeight = std::max(0, height);
}

// From version 3 on the output's own done ends a change; before, this one did (and the output's
// done came with it or before).
void XdgDone(void* data, zxdg_output_v1* xdg)
{
    auto* out = static_cast<TOutput*>(data);
    if (zxdg_output_v1_get_version(xdg) < 3 && out->Ready && Events.Changed)
        Events.Changed(*out);
}

void XdgName(void*, zxdg_output_v1*, const char*) {}
void XdgDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener XdgOutputListener = {XdgPosition, XdgSize, XdgDone, XdgName,
                                                   XdgDescription};

void WatchLayout(TOutput& out)
{
    TGlobals& g = Globals();
    if (!g.XdgOutputs || out.XdgOutput)
        return;
    out.XdgOutput = zxdg_output_manager_v1_get_xdg_output(g.XdgOutputs, out.Output);
    zxdg_output_v1_add_listener(out.XdgOutput, &XdgOutputListener, &out);
}

void WmPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener WmBaseListener = {WmPing};

template <class T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered,
        uint32_t wanted)
{
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    TGlobals& g = Globals();
    const std::string is = interface;
    if (is == wl_compositor_interface.name && version >= 4) {
        g.Compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (is == wl_shm_interface.name) {
        g.Shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (is == xdg_wm_base_interface.name) {
        g.WmBase = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1);
        xdg_wm_base_add_listener(g.WmBase, &WmBaseListener, nullptr);
    } else if (is == wl_seat_interface.name && !g.SeatName) {
        g.SeatName = name;
        g.SeatVersion = std::min(version, 5u);
    } else if (is == zwlr_layer_shell_v1_interface.name) {
        g.LayerShell =
            Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 1);
    } else if (is == zwp_idle_inhibit_manager_v1_interface.name) {
        g.IdleInhibit = Bind<zwp_idle_inhibit_manager_v1>(
            registry, name, &zwp_idle_inhibit_manager_v1_interface, version, 1);
    } else if (is == wp_viewporter_interface.name) {
        g.Viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (is == wp_fractional_scale_manager_v1_interface.name) {
        g.FractionalScale = Bind<wp_fractional_scale_manager_v1>(
            registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (is == zxdg_output_manager_v1_interface.name && version >= 2) {
        g.XdgOutputs = Bind<zxdg_output_manager_v1>(registry, name,
                                                    &zxdg_output_manager_v1_interface, version, 3);
        for (auto& out : g.Outputs)
            WatchLayout(*out);
    } else if (is == wl_output_interface.name && version >= 2) {
        auto out = std::make_unique<TOutput>();
        out->GlobalName = name;
        out->Output = Bind<wl_output>(registry, name, &wl_output_interface, version, 4);
        wl_output_add_listener(out->Output, &OutputListener, out.get());
        WatchLayout(*out);
        g.Outputs.push_back(std::move(out));
    }
}

void GlobalRemove(void*, wl_registry*, uint32_t name)
{
    auto& outputs = Globals().Outputs;
    for (auto it = outputs.begin(); it != outputs.end(); ++it) {
        if ((*it)->GlobalName != name)
            continue;
        if (Events.Removed)
            Events.Removed(**it);
        if ((*it)->XdgOutput)
            zxdg_output_v1_destroy((*it)->XdgOutput);
        wl_output_destroy((*it)->Output);
        outputs.erase(it);
        return;
    }
}

const wl_registry_listener RegistryListener = {Global, GlobalRemove};

void OnSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(SignalPipe[1], &byte, 1);
    errno = saved;
}

// A signal came while the program waited for the compositor: what it waited for may never come
// (a compositor that stopped answering), and the user asked it to end, so it ends here, with
// 0. Leaving is all there is to do: the compositor drops the window with the connection, and
// the buffers' memory goes with the process.
[[noreturn]] void EndOnSignal() { _exit(0); }

// One step of waiting for the compositor on a queue (null: the default one): runs what has
// arrived for it, else waits for more, or for a signal, without limit. False when the
// connection is lost.
bool WaitStep(wl_event_queue* queue)
{
    wl_display* d = Globals().Display;
    const auto prepare = [&] {
        return queue ? wl_display_prepare_read_queue(d, queue) : wl_display_prepare_read(d);
    };
    const auto dispatch = [&] {
        return queue ? wl_display_dispatch_queue_pending(d, queue) : wl_display_dispatch_pending(d);
    };
    if (prepare() != 0)
        return dispatch() >= 0;
    // What is not sent yet is sent as the socket takes it; the wait goes on meanwhile.
    short events = POLLIN;
    if (wl_display_flush(d) < 0) {
        if (errno != EAGAIN) {
            wl_display_cancel_read(d);
            return false;
        }
        events |= POLLOUT;
    }
    pollfd p[2] = {{wl_display_get_fd(d), events, 0}, {SignalPipe[0], POLLIN, 0}};
    int n;
    do
        n = poll(p, SignalPipe[0] >= 0 ? 2 : 1, -1);
    while (n < 0 && errno == EINTR);
    // The compositor's news first: with both there, the signal is taken by the loop's own close.
    if (n > 0 && (p[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(d) < 0)
            return false;
        return dispatch() >= 0;
    }
    wl_display_cancel_read(d);
    if (n > 0 && (p[1].revents & POLLIN))
        EndOnSignal();
    return n >= 0;
}

// Waits until the compositor has answered what was sent so far, running the queue's events.
bool Sync(wl_event_queue* queue)
{
    wl_display* d = Globals().Display;
    bool done = false;
    wl_callback* callback = wl_display_sync(d);
    if (!callback)
        return false;
    if (queue)
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(callback), queue);
    static const wl_callback_listener listener = {
        [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(callback, &listener, &done);
    bool ok = true;
    while (!done && ok)
        ok = WaitStep(queue);
    wl_callback_destroy(callback);
    return ok;
}

}  // namespace

TGlobals& Globals()
{
    // Never destroyed: a static destructor may still ask for it while the process ends.
    static TGlobals* globals = new TGlobals();
    return *globals;
}

void SetOutputEvents(TOutputEvents events) { Events = std::move(events); }

bool Connect(bool needsWindows)
{
    TGlobals& g = Globals();
    if (g.Display)
        return true;
    wl_log_set_handler_client(LibraryLog);
    ConnectFailureText.clear();
    Connecting = true;
    g.Display = wl_display_connect(nullptr);
    const int connectError = errno;
    Connecting = false;
    if (!g.Display) {
        if (ConnectFailureText.empty())
            ConnectFailureText = std::strerror(connectError);
        return false;
    }
    g.BufferQueue = wl_display_create_queue(g.Display);
    g.Registry = wl_display_get_registry(g.Display);
    wl_registry_add_listener(g.Registry, &RegistryListener, nullptr);
    // The first round brings the globals, the second the outputs' descriptions.
    if (!Sync(nullptr) || !Sync(nullptr)) {
        Disconnect();
        return false;
    }
    // xdg-shell is for a window; a lock screen's compositor that runs the background (through
    // WAYLAND_SOCKET) may offer only the layer shell.
    const char* missing = !g.Compositor ? "wl_compositor 4"
                          : !g.Shm      ? "wl_shm"
                          : !g.WmBase && needsWindows ? "xdg_wm_base"
                                                      : nullptr;
    if (missing) {
        Disconnect();
        throw EOutOfResources(std::string("the Wayland compositor offers no ") + missing);
    }
    return true;
}

const std::string& ConnectFailure() { return ConnectFailureText; }

void Disconnect()
{
    TGlobals& g = Globals();
    if (!g.Display)
        return;
    for (auto& out : g.Outputs) {
        if (out->XdgOutput)
            zxdg_output_v1_destroy(out->XdgOutput);
        wl_output_destroy(out->Output);
    }
    g.Outputs.clear();
    if (g.XdgOutputs)
        zxdg_output_manager_v1_destroy(g.XdgOutputs);
    if (g.FractionalScale)
        wp_fractional_scale_manager_v1_destroy(g.FractionalScale);
    if (g.Viewporter)
        wp_viewporter_destroy(g.Viewporter);
    if (g.IdleInhibit)
        zwp_idle_inhibit_manager_v1_destroy(g.IdleInhibit);
    if (g.LayerShell)
        zwlr_layer_shell_v1_destroy(g.LayerShell);
    if (g.WmBase)
        xdg_wm_base_destroy(g.WmBase);
    if (g.Shm)
        wl_shm_destroy(g.Shm);
    if (g.Compositor)
        wl_compositor_destroy(g.Compositor);
    wl_registry_destroy(g.Registry);
    wl_event_queue_destroy(g.BufferQueue);
    wl_display_disconnect(g.Display);
    g = TGlobals{};
}

void DispatchPending()
{
    wl_display* d = Globals().Display;
    if (wl_display_dispatch_pending(d) < 0)
        Lost();
    if (wl_display_flush(d) < 0 && errno != EAGAIN)
        Lost();
}

void Wait(int ms)
{
    wl_display* d = Globals().Display;
    // Events read already would not wake the poll: they are run first.
    while (wl_display_prepare_read(d) != 0) {
        if (wl_display_dispatch_pending(d) < 0)
            Lost();
    }
    if (wl_display_flush(d) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(d);
        Lost();
    }
    pollfd p[2] = {{wl_display_get_fd(d), POLLIN, 0}, {SignalPipe[0], POLLIN, 0}};
    const int n = poll(p, SignalPipe[0] >= 0 ? 2 : 1, ms);
    if (n > 0 && (p[0].revents & (POLLIN | POLLERR | POLLHUP))) {
        if (wl_display_read_events(d) < 0)
            Lost();
    } else {
        wl_display_cancel_read(d);
    }
}

void Roundtrip()
{
    if (!Sync(nullptr))
        Lost();
}

void WaitForBufferEvents()
{
    if (!WaitStep(Globals().BufferQueue))
        Lost();
}

void TakeSignals()
{
    if (SignalPipe[0] >= 0 || pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // SIGHUP too: the session or the idle daemon that started a screen saver going away.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        // A signal the program was started with ignored stays ignored.
        if (old.sa_handler != SIG_DFL)
            continue;
        struct sigaction now {};
        now.sa_handler = OnSignal;
        sigemptyset(&now.sa_mask);
        now.sa_flags = SA_RESTART;
        sigaction(sig, &now, nullptr);
    }
}

bool TakeSignal()
{
    if (SignalPipe[0] < 0)
        return false;
    char bytes[16];
    bool any = false;
    while (read(SignalPipe[0], bytes, sizeof bytes) > 0)
        any = true;
    return any;
}

}  // namespace WaylandDisplay
