// Presenting for the SDL host: the rectangles the form's presenter gives, sent on X11 through a
// shared-memory image that is the window's pixels (X11Screen), elsewhere by copying them into
// SDL's window surface. A window that cannot be drawn on any more fails the run.
#include <SDL.h>

#include <string>

#include "platform/Monitors.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlX11.h"
#include "platform/sdl/X11Screen.h"

namespace SdlHost {

namespace {

// Copies the rectangles into SDL's window surface and shows them: the way where the window's
// pixels cannot be the screen's image.
void PresentThroughSurface(TForm& form)
{
    if (!form.PresentPending())
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(Sdl.Window);
    if (!surface) {
        // A foreign window that went away ends the program quietly, on the next turn.
        if (SdlX11::WindowGone())
            return;
        throw EOutOfResources(std::string("cannot draw on the window any more: ") + SDL_GetError());
    }
    const int dx = Sdl.Picture.x, dy = Sdl.Picture.y;
    const TPresentPlan plan = form.TakePresentPlan(TPoint{surface->w - dx, surface->h - dy});
    const TPixelBuffer& pixels = form.WindowPixels();
    SDL_Rect shown[MaxPresentRects];
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    // Around a picture that is not the whole window, the window is black.
    if (plan.Whole && (dx || dy || Sdl.Picture.w < surface->w || Sdl.Picture.h < surface->h))
        SDL_FillRect(surface, nullptr, 0);
    for (int i = 0; i < plan.Count; ++i) {
        const TRect& area = plan.Rects[i];
        auto* dst = static_cast<Uint8*>(surface->pixels) + (area.Top + dy) * surface->pitch +
                    (area.Left + dx) * surface->format->BytesPerPixel;
        SDL_ConvertPixels(area.Right - area.Left, area.Bottom - area.Top, SDL_PIXELFORMAT_RGB888,
                          pixels.Row(area.Top) + area.Left, pixels.Width() * 4,
                          surface->format->format, dst, surface->pitch);
        shown[i] = SDL_Rect{area.Left + dx, area.Top + dy, area.Right - area.Left,
                            area.Bottom - area.Top};
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (plan.Whole)
        SDL_UpdateWindowSurface(Sdl.Window);
    else if (plan.Count)
        SDL_UpdateWindowSurfaceRects(Sdl.Window, shown, plan.Count);
}

}  // namespace

// Shows what changed in the form's window pixels.
void PresentChanges()
{
    if (!Sdl.Window || !Sdl.Form || !Sdl.Form->Visible())
        return;
    TForm& form = *Sdl.Form;
    TPixelBuffer& pixels = form.WindowPixels();
    // On X11 the window's pixels become the screen's image, again after they were resized.
    if (!Sdl.NoSharedImage && !X11Screen::Attached(pixels)) {
        if (X11Screen::Attach(pixels))
            form.Presenter().SendEverything();
        else
            Sdl.NoSharedImage = true;
    }
    if (X11Screen::Attached(pixels)) {
        const TPresentPlan plan = form.TakePresentPlan(TPoint{pixels.Width(), pixels.Height()});
        const TRect picture{Sdl.Picture.x, Sdl.Picture.y, Sdl.Picture.x + Sdl.Picture.w,
                            Sdl.Picture.y + Sdl.Picture.h};
        if (plan.Whole) {
            TRect around[4];
            X11Screen::Clear(around, AreasAround(TRect{0, 0, Sdl.WindowSize.X, Sdl.WindowSize.Y},
                                                 picture, around));
        }
        X11Screen::Send(plan, TPoint{picture.Left, picture.Top});
        return;
    }
    PresentThroughSurface(form);
}

void Present(TForm& form)
{
    if (Sdl.Form == &form)
        PresentChanges();
}

}  // namespace SdlHost
