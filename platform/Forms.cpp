#include "platform/Forms.h"

#include <algorithm>
#include <cstdint>

#include "platform/Backend.h"

namespace {
TScreen DefaultScreen;
}

TScreen* Screen = &DefaultScreen;

int TScreen::Width() const { return Application->Backend().ScreenSize().X; }
int TScreen::Height() const { return Application->Backend().ScreenSize().Y; }

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    Application->Timers().push_back(this);
    Arm();
}

TTimer::~TTimer()
{
    auto& list = Application->Timers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TTimer::SetEnabled(bool enabled)
{
    EnabledValue = enabled;
    Arm();
}

void TTimer::SetInterval(unsigned ms)
{
    IntervalValue = ms;
    Arm();
}

void TTimer::Arm()
{
    NextDue = Application->Backend().Milliseconds() + std::max(1u, IntervalValue);
}

void TTimer::Fire()
{
    if (EnabledValue && OnTimer) {
        ++Application->TimerTicksValue;
        Application->Guard([this] { OnTimer(this); });
    }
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
        Application->Backend().DestroyWindow(*this);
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
    PresenterValue.SendEverything();
    Application->Backend().ShowWindow(*this);
}

bool TForm::EndsOnInput()
{
    if (!Application->HostSettings().EndOnInput)
        return false;
    DispatchClose();
    return true;
}

bool TForm::EndsOnMove(int x, int y)
{
    if (!Application->HostSettings().EndOnInput)
        return false;
    if (!PointerSeen) {
        PointerSeen = true;
        PointerOrigin = TPoint{x, y};
        return false;
    }
    // In 64 bits: a host may report any int.
    const int64_t dx = int64_t(x) - PointerOrigin.X, dy = int64_t(y) - PointerOrigin.Y;
    if (dx > EndMoveThreshold || dx < -EndMoveThreshold || dy > EndMoveThreshold ||
        dy < -EndMoveThreshold)
        return EndsOnInput();
    return false;
}

void TForm::DispatchOtherInput()
{
    if (!Application->HostSettings().IgnoreInput)
        EndsOnInput();
}

void TForm::DispatchKeyDown(uint16_t key, TShiftState shift)
{
    if (Application->HostSettings().IgnoreInput || EndsOnInput())
        return;
    if (OnKeyDown)
        Application->Guard([&] { OnKeyDown(this, key, shift); });
}

void TForm::DispatchMouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (Application->HostSettings().IgnoreInput || EndsOnInput())
        return;
    if (OnMouseDown)
        Application->Guard([&] { OnMouseDown(this, button, shift, x, y); });
}

void TForm::DispatchMouseMove(TShiftState shift, int x, int y)
{
    if (Application->HostSettings().IgnoreInput || EndsOnMove(x, y))
        return;
    if (OnMouseMove)
        Application->Guard([&] { OnMouseMove(this, shift, x, y); });
}

void TForm::Dispatch(const TInputEvent& e)
{
    switch (e.Kind) {
    case TInputKind::MouseMove:
        DispatchMouseMove(e.Shift, e.X, e.Y);
        break;
    case TInputKind::MouseDown:
        DispatchMouseDown(e.Button, e.Shift, e.X, e.Y);
        break;
    case TInputKind::KeyDown:
        DispatchKeyDown(e.Key, e.Shift);
        break;
    case TInputKind::Other:
        DispatchOtherInput();
        break;
    case TInputKind::Close:
        DispatchClose();
        break;
    case TInputKind::PointerSeen:
        if (!Application->HostSettings().IgnoreInput)
            EndsOnMove(e.X, e.Y);
        break;
    }
}

void TForm::DispatchClose()
{
    Application->Guard([&] { Close(); });
}

void TForm::DispatchResize()
{
    Application->Guard([&] {
        const int width = Screen->Width(), height = Screen->Height();
        if (width == Window.Width() && height == Window.Height())
            return;
        // The buffer keeps its old size when the new one cannot be had.
        ResizePixels(Window, width, height);
        PresenterValue.SendEverything();
        CanvasValue.Brush()->SetColor(ColorValue);
        CanvasValue.FillRect(Window.Bounds());
        if (OnResize)
            OnResize(this);
    });
}

namespace {
TApplication DefaultApplication;
}

TApplication* Application = &DefaultApplication;

TApplication::TApplication() : TComponent(nullptr) {}

const TBackend& TApplication::Backend() const
{
    if (!BackendValue)
        throw Exception("the program chose no host to run on");
    return *BackendValue;
}

TApplication::~TApplication() { Finish(); }

void TApplication::Finish()
{
    DestroyForms();
    if (Initialized)
        BackendValue->Shutdown();
    Initialized = false;
}

void TApplication::Initialize()
{
    HostBehaviourValue = ResolveHostSettings(HostSettingsValue, Backend().Features);
    BackendValue->Initialize(HostBehaviourValue);
    Initialized = true;
}

void TApplication::Adopt(TForm* form, std::function<void()> clearRef)
{
    ClearRefs.push_back(std::move(clearRef));
    if (!MainFormValue) {
        MainFormValue = form;
        Backend().CreateWindow(*form);
    }
}

void TApplication::Run()
{
    if (!MainFormValue)
        return;
    MainFormValue->Show();
    // A host that owns its loop (a browser) calls Turn from its own callbacks.
    if (!BackendValue->RunsLoop)
        return;
    struct TRunning {
        bool& Flag;
        explicit TRunning(bool& flag) : Flag(flag) { Flag = true; }
        ~TRunning() { Flag = false; }
    } running(RunningValue);
    while (!Terminated()) {
        const int wait = Turn();
        if (Terminated())
            break;
        BackendValue->WaitForEvents(wait);
    }
}

int TApplication::Turn()
{
    BackendValue->DispatchEvents(*this);
    if (Terminated())
        return -1;
    const int wait = FireDueTimers(BackendValue->Milliseconds());
    if (MainFormValue && !Terminated())
        BackendValue->Present(*MainFormValue);
    return wait;
}

int TApplication::FireDueTimers(uint64_t now)
{
    int wait = -1;
    // By index, without a copy: a tick allocates nothing, and a handler that adds or removes a
    // timer only shifts which ones this pass still reaches.
    for (size_t i = 0; i < TimerList.size() && !Terminated(); ++i) {
        TTimer* t = TimerList[i];
        if (!t->Enabled())
            continue;
        if (now >= t->NextDue) {
            // A wake-up a little late (the host's timer rounding, a millisecond or two) keeps the
            // rhythm: the next tick is due one interval after this one was, so the lateness is
            // not added to every tick. Later than half an interval (a slow tick, a busy machine,
            // a pause), the next counts from now: a slow tick delays it instead of queueing more,
            // and two ticks never come closer than half an interval.
            const uint64_t interval = std::max(1u, t->Interval());
            t->NextDue = (now - t->NextDue) * 2 < interval ? t->NextDue + interval : now + interval;
            t->Fire();
        }
        if (i >= TimerList.size() || TimerList[i] != t || !t->Enabled())
            continue;
        const uint64_t left = t->NextDue > now ? t->NextDue - now : 0;
        const int ms = int(std::min<uint64_t>(left, uint64_t(INT32_MAX)));
        wait = wait < 0 ? ms : std::min(wait, ms);
    }
    return wait;
}

void TApplication::ShowException(const std::exception* e)
{
    const std::string text = e ? e->what() : "unknown error";
    // Before a host is chosen (a mistake in the command line), standard error is all there is.
    if (!BackendValue) {
        ReportError(text);
        return;
    }
    BackendValue->ShowMessage(text);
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
