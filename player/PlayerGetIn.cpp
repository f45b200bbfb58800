// Getting in and out: the checks that start it, the two climbing phases of
// each direction (they move only the camera; the walking body waits where the
// check left it and the vehicle stands with its door swinging), the cab door,
// and the final switches between walking and driving.
#include "player/Player.h"
#include "player/PlayerVehicleShared.h"

#include "audio/SoundMgr.h"
#include "core/base/MathUtil.h"
#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/input/Mouse.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/RayTest.h"
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "physics/vehicles/PhysicsMirror.h"
#include "physics/vehicles/PhysicsPanel.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "render/frame/Camera.h"
#include "ui/TaskNews.h"
#include "world/GameState.h"
#include "world/ObjectMgr.h"
#include "world/QuestSystem.h"
#include "world/SaveMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using namespace playervehicle;
using namespace playervectors;

constexpr int CMD_ENTER_EXIT = 18;
constexpr uint32_t RESTORE_FRAMES = 40;       // a restored driver re-enters within these
constexpr uint32_t FIRST_ENTRY_FRAME = 40;    // no entry before this engine frame
constexpr float EXIT_LOCKOUT = 2.0f;          // seconds after leaving before entering again
constexpr float RESTORED_EXIT_TIME = 5.0f;
constexpr float ENTRY_RAY_LENGTH = 4.0f;
constexpr float ENTRY_RAY_DROP = 1.5f;
constexpr float ENTRY_STEP_BACK = 1.0f;
constexpr float TASK_NEWS_TIME = 10.0f;
constexpr float ENGINE_SOUND_RANGE = 180.0f;
constexpr float MIN_FUEL = 0.01f;

constexpr float EXIT_CHECK_INTERVAL = 0.1f;
constexpr float EXIT_MAX_SPEED = 2.0f;
constexpr float EXIT_MIN_TIME_IN = 2.0f;
constexpr float EXIT_START_HEIGHT = 2.0f;
constexpr float EXIT_SIDE_MARGIN = 1.0f;
constexpr float EXIT_SIDE_SPREAD = 0.5f;
constexpr float EXIT_CLEAR_DROP = 1.0f;
// The ground must lie under the exit point within 2 m plus the vehicle's ride
// height: a driven vehicle on its wheels carries its origin a few
// millimetres over the ground, just over 2 m under the exit point.
constexpr float EXIT_GROUND_DROP = 2.0f + 0.25f;
constexpr float PARKED_BRAKE = 30000.0f;
constexpr float DIRECT_EXIT_SIDE = 4.0f;
constexpr float DIRECT_EXIT_RISE = 2.0f;
constexpr float EXIT_POINT_RISE = 1.0f;

constexpr float GROUND_EYE_HEIGHT = 1.7f;
constexpr float DOOR_SIDE_MARGIN = 0.75f;
constexpr float CLIMB_UP_RATE = 1.1f;
constexpr float CLIMB_DOWN_RATE = 1.0f;
constexpr float TO_DOOR_RATE = 1.5f;
constexpr float CLIMB_TILT_FREQUENCY = 8.0f;
constexpr float CLIMB_TILT = 0.1f;
constexpr float SEAT_TILT = -0.24f;
constexpr float STEP_SOUND_INTERVAL = 0.4f;
constexpr float SOUND_RANGE = 80.0f;
constexpr float EXIT_BELOW_CAMERA = 0.9f;
constexpr float DOOR_OPEN_RATE = 4.0f;
constexpr float DOOR_CLOSE_RATE = 5.0f;
// A phase shorter than this is over at once (its progress would divide by 0).
constexpr float MIN_PHASE_LENGTH = 1.0e-4f;

constexpr char SEAT_SOCKET[] = "kamera";
constexpr char DOOR_SOCKET[] = "in_out";
constexpr char DOOR_OPEN_SOUND[] = "sounds\\door_open.wav";
constexpr char DOOR_CLOSE_SOUND[] = "sounds\\door_close.wav";

// Half the width (x) of the object's mesh box, scaled.
float HalfWidth(HOBJECT object)
{
    return 0.5f * std::fabs((object->vMeshMax.x - object->vMeshMin.x) * object->vScale.x);
}

bool CommandDown(int command) { return CommandMgr.IsCommandHeld(command); }

bool HasFuel(HOBJECT vehicle)
{
    return vehicle->hTruck->fFuel >= MIN_FUEL && vehicle->fWear < 1.0f;
}

void PlayOnce(const char* file, const vm::Float3& at, float range)
{
    if (file && file[0])
        SoundMgr.PlaySound3DOnce(file, &at, range);
}

bool RayHits(const vm::Float3& from, const vm::Float3& to, RayFilter filter, HOBJECT excluded)
{
    strIntersectResult result;
    return Ray(from, to, filter, excluded, &result);
}

// The points of one transition frame, all taken from the vehicle.
struct strTransitionPoints {
    vm::Float3 seat{0.0f, 0.0f, 0.0f};      // the driver's eye ("kamera")
    vm::Float3 door{0.0f, 0.0f, 0.0f};      // "in_out", or beside the seat on the left
    vm::Float3 groundEye{0.0f, 0.0f, 0.0f}; // the door point at the vehicle's height + 1.7
    vm::Float3 doorEye{0.0f, 0.0f, 0.0f};   // the door point at the seat's height
    strOrientation side;                    // looking across the cab from the left door
};

// False (and logged) without a seat socket; a missing door socket is logged
// and the door point put beside the seat.
bool GetTransitionPoints(HOBJECT vehicle, strTransitionPoints* points)
{
    if (!GetObjectSocket(vehicle, SEAT_SOCKET, &points->seat, nullptr)) {
        LogStr2(vehicle->szFileName, " - brak socketa kamera");
        return false;
    }
    const vm::Float3& right = vehicle->Orientation.vRight;
    if (!GetObjectSocket(vehicle, DOOR_SOCKET, &points->door, nullptr)) {
        LogStr2(vehicle->szFileName, " - brak socketa in_out");
        const float offset = HalfWidth(vehicle) + DOOR_SIDE_MARGIN;
        points->door = points->seat;
        points->door.x -= right.x * offset;
        points->door.z -= right.z * offset;
    }
    points->groundEye = {points->door.x, vehicle->vPosition.y + GROUND_EYE_HEIGHT, points->door.z};
    points->doorEye = {points->door.x, points->seat.y, points->door.z};
    InitOrientation(&points->side);
    SetOrientationDirection(&right, &points->side);
    return true;
}

// How far along a phase of the given length the progress is, 0..1; a phase
// of no length is done.
float PhaseFraction(float progress, float length)
{
    return length > MIN_PHASE_LENGTH ? std::min(progress / length, 1.0f) : 1.0f;
}

// The seat phases' nod: one dip over the phase.
float SeatTilt(float progress, float length)
{
    return length > MIN_PHASE_LENGTH ? std::sin(progress * 2.0f * vm::PI / length) * SEAT_TILT : 0.0f;
}

// One camera frame of a transition: position, orientation, the configured
// field of view.
void SetTransitionCamera(const vm::Float3& position, const strOrientation& orientation)
{
    SetCameraPosition(&position);
    SetCameraTransform(&orientation);
    g_Settings.CurrentFOV = g_Settings.FOV;
    g_Camera.fFovFactor = g_Settings.FOV;
    UpdateProjectionMatrix();
}

// The side view tilted about its right axis by the climbing nod.
strOrientation ClimbView(const strOrientation& side, float progress)
{
    strOrientation view = side;
    const vm::Float3 axis = view.vRight;
    RotateOrientationAxis(&axis, &view, std::sin(progress * CLIMB_TILT_FREQUENCY) * CLIMB_TILT);
    return view;
}

// From one orientation towards another by t, then nodded about the right axis.
strOrientation SeatView(const strOrientation& from, const strOrientation& to, float t, float tilt)
{
    strOrientation view = from;
    SlerpOrientation(&to.qRotation, &view, t);
    const vm::Float3 axis = view.vRight;
    RotateOrientationAxis(&axis, &view, tilt);
    return view;
}

void PlayStepSoundBelow(const vm::Float3& camera)
{
    const int pick = GameRand() % 10;
    char file[64];
    std::snprintf(file, sizeof(file), "sounds\\steps\\metal%c%d.wav", pick < 5 ? 'l' : 'r', pick % 5 + 1);
    const vm::Float3 at{camera.x, camera.y - 1.0f, camera.z};
    SoundMgr.PlaySound3DOnce(file, &at, SOUND_RANGE);
}

// One frame of a climbing phase between the ground eye point and the door
// eye point (the height between them is its length): the camera moves along
// the line nodding on the side view, with a metal step every 0.4 s. Returns
// the camera point.
vm::Float3 ClimbFrame(const strTransitionPoints& points, const vm::Float3& from, const vm::Float3& to, float progress,
                      float frameTime, float* stepTimer)
{
    const float t = PhaseFraction(progress, std::fabs(points.doorEye.y - points.groundEye.y));
    vm::Float3 camera;
    LerpVector(&to, &from, &camera, t);
    SetTransitionCamera(camera, ClimbView(points.side, progress));
    *stepTimer += frameTime;
    if (*stepTimer >= STEP_SOUND_INTERVAL) {
        *stepTimer = 0.0f;
        PlayStepSoundBelow(camera);
    }
    return camera;
}

// One frame of a seat phase between the door eye point and the seat (the
// horizontal distance between them is its length): the camera moves along
// the line while the view turns from one orientation to the other, nodding.
void SeatFrame(const strTransitionPoints& points, const vm::Float3& from, const vm::Float3& to,
               const strOrientation& fromView, const strOrientation& toView, float progress)
{
    const float length = HorizontalDistance(points.door, points.seat);
    const float t = PhaseFraction(progress, length);
    vm::Float3 camera;
    LerpVector(&to, &from, &camera, t);
    SetTransitionCamera(camera, SeatView(fromView, toView, t, SeatTilt(progress, length)));
}

// Sets up the climb into (in 1) or out of (in 0) the vehicle at its first phase.
void StartTransition(CPlayer& player, HOBJECT vehicle, uint8_t in)
{
    player.m_hTransitionVehicle = vehicle;
    player.m_bTransition = 1;
    player.m_bTransitionIn = in;
    player.m_iTransitionPhase = 0;
    player.m_fTransitionProgress = 0.0f;
    player.m_fTransitionStepTimer = 0.0f;
}

// The vehicle object still stands in the table with its vehicle.
bool IsVehicle(HOBJECT object) { return object && object->bActive && object->hTruck; }

bool IsOrchard(HOBJECT vehicle)
{
    const strVehicleDsc* dsc = vehicle->hTruck->pDsc;
    return dsc && dsc->orchard;
}

HOBJECT RearPartner(HOBJECT vehicle)
{
    return IsVehicle(vehicle) ? vehicle->hTruck->hRearPartner : nullptr;
}

// One step of the cab door towards the target at the rate; the machine is
// kept awake while it moves.
void StepCabDoor(HOBJECT vehicle, bool open)
{
    if (!vehicle || !vehicle->hTruck || !vehicle->hTruck->pDsc)
        return;
    strTruck* truck = vehicle->hTruck;
    const strVehicleDsc* dsc = truck->pDsc;
    const int32_t door = dsc->door_attachment;
    if (door < 0 || door >= DSC_ATTACHMENTS)
        return;
    const float target = open ? dsc->attachment[door].door_angle : 0.0f;
    if (truck->fDoorAngle == target)
        return;
    const float step = (open ? DOOR_OPEN_RATE : DOOR_CLOSE_RATE) * Engine.m_FrameTime;
    truck->fDoorAngle = truck->fDoorAngle < target ? std::min(truck->fDoorAngle + step, target)
                                                   : std::max(truck->fDoorAngle - step, target);
    Physics.KeepMachineAwake(vehicle);
}

} // namespace

bool CPlayer::CheckGetIn()
{
    const bool restoring = SaveMgr.m_bWorldFromSave && SaveMgr.m_FramesSinceLoad < RESTORE_FRAMES;
    if (restoring && m_hVehicleToGetInto) {
        m_fTimeSinceExit = std::max(m_fTimeSinceExit, RESTORED_EXIT_TIME);
        const bool entered = m_bJazda ? false : GetIn();
        m_hVehicleToGetInto = nullptr;
        return entered;
    }
    m_hVehicleToGetInto = nullptr;
    if (m_hCarriedObject || m_fTimeSinceExit < EXIT_LOCKOUT || m_bJazda ||
        (!restoring && Engine.m_FrameNumber < FIRST_ENTRY_FRAME))
        return false;

    m_fTimeInVehicle = 0.0f;
    const vm::Float3 from = g_Camera.vPosition;
    const vm::Float3 to{from.x + g_Camera.vForward.x * ENTRY_RAY_LENGTH,
                        from.y + g_Camera.vForward.y * ENTRY_RAY_LENGTH - ENTRY_RAY_DROP,
                        from.z + g_Camera.vForward.z * ENTRY_RAY_LENGTH};
    strIntersectResult hit;
    if (!Ray(from, to, RayFilterAny, m_hObject, &hit))
        return false;
    HOBJECT vehicle = hit.hObject;
    if (!IsVehicle(vehicle))
        return false;
    const strTruck* truck = vehicle->hTruck;
    if (!truck->player_can_drive || !truck->bOwned || vehicle->bPlayerInside || vehicle->bAIVehicle)
        return false;
    m_hVehicleToGetInto = vehicle;

    if (!CommandDown(CMD_ENTER_EXIT))
        return false;
    Multi.SendWsiadz(vehicle, Multi.m_iLocalPlayer);
    StartTransition(*this, vehicle, 1);
    const vm::Float3 away = HorizontalUnit(Sub(m_vPosition, vehicle->vPosition));
    m_vPosition = Add(m_vPosition, Scale(away, ENTRY_STEP_BACK));
    Physics.WarpPlayer(&m_vPosition);
    EPhysicsMirror::Enable(vehicle);
    return true;
}

bool CPlayer::GetIn()
{
    HOBJECT vehicle = m_hVehicleToGetInto;
    if (!vehicle)
        return false;
    if (!vehicle->hTruck) {
        m_hVehicleToGetInto = nullptr;
        return false;
    }
    strTruck* truck = vehicle->hTruck;
    LogStr2("Wsiadam do ", vehicle->szName);
    m_bTransition = 0;
    m_fDriveInput = 0.0f;
    m_fSteering = 0.0f;

    if (HOBJECT trailer = truck->hRearPartner)
        Physics.AttachBaleSockets(trailer);

    Physics.m_bPlayerHidden = 1;
    Physics.WarpPlayer(&m_vPosition);
    TaskNews::s_fTimer = TASK_NEWS_TIME;

    m_hObject = vehicle;
    m_hVehicleToGetInto = nullptr;
    m_fTrailerTimer = m_fThreePointTimer = m_fFrontTimer = m_fHeaderTimer = 0.0f;
    m_fThrottlePedal = 0.0f;
    m_fBrakeInput = 0.0f;
    m_fSteeringInput = 0.0f;
    m_fExitCheckTimer = 0.0f;

    Physics.ReleaseTruckControls(vehicle);
    Physics.WakeTruck(vehicle);
    if (!truck->hDriver)
        Physics.AddDriverFigure(Multi.m_bMultiOn ? Multi.m_iLocalPlayer : 0, vehicle);
    PhysicsPanel.Enable(vehicle);

    const strVehicleDsc* dsc = truck->pDsc;
    if (dsc && HasFuel(vehicle))
        PlayOnce(dsc->engine_start_sound, vehicle->vPosition, ENGINE_SOUND_RANGE);

    m_bJazda = 1;
    if (dsc && dsc->CVT) {
        g_GameState.Cvt = 1;
        g_GameState.CvtValue = dsc->CVT2;
        g_GameState.CvtSwitch2 = 0;
    } else {
        g_GameState.Cvt = 0;
        g_GameState.CvtValue = 0;
        g_GameState.CvtSwitch2 = 0;
        if (dsc) {
            g_GameState.ManualGears = dsc->manual[0];
            g_GameState.ManualRanges = dsc->manual[1];
            g_GameState.OldManual = dsc->old_manual;
        }
    }
    g_GameState.SpeedRange = 0;

    Multi.SendWsiadz(vehicle, Multi.m_iLocalPlayer);
    QuestSystem::HandleEnter(vehicle);
    m_fRevs = 0.0f;
    Physics.SetTruckActive(vehicle, &Physics, false);

    if (truck->potatoes_harvester && truck->CmdLowerOn == 0)
        Physics.MachineCmdLowerRaise(vehicle, true);

    g_ObjectMgr.m_vLastUpdatePos.y = -9999.0f;
    Console.Print("W srodku");
    return true;
}

bool CPlayer::CheckGetOut()
{
    HOBJECT vehicle = m_hObject;
    if (!m_bJazda || !IsVehicle(vehicle))
        return false;
    m_fExitCheckTimer += m_fFrameTime;
    if (m_fExitCheckTimer < EXIT_CHECK_INTERVAL)
        return false;
    m_fExitCheckTimer = 0.0f;
    m_bExitPossible = 0;
    if (std::fabs(m_fSpeed) > EXIT_MAX_SPEED || m_fTimeInVehicle < EXIT_MIN_TIME_IN)
        return false;

    const vm::Float3 start{vehicle->vPosition.x, vehicle->vPosition.y + EXIT_START_HEIGHT, vehicle->vPosition.z};
    const vm::Float3 left = Scale(HorizontalUnit(vehicle->Orientation.vRight), -1.0f);
    const vm::Float3 ahead = HorizontalUnit(vehicle->Orientation.vForward);
    const vm::Float3 exit = Add(start, Scale(left, HalfWidth(vehicle) + EXIT_SIDE_MARGIN));
    const vm::Float3 front = Add(exit, Scale(ahead, EXIT_SIDE_SPREAD));
    const vm::Float3 back = Sub(exit, Scale(ahead, EXIT_SIDE_SPREAD));
    const vm::Float3 below{exit.x, exit.y - EXIT_CLEAR_DROP, exit.z};
    const vm::Float3 ground{exit.x, exit.y - EXIT_GROUND_DROP, exit.z};
    for (const vm::Float3* to : {&exit, &front, &back})
        if (RayHits(start, *to, RayFilterSolid, vehicle))
            return false;
    if (RayHits(exit, below, RayFilterSolid, vehicle) || !RayHits(exit, ground, RayFilterSolid, vehicle))
        return false;

    m_bExitPossible = 1;
    if (!CommandDown(CMD_ENTER_EXIT))
        return false;
    StartTransition(*this, vehicle, 0);
    StopEngineSound();
    const strVehicleDsc* dsc = vehicle->hTruck->pDsc;
    if (dsc && HasFuel(vehicle))
        PlayOnce(dsc->engine_stop_sound, vehicle->vPosition, ENGINE_SOUND_RANGE);
    return true;
}

void CPlayer::GetOut(const vm::Float3* point)
{
    if (!m_bJazda)
        return;
    m_bTransition = 0;
    // The vehicle may be gone already (deleted while the player left it).
    HOBJECT vehicle = IsVehicle(m_hObject) ? m_hObject : nullptr;
    const vm::Float3 right = vehicle ? vehicle->Orientation.vRight : m_vVehicleRight;
    const vm::Float3 exit = point ? vm::Float3{point->x, point->y + EXIT_POINT_RISE, point->z}
                                  : vm::Float3{m_vPosition.x - right.x * DIRECT_EXIT_SIDE,
                                               m_vPosition.y - right.y * DIRECT_EXIT_SIDE + DIRECT_EXIT_RISE,
                                               m_vPosition.z - right.z * DIRECT_EXIT_SIDE};

    if (vehicle)
        Physics.SetTruckActive(vehicle, &Physics, vehicle->bAIVehicle == 0);
    QuestSystem::HandleExit(vehicle);
    m_fTrailerTimer = m_fThreePointTimer = m_fFrontTimer = m_fHeaderTimer = 0.0f;
    m_fThrottlePedal = 0.0f;
    m_fBrakeInput = 0.0f;
    m_fSteeringInput = 0.0f;
    m_fExitCheckTimer = 0.0f;

    if (vehicle) {
        strTruck* truck = vehicle->hTruck;
        HOBJECT rear = RearPartner(vehicle);
        if (rear)
            Physics.DetachBaleSockets(rear);
        if (truck->CmdWorkOn)
            Physics.MachineCmdOnOff(vehicle, true);
        if (truck->CmdCtrl2On)
            Physics.MachineCmdUnload(vehicle, true);
        if (IsVehicle(rear) && rear->hTruck->CmdWorkOn)
            Physics.MachineCmdOnOff(vehicle, true);
        if (IsVehicle(rear) && rear->hTruck->CmdLowerOn)
            Physics.MachineCmdLowerRaise(vehicle, true);
        for (HOBJECT lit : {vehicle, rear}) {
            if (!lit)
                continue;
            Physics.ReverseLightsOff(lit);
            Physics.FrontLightsOff(lit);
            Physics.RearLightsOff(lit);
        }
        truck->bReverse = 0;
        truck->fThrottle = 0.0f;
        truck->fSteering = 0.0f;
        truck->fBrake = PARKED_BRAKE;
        Physics.UpdateTruckDriving(vehicle);
        Physics.RemoveDriverFigure(vehicle);
    }
    StopEngineSound();
    m_bJazda = 0;
    Multi.SendWysiadz(vehicle);

    m_vPosition = exit;
    m_hObject = m_hHero;
    Physics.m_bPlayerHidden = 0;
    Physics.WarpPlayer(&m_vPosition);

    m_hVehicleToGetInto = nullptr;
    m_fTimeSinceExit = 0.0f;
    // The look goes on from the view the player had while climbing down:
    // across the cab, level.
    const vm::Float3 look = HorizontalUnit(right);
    const float yaw = (look.x != 0.0f || look.z != 0.0f) ? std::atan2(look.x, look.z) : 0.0f;
    Mouse.m_State.yaw = yaw;
    Mouse.m_State.pitch = 0.0;
    Mouse.m_State.moveX = Mouse.m_State.moveY = Mouse.m_State.moveWheel = 0.0;
    m_fCameraYaw = yaw;
    SetOrientationEuler(&m_LookOrientation, yaw, 0.0f, 0.0f);
    EPhysicsMirror::ClearState();
    PhysicsPanel.Disable();
}

void CPlayer::UpdateGettingIn()
{
    if (!m_bTransition)
        return;
    if (!m_bTransitionIn) {
        UpdateGettingOut();
        return;
    }
    m_dFrameTime = Engine.m_FrameTime;
    m_fFrameTime = Engine.m_FrameTime;
    HOBJECT vehicle = m_hTransitionVehicle;
    if (!IsVehicle(vehicle)) {
        m_bTransition = 0;
        m_hVehicleToGetInto = nullptr;
        return;
    }
    m_hVehicleToGetInto = vehicle;
    strTransitionPoints points;
    if (!GetTransitionPoints(vehicle, &points)) {
        GetIn();
        return;
    }
    const bool orchard = IsOrchard(vehicle);

    if (m_iTransitionPhase == 0) {
        m_fTransitionProgress += CLIMB_UP_RATE * m_fFrameTime;
        const float length = std::fabs(points.doorEye.y - points.groundEye.y);
        ClimbFrame(points, points.groundEye, points.doorEye, m_fTransitionProgress, m_fFrameTime,
                   &m_fTransitionStepTimer);
        if (m_fTransitionProgress >= length) {
            m_fTransitionProgress = 0.0f;
            m_iTransitionPhase = 1;
            Physics.ReleaseTruckControls(vehicle);
            Physics.WakeTruck(vehicle);
            if (!orchard)
                PlayOnce(DOOR_OPEN_SOUND, points.seat, SOUND_RANGE);
        }
        return;
    }
    if (m_iTransitionPhase == 1) {
        const float progress = m_fTransitionProgress;
        m_fTransitionProgress += (std::fabs(std::sin(progress * 14.0f)) * 0.9f + 0.8f) * m_fFrameTime;
        const float length = HorizontalDistance(points.door, points.seat);
        Physics.RestoreTruckMass(vehicle);
        OpenCabDoor(vehicle);
        SeatFrame(points, points.doorEye, points.seat, points.side, vehicle->Orientation, m_fTransitionProgress);
        if (m_fTransitionProgress >= length) {
            GetIn();
            if (!orchard)
                PlayOnce(DOOR_CLOSE_SOUND, points.doorEye, SOUND_RANGE);
            m_dwCameraMode = 0;
            // The cab view starts along the vehicle.
            m_vPrevForward = vehicle->Orientation.vForward;
            m_vPrevRight = vehicle->Orientation.vRight;
            m_vPrevUp = vehicle->Orientation.vUp;
            UpdateCabCamera();
        }
        return;
    }
    LogInt("Zla faza wsiadania == ", m_iTransitionPhase);
    GetIn();
}

void CPlayer::UpdateGettingOut()
{
    m_dFrameTime = Engine.m_FrameTime;
    m_fFrameTime = Engine.m_FrameTime;
    HOBJECT vehicle = m_hTransitionVehicle;
    if (!IsVehicle(vehicle)) {
        // The vehicle is gone: the player stands where he is.
        m_bTransition = 0;
        const vm::Float3 here = m_vPosition;
        GetOut(&here);
        return;
    }
    strTransitionPoints points;
    if (!GetTransitionPoints(vehicle, &points)) {
        GetOut(nullptr);
        return;
    }

    if (m_iTransitionPhase == 0) {
        if (m_fTransitionProgress <= 0.001f)
            PlayOnce(DOOR_OPEN_SOUND, points.doorEye, SOUND_RANGE);
        m_fTransitionProgress += TO_DOOR_RATE * m_fFrameTime;
        const float length = HorizontalDistance(points.seat, points.doorEye);
        Physics.RestoreTruckMass(vehicle);
        OpenCabDoor(vehicle);
        SeatFrame(points, points.seat, points.doorEye, vehicle->Orientation, points.side, m_fTransitionProgress);
        if (m_fTransitionProgress >= length) {
            m_fTransitionProgress = 0.0f;
            m_iTransitionPhase = 1;
            PlayOnce(DOOR_CLOSE_SOUND, points.seat, SOUND_RANGE);
        }
        return;
    }
    if (m_iTransitionPhase == 1) {
        m_fTransitionProgress += CLIMB_DOWN_RATE * m_fFrameTime;
        const float length = std::fabs(points.doorEye.y - points.groundEye.y);
        Physics.RestoreTruckMass(vehicle);
        CloseCabDoor(vehicle);
        const vm::Float3 camera = ClimbFrame(points, points.doorEye, points.groundEye, m_fTransitionProgress,
                                             m_fFrameTime, &m_fTransitionStepTimer);
        if (m_fTransitionProgress >= length) {
            const vm::Float3 exit{camera.x, camera.y - EXIT_BELOW_CAMERA, camera.z};
            GetOut(&exit);
        }
        return;
    }
    LogInt("Zla faza wysiadania == ", m_iTransitionPhase);
    GetOut(nullptr);
}

void CPlayer::OpenCabDoor(HOBJECT vehicle) { StepCabDoor(vehicle, true); }

void CPlayer::CloseCabDoor(HOBJECT vehicle) { StepCabDoor(vehicle, false); }
