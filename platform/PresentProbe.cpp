// The tests' watcher of presenting, linked only into the programs the tests build for themselves
// (tessarine-probed): each present says on standard error how many rectangles it sent.
#include <cstdio>

#include "platform/Present.h"

namespace {

void Log(const TPresentPlan& plan)
{
    std::fprintf(stderr, "present: %d rectangles\n", plan.Count);
}

const bool Installed = [] {
    PresentWatch = Log;
    return true;
}();

}  // namespace
