#include "platform/Forms.h"

#include <algorithm>

#include "platform/Backend.h"

namespace {
TScreen DefaultScreen;
}

TScreen* Screen = &DefaultScreen;

int TScreen::Width() const { return Backend::ScreenSize().X; }
int TScreen::Height() const { return Backend::ScreenSize().Y; }

TTimer::TTimer(TComponent* owner) : TComponent(owner) { Application->Timers().push_back(this); }

TTimer::~TTimer()
{
    auto& list = Application->Timers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TTimer::SetEnabled(bool enabled)
{
    EnabledValue = enabled;
    NextDue = 0;
}

void TTimer::Fire()
{
    if (EnabledValue && OnTimer)
        Application->Guard([this] { OnTimer(this); });
}

void TForm::ApplyCommon(const char* name, TBorderStyle border, TWindowState state,
                        const char* caption, TColor color, bool keyPreview)
{
    SetName(name ? name : "");
    BorderStyleValue = border;
    WindowStateValue = state;
    CaptionValue = caption ? caption : "";
    ColorValue = color;
    KeyPreviewValue = keyPreview;
    // A maximised borderless window's client area is the whole screen.
    ResizePixels(Window, Screen->Width(), Screen->Height());
    CanvasValue.Brush()->SetColor(color);
    CanvasValue.FillRect(Window.Bounds());
}

TTimer* TForm::MakeTimer(const char* name, bool enabled, unsigned interval)
{
    TTimer* t = new TTimer(this);
    t->SetName(name);
    t->SetEnabled(enabled);
    t->SetInterval(interval);
    return t;
}

TForm::~TForm()
{
    if (Application->MainForm() == this)
        Backend::DestroyWindow(*this);
}

void TForm::Close()
{
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    if (action != caNone && Application->MainForm() == this)
        Application->Terminate();
}

void TForm::Show()
{
    VisibleValue = true;
    Backend::ShowWindow(*this);
}

void TForm::DispatchKeyDown(uint16_t key, TShiftState shift)
{
    if (OnKeyDown)
        Application->Guard([&] { OnKeyDown(this, key, shift); });
}

void TForm::DispatchMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown)
        Application->Guard([&] { OnMouseDown(this, button, shift, x, y); });
}

void TForm::DispatchMouseMove(TShiftState shift, int x, int y)
{
    if (OnMouseMove)
        Application->Guard([&] { OnMouseMove(this, shift, x, y); });
}

void TForm::DispatchClose()
{
    Application->Guard([&] { Close(); });
}

namespace {
TApplication DefaultApplication;
}

TApplication* Application = &DefaultApplication;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication()
{
    DestroyForms();
    if (Initialized)
        Backend::Shutdown();
}

void TApplication::Initialize()
{
    Backend::Initialize();
    Initialized = true;
}

void TApplication::Adopt(TForm* form, std::function<void()> clearRef)
{
    ClearRefs.push_back(std::move(clearRef));
    if (!MainFormValue) {
        MainFormValue = form;
        Backend::CreateWindow(*form);
    }
}

void TApplication::Run()
{
    if (!MainFormValue)
        return;
    MainFormValue->Show();
    Backend::RunLoop(*this);
}

void TApplication::ShowException(const std::exception* e)
{
    Backend::ShowMessage(e ? e->what() : "unknown error");
}

void TApplication::DestroyForms()
{
    TForm* main = MainFormValue;
    if (main) {
        delete main;  // its timer goes with it
        MainFormValue = nullptr;
    }
    for (auto& clear : ClearRefs)
        clear();
    ClearRefs.clear();
}
