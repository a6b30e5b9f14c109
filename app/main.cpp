#include "app/Unit1.h"

int main()
{
    try {
        Application->Initialize();
        Application->CreateForm(f);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(&e);
        // A start-up that failed is reported as a failure.
        return 1;
    }
    return 0;
}
