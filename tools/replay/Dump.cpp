/*
 * Writes a form's state as labelled text lines, from the frame number to a closing "end". Floats
 * pass through Hex, and the draw list is walked twice, first to count it and then to print that
 * many faces.
 */
#include "tools/replay/Dump.h"

#include <cstdio>
#include <string>

#include "app/Unit1.h"
#include "render/Projection.h"

namespace {

std::string Hex(float v)
{
    char text[64];
    // %a keeps every bit of the value, so a last-bit difference shows: with glibc 0.1f gives
    // 0x1.99999ap-4.
    std::snprintf(text, sizeof text, "%a", double(v));
    return text;
}

}  // namespace

void DumpState(std::ostream& out, const Tf& form, long frames)
{
    out << "frame " << frames << '\n';
    out << "center " << form.CenterX << ' ' << form.CenterY << '\n';
    out << "focal " << Hex(form.FocalDistance) << '\n';
    out << "spinrate " << Hex(form.SpinRate) << '\n';
    out << "normallength " << Hex(form.NormalLength) << '\n';
    out << "light " << Hex(form.LightDirection.x) << ' ' << Hex(form.LightDirection.y) << ' '
        << Hex(form.LightDirection.z) << '\n';
    out << "perspective " << Hex(form.PerspectiveX) << ' ' << Hex(form.PerspectiveY) << '\n';
    for (int i = 0; i < 4; ++i) {
        out << "step " << i;
        for (int j = 0; j < 4; ++j)
            out << ' ' << Hex(form.StepRotation.m[i][j]);
        out << '\n';
    }
    for (int n = 0; n < VertexCount; ++n) {
        const TScenePoint& v = form.Vertices[n];
        out << "v " << n << ' ' << Hex(v.x) << ' ' << Hex(v.y) << ' ' << Hex(v.z) << ' ' << Hex(v.sx)
            << ' ' << Hex(v.sy) << '\n';
    }
    int count = 0;
    // The bound ends the walk even if the list loops: count then stops at FaceTotal + 1.
    for (const TFace* face = form.DrawList; face && count <= FaceTotal; face = face->Next)
        ++count;
    out << "drawlist " << count << '\n';
    int shown = 0;
    for (const TFace* face = form.DrawList; face && shown < count; face = face->Next, ++shown) {
        // The subtraction gives the face's index, which needs every listed face to lie in
        // form.Faces.
        out << "d " << (face - form.Faces) << ' ' << face->Shade << ' ' << Hex(face->Depth);
        for (const TScenePoint* corner : face->Corners)
            out << ' ' << ScreenX(form.CenterX, corner->sx) << ' ' << ScreenY(form.CenterY, corner->sy);
        out << '\n';
    }
    out << "end\n";
}
