// The engine's camera step: the forced look (and its end when either of its
// objects is deleted), the action camera's field-of-view ramp, the frame's
// motion matrices against hand-computed values, and the order of the world
// effects drawn over the lit scene with the dust's daylight hours.
#include "tests/core/objects/ObjectTestSupport.h"

#include "core/actions/ActionContext.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "environment/Dust.h"
#include "render/frame/Camera.h"
#include "world/MainGame.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The forced look overwrites an object's whole flag word with 0x80, so the tests give their
// objects a value that differs from it and can be recognised when it is given back.
constexpr uint32_t VISIBLE_FLAGS = OBJFLAG_DRAWABLE | 0x100;

// Each test changes global state (settings, camera, action context, console targets), so the
// fixture copies or clears what the tests touch, and no test depends on the one before it.
class EngineCamera : public EngineObjects {
protected:
    // The base set-up runs first, so the copies hold the state it leaves. "FOV" and CurrentFOV
    // then start equal at 1.05, the value the ramps leave from and return to.
    void SetUp() override
    {
        EngineObjects::SetUp();
        m_SavedSettings = g_Settings;
        m_SavedCamera = g_Camera;
        g_Settings.Debug = 0;
        g_Settings.FOV = 1.05f;
        g_Settings.CurrentFOV = 1.05f;
    }
    // The copies go back after the base tear-down. They also undo DrawSkeletons and DrawDust,
    // which the tests change and don't reset themselves. The flags below them lie outside both
    // copies and have to be cleared one by one.
    void TearDown() override
    {
        EngineObjects::TearDown();
        g_Settings = m_SavedSettings;
        g_Camera = m_SavedCamera;
        MainGame.m_bCameraMoveActive = 0;
        Engine.m_bScriptedCamera = 0;
        g_ActionContext.bCameraActive = 0;
        g_ActionContext.fCameraValue = 0.0f;
        ConsoleSetTarget(EConsoleTarget::WideScreen, 0.0f);
    }

    // Goes through the engine's own AddObject, so the object gets a real slot that deletion can
    // free and a later object can take. The handle may be null when the add fails.
    HOBJECT AddAt(float x, float y, float z, uint32_t flags = VISIBLE_FLAGS)
    {
        strObjectParams params;
        params.ObjectType = OBJECT_MESH;
        params.iFlags = static_cast<int32_t>(flags);
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", "models\\box.x");
        params.vPosition = {x, y, z};
        return engine().AddObject(&params);
    }

    strEngineSettings m_SavedSettings;
    strCameraBlock m_SavedCamera;
};

TEST_F(EngineCamera, ForcedLookHidesItsObjectAndGivesItsFlagsBack)
{
    HOBJECT post = AddAt(0.0f, 2.0f, 0.0f);
    HOBJECT other = AddAt(10.0f, 2.0f, 0.0f);
    HOBJECT door = AddAt(0.0f, 2.0f, 8.0f);
    ASSERT_TRUE(post && other && door);
    // Set away from "FOV" on purpose: the 1.05 expected below can then come only from
    // ForceCameraToLook resetting it.
    g_Settings.CurrentFOV = 0.6f;

    engine().ForceCameraToLook(post, door);
    EXPECT_EQ(post->dwFlags, 0x80u);
    EXPECT_EQ(post->bVisible, 0);
    EXPECT_FLOAT_EQ(g_Settings.CurrentFOV, 1.05f);
    // The camera is already at the post before any camera step has run, so the call itself places
    // it.
    EXPECT_FLOAT_EQ(g_Camera.vPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(g_Camera.vPosition.y, 2.0f);

    // The camera step looks from the post at the door, scripted, with the bars.
    engine().UpdateCamera();
    EXPECT_EQ(engine().m_bScriptedCamera, 1);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::WideScreen), 1.0f);
    // From (0, 2, 0) to (0, 2, 8) the difference is (0, 0, 8), which normalises to a forward
    // vector of (0, 0, 1).
    EXPECT_NEAR(g_Camera.vForward.z, 1.0f, 1e-5f);
    EXPECT_NEAR(g_Camera.vForward.x, 0.0f, 1e-5f);

    // Moving the look to another object gives the post its flags back.
    engine().ForceCameraToLook(other, door);
    EXPECT_EQ(post->dwFlags, VISIBLE_FLAGS);
    EXPECT_EQ(post->bVisible, 1);
    // The saved flags hold one object's value at a time, so the post must be restored before the
    // new object's flags are saved and overwritten.
    EXPECT_EQ(other->dwFlags, 0x80u);

    // A null "from" ends the look.
    engine().ForceCameraToLook(nullptr, nullptr);
    EXPECT_EQ(other->dwFlags, VISIBLE_FLAGS);
    EXPECT_EQ(engine().m_hForcedLookFrom, nullptr);
    // Ending the look restores the flags at once, but the scripted mark and the wide-screen bars
    // are checked after the next camera step.
    engine().UpdateCamera();
    EXPECT_EQ(engine().m_bScriptedCamera, 0);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::WideScreen), 0.0f);
}

// With no object to look at, the call copies the post's position once and starts no scripted
// camera. A position set afterwards must survive the camera step: x stays -5 and does not return
// to the post's 3.
TEST_F(EngineCamera, ForcedLookWithoutTargetPlacesTheCameraOnce)
{
    HOBJECT post = AddAt(3.0f, 1.0f, 4.0f);
    engine().ForceCameraToLook(post, nullptr);
    EXPECT_FLOAT_EQ(g_Camera.vPosition.z, 4.0f);
    const vm::Float3 elsewhere{-5.0f, 0.0f, 0.0f};
    SetCameraPosition(&elsewhere);
    engine().UpdateCamera();
    EXPECT_EQ(engine().m_bScriptedCamera, 0);
    EXPECT_FLOAT_EQ(g_Camera.vPosition.x, -5.0f);
}

// Runs once for each end of the look. Deleting either object must clear both handles, or a later
// call would write saved flags through a handle whose slot may already belong to another object.
TEST_F(EngineCamera, DeletingEitherObjectEndsTheLookWithoutWritingFlags)
{
    for (const bool deleteFrom : {true, false}) {
        SCOPED_TRACE(deleteFrom ? "from deleted" : "at deleted");
        HOBJECT post = AddAt(0.0f, 2.0f, 0.0f);
        HOBJECT door = AddAt(0.0f, 2.0f, 8.0f);
        engine().ForceCameraToLook(post, door);
        // Read before the deletion, so the check doesn't depend on what DeleteObject leaves in the
        // record.
        const int32_t slot = deleteFrom ? post->iSlot : door->iSlot;
        engine().DeleteObject(deleteFrom ? post : door);
        EXPECT_EQ(engine().m_hForcedLookFrom, nullptr);
        EXPECT_EQ(engine().m_hForcedLookAt, nullptr);
        EXPECT_EQ(engine().m_hObjects[slot].bActive, 0);

        // A later look restores nothing into the freed slot, which the next
        // object takes.
        HOBJECT next = AddAt(1.0f, 2.0f, 0.0f, OBJFLAG_DRAWABLE);
        // The saved flags belong to the "from" object, so its slot is the one where a late restore
        // would do harm. Slot reuse is therefore asserted for that round alone.
        if (deleteFrom) {
            ASSERT_EQ(next->iSlot, slot);
        }
        engine().ForceCameraToLook(next, nullptr);
        // The saved value must be the new object's own flags, without the 0x100 that the deleted
        // post had.
        EXPECT_EQ(engine().m_dwForcedLookSavedFlags, OBJFLAG_DRAWABLE);
        engine().ForceCameraToLook(nullptr, nullptr);
        engine().UpdateCamera();
        EXPECT_EQ(engine().m_bScriptedCamera, 0);
        engine().DeleteAllObjects();
    }
}

// A camera move of the main game counts as scripted just as a forced look does, but it leaves the
// wide-screen bars at 0.
TEST_F(EngineCamera, ScriptedCameraMoveMarksTheCamera)
{
    MainGame.m_bCameraMoveActive = 1;
    engine().UpdateCamera();
    EXPECT_EQ(engine().m_bScriptedCamera, 1);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::WideScreen), 0.0f);
}

// The field of view and the animated value move towards their targets at
// their rates while the camera is scripted (a rate of 0 jumps), never past
// them; the first frame without the scripted camera returns to "FOV".
TEST_F(EngineCamera, ActionCameraRampsTheFieldOfView)
{
    struct Case {
        float fovTarget, fovRate, frameTime;
        std::vector<float> expectedFov;   // after each scripted frame
    };
    // Each step is rate times frame time, starting from 1.05. At rate 1 and 0.1 s the value goes
    // 0.95, 0.85, and then stops at 0.8 where a full step would give 0.75. At rate 2 the step is
    // 0.2: 1.25, then 1.3 instead of 1.45.
    const Case cases[] = {
        {0.5f, 0.0f, 0.1f, {0.5f, 0.5f}},
        {0.8f, 1.0f, 0.1f, {0.95f, 0.85f, 0.8f, 0.8f}},
        {1.3f, 2.0f, 0.1f, {1.25f, 1.3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fovTarget);
        HOBJECT door = AddAt(0.0f, 0.0f, 0.0f);
        strAction action{};
        action.CameraPositioning = DefaultCameraPositioning();
        action.CameraPositioning.bOn = 1;
        action.CameraPositioning.fValues[CAMERA_FOV_TARGET] = c.fovTarget;
        action.CameraPositioning.fValues[CAMERA_FOV_RATE] = c.fovRate;
        action.CameraPositioning.fValues[CAMERA_ANIMATED_TARGET] = 2.0f;
        action.CameraPositioning.fValues[CAMERA_ANIMATED_RATE] = 0.0f;
        door->pAction = &action;
        StartActionCamera(door, &g_ActionContext);
        // The action is a local of this loop pass, so the object must not keep its address. The
        // frames below therefore run with no action on the object.
        door->pAction = nullptr;
        EXPECT_EQ(g_ActionContext.bCameraActive, 1);

        Engine.m_FrameTime = c.frameTime;
        // Set by hand, as this test never calls UpdateCamera, which would otherwise decide it.
        Engine.m_bScriptedCamera = 1;
        for (float expected : c.expectedFov) {
            UpdateActionCamera();
            EXPECT_NEAR(g_Settings.CurrentFOV, expected, 1e-5f);
            EXPECT_FLOAT_EQ(g_Camera.fFovFactor, g_Settings.CurrentFOV);
        }
        EXPECT_FLOAT_EQ(g_ActionContext.fCameraValue, 2.0f);

        Engine.m_bScriptedCamera = 0;
        // Besides checking the end of the ramp, this brings CurrentFOV back to 1.05, the start
        // value the next case's numbers rely on.
        UpdateActionCamera();
        EXPECT_FLOAT_EQ(g_Settings.CurrentFOV, 1.05f);
        EXPECT_EQ(g_ActionContext.bCameraActive, 0);
        EXPECT_FLOAT_EQ(g_ActionContext.fCameraValue, 0.0f);
        engine().DeleteAllObjects();
    }
    // TearDown doesn't reset the frame time, so the test puts it back here.
    Engine.m_FrameTime = 0.0f;
}

// With view = translation (0, 0, 10), projection = scale (2, 3, 1) and the
// object at (1, 2, 3): W x V = translation (1, 2, 13), W x V x P maps the
// origin to (2, 6, 13); the camera at (5, 0, 0) is at (4, -2, -3) in the
// object's space.
TEST_F(EngineCamera, MotionMatricesOfVisibleMeshes)
{
    HOBJECT box = AddAt(1.0f, 2.0f, 3.0f);
    HOBJECT hidden = AddAt(1.0f, 2.0f, 3.0f);
    box->bVisible = 1;
    hidden->bVisible = 0;
    // A marker value: if the pass wrote the hidden object's matrices, the 42 would be gone.
    hidden->mMotion[0].m[0][0] = 42.0f;
    vm::StoreFloat4x4(g_Camera.mView, vm::MatrixTranslation(0.0f, 0.0f, 10.0f));
    vm::StoreFloat4x4(g_Camera.mProjection, vm::MatrixScaling(2.0f, 3.0f, 1.0f));
    g_Camera.vPosition = {5.0f, 0.0f, 0.0f};

    engine().UpdateMotionMatrices();

    // Rows are written for row vectors, so the translation sits in the last row: (1, 2, 13) scaled
    // by (2, 3, 1) gives (2, 6, 13).
    const float wvp[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}, {2, 6, 13, 1}};
    const float wv[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 13, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(box->mMotion[0].m[r][c], wvp[r][c], 1e-5f) << r << c;
            // The second matrix is the transpose of the first, hence the swapped indices; the
            // third is world times view without the projection.
            EXPECT_NEAR(box->mMotion[1].m[r][c], wvp[c][r], 1e-5f) << r << c;
            EXPECT_NEAR(box->mMotion[2].m[r][c], wv[r][c], 1e-5f) << r << c;
        }
    EXPECT_NEAR(box->vLocalCamera.x, 4.0f, 1e-5f);
    EXPECT_NEAR(box->vLocalCamera.y, -2.0f, 1e-5f);
    EXPECT_NEAR(box->vLocalCamera.z, -3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(hidden->mMotion[0].m[0][0], 42.0f);
    EXPECT_FLOAT_EQ(engine().m_vFrameCamera.x, 5.0f);
    // The view moves by +10 along z, so its inverse moves by -10.
    EXPECT_NEAR(engine().m_mFrameInvView.m[3][2], -10.0f, 1e-5f);
}

TEST_F(EngineCamera, WorldEffectsInOrderWithDustInDaylight)
{
    const float savedHour = ConsoleGetTarget(EConsoleTarget::Hour);
    CDust::s_bReady = 1;   // the leaf grid exists
    const std::vector<std::string> before = {"EEnv::RenderSky", "COpady::Render"};
    const std::vector<std::string> middle = {"ERenderer::RenderTransparentSubsets", "CSlady::Render",
                                             "CFX::RenderDistortion"};
    const std::vector<std::string> after = {"SlupMgr::Render", "LensFlare::Render"};
    // Both ends of the daylight span count as day: dust is drawn at 5.0 and 20.0 but not at 4.99
    // or 20.01. The skeleton switch varies independently of the hour.
    const struct {
        float hour;
        bool skeletons;
        bool dust;
    } cases[] = {{4.99f, false, false}, {5.0f, true, true}, {12.0f, false, true}, {20.0f, false, true},
                 {20.01f, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hour);
        ConsoleSetTarget(EConsoleTarget::Hour, c.hour);
        g_Settings.DrawSkeletons = c.skeletons ? 1 : 0;
        EngineTraceList trace;
        InstallEngineTrace(&trace);
        engine().RenderWorldEffects(nullptr);
        InstallEngineTrace(nullptr);
        std::vector<std::string> expected = before;
        if (c.skeletons)
            expected.push_back("DrawObjectSkeletons");
        expected.insert(expected.end(), middle.begin(), middle.end());
        if (c.dust)
            expected.push_back("CDust::Render");
        expected.insert(expected.end(), after.begin(), after.end());
        // Compares the whole list, so an extra, missing or misplaced effect fails the case.
        EXPECT_EQ(trace, expected);
    }
    g_Settings.DrawDust = 0;
    EngineTraceList trace;
    // Noon is a time when dust was drawn above, so its absence here is due to the DrawDust switch.
    ConsoleSetTarget(EConsoleTarget::Hour, 12.0f);
    InstallEngineTrace(&trace);
    engine().RenderWorldEffects(nullptr);
    InstallEngineTrace(nullptr);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "CDust::Render"), 0);
    ConsoleSetTarget(EConsoleTarget::Hour, savedHour);
    CDust::s_bReady = 0;
}

} // namespace
