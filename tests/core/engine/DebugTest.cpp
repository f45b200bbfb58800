// Debug timers and statistics: the timers on an injected clock, the render
// statistics and light labels as drawn texts, the frame-share report and the
// mesh dump in the log.
#include "core/app/App.h"
#include "core/console/Console.h"
#include "core/engine/Debug.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/RenderStats.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Sets counters, timers and objects by hand, calls the EDebug reports and compares their output as
// exact text. Time comes from s_Counter, which moves only when a test changes it, so timer values
// are exact. Drawn texts are gathered in s_Drawn by the screen text hook, and logged lines are
// read back from !console.txt. The fixture installs the clock and the hook, and afterwards clears
// the global statistics, physics and objects, which the next test expects to find empty.
constexpr int64_t NS_PER_SECOND = 1000000000;
int64_t s_Counter = 0;
int64_t FakeCounter() { return s_Counter; }

std::vector<std::string> s_Drawn;
// Only the text is kept. It is copied into a string, so it stays valid after the objects it named
// have been cleared.
void RecordText(const char* text, uint32_t, float, float, float, bool, bool) { s_Drawn.push_back(text); }

bool Drawn(const std::string& text)
{
    for (const std::string& d : s_Drawn)
        if (d == text)
            return true;
    return false;
}

std::vector<std::string> LogLines()
{
    std::vector<std::string> lines;
    const std::string text = testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        // A last line without a newline moves start to the end of the text, which ends the loop.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

class DebugStats : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Not zero, so that a timer that was never started can be told from one that was just
        // started.
        s_Counter = 500 * NS_PER_SECOND;
        plat::SetCounterSource(FakeCounter);
        plat::RemoveFile("!console.txt");
        SetScreenTextHook(RecordText);
        s_Drawn.clear();
        m_SavedSettings = g_Settings;
        g_Camera = strCameraBlock{};
    }
    void TearDown() override
    {
        plat::SetCounterSource(nullptr);
        SetScreenTextHook(nullptr);
        g_Settings = m_SavedSettings;
        // The performance test begins by expecting a report without any shares, so no value may
        // stay behind here.
        g_Debug.m_Update = g_Debug.m_MainGame = g_Debug.m_Engine = 0.0;
        g_Debug.m_EngineObjects = g_Debug.m_Movable = g_Debug.m_Renderer = g_Debug.m_Render = 0.0;
        ResetRenderStats();
        // Runs after every test, including those that never create physics and the one that has
        // already deleted it, so Delete must accept both.
        Physics.Delete();
        Engine.DeleteAllObjects();
        g_Camera = strCameraBlock{};
    }
    strEngineSettings m_SavedSettings;
};

TEST_F(DebugStats, TimersMeasureSecondsSinceTheirStart)
{
    // Never started: the clock's own value.
    EXPECT_DOUBLE_EQ(EDebug::GetTime(300), 500.0);
    EDebug::StartTimer(300);
    // A quarter of a second is 250000000 counts, and 0.25 has an exact binary form.
    s_Counter += NS_PER_SECOND / 4;
    EXPECT_DOUBLE_EQ(EDebug::GetTime(300), 0.25);
    // Both numbers lie outside the table, one below and one just past its end. Starting them must
    // do nothing, and reading one gives 0.
    EDebug::StartTimer(-1);
    EDebug::StartTimer(DEBUG_TIMERS);
    EXPECT_EQ(EDebug::GetTime(DEBUG_TIMERS), 0.0);
}

TEST_F(DebugStats, RenderStatisticsLeaveOutTheAverageWithoutSubsets)
{
    ResetRenderStats();
    TechniqueSwitches = 3;
    EDebug::DrawRenderStats();
    // The whole list is compared, so an average line would fail the test. With no subsets there is
    // nothing to divide by.
    EXPECT_EQ(s_Drawn, (std::vector<std::string>{"Rendered mesh polygons: 0", "Visible mesh shadow polygons: 0",
                                                 "Switched subsets: 0", "Technique switches: 3"}));
    s_Drawn.clear();
    CountRenderedSubset(100);
    CountRenderedSubset(51);
    EDebug::DrawRenderStats();
    EXPECT_TRUE(Drawn("Rendered mesh polygons: 151"));
    EXPECT_TRUE(Drawn("Switched subsets: 2"));
    // 151 faces over 2 subsets is 75.5; the report drops the fraction.
    EXPECT_TRUE(Drawn("Average faces per subset: 75"));
}

TEST_F(DebugStats, PerformanceReportNeedsItsShares)
{
    // With nothing measured the total is 0, so a single line replaces the percentages that would
    // divide by it.
    EDebug::PrintPerformance();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"fTotal==0"}));

    // The log grows with each report, so it is removed before the next one to compare that report
    // alone.
    plat::RemoveFile("!console.txt");
    g_Debug.m_Update = 0.010;
    g_Debug.m_Engine = 0.006;
    EDebug::PrintPerformance();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Szczatkowe == 0"}));

    plat::RemoveFile("!console.txt");
    g_Debug.m_MainGame = 0.004;
    g_Debug.m_EngineObjects = 0.003;
    g_Debug.m_Renderer = 0.0015;
    g_Debug.m_Movable = 0.0003;
    g_Debug.m_Render = 0.010;
    EDebug::PrintPerformance();
    // Each share is a percentage of its parent. Update and Render are 0.010 each, so 50 of the
    // total; Engine is 0.006 of Update's 0.010, so 60; Renderer is 0.0015 of Engine's 0.006, so
    // 25. The "----" line is what Engine has left: 100 - 50 - 25 - 5 = 20.
    const std::vector<std::string> expected = {
        "Debug performance",   "Update: 50.000000",        "  MainGame: 40.000000",
        "  Engine: 60.000000", "    EngineObject: 50.000000", "    Renderer: 25.000000",
        "    Movable: 5.000000", "    ----: 20.000000",       "Render: 50.000000",
        "Using QPF with timer 1000000000.000000",
    };
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(DebugStats, MeshDumpStopsAtTheFirstFreeSlot)
{
    Engine.DeleteAllObjects();
    const char* names[] = {"first", "second", "", "fourth"};
    for (int i = 0; i < 4; ++i) {
        // Leaves slot 2 free, so "fourth" in slot 3 lies behind the gap and must be neither listed
        // nor counted.
        if (!names[i][0])
            continue;
        strObject& o = Engine.m_hObjects[i];
        o.bActive = 1;
        std::snprintf(o.szName, sizeof(o.szName), "%s", names[i]);
        std::snprintf(o.szFileName, sizeof(o.szFileName), "models\\%s.x", names[i]);
    }
    // Only a non-null pointer is needed to get the "*" mark. It does not point at a real instance,
    // so nothing may read through it.
    Engine.m_hObjects[1].pRepeatedInstance = reinterpret_cast<strObjectInstance*>(&Engine.m_hObjects[1]);
    EDebug::DumpMeshes();
    // Clears the slots before TearDown deletes the objects, so that the made-up pointer is gone by
    // then.
    for (int i = 0; i < 4; ++i)
        std::memset(static_cast<void*>(&Engine.m_hObjects[i]), 0, sizeof(strObject));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Current active meshes (* means active OM object):",
                                                    "first == models\\first.x", "* second == models\\second.x",
                                                    "Num meshes: 2", " "}));
}

TEST_F(DebugStats, AllocationReportIsOnlyItsHeading)
{
    g_Settings.SystemDebug = 0;
    EDebug::PrintMemoryAllocations();
    // The first call must log nothing at all, which is why the file need not be removed before the
    // second.
    EXPECT_TRUE(LogLines().empty());
    g_Settings.SystemDebug = 1;
    EDebug::PrintMemoryAllocations();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"*** Current memory allocations:"}));
    EDebug::DrawAllocationCounters();
    EXPECT_TRUE(s_Drawn.empty());
}

TEST_F(DebugStats, LightLabelsOnlyAheadAndTheObjectInFront)
{
    // The camera at the origin looks along +z.
    struct Light {
        const char* name;
        uint8_t type;
        vm::Float3 position;
        float intensity;
        bool visible;
    };
    // "aside" has a positive z but lies about 84 degrees off the view axis, so being in front of
    // the camera plane is not enough. "at the camera" has distance 0 and therefore no direction to
    // compare.
    const Light lights[] = {
        {"ahead", OBJECT_LIGHT, {0, 0, 10}, 1.0f, true},
        {"minus", OBJECT_LIGHT, {1, 0, 10}, -1.0f, true},
        {"spot", OBJECT_PROJECTOR, {-1, 1, 10}, 1.0f, true},
        {"behind", OBJECT_LIGHT, {0, 0, -10}, 1.0f, true},
        {"aside", OBJECT_LIGHT, {10, 0, 1}, 1.0f, true},
        {"at the camera", OBJECT_LIGHT, {0, 0, 0}, 1.0f, true},
        {"hidden", OBJECT_LIGHT, {0, 0, 20}, 1.0f, false},
    };
    int slot = FIRST_LIGHT;
    for (const Light& l : lights) {
        // The projector takes its own slot and does not advance the counter, so the six lights
        // fill consecutive slots. A second projector in the table would overwrite the first.
        strObject& o = Engine.m_hObjects[l.type == OBJECT_PROJECTOR ? FIRST_PROJECTOR : slot++];
        o.bActive = 1;
        o.ObjectType = l.type;
        o.vPosition = l.position;
        o.fLightIntensity[0] = l.intensity;
        o.bVisible = l.visible ? 1 : 0;
        std::snprintf(o.szName, sizeof(o.szName), "%s", l.name);
    }
    strObject& box = Engine.m_hObjects[0];
    box.bActive = 1;
    box.ObjectType = OBJECT_MESH;
    // Shown as "radius == 2": the fraction is cut off, not rounded.
    box.fRadius = 2.7f;
    box.dwFlags = 1;
    std::snprintf(box.szName, sizeof(box.szName), "crate");
    std::snprintf(box.szFileName, sizeof(box.szFileName), "models\\crate.x");
    Physics.Create();
    // Needs the physics world made just above. The crate stands on the view axis at z = 5, nearer
    // than the lights at z = 10, whose labels must still appear.
    physicstest::PlaceRayTarget(box, vm::Float3{0, 0, 5}, 0.5f);

    EDebug::DrawLightDebug();
    // The body is removed while its world and the object still exist; the memset below would wipe
    // the object first.
    Physics.RemoveObjectBody(&box);
    Physics.Delete();
    // slot now stands one past the last light, so this clears just the slots filled above.
    for (int i = FIRST_LIGHT; i < slot; ++i)
        std::memset(static_cast<void*>(&Engine.m_hObjects[i]), 0, sizeof(strObject));
    std::memset(static_cast<void*>(&Engine.m_hObjects[FIRST_PROJECTOR]), 0, sizeof(strObject));
    std::memset(static_cast<void*>(&box), 0, sizeof(strObject));

    EXPECT_TRUE(Drawn("Total FX rendered: 0"));
    EXPECT_TRUE(Drawn("Light ahead"));
    EXPECT_TRUE(Drawn("Minus Light minus"));
    EXPECT_TRUE(Drawn("Projector spot"));
    for (const char* absent : {"Light behind", "Light aside", "Light at the camera", "Light hidden"})
        EXPECT_FALSE(Drawn(absent)) << absent;
    EXPECT_TRUE(Drawn("Name: crate (radius == 2)"));
    EXPECT_TRUE(Drawn("models\\crate.x"));
    EXPECT_TRUE(Drawn("Lights: 0"));
    EXPECT_TRUE(Drawn("Sector enabled!"));
    EXPECT_TRUE(Drawn("FLAG_VISIBLE on!"));
}

} // namespace
