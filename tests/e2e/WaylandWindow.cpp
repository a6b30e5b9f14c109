// A plain window for the tests, on any xdg-shell compositor: an xdg_toplevel with the app id
// "wl-window", filled with one colour at whatever size the compositor gives it (300x300 when it
// leaves the choice), until it is killed. Prints "shown" once its first picture is committed.
//
//   wl-window RRGGBB
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "xdg-shell-client-protocol.h"

namespace {

// Global fills in these first three while main waits in its roundtrip. One that the compositor
// does not offer stays null, which main checks before anything uses it.
wl_compositor* Compositor = nullptr;
wl_shm* Shm = nullptr;
xdg_wm_base* WmBase = nullptr;
wl_surface* Surface = nullptr;
uint32_t Colour = 0;
// The size last proposed by the compositor; 0 in a dimension means the choice is left to the
// window.
int Width = 0, Height = 0;
bool Shown = false;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    // Version 4 is needed because Draw calls wl_surface_damage_buffer, which older surfaces do not
    // have.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        Compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        Shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        WmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener RegistryListener = {Global, GlobalRemove};

// A client that leaves pings unanswered may be treated as hung.
void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener WmBaseListener = {Ping};

// A new buffer of the size, every pixel the colour, attached and committed.
void Draw()
{
    // Each dimension falls back by itself: a proposal of 0x500 is drawn as 300x500.
    const int w = Width > 0 ? Width : 300, h = Height > 0 ? Height : 300;
    const size_t bytes = size_t(w) * size_t(h) * 4;
    // The memory file starts empty, so ftruncate must size it before the pixels are written
    // through the mapping.
    const int fd = memfd_create("wl-window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(bytes)) != 0)
        std::exit(1);
    auto* pixels = static_cast<uint32_t*>(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    if (pixels == MAP_FAILED)
        std::exit(1);
    // XRGB8888 ignores the top byte, so the parsed RRGGBB number is already a pixel: ff0000 gives
    // 0x00FF0000, red.
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i)
        pixels[i] = Colour;
    munmap(pixels, bytes);
    wl_shm_pool* pool = wl_shm_create_pool(Shm, fd, int32_t(bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, so the pool object and this descriptor can go at
    // once.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(Surface, buffer, 0, 0);
    wl_surface_damage_buffer(Surface, 0, 0, w, h);
    wl_surface_commit(Surface);
}

void SurfaceConfigure(void*, xdg_surface* xdg, uint32_t serial)
{
    // The acknowledgement has to come before the commit in Draw, which is the one that answers
    // this configure.
    xdg_surface_ack_configure(xdg, serial);
    Draw();
    if (!Shown) {
        Shown = true;
        std::printf("shown\n");
        // Standard output to a pipe is block buffered, so without the flush a waiting reader would
        // see nothing.
        std::fflush(stdout);
    }
}
const xdg_surface_listener SurfaceListener = {SurfaceConfigure};

// Only stores the size: the xdg_surface configure that follows ends the sequence, and
// SurfaceConfigure draws then.
void ToplevelConfigure(void*, xdg_toplevel*, int32_t w, int32_t h, wl_array*)
{
    Width = w;
    Height = h;
}
void ToplevelClose(void*, xdg_toplevel*) { std::exit(0); }
// The null entries are for events of later protocol versions, which an object bound at version 1
// is not sent.
const xdg_toplevel_listener ToplevelListener = {ToplevelConfigure, ToplevelClose, nullptr, nullptr};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wl-window RRGGBB\n");
        return 2;
    }
    Colour = uint32_t(std::strtoul(argv[1], nullptr, 16));
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return 1;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, nullptr);
    wl_display_roundtrip(display);
    if (!Compositor || !Shm || !WmBase)
        return 1;
    xdg_wm_base_add_listener(WmBase, &WmBaseListener, nullptr);
    Surface = wl_compositor_create_surface(Compositor);
    xdg_surface* xdg = xdg_wm_base_get_xdg_surface(WmBase, Surface);
    xdg_surface_add_listener(xdg, &SurfaceListener, nullptr);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_add_listener(toplevel, &ToplevelListener, nullptr);
    xdg_toplevel_set_app_id(toplevel, "wl-window");
    // This first commit carries no buffer, as xdg-shell requires: it asks for the initial
    // configure, and only after that may a picture be attached.
    wl_surface_commit(Surface);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
