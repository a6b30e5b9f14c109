// Presenting for the Windows host: each rectangle the form's presenter gives, with
// SetDIBitsToDevice; the whole window on WM_PAINT, black wherever it reaches beyond the picture;
// a scaled picture stretched whole (StretchDIBits, HALFTONE) whenever something changed.
#include <cstdio>
#include <cstdlib>

#include "platform/win32/Win32Host.h"

namespace Win32Host {

namespace {

// The 0x00RRGGBB pixels are a 32-bit BI_RGB DIB as they stand; the rows from top to bottom.
void Blit(HDC dc, const TPixelBuffer& pixels, const TRect& r)
{
    const int w = r.Right - r.Left;
    const int h = r.Bottom - r.Top;
    if (w <= 0 || h <= 0)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.Width();
    // A top-down DIB of exactly the rows shown, so the source row offset is 0 either way up.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, r.Left, r.Top, DWORD(w), DWORD(h), r.Left, 0, 0, UINT(h),
                      pixels.Row(r.Top), &info, DIB_RGB_COLORS);
}

// The whole picture scaled into the client area. HALFTONE averages the pixels each one of the
// window stands for, so the one-pixel outlines stay visible as lighter lines instead of being
// skipped; it needs the brush origin set after the mode.
void StretchAll(HDC dc, const TPixelBuffer& pixels)
{
    RECT client;
    if (!GetClientRect(Win.Window, &client) || pixels.Width() <= 0 || pixels.Height() <= 0)
        return;
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.Width();
    info.bmiHeader.biHeight = -pixels.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, pixels.Width(), pixels.Height(),
                  pixels.Row(0), &info, DIB_RGB_COLORS, SRCCOPY);
}

void PresentChanges()
{
    if (!Win.Window || !Win.Form || !Win.Form->PresentPending())
        return;
    TPixelBuffer& pixels = Win.Form->WindowPixels();
    const TPresentPlan plan = Win.Form->TakePresentPlan(TPoint{pixels.Width(), pixels.Height()});
    if (!plan.Count)
        return;
    HDC dc = GetDC(Win.Window);
    if (!dc)
        return;
    // A scaled picture is small: stretching a part would need its edges matched to the pixels
    // around it, stretching it all does not.
    if (Win.Scaled) {
        StretchAll(dc, pixels);
    } else {
        for (int i = 0; i < plan.Count; ++i)
            Blit(dc, pixels, plan.Rects[i]);
    }
    ReleaseDC(Win.Window, dc);
}

}  // namespace

// Everything: the picture at the top-left corner, black wherever the window reaches beyond it.
void Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(Win.Window, &ps);
    if (!dc)
        return;
    RECT client;
    GetClientRect(Win.Window, &client);
    int w = 0, h = 0;
    if (Win.Form && Win.Scaled) {
        StretchAll(dc, Win.Form->WindowPixels());
        w = client.right;
        h = client.bottom;
    } else if (Win.Form) {
        const TPixelBuffer& pixels = Win.Form->WindowPixels();
        w = pixels.Width();
        h = pixels.Height();
        Blit(dc, pixels, Intersect(pixels.Bounds(), TRect{0, 0, int(client.right), int(client.bottom)}));
    }
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT right{w, 0, client.right, client.bottom};
    const RECT below{0, h, w, client.bottom};
    if (right.left < right.right && right.top < right.bottom)
        FillRect(dc, &right, black);
    if (below.left < below.right && below.top < below.bottom)
        FillRect(dc, &below, black);
    EndPaint(Win.Window, &ps);
}

void Present(TForm& form)
{
    if (Win.Form == &form)
        PresentChanges();
}

}  // namespace Win32Host
