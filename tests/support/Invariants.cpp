/*
 * Walks the draw list, then compares the buffer, window and centre with the screen, then measures
 * the vertices, and returns at the first failure with a text naming it. It only reads the form, so
 * it can run between frames.
 */
#include "support/Invariants.h"

#include <cmath>

#include "app/Unit1.h"

std::string CheckFrameInvariants(const Tf& form)
{
    bool listed[48] = {};
    int count = 0;
    const TFace* prev = nullptr;
    for (const TFace* face = form.DrawList; face; face = face->Next) {
        // The range is checked before the index is used on listed.
        const long index = face - form.Faces;
        if (index < 0 || index >= 48)
            return "draw list points outside the faces";
        // A list that loops back reaches a marked face again, so this also ends the walk.
        if (listed[index] || ++count > 48)
            return "face " + std::to_string(index) + " listed twice";
        listed[index] = true;
        if (prev && face->Depth > prev->Depth)
            return "draw list out of depth order at face " + std::to_string(index);
        prev = face;
    }
    // Whatever the screen did, the picture is made for the screen as it is now.
    if (form.BackBuffer) {
        const int w = Screen->Width(), h = Screen->Height();
        if (form.BackBuffer->Width() != w || form.BackBuffer->Height() != h)
            return "the back buffer is not the screen's size";
        if (form.WindowPixels().Width() != w || form.WindowPixels().Height() != h)
            return "the window is not the screen's size";
        if (form.CenterX != w / 2 || form.CenterY != h / 2)
            return "the centre is not the screen's";
    }
    // 90 sqrt(3), the farthest vertex of the figure as built, plus rounding.
    const double extent = 90 * std::sqrt(3.0) * (1 + 1e-5);
    for (const TScenePoint& v : form.Vertices) {
        // This must precede the size check: a NaN compares false with extent and would slip
        // through it.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return "a vertex is not finite";
        if (std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z) > extent)
            return "the figure grew beyond its start-up extent";
    }
    return "";
}
