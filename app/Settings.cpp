/*
 * Keeps the settings as rows of one constant table and works by looping over it, so parsing,
 * stored values, help text and the form's start-up name no setting themselves. Text goes through
 * ParseSettingValue, which throws on a bad value; stored numbers go through SettingsFromStore,
 * which keeps the default instead. ApplySettings then carries the values to a fully constructed
 * form.
 */
#include "app/Settings.h"

#include <charconv>

#include "app/Quote.h"
#include "app/Unit1.h"

namespace {

// Replaces StepRotation instead of adding to it, and reads SpinRate, which must already be set.
// With SpinRate 0.1 and Speed 50 the angle is pi x 0.1 x 0.5, about 0.157 radians or 9 degrees a
// tick.
void ApplySpeed(Tf& form, const TSettings& settings)
{
    if (settings.Speed == TSettings{}.Speed)
        return;
    using X = TExtended;
    // As the form builds its start-up spin, the angle (pi x SpinRate) scaled by the speed's
    // fraction, formed at extended precision and rounded once.
    const float angle =
        float((X(3.141592653589793) * form.SpinRate) * (X(settings.Speed) / X(100)));
    form.StepRotation = RotationMatrix(TScenePoint(0.70710677f, 0.70710677f, 0.0f), angle);
}

// The initialisers are positional, so their order must match the fields of TSettingRow. A switch
// has the range 0 to 1, so the same range tests serve both kinds.
const TSettingRow Rows[] = {
    {
        "speed", TSettingKind::Number, 1, 100,
        [](const TSettings& s) { return s.Speed; },
        [](TSettings& s, int v) { s.Speed = v; },
        true, "N",
        "the spin a tick, in percent of the full 18 degrees: 1 (a slow\n"
        "drift, a turn in 20 seconds) to 100 (the default, five turns a\n"
        "second)",
        false,
        L"Speed",
        L"Speed, in percent of the full spin (1 to 100):",
        L"1 is a slow drift, 100 five turns a second.",
        "Speed", "Slow drift", "Full spin",
        ApplySpeed,
    },
    {
        "primary-only", TSettingKind::Switch, 0, 1,
        [](const TSettings& s) { return int(s.PrimaryOnly); },
        [](TSettings& s, int v) { s.PrimaryOnly = v != 0; },
        true, nullptr,
        "with --saver, a figure on the primary monitor only,\n"
        "the other monitors black",
        true,
        L"PrimaryOnly",
        L"A figure on the primary monitor only (the others black)",
        nullptr,
        nullptr, nullptr, nullptr,
        nullptr,
    },
};

}  // namespace

const std::span<const TSettingRow> SettingsTable(Rows);
const int SettingsCount = int(std::size(Rows));

const TSettingRow* FindSetting(const std::string& name)
{
    for (const TSettingRow& row : SettingsTable)
        if (name == row.Name)
            return &row;
    return nullptr;
}

int SettingDefault(const TSettingRow& row)
{
    return row.Get(TSettings{});
}

int ParseSettingValue(const TSettingRow& row, const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars skips no spaces and takes no plus sign. For "50%" it reads 50 and stops before
    // the end, so ptr differs from end and the text is refused; a number too big for int shows in
    // ec.
    if (text.empty() || ec != std::errc() || ptr != end || value < row.Min || value > row.Max)
        throw EArgumentException("the " + std::string(row.Name) + " must be a whole number from " +
                                 std::to_string(row.Min) + " to " + std::to_string(row.Max) +
                                 ", not " + Quote(text));
    return value;
}

TSettings SettingsFromStore(const std::function<std::optional<uint32_t>(const TSettingRow&)>& read)
{
    // Starting from the defaults means a value out of range is dropped, not clamped: a stored
    // speed of 250 leaves 100.
    TSettings settings;
    for (const TSettingRow& row : SettingsTable) {
        if (!row.RegistryValue)
            continue;
        const std::optional<uint32_t> value = read(row);
        // The range test on the unsigned value: a stored 0xFFFFFFFF is no -1.
        if (value && int64_t(*value) >= row.Min && int64_t(*value) <= row.Max)
            row.Set(settings, int(*value));
    }
    return settings;
}

void ApplySettings(Tf& form, const TSettings& settings)
{
    for (const TSettingRow& row : SettingsTable)
        if (row.Apply)
            row.Apply(form, settings);
}

std::string SettingsUsage()
{
    constexpr size_t Column = 18;
    std::string text;
    for (const TSettingRow& row : SettingsTable) {
        if (!row.CommandLine)
            continue;
        std::string option = std::string("  --") + row.Name;
        if (row.Kind == TSettingKind::Number)
            option += std::string(" ") + row.ValueName;
        // At least two spaces part the option from its help: "  --speed N" has 11 characters and
        // is padded to 18, while "  --primary-only" has 16 and just fits.
        option.resize(std::max(option.size() + 2, Column), ' ');
        text += option;
        for (const char* c = row.Help; *c; ++c) {
            text += *c;
            if (*c == '\n')
                text += std::string(Column, ' ');
        }
        text += '\n';
    }
    return text;
}
