#include "app/SaverSettings.h"

#include <charconv>

#include "app/Unit1.h"

int ParseSaverSpeed(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < SaverSpeedMin ||
        value > SaverSpeedMax)
        throw EArgumentException("the speed must be a whole number from " +
                                 std::to_string(SaverSpeedMin) + " to " +
                                 std::to_string(SaverSpeedMax) + ", not '" + text + "'");
    return value;
}

void ApplySaverSettings(Tf& form, const TSaverSettings& settings)
{
    if (settings.Speed == SaverSpeedDefault)
        return;
    using X = TExtended;
    // As the form builds its start-up spin, the angle (pi x SpinRate) scaled by the speed's
    // fraction, formed at extended precision and rounded once.
    const float angle = float((X(3.141592653589793) * form.SpinRate) *
                              (X(settings.Speed) / X(100)));
    form.StepRotation = RotationMatrix(TScenePoint(0.70710677f, 0.70710677f, 0.0f), angle);
}
