// The direction pointer and the other players' name tags, through the
// drawing recorder and a fake camera: at (0, 0, -10) looking along +z, view a
// plain translation and the projection the identity, so a point at (x, y, z)
// from the camera lands at (640 + 640 x / z, 360 - 360 y / z) on the
// recorder's 1280 x 720 screen (SX 1.25, SY 0.9375).
#include "core/actions/ActionContext.h"
#include "core/objects/Object.h"
#include "multiplayer/Multi.h"
#include "render/frame/Camera.h"
#include "tests/ui/HudRecorder.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float SX = CHudRecorder::SX;
constexpr float SY = CHudRecorder::SY;
constexpr float CAMERA_Z = -10.0f;
constexpr uint32_t ARROW_COLOUR = 0xC0FFFFFFu;
// The edge margin and the arrow's half-size: 36 SX and 36 SY.
constexpr float MX = 36.0f * SX;   // 45
constexpr float MY = 36.0f * SY;   // 33.75

// A world point from its offset to the camera.
vm::Float3 FromCamera(float x, float y, float z)
{
    return {x, y, z + CAMERA_Z};
}

class PanelPointer : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Camera = g_Camera;
        g_Camera.vPosition = {0.0f, 0.0f, CAMERA_Z};
        g_Camera.vForward = {0.0f, 0.0f, 1.0f};
        g_Camera.mView = vm::IDENTITY_4X4;
        g_Camera.mView.m[3][2] = -CAMERA_Z;   // the row of the translation
        g_Camera.mProjection = vm::IDENTITY_4X4;
        g_ActionContext.bWorldStarted = 1;
        g_ActionContext.bDirectionPointerActive = 1;
        g_ActionContext.hDirectionPointer = nullptr;
        g_ActionContext.vDirectionPointer = {};
        m_Object = std::make_unique<strObject>();
        Multi.m_bMultiOn = 1;
        Multi.m_iLocalPlayer = 0;
        for (strMultiAvatar& a : Multi.m_Avatars)
            a = strMultiAvatar{};
        m_Recorder = std::make_unique<CHudRecorder>();
    }
    void TearDown() override
    {
        m_Recorder.reset();
        g_Camera = m_Camera;
        g_ActionContext.bWorldStarted = 0;
        g_ActionContext.bDirectionPointerActive = 0;
        g_ActionContext.hDirectionPointer = nullptr;
        g_ActionContext.vDirectionPointer = {};
        Multi.m_bMultiOn = 0;
        for (strMultiAvatar& a : Multi.m_Avatars)
            a = strMultiAvatar{};
        Panel.m_bTargetValid = 0;
    }
    // The pointer of one frame aimed at a fixed position.
    std::vector<strHudCall>& PointAt(const vm::Float3& target)
    {
        g_ActionContext.vDirectionPointer = target;
        m_Recorder->Clear();
        Panel.DrawDirectionPointer();
        return m_Recorder->Calls();
    }
    // One edge arrow: its picture, in the arrow colour, 2 x 36 SX by 2 x 36
    // SY, centred within a pixel of (x, y) and strictly inside the margins.
    static void ExpectArrow(const std::vector<strHudCall>& calls, const char* picture, float x, float y,
                            const std::string& what)
    {
        ASSERT_EQ(calls.size(), 1u) << what;
        const strHudCall& c = calls[0];
        EXPECT_EQ(c.kind, EHudCall::Picture) << what;
        EXPECT_EQ(c.name, picture) << what;
        EXPECT_EQ(c.colour, ARROW_COLOUR) << what;
        EXPECT_NEAR(c.right - c.left, 2.0f * MX, 0.01f) << what;
        EXPECT_NEAR(c.bottom - c.top, 2.0f * MY, 0.01f) << what;
        const float cx = (c.left + c.right) * 0.5f, cy = (c.top + c.bottom) * 0.5f;
        EXPECT_NEAR(cx, x, 1.0f) << what;
        EXPECT_NEAR(cy, y, 1.0f) << what;
    }
    static void ExpectStrictlyInside(const std::vector<strHudCall>& calls, const std::string& what)
    {
        ASSERT_EQ(calls.size(), 1u) << what;
        const float cx = (calls[0].left + calls[0].right) * 0.5f, cy = (calls[0].top + calls[0].bottom) * 0.5f;
        EXPECT_GT(cx, MX) << what;
        EXPECT_LT(cx, 1280.0f - MX) << what;
        EXPECT_GT(cy, MY) << what;
        EXPECT_LT(cy, 720.0f - MY) << what;
    }

    strCameraBlock m_Camera;
    std::unique_ptr<strObject> m_Object;
    std::unique_ptr<CHudRecorder> m_Recorder;
};

// The marker: a square of 24 SX each way around the target's projection,
// white, drawn twice; the object's position when the pointer has an object,
// otherwise the fixed position.
TEST_F(PanelPointer, MarkerOverATargetOnTheScreen)
{
    // (8, -4.5, 16) from the camera: 640 + 640 x 0.5 = 960, 360 + 360 x
    // 4.5 / 16 = 461.25; half-size 24 x 1.25 = 30 both ways.
    const vm::Float3 point = FromCamera(8.0f, -4.5f, 16.0f);
    const strHudCall marker = HudPicture("hud_waypoint3D.tga", 930.0f, 431.25f, 990.0f, 491.25f, 0xFFFFFFFFu);
    ExpectCalls(PointAt(point), {marker, marker}, "a position without object");
    EXPECT_EQ(Panel.m_bTargetValid, 1);
    EXPECT_FLOAT_EQ(Panel.m_vTarget.z, point.z);

    // An object wins over the position: straight ahead at 10 is the centre.
    m_Object->vPosition = FromCamera(0.0f, 0.0f, 10.0f);
    g_ActionContext.hDirectionPointer = m_Object.get();
    const strHudCall centre = HudPicture("hud_waypoint3D.tga", 610.0f, 330.0f, 670.0f, 390.0f, 0xFFFFFFFFu);
    ExpectCalls(PointAt(point), {centre, centre}, "the object's position");
    EXPECT_FLOAT_EQ(Panel.m_vTarget.z, 0.0f);

    // At 16 SX (x 20) the marker still shows: (-62, 0, 64) lands at
    // 640 - 640 x 62 / 64 = 20.
    g_ActionContext.hDirectionPointer = nullptr;
    const strHudCall border = HudPicture("hud_waypoint3D.tga", -10.0f, 330.0f, 50.0f, 390.0f, 0xFFFFFFFFu);
    ExpectCalls(PointAt(FromCamera(-62.0f, 0.0f, 64.0f)), {border, border}, "on the marker's border");

    // The active byte gates the object too (the tablet clears it to remove
    // a story target); before the world's game starts nothing shows.
    g_ActionContext.hDirectionPointer = m_Object.get();
    g_ActionContext.bDirectionPointerActive = 0;
    EXPECT_TRUE(PointAt(point).empty());
    EXPECT_EQ(Panel.m_bTargetValid, 0);
    g_ActionContext.bDirectionPointerActive = 1;
    g_ActionContext.bWorldStarted = 0;
    EXPECT_TRUE(PointAt(point).empty());
    EXPECT_EQ(Panel.m_bTargetValid, 0);
}

// Off the screen or behind the camera: the arrow on the line from the centre
// (640, 360) towards the projection, just inside the 45 x 33.75 margins;
// up when y < 47.25, else right when x > 1217, else down when y > 672.75,
// else left. Expected centres: where the line enters the inner area.
TEST_F(PanelPointer, EdgeArrowsJustInsideTheMargin)
{
    struct strCase {
        const char* what;
        vm::Float3 offset;   // from the camera
        const char* picture;
        float x, y;
    };
    const strCase cases[] = {
        // At (8 SX, 300 SY) = (10, 281.25): the line enters at x 45, 595 of
        // 630 along: y = 360 - 78.75 x 595 / 630 = 285.625.
        {"(8 SX, 300 SY)", {-63.0f, 14.0f, 64.0f}, "hud_waypoint_lewo.tga", 45.0f, 285.625f},
        // The top-left corner (0, 0): the top edge first, 326.25 of 360 up,
        // x = 640 - 640 x 326.25 / 360 = 60; up beats left.
        {"top-left corner", {-64.0f, 64.0f, 64.0f}, "hud_waypoint_gora.tga", 60.0f, 33.75f},
        // The top-right corner (1280, 0): x 1220 is in the right band too; up
        // is tested first.
        {"top-right corner", {64.0f, 64.0f, 64.0f}, "hud_waypoint_gora.tga", 1220.0f, 33.75f},
        {"right", {64.0f, 0.0f, 64.0f}, "hud_waypoint_prawo.tga", 1235.0f, 360.0f},
        {"below", {0.0f, -64.0f, 64.0f}, "hud_waypoint_dol.tga", 640.0f, 686.25f},
    };
    for (const strCase& c : cases) {
        const std::vector<strHudCall>& calls = PointAt(FromCamera(c.offset.x, c.offset.y, c.offset.z));
        ExpectArrow(calls, c.picture, c.x, c.y, c.what);
        ExpectStrictlyInside(calls, c.what);
        EXPECT_EQ(Panel.m_bTargetValid, 1) << c.what;
    }
}

// Behind the camera (one unit ahead is farther from the target than the
// camera): the arrow points towards a point 128 ahead along the camera's
// look slerped towards the target by t = 1 - |F.D| / 2.
TEST_F(PanelPointer, BehindTheCameraTheArrowPointsTowardsTheSlerpedLook)
{
    // At the camera: no direction (length taken as 1), t = 1 and the look
    // stays ahead: the point is the centre, no step moves it and the left
    // arrow (the last choice) sits there.
    ExpectArrow(PointAt(FromCamera(0.0f, 0.0f, 0.0f)), "hud_waypoint_lewo.tga", 640.0f, 360.0f, "at the camera");

    // (100, 40, -100): D = (0.6804, 0.2722, -0.6804), t = 0.65979; the look
    // turned towards it (world up kept) is (0.98115, 0.19096, 0.02962), the
    // point lands at (21837.5, -1960.7) and the line from the centre enters
    // the right margin at y = 360 - 65.14.
    ExpectArrow(PointAt(FromCamera(100.0f, 40.0f, -100.0f)), "hud_waypoint_prawo.tga", 1235.0f, 294.86f,
                "behind, right and up");

    // 100 degrees round to the right: t = 0.91318 turns the look 91.3
    // degrees, just past the camera's side (depth -2.94); the point, which
    // projects mirrored to the left, is taken on its own side: right.
    ExpectArrow(PointAt(FromCamera(100.0f, 0.0f, -17.632698f)), "hud_waypoint_prawo.tga", 1235.0f, 360.0f,
                "just behind on the right");
}

// Name tags of the other players: 1 m over one on foot, 4 m over one in a
// vehicle; size 12 below 40 m, 10 below 120, 8 below 400, else 7; none
// beyond 4000 m; a shadow at (+1, +1) in 0xFF202020, then the name in the
// avatar's colour, both centred.
TEST_F(PanelPointer, NameTagSizesByDistance)
{
    struct strCase {
        float distance;
        uint8_t inVehicle;
        float size;   // 0: no tag
    };
    const strCase cases[] = {{39.0f, 0, 12.0f},  {40.0f, 1, 10.0f},  {119.0f, 0, 10.0f}, {120.0f, 1, 8.0f},
                             {400.0f, 1, 7.0f},  {4000.0f, 0, 7.0f}, {4001.0f, 0, 0.0f}};
    for (const strCase& c : cases) {
        strMultiAvatar& avatar = Multi.m_Avatars[1];
        avatar.bActive = 1;
        avatar.hObject = m_Object.get();
        avatar.bInVehicle = c.inVehicle;
        std::snprintf(avatar.szName, sizeof(avatar.szName), "%s", "Ola");
        avatar.dwColor = 0xFF40C0FFu;
        // The tag straight ahead at the distance: the centre of the screen.
        avatar.vPosition = FromCamera(0.0f, c.inVehicle ? -4.0f : -1.0f, c.distance);
        m_Recorder->Clear();
        Panel.DrawNameTags();
        const std::string what = std::to_string(c.distance);
        if (c.size == 0.0f) {
            EXPECT_TRUE(m_Recorder->Calls().empty()) << what;
            continue;
        }
        ExpectCalls(m_Recorder->Calls(),
                    {HudText("Ola", 641.0f, 361.0f, 0xFF202020u, c.size, 1),
                     HudText("Ola", 640.0f, 360.0f, 0xFF40C0FFu, c.size, 1)},
                    what.c_str());
    }
}

TEST_F(PanelPointer, NameTagsSkipOwnSlotInactiveObjectlessAndBehind)
{
    for (int i = 0; i < MULTI_AVATARS; ++i) {
        strMultiAvatar& a = Multi.m_Avatars[i];
        a.bActive = 1;
        a.hObject = m_Object.get();
        std::snprintf(a.szName, sizeof(a.szName), "p%d", i);
        a.vPosition = FromCamera(0.0f, -1.0f, 20.0f);
    }
    // Slot 1 is the local player's own; slot 0 stands behind the camera;
    // slot 2, in view, still gets its tag.
    Multi.m_iLocalPlayer = 1;
    Multi.m_Avatars[0].vPosition = FromCamera(0.0f, -1.0f, -20.0f);
    Panel.DrawNameTags();
    std::vector<strHudCall>& calls = m_Recorder->Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "p2");
    EXPECT_EQ(calls[1].name, "p2");

    // Off the tag area (x 1272 > 1008 SX), inactive, without an object:
    // nothing.
    Multi.m_Avatars[0].bActive = 0;
    Multi.m_Avatars[2].vPosition = FromCamera(19.75f, -1.0f, 20.0f);
    m_Recorder->Clear();
    Panel.DrawNameTags();
    EXPECT_TRUE(calls.empty());
    Multi.m_Avatars[2].vPosition = FromCamera(0.0f, -1.0f, 20.0f);
    Multi.m_Avatars[2].hObject = nullptr;
    Panel.DrawNameTags();
    EXPECT_TRUE(calls.empty());

    // A full name field without its terminator draws the whole field.
    Multi.m_Avatars[2].hObject = m_Object.get();
    std::memset(Multi.m_Avatars[2].szName, 'n', sizeof(Multi.m_Avatars[2].szName));
    Panel.DrawNameTags();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].name, std::string(AVATAR_NAME_CHARS, 'n'));
}

} // namespace
