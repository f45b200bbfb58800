// Shared by the tests that draw whole frames on the game's own device: the
// main window and the device made as the game's start makes them (on the
// headless driver the test programs default to), and a world loaded and
// running with the menu, the console and a pending join out of the way.
#pragma once

#include "core/actions/ActionContext.h"
#include "core/app/App.h"
#include "core/app/Automation.h"
#include "core/base/Orientation.h"
#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/window/Window.h"
#include "render/Renderer.h"
#include "render/device/D3DMain.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "render/frame/SkyProjector.h"
#include "render/meshes/MeshMgr.h"
#include "render/post/PostProcess.h"
#include "render/textures/TextureScan.h"
#include "ui/Menu.h"
#include "world/Dialogs.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace frametest {

// A windowed device in a main window of the given size. The engine settings
// and the per-user folder are kept aside until Close sets them back;
// the folder stays empty meanwhile, so nothing reaches a per-user file.
// Call Open as ASSERT_NO_FATAL_FAILURE(CFrameDevice::Open(...)).
class CFrameDevice {
public:
    static void Open(const char* title, int width, int height)
    {
        s_SavedSettings = g_Settings;
        std::memcpy(s_SavedUserFolder, g_UserFolder, sizeof(g_UserFolder));
        g_UserFolder[0] = 0;
        g_Settings.Windowed = 1;
        ASSERT_TRUE(plat::CreateMainWindow({title, width, height, false}));
        ASSERT_EQ(D3DMain::CreateDevice(), G_OK);
    }

    static void Close()
    {
        D3DMain::Release();
        plat::DestroyMainWindow();
        g_Settings = s_SavedSettings;
        std::memcpy(g_UserFolder, s_SavedUserFolder, sizeof(g_UserFolder));
    }

private:
    static inline strEngineSettings s_SavedSettings;
    static inline char s_SavedUserFolder[sizeof(g_UserFolder)];
};

// The game running on the device as its start makes it: the engine and the
// game object initialised, every frame taking `frameTime` seconds. Close
// leaves the world, shuts the engine down and sets everything back.
// Call Open as ASSERT_NO_FATAL_FAILURE(CRunningGame::Open(...)).
class CRunningGame {
public:
    // With `userFolder`, the game's per-user files go there until Close.
    static void Open(const char* title, int width, int height, double frameTime, const char* userFolder = nullptr)
    {
        s_SavedFrameTime = g_Automation.fixedFrameTime;
        g_Automation.fixedFrameTime = frameTime;
        ASSERT_NO_FATAL_FAILURE(CFrameDevice::Open(title, width, height));
        if (userFolder)
            std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", userFolder);
        Engine.Init();
        MainGame.Init();
    }

    static void Close()
    {
        if (Engine.m_bWorldLoaded)
            StartWorld(&Engine, "*");
        if (Engine.m_bInitialised)
            Engine.Shutdown();
        // The engine's start registered the game folder's textures; in the
        // game they go with the renderer at the process's end. A later test
        // that writes a texture of the same name into the folder's root
        // must get its own picture.
        Renderer.FreeTextureDescriptions();
        Menu.m_bOn = 0;
        MainGame.m_bInitialised = 0;
        MainGame.m_StartupFrames = 0;
        Engine.m_bWorldReady = 0;
        Engine.m_WorldToStart[0] = 0;
        CFrameDevice::Close();
        g_Automation.fixedFrameTime = s_SavedFrameTime;
    }

    // A world started as the game starts one, its game running.
    static void Start(const char* world)
    {
        ASSERT_TRUE(StartWorld(&Engine, world));
        g_Settings.GameActive = 1;
    }
    // Frames as the main loop runs them, without drawing.
    static void RunFrames(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(Engine.UpdateFrameTime());
            Engine.Update();
            MainGame.Update();
        }
    }

private:
    static inline double s_SavedFrameTime = 0.0;
};

// The frame device with what a world's scene needs on it, as after the
// engine's start and a world start: the game's effects, the game folder's
// texture descriptions (scripts read when the leaf picture is not yet known
// as alpha-tested), the renderer's world resources and, when asked,
// post-processing's. Close releases them all and the device.
class CSceneDevice {
public:
    static void Open(const char* title, int width, int height, bool postProcessing)
    {
        ASSERT_NO_FATAL_FAILURE(CFrameDevice::Open(title, width, height));
        EffectMgr.SetDevice(g_pDevice);
        EffectMgr.Init();
        const char* const leafPicture = "hedge_leaves.dds";
        if (!Renderer.FindTextureDescription(leafPicture))
            Renderer.ScanTextureFolder(".");
        const strTextureDesc* leaves = Renderer.FindTextureDescription(leafPicture);
        if (leaves && !leaves->transparent)
            Renderer.ReadTextureScripts();
        Renderer.Create();
        if (postProcessing)
            PostProcess.CreateResources();
    }

    static void Close()
    {
        Engine.DeleteAllObjects();
        PostProcess.Release();
        Renderer.ReleaseTextures();
        Renderer.ReleaseTempCB();
        MeshMgr.ReleaseAll();
        ESkyProjector::Release();
        EffectMgr.Release();
        EffectMgr.SetDevice(nullptr);
        CFrameDevice::Close();
    }
};

// The camera at `eye` looking along `forward`, up being +y.
inline void LookFrom(const vm::Float3& eye, const vm::Float3& forward)
{
    strOrientation orientation;
    InitOrientation(&orientation);
    const vm::Float3 up{0.0f, 1.0f, 0.0f};
    SetOrientationLookTo(&forward, &up, &orientation);
    SetCameraPosition(&eye);
    SetCameraTransform(&orientation);
}

// One frame of the scene seen from `eye` along `forward`, drawn as the
// game's frame draws it: the engine's object update (visibility, finishing),
// the renderer's update (draw lists, scene constants), the sun's place on the
// screen and the render sequence.
inline void DrawFrom(const vm::Float3& eye, const vm::Float3& forward)
{
    LookFrom(eye, forward);
    g_ActionContext.bVisibilityRefresh = 1;
    Engine.UpdateObjects();
    Renderer.Update();
    PostProcess.UpdateSunScreenPosition();
    D3DMain::Render();
}

// Console values set for a test suite and set back afterwards.
class CConsoleValues {
public:
    void Set(std::initializer_list<std::pair<EConsoleTarget, float>> values)
    {
        for (const auto& [target, value] : values) {
            m_Saved.emplace_back(target, ConsoleGetTarget(target));
            ConsoleSetTarget(target, value);
        }
    }
    void Restore()
    {
        for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
            ConsoleSetTarget(it->first, it->second);
        m_Saved.clear();
    }

private:
    std::vector<std::pair<EConsoleTarget, float>> m_Saved;
};

// A world loaded, running and past its start-up frames, the menu, the
// console, a pending join and the dialogue phase out of the way, the debug
// log off. Enter in SetUp, Leave in TearDown.
class CLoadedWorld {
public:
    void Enter()
    {
        m_SavedInitialised = Engine.m_bInitialised;
        Engine.m_bInitialised = 1;
        Engine.m_bWorldLoaded = 1;
        Menu.m_bOn = 0;
        g_bPendingConnect = false;
        g_DialogState.bPhaseActive = false;
        MainGame.m_StartupFrames = 50;
        Console.m_bOpen = 0;
        g_Settings.Debug = 0;
    }

    void Leave()
    {
        Engine.m_bInitialised = m_SavedInitialised;
        Engine.m_bWorldLoaded = 0;
        Menu.m_bOn = 0;
        g_bPendingConnect = false;
        g_DialogState.bPhaseActive = false;
        MainGame.m_StartupFrames = 0;
        Console.m_bOpen = 0;
        g_Settings.Debug = 0;
    }

private:
    uint8_t m_SavedInitialised = 0;
};

} // namespace frametest
