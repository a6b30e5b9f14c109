#include "platform/Host.h"

#include <algorithm>
#include <cstdio>

#include "platform/Backend.h"

TPoint FittedScreenSize(TPoint window, int extent)
{
    const int64_t w = std::max(1, window.X), h = std::max(1, window.Y);
    const int64_t shorter = std::min(w, h), longer = std::max(w, h);
    const int64_t need = std::clamp(extent, 1, MaxFittedSide);
    if (shorter >= need || longer >= MaxFittedSide)
        return TPoint{int(w), int(h)};
    // Rounded up, so the shorter side is exactly the extent and the longer one no less than
    // its share.
    const auto up = [](int64_t a, int64_t b) { return (a + b - 1) / b; };
    int64_t toShorter = need, toLonger = up(longer * need, shorter);
    if (toLonger > MaxFittedSide) {
        toLonger = MaxFittedSide;
        toShorter = std::max<int64_t>(1, up(shorter * MaxFittedSide, longer));
    }
    return w <= h ? TPoint{int(toShorter), int(toLonger)} : TPoint{int(toLonger), int(toShorter)};
}

TPoint THostBehaviour::OwnWindowSize(TPoint available) const
{
    // The size of a small desktop's screen, or less on a smaller display.
    return TPoint{std::max(1, std::min(available.X, OwnWindowClient.X)),
                  std::max(1, std::min(available.Y, OwnWindowClient.Y))};
}

TPoint THostBehaviour::ScreenFor(TPoint client) const
{
    if (FitExtent > 0)
        return FittedScreenSize(client, FitExtent);
    return TPoint{std::max(1, client.X), std::max(1, client.Y)};
}

bool THostBehaviour::Scaled(TPoint client) const
{
    const TPoint screen = ScreenFor(client);
    return screen.X != client.X || screen.Y != client.Y;
}

EArgumentException MissingCapability(THostCapability capability)
{
    switch (capability) {
    case THostCapability::OwnWindow:
        return EArgumentException("a window of its own (--window) needs a desktop: X11, Wayland or Windows");
    case THostCapability::ForeignWindow:
        return EArgumentException("drawing in a given window needs an X11 display or Windows");
    case THostCapability::Background:
        break;
    }
    return EArgumentException("--background needs a Wayland compositor with the layer shell "
                              "(zwlr_layer_shell_v1)");
}

THostBehaviour ResolveHostSettings(const THostSettings& settings, const THostFeatures& features)
{
    if (settings.Window == THostWindow::OwnWindow && !features.OwnWindow)
        throw MissingCapability(THostCapability::OwnWindow);
    if (settings.Window == THostWindow::Foreign && !settings.RootWindow && !features.ForeignWindow)
        throw MissingCapability(THostCapability::ForeignWindow);
    if (settings.Background && !features.Background)
        throw MissingCapability(THostCapability::Background);
    THostBehaviour b;
    switch (settings.Window) {
    case THostWindow::FullScreen:
        b.Placement = THostPlacement::CoverMonitor;
        break;
    case THostWindow::OwnWindow:
        b.Placement = THostPlacement::OwnWindow;
        break;
    case THostWindow::Foreign:
        if (!settings.RootWindow) {
            b.Placement = THostPlacement::ForeignWindow;
            b.ForeignWindow = settings.WindowId;
            b.FitExtent = std::max(0, settings.FitExtent);
        } else {
            b.Placement = features.DrawsInRootWindow ? THostPlacement::RootWindow
                                                     : THostPlacement::CoverMonitor;
        }
        break;
    }
    // A screen saver that ends on input stays above what opens while it runs, and shows no
    // pointer: moving it ends the program anyway.
    b.Topmost = settings.EndOnInput;
    b.PointerHidden = settings.EndOnInput;
    // A window whose input is ignored takes nothing from the others.
    b.PointerCaptured = !settings.IgnoreInput;
    // Nobody could answer a box in a window whose owner holds keyboard and mouse.
    b.MessageBoxes = features.MessageBoxes &&
                     !(settings.Window == THostWindow::Foreign && features.ForeignOwnerGrabsInput);
    b.KeepDisplayAwake = KeepsDisplayAwake(settings);
    b.Background = settings.Background;
    // The root window spans every monitor: the figure belongs on the primary one, not on the
    // seam between two.
    b.PictureOnPrimaryMonitor = b.Placement == THostPlacement::RootWindow;
    if (b.Placement == THostPlacement::CoverMonitor && settings.Window == THostWindow::FullScreen) {
        b.MonitorArea = settings.Area;
        for (const TRect& area : settings.BlackAreas)
            if (!IsEmpty(area) && b.BlackAreaCount < THostBehaviour::MaxBlackAreas)
                b.BlackAreas[b.BlackAreaCount++] = area;
    }
    return b;
}

void ReportError(const std::string& text)
{
    // One write, so lines from several processes on one stream do not mix.
    const std::string line = "tessarine: " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

bool KeepsDisplayAwake(const THostSettings& settings)
{
    return settings.Window == THostWindow::FullScreen && !settings.EndOnInput &&
           !settings.IgnoreInput;
}
