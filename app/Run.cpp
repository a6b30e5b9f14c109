#include "app/Run.h"

#include "app/Unit1.h"

int RunProgram(const TBackend& backend, const THostSettings& host, const TSaverSettings& saver,
               void (*reportArgumentError)(const EArgumentException&))
{
    Application->SetBackend(backend);
    Application->SetHostSettings(host);
    try {
        Application->Initialize();
        Application->CreateForm(f);
        // Before Run: the first tick already turns at the chosen speed.
        ApplySaverSettings(*f, saver);
        Application->Run();
    } catch (const EArgumentException& e) {
        reportArgumentError(e);
        return 2;
    } catch (const Exception& e) {
        Application->ShowException(&e);
        // A start-up that failed is reported as a failure, and so is a window that can no
        // longer be drawn on.
        return 1;
    }
    return 0;
}
