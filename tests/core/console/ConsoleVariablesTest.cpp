// Console variables: the vocabulary applied from "ar.cfg" lines and from
// typed lines to the settings record and to the other subsystems' targets,
// the commands, the registration order, and the re-apply at a world start.
#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "farm/AnimalMgr.h"
#include "tests/core/base/TempStartFolder.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The settings record, the console targets and the world to start are globals, so each test puts
// them back before and after itself. Consoles are local to the tests and start with their own list
// and ring, except in the last test, which uses the global one.
class ConsoleVariablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_Settings;
        ResetConsoleTargets();
        // An empty name means that no world is requested; the runworld tests tell a request from a
        // mere store by this text.
        Engine.m_WorldToStart[0] = 0;
    }
    void TearDown() override
    {
        g_Settings = m_Saved;
        ResetConsoleTargets();
        Engine.m_WorldToStart[0] = 0;
    }
    // Runs the lines as "ar.cfg" in a private start folder.
    void RunArCfg(EConsole& console, const std::string& lines)
    {
        // The file is written under the same name on each call, so a test can run several scripts
        // one after the other.
        m_Folder.Write("ar.cfg", lines);
        console.ExecFile("ar.cfg");
    }
    // A missing name gives -12345, a number no test expects, so a variable that was never stored
    // can't pass for one stored as 0.
    float Stored(const EConsole& console, const char* name)
    {
        const strConsoleVariable* node = console.FindVariable(name);
        return node ? node->value : -12345.0f;
    }

    TempStartFolder m_Folder;
    // Holds the settings from before the test. Besides restoring them, the tests read it as the
    // defaults, since g_Settings itself changes under them.
    strEngineSettings m_Saved;
};

// ---- Settings record ----

struct SwitchCase {
    const char* name;
    // A pointer to member lets one loop read the same switch from g_Settings and from m_Saved.
    uint8_t strEngineSettings::*field;
};
// The console name and the field are given apart because they can differ in spelling: "mucha" sets
// the field Mucha.
#define SW(name, field) {name, &strEngineSettings::field}
const SwitchCase kSwitches[] = {
    SW("DrawInstances", DrawInstances), SW("DrawSkeletons", DrawSkeletons), SW("DrawNormals", DrawNormals),
    SW("WarzywnikEnable", WarzywnikEnable), SW("DrawHUD", DrawHUD), SW("RepairMultiData", RepairMultiData),
    SW("DrawVPL", DrawVPL), SW("UpdatePhysics", UpdatePhysics), SW("UpdateOM", UpdateOM),
    SW("UpdateMainGame", UpdateMainGame), SW("UpdateEngine", UpdateEngine), SW("Windowed", Windowed),
    SW("DrawBlooms", DrawBlooms), SW("RealisticRender", RealisticRender), SW("UseLod", UseLod),
    SW("UsePVS", UsePVS), SW("UseOPT", UseOPT), SW("ForceArd", ForceArd),
    SW("DrawMultitextures", DrawMultitextures), SW("DrawDust", DrawDust), SW("DrawBirds", DrawBirds),
    SW("DrawWires", DrawWires), SW("DrawTerrain", DrawTerrain), SW("DrawPhysics", DrawPhysics),
    SW("DrawTextures", DrawTextures), SW("RecalculateOccluders", RecalculateOccluders),
    SW("HDREnable", HDREnable), SW("DrawCharacterTextures", DrawCharacterTextures),
    SW("DrawGrass", DrawGrass), SW("DrawCrops", DrawCrops), SW("DrawFields", DrawFields),
    SW("DrawMainGame", DrawMainGame), SW("UpdateGrass", UpdateGrass),
    SW("RaportUndefinedTextures", RaportUndefinedTextures), SW("RaportDoubleTextures", RaportDoubleTextures),
    SW("DrawAmbientLitObjects", DrawAmbientLitObjects), SW("DrawSkylightLitObjects", DrawSkylightLitObjects),
    SW("PrintShakeScreenDistance", PrintShakeScreenDistance), SW("DrawStickMarkers", DrawStickMarkers),
    SW("DrawNotImportant", DrawNotImportant), SW("DrawDetail", DrawDetail),
    SW("RecalculateSkyLightEveryFrame", RecalculateSkyLightEveryFrame),
    SW("RaportVariables", RaportVariables), SW("LoadOneLevelTextureOnly", LoadOneLevelTextureOnly),
    SW("UpdateBezier", UpdateBezier), SW("UpdateModels", UpdateModels), SW("UpdatePMgr", UpdatePMgr),
    SW("DrawModels", DrawModels), SW("UpdateObjects", UpdateObjects),
    SW("UpdateObjectsLoop", UpdateObjectsLoop), SW("UpdateObjectsLinked", UpdateObjectsLinked),
    SW("DrawFX", DrawFX), SW("UpdateFX", UpdateFX), SW("DrawWorld", DrawWorld),
    SW("DebugPerformance", DebugPerformance), SW("DebugVM", DebugVM), SW("DebugCharacters", DebugCharacters),
    SW("DebugHeroLights", DebugHeroLights), SW("RecalculateCamera", RecalculateCamera),
    SW("RecalculateSkyShadow", RecalculateSkyShadow), SW("UseSkyLight", UseSkyLight), SW("God", God),
    SW("mucha", Mucha), SW("loadmodels", loadmodels), SW("DrawFPS", DrawFPS),
    SW("PrintPolygonCount", PrintPolygonCount), SW("EnhanceTrees", EnhanceTrees),
    SW("DrawTransparent", DrawTransparent), SW("DrawOpaque", DrawOpaque), SW("DrawOM", DrawOM),
    SW("DrawTranslucent", DrawTranslucent), SW("raportsubsets", raportsubsets),
    SW("raporttextures", raporttextures), SW("sound", sound), SW("extractusedtextures", extractusedtextures),
    SW("raporttechs", raporttechs), SW("DrawCharacterPaths", DrawCharacterPaths), SW("DrawPaths", DrawPaths),
    SW("WireFrame", WireFrame), SW("DrawSprites", DrawSprites), SW("DrawProjectors", DrawProjectors),
    SW("DrawLights", DrawLights), SW("DrawMinusLights", DrawMinusLights),
    SW("DrawLinearLights", DrawLinearLights), SW("DrawPostprocess", DrawPostprocess),
    SW("StartMenu", StartMenu), SW("DrawCameraCoordinates", DrawCameraCoordinates),
    SW("DrawCompass", DrawCompass), SW("EnableAntialiasing", EnableAntialiasing),
};
#undef SW

// Runs every switch twice, first away from its default by a script and then back by typed lines,
// and checks the field, the stored number and the origin after each pass.
TEST_F(ConsoleVariablesTest, EverySwitchFromArCfgAndFromTypedLines)
{
    // "ar.cfg" turns every switch to the other side of its default (any
    // number but 0 is on); a typed line turns it back (a non-number is off).
    std::string lines;
    // A switch that is on gets " 0" and one that is off gets a tab and "-3", so the script also
    // covers both separators and CR LF line ends.
    for (const SwitchCase& c : kSwitches)
        lines += std::string(c.name) + (g_Settings.*c.field ? " 0\r\n" : "\t-3\r\n");
    EConsole console;
    RunArCfg(console, lines);
    for (const SwitchCase& c : kSwitches) {
        // The default comes from m_Saved because the script has already turned g_Settings over.
        const uint8_t expected = m_Saved.*c.field ? 0 : 1;
        EXPECT_EQ(g_Settings.*c.field, expected) << c.name;
        // The field is reduced to 0 or 1, but the variable keeps the number as written, here -3.
        EXPECT_EQ(Stored(console, c.name), expected ? -3.0f : 0.0f) << c.name;
        EXPECT_EQ(console.FindVariable(c.name)->origin, 1) << c.name;
    }
    // The values are chosen to restore the default: 2.5 turns a switch on that the script turned
    // off, and the word "on" holds no number, so it reads as 0 and turns the switch off.
    for (const SwitchCase& c : kSwitches)
        console.SetVariable(c.name, m_Saved.*c.field ? "2.5" : "on", 0);
    for (const SwitchCase& c : kSwitches) {
        EXPECT_EQ(g_Settings.*c.field, m_Saved.*c.field) << c.name;
        EXPECT_EQ(Stored(console, c.name), m_Saved.*c.field ? 2.5f : 0.0f) << c.name;
        EXPECT_EQ(console.FindVariable(c.name)->origin, 1) << c.name;  // the first origin stays
    }
}

TEST_F(ConsoleVariablesTest, IntegerLevelAndNumberFields)
{
    struct Case {
        const char* name;
        const char* text;
        float expected;
        // A plain function pointer, so it reads g_Settings when called, after the line has run,
        // and not when the table is built.
        float (*read)();
    };
// The cast to float lets bytes, integers and floats share one table. The lambda captures nothing,
// which it must not do to convert to the function pointer in Case.
#define F(field) [] { return static_cast<float>(g_Settings.field); }
    // The same text can give two results: "2.9e1" is 2 for InstanceSwitchLimit, which stops at the
    // point, but 29 for DebugLights, which reads the whole number first and then drops the
    // fraction. For the levels 256 has the low byte 0, while 255 is over the limit and becomes 2.
    // MSensitivity is held between 0.01 and 1, MSmoothness between 0 and 1. FOV sets both FOV and
    // CurrentFOV, and its two rows check one field each.
    const Case cases[] = {
        // Integers take the leading integer; DebugLights truncates the number.
        {"DrawSubset", "12", 12, F(DrawSubset)},
        {"InstanceSwitchLimit", "2.9e1", 2, F(InstanceSwitchLimit)},
        {"Disable", "-3.9", -3, F(Disable)},
        {"Difficulty", "0", 0, F(Difficulty)},
        {"NumApprovedLights", "77x", 77, F(NumApprovedLights)},
        {"debug", "4", 4, F(Debug)},
        {"SystemDebug", "2", 2, F(SystemDebug)},
        {"DebugLights", "2.9e1", 29, F(DebugLights)},
        {"DebugLights", "-2.7", -2, F(DebugLights)},
        // Levels: the low byte, 3 or more becomes 2.
        {"DrawShadows", "7", 2, F(DrawShadows)},
        {"DrawShadows", "0", 0, F(DrawShadows)},
        {"AOEnable", "255", 2, F(AOEnable)},
        {"AOEnable", "256", 0, F(AOEnable)},
        {"AOEnable", "1", 1, F(AOEnable)},
        // Numbers.
        {"ASDist", "0.375", 0.375f, F(ASDist)},
        {"ASLim", "-12.5", -12.5f, F(ASLim)},
        {"SkinmeshLightCoef", "3", 3, F(SkinmeshLightCoef)},
        {"LightPowerMultiplier", "0.5", 0.5f, F(LightPowerMultiplier)},
        {"GlobalTimeSpeed", "0.125", 0.125f, F(GlobalTimeSpeed)},
        {"CorpseDisappearTime", "12", 12, F(CorpseDisappearTime)},
        {"MuchaSpeed", "55.5", 55.5f, F(MuchaSpeed)},
        {"MSensitivity", "0", 0.01f, F(MSensitivity)},
        {"MSensitivity", "3", 1, F(MSensitivity)},
        {"MSensitivity", "0.25", 0.25f, F(MSensitivity)},
        {"MSmoothness", "-1", 0, F(MSmoothness)},
        {"MSmoothness", "3", 1, F(MSmoothness)},
        {"FOV", "0.8", 0.8f, F(FOV)},
        {"fov", "0.9", 0.9f, F(CurrentFOV)},
    };
    // Each case from "ar.cfg" and from a typed line; the value stored is the
    // number as written.
    for (const Case& c : cases) {
        for (int typed = 0; typed < 2; ++typed) {
            // Each run starts from the defaults and an empty console, so a field set by the
            // previous row can't make this one pass.
            g_Settings = m_Saved;
            EConsole console;
            if (typed)
                console.SetVariable(c.name, c.text, 0);
            else
                RunArCfg(console, std::string(c.name) + " " + c.text + "\n");
            EXPECT_FLOAT_EQ(c.read(), c.expected) << c.name << " " << c.text << " typed " << typed;
            // Limits and truncation touch the field only. AOEnable "255" sets the level 2 but
            // stores 255, and InstanceSwitchLimit "2.9e1" sets 2 but stores 29.
            EXPECT_FLOAT_EQ(Stored(console, c.name), static_cast<float>(std::strtod(c.text, nullptr))) << c.name;
        }
    }
    // The noted calls are not reset between the rows, so the ones made by the FOV rows can still
    // be found after the loop.
    EXPECT_TRUE(ConsoleCalled("RebuildProjection"));  // FOV rebuilds the projection
#undef F
}

TEST_F(ConsoleVariablesTest, NamesWithoutEntryAreOnlyStored)
{
    EConsole console;
    // Invisible, SkinMeshSpeed and Dither do have fields in the settings record, but a line naming
    // them must leave those fields alone.
    RunArCfg(console, "BackupConsole 1\nInvisible 1\nSkinMeshSpeed 4\nDither 1\nPorySave 2\nNumTotalObjects 9\n");
    // The script wrote "BackupConsole"; the lookup ignores case.
    EXPECT_EQ(Stored(console, "backupconsole"), 1.0f);
    EXPECT_EQ(Stored(console, "SkinMeshSpeed"), 4.0f);
    EXPECT_EQ(Stored(console, "PorySave"), 2.0f);
    EXPECT_EQ(g_Settings.Invisible, m_Saved.Invisible);
    EXPECT_EQ(g_Settings.SkinMeshSpeed, m_Saved.SkinMeshSpeed);
    EXPECT_EQ(g_Settings.Dither, m_Saved.Dither);
    // Storing a name without an entry must not reach any other subsystem either.
    EXPECT_EQ(ConsoleCallCount(), 0);
}

TEST_F(ConsoleVariablesTest, ConsoleLinesAndDeveloper)
{
    EConsole console;
    console.SetVariable("numconsolelines", "0", 0);
    // This value lives in the console object and not in g_Settings, so the fixture has nothing to
    // restore for it.
    EXPECT_EQ(console.numconsolelines, 0);
    console.SetVariable("developer", "1", 0);
    EXPECT_EQ(g_Settings.developer, 1);
    // Index 127 is the newest ring line. The variables stored after the command print nothing, so
    // the message is still there.
    EXPECT_STREQ(console.RingLine(127), "Developer system enabled.");
    console.SetVariable("Developer", "0", 0);
    EXPECT_EQ(g_Settings.developer, 0);
    EXPECT_STREQ(console.RingLine(127), "Developer system disabled.");
}

// ---- Targets of other subsystems ----

TEST_F(ConsoleVariablesTest, TargetsOfOtherSubsystems)
{
    using T = EConsoleTarget;
    // Each row types one line and reads one target back. The expected number is the converted one,
    // which often differs from the text.
    struct Case {
        const char* name;
        const char* text;
        T target;
        float expected;
    };
    // The colour parts are divided by 255 and not limited: 51 gives 0.2, 510 gives 2 and -51 gives
    // -0.2. FogMax and pogoda, whose target is Rain, are held between 0 and 1, while FogCone is
    // only kept from going below 0, so 300 stays 300. TestWywalania is a switch, so 5 becomes 1,
    // and WideScreen reads "x" as 0. Profiler drops the fraction, 4.7 to 4.
    const Case cases[] = {
        {"CinematicFilter", "0.5", T::CinematicFilter, 0.5f},
        {"CineA", "1", T::CineA, 1}, {"CineB", "2", T::CineB, 2}, {"CineC", "3", T::CineC, 3},
        {"CineD", "4", T::CineD, 4}, {"CineE", "5", T::CineE, 5}, {"CineF", "6", T::CineF, 6},
        {"CineLinearWhite", "7", T::CineLinearWhite, 7},
        {"AOPower", "0.25", T::AOPower, 0.25f},
        {"TreeNormalAdjustment", "0.5", T::TreeNormalAdjustment, 0.5f},
        {"HDRAdd", "1.5", T::HDRAdd, 1.5f},
        {"PoraTimeMultiplier", "30", T::PoraTimeMultiplier, 30},
        {"SunObjectMultiplier", "2", T::SunObjectMultiplier, 2},
        {"SunFlareMultiplier", "3", T::SunFlareMultiplier, 3},
        {"SkyFogHeight", "4", T::SkyFogHeight, 4},
        {"SkyFogCoef", "0.5", T::SkyFogCoef, 0.5f},
        {"Desaturacja", "0.2", T::Desaturacja, 0.2f},
        {"BloomPower", "8", T::BloomPower, 8},
        {"BloomCone", "9", T::BloomCone, 9},
        {"SkyLightPower", "10", T::SkyLightPower, 10},
        {"TestWywalania", "5", T::TestWywalania, 1},
        {"PoryUpdate", "1", T::PoryUpdate, 1},
        {"WideScreen", "x", T::WideScreen, 0},
        {"poraactive", "1", T::PoraActive, 1},
        {"Profiler", "4.7", T::Profiler, 4},
        {"fogr", "51", T::FogR, 0.2f}, {"FogG", "102", T::FogG, 0.4f}, {"fogb", "255", T::FogB, 1},
        {"ambientr", "51", T::AmbientR, 0.2f}, {"ambientg", "0", T::AmbientG, 0}, {"ambientb", "510", T::AmbientB, 2},
        {"skylightr", "51", T::SkyLightR, 0.2f}, {"skylightg", "102", T::SkyLightG, 0.4f},
        {"skylightb", "-51", T::SkyLightB, -0.2f},
        {"FogMax", "2", T::FogMax, 1}, {"FogMax", "-1", T::FogMax, 0}, {"FogMax", "0.5", T::FogMax, 0.5f},
        {"FogCone", "-3", T::FogCone, 0}, {"FogCone", "300", T::FogCone, 300},
        {"pogoda", "2", T::Rain, 1}, {"Pogoda", "-2", T::Rain, 0}, {"Pogoda", "0.5", T::Rain, 0.5f},
    };
    for (const Case& c : cases) {
        // Several rows share a target, such as the three for FogMax, so each must start from the
        // reset values to prove that its own line did the work.
        ResetConsoleTargets();
        EConsole console;
        console.SetVariable(c.name, c.text, 0);
        EXPECT_FLOAT_EQ(ConsoleGetTarget(c.target), c.expected) << c.name << " " << c.text;
    }
    // The far plane rebuilds the projection.
    ResetConsoleTargets();
    EConsole console;
    console.SetVariable("farz", "2000", 0);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(T::FarZ), 2000);
    EXPECT_TRUE(ConsoleCalled("RebuildProjection"));
}

TEST_F(ConsoleVariablesTest, ColourTriplesFromAScript)
{
    EConsole console;
    // Parts that are missing count as 0, so "ambient 255" gives 1, 0, 0. Runs of spaces between
    // and after the numbers are skipped: 51, 102 and 153 come out as 0.2, 0.4 and 0.6.
    RunArCfg(console, "Fog 100 150 200\nambient 255\nSkyLight  51   102   153  \n");
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::FogR), 100.0f / 255.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::FogG), 150.0f / 255.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::FogB), 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::AmbientR), 1.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::AmbientG), 0.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::AmbientB), 0.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::SkyLightR), 0.2f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::SkyLightG), 0.4f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::SkyLightB), 0.6f);
    // The three names stay known with the value 0.
    EXPECT_EQ(Stored(console, "Fog"), 0.0f);
    // The name was first stored from "ambient", in lower case, and is found here all the same.
    EXPECT_EQ(Stored(console, "Ambient"), 0.0f);
    EXPECT_EQ(Stored(console, "SkyLight"), 0.0f);
}

TEST_F(ConsoleVariablesTest, FogRangesKeepNearBelowFar)
{
    // A step holds both ends of the range after its line, because a line for one end must leave
    // the other where it is.
    struct Step {
        const char* name;
        const char* text;
        float nearExpected;
        float farExpected;
    };
    // Start: near 10, far 1000.
    const Step steps[] = {
        {"FogNear", "5000", 999, 1000}, {"FogNear", "-4", 0, 1000},   {"FogFar", "0.5", 0, 1},
        {"FogNear", "20", 0, 1},        {"FogFar", "300", 0, 300},    {"FogNear", "120", 120, 300},
        {"FogFar", "50", 120, 121},     {"fognear", "500", 120, 121},
    };
    // The steps build on each other, so their order matters and nothing is reset in between. The
    // value being set gives way, not the other end: near 5000 stops at 999, one below far 1000,
    // and -4 becomes 0. Far 0.5 is raised to near plus 1, which is 1, and near 20 then has to stay
    // at 0. Once near is 120, far 50 becomes 121, and near 500 is held at 120.
    EConsole console;
    for (const Step& s : steps) {
        console.SetVariable(s.name, s.text, 0);
        EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::FogNear), s.nearExpected) << s.name << " " << s.text;
        EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::FogFar), s.farExpected) << s.name << " " << s.text;
    }
}

TEST_F(ConsoleVariablesTest, AnimalStocksAndTheRadishCounter)
{
    // The stocks are limited by these capacities, so they have to be set first. Grass 80 is cut to
    // 50 and silage -5 is raised to 0, while dung 40 fits under 100 and stays.
    ConsoleSetTarget(EConsoleTarget::DungCapacity, 100);
    ConsoleSetTarget(EConsoleTarget::GrassCapacity, 50);
    ConsoleSetTarget(EConsoleTarget::SilageCapacity, 10);
    EConsole console;
    console.SetVariable("dung", "40", 0);
    console.SetVariable("Grass", "80", 0);
    console.SetVariable("silage", "-5", 0);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::DungStock), 40);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::GrassStock), 50);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::SilageStock), 0);

    // The radish counter is the game record's (saved with it).
    console.SetVariable("rzodkiew", "5", 0);
    // The command adds to the counter and drops the fraction: 5 and then 3.9 make 5 + 3 = 8.
    console.SetVariable("rzodkiew", "3.9", 0);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::RzodkiewCount), 8);
    EXPECT_EQ(g_GameState.RadishCount, 8);
    // 8 - 20 would be -12; the counter stops at 0.
    console.SetVariable("rzodkiew", "-20", 0);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::RzodkiewCount), 0);
    EXPECT_EQ(g_GameState.RadishCount, 0);
}

// ---- Commands ----

TEST_F(ConsoleVariablesTest, CommandsReachTheirActions)
{
    // One row describes all that a command line leaves behind: the action it notes, whether its
    // name is stored, whether the call runs on to the colour names, and what it logs.
    struct Case {
        const char* name;
        const char* value;    // null: no value given
        // Only the first noted action is compared. Commands that note more, such as year, Seed and
        // SectorShowAll, are followed up in CommandDetails.
        const char* action;   // first action noted, null for none
        const char* text;     // its text argument
        float number;         // its number argument
        bool stored;          // the name is stored
        bool goesOn;          // the call finishes by storing "Fog", "Ambient", "SkyLight"
        const char* log;      // last log line, null when nothing is logged
    };
    // Some numbers change on the way. Day and year are passed on counted from 0, so Day 10 arrives
    // as 9 and year 3 as 2. Dirty 1.5 is cut to 1 and Worn -1 raised to 0. Pora 24 and sector 0
    // are ignored, though the names are still stored. UnlockAllTractors and DebugMeshes act
    // without a value too, but are stored only when one is given, and DropDebug is not stored even
    // with one.
    const Case cases[] = {
        {"Teleport", "barn", nullptr, "", 0, true, true, nullptr},
        {"WipeOut", "30", "WipeOut", "", 30, true, false, nullptr},
        {"Action", "gate 1", "FireAction", "gate 1", 0, true, false, nullptr},
        {"CutScene", "1", nullptr, "", 0, true, false, nullptr},
        // The quest system's own (its report goes to the game's console).
        {"NextQuest", "1", nullptr, "", 0, true, true, nullptr},
        {"QuestRaport", "0", nullptr, "", 0, true, true, nullptr},
        {"DumpOm", "0", "DumpOm", "", 0, true, true, nullptr},
        {"ListObjects", "50", nullptr, "", 0, true, true, nullptr},
        {"BezierCamera", "path1 3", "BezierCamera", "path1 3", 0, true, true, nullptr},
        {"SectorShow", "4", "ShowSector", "", 4, true, true, nullptr},
        {"SectorHide", "4", "HideSector", "", 4, true, true, nullptr},
        {"SectorHide", "0", nullptr, "", 0, true, true, nullptr},
        {"SectorShowAll", "", "ShowSector", "", 1, true, true, nullptr},
        {"Pora", "13", "SetHour", "", 13, true, true, nullptr},
        {"Pora", "24", nullptr, "", 0, true, true, nullptr},
        {"PoraTexture", "noon", "SetSkyTexture", "noon", 0, true, true, nullptr},
        {"Day", "10", "SetDay", "", 9, true, true, nullptr},
        {"year", "3", "SetYearCounter", "", 2, true, true, nullptr},
        {"Dirty", "1.5", "SetVehicleDirt", "", 1, true, true, nullptr},
        {"Worn", "-1", "SetVehicleWear", "", 0, true, true, nullptr},
        {"Fuel", "500", "SetVehicleFuel", "", 500, true, true, nullptr},
        {"Fill", "0.5", "Fill", "", 0.5f, true, true, nullptr},
        {"Seed", "3", "Seed", "", 3, true, true, nullptr},
        {"UnlockAllTractors", nullptr, "UnlockAllTractors", "", 0, false, false, nullptr},
        {"UnlockAllTractors", "1", "UnlockAllTractors", "", 0, true, true, nullptr},
        {"DropDebug", "1", "MemoryReport", "", 0, false, false, "............"},
        {"DebugMeshes", nullptr, "MeshReport", "", 0, false, false, "................"},
        {"DebugMeshes", "1", "MeshReport", "", 0, true, true, "................"},
        {"goto", "barn", nullptr, "", 0, true, false, "Works only in NoClip mode!"},
        {"list", "", nullptr, "", 0, true, false,
         "Use parametr as a name mask to shorten list, example: \"list road\""},
        {"list", "road", nullptr, "", 0, true, true, "Objects with \"road\":"},
    };
    for (const Case& c : cases) {
        ResetConsoleTargets();
        // A fresh console makes sure that the names found and the line read below come from this
        // call alone.
        EConsole console;
        console.SetVariable(c.name, c.value, 0);
        const std::string what = std::string(c.name) + " " + (c.value ? c.value : "(none)");
        if (c.action) {
            // Stops the test here when nothing was noted, since the next checks read entry 0.
            ASSERT_GE(ConsoleCallCount(), 1) << what;
            EXPECT_STREQ(ConsoleCall(0).action, c.action) << what;
            EXPECT_STREQ(ConsoleCall(0).text, c.text) << what;
            EXPECT_FLOAT_EQ(ConsoleCall(0).number, c.number) << what;
        } else {
            EXPECT_EQ(ConsoleCallCount(), 0) << what;
        }
        EXPECT_EQ(console.FindVariable(c.name) != nullptr, c.stored) << what;
        // "SkyLight" stands for all three colour names. It is missing when the command returns
        // early, as WipeOut, Action and CutScene do.
        EXPECT_EQ(console.FindVariable("SkyLight") != nullptr, c.goesOn) << what;
        // Without a log line the newest ring line must still be the empty one of a new console.
        EXPECT_STREQ(console.RingLine(127), c.log ? c.log : "") << what;
    }
}

TEST_F(ConsoleVariablesTest, CommandDetails)
{
    EConsole console;
    // "goto" without NoClip stores 0 and does nothing else.
    console.SetVariable("goto", "barn", 0);
    // A word holds no number, so 0 is what the variable keeps of "barn".
    EXPECT_EQ(Stored(console, "goto"), 0.0f);
    // With NoClip the object is looked for; none here (ConsoleObjectsTest
    // has a table of objects).
    g_Settings.Mucha = 1;
    // The object table has no "barn" here, so the message proves that goto got past the NoClip
    // check and as far as the search.
    console.SetVariable("goto", "barn", 0);
    EXPECT_STREQ(console.RingLine(127), "Object \"barn\" not found");

    // "year" starts the year at hour 6; "Seed" also sows the field under the camera.
    ResetConsoleTargets();
    console.SetVariable("year", "3", 0);
    // An exact count, which must hold before entry 1 is read. Entry 0 is the year counter from the
    // table above, and the hour follows it.
    ASSERT_EQ(ConsoleCallCount(), 2);
    EXPECT_STREQ(ConsoleCall(1).action, "SetHour");
    EXPECT_FLOAT_EQ(ConsoleCall(1).number, 6);
    ResetConsoleTargets();
    // Both actions get the whole part of the number, so 3.5 sows with 3.
    console.SetVariable("seed", "3.5", 0);
    ASSERT_EQ(ConsoleCallCount(), 2);
    EXPECT_STREQ(ConsoleCall(1).action, "SowField");
    EXPECT_FLOAT_EQ(ConsoleCall(1).number, 3);

    // "SectorShowAll" shows sectors 1 to 255.
    ResetConsoleTargets();
    console.SetVariable("SectorShowAll", "0", 0);
    // The value typed, 0, plays no part; the sectors shown are the same for any value.
    EXPECT_EQ(ConsoleCallCount(), 255);
    // Entry i holds sector i + 1, so the last entry that can be read, MAX_CONSOLE_CALLS - 1, holds
    // sector MAX_CONSOLE_CALLS. The count above goes on to 255 whatever the number of entries
    // kept.
    EXPECT_FLOAT_EQ(ConsoleCall(MAX_CONSOLE_CALLS - 1).number, static_cast<float>(MAX_CONSOLE_CALLS));
}

TEST_F(ConsoleVariablesTest, ArCfgSetsFieldsAndKeepsListOrder)
{
    EConsole console;
    // The lines end in CR LF, and the world name must come out without the CR.
    RunArCfg(console, "Windowed 1\r\nrunworld worlds\\land.w\r\nStartMenu 0\r\n");

    EXPECT_EQ(g_Settings.Windowed, 1);
    EXPECT_STREQ(g_Settings.runworld, "worlds\\land.w");
    EXPECT_EQ(g_Settings.StartMenu, 0);
    EXPECT_STREQ(Engine.m_WorldToStart, "");  // "ar.cfg" only stores the world name

    // The origin is 1 for names that came from the script and 0 for those the console added
    // itself.
    struct Expected {
        const char* name;
        uint8_t origin;
    };
    // New names go to the head, so the list reads from newest to oldest. "quit" is there from the
    // start. The Windowed line adds itself and then Fog, Ambient and SkyLight, with origin 0. The
    // runworld and StartMenu lines find those three already listed and add only their own names.
    // The entry with the empty name comes last from the script and so stands first.
    const Expected order[] = {{"", 1},       {"StartMenu", 1}, {"runworld", 1}, {"SkyLight", 0},
                              {"Ambient", 0}, {"Fog", 0},       {"Windowed", 1}, {"quit", 0}};
    const strConsoleVariable* node = console.VariableListHead();
    for (const Expected& e : order) {
        // Ends the test when the list is too short, before the null node is read.
        ASSERT_NE(node, nullptr) << e.name;
        EXPECT_STREQ(node->name, e.name);
        EXPECT_EQ(node->origin, e.origin) << e.name;
        node = node->next;
    }
    // Nothing may follow "quit", so an extra entry fails the test as surely as a missing one.
    EXPECT_EQ(node, nullptr);
}

TEST_F(ConsoleVariablesTest, NameSpellingKeepsTheFirstNode)
{
    EConsole console;
    // The third argument is the origin: 1 as from a script, 0 as typed. The second call spells the
    // name differently and must change the value of this node, not add another.
    console.SetVariable("WINDOWED", "1", 1);
    console.SetVariable("windowed", "0", 0);
    // The node keeps the spelling and the origin of its first use, while the new value still
    // reaches the setting.
    EXPECT_STREQ(console.FindVariable("Windowed")->name, "WINDOWED");
    EXPECT_EQ(g_Settings.Windowed, 0);
    EXPECT_EQ(console.FindVariable("Windowed")->origin, 1);
}

TEST_F(ConsoleVariablesTest, TypedRunworldRequestsTheWorld)
{
    EConsole console;
    // Typed, with origin 0, the name is also handed to the engine as the world to start.
    console.SetVariable("runworld", "worlds\\test.w", 0);
    EXPECT_STREQ(Engine.m_WorldToStart, "worlds\\test.w");
    // Cleared so that the last check shows whether the second call, with origin 1, requested a
    // world.
    Engine.m_WorldToStart[0] = 0;
    const std::string longName(200, 'w');
    console.SetVariable("runworld", longName.c_str(), 1);
    // Of the 200 characters 79 are kept; with the terminator that makes 80.
    EXPECT_EQ(std::strlen(g_Settings.runworld), 79u);
    EXPECT_STREQ(Engine.m_WorldToStart, "");
}

// ---- Registration ----

TEST_F(ConsoleVariablesTest, RegistrationOrderAndValues)
{
    // The registration order, oldest first.
    const char* const registered[] = {
    "CinematicFilter", "CineA", "CineB", "CineC", "CineD", "CineE", "CineF", "CineLinearWhite", "HDRAdd",
    "AOPower", "TreeNormalAdjustment", "DrawSkeletons", "DrawInstances", "InstanceSwitchLimit",
    "UnlockAllTractors", "DrawSubset", "DrawNormals", "Dung", "Silage", "Grass", "DrawBlooms", "DrawHUD",
    "Day", "RealisticRender", "DumpOm", "QuestRaport", "Dirty", "Worn", "Fill", "Fuel", "Seed", "NextQuest",
    "ListObjects", "DebugWarzones", "DebugMeshes", "MSensitivity", "MSmoothness", "TestWywalania",
    "PoraTimeMultiplier", "PoryUpdate", "Pora", "PoraActive", "PorySave", "PoraTexture", "Pogoda",
    "SunObjectMultiplier", "SunFlareMultiplier", "DrawVPL", "UpdatePhysics", "UpdateOM", "UpdateMainGame",
    "UpdateEngine", "SkyFogCoef", "SkyFogHeight", "ASDist", "ASLim", "UseLod", "UseOPT", "UsePVS",
    "Windowed", "Profiler", "DrawMultitextures", "DrawDust", "DrawBirds", "DrawWires", "DrawTerrain",
    "DeleteWindows", "DeleteNotImportant", "Disable", "Difficulty", "Desaturacja", "SectorShow",
    "SectorHide", "SectorShowAll", "RecalculateOccluders", "DrawPhysics", "DrawTextures", "AOEnable",
    "HDREnable", "SkinmeshLightCoef", "RaportUndefinedTextures", "RaportDoubleTextures",
    "DrawCharacterTextures", "BezierCamera", "WipeOut", "Action", "DeleteDead", "Teleport",
    "PrintShakeScreenDistance", "DebugHeroLights", "BloomPower", "BloomCone", "WideScreen",
    "RecalculateSkyLightEveryFrame", "DrawStickMarkers", "DrawDetail", "DrawAmbientLitObjects",
    "DrawSkylightLitObjects", "CutScene", "DrawNotImportant", "RaportVariables", "LoadOneLevelTextureOnly",
    "LightPowerMultiplier", "UpdateBezier", "UpdateModels", "UpdatePMgr", "DrawModels", "UpdateObjects",
    "UpdateObjectsLoop", "UpdateObjectsLinked", "DrawWorld", "DrawFX", "UpdateFX", "SkyLightPower",
    "DebugPerformance", "DebugLights", "DebugVM", "DebugCharacters", "RecalculateCamera",
    "RecalculateSkyShadow", "UseSkyLight", "NumApprovedLights", "God", "FOV", "SkinMeshSpeed",
    "GlobalTimeSpeed", "Invisible", "Mucha", "FarZ", "FogR", "FogG", "FogB", "FogFar", "FogNear", "FogCone",
    "FogMax", "AmbientR", "AmbientG", "AmbientB", "SkyLightR", "SkyLightG", "SkyLightB",
    "CorpseDisappearTime", "EnhanceTrees", "DrawTransparent", "DrawOpaque", "DrawOM", "DrawTranslucent",
    "DrawGrass", "DrawCrops", "DrawShadows", "DrawFields", "DrawCharacterPaths", "DrawPaths", "WireFrame",
    "Dither", "UpdateGrass", "DrawMainGame", "PrintPolygonCount", "DrawSprites", "DrawProjectors",
    "DrawLights", "DrawLinearLights", "DrawMinusLights", "DrawPostprocess", "StartMenu", "MuchaSpeed",
    "DrawCameraCoordinates", "DrawCompass", "EnableAntialiasing", "Debug", "SystemDebug",
    };
    EConsole console;
    // Three names are listed before the registration, in three ways. It must skip them and leave
    // their values, their places in the list and their origins as they are. Only the SetVariable
    // calls add the colour names; SetValue stores DeleteDead alone.
    console.SetVariable("Windowed", "1", 1);
    console.SetVariable("FOV", "0.9", 0);
    console.SetValue("DeleteDead", 3.0f, 0);
    // The registration reads the present setting and not a fixed default, so DrawShadows has to
    // show this 2.
    g_Settings.DrawShadows = 2;
    // The day and the hour first: setting the hour blends the light and fog
    // from the hour records (none here, so the fog's far end is 1).
    ConsoleSetDay(41);
    // Must come before the fog colour, which setting the hour would overwrite.
    ConsoleSetHour(7);
    // The targets hold fractions and the variables hold 0 to 255, so 0.2 is registered as 51.
    ConsoleSetTarget(EConsoleTarget::FogR, 0.2f);
    console.RegisterVariables();

    // Newest first; names already listed, and Dirty and Worn (no vehicle), are left out.
    std::vector<std::string> expected;
    // The table runs from oldest to newest; inserting at the front turns it round into list order.
    for (const char* name : registered) {
        const std::string n = name;
        if (n != "Windowed" && n != "FOV" && n != "DeleteDead" && n != "Dirty" && n != "Worn")
            expected.insert(expected.begin(), n);
    }
    // The names from before the registration are older, so they follow at the end, newest first
    // again: DeleteDead, then FOV, then the colours that came with Windowed.
    for (const char* n : {"DeleteDead", "FOV", "SkyLight", "Ambient", "Fog", "Windowed", "quit"})
        expected.push_back(n);
    std::vector<std::string> actual;
    for (const strConsoleVariable* node = console.VariableListHead(); node; node = node->next)
        actual.push_back(node->name);
    // Comparing the whole vectors catches a missing, doubled or misplaced name in one check.
    EXPECT_EQ(actual, expected);

    struct Value {
        const char* name;
        float value;
    };
    // The values have three sources. Windowed, FOV and DeleteDead keep what was stored before.
    // DrawShadows, FogR, Pora and Day come from the present state, where day 41 counted from 0
    // shows as 42. Commands such as WipeOut and Fill start at 0.
    const Value values[] = {
        {"Windowed", 1},    {"FOV", 0.9f},      {"DrawShadows", 2},  {"FogR", 51},     {"Day", 42},
        {"Pora", 7},        {"MSensitivity", 0.4f}, {"DeleteDead", 3}, {"PorySave", 0}, {"WipeOut", 0},
        {"FogFar", 1},      {"FarZ", 1024},     {"CineA", 0.35f},    {"InstanceSwitchLimit", 100},
        {"SkinMeshSpeed", 1}, {"DrawSubset", -1}, {"UpdateEngine", 1}, {"Fill", 0},
    };
    for (const Value& v : values)
        EXPECT_FLOAT_EQ(Stored(console, v.name), v.value) << v.name;
    EXPECT_EQ(console.FindVariable("Windowed")->origin, 1);
}

// ---- World start ----

TEST_F(ConsoleVariablesTest, ReapplyRoundsSettingsAndRunsNoCommand)
{
    EConsole console;
    // The script mixes settings and targets, which a world start must apply again, with commands
    // and lines that act on the world, which must not run twice.
    RunArCfg(console,
             "GlobalTimeSpeed 0.125\nWindowed 1\nDrawShadows 7\nFogR 100\nFogNear 20\nFogFar 300\nFOV 0.777\n"
             "WipeOut 0\nAction gate\nTeleport barn\nNextQuest 1\nSectorHide 3\nPora 5\nDay 3\nPogoda 0.5\n"
             "Dung 5\nSeed 2\nFuel 3\nFill 1\nDirty 1\nrzodkiew 2\nUnlockAllTractors 1\nProfiler 7\n"
             "Fog 100 150 200\nrunworld worlds\\land.w\nworld 1\nBackupConsole 1.2345\nTestWywalania 1\n");
    // Both commands return early here and log a line each. Running them again would log more,
    // which the line count at the end would show.
    console.SetVariable("goto", "barn", 0);
    console.SetVariable("list", "", 0);
    // Stores a name without an entry, directly and with three decimals, to check later that it is
    // not rounded.
    console.SetValue("SkyLightRotation", 0.125f, 0);

    // A new world: the state moves away from the stored values.
    g_Settings.GlobalTimeSpeed = 1.0f;
    g_Settings.Windowed = 0;
    g_Settings.DrawShadows = 0;
    g_Settings.FOV = g_Settings.CurrentFOV = 1.05f;
    g_Settings.runworld[0] = 0;
    // NoClip is on now, so a goto that was run again would get past its first check.
    g_Settings.Mucha = 1;
    // Also drops the calls noted while the script ran, so the loop further down sees only those
    // made by ReapplyVariables.
    ResetConsoleTargets();
    CAnimalMgr::m_fDung = 0.0f;   // the animals' stock of the new world ("Dung 5" set it above)
    // The Fog line left a stored 0 behind. Applying that 0 as a colour would change this 0.5, so
    // the value acts as a marker.
    ConsoleSetTarget(EConsoleTarget::FogG, 0.5f);
    // Counts the ring lines that hold text. The lines logged so far are far fewer than the ring
    // holds, so one more message would raise the count.
    const int logLines = [&] {
        int n = 0;
        for (int i = 0; i < CONSOLE_RING_LINES; ++i)
            n += console.RingLine(i)[0] != 0;
        return n;
    }();

    console.ReapplyVariables();

    EXPECT_FLOAT_EQ(g_Settings.GlobalTimeSpeed, 0.13f);  // two decimals, half up
    // The rounded number replaces the stored one as well, so the variable and the field agree
    // afterwards.
    EXPECT_FLOAT_EQ(Stored(console, "GlobalTimeSpeed"), 0.13f);
    EXPECT_EQ(g_Settings.Windowed, 1);
    // The stored 7 goes through the same limit as when it was first set, and becomes 2 again.
    EXPECT_EQ(g_Settings.DrawShadows, 2);
    // 0.777 to two decimals. FOV is the line that accounts for the projection being rebuilt.
    EXPECT_FLOAT_EQ(g_Settings.FOV, 0.78f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::FogR), 100.0f / 255.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::FogNear), 20.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::FogFar), 300.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::TestWywalania), 1.0f);
    // The colour triple's stored 0 does not black the fog out.
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::FogG), 0.5f);
    // No command and nothing that acts on the world ran; only the projection was rebuilt.
    for (int i = 0; i < ConsoleCallCount(); ++i)
        EXPECT_STREQ(ConsoleCall(i).action, "RebuildProjection");
    // The Pogoda, Dung, rzodkiew and Profiler lines had all set these targets before the reset.
    // Staying at 0 shows that their stored values were not applied again.
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::Rain), 0.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::DungStock), 0.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::RzodkiewCount), 0.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::Profiler), 0.0f);
    EXPECT_STREQ(g_Settings.runworld, "");
    // The runworld line is left out as well: the emptied setting stays empty, and no world is
    // requested.
    EXPECT_STREQ(Engine.m_WorldToStart, "");
    // Names without an entry keep their value unrounded; nothing new is logged.
    EXPECT_FLOAT_EQ(Stored(console, "BackupConsole"), 1.2345f);
    EXPECT_FLOAT_EQ(Stored(console, "SkyLightRotation"), 0.125f);
    int after = 0;
    for (int i = 0; i < CONSOLE_RING_LINES; ++i)
        after += console.RingLine(i)[0] != 0;
    // An equal count means that neither goto, list nor a report printed anything during the
    // re-apply.
    EXPECT_EQ(after, logLines);
}

TEST_F(ConsoleVariablesTest, ResetAntialiasingAtWorldStart)
{
    // Starts from 1 so that the change to 0 can be seen.
    g_Settings.EnableAntialiasing = 1;
    ResetAntialiasingVariable();
    EXPECT_EQ(g_Settings.EnableAntialiasing, 0);
    // ResetAntialiasingVariable works on the global Console, unlike the local consoles of the
    // other tests. The name must be listed there before its value can be read, and the fixture
    // does not undo this entry.
    ASSERT_NE(Console.FindVariable("EnableAntialiasing"), nullptr);
    EXPECT_EQ(Console.FindVariable("EnableAntialiasing")->value, 0.0f);
}

} // namespace
