#include "app/Run.h"

#include "app/Unit1.h"

int RunProgram(const TBackend& backend, const THostSettings& host, const TSettings& settings,
               void (*reportArgumentError)(const EArgumentException&))
{
    Application->SetBackend(backend);
    Application->SetHostSettings(host);
    int code = 0;
    try {
        Application->Initialize();
        Application->CreateForm(f);
        // Before Run: the first tick already turns at the chosen speed.
        ApplySettings(*f, settings);
        Application->Run();
        // A host that owns its loop runs on after Run returns, and ends the program itself.
        if (!backend.RunsLoop)
            return 0;
    } catch (const EArgumentException& e) {
        reportArgumentError(e);
        code = 2;
    } catch (const Exception& e) {
        Application->ShowException(&e);
        // A start-up that failed is reported as a failure, and so is a window that can no
        // longer be drawn on.
        code = 1;
    }
    Application->Finish();
    return code;
}
