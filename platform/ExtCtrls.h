#pragma once
#include <cstdint>
#include <functional>

#include "platform/Classes.h"

using TNotifyEvent = std::function<void(TObject*)>;

// Calls OnTimer about every Interval milliseconds while Enabled, on the UI thread. The message
// loop fires it; a late tick is not repeated, so no backlog builds up.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return EnabledValue; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return IntervalValue; }
    void SetInterval(unsigned ms) { IntervalValue = ms; }
    TNotifyEvent OnTimer;

    // The loop's bookkeeping: when the next tick is due, in the loop's milliseconds (0: not armed).
    uint64_t NextDue = 0;
    // Runs OnTimer inside the application's exception guard.
    void Fire();

private:
    bool EnabledValue = true;
    unsigned IntervalValue = 1000;
};
