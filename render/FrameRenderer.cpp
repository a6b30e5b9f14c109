#include "app/Unit1.h"
#include "render/Projection.h"
#include "render/Shading.h"

void TFace::ComputeViewVector()
{
    ViewVector.x = float(TExtended(Center.x) - Center.sx);
    ViewVector.y = float(TExtended(Center.y) - Center.sy);
    ViewVector.z = Center.z;
    // Up to scale, this points from the centre toward the eye at (0, 0, -D/k); its z ends as
    // -|z| of the centre.
    if (ViewVector.z > 0)
        ScaleBy(ViewVector, -1.0f);
}

bool TFace::IsFrontFacing() const
{
    // Compared unrounded: an edge-on face (exactly 0) is hidden.
    return DotProduct(Normal, ViewVector) > 0;
}

float Tf::DepthSign(float value) { return value > 0 ? 1.0f : -1.0f; }

void Tf::InsertByDepth(TFace* face)
{
    TFace* prev = nullptr;
    TFace* cur = DrawList;
    // Farthest first; a face goes after every listed face of equal depth, so ties keep table order.
    while (cur) {
        if (face->Depth > cur->Depth) {
            (prev ? prev->Next : DrawList) = face;
            face->Next = cur;
            return;
        }
        prev = cur;
        cur = cur->Next;
    }
    (prev ? prev->Next : DrawList) = face;
    face->Next = nullptr;
}

void Tf::DrawFace(TFace* face)
{
    for (int i = 0; i < 4; ++i) {
        const TScenePoint* p = face->Corners[i];
        PolygonPoints[i].X = ScreenX(CenterX, p->sx);
        PolygonPoints[i].Y = ScreenY(CenterY, p->sy);
    }
    TCanvas* canvas = BackBuffer->Canvas();
    canvas->Brush()->Assign(ShadeBrushes[ShadeBrushIndex(face->Shade)]);
    canvas->Polygon(PolygonPoints, 4);
}

void Tf::RenderFrame()
{
    // The pose lives only in the vertices: each tick turns them again, so rotations accumulate.
    for (TScenePoint& v : Vertices) {
        const TScenePoint turned = TransformPoint(StepRotation, v);
        AssignVector(v, turned);
        ProjectPoint(&v);
    }

    DrawList = nullptr;
    for (TFace& face : Faces) {
        const TScenePoint& c0 = *face.Corners[0];
        const TScenePoint& c1 = *face.Corners[1];
        const TScenePoint& c2 = *face.Corners[2];
        // Corners 0 and 2 are diagonally opposite: their midpoint is the centre.
        AssignVector(face.Center, DividedBy(AddVectors(c0, c2), 2.0f));
        ProjectPoint(&face.Center);
        face.ComputeViewVector();
        AssignVector(face.Normal, CrossProduct(SubtractVectors(c1, c0), SubtractVectors(c2, c1)));
        if (!face.IsFrontFacing())
            continue;
        SetVectorLength(face.Normal, NormalLength);
        face.ComputeShade();
        const float s = DepthSign(face.Center.z);
        face.Depth = float(VectorLength(face.ViewVector) * s);
        InsertByDepth(&face);
    }

    TCanvas* canvas = BackBuffer->Canvas();
    canvas->Brush()->Assign(BackBrush);
    canvas->FillRect(TRect{0, 0, BackBuffer->Width(), BackBuffer->Height()});
    for (TFace* face = DrawList; face; face = face->Next)
        DrawFace(face);

    f->Canvas()->Draw(0, 0, BackBuffer);
}
