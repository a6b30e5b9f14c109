#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/ExtCtrls.h"
#include "gfx/Graphics.h"
#include "gfx/SysUtils.h"
#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/Present.h"
#include "platform/Types.h"

using TCloseEvent = std::function<void(TObject*, TCloseAction&)>;
using TKeyEvent = std::function<void(TObject*, uint16_t&, TShiftState)>;
using TMouseEvent = std::function<void(TObject*, TMouseButton, TShiftState, int, int)>;
using TMouseMoveEvent = std::function<void(TObject*, TShiftState, int, int)>;

// A form's stored settings, what a form resource holds: window properties, the handlers by
// method, and one child timer. The base form applies them while it is constructed.
template <class T>
struct TFormResource {
    const char* Name = nullptr;
    TBorderStyle BorderStyle = bsSizeable;
    TWindowState WindowState = wsNormal;
    const char* Caption = nullptr;
    TColor Color = clBlack;
    bool KeyPreview = false;
    void (T::*OnClose)(TObject*, TCloseAction&) = nullptr;
    void (T::*OnKeyDown)(TObject*, uint16_t&, TShiftState) = nullptr;
    void (T::*OnMouseDown)(TObject*, TMouseButton, TShiftState, int, int) = nullptr;
    void (T::*OnMouseMove)(TObject*, TShiftState, int, int) = nullptr;
    void (T::*OnResize)(TObject*) = nullptr;
    // The form's one timer, if Name is set.
    struct {
        const char* Name = nullptr;
        bool Enabled = true;
        unsigned Interval = 1000;
        void (T::*OnTimer)(TObject*) = nullptr;
    } Timer = {};
};

class TForm : public TComponent {
public:
    template <class T>
    TForm(TComponent* owner, const TFormResource<T>& res, T* self);
    ~TForm() override;

    const std::string& Caption() const { return CaptionValue; }
    TBorderStyle BorderStyle() const { return BorderStyleValue; }
    TWindowState WindowState() const { return WindowStateValue; }
    TColor Color() const { return ColorValue; }
    bool KeyPreview() const { return KeyPreviewValue; }
    bool Visible() const { return VisibleValue; }
    // The window's client area, screen-sized: what the canvas draws on and the screen shows.
    TCanvas* Canvas() { return &CanvasValue; }
    TPixelBuffer& WindowPixels() { return Window; }
    const TPixelBuffer& WindowPixels() const { return Window; }

    // Runs OnClose; for the main form a close that is not refused ends the application.
    void Close();

    TCloseEvent OnClose;
    TKeyEvent OnKeyDown;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    // Runs after the window has followed a change of the screen's size.
    TNotifyEvent OnResize;

    // The entry point of the message dispatch for every input a host translated, inside the
    // application's exception guard. Keys and the mouse do nothing when the host settings ignore
    // input; when they end on input, a key, a press or a move beyond the threshold closes the
    // main form instead of reaching the handlers. Other input (a mouse's side buttons, its
    // wheel) only ends the program when the settings end it on input.
    void Dispatch(const TInputEvent& e);
    void DispatchClose();
    // The screen changed size (Screen reports the new one): the window's client area follows it,
    // cleared to the form's colour, and OnResize runs. Nothing happens if the size is the same.
    // If the new client area cannot be had, the error is shown and the form keeps the old one.
    void DispatchResize();

    void Show();

    // What to send of the window's pixels to the screen (see TPresenter). A host marks an
    // expose with Presenter().SendEverything(); showing and resizing mark it themselves.
    TPresenter& Presenter() { return PresenterValue; }
    bool PresentPending() const { return PresenterValue.Pending(Window, VisibleValue); }
    TPresentPlan TakePresentPlan(TPoint target)
    {
        return PresenterValue.Take(Window, VisibleValue, target);
    }

private:
    void DispatchKeyDown(uint16_t key, TShiftState shift);
    void DispatchMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void DispatchMouseMove(TShiftState shift, int x, int y);
    void DispatchOtherInput();
    void ApplyCommon(const char* name, TBorderStyle border, TWindowState state, const char* caption,
                     TColor color, bool keyPreview);
    TTimer* MakeTimer(const char* name, bool enabled, unsigned interval);
    // For EndOnInput: true when this input ends the program (and closes the form).
    bool EndsOnInput();
    bool EndsOnMove(int x, int y);

    std::string CaptionValue;
    TBorderStyle BorderStyleValue = bsSizeable;
    TWindowState WindowStateValue = wsNormal;
    TColor ColorValue = clBlack;
    bool KeyPreviewValue = false;
    bool VisibleValue = false;
    TPixelBuffer Window;
    TCanvas CanvasValue{&Window};
    TPresenter PresenterValue;
    // Where the pointer was first seen, the reference of EndOnInput's moves.
    bool PointerSeen = false;
    TPoint PointerOrigin{0, 0};
};

template <class T>
TForm::TForm(TComponent* owner, const TFormResource<T>& res, T* self) : TComponent(owner)
{
    ApplyCommon(res.Name, res.BorderStyle, res.WindowState, res.Caption, res.Color, res.KeyPreview);
    // Handlers are bound to the derived form's methods; they run only after construction.
    if (res.OnClose)
        OnClose = [self, m = res.OnClose](TObject* s, TCloseAction& a) { (self->*m)(s, a); };
    if (res.OnKeyDown)
        OnKeyDown = [self, m = res.OnKeyDown](TObject* s, uint16_t& k, TShiftState sh) {
            (self->*m)(s, k, sh);
        };
    if (res.OnMouseDown)
        OnMouseDown = [self, m = res.OnMouseDown](TObject* s, TMouseButton b, TShiftState sh, int x,
                                                  int y) { (self->*m)(s, b, sh, x, y); };
    if (res.OnMouseMove)
        OnMouseMove = [self, m = res.OnMouseMove](TObject* s, TShiftState sh, int x, int y) {
            (self->*m)(s, sh, x, y);
        };
    if (res.OnResize)
        OnResize = [self, m = res.OnResize](TObject* s) { (self->*m)(s); };
    if (res.Timer.Name) {
        TTimer* t = MakeTimer(res.Timer.Name, res.Timer.Enabled, res.Timer.Interval);
        if (res.Timer.OnTimer)
            t->OnTimer = [self, m = res.Timer.OnTimer](TObject* s) { (self->*m)(s); };
    }
}

class TScreen {
public:
    int Width() const;
    int Height() const;
};
extern TScreen* Screen;

struct TBackend;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // The host the application runs on; set before Initialize. Without one it runs on the
    // headless host, which needs no window system.
    // The host SetBackend chose. An application is never given one by default: a program that
    // forgot to choose would otherwise run on without a display and show nothing.
    const TBackend& Backend() const;
    void SetBackend(const TBackend& backend) { BackendValue = &backend; }
    // How the host places the program's window and treats input; set before Initialize, which
    // resolves them into the host's behaviour.
    const THostSettings& HostSettings() const { return HostSettingsValue; }
    void SetHostSettings(const THostSettings& settings) { HostSettingsValue = settings; }
    const THostBehaviour& HostBehaviour() const { return HostBehaviourValue; }
    // How many timer handlers have run: the program's ticks, for whoever watches it run.
    uint64_t TimerTicks() const { return TimerTicksValue; }

    void Initialize();
    // Allocates the form, stores it in ref before its constructor runs, constructs it with the
    // application as owner (ref goes back to null if that throws), makes the first form the
    // main form and creates its window, still hidden.
    template <class T>
    void CreateForm(T*& ref);
    // Shows the main form and, on a host whose loop the application drives, runs turns until
    // the application is terminated. On a host that owns its loop, Run returns at once and the
    // host calls Turn.
    void Run();
    // One turn of the message loop: dispatches the host's pending events, fires the timers that
    // are due and presents what changed in the main form's window. Returns how long the host
    // may wait for events before the next turn, in milliseconds (-1: until an event comes).
    int Turn();
    // Fires every enabled timer that is due at now (the host's millisecond clock) and returns
    // the milliseconds until the next one is due (-1: no timer is enabled).
    int FireDueTimers(uint64_t now);
    void ShowException(const std::exception* e);
    void Terminate() { TerminatedValue = true; }
    // True while Run drives the message loop; false before, and after it has ended or failed.
    bool Running() const { return RunningValue; }
    bool Terminated() const { return TerminatedValue; }
    TForm* MainForm() const { return MainFormValue; }
    std::vector<TTimer*>& Timers() { return TimerList; }

    // Runs one dispatched message; an exception it raises is shown and the loop goes on.
    template <class F>
    void Guard(F&& handler)
    {
        try {
            handler();
        } catch (const std::exception& e) {
            ShowException(&e);
        }
    }

    // Destroys the forms and resets the references CreateForm filled in.
    void DestroyForms();
    // The end of the program, on every host: the forms go, then the host lets go of the window
    // system. RunProgram calls it once Run has returned (or the start-up failed); a host that
    // owns its loop calls it when that loop ends. Running it again does nothing.
    void Finish();

private:
    friend class TTimer;
    void Adopt(TForm* form, std::function<void()> clearRef);

    bool TerminatedValue = false;
    bool RunningValue = false;
    bool Initialized = false;
    const TBackend* BackendValue = nullptr;
    THostSettings HostSettingsValue;
    THostBehaviour HostBehaviourValue;
    uint64_t TimerTicksValue = 0;
    TForm* MainFormValue = nullptr;
    std::vector<std::function<void()>> ClearRefs;
    std::vector<TTimer*> TimerList;
};
extern TApplication* Application;

template <class T>
void TApplication::CreateForm(T*& ref)
{
    void* memory = ::operator new(sizeof(T));
    ref = static_cast<T*>(memory);
    try {
        // The form's fields start at zero through their own initialisers: zeroing the storage
        // first would be a dead store the compiler may drop.
        ref = new (memory) T(this);
    } catch (...) {
        ref = nullptr;
        ::operator delete(memory);
        throw;
    }
    Adopt(ref, [&ref] { ref = nullptr; });
}
