// Crop-dusting planes: one straight flight at 80 m across the field, the
// whole field sprayed the first time the plane passes over it.
//
// A plane starts 3000 m before its field's mesh object along the field's
// longer world extent (+x, or +z when the field is deeper than wide), flies
// at 130 m/s within 500 m of the field's mesh and 150 m/s elsewhere, climbs
// or sinks at 10 m/s towards 80 m above the ground, and leaves a smoke trail
// every 4 m over the field while the camera is near. Once the engine has
// updated the plane object more than 300 times (its frames flown) and it is
// more than 4000 m past the field, it is deleted.
#include "farm/RuchAI.h"

#include "audio/SoundMgr.h"
#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/base/TextCase.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "farm/PlantMgr.h"
#include "physics/Physics.h"
#include "render/frame/Camera.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr float PLANE_HEIGHT = 80.0f;          // above the field's mesh at the start, above the ground in flight
constexpr float PLANE_LEAD = 3000.0f;          // the start before the field's mesh
constexpr float PLANE_SCALE = 2.0f;
constexpr float PLANE_SOUND_RANGE = 600.0f;
constexpr float NEAR_FIELD = 500.0f;           // the slow speed within this of the field's mesh
constexpr float SPEED_NEAR = 130.0f;
constexpr float SPEED_FAR = 150.0f;
constexpr float CLIMB_SPEED = 10.0f;
constexpr float ROTOR_SPIN = 8.0f;             // radians a second
constexpr float ECHO_SPIN = -2.0f;
constexpr float SPRAY_STEP = 4.0f;             // metres flown between spraying checks
constexpr float SMOKE_CAMERA = 500.0f;         // the camera's reach for the smoke trail
constexpr int SMOKE_PUFFS = 6;
constexpr float SMOKE_SIDE = 8.0f;             // the trail's reach to each side of the plane
constexpr float SMOKE_BELOW = 16.0f;
constexpr int32_t FLIGHT_FRAMES = 300;         // the plane's frames flown before it may end
constexpr float FLIGHT_END = 4000.0f;          // and its distance from the field's mesh
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr uint32_t PLANE_FLAGS = OBJFLAG_DRAWABLE | OBJFLAG_NO_RAYTEST;   // no body: the ground probe sees through it
constexpr char ROTOR_SOCKET[] = "rotor";

float Flat(const vm::Float3& a, const vm::Float3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The angle kept within 0..2 pi.
float Wrap(float angle)
{
    angle = std::fmod(angle, TWO_PI);
    return angle < 0.0f ? angle + TWO_PI : angle;
}

// The object is live and still made of the file it was created from (its
// slot is not another object's by now).
bool Live(HOBJECT object, const char* file)
{
    return object && object->bActive && StrCmpNoCase(object->szFileName, file) == 0;
}

// The field-defining mesh object of the field, found by its name; the name
// is empty for a field the plant manager does not hold.
HOBJECT FindFieldMesh(int32_t field, const char** name)
{
    *name = "";
    if (field < 0 || static_cast<uint32_t>(field) >= PlantMgr.m_dwGrass.load() || field >= MAX_GRASS)
        return nullptr;
    *name = PlantMgr.m_Grass[field].szMeshes[0];
    return Engine.FindObjectByName(*name, false, false);
}

HOBJECT AddPlaneObject(const char* file, const vm::Float3& at, const strOrientation& orientation)
{
    const vm::Float3 scale{PLANE_SCALE, PLANE_SCALE, PLANE_SCALE};
    return Engine.AddObjectFromFile(OBJECT_MESH, file, PLANE_FLAGS, 0, &at, &scale, &orientation);
}

// The smoke trail's puff: a pale grey sprite drifting down, growing and
// thinning out over three seconds.
strFXDef& SmokePuff()
{
    static strFXDef def = [] {
        strFXDef d;
        InitFxDefinition(&d);
        std::snprintf(d.m_szName, sizeof(d.m_szName), "plane_smoke");
        d.m_dwType = FX_TYPE_SPRITE;
        std::snprintf(d.m_szFiles[0], FX_NAME, "fx_dym.dds");
        d.m_dwFiles = 1;
        d.m_bMove = 1;
        d.m_vPosRand = {1.0f, 1.0f, 1.0f};
        d.m_vScale = {3.0f, 3.0f, 3.0f};
        d.m_vScaleRand = {1.0f, 1.0f, 1.0f};
        d.m_vVel = {0.0f, -1.5f, 0.0f};
        d.m_vVelRand = {0.8f, 0.5f, 0.8f};
        d.m_fGrow = 2.0f;
        d.m_bSpinning = 1;
        d.m_fSpinSpeed = 20.0f;
        d.m_fSpinSpeedRand = 20.0f;
        d.m_bSpinRandom = 1;
        d.m_fLifeTime = 3.0f;
        d.m_fLifeTimeRand = 1.0f;
        d.m_fDisappearDistance = 800.0f;
        d.m_dwColors = 2;
        d.m_vColor[0] = {235.0f, 238.0f, 230.0f};
        d.m_vColor[1] = {200.0f, 204.0f, 196.0f};
        d.m_fColorTime[1] = 1.0f;
        d.m_dwAlphas = 3;
        d.m_fAlpha[0] = 0.0f;
        d.m_fAlpha[1] = 110.0f;
        d.m_fAlphaTime[1] = 0.1f;
        d.m_fAlpha[2] = 0.0f;
        d.m_fAlphaTime[2] = 1.0f;
        return d;
    }();
    return def;
}

// Six puffs spread evenly along a line across the flight, 8 m to each side
// of the plane and 16 m below it.
void EmitSmokeTrail(const strRuchAIPlane& p)
{
    strFXDef& def = SmokePuff();
    const vm::Float3 right{p.vDir.z, 0.0f, -p.vDir.x};
    for (int i = 0; i < SMOKE_PUFFS; ++i) {
        const float side = -SMOKE_SIDE + 2.0f * SMOKE_SIDE * static_cast<float>(i) / (SMOKE_PUFFS - 1);
        def.m_vPos = {p.vPos.x + right.x * side, p.vPos.y - SMOKE_BELOW, p.vPos.z + right.z * side};
        FX.AddEffect(&def, nullptr, nullptr, 0);
    }
}

} // namespace

void CRuchAI::SpawnPlane(int32_t field)
{
    int plane = 0;
    while (plane < MAX_AI_SAMOLOT && m_Planes[plane].bUsed)
        ++plane;
    if (plane >= MAX_AI_SAMOLOT) {
        LogLine("MAX_AI_SAMOLOT EXCEEDED!");
        return;
    }
    const char* name = nullptr;
    const HOBJECT mesh = FindFieldMesh(field, &name);
    if (!mesh) {
        LogStr2("Field mesh not found: ", name);
        return;
    }

    strRuchAIPlane& p = m_Planes[plane];
    p = strRuchAIPlane{};
    vm::Float3 start = mesh->vPosition;
    start.y += PLANE_HEIGHT;
    const float width = mesh->vWorldMax.x - mesh->vWorldMin.x;
    const float depth = mesh->vWorldMax.z - mesh->vWorldMin.z;
    if (depth > width) {
        p.vDir = {0.0f, 0.0f, 1.0f};
        start.z -= PLANE_LEAD;
    } else {
        p.vDir = {1.0f, 0.0f, 0.0f};
        start.x -= PLANE_LEAD;
    }
    strOrientation facing;
    InitOrientation(&facing);
    SetOrientationDirection(&p.vDir, &facing);
    p.hPlane = AddPlaneObject(RUCHAI_PLANE_MESH, start, facing);
    p.hRotor = AddPlaneObject(RUCHAI_ROTOR_MESH, start, facing);
    p.hRotorEcho = AddPlaneObject(RUCHAI_ROTOR_ECHO_MESH, start, facing);
    p.hSound = SoundMgr.StartSound3D(&start, RUCHAI_PLANE_SOUND, PLANE_SOUND_RANGE, 1, 0);
    p.iField = field;
    p.hFieldMesh = mesh;
    p.vPos = start;
    p.vLastSpray = start;
    p.bUsed = 1;
    LogInt("Samolot stworzony: ", plane);
}

void CRuchAI::UpdatePlane(int plane)
{
    if (plane < 0 || plane >= MAX_AI_SAMOLOT || !m_Planes[plane].bUsed)
        return;
    strRuchAIPlane& p = m_Planes[plane];
    const HOBJECT mesh = p.hFieldMesh;
    if (!Live(p.hPlane, RUCHAI_PLANE_MESH) || !mesh || !mesh->bActive) {
        DeletePlane(plane);
        return;
    }
    const float dt = Engine.m_FrameTime;

    // 1. Towards 80 m above the ground.
    vm::Float3 ground{};
    p.iClimb = 0;
    if (Physics.ProbeGround(&p.vPos, &ground))
        p.iClimb = p.vPos.y - ground.y < PLANE_HEIGHT ? 1 : -1;

    // 2. Along the flight line, slower near the field.
    const float speed = Flat(p.vPos, mesh->vPosition) <= NEAR_FIELD ? SPEED_NEAR : SPEED_FAR;
    const vm::Float3 velocity{p.vDir.x * speed, CLIMB_SPEED * static_cast<float>(p.iClimb), p.vDir.z * speed};
    p.vPos.x += velocity.x * dt;
    p.vPos.z += velocity.z * dt;
    p.vPos.y += velocity.y * dt;
    strOrientation facing;
    InitOrientation(&facing);
    SetOrientationDirection(&velocity, &facing);
    Engine.SetObjectTransform(p.hPlane, &p.vPos, &facing, false, false);

    // 3. The propeller and its blur turn about the flight axis at the nose.
    p.fRotorAngle = Wrap(p.fRotorAngle + ROTOR_SPIN * dt);
    p.fEchoAngle = Wrap(p.fEchoAngle + ECHO_SPIN * dt);
    vm::Float3 hub = p.vPos;
    if (!GetObjectSocket(p.hPlane, ROTOR_SOCKET, &hub, nullptr)) {
        hub = p.vPos;
        LogLine("FAILED to find socket \"rotor\" from plane!");
    }
    const struct {
        HOBJECT object;
        const char* file;
        float angle;
    } rotors[] = {{p.hRotor, RUCHAI_ROTOR_MESH, p.fRotorAngle}, {p.hRotorEcho, RUCHAI_ROTOR_ECHO_MESH, p.fEchoAngle}};
    for (const auto& r : rotors) {
        if (!Live(r.object, r.file))
            continue;
        strOrientation turned;
        CopyOrientation(&turned, &facing);
        RotateOrientationAxis(&facing.vForward, &turned, r.angle);
        Engine.SetObjectTransform(r.object, &hub, &turned, false, false);
    }
    if (p.hSound)
        SoundMgr.SetSoundPosition(&p.vPos, p.hSound);

    // 4. Over the field: the whole field sprayed the first time, smoke
    // every 4 m.
    if (PlantMgr.IsPointOnField(static_cast<uint32_t>(p.iField), p.vPos) && Flat(p.vPos, p.vLastSpray) > SPRAY_STEP) {
        p.vLastSpray = p.vPos;
        if (!p.bSprayed) {
            PlantMgr.QueueToolWork(WK_WHOLE_FIELD | WK_SPRAY, static_cast<uint8_t>(p.iField), &p.vPos, &p.vPos,
                                   &p.vDir, 0, 1);
            p.bSprayed = 1;
        }
        const vm::Float3 camera = g_Camera.vPosition;
        const float dx = camera.x - p.vPos.x, dy = camera.y - p.vPos.y, dz = camera.z - p.vPos.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= SMOKE_CAMERA)
            EmitSmokeTrail(p);
    }

    // 5. Far beyond the field after its frames flown.
    if (p.hPlane->iUpdateCounter > FLIGHT_FRAMES && Flat(p.vPos, mesh->vPosition) > FLIGHT_END)
        DeletePlane(plane);
}

void CRuchAI::DeletePlane(int plane)
{
    if (plane < 0 || plane >= MAX_AI_SAMOLOT || !m_Planes[plane].bUsed)
        return;
    strRuchAIPlane& p = m_Planes[plane];
    if (Live(p.hPlane, RUCHAI_PLANE_MESH))
        Engine.DeleteObject(p.hPlane);
    if (Live(p.hRotor, RUCHAI_ROTOR_MESH))
        Engine.DeleteObject(p.hRotor);
    if (Live(p.hRotorEcho, RUCHAI_ROTOR_ECHO_MESH))
        Engine.DeleteObject(p.hRotorEcho);
    // The sound manager takes the audio lock around each of these itself.
    if (p.hSound) {
        SoundMgr.StopSound(p.hSound);
        SoundMgr.DeleteSound(p.hSound);
    }
    LogLine("Samolot skasowany");
    p = strRuchAIPlane{};
}

void CRuchAI::DeleteAllPlanes()
{
    for (int plane = 0; plane < MAX_AI_SAMOLOT; ++plane)
        DeletePlane(plane);
}

void CRuchAI::FinishPlane(int plane)
{
    if (plane < 0 || plane >= MAX_AI_SAMOLOT || !m_Planes[plane].bUsed)
        return;
    strRuchAIPlane& p = m_Planes[plane];
    PlantMgr.QueueToolWork(WK_WHOLE_FIELD | WK_SPRAY, static_cast<uint8_t>(p.iField), &p.vPos, &p.vPos, &p.vDir, 0, 1);
    DeletePlane(plane);
}
