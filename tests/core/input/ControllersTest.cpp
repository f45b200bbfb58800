// Game controllers on scripted devices: the list, the selection and its
// bounds, axes and buttons read on the timer, the slider, and the
// force-feedback effects loaded from the effect files and played on hits.
// Also the effect-file lines themselves.
#include "core/base/Random.h"
#include "core/console/Console.h"
#include "core/input/CommandMgr.h"
#include "core/input/Controllers.h"
#include "core/input/ForceEffects.h"
#include "platform/os/Os.h"
#include "tests/core/input/ScriptedJoystick.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testjoy::EffectLog;
using testjoy::ScriptedJoystick;

// The trailing backslash matters: names are appended directly, and TearDown cuts exactly this many
// characters off the front to get the name back.
constexpr const char* FF_FOLDER = "effects\\ff\\";

// The tests work on the program's global controller list and key table and on the actual effect
// files on disk, so the fixture empties the list and the key table before and after each test. It
// also keeps the text of the six files and puts it back. Without that, the last test in this file,
// which counts the effects in those files, would depend on which tests ran before it.
class Controllers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReleaseDirectInput();
        for (const char* name : {"slizg", "zwir", "spring", "hit0", "hit1", "hitbig"}) {
            const std::string file = std::string(FF_FOLDER) + name + ".ffe";
            m_Saved.push_back({file, testsupport::ReadWholeFile(plat::NativePath(file.c_str()))});
        }
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
    }
    void TearDown() override
    {
        ReleaseDirectInput();
        // Cuts the folder and the four characters of ".ffe" off the saved path, since WriteEffects
        // adds both again: "effects\ff\slizg.ffe" has 20 characters, so 20 - 11 - 4 leaves the 5
        // of "slizg". A saved text that is empty removes the file.
        for (const auto& [file, text] : m_Saved)
            WriteEffects(file.substr(std::strlen(FF_FOLDER), file.size() - std::strlen(FF_FOLDER) - 4), text);
        ReleaseFixedRandomSeed();
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
    }

    // Writes (or, for an empty text, removes) "effects\ff\<name>.ffe".
    static void WriteEffects(const std::string& name, const std::string& text)
    {
        const std::string file = std::string(FF_FOLDER) + name + ".ffe";
        if (text.empty())
            plat::RemoveFile(file.c_str());
        else
            testsupport::WriteWholeFile(plat::NativePath(file.c_str()), text);
    }
    // Builds identical lines that differ only in kind: 100 ms long, full gain of 10000, first
    // value 5000. One line is one effect, so the count passed in is the number of effects the
    // loader should find.
    static std::string Effects(int count, const char* kind = "constant")
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += std::string(kind) + " 100 10000 0 0 0 0 5000 0 0 0\r\n";
        return text;
    }
    ScriptedJoystick* AddScripted(const char* name, bool slider = false, EffectLog* log = nullptr)
    {
        auto device = std::make_unique<ScriptedJoystick>(name, slider, log);
        // Taken before the move empties the unique_ptr. The list then owns the device, and the
        // test uses this pointer to script its state; it must not be used after
        // ReleaseDirectInput.
        ScriptedJoystick* raw = device.get();
        EXPECT_TRUE(AddJoystickDevice(std::move(device)));
        return raw;
    }

    // Path and full text of each effect file as it was before the test.
    std::vector<std::pair<std::string, std::string>> m_Saved;
};

TEST_F(Controllers, AtMostEightAreListed)
{
    // Nine failures, one more than the list can hold, show that a device that cannot be opened
    // takes no place.
    for (int i = 0; i < 9; ++i) {
        const bool more = EnumJoysticksCallback(-1);   // no such device: left out, the listing goes on
        EXPECT_TRUE(more);
    }
    EXPECT_EQ(g_Controllers.deviceCount, 0);
    for (int i = 0; i < 8; ++i)
        AddScripted(("pad " + std::to_string(i)).c_str());
    EXPECT_FALSE(AddJoystickDevice(std::make_unique<ScriptedJoystick>("ninth")));
    // With the list full the callback returns false, which ends the listing, unlike the true it
    // gives for a single device that fails.
    EXPECT_FALSE(EnumJoysticksCallback(0));
    EXPECT_EQ(g_Controllers.deviceCount, 8);
    EXPECT_STREQ(g_Controllers.devices[7].szProductName, "pad 7");

    // A device that cannot say its name keeps an empty one.
    ReleaseDirectInput();
    AddScripted(nullptr);
    EXPECT_STREQ(g_Controllers.devices[0].szProductName, "");

    // A product name holds 259 characters.
    const std::string longName(300, 'p');
    AddScripted(longName.c_str());
    EXPECT_EQ(std::string(g_Controllers.devices[1].szProductName), longName.substr(0, 259));
}

TEST_F(Controllers, SelectionOutsideTheListIsNone)
{
    // A full list makes 8 the first index past the end and 7 the last valid one, so both sides of
    // the bound are tried.
    for (int i = 0; i < 8; ++i)
        AddScripted("pad");
    for (const int32_t n : {-1, 8, 9, 1000}) {
        SelectJoystick(n);
        EXPECT_EQ(g_Controllers.selected, n);   // the value is kept
        EXPECT_EQ(SelectedJoystick(), nullptr) << n;
        // These three calls return nothing to check; the test is that they get through with no
        // selected device, although the stored number points outside the list.
        PollJoystick();
        PlayForceFeedbackHit(true);
        LoadForceFeedbackEffects();
        float x = 0, y = 0;
        EXPECT_FALSE(GetRightStick(&x, &y));
    }
    SelectJoystick(7);
    EXPECT_EQ(SelectedJoystick(), &g_Controllers.devices[7]);
}

TEST_F(Controllers, PollReadsAxesButtonsAndTheSlider)
{
    ScriptedJoystick* plain = AddScripted("plain");
    ScriptedJoystick* slider = AddScripted("slider", true);

    // Selecting is what sets the axis ranges up, so the ranges can be checked only from here on.
    SelectJoystick(1);
    EXPECT_EQ(g_Controllers.devices[1].bHasSlider, 1);
    // Every axis is set to +-1,000.
    ASSERT_EQ(slider->ranges.size(), 5u);
    for (const ScriptedJoystick::Range& r : slider->ranges) {
        EXPECT_EQ(r.minimum, -1000);
        EXPECT_EQ(r.maximum, 1000);
    }
    // The first poll is not acquired yet: it acquires and reads nothing.
    slider->state.x = 500;
    // With ranges of +-1,000 a reading is divided by 1,000: 250 gives 0.25, and the slider's -1000
    // adds -1, so the main vertical becomes -0.75.
    slider->state.y = 250;
    slider->state.slider = -1000;
    slider->state.rx = -300;
    slider->state.ry = 1000;
    // The high bit marks a pressed button, as in DirectInput. The poll turns it into 1 in the
    // button list and also into key 265, so that a joystick button can be bound to a command like
    // any key.
    slider->state.buttons[5] = 0x80;
    PollJoystick();
    EXPECT_EQ(slider->acquisitions, 1);
    EXPECT_EQ(g_Controllers.axes[0], 0.0f);
    PollJoystick();
    EXPECT_FLOAT_EQ(g_Controllers.axes[0], 0.5f);
    EXPECT_FLOAT_EQ(g_Controllers.axes[1], 0.25f - 1.0f);   // main vertical plus the slider
    EXPECT_FLOAT_EQ(g_Controllers.axes[2], -0.3f);
    EXPECT_FLOAT_EQ(g_Controllers.axes[3], 1.0f);
    EXPECT_EQ(g_Controllers.buttons[5], 1);
    EXPECT_EQ(CommandMgr.m_KeyStates[265], 1);
    CommandMgr.m_Bindings[40][0] = 265;
    EXPECT_TRUE(CommandMgr.IsCommandHeld(40));
    // TearDown clears the key states but not the bindings, so the test has to undo this one
    // itself.
    CommandMgr.m_Bindings[40][0] = 0;

    // A lost device keeps the last values and is acquired again.
    slider->lost = true;
    // A new reading that would give -1, so the 0.5 expected below proves that nothing was read
    // from the lost device.
    slider->state.x = -1000;
    PollJoystick();
    EXPECT_FLOAT_EQ(g_Controllers.axes[0], 0.5f);
    EXPECT_EQ(slider->acquisitions, 2);

    // Deselected: no polls, the values stay.
    SelectJoystick(-1);
    // The device works again and still reports -1000, so only the missing selection can keep the
    // old 0.5.
    slider->lost = false;
    PollJoystick();
    EXPECT_FLOAT_EQ(g_Controllers.axes[0], 0.5f);

    // Without a slider the main vertical is Y alone; a refused range ends
    // the axis set-up.
    plain->refuseRanges = true;
    SelectJoystick(0);
    EXPECT_EQ(g_Controllers.devices[0].bHasSlider, 0);
    // The refused call is itself recorded, hence one range and not zero.
    EXPECT_EQ(plain->ranges.size(), 1u);
    // Skips the first poll that would only acquire, so the single poll below already reads.
    plain->acquired = true;
    plain->state.y = 400;
    // Must have no effect: if it were added, the vertical would be 1.4 instead of 0.4.
    plain->state.slider = 1000;
    PollJoystick();
    EXPECT_FLOAT_EQ(g_Controllers.axes[1], 0.4f);
}

TEST_F(Controllers, EffectsLoadIntoGroupsAndPlay)
{
    WriteEffects("slizg", "// a comment line\r\n\r\nsine -1 5000 0 0 0 0 2500 40 0 0\r\n");
    WriteEffects("zwir", Effects(2));
    WriteEffects("spring", "spring -1 8000 0 0 0 0 6000 10000 300 0\r\ndamper -1 5000 0 0 0 0 2500 10000 0 0\r\n");
    WriteEffects("hit0", Effects(1));
    WriteEffects("hit1", Effects(1));
    WriteEffects("hitbig", Effects(2));
    EffectLog log;
    AddScripted("wheel", false, &log);
    FixRandomSeed(7);
    SelectJoystick(0);

    EXPECT_EQ(g_Controllers.effectCount, 9);
    // Groups hold indices into one common effect list, numbered on from file to file in the order
    // slizg, zwir, spring, hit0, hit1, hitbig: 1 + 2 + 2 + 1 + 1 + 2 makes 9 effects, 0 to 8. The
    // value 10 fills the unused places.
    const int32_t expectedGroups[6][3] = {{0, 10, 10}, {1, 2, 10}, {3, 4, 10}, {5, 10, 10}, {6, 10, 10}, {7, 8, 10}};
    for (int g = 0; g < 6; ++g)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(g_Controllers.groups[g][i], expectedGroups[g][i]) << g << " " << i;
    EXPECT_EQ(g_Controllers.groups[6][0], FF_NO_EFFECT);
    // The first spring effect runs without end, nothing else of its group.
    EXPECT_EQ(log.Count("start 4 xendless"), 1);
    // The log numbers effects from 1 in order of creation, one above their index: the damper,
    // index 4, is "start 5".
    EXPECT_EQ(log.Count("start 5"), 0);
    EXPECT_EQ(log.Count("create sine 1"), 1);
    EXPECT_EQ(log.Count("create spring 4"), 1);
    EXPECT_EQ(log.Count("create damper 5"), 1);

    // The hits: big starts only "hitbig", once each; otherwise hit0 on an
    // even random number and hit1 on an odd one.
    log.lines.clear();
    PlayForceFeedbackHit(true);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"start 8 x1", "start 9 x1"}));
    FixRandomSeed(11);
    // Draws the number the hit is going to draw; the same seed is then set again so that
    // PlayForceFeedbackHit gets that very number.
    const bool even = GameRand() % 2 == 0;
    FixRandomSeed(11);
    log.lines.clear();
    PlayForceFeedbackHit(false);
    EXPECT_EQ(log.lines, (std::vector<std::string>{even ? "start 6 x1" : "start 7 x1"}));

    // Selecting again releases every effect first.
    log.lines.clear();
    SelectJoystick(-1);
    EXPECT_EQ(log.Count("release"), 9);
    for (const auto& effect : g_Controllers.effects)
        EXPECT_EQ(effect, nullptr);
}

TEST_F(Controllers, EffectLimitsAndBadFiles)
{
    struct Case {
        const char* name;
        std::string zwir, hitbig;
        int32_t effectCount;
        int32_t zwirLength, hitbigLength;
    };
    // The limit of ten counts across all files in loading order. In the first case slizg takes one
    // place and zwir the other nine, so hitbig gets none. A bad line costs only the rest of its
    // own file: in the third case 1 slizg, 2 zwir and 1 hitbig still make 4.
    const Case cases[] = {
        // 1 slizg + 12 zwir: the eleventh effect and later are not made.
        {"more than ten", Effects(12), Effects(1), 10, 9, 0},
        {"no hitbig file", Effects(1), "", 2, 1, 0},
        // A line that cannot be read ends its file after the earlier effects.
        {"bad line", Effects(2) + "constant 100 10001 0 0 0 0 5000 0 0 0\r\n" + Effects(2), Effects(1), 4, 2, 1},
        {"missing value", Effects(1) + "sine 100 10000 0 0 0 0 5000 40 0\r\n" + Effects(1), Effects(1), 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseDirectInput();
        WriteEffects("slizg", Effects(1));
        WriteEffects("zwir", c.zwir);
        // Removes the three files not under test, so the count is slizg's one effect plus those of
        // zwir and hitbig.
        WriteEffects("spring", "");
        WriteEffects("hit0", "");
        WriteEffects("hit1", "");
        WriteEffects("hitbig", c.hitbig);
        EffectLog log;
        AddScripted("wheel", false, &log);
        SelectJoystick(0);
        EXPECT_EQ(g_Controllers.effectCount, c.effectCount);
        int zwir = 0, hitbig = 0;
        for (int i = 0; i < FF_GROUP_SIZE; ++i) {
            zwir += g_Controllers.groups[FF_ZWIR][i] != FF_NO_EFFECT ? 1 : 0;
            hitbig += g_Controllers.groups[FF_HITBIG][i] != FF_NO_EFFECT ? 1 : 0;
        }
        EXPECT_EQ(zwir, c.zwirLength);
        EXPECT_EQ(hitbig, c.hitbigLength);
        log.lines.clear();
        PlayForceFeedbackHit(true);
        EXPECT_EQ(log.Count("start"), c.hitbigLength);
        // The effects note their release in the log: released while it lives.
        ReleaseDirectInput();
    }

    // A device that cannot play effects: empty groups.
    ReleaseDirectInput();
    WriteEffects("hitbig", Effects(1));
    EffectLog log;
    ScriptedJoystick* refusing = AddScripted("rumble-less", false, &log);
    // Has to be set before the selection, because selecting creates the effects.
    refusing->refuseEffects = true;
    SelectJoystick(0);
    EXPECT_EQ(g_Controllers.effectCount, 0);
    EXPECT_EQ(g_Controllers.groups[FF_HITBIG][0], FF_NO_EFFECT);
    ReleaseDirectInput();
}

TEST(ForceEffectLines, ReadOrRefused)
{
    struct Case {
        const char* line;
        EFfLine result;
        plat::ForceEffectKind kind;
        int32_t durationMs, gain, v1, v2;
    };
    using K = plat::ForceEffectKind;
    // The accepted lines show that the kind may be in capitals, that -1 is a valid duration and
    // that words after the tenth number are ignored. An unknown kind is skipped, while a known
    // kind with a wrong number is bad. The refused lines sit mostly just past a limit, such as
    // gain 10001 or a last value of 36000 where 35999 passes; others have nine numbers, an
    // exponent, or a number too big for 32 bits.
    const Case cases[] = {
        {"constant 180 8000 10000 0 0 120 -6000 0 0 0", EFfLine::Effect, K::Constant, 180, 8000, -6000, 0},
        {"SPRING -1 8000 0 0 0 0 6000 10000 300 0", EFfLine::Effect, K::Spring, -1, 8000, 6000, 10000},
        {"sawtoothdown 10 0 0 0 0 0 1 65535 0 35999", EFfLine::Effect, K::SawtoothDown, 10, 0, 1, 65535},
        {"ramp 500 10000 0 0 0 0 -10000 10000 0 0 extra words", EFfLine::Effect, K::Ramp, 500, 10000, -10000, 10000},
        {"", EFfLine::Skip, K::Constant, 0, 0, 0, 0},
        {"// constant 1 2 3", EFfLine::Skip, K::Constant, 0, 0, 0, 0},
        {"unknown 1 2 3 4 5 6 7 8 9 10", EFfLine::Skip, K::Constant, 0, 0, 0, 0},
        {"constant -2 100 0 0 0 0 0 0 0 0", EFfLine::Bad, K::Constant, 0, 0, 0, 0},
        {"constant 1 10001 0 0 0 0 0 0 0 0", EFfLine::Bad, K::Constant, 0, 0, 0, 0},
        {"constant 1 100 0 0 0 0 10001 0 0 0", EFfLine::Bad, K::Constant, 0, 0, 0, 0},
        {"sine 1 100 0 0 0 0 0 65536 0 0", EFfLine::Bad, K::Constant, 0, 0, 0, 0},
        {"sine 1 100 0 0 0 0 0 10 0 36000", EFfLine::Bad, K::Constant, 0, 0, 0, 0},
        {"friction 1 100 0 0 0 0 0 -1 0 0", EFfLine::Bad, K::Constant, 0, 0, 0, 0},
        {"constant 1 100 0 70000 0 0 0 0 0 0", EFfLine::Bad, K::Constant, 0, 0, 0, 0},
        {"constant 1 1e3 0 0 0 0 0 0 0 0", EFfLine::Bad, K::Constant, 0, 0, 0, 0},
        {"constant 1 100 0 0 0 0 0 0 0", EFfLine::Bad, K::Constant, 0, 0, 0, 0},
        {"constant 99999999999 100 0 0 0 0 0 0 0 0", EFfLine::Bad, K::Constant, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        plat::ForceEffectDesc d;
        const EFfLine result = ParseForceEffectLine(c.line, &d);
        EXPECT_EQ(result, c.result);
        // The description is compared only for a line that gave an effect; the values in the other
        // rows are fillers.
        if (result != EFfLine::Effect)
            continue;
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.durationMs, c.durationMs);
        EXPECT_EQ(d.gain, c.gain);
        EXPECT_EQ(d.values[0], c.v1);
        EXPECT_EQ(d.values[1], c.v2);
    }
}

TEST(ForceEffectFiles, SampleFilesHoldTheirEffects)
{
    struct Case {
        const char* file;
        int effects;
    };
    const Case cases[] = {{"effects\\ff\\slizg.ffe", 1}, {"effects\\ff\\zwir.ffe", 2},
                          {"effects\\ff\\spring.ffe", 2}, {"effects\\ff\\hit0.ffe", 1},
                          {"effects\\ff\\hit1.ffe", 1},   {"effects\\ff\\hitbig.ffe", 2}};
    for (const Case& c : cases)
        EXPECT_EQ(EnumForceEffectsInFile(c.file, [](const plat::ForceEffectDesc&) { return true; }), c.effects)
            << c.file;
    // A file that does not exist counts as one without effects, which is what lets the loader go
    // on when an effect file is absent.
    EXPECT_EQ(EnumForceEffectsInFile("effects\\ff\\missing.ffe", [](const plat::ForceEffectDesc&) { return true; }),
              0);
}

} // namespace
