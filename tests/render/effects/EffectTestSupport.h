// Shared by the effect tests: the GPU fixture with the effect manager's
// device set, and helpers for the shader cache files and the log files of the
// test's game folder.
#pragma once

#include "tests/platform/GpuTestDevice.h"

#include "core/engine/Engine.h"
#include "platform/os/Os.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "tests/TestSupport.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace tvtest {

// Removes every stage cache file of "shaders\".
inline void RemoveShaderCaches()
{
    for (const char* pattern :
         {"*.cvs", "*.cps", "*.chs", "*.cds", "*.gvs", "*.gps", "*.ghs", "*.gds", "*.bvs", "*.bps", "*.bhs", "*.bds"})
        for (const plat::FolderEntry& e : plat::ListFolder("shaders", pattern))
            plat::RemoveFile(("shaders\\" + e.name).c_str());
}

inline int CountShaderCaches()
{
    int n = 0;
    for (const char* pattern : {"*.cvs", "*.cps", "*.chs", "*.cds"})
        n += static_cast<int>(plat::ListFolder("shaders", pattern).size());
    return n;
}

// Moves a file's last-write time by `seconds` from now.
inline void SetFileAge(const char* gamePath, int seconds)
{
    std::filesystem::last_write_time(plat::NativePath(gamePath),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

inline std::string GameFile(const char* gamePath)
{
    return testsupport::ReadWholeFile(plat::NativePath(gamePath));
}

using testsupport::HasLine;

class EffectFixture : public GpuDeviceFixture {
protected:
    void SetUp() override
    {
        GpuDeviceFixture::SetUp();
        plat::RemoveFile("!error.txt");
        EffectMgr.SetDevice(s_device);
    }

    void TearDown() override
    {
        EffectMgr.Release();
        EffectMgr.SetDevice(nullptr);
        Engine.m_bQuit = 0;
        Engine.m_bExitText = 0;
        Engine.m_ExitText[0] = 0;
        GpuDeviceFixture::TearDown();
    }
};

// The effect fixture as the renderer's draws need it: the game's device and
// context globals set and the game's effects made.
class GameEffectsFixture : public EffectFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EffectFixture::SetUp());
        g_pDevice = s_device;
        pImmediateContext = m_ctx;
        EffectMgr.Init();
        ASSERT_EQ(Engine.m_bQuit, 0) << Engine.m_ExitText;
    }

    void TearDown() override
    {
        g_pDevice = nullptr;
        pImmediateContext = nullptr;
        EffectFixture::TearDown();
    }
};

} // namespace tvtest
