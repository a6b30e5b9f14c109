#pragma once
#include <cstdint>

#include "geometry/Matrix4.h"
#include "geometry/ScenePoint.h"
#include "model/Face.h"
#include "model/FaceTable.h"
#include "model/Lattice.h"
#include "platform/Forms.h"
#include "platform/Keys.h"

constexpr int ShadeCount = 70;

// The main form: the window and the whole state of the animation. Every field starts at zero
// (or null) unless construction sets it.
class Tf : public TForm {
public:  // bound by the form's stored settings
    TTimer* t1 = static_cast<TTimer*>(FindComponent("t1"));
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormResize(TObject* Sender);
    void t1Timer(TObject* Sender);

public:
    TBrush* BackBrush{};
    TBrush* ShadeBrushes[ShadeCount]{};
    TBitmap* BackBuffer{};
    int32_t CenterX{};
    int32_t CenterY{};
    float FocalDistance{};
    float PerspectiveX{};
    float PerspectiveY{};
    TMatrix4 StepRotation{};
    float SpinRate{};
    TMatrix4 ModelScale{};
    TScenePoint Vertices[VertexCount]{};
    TFace Faces[FaceTotal]{};
    TFace* DrawList{};
    TPoint PolygonPoints[4]{};
    TScenePoint LightDirection{};
    float NormalLength{};

    explicit Tf(TComponent* Owner);
    // Releases whatever FormClose has not, so a form destroyed without being closed leaks nothing.
    ~Tf() override;

    void RenderFrame();
    float DepthSign(float value);
    void InsertByDepth(TFace* face);
    void DrawFace(TFace* face);

private:
    void ReleaseDrawingResources();
};

extern Tf* f;
