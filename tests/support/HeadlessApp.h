#pragma once
#include "app/Unit1.h"
#include "platform/headless/Headless.h"

// Starts the real program on the headless backend with a screen of the given size: the
// application object, the form created into f, and Run (which shows the form and returns).
// Destroying it ends the form and puts f back to null.
class THeadlessApp {
public:
    explicit THeadlessApp(int width = 1024, int height = 768, bool run = true)
    {
        Headless::SetScreenSize(width, height);
        Headless::ClearMessages();
        Saved = Application;
        Application = &App;
        App.Initialize();
        App.CreateForm(f);
        if (run)
            App.Run();
    }
    ~THeadlessApp()
    {
        App.DestroyForms();
        Application = Saved;
    }
    THeadlessApp(const THeadlessApp&) = delete;
    THeadlessApp& operator=(const THeadlessApp&) = delete;

    TApplication& Program() { return App; }
    Tf& Form() { return *f; }

private:
    TApplication App;
    TApplication* Saved;
};
