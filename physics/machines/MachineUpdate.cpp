// The per-frame machine update of a vehicle object: the wheel meshes stand on
// the ground under their sockets with a smoothed suspension and spin with the
// distance driven, the hitch points follow the vehicle's sockets, the steering
// wheel and the driver figure follow the steering, then every machine kind's
// behaviour runs in a fixed order. Also the small helpers of the machine code
// around it: the wheel's ground probe, the point-in-box tests, the hired
// workers' controls and the machine state sent to the other players.
//
// The steering the update shows is the record's smoothed steering
// (fSmoothSteering), which follows the driver's steering at 4 per second.
#include "physics/Physics.h"
#include "physics/cargo/CargoAccessors.h"
#include "physics/machines/MachineParts.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/world/PhysicsTransform.h"

#include "core/base/LittleEndian.h"
#include "core/base/Orientation.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/StandInCalls.h"
#include "core/objects/Object.h"
#include "core/objects/RayTest.h"
#include "multiplayer/Multi.h"
#include "player/Player.h"
#include "ui/Menu.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr float ROLL_PER_KMH = 0.06f * 0.2777778f;   // distance term per km/h and second
constexpr float STANDING_KMH = 0.01f;                // slower counts as standing
constexpr float LIMITED_TURN = 0.45f;
constexpr float LIMITED_TRAILER_TURN = 0.35f;
constexpr float PROBE_ABOVE = 4.0f;
constexpr float PROBE_BELOW = 4.0f;
constexpr float NO_GROUND_ABOVE = 3.5f;
constexpr float CONTACT_REACH = 1.6f;                // radii the contact may lie below the socket
// Wheel travel as a share of the radius, later rules overriding earlier ones.
constexpr float TRAVEL = 0.1f;
constexpr float TRAVEL_PLANTER = 0.16f;
constexpr float TRAVEL_GRAIN_TRAILER = 0.15f;
constexpr float TRAVEL_FIXED_FRONT = 0.001f;
constexpr float TRAVEL_CAR = 0.2f;
constexpr float FOLLOW_RATE = 4.0f;                  // per second
constexpr float FOLLOW_RATE_MENU = 10.0f;
constexpr float COVER_RATE = 1.2f;
constexpr float COVER_SINK = 0.23f;
constexpr int32_t WATER_WHEELS_WEAR = 4;
// HUD warning 26: the vehicle stands in water (texts ">WG43", ">WG44").
constexpr uint32_t WARNING_WATER = 26;
constexpr float WARNING_SECONDS = 5.0f;
constexpr double SYNC_STEP = 0.01;
// The steering wheel's turn per unit of steering: cab camera 0 and the others.
constexpr float STEERING_WHEEL_TURN_CAB = 2.5f;
constexpr float STEERING_WHEEL_TURN = 1.5f;


// The tractor that pulls the trailer by its drawbar, or null.
HOBJECT DrawbarPartner(const strTruck* t)
{
    const HOBJECT partner = t->hRearPartner;
    return t->btZaczep && partner && partner->hTruck && partner->hTruck->m_pDrawbarJoint ? partner : nullptr;
}

// A grain trailer behind a drawbar: its wheels are turned by the update itself.
bool IsSteeredGrainTrailer(const strTruck* t) { return t->przyczepa && t->grain && DrawbarPartner(t); }

// The horizontal part of the vector made unit (a zero vector stays zero).
vm::Float3 FlatUnit(const vm::Float3& v)
{
    float length = std::sqrt(v.x * v.x + v.z * v.z);
    if (length == 0.0f)
        length = 1.0f;
    return vm::Float3{v.x / length, 0.0f, v.z / length};
}

// Step 3: the steering angle the wheels show.
float ShownSteering(const strTruck* t, const strVehicleDsc& d, HOBJECT object)
{
    if (IsSteeredGrainTrailer(t)) {
        const vm::Float3 right = FlatUnit(object->Orientation.vRight);
        const vm::Float3 forward = FlatUnit(DrawbarPartner(t)->Orientation.vForward);
        const float angle = right.x * forward.x + right.z * forward.z;
        return d.limited_wheel_turn ? angle * LIMITED_TRAILER_TURN : angle;
    }
    return d.limited_wheel_turn ? t->fSmoothSteering * LIMITED_TURN : t->fSmoothSteering;
}

float TravelShare(const strTruck* t, const strVehicleDsc& d, uint32_t wheel)
{
    float k = TRAVEL;
    if (t->sadzarka)
        k = TRAVEL_PLANTER;
    if (IsSteeredGrainTrailer(t))
        k = TRAVEL_GRAIN_TRAILER;
    if (t->bFront[wheel] && (t->traktor || t->kombajn))
        k = TRAVEL_FIXED_FRONT;
    if (d.car)
        k = TRAVEL_CAR;
    return k;
}

void ShowWarning(uint32_t warning)
{
    Panel.m_dwWarning = warning;
    Panel.m_fWarningTime = WARNING_SECONDS;
}

void PutDouble64(uint8_t* p, double v)
{
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    PutU32(p, static_cast<uint32_t>(bits));
    PutU32(p + 4, static_cast<uint32_t>(bits >> 32));
}

bool Moved(double now, double sent) { return std::fabs(now - sent) >= SYNC_STEP; }

} // namespace

void WriteSyncedState(const strSyncedState& state, uint8_t* out)
{
    if (!out)
        return;
    PutFloat(out + 0, state.Fuel);
    PutI32(out + 4, state.CargoKind);
    PutDouble64(out + 8, state.CargoMass);
    PutDouble64(out + 16, state.CargoFill);
    PutDouble64(out + 24, state.BalerFill);
    PutDouble64(out + 32, state.TankLevel);
    PutDouble64(out + 40, state.TankFill);
    PutFloat(out + 48, state.Dirt);
    PutFloat(out + 52, state.Wear);
}

strSyncedState LiveSyncedState(const strObject& vehicle)
{
    const strTruck& t = *vehicle.hTruck;
    return {t.fFuel,        t.iCargoKind,  t.CargoMass,   t.CargoFill, t.BalerFill,
            t.dTankContent, t.dFillFactor, vehicle.fDirt, vehicle.fWear};
}

void SetLiveSyncedState(strObject& vehicle, const strSyncedState& state)
{
    strTruck& t = *vehicle.hTruck;
    t.fFuel = state.Fuel;
    t.iCargoKind = state.CargoKind;
    t.CargoMass = state.CargoMass;
    t.CargoFill = state.CargoFill;
    t.BalerFill = state.BalerFill;
    t.dTankContent = state.TankLevel;
    t.dFillFactor = state.TankFill;
    vehicle.fDirt = state.Dirt;
    vehicle.fWear = state.Wear;
}

float EPhysics::ProbeWheelGround(const vm::Float3* point, uint8_t* water)
{
    if (water)
        *water = 0;
    if (!point)
        return 0.0f;
    strIntersectResult result;
    if (!GroundHitAt(point, PROBE_ABOVE, PROBE_BELOW, &result))
        return point->y + NO_GROUND_ABOVE;
    if (water && result.hObject)
        *water = result.hObject->bWater;
    return result.vPoint.y;
}

bool EPhysics::IsPointInVehicleBox(const vm::Float3* point, HOBJECT object, bool flat, bool full) const
{
    // Only an active mesh has a box and a transform to take the point into.
    if (!point || !object || !object->bActive || object->ObjectType != OBJECT_MESH)
        return false;
    vm::Float3 local{0.0f, 0.0f, 0.0f};
    ObjectWorldToLocal(point, &local, object);
    const vm::Float3& lo = object->vMeshMin;
    const vm::Float3& hi = object->vMeshMax;
    if (!flat)
        return lo.x <= local.x && local.x <= hi.x && lo.y <= local.y && local.y <= hi.y && lo.z <= local.z &&
               local.z <= hi.z;
    if (full)
        return lo.x <= local.x && local.x <= hi.x && lo.z <= local.z && local.z <= hi.z;
    return local.x <= 0.8f * hi.x && local.x >= 0.8f * lo.x && local.z <= 0.7f * hi.z && local.z >= 0.7f * lo.z;
}

bool EPhysics::IsPointInAnyVehicle(const vm::Float3* point) const
{
    if (!point)
        return false;
    const uint32_t count = std::min(m_dwTrucks, MAX_VEHICLES);
    for (uint32_t i = 0; i < count; ++i) {
        const HOBJECT vehicle = m_hTrucks[i];
        if (vehicle && vehicle->bActive && vehicle->ObjectType == OBJECT_MESH &&
            IsPointInVehicleBox(point, vehicle, true, true))
            return true;
    }
    return false;
}

void EPhysics::SetControlInputs(HOBJECT vehicle, float engine, float steering)
{
    if (!vehicle || !vehicle->hTruck)
        return;
    // The record keeps one steering input, which is also the target the
    // smoothed steering follows.
    vehicle->hTruck->fThrottle = engine;
    vehicle->hTruck->fSteering = steering;
}

void EPhysics::SendMachineStateIfChanged(HOBJECT vehicle)
{
    if (!vehicle || !vehicle->bActive || !vehicle->hTruck)
        return;
    strTruck* t = vehicle->hTruck;
    strSyncedState& sent = t->SyncedState;
    const bool changed = Moved(t->fFuel, sent.Fuel) || Moved(t->dTankContent, sent.TankLevel) ||
                         Moved(t->dFillFactor, sent.TankFill) || Moved(t->BalerFill, sent.BalerFill) ||
                         Moved(t->CargoMass, sent.CargoMass) || Moved(t->CargoFill, sent.CargoFill) ||
                         Moved(vehicle->fDirt, sent.Dirt) || Moved(vehicle->fWear, sent.Wear) ||
                         t->iCargoKind != sent.CargoKind;
    if (!changed)
        return;
    sent = LiveSyncedState(*vehicle);
    Multi.SendTruckSynchroMulti(vehicle);
}

void EPhysics::UpdateSteeringWheel(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->hSteeringWheel)
        return;
    vm::Float3 position{0.0f, 0.0f, 0.0f};
    strOrientation orientation;
    if (!ReadSocketOrOrigin(vehicle, t->szSteeringWheelSocket, &position, &orientation)) {
        LogStr4("FAILED reading socket ", t->szSteeringWheelSocket, " dla ", t->szName);
        return;
    }
    HOBJECT wheel = t->hSteeringWheel;
    SetVisible(wheel, Visible(vehicle));
    const vm::Float3 right = orientation.vRight;
    RotateOrientationAxis(&right, &orientation, t->korekcja_kierownicy * vm::PI);
    const vm::Float3 up = orientation.vUp;
    const float turn = Player.m_dwCameraMode == 0 ? STEERING_WHEEL_TURN_CAB : STEERING_WHEEL_TURN;
    RotateOrientationAxis(&up, &orientation, t->fSmoothSteering * turn);
    Engine.SetObjectTransform(wheel, &position, &orientation, false, true);
}

void EPhysics::NoteMachineBehaviour(const char* name, HOBJECT vehicle) const
{
    if (m_bNoteMachineBehaviours)
        NoteStandInCall(name, vehicle ? vehicle->szName : nullptr);
}

void EPhysics::UpdateMachine(HOBJECT object)
{
    strTruck* t = object ? object->hTruck : nullptr;
    if (!t || !t->hObject)
        return;
    const strVehicleDsc& d = DescriptionOf(t);

    // 1. A drivable vehicle needs four wheels (logged on every update).
    if (d.player_can_drive && t->dwWheels < 4)
        LogStr2Unsigned(object->szFileName, " has not enough wheels! ", t->dwWheels);

    // 2. The wheels spin with the distance driven; standing still keeps it.
    float speed = t->m_vehicle ? t->m_vehicle->getCurrentSpeedKmHour() : 0.0f;
    if (speed > -STANDING_KMH && speed < STANDING_KMH)
        speed = 0.0f;
    t->WheelRollDistance += Engine.m_FrameTime * speed * ROLL_PER_KMH;

    // 3. The steering angle the wheels show.
    const float shown = ShownSteering(t, d, object);
    const bool turnedWheels = d.limited_wheel_turn || IsSteeredGrainTrailer(t);

    // 4. The wheel pass.
    if (!t->WheelsPlacedByNetwork && !t->bFrozen) {
        t->WaterWheelCount = 0;
        if (t->m_vehicle) {
            // A wheel line whose object failed has no raycast wheel: the
            // raycast wheels follow the lines that have one.
            const int raycastWheels = t->m_vehicle->getNumWheels();
            int w = 0;
            for (uint32_t i = 0; i < static_cast<uint32_t>(TRUCK_WHEELS) && w < raycastWheels; ++i) {
                HOBJECT wheel = t->hWheels[i];
                if (!wheel)
                    continue;
                // A wheel the trailer's drawbar carries stands there (SteerTowedWheels).
                if (t->WheelOnDrawbar[i]) {
                    ++w;
                    continue;
                }
                t->m_vehicle->updateWheelTransform(w, true);
                strOrientation R;
                const float r = t->fWheelRadius[i];
                if (turnedWheels) {
                    CopyOrientation(&R, &object->Orientation);
                    const vm::Float3 right = object->Orientation.vRight;
                    const vm::Float3 up = object->Orientation.vUp;
                    // A wheel of no radius cannot roll: it is not spun
                    // (rather than turned by an infinite angle).
                    const float spin = r > 0.0f ? t->WheelRollDistance * vm::TWO_PI / r : 0.0f;
                    RotateOrientationAxis(&right, &R, -spin);
                    if (shown != 0.0f) {
                        if (t->bFront[i])
                            RotateOrientationAxis(&up, &R, shown);
                        if (t->bRear[i])
                            RotateOrientationAxis(&up, &R, -shown);
                    }
                    RotateOrientationAxis(&up, &R, vm::PI);
                } else {
                    vm::Float3 unused{0.0f, 0.0f, 0.0f};
                    TransformToPosRot(&t->m_vehicle->getWheelInfo(w).m_worldTransform, &unused, &R);
                }
                ++w;

                vm::Float3 P{0.0f, 0.0f, 0.0f};
                if (!ReadSocketOrOrigin(object, t->szWheelSocket[i], &P, nullptr))
                    LogStr2("Failed to read wheel socket ", t->szWheelSocket[i]);

                uint8_t water = 0;
                const float G = ProbeWheelGround(&P, &water);
                if (object == Player.m_hObject && water) {
                    if (object->fWear < 1.0f)
                        ShowWarning(WARNING_WATER);
                    ++t->WaterWheelCount;
                }

                // The wheel stands on its contact, within k radii of its socket.
                const float C = std::fabs(G - P.y) > CONTACT_REACH * r ? P.y - CONTACT_REACH * r : G;
                const float v = TravelShare(t, d, i) * r;
                const float T = std::clamp(C + r, P.y - v, P.y + v);
                float S = std::clamp(t->WheelShownHeight[i], P.y - v, P.y + v);
                const float step = (Menu.m_bOn ? FOLLOW_RATE_MENU : FOLLOW_RATE) * m_fDt;
                S += std::clamp(T - S, -step, step);
                // The front wheels of tractors and combines stay at their sockets.
                if (t->bFront[i] && (t->traktor || t->kombajn))
                    S = P.y;
                const float coverStep = COVER_RATE * m_fDt;
                t->WheelCoverShown[i] += std::clamp(t->WheelCover[i] - t->WheelCoverShown[i], -coverStep, coverStep);
                S -= COVER_SINK * t->WheelCoverShown[i];
                t->WheelShownHeight[i] = S;
                t->WheelCentre[i] = vm::Float3{P.x, S, P.z};
                t->WheelCentreCopy[i] = t->WheelCentre[i];

                const vm::Float3 ownUp = R.vUp;
                RotateOrientationAxis(&ownUp, &R, vm::PI);
                CreateDirtyWornBuffer(object, wheel);
                Engine.SetObjectTransform(wheel, &t->WheelCentre[i], &R, false, true);
                SetVisible(wheel, !t->bInvisible[i] && Visible(object));
            }
        } else {
            // Without raycast wheels each wheel stands at the socket of the
            // other wheel of its pair (0 and 1, 2 and 3, ...), as the models
            // are made; one whose socket is missing stays where it is.
            for (uint32_t i = 0; i < static_cast<uint32_t>(TRUCK_WHEELS); ++i) {
                HOBJECT wheel = t->hWheels[i];
                if (!wheel || t->WheelOnDrawbar[i])
                    continue;
                const uint32_t pair = i % 2 == 0 ? i + 1 : i - 1;
                vm::Float3 P{0.0f, 0.0f, 0.0f};
                strOrientation R;
                const bool found = pair < static_cast<uint32_t>(TRUCK_WHEELS) &&
                                   ReadSocketOrOrigin(object, t->szWheelSocket[pair], &P, &R);
                CreateDirtyWornBuffer(object, wheel);
                if (found) {
                    t->WheelCentre[i] = P;
                    t->WheelCentreCopy[i] = P;
                    Engine.SetObjectTransform(wheel, &P, &R, false, true);
                }
                SetVisible(wheel, Visible(object));
            }
        }
    }

    // 5.
    t->WheelsPlacedByNetwork = 0;

    // 6. Hitch points; a missing socket leaves the last point.
    vm::Float3 point{0.0f, 0.0f, 0.0f};
    if (t->Hak.bOn && ReadSocketOrOrigin(object, t->Hak.szSocket, &point, nullptr))
        t->HookPoint = point;
    if (t->HakGorny.bOn && ReadSocketOrOrigin(object, t->HakGorny.szSocket, &point, nullptr))
        t->UpperHookPoint = point;
    if (t->Zaczep3P.bOn && ReadSocketOrOrigin(object, t->Zaczep3P.szSocket, &point, nullptr))
        t->Hitch3PPoint = point;
    if (d.front3p && t->przyczepa && d.zaczep_front3p) {
        if (ReadSocketOrOrigin(object, d.zaczep_front3p_socket, &point, nullptr))
            t->FrontHitch3PPoint = point;
        else
            LogStr2("Can't read Zaczep3P socket ", d.zaczep_front3p_socket);
    }
    if (t->traktor && d.zaczep_front3p) {
        const HOBJECT holder = t->hFront3PAttachment ? t->hFront3PAttachment : object;
        if (ReadSocketOrOrigin(holder, d.zaczep_front3p_socket, &point, nullptr))
            t->FrontHitch3PPoint = point;
        else
            LogStr2("Can't read ZaczepFront3P socket ", d.zaczep_front3p_socket);
    }

    // 7.
    UpdateSteeringWheel(object);
    UpdateDriverFigure(object);

    // 8. The machine behaviours, in this order.
    if (t->bale_wrapper) {
        if (WrapperBale(object)) {
            UpdateWrapper(object);
        } else {
            // The HUD's machine prompts offer the catch and take the bale
            // while its key is held.
            FindWrapperBale(object);
        }
    }
    UpdateAttachments(object);
    PlaceWrapperBale(object);
    UpdateFrontLoaderGrab(object);
    UpdateWheelDust(object);
    UpdateWheelTracks(object);
    UpdateRollers(object);
    // The machine's state goes from the world it works in.
    if (Multi.m_bMultiOn && Multi.WorksHere(object))
        SendMachineStateIfChanged(object);
    UpdateThill(object);
    if (t->heder)
        UpdateHeaderBar(object);
    if (d.rake)
        UpdateRake(object);
    if (t->iBaleEjectPhase != -1)
        UpdateBaler(object);
    if (t->prasa && t->kostkujaca)
        UpdateBalerOutput(object);
    if (t->plug)
        UpdatePloughSide(object);
    if (t->nawoz)
        UpdateSpreader(object);
    if (d.sprayer) {
        if (d.bez_spryskiwaczy)
            UpdateBoomlessSprayer(object);
        else
            UpdateSprayerBars(object);
    }
    if (t->traktor && (t->zaczep3p || d.zaczep_front3p))
        UpdateThreePointLinkage(object);
    if (d.dwTrack > 0)
        UpdateTrackScroll(object);
    if (d.dwMoveOnOperate > 0)
        UpdateOperateScroll(object);
    if (d.dwMoveOnUnload > 0)
        UpdateUnloadScroll(object);
    if (d.sadzi_drzewka)
        UpdateTreePlanter(object);
    if (d.tree_platform)
        UpdateTreePlatform(object);
    if (d.bush_harvester)
        UpdateBushHarvester(object);

    // 9. Four wheels in water wear the vehicle out (the last pass's count
    // when this one was skipped).
    if (t->WaterWheelCount >= WATER_WHEELS_WEAR)
        object->fWear = 1.0f;
}
