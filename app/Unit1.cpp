#include "app/Unit1.h"

#include "model/FaceTable.h"
#include "model/Lattice.h"
#include "render/Shading.h"

Tf* f = nullptr;

namespace {

// The form's stored settings: a borderless window that covers the screen, and the frame clock,
// left off until the constructor has built everything a tick draws.
const TFormResource<Tf> Unit1Form = {
    .Name = "f",
    .BorderStyle = bsNone,
    .WindowState = wsMaximized,
    .Caption = "Tessarine",
    .Color = clBlack,
    .KeyPreview = true,
    .OnClose = &Tf::FormClose,
    .OnKeyDown = &Tf::FormKeyDown,
    .OnMouseDown = &Tf::FormMouseDown,
    .OnMouseMove = &Tf::FormMouseMove,
    .OnResize = &Tf::FormResize,
    .Timer = {.Name = "t1", .Enabled = false, .Interval = 10, .OnTimer = &Tf::t1Timer},
};

}  // namespace

Tf::Tf(TComponent* Owner) : TForm(Owner, Unit1Form, this)
{
    using X = TExtended;
    CenterX = Screen->Width() / 2;
    CenterY = Screen->Height() / 2;
    FocalDistance = 20.0f;
    PerspectiveX = 0.05f;
    PerspectiveY = 0.05f;

    BackBrush = new TBrush;
    BackBrush->SetColor(clBlack);
    for (int i = 0; i < ShadeCount; ++i) {
        ShadeBrushes[i] = new TBrush;
        ShadeBrushes[i]->SetColor(GreyColor(i));
    }
    BackBuffer = new TBitmap;
    BackBuffer->SetWidth(Screen->Width());
    BackBuffer->SetHeight(Screen->Height());
    BackBuffer->Canvas()->Pen()->SetColor(clWhite);
    NormalLength = 10.0f;

    SpinRate = 0.1f;
    // pi is the double constant; the product with the stored rate is rounded once: pi/10 a tick.
    StepRotation = RotationMatrix(TScenePoint(0.70710677f, 0.70710677f, 0.0f),
                                  float(X(3.141592653589793) * SpinRate));
    ModelScale = ScalingMatrix(TScenePoint(30.0f, 30.0f, 30.0f));
    AssignVector(LightDirection, TScenePoint(1.0f, 1.0f, 1.0f));
    SetVectorLength(LightDirection, 1.0f);

    BuildLattice(this);
    BuildFaces(this);
    t1->SetEnabled(true);
}

Tf::~Tf() { ReleaseDrawingResources(); }

void Tf::FormClose(TObject*, TCloseAction&)
{
    ReleaseDrawingResources();
    // No frame may be drawn once the resources are gone.
    t1->SetEnabled(false);
}

void Tf::ReleaseDrawingResources()
{
    // Each resource is released once and its field cleared, so a second close request (an
    // auto-repeated Esc, a close after Esc) finds nothing left to release.
    delete BackBrush;
    BackBrush = nullptr;
    for (TBrush*& brush : ShadeBrushes) {
        delete brush;
        brush = nullptr;
    }
    delete BackBuffer;
    BackBuffer = nullptr;
}

void Tf::FormKeyDown(TObject*, uint16_t& Key, TShiftState)
{
    if (Key == vkEscape)
        Close();
}

void Tf::t1Timer(TObject*) { RenderFrame(); }

void Tf::FormResize(TObject*)
{
    // The screen changed size while running: the centre and the back buffer follow it, as they
    // were set from it at construction; the pose, the perspective and the spin carry on. A
    // closed form has no back buffer left to follow.
    if (!BackBuffer)
        return;
    BackBuffer->SetSize(Screen->Width(), Screen->Height());
    CenterX = Screen->Width() / 2;
    CenterY = Screen->Height() / 2;
}
