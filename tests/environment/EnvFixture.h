// The environment's tests start from a clean environment: no hour records,
// the live defaults, day 0 of year 0, no sleep, no menu, no multiplayer game,
// an empty stand-in journal and a fresh log.
#pragma once

#include "core/base/Random.h"
#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/StandInCalls.h"
#include "farm/AnimalMgr.h"
#include "environment/Env.h"
#include "multiplayer/Multi.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "tests/TestSupport.h"
#include "ui/Menu.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

class EnvFixture : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override
    {
        Clean();
        ReleaseFixedRandomSeed();
        // The hour records' sky textures are looked up without the game
        // folder's texture descriptions here: a texture not found under its
        // bare name quits the engine, which the next test must not inherit.
        Engine.m_bQuit = 0;
        Engine.m_bExitText = 0;
        Engine.m_ExitText[0] = 0;
    }

    static void Clean()
    {
        Env.ClearHourRecords();
        ResetConsoleTargets();   // also the environment's live values
        Env.m_dwDayOfYear = Env.m_dwDayInMonth = Env.m_dwMonth = Env.m_dwYear = 0;
        Player.m_bSleeping = 0;
        Menu.m_bOn = 0;
        Multi.m_bMultiOn = 0;
        Engine.m_FrameTime = 0.0f;
        g_GameState = strGameState{};
        ClearStandInCalls();
        CAnimalMgr::Reset();   // one cow of age 0: each month change ages it by one
        plat::RemoveFile("!console.txt");
    }

    // The month changes the animals saw since Clean (their cow's age), and
    // their day steps of one day each (their log lines).
    static int AnimalMonthChanges() { return CAnimalMgr::m_Cows[0].iAge; }
    static int AnimalDaySteps() { return testsupport::LoggedCount("HandleNowyDzien 1"); }

    // Reads the text as "scripts\pory.txt" would be read.
    static void ReadPory(const std::string& text)
    {
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::rewind(file);
        Env.ReadPory(file);
        std::fclose(file);
    }

    static int StandInCalls(const char* name)
    {
        int n = 0;
        for (int i = 0; i < StandInCallCount() && i < MAX_STANDIN_CALLS; ++i)
            n += std::strcmp(StandInCallName(i), name) == 0;
        return n;
    }

    static float Published(const char* name)
    {
        const strConsoleVariable* v = Console.FindVariable(name);
        return v ? v->value : -12345.0f;
    }
};

#define EXPECT_FLOAT3_NEAR(v, ex, ey, ez, tolerance) \
    do {                                             \
        EXPECT_NEAR((v).x, ex, tolerance);           \
        EXPECT_NEAR((v).y, ey, tolerance);           \
        EXPECT_NEAR((v).z, ez, tolerance);           \
    } while (0)
