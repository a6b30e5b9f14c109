#pragma once
#include <cstdint>
#include <functional>

#include "platform/Classes.h"

using TNotifyEvent = std::function<void(TObject*)>;

class TApplication;

// Calls OnTimer about every Interval milliseconds while Enabled, on the UI thread. The
// application's scheduling fires it from the message loop; a late tick is not repeated, so no
// backlog builds up. Enabling the timer, or changing the interval of an enabled one, starts a
// new interval from the moment of the change.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return EnabledValue; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return IntervalValue; }
    void SetInterval(unsigned ms);
    TNotifyEvent OnTimer;

    // Runs OnTimer inside the application's exception guard, if the timer is enabled.
    void Fire();

private:
    friend class TApplication;
    void Arm();

    // When the next tick is due, on the host's millisecond clock.
    uint64_t NextDue = 0;
    bool EnabledValue = true;
    unsigned IntervalValue = 1000;
};
