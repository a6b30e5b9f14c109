#include "model/FaceTable.h"

#include "app/Unit1.h"
#include "model/Face.h"

int32_t FaceCount = 0;

namespace {

// Offsets of corners 0..3 from the base: +1 is one step along y, +4 along x, +16 along z.
void AddFace(int32_t base, int32_t o1, int32_t o2, int32_t o3)
{
    if (FaceCount < 0 || FaceCount >= FaceTotal)
        throw Exception("the figure has no room for another face");
    TFace* face = &f->Faces[FaceCount];
    ++FaceCount;
    SetFaceCorners(face, base, base + o1, base + o2, base + o3);
}

}  // namespace

void AddFaceNegX(int32_t base) { AddFace(base, 16, 17, 1); }
void AddFaceNegY(int32_t base) { AddFace(base, 4, 20, 16); }
void AddFaceNegZ(int32_t base) { AddFace(base, 1, 5, 4); }
void AddFacePosX(int32_t base) { AddFace(base, 1, 17, 16); }
void AddFacePosY(int32_t base) { AddFace(base, 16, 20, 4); }
void AddFacePosZ(int32_t base) { AddFace(base, 4, 5, 1); }

void SetFaceCorners(TFace* face, int32_t a, int32_t b, int32_t c, int32_t d)
{
    face->Corners[0] = &f->Vertices[a];
    face->Corners[1] = &f->Vertices[b];
    face->Corners[2] = &f->Vertices[c];
    face->Corners[3] = &f->Vertices[d];
}

void BuildFaces(Tf*)
{
    // Each form gets its own 48 faces, so a process that makes a second form (the tests and the
    // replay tool do) starts again from the first slot.
    FaceCount = 0;

    // The ring runs through the cells LLH, LMH, LHH, LHM, LHL, MHL, HHL, HML, HLL, HLM, HLH, MLH
    // (x, y, z ranges; L = -3..-1, M = -1..1, H = 1..3), avoiding the corner cells LLL and HHH.
    for (int32_t base : {2, 18, 34, 33, 32, 8, 9, 24})
        AddFaceNegX(base);
    for (int32_t base : {32, 36, 40, 24, 8, 2, 18, 6})
        AddFaceNegY(base);
    for (int32_t base : {2, 6, 10, 9, 8, 32, 36, 33})
        AddFaceNegZ(base);
    for (int32_t base : {12, 13, 14, 28, 44, 22, 37, 38})
        AddFacePosX(base);
    for (int32_t base : {11, 7, 3, 19, 35, 25, 37, 41})
        AddFacePosY(base);
    for (int32_t base : {48, 49, 50, 52, 56, 22, 25, 26})
        AddFacePosZ(base);
}
