#pragma once
#include "gfx/PixelBuffer.h"
#include "gfx/SysUtils.h"

// Brushes are solid: a fill colour.
class TBrush : public TObject {
public:
    TColor Color() const { return ColorValue; }
    void SetColor(TColor c) { ColorValue = c; }
    void Assign(const TBrush* source) { ColorValue = source->ColorValue; }

private:
    TColor ColorValue = clWhite;
};

// Pens are solid and one pixel wide: an outline colour.
class TPen : public TObject {
public:
    TColor Color() const { return ColorValue; }
    void SetColor(TColor c) { ColorValue = c; }

private:
    TColor ColorValue = clBlack;
};

class TBitmap;

// Resizes a bitmap's or window's pixels; raises EOutOfMemory when the memory cannot be had.
void ResizePixels(TPixelBuffer& buffer, int width, int height);

// Draws on a pixel buffer it does not own: a bitmap's or a window's.
class TCanvas : public TObject {
public:
    explicit TCanvas(TPixelBuffer* target) : Target(target) {}

    TBrush* Brush() { return &BrushValue; }
    TPen* Pen() { return &PenValue; }
    void FillRect(const TRect& r);
    // Fills the polygon with the brush and outlines it with the pen, corners in the order given.
    void Polygon(const TPoint* points, int count);
    // Copies the bitmap with its top-left corner at (x, y).
    void Draw(int x, int y, TBitmap* bitmap);
    TPixelBuffer& Pixels() { return *Target; }

private:
    TPixelBuffer* Target;
    TBrush BrushValue;
    TPen PenValue;
};

class TBitmap : public TObject {
public:
    TBitmap() : CanvasValue(&Buffer) {}
    int Width() const { return Buffer.Width(); }
    int Height() const { return Buffer.Height(); }
    void SetWidth(int w) { ResizePixels(Buffer, w, Buffer.Height()); }
    void SetHeight(int h) { ResizePixels(Buffer, Buffer.Width(), h); }
    // Both at once: one allocation, and the old pixels stay if the new ones cannot be had.
    void SetSize(int w, int h) { ResizePixels(Buffer, w, h); }
    TCanvas* Canvas() { return &CanvasValue; }
    const TPixelBuffer& Pixels() const { return Buffer; }
    TPixelBuffer& Pixels() { return Buffer; }

private:
    TPixelBuffer Buffer;
    TCanvas CanvasValue;
};
