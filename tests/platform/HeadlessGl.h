// A test fixture with the game window, its GL 4.5 core context and a back
// buffer, headless (SDL's offscreen driver: EGL on Mesa's llvmpipe). Platform
// log lines are captured; a test that ends with unexpected ones (GL errors
// among them) fails.
#pragma once

#include "platform/Log.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace tvtest {

inline std::vector<std::string>& PlatformLogLines()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void CapturePlatformLog(const char* line)
{
    PlatformLogLines().push_back(line);
}

inline std::string JoinedLogLines()
{
    std::string all;
    for (const std::string& line : PlatformLogLines())
        all += line + "\n";
    return all;
}

struct Rgba {
    int r, g, b, a;
};

inline Rgba PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y)
{
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

class HeadlessGlTest : public ::testing::Test {
public:
    static constexpr int WIDTH = 96;
    static constexpr int HEIGHT = 64;

    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);   // unless the runner chose one
        plat::SetPlatformLog(&CapturePlatformLog);
        s_ready = plat::CreateMainWindow({"Tillvane test", WIDTH, HEIGHT, false}) &&
                  plat::gpu::CreateBackBuffer(WIDTH, HEIGHT);
        s_startLog = JoinedLogLines();
    }

    static void TearDownTestSuite()
    {
        plat::DestroyMainWindow();
        plat::SetPlatformLog(nullptr);
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_ready) << "no headless GL 4.5 context: " << s_startLog;
        PlatformLogLines().clear();
        plat::gpu::BindBackBuffer();
    }

    void TearDown() override
    {
        EXPECT_TRUE(PlatformLogLines().empty()) << JoinedLogLines();
    }

    // The back buffer's pixels; fails the test when they cannot be read.
    static std::vector<uint8_t> ReadBack()
    {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(plat::gpu::ReadBackBuffer(&rgba, &w, &h));
        EXPECT_EQ(w, plat::gpu::BackBufferWidth());
        EXPECT_EQ(h, plat::gpu::BackBufferHeight());
        EXPECT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4);
        return rgba;
    }

    static inline bool s_ready = false;
    static inline std::string s_startLog;
};

} // namespace tvtest
