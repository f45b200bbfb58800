// A suite's running game on the sample folder, in this process on the game's
// own device, with a per-user folder of its own for saved games; frames run
// as the main loop runs them, with a fixed frame time.
#pragma once

#include "tests/render/frame/FrameTestSupport.h"

#include "core/app/WinMain.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <filesystem>
#include <string>

class CSampleGameTest : public ::testing::Test {
protected:
    static constexpr int WIDTH = 160;
    static constexpr int HEIGHT = 120;
    static constexpr double FRAME_TIME = 0.1;
    static constexpr const char* LAND = "worlds\\land.w";

    static void OpenGame(const char* title, const char* userFolderTag, double frameTime = FRAME_TIME)
    {
        s_User = testsupport::MakeTempFolder(userFolderTag);
        std::filesystem::create_directories(s_User + "/save");
        ASSERT_NO_FATAL_FAILURE(frametest::CRunningGame::Open(title, WIDTH, HEIGHT, frameTime, s_User.c_str()));
    }
    static void CloseGame()
    {
        frametest::CRunningGame::Close();
        testsupport::RemoveTree(s_User);
    }

    static void RunFrame()
    {
        ASSERT_TRUE(Engine.UpdateFrameTime());
        ::RunFrame();
    }
    static void RunFrames(int n)
    {
        for (int i = 0; i < n; ++i)
            RunFrame();
    }
    // The line stands whole in "!console.txt".
    static bool Logged(const std::string& line)
    {
        const std::string log = testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
        return ("\n" + log).find("\n" + line + "\n") != std::string::npos;
    }

    static inline std::string s_User;
};
