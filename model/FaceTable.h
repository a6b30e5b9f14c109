#pragma once
#include <cstdint>

class Tf;
struct TFace;

constexpr int FaceTotal = 48;

// The next free slot of the form's Faces while the figure is built.
extern int32_t FaceCount;

// Each builder takes the face at FaceCount of f's Faces, advances FaceCount and gives the face
// the four corners base + its offsets; base is the corner with the lowest lattice coordinates.
void AddFaceNegX(int32_t base);
void AddFaceNegY(int32_t base);
void AddFaceNegZ(int32_t base);
void AddFacePosX(int32_t base);
void AddFacePosY(int32_t base);
void AddFacePosZ(int32_t base);
void SetFaceCorners(TFace* face, int32_t a, int32_t b, int32_t c, int32_t d);
// Makes the 48 faces of the ring of twelve cubes, in table order. The builders reach the form
// through f, not through the argument.
void BuildFaces(Tf* form);
