// The time of day: the hour-record reader, the next defined hour, the clock's
// steps and the day's roll-over, the interpolation of the live values, the
// hour-record editing with "PoryUpdate" off, and the 6:00 steps.
#include "tests/environment/EnvFixture.h"

#include "core/engine/Settings.h"
#include "farm/FBMgr.h"
#include "farm/PlantMgr.h"
#include "tests/TestSupport.h"
#include "tests/multiplayer/HostRecords.h"

#include <cmath>
#include <functional>
#include <memory>
#include <initializer_list>
#include <vector>

namespace {

using testsupport::Logged;

// The tests work on the shared globals such as Env, Engine, Player and Multi, so state set in one
// table row reaches the next unless the row starts with Clean() or ClearHourRecords(). The two
// helpers cover the usual setup: Define marks hours as having a record, and RunFrames drives
// Env.Update with a chosen frame time.
class EnvTime : public EnvFixture {
protected:
    // Sets just the flag and leaves the record's values as they are. It adds to the hours already
    // defined instead of replacing them, and indexes the table directly, so each hour must be
    // below MAX_PORY.
    static void Define(std::initializer_list<uint32_t> hours)
    {
        for (uint32_t h : hours)
            Env.m_Pory[h].m_bDefined = 1;
    }

    // Runs frames of the given length until the clock has gone `hours` game
    // hours on (at most `limit` frames).
    static void RunFrames(int frames, float frameTime)
    {
        // The frame time stays set after the return, so a later direct call to Env.Update steps
        // the clock by the same amount.
        Engine.m_FrameTime = frameTime;
        for (int i = 0; i < frames; ++i)
            Env.Update(0);
    }
};

// Each row is parsed into cleared records and then checked by its own lambda, which reads the
// result from the global Env.
TEST_F(EnvTime, TheHourRecordReader)
{
    // The check is a function and not a table of numbers because each text fills different fields,
    // and some rows must look at the whole table of hours.
    struct Case {
        std::string text;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"pora 5\r\nambient 1 2 -3\r\nskylight 255 0 0.5\r\nfog 0 128 1\r\n",
         [] {
             EXPECT_EQ(Env.m_Pory[5].m_bDefined, 1);
             // 1 stays 1, 2 becomes 2/255, -3 becomes 0.
             EXPECT_FLOAT3_NEAR(Env.m_Pory[5].m_vAmbient, 1.0f, 2.0f / 255.0f, 0.0f, 1e-7f);
             // Components are scaled one by one: 255 becomes 1 while 0.5 on the same line is kept
             // as it is.
             EXPECT_FLOAT3_NEAR(Env.m_Pory[5].m_vSkyLight, 1.0f, 0.0f, 0.5f, 1e-7f);
             EXPECT_FLOAT3_NEAR(Env.m_Pory[5].m_vFog, 0.0f, 128.0f / 255.0f, 1.0f, 1e-7f);
         }},
        {"ambient 9 9 9\nskylight_power 3\npora 3\n",
         [] {
             // Lines before the first "pora" line are ignored.
             for (int h = 0; h < MAX_PORY; ++h)
                 EXPECT_EQ(Env.m_Pory[h].m_bDefined, h == 3) << h;
             // Zero here shows that the early lines were dropped, not held back for the record
             // that "pora 3" opens later; otherwise this would be 9/255.
             EXPECT_FLOAT_EQ(Env.m_Pory[3].m_vAmbient.x, 0.0f);
             EXPECT_FLOAT_EQ(Env.m_Pory[3].m_fSkyLightPower, 0.0f);
         }},
        {"pora 24\nfog 5 5 5\nfog_far 7\npora 2\nfog 10 0 0\npora -1\nfog_near 4\n",
         [] {
             // 24 and -1 select no record: their lines are skipped.
             for (int h = 0; h < MAX_PORY; ++h)
                 EXPECT_EQ(Env.m_Pory[h].m_bDefined, h == 2) << h;
             EXPECT_FLOAT3_NEAR(Env.m_Pory[2].m_vFog, 10.0f / 255.0f, 0.0f, 0.0f, 1e-7f);
             // The "fog_near 4" after "pora -1" must not fall through to hour 2, the last valid
             // record before it.
             EXPECT_FLOAT_EQ(Env.m_Pory[2].m_fFogNear, 0.0f);
             // The skipped "fog_far 7" is looked for in the whole table, since a stray write could
             // land in any record.
             for (int h = 0; h < MAX_PORY; ++h)
                 EXPECT_FLOAT_EQ(Env.m_Pory[h].m_fFogFar, 0.0f) << h;
         }},
        {"PORA 1\n\tSkyLight_Power 1.5\nhdr_add 0.25\nao_power 2\nsun_flare_multiplier 0.7\n"
         "tree_normal_adjustment 0.38\nskylight_pitch 45 99\nskylight_rotation 350\nfog_distance_coef 2\n"
         "fog_cone 0.5\nfog_max_overlay 0.6\nfog_near 10\nfog_far 900\ndesaturate 0.1\nsky_fog_height 1.5\n"
         "sky_fog_coef 0.8\nbloom_power 0.3\nbloom_cone 0.9\nmystery 4\n",
         [] {
             // This row also shows that keywords match in any letter case, that a leading tab is
             // skipped, that a surplus number ("45 99") is ignored, and that an unknown keyword
             // ("mystery") disturbs nothing around it.
             const strPora& p = Env.m_Pory[1];
             EXPECT_EQ(p.m_bDefined, 1);
             EXPECT_FLOAT_EQ(p.m_fSkyLightPower, 1.5f);
             EXPECT_FLOAT_EQ(p.m_fHDRAdd, 0.25f);
             EXPECT_FLOAT_EQ(p.m_fAOPower, 2.0f);
             EXPECT_FLOAT_EQ(p.m_fSunFlareMultiplier, 0.7f);
             EXPECT_FLOAT_EQ(p.m_fTreeNormalAdjustment, 0.38f);
             EXPECT_FLOAT_EQ(p.m_fSkyLightPitch, 45.0f);
             EXPECT_FLOAT_EQ(p.m_fSkyLightRotation, 350.0f);
             EXPECT_FLOAT_EQ(p.m_fFogDistanceCoef, 2.0f);
             EXPECT_FLOAT_EQ(p.m_fFogCone, 0.5f);
             EXPECT_FLOAT_EQ(p.m_fFogMaxOverlay, 0.6f);
             EXPECT_FLOAT_EQ(p.m_fFogNear, 10.0f);
             EXPECT_FLOAT_EQ(p.m_fFogFar, 900.0f);
             EXPECT_FLOAT_EQ(p.m_fDesaturate, 0.1f);
             EXPECT_FLOAT_EQ(p.m_fSkyFogHeight, 1.5f);
             EXPECT_FLOAT_EQ(p.m_fSkyFogCoef, 0.8f);
             EXPECT_FLOAT_EQ(p.m_fBloomPower, 0.3f);
             EXPECT_FLOAT_EQ(p.m_fBloomCone, 0.9f);
         }},
        {"pora 7\ntexture sky_noon.tga extra\nlens_flare scripts\\lensflares\\a.txt\npora 8\ntexture " +
             std::string(300, 'x') + "\n",
         [] {
             // Just the first word after the keyword is taken, so "extra" is dropped.
             EXPECT_STREQ(Env.m_Pory[7].m_szTexture, "sky_noon.tga");
             EXPECT_STREQ(Env.m_Pory[7].m_szLensFlare, "scripts\\lensflares\\a.txt");
             EXPECT_EQ(Env.m_Pory[7].m_pTexture, nullptr);   // looked up by LoadPory, not the reader
             // The line is read up to its 256 characters.
             EXPECT_EQ(std::strlen(Env.m_Pory[8].m_szTexture), 248u);
         }},
        {"pora 4\npora 4\nfog_far 5\npora 9\nfog_far 6\npora 4\nfog_near 3\n",
         [] {
             // A second "pora" line for an hour goes on filling its record.
             EXPECT_FLOAT_EQ(Env.m_Pory[4].m_fFogFar, 5.0f);
             // Hour 4 is opened three times. The far distance from the second opening survives the
             // third one, and the 6 given to hour 9 in between does not reach it.
             EXPECT_FLOAT_EQ(Env.m_Pory[4].m_fFogNear, 3.0f);
             EXPECT_FLOAT_EQ(Env.m_Pory[9].m_fFogFar, 6.0f);
         }},
    };
    for (const Case& c : cases) {
        // The text is cut to 40 characters because one row holds a name of 300.
        SCOPED_TRACE(c.text.substr(0, 40));
        // Several checks expect exactly one defined hour, so records left by the previous row
        // would fail them.
        Env.ClearHourRecords();
        ReadPory(c.text);
        c.check();
    }
}

TEST_F(EnvTime, TheSampleHoursAndAMissingFile)
{
    // With the sample file in place all 24 hours are defined, so from noon the next record is hour
    // 13 and the span is one hour.
    Env.LoadHourRecords();
    for (uint32_t h = 0; h < 24; ++h)
        EXPECT_EQ(Env.m_Pory[h].m_bDefined, 1) << h;
    EXPECT_GT(Env.m_Pory[12].m_fSunFlareMultiplier, 0.0f);
    EXPECT_GT(Env.m_Pory[12].m_fAOPower, 0.0f);
    EXPECT_FLOAT_EQ(Env.m_fPora, 12.0f);
    EXPECT_EQ(Env.m_dwCurrentPora, 12u);
    EXPECT_EQ(Env.m_dwNextPora, 13u);
    EXPECT_FLOAT_EQ(Env.m_fPoraSpan, 1.0f);

    // Without the file nothing is defined and nothing is logged; the
    // interpolation gives zero light and the narrowest fog.
    const std::string path = plat::NativePath("scripts\\pory.txt");
    const std::string kept = testsupport::ReadWholeFile(path);
    // Stops before the file is removed: going on with an empty read would write an empty file back
    // and spoil it for later tests.
    ASSERT_FALSE(kept.empty());
    plat::RemoveFile("scripts\\pory.txt");
    Env.LoadHourRecords();
    // The file is restored before the checks that follow, so a failure among them cannot leave it
    // missing.
    testsupport::WriteWholeFile(path, kept);
    for (int h = 0; h < MAX_PORY; ++h)
        EXPECT_EQ(Env.m_Pory[h].m_bDefined, 0) << h;
    // With no hour defined the search comes back to the current hour, a full day of 24 hours away.
    EXPECT_EQ(Env.m_dwNextPora, 12u);
    EXPECT_FLOAT_EQ(Env.m_fPoraSpan, 24.0f);
    Env.Update(1);
    EXPECT_FLOAT3_NEAR(Env.m_vAmbient, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Env.m_fSkyLightPower, 0.0f);
    EXPECT_FLOAT_EQ(Env.m_fFogMax, 0.0f);
    EXPECT_FLOAT_EQ(Env.m_fFogNear, 0.0f);
    // The far distance is kept at least 1 beyond the near one, so a near of 0 gives 1 here and the
    // fog range is never empty.
    EXPECT_FLOAT_EQ(Env.m_fFogFar, 1.0f);
}

// The search goes forward from the current hour and wraps at midnight. From 22 with hours 22 and 2
// defined the span is 24 - 22 + 2 = 4.
TEST_F(EnvTime, NextDefinedHourSpans)
{
    struct Case {
        std::vector<uint32_t> defined;
        uint32_t current, next;
        float span;
    };
    // The current hour need not be defined itself: from 12 with {6, 18} the next is 18, 6 hours
    // on. A lone defined hour is its own successor with a span of 24, not 0, which matters because
    // the blend is elapsed time over span.
    const Case cases[] = {
        {{6, 18}, 6, 18, 12.0f},   {{6, 18}, 18, 6, 12.0f}, {{6, 18}, 12, 18, 6.0f},
        {{22, 2}, 22, 2, 4.0f},    {{12}, 12, 12, 24.0f},    {{}, 12, 12, 24.0f},
        {{0, 23}, 23, 0, 1.0f},    {{0, 23}, 0, 23, 23.0f},  {{5}, 4, 5, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.current);
        Env.ClearHourRecords();
        for (uint32_t h : c.defined)
            Env.m_Pory[h].m_bDefined = 1;
        Env.m_dwCurrentPora = c.current;
        // A non-zero start, so that the last check of the loop can show that the search resets the
        // elapsed time.
        Env.m_fPoraElapsed = 3.0f;
        Env.FindNextDefinedHour();
        EXPECT_EQ(Env.m_dwNextPora, c.next);
        EXPECT_FLOAT_EQ(Env.m_fPoraSpan, c.span);
        EXPECT_FLOAT_EQ(Env.m_fPoraElapsed, 0.0f);
    }
}

TEST_F(EnvTime, ClockSteps)
{
    // `step` is the number of game hours that a single frame must add to the clock.
    struct Case {
        const char* what;
        float frameTime, multiplier;
        bool menu, asleep, poryUpdate, multiplayer;
        float step;
    };
    // Awake, the multiplier is game seconds per real second, and the open menu makes the clock ten
    // times slower. Asleep, a frame adds frame time * multiplier * 0.5 hours: 0.5 * 6 * 0.5 = 1.5,
    // with or without the menu or "PoryUpdate". Multiplayer counts with a multiplier of 1 in place
    // of the player's 6, which gives 0.5 * 1 * 0.5 = 0.25 asleep.
    const Case cases[] = {
        {"awake", 0.5f, 6.0f, false, false, true, false, 0.5f * 6.0f / 3600.0f},
        {"menu", 0.5f, 6.0f, true, false, true, false, 0.5f * 6.0f / 36000.0f},
        {"asleep", 0.5f, 6.0f, false, true, true, false, 1.5f},
        {"asleep behind the menu", 0.5f, 6.0f, true, true, true, false, 1.5f},
        {"asleep, PoryUpdate off", 0.5f, 6.0f, false, true, false, false, 1.5f},
        {"PoryUpdate off", 0.5f, 6.0f, false, false, false, false, 0.0f},
        {"negative multiplier", 0.5f, -2.0f, false, false, true, false, 0.0f},
        {"multiplayer", 0.5f, 6.0f, false, false, true, true, 0.5f / 3600.0f},
        {"multiplayer asleep", 0.5f, 6.0f, false, true, true, true, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed in each row, because the flags for menu, sleep and multiplayer are globals and
        // would otherwise carry over.
        Clean();
        // From 13:00 even the longest step ends at 14:30, so neither the stop at 6:00 nor midnight
        // interferes.
        Env.m_fPora = 13.0f;
        Env.m_dwCurrentPora = 13;
        Env.m_fPoraTimeMultiplier = c.multiplier;
        Env.m_bPoryUpdate = c.poryUpdate ? 1 : 0;
        Menu.m_bOn = c.menu ? 1 : 0;
        Player.m_bSleeping = c.asleep ? 1 : 0;
        Multi.m_bMultiOn = c.multiplayer ? 1 : 0;
        Engine.m_FrameTime = c.frameTime;
        Env.Update(0);
        // The smallest non-zero step is the menu's, about 0.000083 hours, so the tolerance still
        // tells it from a clock that stands still.
        EXPECT_NEAR(Env.m_fPora, 13.0f + c.step, 1e-5f);
        // A negative multiplier is raised to 0 by the update, so the clock cannot run backwards.
        EXPECT_GE(Env.m_fPoraTimeMultiplier, 0.0f);
        // The player's own multiplier is kept through a multiplayer game.
        if (c.multiplier > 0.0f) {
            EXPECT_FLOAT_EQ(Env.m_fPoraTimeMultiplier, c.multiplier);
        }
    }

    // Single-player speed is back once the multiplayer game is over, and a
    // save keeps the player's own multiplier.
    Clean();
    Env.m_fPora = 10.0f;
    Multi.m_bMultiOn = 1;
    RunFrames(10, 0.5f);
    // The ten frames ran at multiplayer speed, yet the saved section still holds the player's 6.
    EXPECT_FLOAT_EQ(Env.SavedSection().fPoraTimeMultiplier, 6.0f);
    Multi.m_bMultiOn = 0;
    const float before = Env.m_fPora;
    RunFrames(1, 0.5f);
    EXPECT_NEAR(Env.m_fPora - before, 0.5f * 6.0f / 3600.0f, 1e-6f);
}

TEST_F(EnvTime, TheDayRollsOverPast24)
{
    Define({0, 12});
    Env.m_fPora = 23.99f;
    Env.m_dwCurrentPora = 12;
    // 23.99 + 0.02 = 24.01, just past the limit.
    Env.m_fPoraTimeMultiplier = 0.02f * 3600.0f;   // 0.02 hours in a one-second frame
    // Two different values, so the shift of the forecast by one day can be followed: tomorrow's
    // 0.25 becomes today's and the 0.5 moves up to tomorrow.
    g_GameState.Forecast[1] = 0.25f;
    g_GameState.Forecast[2] = 0.5f;
    RunFrames(1, 1.0f);
    // 24.01 becomes exactly 0: one new day, record 0 current.
    EXPECT_FLOAT_EQ(Env.m_fPora, 0.0f);
    EXPECT_EQ(Env.m_dwDayOfYear, 1u);
    EXPECT_EQ(Env.m_dwCurrentPora, 0u);
    EXPECT_FLOAT_EQ(g_GameState.Forecast[0], 0.25f);
    EXPECT_FLOAT_EQ(g_GameState.Forecast[1], 0.5f);
    EXPECT_TRUE(Logged("Dzien #1, godzina 0"));

    // 24.0 itself does not roll over, and has no record of its own.
    Env.m_fPora = 23.5f;
    // 23.5 + 0.5 is exactly 24.0 in floating point, so this tests the limit itself: the day
    // changes just when the clock is greater than 24.
    Env.m_fPoraTimeMultiplier = 0.5f * 3600.0f;
    RunFrames(1, 1.0f);
    EXPECT_FLOAT_EQ(Env.m_fPora, 24.0f);
    EXPECT_EQ(Env.m_dwDayOfYear, 1u);
    EXPECT_TRUE(Logged("Dzien #1, godzina 24"));

    // The last day of the year: a new year with its hooks.
    Env.m_fPoraTimeMultiplier = 0.02f * 3600.0f;
    Env.m_fPora = 23.99f;
    // Days count from 0, so 182 is the last of a year of 183 days.
    Env.m_dwDayOfYear = 182;
    Env.m_dwMonth = 5;
    Env.m_dwDayInMonth = 29;
    for (float& factor : PlantMgr.m_fCropPriceFactor)
        factor = 0.5f;   // below the walk's floor: one walk lifts crops 0-9 to 0.7
    ClearStandInCalls();
    // Taken as a baseline, since the check at the end is on the increase and not on the total.
    const int months = AnimalMonthChanges();
    RunFrames(1, 1.0f);
    EXPECT_EQ(Env.m_dwYear, 1u);
    EXPECT_EQ(Env.m_dwDayOfYear, 0u);
    EXPECT_EQ(Env.m_dwMonth, 0u);
    EXPECT_FLOAT_EQ(PlantMgr.m_fCropPriceFactor[0], 0.7f);
    EXPECT_FLOAT_EQ(PlantMgr.m_fCropPriceFactor[9], 0.7f);
    // Crop 10 lies outside the walk and keeps its factor.
    EXPECT_FLOAT_EQ(PlantMgr.m_fCropPriceFactor[10], 0.5f);
    // The change of year counts as one change of month, not as an extra one.
    EXPECT_EQ(AnimalMonthChanges(), months + 1);
}

TEST_F(EnvTime, InterpolationBetweenTwoHours)
{
    // The fog values are chosen so that their midpoints break the limits: overlay 1.6, near 200
    // beyond a far of 35, and cone -0.5. Each clamp checked below therefore has something to do.
    ReadPory("pora 6\nambient 0 0 0\nskylight 0.2 0.4 0.6\nskylight_power 1\nskylight_pitch 10\n"
             "skylight_rotation 350\nfog 0 0 0\nfog_max_overlay 1.4\nfog_near 100\nfog_far 50\nfog_cone -2\n"
             "desaturate 0.5\nsun_flare_multiplier 1\nao_power 0.5\nbloom_power 1\nHDR_Add 3\n"
             "pora 18\nambient 1 0.5 0\nskylight 0.4 0.4 0.4\nskylight_power 3\nskylight_pitch 50\n"
             "skylight_rotation 10\nfog 0.5 0.5 1\nfog_max_overlay 1.8\nfog_near 300\nfog_far 20\nfog_cone 1\n"
             "desaturate 1.5\nsun_flare_multiplier 0\nao_power 1.5\nbloom_power 3\nHDR_Add 3\n");
    Env.SetHour(6);
    EXPECT_EQ(Env.m_dwNextPora, 18u);
    EXPECT_FLOAT_EQ(Env.m_fPoraSpan, 12.0f);
    EXPECT_FLOAT_EQ(Published("PoraActive"), 1.0f);

    // Halfway: 12:00 with record 6 current.
    Env.m_fPoraTimeMultiplier = 6.0f * 3600.0f;   // six hours in a one-second frame
    RunFrames(1, 1.0f);
    EXPECT_FLOAT_EQ(Env.m_fPora, 12.0f);
    // Six hours elapsed of a span of 12.
    EXPECT_FLOAT_EQ(Env.m_fPoraBlend, 0.5f);
    EXPECT_FLOAT3_NEAR(Env.m_vAmbient, 0.5f, 0.25f, 0.0f, 1e-6f);
    EXPECT_FLOAT3_NEAR(Env.m_vSkyLightColor, 0.3f, 0.4f, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(Env.m_fSkyLightPower, 2.0f);
    EXPECT_FLOAT3_NEAR(Env.m_vFogColor, 0.25f, 0.25f, 0.5f, 1e-6f);
    // Rotation 350 towards 10 goes through 360; the pitch halfway.
    EXPECT_FLOAT_EQ(Published("SkyLightRotation"), 360.0f);
    EXPECT_FLOAT_EQ(Published("SkyLightPitch"), 30.0f);
    // The expected direction is computed from the raw angles 350 and 10, so the turn through 360
    // must happen inside SkyLightDirection too. SkyLightDirectionsByHand checks that function
    // against fixed vectors.
    const vm::Float3 halfway = SkyLightDirection(10.0f, 350.0f, 50.0f, 10.0f, 0.5f);
    EXPECT_FLOAT3_NEAR(Env.m_vSkyLightDir, halfway.x, halfway.y, halfway.z, 1e-6f);
    // Clamps: FogMax at most 1, near below the previous far less 1, far at
    // least near + 1, the cone not below 0; HDRAdd is not taken from the records.
    EXPECT_FLOAT_EQ(Env.m_fFogMax, 1.0f);
    // The order matters: near is limited first, against the far distance left by the previous
    // update (101 - 1 = 100), and then far is raised to the new near + 1 = 101.
    EXPECT_FLOAT_EQ(Env.m_fFogNear, 100.0f);   // 200, but the far was 101
    EXPECT_FLOAT_EQ(Env.m_fFogFar, 101.0f);    // 35, but the near is 100
    // The midpoint of -2 and 1 is -0.5, which is raised to 0.
    EXPECT_FLOAT_EQ(Env.m_fFogCone, 0.0f);
    EXPECT_FLOAT_EQ(Env.m_fHDRAdd, 0.0f);
    EXPECT_FLOAT_EQ(Env.m_fBloomPower, 2.0f);
    // These three are read through the console's targets; each is the plain mean of its two
    // records, here (0.5 + 1.5) / 2 = 1.
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::Desaturacja), 1.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::SunFlareMultiplier), 0.5f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::AOPower), 1.0f);

    // A quarter of the way the rotation is 355; at 18:00 record 18 is current
    // with a span of 12 towards 6.
    Engine.m_FrameTime = 0.0f;
    Env.SetHour(6);
    // Three of the 12 hours is a blend of 0.25, and 350 + 0.25 * 20 = 355.
    Env.m_fPoraTimeMultiplier = 3.0f * 3600.0f;
    RunFrames(1, 1.0f);
    EXPECT_FLOAT_EQ(Published("SkyLightRotation"), 355.0f);
    // From 9:00 another nine hours lands exactly on 18:00, where the records change over.
    Env.m_fPoraTimeMultiplier = 9.0f * 3600.0f;
    RunFrames(1, 1.0f);
    EXPECT_EQ(Env.m_dwCurrentPora, 18u);
    EXPECT_EQ(Env.m_dwNextPora, 6u);
    EXPECT_FLOAT_EQ(Env.m_fPoraSpan, 12.0f);
    // The new pair starts from record 18's own angle, so the value is 10 and not the 370 that the
    // previous pair was heading for.
    EXPECT_FLOAT_EQ(Published("SkyLightRotation"), 10.0f);
}

// The live values a new environment starts with, the interpolated values
// the two-hour case above leaves out (halfway between 6:00 and 18:00), the
// desaturation under "RealisticRender", and the console's settings of the
// live values with their bounds.
TEST_F(EnvTime, LiveDefaultsTheOtherInterpolatedValuesAndConsoleBounds)
{
    // A separate object, so the defaults are read from the constructor's result and not from the
    // Env that the fixture has prepared.
    const auto fresh = std::make_unique<EEnv>();
    ReadPory("pora 6\ntree_normal_adjustment 0.2\nfog_distance_coef 1\nbloom_cone 2\nsky_fog_height 1\n"
             "sky_fog_coef 0.5\ndesaturate 0.25\nfog_far 5000\n"
             "pora 18\ntree_normal_adjustment 0.6\nfog_distance_coef 3\nbloom_cone 4\nsky_fog_height 2\n"
             "sky_fog_coef 0.9\ndesaturate 0.75\nfog_far 5000\n");
    Env.SetHour(6);
    Env.m_fPoraTimeMultiplier = 6.0f * 3600.0f;
    RunFrames(1, 1.0f);
    // Copied now because the update under "RealisticRender" writes the same target again.
    const float halfwayDesaturation = ConsoleGetTarget(EConsoleTarget::Desaturacja);
    g_Settings.RealisticRender = 1;
    Engine.m_FrameTime = 0.0f;   // the same hour again
    Env.Update(1);
    // With the setting on, the same hour gives 0.05, a tenth of the 0.5 before.
    const float realisticDesaturation = ConsoleGetTarget(EConsoleTarget::Desaturacja);
    // The settings are global, so the flag is put back at once.
    g_Settings.RealisticRender = 0;

    // Each result is copied right after its command, because the later commands and assignments
    // change the same fog fields again.
    EConsole& console = Console;
    console.SetVariable("FogMax", "1.5", 0);
    const float fogMax = Env.m_fFogMax;
    console.SetVariable("FogCone", "-2", 0);
    const float fogCone = Env.m_fFogCone;
    Env.m_fFogNear = 10.0f;
    // The bound depends on the near distance set just before: 0.5 is raised to 10 + 1 = 11.
    console.SetVariable("FogFar", "0.5", 0);
    const float fogFar = Env.m_fFogFar;
    Env.m_fFogFar = 1000.0f;
    // The mirror case: with far at 1000 the near distance is cut to 1000 - 1 = 999.
    console.SetVariable("FogNear", "2000", 0);
    const float fogNear = Env.m_fFogNear;
    // Colours given to the console are scaled like those in the file: 51 / 255 = 0.2.
    console.SetVariable("skylightg", "51", 0);
    console.SetVariable("ambient", "51 102 153", 0);

    // The table reads Env when it is built, after the console commands above. A halfway value can
    // therefore be listed directly just when none of those commands touches it; the others were
    // copied earlier.
    const struct {
        const char* what;
        float value, expected;
    } cases[] = {
        {"hour", fresh->m_fPora, 0.0f},
        {"span", fresh->m_fPoraSpan, 1.0f},
        {"multiplier", fresh->m_fPoraTimeMultiplier, 6.0f},
        {"sky-light power", fresh->m_fSkyLightPower, 1.0f},
        {"sun x", fresh->m_vSkyLightDir.x, -1.0f},
        {"sun y", fresh->m_vSkyLightDir.y, -0.5f},
        {"sun z", fresh->m_vSkyLightDir.z, 0.5f},
        {"lens flare x", fresh->m_vLensFlareDir.x, -1.0f},
        {"lens flare y", fresh->m_vLensFlareDir.y, -0.5f},
        {"lens flare z", fresh->m_vLensFlareDir.z, 0.5f},
        {"FogMax", fresh->m_fFogMax, 0.8f},
        {"FogNear", fresh->m_fFogNear, 10.0f},
        {"FogFar", fresh->m_fFogFar, 1000.0f},
        {"FogCone", fresh->m_fFogCone, 1.0f},
        {"SkyFogHeight", fresh->m_fSkyFogHeight, 1.0f},
        {"SkyFogCoef", fresh->m_fSkyFogCoef, 0.8f},
        {"HDRAdd", fresh->m_fHDRAdd, 0.0f},
        {"BloomPower", fresh->m_fBloomPower, 0.0f},
        {"BloomCone", fresh->m_fBloomCone, 0.0f},
        {"sky-light use", static_cast<float>(fresh->m_bSkyLightUse), 1.0f},
        {"PoryUpdate", static_cast<float>(fresh->m_bPoryUpdate), 1.0f},
        {"ambient kind", static_cast<float>(fresh->m_iAmbientKind), -1.0f},
        {"tree normal adjustment halfway", ConsoleGetTarget(EConsoleTarget::TreeNormalAdjustment), 0.4f},
        {"fog distance coefficient halfway", Env.m_fFogDistanceCoef, 2.0f},
        {"BloomCone halfway", Env.m_fBloomCone, 3.0f},
        {"SkyFogHeight halfway", Env.m_fSkyFogHeight, 1.5f},
        {"SkyFogCoef halfway", Env.m_fSkyFogCoef, 0.7f},
        {"desaturation halfway", halfwayDesaturation, 0.5f},
        {"desaturation, realistic", realisticDesaturation, 0.05f},
        {"FogMax 1.5", fogMax, 1.0f},
        {"FogCone -2", fogCone, 0.0f},
        {"FogFar 0.5 beyond a near of 10", fogFar, 11.0f},
        {"FogNear 2000 before a far of 1000", fogNear, 999.0f},
        {"skylightg 51", Env.m_vSkyLightColor.y, 0.2f},
        {"ambient 51 102 153: red", Env.m_vAmbient.x, 0.2f},
        {"ambient 51 102 153: blue", Env.m_vAmbient.z, 0.6f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.value, c.expected, 1e-6f) << c.what;
}

TEST_F(EnvTime, SkyLightDirectionsByHand)
{
    // Both the sine and the cosine of 45 degrees.
    const float s = std::sqrt(0.5f);
    struct Case {
        float pitch0, rotation0, pitch1, rotation1, t;
        vm::Float3 expected;
    };
    // The rows follow x = sin(rotation) * cos(pitch), y = -sin(pitch), z = cos(rotation) *
    // cos(pitch), so a positive pitch points down. For pitch 30 and rotation 180 that gives (0,
    // -0.5, -0.866). Halfway from 350 to 370 is 360, the same direction as 0.
    const Case cases[] = {
        {0, 0, 0, 0, 0.0f, {0.0f, 0.0f, 1.0f}},       {90, 0, 90, 0, 0.5f, {0.0f, -1.0f, 0.0f}},
        {0, 90, 0, 90, 0.0f, {1.0f, 0.0f, 0.0f}},     {45, 0, 45, 0, 1.0f, {0.0f, -s, s}},
        {0, 0, 0, 90, 0.5f, {s, 0.0f, s}},            {0, 0, 90, 0, 0.5f, {0.0f, -s, s}},
        {30, 180, 30, 180, 0.3f, {0.0f, -0.5f, -0.8660254f}},
        {0, 350, 0, 370, 0.5f, {0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch0 << " " << c.rotation0 << " -> " << c.pitch1 << " "
                                        << c.rotation1 << " at " << c.t);
        const vm::Float3 d = SkyLightDirection(c.pitch0, c.rotation0, c.pitch1, c.rotation1, c.t);
        EXPECT_FLOAT3_NEAR(d, c.expected.x, c.expected.y, c.expected.z, 1e-5f);
    }
}

// With "PoryUpdate" off the data flows the other way: the live values are no longer interpolated
// from the records, and each frame writes them into the current record instead.
TEST_F(EnvTime, PoryUpdateOffEditsTheCurrentRecord)
{
    Define({6, 18});
    Env.m_Pory[6].m_vFog = {0.1f, 0.2f, 0.3f};
    Env.m_Pory[6].m_fFogFar = 800.0f;
    Env.SetHour(6);
    EConsole& console = Console;
    console.SetVariable("PoryUpdate", "0", 0);
    EXPECT_EQ(Env.m_bPoryUpdate, 0);
    Env.m_fPoraTimeMultiplier = 3600.0f;
    RunFrames(1, 1.0f);
    EXPECT_FLOAT_EQ(Env.m_fPora, 6.0f);   // the clock stands still

    console.SetVariable("fogr", "128", 0);
    EXPECT_FLOAT_EQ(Env.m_vFogColor.x, 128.0f / 255.0f);
    // The command changes just the live value; the record follows with the next frame.
    EXPECT_FLOAT_EQ(Env.m_Pory[6].m_vFog.x, 0.1f);
    RunFrames(1, 1.0f);
    EXPECT_FLOAT_EQ(Env.m_vFogColor.x, 128.0f / 255.0f);   // not interpolated again
    EXPECT_FLOAT_EQ(Env.m_Pory[6].m_vFog.x, 128.0f / 255.0f);
    // Green was not edited. It keeps 0.2 because the live colour was taken from this record before
    // the updates were switched off.
    EXPECT_FLOAT_EQ(Env.m_Pory[6].m_vFog.y, 0.2f);
    console.SetVariable("FogFar", "500", 0);
    console.SetValue("SkyLightRotation", 42.0f, 0);
    RunFrames(1, 1.0f);
    EXPECT_FLOAT_EQ(Env.m_Pory[6].m_fFogFar, 500.0f);
    EXPECT_FLOAT_EQ(Env.m_Pory[6].m_fSkyLightRotation, 42.0f);

    // Asleep, the clock runs even with "PoryUpdate" off.
    Env.m_fPoraTimeMultiplier = 6.0f;
    Player.m_bSleeping = 1;
    RunFrames(1, 0.1f);
    // The sleeping rate again: 0.1 * 6 * 0.5 = 0.3 hours.
    EXPECT_NEAR(Env.m_fPora, 6.3f, 1e-5f);
}

// The steps tied to 6:00 must run once each morning, even when a sleeping frame of 1.5 hours would
// jump over that time.
TEST_F(EnvTime, TheMorningStepsRunOnceADayAlsoAsleep)
{
    Define({0, 6, 12, 18});
    struct Case {
        const char* what;
        float start, frameTime, multiplier;
        bool asleep;
    };
    // The starts differ in how the steps meet 6:00. From 22:00 at 0.5 s the clock goes 23.5, 0 (25
    // rolls over), 1.5, 3, 4.5 and hits 6.0 exactly. At 0.45 s the steps are 1.35 hours, so it
    // reaches 5.4 and would jump to 6.75. From 6:30 it must first go through midnight to the next
    // morning.
    const Case cases[] = {
        // Asleep at 0.5 s frames: 1.5 hours a frame.
        {"asleep from 5:12", 5.2f, 0.5f, 6.0f, true},
        {"asleep from 5:48", 5.8f, 0.5f, 6.0f, true},   // 7.3 without stopping at 6:00
        {"asleep from 1:00", 1.0f, 0.5f, 6.0f, true},   // 5.5 then 7.0
        {"asleep from 22:00", 22.0f, 0.5f, 6.0f, true},
        {"asleep from 22:00 at 0.45 s", 22.0f, 0.45f, 6.0f, true},
        {"asleep from 6:30", 6.5f, 0.5f, 6.0f, true},
        // Awake: three days at 0.5 s frames, five minutes of game time each.
        {"awake", 1.0f, 0.5f, 600.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clean();
        // Clean() comes first, so the hours are defined again for each row.
        Define({0, 6, 12, 18});
        Env.m_fPora = c.start;
        Env.m_fPoraTimeMultiplier = c.multiplier;
        Player.m_bSleeping = c.asleep ? 1 : 0;
        PlantMgr.m_bRefreshOrchards = 0;
        // Each morning turns an input of 2 into one unit of frozen fruit.
        g_FBMgr.Reset();
        g_FBMgr.m_ProductStock[FB_PRODUCT_FROZEN] = 0;
        g_FBMgr.m_FruitInput[0] = 2;
        Engine.m_FrameTime = c.frameTime;
        if (c.asleep) {
            int frames = 0;
            // The frame limit ends the loop if the sleeper never wakes. The longest row, from
            // 6:30, needs 16 frames.
            while (Player.m_bSleeping && frames < 100) {
                Env.Update(0);
                ++frames;
            }
            EXPECT_EQ(Player.m_bSleeping, 0);
            // The clock is set to exactly 6:00 whatever the step would have reached, and waking
            // goes with it.
            EXPECT_FLOAT_EQ(Env.m_fPora, 6.0f);
            EXPECT_EQ(AnimalDaySteps(), 1);
            EXPECT_EQ(g_FBMgr.m_ProductStock[FB_PRODUCT_FROZEN], 1u);
            EXPECT_EQ(PlantMgr.m_bRefreshOrchards, 1);
            EXPECT_TRUE(Logged("Dzien #" + std::to_string(Env.m_dwDayOfYear) + ", godzina 6"));
        } else {
            const uint32_t firstDay = Env.m_dwDayOfYear;
            // Starting at 1:00 and running until the day has changed three times passes 6:00
            // exactly three times.
            while (Env.m_dwDayOfYear < firstDay + 3) {
                // A morning uses up the input, so it is refilled before every frame; three
                // mornings then give three units.
                g_FBMgr.m_FruitInput[0] = 2;
                Env.Update(0);
            }
            EXPECT_EQ(AnimalDaySteps(), 3);
            EXPECT_EQ(g_FBMgr.m_ProductStock[FB_PRODUCT_FROZEN], 3u);
        }
    }
}

// A host's night's sleep ends at 6:00 with the game state sent to its guest.
TEST_F(EnvTime, TheHostsMorningGoesToItsGuest)
{
    Define({0, 6, 12, 18});
    multitest::HostRecords host;
    ASSERT_TRUE(host.Ready());
    Env.m_fPora = 5.2f;
    // A day other than 0, so the check on the sent record cannot pass on a field that was left
    // empty.
    Env.m_dwDayOfYear = 7;
    Player.m_bSleeping = 1;
    Engine.m_FrameTime = 0.5f;
    for (int frames = 0; Player.m_bSleeping && frames < 1000; ++frames)
        Env.Update(0);
    ASSERT_EQ(Player.m_bSleeping, 0);
    const std::vector<multitest::Bytes> sent = host.SentOfType(1, 7);
    // The game state goes out once for the morning, not once per sleeping frame. The ASSERT also
    // guards the access to sent[0] below.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(multitest::GetU32(sent[0], 4), 7u);   // day of the year
    float hour = 0.0f;
    // The hour is a float at byte 24 of the record. It is copied out bytewise because a byte
    // buffer gives no guarantee of alignment for a float.
    std::memcpy(&hour, &sent[0][24], 4);
    EXPECT_FLOAT_EQ(hour, 6.0f);
}

TEST_F(EnvTime, SetHourAndSkyTextures)
{
    Define({12});
    std::snprintf(Env.m_Pory[12].m_szTexture, PORA_TEXT_CHARS, "%s", "old.tga");
    // "Pora" 5 sets 5:00 of the same day with record 5 current though undefined.
    Env.m_dwDayOfYear = 40;
    Env.m_fPora = 17.5f;
    // Setting the hour picks the record of that very hour, defined or not, and then looks for the
    // next defined one: from 5 to 12 is a span of 7.
    Console.SetVariable("Pora", "5", 0);
    EXPECT_FLOAT_EQ(Env.m_fPora, 5.0f);
    EXPECT_EQ(Env.m_dwCurrentPora, 5u);
    EXPECT_EQ(Env.m_dwNextPora, 12u);
    EXPECT_FLOAT_EQ(Env.m_fPoraSpan, 7.0f);
    EXPECT_EQ(Env.m_dwDayOfYear, 40u);
    // "PoraActive" shows the defined flag of the current record, and hour 5 has none yet.
    EXPECT_FLOAT_EQ(Published("PoraActive"), 0.0f);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::PoraActive), 0.0f);
    // Writing the variable works in the other direction and defines the current record.
    Console.SetVariable("poraactive", "1", 0);
    EXPECT_EQ(Env.m_Pory[5].m_bDefined, 1);

    Env.SetHour(12);
    Env.SetSkyTexture("NOON");
    EXPECT_STREQ(Env.m_Pory[12].m_szTexture, "sky_noon.tga");
    // Names match in any letter case. "zachodzace" is the one whose file has no "sky_" prefix.
    // "noon" stands last so that the texture is known when the two rejected names follow.
    const struct {
        const char* name;
        const char* file;
    } skies[] = {{"cloudy", "sky_cloudy.tga"},   {"Evening", "sky_evening.tga"}, {"morning", "sky_morning.tga"},
                 {"night", "sky_night.tga"},     {"storm", "sky_storm.tga"},     {"zachodzace", "zachodzace.tga"},
                 {"noon", "sky_noon.tga"}};
    for (const auto& sky : skies) {
        Env.SetSkyTexture(sky.name);
        EXPECT_STREQ(Env.m_Pory[12].m_szTexture, sky.file) << sky.name;
    }
    Env.SetSkyTexture("");
    Env.SetSkyTexture("purple");
    // Neither the empty name nor the unknown one replaces the texture that was set before.
    EXPECT_STREQ(Env.m_Pory[12].m_szTexture, "sky_noon.tga");
    EXPECT_TRUE(Logged("Unknown sky texture!"));
}

} // namespace
