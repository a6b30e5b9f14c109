/*
 * Checks the settings table and the places that must agree with it: value parsing, the command
 * line, the help text, stored values and the xscreensaver description. Most tests walk
 * SettingsTable or look a row up by name, so a new row is covered without a new test. The last two
 * apply settings to the shared form f inside a THeadlessApp and compare what Headless::Tick then
 * produces, once as a measured angle and once byte for byte against a program whose settings were
 * not touched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Settings.h"
#include "support/HeadlessApp.h"

namespace {

// The result refers to the table's own entry, so name has to be one that FindSetting knows.
const TSettingRow& Row(const char* name)
{
    const TSettingRow* row = FindSetting(name);
    EXPECT_NE(row, nullptr) << name;
    return *row;
}

TEST(Settings, EveryRowIsWhole)
{
    for (const TSettingRow& row : SettingsTable) {
        SCOPED_TRACE(row.Name);
        // Comparing addresses also proves the names unique: of two rows with one name, a lookup
        // could return only one.
        EXPECT_EQ(FindSetting(row.Name), &row);
        EXPECT_LE(row.Min, row.Max);
        EXPECT_GE(SettingDefault(row), row.Min);
        EXPECT_LE(SettingDefault(row), row.Max);
        // A switch is held as a number too, 0 for off and 1 for on, so it shares the range checks
        // with the number rows.
        if (row.Kind == TSettingKind::Switch) {
            EXPECT_TRUE(row.Min == 0 && row.Max == 1);
        }
        // Each value it can hold reads back as it was set.
        for (int v : {row.Min, row.Max}) {
            TSettings s;
            row.Set(s, v);
            EXPECT_EQ(row.Get(s), v);
        }
        // Comparing the two conditions checks both directions: a number must name its value for
        // the help text, and a switch must not.
        if (row.CommandLine) {
            EXPECT_NE(row.Help, nullptr);
            EXPECT_EQ(row.Kind == TSettingKind::Number, row.ValueName != nullptr);
        }
        // A label puts the row in xscreensaver's dialog, whose slider hands its number over as a
        // command-line option. A row without such an option, or a switch, could not be served that
        // way.
        if (row.XmlLabel) {
            EXPECT_TRUE(row.CommandLine && row.Kind == TSettingKind::Number);
        }
    }
    EXPECT_EQ(FindSetting("nonesuch"), nullptr);
}

TEST(Settings, ANumberIsAWholeNumberInItsRange)
{
    const TSettingRow& speed = Row("speed");
    EXPECT_EQ(ParseSettingValue(speed, "1"), 1);
    EXPECT_EQ(ParseSettingValue(speed, "37"), 37);
    EXPECT_EQ(ParseSettingValue(speed, "100"), 100);
    for (const char* bad : {"", "0", "101", "-5", "+5", " 5", "5 ", "5x", "2.5", "1e2", "fast",
                            "99999999999999999999"}) {
        try {
            ParseSettingValue(speed, bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const EArgumentException& e) {
            EXPECT_EQ(std::strchr(e.what(), '\n'), nullptr) << bad;
            // The whole message is compared, so the wording, the range taken from the row and the
            // quoted input are all fixed. For the empty text it ends in two quotes with nothing
            // between them.
            EXPECT_EQ(std::string(e.what()),
                      "the speed must be a whole number from 1 to 100, not '" + std::string(bad) + "'");
        }
    }
}

TEST(Settings, OptionsOfTheScreenSaverModesOnly)
{
    const struct {
        std::vector<std::string> Args;
        int Speed;
    } accepted[] = {
        {{"--root"}, 100},
        {{"--root", "--speed", "20"}, 20},
        {{"--speed", "5", "--window"}, 5},
        {{"-speed", "100", "--window-id", "0x400007"}, 100},
        {{"--window", "--speed=1"}, 1},
        // Asking for help is never an error.
        {{"--speed", "50", "--help"}, 50},
    };
    for (const auto& c : accepted)
        EXPECT_EQ(ParseCommandLine(c.Args, nullptr).Settings.Speed, c.Speed) << c.Args[0];
    // The cases cover four kinds of refusal: an option in the wrong mode, a missing or bad value,
    // a repeated option, and a value given to a switch. A repeat is recognised across spellings,
    // so --speed=5 followed by -speed 5 is refused although both say the same.
    const struct {
        std::vector<std::string> Args;
        const char* Says;
    } refused[] = {
        {{"--speed", "50"}, "--speed is for the screen-saver modes (--root, --window-id, --window, --saver)"},
        {{"--root", "--speed"}, "--speed needs a number"},
        {{"--root", "--speed", "0"}, "the speed must be a whole number from 1 to 100, not '0'"},
        {{"--root", "--speed=abc"}, "the speed must be a whole number from 1 to 100, not 'abc'"},
        {{"--root", "--speed="}, "the speed must be a whole number from 1 to 100, not ''"},
        // Said twice, which one would count is a guess.
        {{"--root", "--speed", "5", "--speed", "6"}, "--speed is given twice"},
        {{"--root", "--speed=5", "-speed", "5"}, "--speed is given twice"},
        {{"--window", "--window"}, "--window is given twice"},
        {{"--x11", "-x11", "--window"}, "--x11 is given twice"},
        {{"--help", "-h"}, "--help is given twice"},
        {{"--window=1"}, "--window takes no value"},
        // A setting of the monitors --saver covers means nothing elsewhere.
        {{"--window", "--primary-only"}, "--primary-only is for --saver"},
        {{"--root", "--primary-only"}, "--primary-only is for --saver"},
        {{"--root", "--x11=yes"}, "--x11 takes no value"},
    };
    // Several of these would throw for more than one reason if the parser's checks changed, so the
    // exact message is compared and not just the exception type.
    for (const auto& c : refused) {
        try {
            ParseCommandLine(c.Args, nullptr);
            ADD_FAILURE() << "accepted " << c.Args.back();
        } catch (const EArgumentException& e) {
            EXPECT_EQ(std::string(e.what()), c.Says);
        }
    }
}

TEST(Settings, HelpListsEveryCommandLineSetting)
{
    const std::string help = UsageText();
    for (const TSettingRow& row : SettingsTable) {
        if (!row.CommandLine)
            continue;
        std::string option = std::string("--") + row.Name;
        // A switch has no ValueName, so only its bare option is looked for.
        if (row.ValueName)
            option += std::string(" ") + row.ValueName;
        EXPECT_NE(help.find(option), std::string::npos) << option;
        // Its help, line by line, under it.
        std::istringstream lines(row.Help);
        // Help may run over several lines. Each is searched for by itself, so the indentation that
        // the usage text puts between them does not matter.
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(help.find(line), std::string::npos) << line;
    }
}

TEST(Settings, AStoredValueOutOfRangeReadsAsTheDefault)
{
    using TStore = std::map<std::string, uint32_t>;
    // Each row falls back by itself: in the last case Speed reads as 100 while PrimaryOnly is
    // still taken as 1. The value 0x80000019 there is 25 with the top bit set; it must count as
    // out of range, neither cut down to 25 nor accepted as a negative number.
    const struct {
        TStore Store;
        int WantSpeed;
        bool WantPrimaryOnly;
    } cases[] = {
        {{}, 100, false},
        {{{"Speed", 25u}, {"PrimaryOnly", 1u}}, 25, true},
        {{{"Speed", 1u}, {"PrimaryOnly", 0u}}, 1, false},
        {{{"Speed", 100u}}, 100, false},
        {{{"Speed", 0u}, {"PrimaryOnly", 2u}}, 100, false},
        {{{"Speed", 101u}, {"PrimaryOnly", 0xFFFFFFFFu}}, 100, false},
        {{{"Speed", 0x80000019u}, {"PrimaryOnly", 1u}}, 100, true},
    };
    for (const auto& c : cases) {
        // Stands in for the real store: nullopt means that the value is absent, which must also
        // give the default.
        const TSettings s = SettingsFromStore([&](const TSettingRow& row) -> std::optional<uint32_t> {
            // The row's name is wide and the map's keys are narrow. Copying character by character
            // is exact only while the names are plain ASCII.
            const std::wstring wide = row.RegistryValue;
            const auto found = c.Store.find(std::string(wide.begin(), wide.end()));
            if (found == c.Store.end())
                return std::nullopt;
            return found->second;
        });
        EXPECT_EQ(s.Speed, c.WantSpeed);
        EXPECT_EQ(s.PrimaryOnly, c.WantPrimaryOnly);
    }
}

// xscreensaver's settings dialog reads the hack's description: each of its sliders is a row of
// the table, with the row's option, range, default and labels, and every row for xscreensaver's
// dialog has its slider.
TEST(Settings, TheXscreensaverDescriptionFollowsTheTable)
{
    // The path starts at the source directory fixed at compile time, so the test can run from any
    // working directory.
    std::ifstream file(TESSARINE_SOURCE_DIR "/data/xscreensaver/tessarine.xml");
    ASSERT_TRUE(file) << "data/xscreensaver/tessarine.xml";
    const std::string xml((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Group 1 is the element's name and group 2 its attributes, which may span lines. Boolean and
    // select are matched as well so that such an element fails the number check below and does not
    // go unnoticed.
    const std::regex element(R"(<(number|boolean|select)\s([^>]*)/>)");
    const auto attribute = [](const std::string& attributes, const char* name) {
        // The name must stand at the start or after a space, or a search for "id" could match the
        // end of a longer name. That boundary is group 1, so the value is group 2. The x delimiter
        // is needed because the pattern itself contains a parenthesis followed by a quote, which
        // would end a plain raw string.
        const std::regex a(std::string("(^|\\s)") + name + R"x(="([^"]*)")x");
        std::smatch m;
        // A missing attribute yields a text that equals no expected value, so it shows up in the
        // failure message.
        return std::regex_search(attributes, m, a) ? m[2].str() : std::string("(none)");
    };
    int sliders = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it) {
        const std::string attributes = (*it)[2];
        const std::string id = attribute(attributes, "id");
        SCOPED_TRACE(id);
        EXPECT_EQ((*it)[1].str(), "number");
        const TSettingRow* row = FindSetting(id);
        // ASSERT leaves the test here, since the lines below read through row.
        ASSERT_NE(row, nullptr) << "no setting " << id;
        ASSERT_NE(row->XmlLabel, nullptr);
        EXPECT_EQ(attribute(attributes, "type"), "slider");
        // xscreensaver puts the slider's number in place of the percent sign, so the speed row
        // needs "--speed %".
        EXPECT_EQ(attribute(attributes, "arg"), "--" + std::string(row->Name) + " %");
        EXPECT_EQ(attribute(attributes, "low"), std::to_string(row->Min));
        EXPECT_EQ(attribute(attributes, "high"), std::to_string(row->Max));
        EXPECT_EQ(attribute(attributes, "default"), std::to_string(SettingDefault(*row)));
        EXPECT_EQ(attribute(attributes, "_label"), row->XmlLabel);
        EXPECT_EQ(attribute(attributes, "_low-label"), row->XmlLowLabel);
        EXPECT_EQ(attribute(attributes, "_high-label"), row->XmlHighLabel);
        ++sliders;
    }
    int rows = 0;
    for (const TSettingRow& row : SettingsTable)
        rows += row.XmlLabel != nullptr;
    // The loop showed that each slider has a labelled row. Equal counts add the reverse, that no
    // labelled row lacks a slider, provided no id appears twice.
    EXPECT_EQ(sliders, rows);
}

// The angle, in degrees, that takes point p to q about the unit axis a.
double TurnAbout(const TScenePoint& a, const TScenePoint& p, const TScenePoint& q)
{
    // Projects v onto the plane at right angles to a, where the whole turn takes place.
    const auto flat = [&](const TScenePoint& v, double out[3]) {
        const double d = double(v.x) * a.x + double(v.y) * a.y + double(v.z) * a.z;
        out[0] = v.x - d * a.x;
        out[1] = v.y - d * a.y;
        out[2] = v.z - d * a.z;
    };
    double u[3], w[3];
    flat(p, u);
    flat(q, w);
    const double cross[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                             u[0] * w[1] - u[1] * w[0]};
    // The cross product of two vectors in that plane lies along a, so its dot product with a is
    // the signed sine, scaled like the cosine below.
    const double sine = cross[0] * a.x + cross[1] * a.y + cross[2] * a.z;
    const double cosine = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
    return std::atan2(sine, cosine) * 180.0 / 3.141592653589793;
}

TEST(Settings, TheSpeedTurnsTheFigureThatShareOfTheStartUpSpinEachTick)
{
    // The components are the square root of one half, whose squares add up to 1; TurnAbout relies
    // on that unit length.
    const TScenePoint axis(float(std::sqrt(0.5)), float(std::sqrt(0.5)), 0.0f);
    for (int speed : {1, 10, 33, 50, 99, 100}) {
        THeadlessApp app;
        TSettings settings;
        settings.Speed = speed;
        ApplySettings(*f, settings);
        for (int tick = 0; tick < 25; ++tick) {
            const TScenePoint before = f->Vertices[0];
            Headless::Tick();
            // The expected step is a share of 18 degrees: 1.8 at speed 10, 9 at speed 50.
            // Measuring 25 ticks in a row shows that the step stays constant.
            EXPECT_NEAR(std::fabs(TurnAbout(axis, before, f->Vertices[0])), 18.0 * speed / 100, 1e-3)
                << "speed " << speed << ", tick " << tick;
        }
    }
}

TEST(Settings, TheDefaultsLeaveTheFormExactlyAsConstructed)
{
    // Each frame's vertices (screen offsets included) as bytes, and its picture.
    const auto frame = [] {
        const auto* bytes = reinterpret_cast<const unsigned char*>(f->Vertices);
        // Both parts are copied out, because the expected frames must outlive the program that
        // drew them.
        return std::make_pair(std::vector<unsigned char>(bytes, bytes + sizeof f->Vertices),
                              std::vector<uint32_t>(Headless::Window().Pixels()));
    };
    std::vector<decltype(frame())> expected;
    TMatrix4 constructedSpin;
    {
        THeadlessApp plain;
        constructedSpin = f->StepRotation;
        // Forty ticks of 18 degrees make two full turns, so small rounding differences have time
        // to build up and show.
        for (int tick = 0; tick < 40; ++tick) {
            Headless::Tick();
            expected.push_back(frame());
        }
    }
    THeadlessApp saver;
    ApplySettings(*f, TSettings{});
    // Checked before any tick, so a changed matrix is reported as such and not only as differing
    // frames.
    EXPECT_EQ(std::memcmp(&f->StepRotation, &constructedSpin, sizeof constructedSpin), 0);
    for (int tick = 0; tick < 40; ++tick) {
        Headless::Tick();
        EXPECT_TRUE(frame() == expected[size_t(tick)]) << "tick " << tick;
    }
}

}  // namespace
