#pragma once
#include "platform/Backend.h"
#include "platform/Forms.h"
#include "platform/headless/Headless.h"

// Starts a program on the headless backend with a screen of the given size: its own application
// object, the form created into ref, and Run (which shows the form and returns). Destroying it
// destroys the form, puts ref back to null and restores the previous application object.
template <class T>
class THeadlessRun {
public:
    THeadlessRun(T*& ref, int width, int height, bool run = true) : Ref(ref)
    {
        Headless::SetScreenSize(width, height);
        Headless::ClearMessages();
        Saved = Application;
        Application = &App;
        App.SetBackend(HeadlessBackend);
        // Each program starts seen, whatever the last one was left at.
        Headless::SetSeen(true);
        try {
            App.Initialize();
            App.CreateForm(ref);
            if (run)
                App.Run();
        } catch (...) {
            Application = Saved;
            throw;
        }
    }
    ~THeadlessRun()
    {
        App.DestroyForms();
        Application = Saved;
    }
    THeadlessRun(const THeadlessRun&) = delete;
    THeadlessRun& operator=(const THeadlessRun&) = delete;

    TApplication& Program() { return App; }
    T& Form() { return *Ref; }

private:
    T*& Ref;
    TApplication App;
    TApplication* Saved;
};
