// The weather station the player can buy: a base, a mast, cups that spin
// with the weather and a vane that turns slowly to a random wind direction,
// standing at the world's marker "meteo".
#include "player/Player.h"

#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectOps.h"
#include "environment/Env.h"
#include "player/PlayerVectors.h"
#include "render/frame/Camera.h"

#include <cmath>
#include <cstdio>

namespace {

using playervectors::RandomUnit;

constexpr float TWO_PI = 6.2831853f;
constexpr float VANE_SPEED = 0.4f;         // radians a second
// Kept as a plain distance; UpdateMeteoStation compares squares, so the limit it tests is 180 *
// 180 = 32400 and no square root is needed.
constexpr float NEAR_CAMERA = 180.0f;
constexpr char BASE_FILE[] = "prefabs\\world\\buildings\\meteo_ground_upg2_nocenter.X";
constexpr char MAST_FILE[] = "prefabs\\world\\buildings\\meteo_nocenter.X";
constexpr char VANE_FILE[] = "prefabs\\world\\buildings\\meteo_direction_nocenter.X";
constexpr char CUPS_FILE[] = "prefabs\\world\\buildings\\meteo_speed_nocenter.X";

float RandomAngle() { return RandomUnit() * TWO_PI; }
// RandomUnit at 0.5 gives 45 seconds between two wind directions.
float RandomVaneTime() { return 30.0f + RandomUnit() * 30.0f; }

// A part turned by the angle about the world's up axis at the mast's socket.
void PlaceAtSocket(HOBJECT mast, HOBJECT part, const char* socket, float angle)
{
    vm::Float3 position;
    // Without the part or the socket nothing moves: the part keeps the transform it already had.
    if (!part || !GetObjectSocket(mast, socket, &position, nullptr))
        return;
    strOrientation turn;
    SetOrientationEuler(&turn, angle, 0.0f, 0.0f);
    Engine.SetObjectTransform(part, &position, &turn, false, true);
}

} // namespace

void CreateMeteoStation()
{
    HOBJECT marker = Engine.FindObjectByName("meteo", false, false);
    if (!marker) {
        Console.Print("FAILED: CreateMeteoStation cannot find marker \"meteo\"");
        return;
    }
    CPlayer& p = Player;
    // The mast's handle doubles as the mark that the station stands, so a second call adds no
    // second set of parts.
    if (p.m_hMeteoMast)
        return;
    const vm::Float3 position = marker->vPosition;
    const strOrientation orientation = marker->Orientation;
    auto add = [&](const char* file, uint32_t flags) {
        HOBJECT part = Engine.AddObjectFromFile(OBJECT_MESH, file, flags, 0, &position, nullptr, &orientation);
        if (part)
            Engine.SetObjectTransform(part, &position, &orientation, false, true);
        return part;
    };
    // The base's handle is dropped because nothing here moves it again; the other three are kept
    // for UpdateMeteoStation.
    add(BASE_FILE, 13);
    p.m_hMeteoMast = add(MAST_FILE, 13);
    p.m_hMeteoVane = add(VANE_FILE, 1);
    p.m_hMeteoCups = add(CUPS_FILE, 1);

    p.m_fMeteoVaneTarget = RandomAngle();
    p.m_fMeteoVaneAngle = RandomAngle();
    p.m_fMeteoVaneTimer = RandomVaneTime();
    p.m_fMeteoCupAngle = 0.0f;

    char text[128];
    std::snprintf(text, sizeof(text), "Meteo station created at: (%.2f, %.2f, %.2f)", position.x, position.y,
                  position.z);
    Console.Print(text);
    // Forced, because the parts still stand at the marker itself: this puts cups and vane on their
    // sockets even when the camera is far away.
    p.UpdateMeteoStation(1);
}

void CPlayer::UpdateMeteoStation(uint8_t force)
{
    HOBJECT mast = m_hMeteoMast;
    if (!mast)
        return;
    // Beyond the limit neither the angles nor the timer advance, so a distant station stands still
    // and goes on from the same state later.
    if (!force) {
        const vm::Float3 eye = g_Camera.vPosition;
        const float dx = eye.x - mast->vPosition.x;
        const float dy = eye.y - mast->vPosition.y;
        const float dz = eye.z - mast->vPosition.z;
        if (dx * dx + dy * dy + dz * dz > NEAR_CAMERA * NEAR_CAMERA)
            return;
    }
    const float dt = m_fFrameTime;

    // With m_fRain at 1 the cups make one turn a second; at 0.5, a frame of 0.02 s adds about
    // 0.063 radians. The single subtraction is enough as long as one frame adds no more than a
    // full turn.
    m_fMeteoCupAngle += dt * Env.m_fRain * TWO_PI;
    if (m_fMeteoCupAngle > TWO_PI)
        m_fMeteoCupAngle -= TWO_PI;
    PlaceAtSocket(mast, m_hMeteoCups, "speed", m_fMeteoCupAngle);

    m_fMeteoVaneTimer -= dt;
    if (m_fMeteoVaneTimer <= 0.0f) {
        m_fMeteoVaneTarget = RandomAngle();
        m_fMeteoVaneTimer = RandomVaneTime();
    }
    // The turn has constant speed: from 1.0 to 3.0 radians takes 5 seconds. Within one step the
    // angle is set to the target exactly, otherwise the vane would swing back and forth around it.
    const float step = VANE_SPEED * dt;
    const float gap = m_fMeteoVaneTarget - m_fMeteoVaneAngle;
    if (std::fabs(gap) <= step)
        m_fMeteoVaneAngle = m_fMeteoVaneTarget;
    else
        m_fMeteoVaneAngle += gap > 0.0f ? step : -step;
    PlaceAtSocket(mast, m_hMeteoVane, "direction", m_fMeteoVaneAngle);
}
