#pragma once
#include "app/Unit1.h"
#include "platform/headless/HeadlessRun.h"

// The real program on the headless backend, created into f (1024 x 768 unless told otherwise).
class THeadlessApp : public THeadlessRun<Tf> {
public:
    explicit THeadlessApp(int width = 1024, int height = 768, bool run = true)
        : THeadlessRun<Tf>(f, width, height, run)
    {
    }
};
