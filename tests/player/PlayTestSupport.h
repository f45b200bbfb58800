// What the play tests share: they run the game through its own window,
// input and device, press keys and move the mouse as a player does, and
// keep pictures of chosen frames. Each test program defines Frames(), the
// frames as its main loop runs them.
#pragma once

#include "platform/testing/SdlEvents.h"
#include "tests/render/frame/InputGameSupport.h"
#include "tests/world/ScreenPoint.h"

#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/input/CommandMgr.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "farm/PlantMgr.h"
#include "farm/Stations.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "core/input/Mouse.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/Screenshot.h"
#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "tests/TestSupport.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace playtest {

// Runs `count` frames as the test program's main loop runs them.
void Frames(int count);

inline void HandleMessages() { frametest::HandleMessages(std::chrono::milliseconds(15)); }

// One frame as the main loop runs it: the window's messages (waiting for
// them at most `wait`), the frame time, the engine and the game. Only the
// frames that are pictured are drawn.
inline void MainLoopFrame(std::chrono::milliseconds wait = std::chrono::milliseconds(15))
{
    frametest::HandleMessages(wait);
    ASSERT_TRUE(Engine.UpdateFrameTime());
    Engine.Update();
    MainGame.Update();
}

// `count` main-loop frames, stopping at the first fatal failure. A short
// wait keeps a long run short; the keys the test holds stay held.
inline void MainLoopFrames(int count, std::chrono::milliseconds wait = std::chrono::milliseconds(15))
{
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i)
        MainLoopFrame(wait);
}

// The game opened on the sample world at the size and fixed frame time, its
// random numbers fixed at the seed, active and focused; and closed again.
inline int32_t g_FreePlayBefore = 0;

inline void OpenSampleGame(const char* title, uint32_t seed, int width, int height, double frameTime)
{
    FixRandomSeed(seed);
    g_FreePlayBefore = g_GameState.FreePlayFlag;
    ASSERT_NO_FATAL_FAILURE(frametest::CInputGame::Open(title, width, height, frameTime, "worlds\\land.w"));
    g_Settings.GameActive = 1;
    // The offscreen window never gets the focus by itself.
    sdltest::PushFocus(true);
    HandleMessages();
}

inline void CloseSampleGame()
{
    g_GameState.FreePlayFlag = g_FreePlayBefore;
    frametest::CInputGame::Close();
    ReleaseFixedRandomSeed();
}

// The player put in the yard's gate, looking north-north-west across the
// yard, the road's power line and the hills (the start point is moved there
// and he is put on it): the view of tests that picture the far scenery.
inline void StandInTheGate()
{
    const HOBJECT start = Engine.FindObjectByName("game_start_point", false, false);
    ASSERT_NE(start, nullptr);
    const vm::Float3 gate{-2.0f, 1.8f, -13.0f};
    strOrientation look;
    InitOrientation(&look);
    SetOrientationEuler(&look, -16.2f * 3.14159265f / 180.0f, 0.0f, 0.0f);
    Engine.SetObjectTransform(start, &gate, &look, false, true);
    Player.PlaceAtStartPoint();
}

// `count` whole frames drawn, stopping at the first fatal failure: the
// workers' results (terrain, fields, grass) are taken in at drawing.
inline void DrawFrames(int count)
{
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i) {
        HandleMessages();
        ASSERT_TRUE(Engine.UpdateFrameTime());
        ASSERT_TRUE(RunFrame());
    }
}

// Draws the first frames of the start up to the world-ready one, in which
// the fields' cells are read and bound to their squares.
inline void DrawUntilWorldReady() { DrawFrames(int(STARTUP_WORLD_READY) + 1); }

// Draws frames until the screen fade of the world's start is below half,
// where the keys act (it runs down only as frames are drawn).
inline void DrawUntilFadedIn()
{
    for (int i = 0; i < 100 && Panel.m_fFadeTime > 0.5f; ++i) {
        HandleMessages();
        ASSERT_TRUE(Engine.UpdateFrameTime());
        ASSERT_TRUE(RunFrame());
    }
}

// A key held down (or let go) as the game sees it.
inline void SetKey(int scancode, int command, bool down)
{
    sdltest::PushKey(scancode, down);
    EXPECT_TRUE(frametest::HandleMessagesUntil([&] { return CommandMgr.IsCommandHeld(command) == down; }))
        << "command " << command;
}

// The left mouse button held down (or let go) as the game sees it.
inline void SetLeftMouseButton(bool down)
{
    constexpr int SDL_LEFT = 1;
    sdltest::PushMouseButton(SDL_LEFT, down);
    EXPECT_TRUE(frametest::HandleMessagesUntil([&] { return Mouse.m_State.buttons[0] == (down ? 1 : 0); }))
        << "left mouse button " << (down ? "down" : "up");
}

// A key tapped: held for a few frames, then let go.
inline void Tap(int scancode, int command, int frames = 5)
{
    SetKey(scancode, command, true);
    Frames(frames);
    SetKey(scancode, command, false);
}

// Frames until `done` holds: how many it took, -1 past the limit.
template <class Done>
int FramesUntil(int limit, Done done)
{
    for (int i = 0; i < limit; ++i) {
        if (done())
            return i;
        Frames(1);
    }
    return done() ? limit : -1;
}

// The mouse turns the player's look onto the point.
inline void TurnLookTo(const vm::Float3& target)
{
    double turn = std::atan2(target.x - Player.m_vPosition.x, target.z - Player.m_vPosition.z) - Mouse.m_State.yaw;
    while (turn > M_PI)
        turn -= 2.0 * M_PI;
    while (turn < -M_PI)
        turn += 2.0 * M_PI;
    const double perCount = 0.01 * g_Settings.MSensitivity;
    const double yawBefore = Mouse.m_State.yaw;
    sdltest::PushMouseMotion(static_cast<int>(std::lround(turn / perCount)), 0);
    EXPECT_TRUE(
        frametest::HandleMessagesUntil([&] { return Mouse.m_State.yaw != yawBefore || std::abs(turn) < perCount; }));
}

// The kind of the station the player stands at, -1 at none.
inline int32_t CurrentStationKind()
{
    int32_t kind = -1;
    return CStations::GetCurrentStation(&kind) ? kind : -1;
}

// Enter (key code 28, read by its state) pressed and held until a page opens,
// at most 10 frames, then let go. The key's state comes through the input
// layer's timer, which a busy machine may tick late: it is waited for before
// the frames that read it. The frames it took, -1 when no page opened.
constexpr int ENTER_KEY_CODE = 28;
inline int PressEnterForAPage()
{
    sdltest::PushKey(sdltest::SC_RETURN, true);
    EXPECT_TRUE(frametest::HandleMessagesUntil([] { return CommandMgr.m_KeyStates[ENTER_KEY_CODE] != 0; }));
    const int opened = FramesUntil(10, [] { return Menu.m_bOn != 0; });
    sdltest::PushKey(sdltest::SC_RETURN, false);
    HandleMessages();
    return opened;
}

// The game's log emptied, so that a test reads only the lines it caused.
inline void ClearLog() { testsupport::WriteWholeFile(plat::NativePath("!console.txt"), ""); }

// The mouse turns and tilts the player's look onto the point: yaw and pitch
// (positive looking down) of the mouse, moved and measured again until they
// stay, the mouse's counts weighed by what the last move did.
inline void LookAt(const vm::Float3& target)
{
    const double perCount = 0.01 * g_Settings.MSensitivity;
    double gain[2] = {1.0, 1.0};
    for (int i = 0; i < 6; ++i) {
        const vm::Float3 eye = g_Camera.vPosition;
        double yaw = std::atan2(target.x - eye.x, target.z - eye.z) - Mouse.m_State.yaw;
        while (yaw > M_PI)
            yaw -= 2.0 * M_PI;
        while (yaw < -M_PI)
            yaw += 2.0 * M_PI;
        const double pitch = -std::atan2(target.y - eye.y, HorizontalDistance(target, eye)) - Mouse.m_State.pitch;
        const int dx = static_cast<int>(std::lround(yaw / (perCount * gain[0])));
        const int dy = static_cast<int>(std::lround(pitch / (perCount * gain[1])));
        if (std::abs(dx) < 1 && std::abs(dy) < 1)
            return;
        const double yawBefore = Mouse.m_State.yaw, pitchBefore = Mouse.m_State.pitch;
        sdltest::PushMouseMotion(dx, dy);
        EXPECT_TRUE(frametest::HandleMessagesUntil(
            [&] { return Mouse.m_State.yaw != yawBefore || Mouse.m_State.pitch != pitchBefore; }));
        Frames(2);
        if (dx != 0 && Mouse.m_State.yaw != yawBefore)
            gain[0] = (Mouse.m_State.yaw - yawBefore) / (dx * perCount);
        if (dy != 0 && Mouse.m_State.pitch != pitchBefore)
            gain[1] = (Mouse.m_State.pitch - pitchBefore) / (dy * perCount);
    }
}

// The hero on foot at the point (teleported 1.8 above it, then half a second
// at 30 frames a second to get down on his feet), looking at the target.
inline void StandAndLook(const vm::Float3& at, const vm::Float3& target)
{
    constexpr float TELEPORT_EYE = 1.8f;
    constexpr int SETTLE_FRAMES = 15;
    vm::Float3 p{at.x, at.y + TELEPORT_EYE, at.z};
    Player.TeleportTo(&p);
    Frames(SETTLE_FRAMES);
    LookAt(target);
    Frames(2);
}

// The point of the object's model space in the world.
inline vm::Float3 ModelToWorld(HOBJECT object, const vm::Float4& local)
{
    const vm::Float3 p{local.x, local.y, local.z};
    vm::Float3 out{};
    ObjectLocalToWorld(&p, &out, object);
    return out;
}

// The middle of the object's mesh box, on the ground plane of its origin.
inline vm::Float3 BoxCentre(HOBJECT object)
{
    const vm::Float3 local{(object->vMeshMin.x + object->vMeshMax.x) * 0.5f, 0.0f,
                           (object->vMeshMin.z + object->vMeshMax.z) * 0.5f};
    vm::Float3 out = object->vPosition;
    ObjectLocalToWorld(&local, &out, object);
    return out;
}

inline vm::Float3 Along(const vm::Float3& from, const vm::Float3& direction, float distance)
{
    return vm::Float3{from.x + direction.x * distance, from.y + direction.y * distance,
                      from.z + direction.z * distance};
}

// How far `to` lies from `from` along the axis, on the ground (x and z).
inline float DistanceAlong(const vm::Float3& from, const vm::Float3& to, const vm::Float3& axis)
{
    return (to.x - from.x) * axis.x + (to.z - from.z) * axis.z;
}

// Stands the vehicle at the point with the orientation. A vehicle with a
// drawbar body gets its drawbar made again there, as a teleport does:
// placing moves the chassis alone.
inline void PlaceVehicle(HOBJECT vehicle, vm::Float3 at, const strOrientation& o)
{
    Physics.PlaceTruck(&at, vehicle, &o);
    strTruck* t = vehicle->hTruck;
    if (t && t->btZaczep) {
        Physics.DeleteZaczep(vehicle);
        Physics.CreateZaczep(const_cast<strVehicleDsc*>(t->pDsc), vehicle);
    }
}

// On the farm's yard, whose ground is at height 0.
inline void PlaceOnYard(HOBJECT vehicle, vm::Float3 at, const strOrientation& o)
{
    at.y = 0.05f;
    PlaceVehicle(vehicle, at, o);
}

// On the terrain under the point.
inline void Place(HOBJECT vehicle, vm::Float3 at, const strOrientation& o)
{
    at.y = 20.0f;
    EPlantMgr::ProjectToGround(&at);
    at.y += 0.05f;
    PlaceVehicle(vehicle, at, o);
}

// The tractor facing north with the trailer behind it, its drawbar's eye 0.5 m
// behind the tractor's hook, the trailer's box centred on `trailerAt`.
inline void StandInLine(HOBJECT tractor, HOBJECT trailer, const vm::Float3& trailerAt)
{
    strOrientation north;
    const vm::Float3 forward{0.0f, 0.0f, 1.0f};
    SetOrientationDirection(&forward, &north);
    strTruck& t = *tractor->hTruck;
    strTruck& g = *trailer->hTruck;
    const vm::Float3 centre{(trailer->vMeshMin.x + trailer->vMeshMax.x) * 0.5f, 0.0f,
                            (trailer->vMeshMin.z + trailer->vMeshMax.z) * 0.5f};
    const float reach = g.m_vZaczepSocket.z - g.m_vSocketPrzyczepy.z + g.m_vSocketTraktora.z;
    const vm::Float3 trailerOrigin{trailerAt.x - centre.x, 0.0f, trailerAt.z - centre.z};
    PlaceOnYard(trailer, trailerOrigin, north);
    // The tractor's hook (in its own space) stands 0.5 m ahead of the drawbar's eye.
    const vm::Float3 eye = Along(trailerOrigin, forward, reach);
    PlaceOnYard(tractor, {eye.x - t.Hak.vLocal.x, 0.0f, eye.z + 0.5f - t.Hak.vLocal.z}, north);
}

// On foot by the vehicle, looking at it, E held until the climb in starts,
// then until the player sits in it. The game refuses getting in during the
// world's first frames and for a while after getting out, and a test may
// come here in either.
inline void HoldEnterUntilIn(HOBJECT vehicle)
{
    constexpr int ENTER = 18;
    constexpr int REFUSED_FRAMES = 150;   // past the world's first frames and the wait after getting out
    TurnLookTo(vehicle->vPosition);
    Frames(3);
    SetKey(sdltest::SC_E, ENTER, true);
    const int started = FramesUntil(REFUSED_FRAMES, [] { return Player.m_bTransition == 1 || Player.m_bJazda == 1; });
    SetKey(sdltest::SC_E, ENTER, false);
    ASSERT_GE(started, 0) << "the player, at " << Player.m_vPosition.x << ", " << Player.m_vPosition.z
                          << ", never began to climb into " << vehicle->szName;
    ASSERT_GE(FramesUntil(400, [] { return Player.m_bJazda == 1; }), 0);
    ASSERT_EQ(Player.m_hObject, vehicle);
}

// Put beside the vehicle's left door, E climbs in: the player sits in it.
inline void ClimbInto(HOBJECT vehicle)
{
    vm::Float3 door = Along(vehicle->vPosition, vehicle->Orientation.vRight, -2.2f);
    door.y += 1.8f;
    Player.TeleportTo(&door);
    Frames(3);
    HoldEnterUntilIn(vehicle);
}

// E, stopped: the player climbs out.
inline void ClimbOut()
{
    constexpr int ENTER = 18;
    SetKey(sdltest::SC_E, ENTER, true);
    Frames(10);
    SetKey(sdltest::SC_E, ENTER, false);
    ASSERT_GE(FramesUntil(400, [] { return Player.m_bJazda == 0 && !Player.m_bTransition; }), 0);
}

// C until the camera is in the mode (3: the far chase view from behind).
inline void CameraMode(uint32_t mode)
{
    constexpr int CAMERA = 16;
    for (int i = 0; i < 8 && Player.m_dwCameraMode != mode; ++i) {
        const uint32_t before = Player.m_dwCameraMode;
        Tap(sdltest::SC_C, CAMERA, 2);
        ASSERT_NE(Player.m_dwCameraMode, before);
        Frames(2);
    }
    ASSERT_EQ(Player.m_dwCameraMode, mode);
}

struct Picture {
    std::vector<uint8_t> rgba;
    int w = 0;
    int h = 0;
};

// Draws one whole frame (on a new frame time, or on the last one again),
// keeps its picture and writes it as a PNG. The HUD (the world's fade-in,
// hints and notices) stays off the picture unless `withHud` asks for it.
inline Picture Shoot(const std::string& path, bool newFrameTime = true, bool withHud = false)
{
    HandleMessages();
    if (newFrameTime) {
        EXPECT_TRUE(Engine.UpdateFrameTime());
    }
    const uint8_t hud = g_Settings.DrawHUD;
    g_Settings.DrawHUD = withHud ? 1 : 0;
    EXPECT_TRUE(RunFrame());
    g_Settings.DrawHUD = hud;
    Picture picture;
    EXPECT_TRUE(plat::gpu::ReadBackBuffer(&picture.rgba, &picture.w, &picture.h));
    EXPECT_TRUE(plat::gpu::SaveScreenshot(path.c_str())) << path;
    return picture;
}

// Pixels of rows firstRow and below whose colour differs by more than
// `threshold` in some channel; pictures of different sizes differ whole.
inline size_t DifferingPixels(const Picture& a, const Picture& b, int threshold, int firstRow = 0)
{
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty())
        return a.rgba.size() / 4;
    size_t differing = 0;
    for (int y = firstRow; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            const size_t p = (static_cast<size_t>(y) * static_cast<size_t>(a.w) + static_cast<size_t>(x)) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.rgba[p + c]) - int(b.rgba[p + c])) > threshold) {
                    ++differing;
                    break;
                }
        }
    return differing;
}

// A box of the picture around world points (grown by a margin of 4 pixels,
// inside the picture), and the pixels in it that differ between two pictures
// of that size by more than 24 in a colour.
struct ScreenBox {
    ScreenBox(int width, int height) : w(width), h(height), x0(width), y0(height) {}
    void Add(const vm::Float3& p)
    {
        float x = 0.0f, y = 0.0f;
        if (!worldtest::ScreenPoint(p, w, h, &x, &y))
            return;
        x0 = std::max(0, std::min(x0, int(x) - 4));
        y0 = std::max(0, std::min(y0, int(y) - 4));
        x1 = std::min(w - 1, std::max(x1, int(x) + 4));
        y1 = std::min(h - 1, std::max(y1, int(y) + 4));
    }
    // The corners of the object's mesh box.
    void AddCorners(HOBJECT object)
    {
        if (!object)
            return;
        for (int i = 0; i < 8; ++i) {
            const vm::Float3 local{(i & 1) ? object->vMeshMax.x : object->vMeshMin.x,
                                   (i & 2) ? object->vMeshMax.y : object->vMeshMin.y,
                                   (i & 4) ? object->vMeshMax.z : object->vMeshMin.z};
            vm::Float3 out = object->vPosition;
            ObjectLocalToWorld(&local, &out, object);
            Add(out);
        }
    }
    size_t Area() const { return x0 <= x1 && y0 <= y1 ? size_t(x1 - x0 + 1) * size_t(y1 - y0 + 1) : 0; }
    size_t Differing(const Picture& a, const Picture& b) const
    {
        size_t n = 0;
        if (a.rgba.size() != size_t(w) * size_t(h) * 4 || b.rgba.size() != a.rgba.size())
            return n;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const size_t p = (size_t(y) * size_t(w) + size_t(x)) * 4;
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(a.rgba[p + c]) - int(b.rgba[p + c])) > 24) {
                        ++n;
                        break;
                    }
            }
        return n;
    }

    int w, h;
    int x0, y0, x1 = 0, y1 = 0;
};

} // namespace playtest
