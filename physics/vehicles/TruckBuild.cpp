// Building a vehicle from its description (AddTruck and the bodies it
// makes) and tearing it down again (DestroyTruck), the truck list, and the
// object following its chassis (its parts follow in the machine update).
//
// Ownership: every Bullet object made here is kept in the vehicle's record
// and freed once, by DestroyTruck. The chassis box is a child of the
// compound shape only; the world's own shape list never holds it.
#include "physics/Physics.h"
#include "physics/machines/AttachmentNumbers.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "audio/SoundMgr.h"
#include "core/base/Random.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"
#include "physics/world/PhysicsTransform.h"
#include "render/meshes/MeshSockets.h"
#include "ui/Menu.h"
#include "world/MainGame.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t WHEEL_FLAGS = 0x3400080;
constexpr uint32_t PART_FLAGS = 0x3400081;
constexpr uint32_t ARM_FLAGS = 0x3000181;
constexpr uint32_t SHAFT_FLAGS = 0x3000180;
constexpr uint32_t PART_FLAGS2 = 0x10000;
constexpr uint32_t ARM_FLAGS2 = 0x110000;
constexpr uint32_t SHAFT_FLAGS2 = 0x10110000;
constexpr uint32_t VEHICLE_EXTRA_FLAG = 0x800;
constexpr uint32_t PART_EXTRA_FLAG = 0x2000;
constexpr uint32_t VEHICLE_SET_FLAGS = 0x1000000 | 0x2000000 | 0x400000;
constexpr uint32_t INVISIBLE_FLAGS2 = 0x10000000;
constexpr float ATTACHMENT_MASS = 2.0f;
constexpr float WALL_MASS = 40.0f;
constexpr float WALL_LIFT = 1.0f;
constexpr float SUSPENSION_REST = 0.01f;
constexpr uint32_t AWAKE_AFTER_BUILD = 180;
constexpr float BRAKE_AFTER_BUILD = 40.0f;
constexpr float NO_SLIP = 1.0e18f;
constexpr int32_t DRIVABLE_RANGE = 1200;
constexpr int32_t VEHICLE_RANGE = 600;
constexpr uint32_t EARLY_LIST_FRAMES = 50;

btTransform ObjectTransform(const strObject* object)
{
    btTransform transform;
    PosRotToTransform(&object->Orientation, &object->vPosition, &transform);
    return transform;
}

btVector3 ToBt(const vm::Float3& v) { return btVector3(v.x, v.y, v.z); }

// A part of the vehicle made as an engine object at the vehicle's place,
// with its range (0: the engine's own).
HOBJECT AddPart(HOBJECT vehicle, uint8_t type, const char* file, uint32_t flags, uint32_t flags2, int32_t range = 0)
{
    if (!file || !file[0])
        return nullptr;
    if (vehicle->dwExtraFlags & PART_EXTRA_FLAG)
        flags |= PART_EXTRA_FLAG;
    HOBJECT part = Engine.AddObjectFromFile(type, file, flags, flags2, &vehicle->vPosition, nullptr,
                                            &vehicle->Orientation);
    if (part) {
        part->dwExtraFlags |= PART_EXTRA_FLAG;
        if (range > 0)
            part->iLightRange = range;
    }
    return part;
}

// "%s_att%u" and the like, cut to the object's name field.
void NamePart(HOBJECT part, const char* vehicle, const char* kind, uint32_t index)
{
    char name[TRUCK_NAME + 32];
    std::snprintf(name, sizeof(name), "%s%s%u", vehicle, kind, index);
    const size_t n = std::min(std::strlen(name), sizeof(part->szName) - 1);
    std::memcpy(part->szName, name, n);
    part->szName[n] = 0;
}

void DeletePart(HOBJECT* part)
{
    if (*part) {
        HOBJECT object = *part;
        *part = nullptr;   // cleared first: each part is deleted once
        // Its one handle is cleared already: no machine needs to forget it.
        object->bMachineWork = 0;
        Engine.DeleteObject(object);
    }
}

void RemoveBody(btDiscreteDynamicsWorld* world, strTruckBody* body)
{
    if (body->pJoint) {
        if (world)
            world->removeConstraint(body->pJoint);
        delete body->pJoint;
    }
    if (body->pBody) {
        if (world)
            world->removeRigidBody(body->pBody);
        delete body->pBody;
    }
    delete body->pMotionState;
    delete body->pShape;
    *body = strTruckBody{};
}

// The socket's point in the vehicle's own space; false when it has none.
bool LocalSocket(HOBJECT object, const char* socket, vm::Float3* local)
{
    return socket && socket[0] && MeshSocketsMgr::GetSocketOffset(object, socket, local);
}

void ReadHook(HOBJECT object, strTruckHook* hook, uint8_t on, const char* socket, const char* failure)
{
    hook->bOn = on;
    std::snprintf(hook->szSocket, sizeof(hook->szSocket), "%s", socket);
    if (!on)
        return;
    vm::Float3 local{0.0f, 0.0f, 0.0f};
    if (!LocalSocket(object, socket, &local)) {
        LogStr4(failure, socket, " for ", object->szName);
        return;
    }
    hook->vLocal = vm::Float4{local.x, local.y, local.z, 1.0f};
}

void SetTuning(btRaycastVehicle::btVehicleTuning* bt, const strVehicleTuning& t)
{
    bt->m_suspensionStiffness = t.fSuspensionStiffness;
    bt->m_suspensionCompression = t.fSuspensionCompression;
    bt->m_suspensionDamping = t.fSuspensionDamping;
    bt->m_maxSuspensionTravelCm = t.fMaxSuspensionTravelCm;
    bt->m_frictionSlip = t.fFrictionSlip;
    bt->m_maxSuspensionForce = t.fMaxSuspensionForce;
}

// The suspension set of the description: the first row, then each rule
// whose condition holds, later rules overwriting earlier ones. The tuning
// record (what the raycast vehicle and its wheels are made with) takes every
// value; the header trolley's stiffness and relaxation go into the record
// only, so the wheels' own set, returned here, never sees them.
strVehicleTuning SuspensionSet(const strVehicleDsc& d, strTruck* t)
{
    strVehicleTuning& record = t->Tuning;
    strVehicleTuning wheels = record;
    const auto set = [&](float stiffness, float compression, float relaxation) {
        record.fSuspensionStiffness = wheels.fSuspensionStiffness = stiffness;
        record.fSuspensionCompression = wheels.fSuspensionCompression = compression;
        record.fSuspensionDamping = wheels.fSuspensionDamping = relaxation;
    };
    const auto travel = [&](float cm) { record.fMaxSuspensionTravelCm = wheels.fMaxSuspensionTravelCm = cm; };
    set(500.0f, 80.5f, 60.3f);
    travel(4.0f);
    record.fFrictionSlip = wheels.fFrictionSlip = NO_SLIP;
    if (d.header_trolley) {
        record.fSuspensionStiffness = 0.1f;
        record.fSuspensionDamping = 200.1f;
        travel(20.0f);
    }
    if (t->przyczepa && (d.bale || t->grain || d.header_trolley))
        set(260.0f, 40.4f, 26.3f);
    if (!d.soften_suspension1 && (d.car || (!d.player_can_drive && !d.bale && !d.grain && !d.header_trolley))) {
        set(60.0f, 40.4f, 6.3f);
        if (d.car)
            travel(20.0f);
    }
    if (d.truck_only) {
        set(120.0f, 20.4f, 16.3f);
        travel(20.0f);
    }
    if (d.soften_suspension) {
        set(100.0f, 10.4f, 60.3f);
        travel(2.0f);
    }
    if (d.soften_suspension1) {
        set(465.0f, 10.4f, 55.3f);
        travel(6.0f);
    }
    return wheels;
}

void CopyIdentity(const strVehicleDsc& d, strTruck* t, strVehicleDsc* writable)
{
    std::snprintf(t->szName, sizeof(t->szName), "%s", d.name);
    t->reverse_wheels = d.reverse_wheels;
    t->player_can_drive = d.player_can_drive;
    t->przyczepa = d.przyczepa;
    t->kombajn = d.kombajn;
    t->traktor = d.traktor;
    t->heder = d.heder;
    t->standard_heder = d.standard_heder;
    t->tur = d.tur;
    t->prasa = d.prasa;
    t->kostkujaca = d.kostkujaca;
    t->sadzarka = d.sadzarka;
    t->siewnik = d.siewnik;
    t->siewnik_duzy = d.siewnik_duzy;
    t->kosiarka = d.kosiarka;
    t->plug = d.plug;
    t->kultywator = d.kultywator;
    t->bale_wrapper = d.bale_wrapper;
    t->side_bale_wrapper = d.side_bale_wrapper;
    t->grain = d.grain;
    t->staly = d.staly;
    t->nawoz = d.nawoz;
    t->plynny = d.plynny;
    t->special1 = d.special1;
    t->potatoes_harvester = d.potatoes_harvester;
    t->bush_harvester = d.bush_harvester;
    t->tree_platform = d.tree_platform;
    t->zaczep3p = d.zaczep3p;
    t->korekcja_kierownicy = d.korekcja_kierownicy;
    t->skala_kierowcy = d.skala_kierowcy;
    t->Wysokosc_Podniesienia3P = d.Wysokosc_Podniesienia3P;
    t->Wahanie3P1 = d.Wahanie3P1;
    t->Wahanie3P2 = d.Wahanie3P2;
    t->Wahanie3P3 = d.Wahanie3P3;
    t->Przesuniecie3P2 = d.Przesuniecie3P2;
    t->iWrapperLift = d.wrapper_lift;
    t->iWrapperElevator = d.wrapper_elevator;
    t->iWrapperWrapper = d.wrapper_wrapper;
    t->iWrapperBacklift = d.wrapper_backlift;
    t->iWrapperStretch = d.wrapper_stretch;
    t->DE = d.DE;
    t->FR = d.FR;
    t->UK = d.UK;
    t->US = d.US;
    t->klasa = d.klasa;
    if (d.FR)
        t->klasa = 1;
    if (d.UK)
        t->klasa = 2;
    if (d.US)
        t->klasa = 3;
    writable->klasa = t->klasa;
    t->fFuel = d.Tank;
    std::snprintf(t->szEngineSound, sizeof(t->szEngineSound), "%s", d.engine_sound);
    if (d.reverse_fold) {
        t->iFoldState[0] = 2;
        t->iFoldState[1] = 0;
    }
    t->FoldWorkState = t->iFoldState[0];
    if (d.reverse_fold_panel_info) {
        t->iPanelFoldState[0] = 2;
        t->iPanelFoldState[1] = 0;
    }
    if (d.samozbierajaca)
        t->iCargoKind = 7;
    if (d.potatoes_harvester)
        t->iCargoKind = 8;
    if (d.beets_only)
        t->iCargoKind = 9;
    if (d.nawoz || d.sprayer) {
        t->dTankContent = d.dung ? 0.0 : d.grain_capacity;
        t->dFillFactor = d.dung ? 0.0 : 1.0;
    }
}

void SetCargoFromSuitable(const strVehicleDsc& d, strTruck* t)
{
    for (int kind = 0; kind < DSC_CARGO_KINDS; ++kind) {
        if (d.suitable_for[kind]) {
            t->iCargoKind = kind;
            return;
        }
    }
}

// A partner left holding the vehicle going away lets go of it.
void ForgetPartner(HOBJECT gone, HOBJECT partner)
{
    if (!partner || !partner->hTruck)
        return;
    if (partner->hTruck->hRearPartner == gone)
        partner->hTruck->hRearPartner = nullptr;
    if (partner->hTruck->hFrontPartner == gone)
        partner->hTruck->hFrontPartner = nullptr;
}

} // namespace

void EPhysics::InitTruck(strTruck* truck)
{
    if (!truck)
        return;
    *truck = strTruck{};
    truck->dwAwakeCounter = AWAKE_AFTER_BUILD;
    for (int32_t& parent : truck->iAttachmentParent)
        parent = -1;
    for (int32_t& parent : truck->iWheelAttachmentParent)
        parent = -1;
    for (vm::Float3& offset : truck->vSaplingOffsets) {
        offset.x = -0.4f + 0.8f * static_cast<float>(GameRand()) / 32767.0f;
        offset.y = -0.4f + 0.8f * static_cast<float>(GameRand()) / 32767.0f;
        offset.z = -0.4f + 0.8f * static_cast<float>(GameRand()) / 32767.0f;
    }
}

void EPhysics::CreateTruckForObject(HOBJECT object)
{
    if (!object || object->hTruck)
        return;
    strVehicleDsc* dsc = FindVehicleDsc(object->szFileName);
    if (!dsc)
        return;
    // A guest's vehicles all come from the host's vehicle sets: the ones the
    // game makes and the world file's are not built.
    if (Multi.m_bMultiOn && !Multi.m_bHost && (object->bGenerated || object->bWorldFile)) {
        object->bDeleteMe = 1;
        return;
    }
    AddTruck(this, dsc, object);
}

void AddTruck(EPhysics* physics, strVehicleDsc* dsc, HOBJECT object)
{
    if (!physics || !dsc || !object)
        return;
    const strVehicleDsc& d = *dsc;
    btDiscreteDynamicsWorld* world = physics->m_dynamicsWorld;

    // 1. The instance.
    strTruck* t = new strTruck();
    physics->InitTruck(t);
    t->pDsc = dsc;
    t->hObject = object;
    object->hTruck = t;
    CopyIdentity(d, t, dsc);

    // 2. The engine object.
    object->bVehicle = 1;
    object->dwFlags = (object->dwFlags | VEHICLE_SET_FLAGS) & ~OBJFLAG_COLLISION;
    if (object->iLightRange < 1)
        object->iLightRange = d.player_can_drive ? DRIVABLE_RANGE : VEHICLE_RANGE;
    object->dwExtraFlags |= VEHICLE_EXTRA_FLAG;

    // 3. The chassis shape: a box in a compound, at the description's offset.
    const float hx = 0.5f * std::fabs(object->vMeshMax.x - object->vMeshMin.x);
    const float hz = 0.5f * std::fabs(object->vMeshMax.z - object->vMeshMin.z);
    const btVector3 half = d.player_can_drive
                               ? btVector3(hx * d.mnoznik_fizyki_x, 0.5f, hz * d.mnoznik_fizyki_z)
                               : btVector3((hx + 0.1f) * d.mnoznik_fizyki_x, d.mnoznik_fizyki_y, hz * d.mnoznik_fizyki_z);
    t->pChassisBox = new btBoxShape(half);
    t->pCompound = new btCompoundShape(true);
    btTransform local;
    local.setIdentity();
    local.setOrigin(btVector3(d.przesuniecie_fizyki_prawo, d.player_can_drive ? 1.0f : d.przesuniecie_fizyki_gora,
                              d.przesuniecie_fizyki_przod));
    t->pCompound->addChildShape(local, t->pChassisBox);

    // 4. The chassis body.
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    t->pCompound->calculateLocalInertia(1.5f * d.Mass, inertia);
    t->pChassisMotionState = new btDefaultMotionState(ObjectTransform(object));
    t->m_carChassis = new btRigidBody(
        btRigidBody::btRigidBodyConstructionInfo(d.Mass, t->pChassisMotionState, t->pCompound, inertia));
    if (world)
        world->addRigidBody(t->m_carChassis);
    else
        Console.Print("!m_dynamicsWorld - CRASH in 3... 2... 1...");
    float friction = d.player_can_drive ? 1.0f : 0.02f;
    if (d.header_trolley)
        friction = 0.12f;
    if (t->przyczepa && d.bale)
        friction = 1.0f;
    if (t->heder || d.dwWheels == 0)
        friction = 0.12f;
    t->m_carChassis->setFriction(friction);
    t->m_carChassis->setUserPointer(object);
    if (d.invisible) {
        object->dwFlags &= ~OBJFLAG_DRAWABLE;
        object->dwFlags2 |= INVISIBLE_FLAGS2;
    }
    // Extra flag 0x2000 (the word the parts' test reads too): the chassis
    // never sleeps.
    if (object->dwExtraFlags & PART_EXTRA_FLAG)
        t->m_carChassis->setActivationState(DISABLE_DEACTIVATION);

    // 5. Chassis damping.
    if (t->heder || (t->przyczepa && t->grain) || d.bale)
        t->m_carChassis->setDamping(0.2f, 0.8f);
    else if (t->przyczepa)
        t->m_carChassis->setDamping(0.2f, 0.3f);

    // 6. The suspension set.
    const strVehicleTuning wheelSet = SuspensionSet(d, t);

    // 7. The raycast vehicle (a header has none).
    btRaycastVehicle::btVehicleTuning tuning;
    SetTuning(&tuning, t->Tuning);
    if (!t->heder && world) {
        t->m_vehicleRayCaster = new btDefaultVehicleRaycaster(world);
        t->m_vehicle = new btRaycastVehicle(tuning, t->m_carChassis, t->m_vehicleRayCaster);
        world->addAction(t->m_vehicle);
        t->m_vehicle->setCoordinateSystem(0, 1, 2);
    }

    // 8. Wheels: the engine objects always; the Bullet wheels only on a raycast vehicle.
    for (uint32_t k = 0; k < d.dwWheels && k < static_cast<uint32_t>(TRUCK_WHEELS); ++k) {
        const strDscWheel& w = d.wheel[k];
        std::snprintf(t->szWheelSocket[k], sizeof(t->szWheelSocket[k]), "%s", w.socket);
        const bool invisible = w.kind == WheelKind::Invisible;
        HOBJECT wheel = AddPart(object, OBJECT_MESH, w.mesh, WHEEL_FLAGS | (invisible ? 0u : OBJFLAG_DRAWABLE),
                                PART_FLAGS2, 200);
        if (!wheel) {
            LogStr2("Failed to add wheel ", w.mesh);
            continue;
        }
        t->hWheels[k] = wheel;
        t->fWheelRadius[k] = 0.5f * std::fabs(wheel->vMeshMax.y - wheel->vMeshMin.y) * w.scale;
        wheel->vScale = vm::Float3{w.scale, w.scale, w.scale};
        vm::Float3 socket{0.0f, 0.0f, 0.0f};
        if (!LocalSocket(object, w.socket, &socket))
            LogStr2("Can't read wheel socket ", w.socket);
        t->bFront[k] = w.kind == WheelKind::Front;
        t->bRear[k] = w.kind == WheelKind::Rear;
        t->bInvisible[k] = invisible;
        ++t->dwWheels;
        if (t->m_vehicle)
            t->m_vehicle->addWheel(btVector3(socket.x, t->fWheelRadius[k], socket.z), btVector3(0.0f, -1.0f, 0.0f),
                                   btVector3(-1.0f, 0.0f, 0.0f), SUSPENSION_REST, t->fWheelRadius[k], tuning,
                                   t->bFront[k] != 0);
    }

    // 9. Per-wheel tuning and the first controls.
    // A wheel line whose object failed has no raycast wheel: wheel i is the
    // i-th line that has one, so its invisible byte is that line's.
    if (t->m_vehicle) {
        uint32_t line = 0;
        for (int i = 0; i < t->m_vehicle->getNumWheels(); ++i, ++line) {
            while (line < static_cast<uint32_t>(TRUCK_WHEELS) && !t->hWheels[line])
                ++line;
            btWheelInfo& info = t->m_vehicle->getWheelInfo(i);
            float stiffness = wheelSet.fSuspensionStiffness;
            if (d.car && !d.soften_suspension1)
                stiffness = 120.0f;
            if (d.header_trolley)
                stiffness = 60.0f;
            info.m_suspensionStiffness = stiffness;
            info.m_wheelsDampingCompression = wheelSet.fSuspensionCompression;
            info.m_wheelsDampingRelaxation = wheelSet.fSuspensionDamping;
            float slip = NO_SLIP;
            if (d.car && !d.soften_suspension1)
                slip = 8.8f;
            else if (d.header_trolley)
                slip = 4.8f;
            else if (d.potatoes_harvester)
                slip = 28.8f;
            if (line < static_cast<uint32_t>(TRUCK_WHEELS) && t->bInvisible[line] && !d.potatoes_harvester &&
                !d.siewnik)
                slip = 0.1f;
            info.m_frictionSlip = slip;
            info.m_rollInfluence = 1.0f;
            t->m_vehicle->applyEngineForce(0.0f, i);
            t->m_vehicle->setBrake(BRAKE_AFTER_BUILD, i);
            t->m_vehicle->setSteeringValue(0.0f, i);
        }
    }

    // 10. Pistons.
    for (uint32_t i = 0; i < d.dwPistons && i < static_cast<uint32_t>(TRUCK_PISTONS); ++i) {
        t->hPistons[i] = AddPart(object, OBJECT_MESH, d.piston[i].prefab, PART_FLAGS, PART_FLAGS2, 120);
        if (!t->hPistons[i]) {
            char line[TRUCK_NAME * 3];
            std::snprintf(line, sizeof(line), "%s FAILED to add piston #%u - %s!", d.name, i, d.piston[i].prefab);
            Console.Print(line);
        }
    }
    t->dwPistons = d.dwPistons;

    // 11. The manure fork.
    if (d.frontloader_manure && d.frontloader_manure_prefab[0]) {
        t->hManureFork = AddPart(object, OBJECT_MESH, d.frontloader_manure_prefab, ARM_FLAGS, ARM_FLAGS2);
        t->dTankContent = 0.0;
    }

    // 12. Linkage arms, shafts, cylinders, the steering wheel and the small bale.
    const char* arms[3] = {d.z3p1, d.z3p2, d.z3p3};
    for (int i = 0; i < 3; ++i) {
        t->hZ3P[i] = AddPart(object, OBJECT_MESH, arms[i], ARM_FLAGS, ARM_FLAGS2, 120);
        if (i == 0 && arms[0][0] && !t->hZ3P[0])
            LogStr2("z3p1 FAILED ", arms[0]);
    }
    const char* shafts[4] = {d.shaft1, d.shaft2, d.shaft1s, d.shaft2s};
    for (int i = 0; i < 4; ++i) {
        t->hShafts[i] = AddPart(object, OBJECT_MESH, shafts[i], SHAFT_FLAGS, SHAFT_FLAGS2, 100);
        if (t->hShafts[i] && i < 2)
            t->hShafts[i]->vScale = vm::Float3{1.0f, 1.0f, 1.6f};
    }
    t->hLinkagePistons[0] = AddPart(object, OBJECT_MESH, d.piston1, ARM_FLAGS, ARM_FLAGS2, 100);
    t->hLinkagePistons[1] = AddPart(object, OBJECT_MESH, d.piston2, ARM_FLAGS, ARM_FLAGS2, 100);
    if (d.steering_wheel[0] && d.steering_wheel_socket[0]) {
        t->hSteeringWheel = AddPart(object, OBJECT_MESH, d.steering_wheel, ARM_FLAGS, ARM_FLAGS2, 100);
        std::snprintf(t->szSteeringWheelSocket, sizeof(t->szSteeringWheelSocket), "%s", d.steering_wheel_socket);
    }
    if (d.prasa && d.kostkujaca)
        t->hSmallBale = AddPart(object, OBJECT_MESH, d.kostkujaca_prefab, ARM_FLAGS, ARM_FLAGS2);

    // 13. A hired worker's or traffic vehicle gets its driver.
    if (object->bAIVehicle)
        physics->AddDriverFigure(GameRand() % 2 + 1, object);

    // 14. Attachments.
    for (uint32_t i = 0; i < d.dwAttachments && i < static_cast<uint32_t>(TRUCK_ATTACHMENTS); ++i) {
        const strDscAttachment& a = d.attachment[i];
        HOBJECT part = AddPart(object, OBJECT_MESH, a.mesh, PART_FLAGS, PART_FLAGS2);
        if (!part) {
            LogStr2("Failed to add attachment ", a.mesh);
            continue;
        }
        NamePart(part, d.name, "_att", i);
        part->iLightRange = part->fRadius > 1.5f ? 600 : 120;
        if (d.sadzarka || (i == 0 && d.kostkujaca))
            part->vScale = vm::Float3{1.0f, 1.0f, 1.0f};
        t->hAttachments[i] = part;
        t->dwAttachments = i + 1;
        std::snprintf(t->szAttachmentSocket[i], sizeof(t->szAttachmentSocket[i]), "%s", a.socket);
        t->bAttachmentStable[i] = a.stabilny;
        t->bAttachmentGrain[i] = a.zboze;
        t->bAttachmentMudguard[i] = a.mudguard;
        // Stored as read (from 1, 0 the vehicle); a number naming nothing is
        // a missing parent when the part is placed.
        t->iAttachmentParent[i] = a.parent > 0 ? a.parent - 1 : -1;
        t->SpinSpeed[i] = a.rotate_cmd0;
        t->PipeTarget[i] = a.rotate_cmd1[0];
        t->PipeTilt[i] = a.rotate_cmd1[1];
        t->TurnSpeed[i] = a.rotate_cmd3_speed;
        t->FoldAngle[i] = a.rotate_cmd4_angle;
        if (a.physics)
            physics->AddAttachmentPhysics(dsc, t, physics, static_cast<int32_t>(i));
        if (d.trolley_attachment == static_cast<int32_t>(i))
            t->hTrolleyAttachment = part;
        if (d.front3p_attachment == static_cast<int32_t>(i))
            t->hFront3PAttachment = part;
        if (t->kombajn && !t->special1 && !t->hLiftPart && std::fabs(a.rotate_cmd0) > 0.01f) {
            t->hLiftPart = part;
            std::snprintf(t->szLiftSocket, sizeof(t->szLiftSocket), "%s", a.socket);
        }
    }

    // 15. Wheel attachments; rollers.
    for (uint32_t i = 0; i < d.dwWheelAttachments && i < static_cast<uint32_t>(TRUCK_ATTACHMENTS); ++i) {
        const strDscWheelAttachment& w = d.attachment_wheel[i];
        HOBJECT part = AddPart(object, OBJECT_MESH, w.mesh, PART_FLAGS, PART_FLAGS2, 160);
        if (!part) {
            LogStr2("Failed to add attachmentW ", w.mesh);
            continue;
        }
        NamePart(part, d.name, "_attW", i);
        part->vScale = vm::Float3{w.scale, w.scale, w.scale};
        t->hWheelAttachments[i] = part;
        t->dwWheelAttachments = i + 1;
        // As the attachments' parents: a number naming nothing is a missing
        // parent when the part is placed.
        t->iWheelAttachmentParent[i] = w.parent > 0 ? w.parent - 1 : -1;
    }

    // 16. The header trolley's parts.
    if (t->hTrolleyAttachment) {
        t->hTrolleyGate = AddPart(object, OBJECT_MESH, d.trolley_gate.prefab, PART_FLAGS, PART_FLAGS2);
        t->hTrolleyHook = AddPart(object, OBJECT_MESH, d.trolley_hook.prefab, PART_FLAGS, PART_FLAGS2);
        t->hTrolleyGatePiston = AddPart(object, OBJECT_MESH, d.trolley_piston_gate.prefab, PART_FLAGS, PART_FLAGS2);
        t->hTrolleyHookPiston = AddPart(object, OBJECT_MESH, d.trolley_piston_hook.prefab, PART_FLAGS, PART_FLAGS2);
        const char* pistons[4] = {d.trolley_piston1.prefab, d.trolley_piston2, d.trolley_piston3, d.trolley_piston4};
        for (int i = 0; i < 4; ++i)
            t->hTrolleyPistons[i] = AddPart(object, OBJECT_MESH, pistons[i], PART_FLAGS, PART_FLAGS2);
        t->iTrolleyState = 1;
    }

    // 17. The combine's lift hydraulics.
    if (t->kombajn && t->hLiftPart && d.lift_hydraulics[0])
        t->hLiftHydraulics = AddPart(object, OBJECT_MESH, d.lift_hydraulics, PART_FLAGS, PART_FLAGS2, 200);

    // 18. Animated attachments; rollers.
    for (uint32_t i = 0; i < d.dwSkinmeshes && i < static_cast<uint32_t>(TRUCK_ATTACHMENTS); ++i) {
        const strDscSkinmesh& a = d.attachment_skinmesh[i];
        // Animated by the attachment update, once a frame after it is placed.
        HOBJECT part = AddPart(object, OBJECT_SKINMESH, a.model, PART_FLAGS | OBJFLAG_NO_ANIMATION, PART_FLAGS2);
        if (!part) {
            LogStr2("Failed to add attachment_skinmesh ", a.model);
            continue;
        }
        t->hSkinAttachments[i] = part;
        t->dwSkinAttachments = i + 1;
        t->SkinAttachmentParent[i] = a.parent > 0 ? a.parent - 1 : -1;
        std::snprintf(t->szSkinSocket[i], sizeof(t->szSkinSocket[i]), "%s", a.socket);
        std::snprintf(t->szSkinAnimation[i], sizeof(t->szSkinAnimation[i]), "%s", a.animation);
        PlayObjectAnimation(part, a.animation, 1, 1.0f);
    }
    for (uint32_t i = 0; i < d.dwRollers && i < static_cast<uint32_t>(TRUCK_ATTACHMENTS); ++i) {
        t->hRollers[i] = AddPart(object, OBJECT_MESH, d.roller[i].mesh, PART_FLAGS, PART_FLAGS2, 160);
        if (!t->hRollers[i])
            LogStr2("Failed to add roller ", d.roller[i].mesh);
    }

    // 19. A trailer's drawbar.
    if (t->przyczepa && d.zaczep[0])
        physics->CreateZaczep(dsc, object);

    // 20. Hooks, in the vehicle's space.
    ReadHook(object, &t->Hak, d.hak, d.hak_socket, "Can't read hak socket ");
    ReadHook(object, &t->HakGorny, d.hak_gorny, d.hak_gorny_socket, "Can't read hak gorny socket ");
    ReadHook(object, &t->Zaczep3P, d.zaczep3p, d.zaczep3p_socket, "Can't read Zaczep3P socket ");
    ReadHook(object, &t->HakSiewnik, d.hak_siewnik, d.hak_siewnik_socket, "Can't read hak siewnik socket ");

    // 21. The pistons in place; the attachment that draws the furrows
    // (numbered from 1; an animated one wins).
    physics->UpdatePistons(object);
    if (d.furrows_attachment > 0 && d.furrows_attachment <= TRUCK_ATTACHMENTS)
        t->hFurrowAttachment = t->hAttachments[d.furrows_attachment - 1];
    if (d.furrows_attachment_s > 0 && d.furrows_attachment_s <= TRUCK_ATTACHMENTS)
        t->hFurrowAttachment = t->hSkinAttachments[d.furrows_attachment_s - 1];

    // 22. The walls of a bale trailer.
    if (t->przyczepa && d.bale)
        physics->AddVerticalLimits(physics, object);

    // 23. Parking (a hired worker's vehicle starts active).
    physics->SetTruckActive(object, physics, object->bAIVehicle == 0);
    t->fBrake = BRAKE_AFTER_BUILD;

    // 24. The first refresh, the bale sockets, a header's bar parts, a
    // folding machine's first fold, the truck list and the cargo kind.
    t->bRefreshPending = 1;
    physics->CollectBaleSockets(object);
    if (t->heder)
        physics->CreateWorkEffectObjects(object);
    physics->UpdateMachine(object);
    // Each world builds its own vehicles: the first fold is not sent.
    if ((d.sprayer || d.potatoes_harvester) && t->FoldState == t->iFoldState[0])
        physics->MachineCmdFold(object, false);
    physics->m_fTruckListTimer = 0.0f;
    physics->RebuildTruckList();
    SetCargoFromSuitable(d, t);

    // 25. The front three-point hitch, in the vehicle's space.
    if (d.zaczep_front3p && ((t->przyczepa && d.front3p) || t->traktor)) {
        const bool tractor = !t->przyczepa || !d.front3p;
        HOBJECT holder = tractor && t->hFront3PAttachment ? t->hFront3PAttachment : object;
        vm::Float3 world{0.0f, 0.0f, 0.0f};
        vm::Float3 local{0.0f, 0.0f, 0.0f};
        if (d.zaczep_front3p_socket[0] &&
            MeshSocketsMgr::GetSocketPosition(holder, d.zaczep_front3p_socket, &world)) {
            ObjectWorldToLocal(&world, &local, object);
            t->vFront3P = vm::Float4{local.x, local.y, local.z, 1.0f};
        } else {
            LogStr2(tractor ? "Can't read ZaczepFront3P socket " : "Can't read Zaczep3P socket ", d.zaczep_front3p_socket);
        }
    }
}

void EPhysics::AddAttachmentPhysics(const strVehicleDsc* dsc, strTruck* truck, EPhysics* physics, int32_t index)
{
    if (!dsc || !truck || !physics || index < 0 || index >= TRUCK_ATTACHMENTS)
        return;
    HOBJECT part = truck->hAttachments[index];
    const int32_t parentIndex = truck->iAttachmentParent[index];
    HOBJECT parent = ResolveAttachmentNumber(truck, AttachmentNumbering::Parent, parentIndex);
    const char* socket = truck->szAttachmentSocket[index];
    if (!part || !parent || !socket[0])
        return;
    vm::Float3 at{0.0f, 0.0f, 0.0f};
    if (!MeshSocketsMgr::GetSocketPosition(parent, socket, &at)) {
        LogStr2("AddAttachmentPhysics failed to read socket ", socket);
        return;
    }
    Engine.SetObjectTransform(part, &at, &parent->Orientation, false, false);

    const strDscAttachment& a = dsc->attachment[index];
    const float factor = a.physics_full ? 0.5f : 0.2f;
    const btVector3 half((part->vMeshMax.x - part->vMeshMin.x) * part->vScale.x * factor,
                         (part->vMeshMax.y - part->vMeshMin.y) * part->vScale.y * factor,
                         (part->vMeshMax.z - part->vMeshMin.z) * part->vScale.z * factor);
    vm::Float3 centre{0.0f, 0.0f, 0.0f};
    if (!MeshSocketsMgr::GetSocketPosition(part, "physics", &centre))
        centre = part->vBoundingCentre;

    strTruckBody& body = truck->AttachmentBodies[index];
    RemoveBody(m_dynamicsWorld, &body);
    body.pShape = new btBoxShape(btVector3(std::fabs(half.x()), std::fabs(half.y()), std::fabs(half.z())));
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    body.pShape->calculateLocalInertia(ATTACHMENT_MASS, inertia);
    btTransform placed;
    PosRotToTransform(&parent->Orientation, &at, &placed);
    body.pMotionState = new btDefaultMotionState(placed);
    body.pBody = new btRigidBody(
        btRigidBody::btRigidBodyConstructionInfo(ATTACHMENT_MASS, body.pMotionState, body.pShape, inertia));
    body.pBody->setUserPointer(part);
    if (!m_dynamicsWorld) {
        Console.Print("!m_dynamicsWorld - CRASH in 3... 2... 1...");
        return;
    }
    m_dynamicsWorld->addRigidBody(body.pBody);

    btRigidBody* parentBody = parentIndex >= 0 && parentIndex < TRUCK_ATTACHMENTS ? truck->AttachmentBodies[parentIndex].pBody : truck->m_carChassis;
    if (!parentBody) {
        Console.Print("Error! Attachment physics - no parent attachment physics for constraint!");
        char line[OBJECT_NAME + 64];
        std::snprintf(line, sizeof(line), "object %s attachment #%d", truck->hObject->szName, index + 1);
        Console.Print(line);
        return;
    }
    const btTransform frameInParent = parentBody->getWorldTransform().inverse() * btTransform(placed.getBasis(), ToBt(centre));
    btTransform identity;
    identity.setIdentity();
    auto* joint = new btGeneric6DofConstraint(*parentBody, *body.pBody, frameInParent, identity, true);
    joint->setLinearLowerLimit(btVector3(0.0f, 0.0f, 0.0f));
    joint->setLinearUpperLimit(btVector3(0.0f, 0.0f, 0.0f));
    if (a.wobbly) {
        joint->setAngularLowerLimit(btVector3(-0.1f, 0.0f, 0.0f));
        joint->setAngularUpperLimit(btVector3(0.1f, 0.0f, 0.0f));
    } else {
        joint->setAngularLowerLimit(btVector3(0.0f, 0.0f, 0.0f));
        joint->setAngularUpperLimit(btVector3(0.0f, 0.0f, 0.0f));
    }
    joint->setOverrideNumSolverIterations(160);
    m_dynamicsWorld->addConstraint(joint, true);
    body.pJoint = joint;
}

void EPhysics::AddVerticalLimits(EPhysics* physics, HOBJECT object)
{
    if (!physics || !object || !object->hTruck || !object->hTruck->m_carChassis)
        return;
    strTruck* t = object->hTruck;
    static const char* const sockets[2] = {"phys0", "phys1"};
    static const char* const failures[2] = {"!PhysLimitVertical0 rigid body", "!PhysLimitVertical1 rigid body"};
    for (int i = 0; i < 2; ++i) {
        vm::Float3 at{0.0f, 0.0f, 0.0f};
        if (!MeshSocketsMgr::GetSocketPosition(object, sockets[i], &at))
            continue;
        at.y += WALL_LIFT;
        strTruckBody& wall = t->Walls[i];
        RemoveBody(m_dynamicsWorld, &wall);
        wall.pShape = new btBoxShape(btVector3(1.7f, 0.6f, 0.12f));
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        wall.pShape->calculateLocalInertia(WALL_MASS, inertia);
        btTransform placed;
        PosRotToTransform(&object->Orientation, &at, &placed);
        wall.pMotionState = new btDefaultMotionState(placed);
        wall.pBody =
            new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(WALL_MASS, wall.pMotionState, wall.pShape, inertia));
        wall.pBody->setUserPointer(object);
        if (!m_dynamicsWorld) {
            Console.Print(failures[i]);
            Console.Print("!m_dynamicsWorld - CRASH in 3... 2... 1...");
            continue;
        }
        m_dynamicsWorld->addRigidBody(wall.pBody);
        const btTransform frameInChassis = t->m_carChassis->getWorldTransform().inverse() * placed;
        btTransform identity;
        identity.setIdentity();
        auto* joint = new btGeneric6DofConstraint(*t->m_carChassis, *wall.pBody, frameInChassis, identity, true);
        joint->setLinearLowerLimit(btVector3(-0.1f, -0.1f, -0.1f));
        joint->setLinearUpperLimit(btVector3(0.1f, 0.1f, 0.1f));
        joint->setAngularLowerLimit(btVector3(-0.01f, -0.01f, -0.01f));
        joint->setAngularUpperLimit(btVector3(0.01f, 0.01f, 0.01f));
        joint->setOverrideNumSolverIterations(180);
        m_dynamicsWorld->addConstraint(joint, true);
        wall.pJoint = joint;
    }
}

void DeleteVerticalLimits(HOBJECT object, EPhysics* physics)
{
    if (!object || !object->hTruck) {
        Console.Print("DeleteVerticalLimits EMPTY");
        return;
    }
    for (strTruckBody& wall : object->hTruck->Walls)
        RemoveBody(physics ? physics->m_dynamicsWorld : nullptr, &wall);
}

void EPhysics::SetTruckActive(HOBJECT object, EPhysics*, bool park)
{
    if (!object || !object->hTruck || !object->hTruck->m_carChassis)
        return;
    strTruck* t = object->hTruck;
    btRigidBody* chassis = t->m_carChassis;
    if (!park || object->bAIVehicle) {
        t->bParked = 0;
        chassis->setDamping(0.001f, 0.001f);
        chassis->setFriction(t->heder || t->dwWheels == 0 ? 0.32f : 0.12f);
        RestoreTruckMass(object);
    } else {
        t->bParked = 1;
        chassis->setDamping(0.9f, 0.9f);
        chassis->setFriction(10.0f);
        t->fParkedTime = 0.0f;
    }
}

void EPhysics::RebuildTruckList()
{
    // The first frames of a world rebuild the list every frame.
    if (MainGame.m_StartupFrames < EARLY_LIST_FRAMES)
        m_fTruckListTimer = 0.0f;
    m_fTruckListTimer -= m_fDt;
    if (m_fTruckListTimer > 0.0f)
        return;
    m_fTruckListTimer = 0.5f + 0.5f * static_cast<float>(GameRand()) / 32768.0f;
    for (HOBJECT& entry : m_hTrucks)
        entry = nullptr;
    m_dwTrucks = 0;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark && m_dwTrucks < MAX_VEHICLES; ++i) {
        strObject& object = Engine.m_hObjects[i];
        if (object.bActive && object.hTruck)
            m_hTrucks[m_dwTrucks++] = &object;
    }
}

namespace {

// A planter's or seeder's marker value: only the planter-marker states move
// it, and there are none, so the drawbar limits stay at their centre.
constexpr float DRAWBAR_MARKER = 0.0f;
constexpr float HEADER_HINGE_LOW = 0.1f, HEADER_HINGE_HIGH = 0.3f;

// A planter's or seeder's drawbar joint to the vehicle pulling it follows
// the marker value l.
void SetDrawbarMarkerLimits(const strTruck* t, btGeneric6DofConstraint* joint)
{
    const float l = DRAWBAR_MARKER;
    const float c = t->siewnik ? 0.05f : 0.0f;
    joint->setLinearLowerLimit(btVector3(l - 0.15f - c, -0.02f, 0.0f));
    joint->setLinearUpperLimit(btVector3(l + 0.15f - c, 0.02f, 0.0f));
    if (t->siewnik) {
        joint->setAngularLowerLimit(btVector3(0.3f - (0.45f * l + 0.01f), 0.0f, 0.0f));
        joint->setAngularUpperLimit(btVector3(0.01f - 0.45f * l + 0.3f, 0.0f, 0.0f));
    } else {
        joint->setAngularLowerLimit(btVector3(-0.01f - 0.4f * l, 0.0f, 0.0f));
        joint->setAngularUpperLimit(btVector3(0.01f - 0.4f * l, 0.0f, 0.0f));
    }
}

} // namespace

bool EPhysics::RefreshMachine(HOBJECT object)
{
    // 1. Nothing without a chassis; a sleeping one only when asked for or
    // while a menu is shown.
    strTruck* t = object ? object->hTruck : nullptr;
    if (!t || !t->m_carChassis)
        return false;
    const int state = t->m_carChassis->getActivationState();
    if ((state == ISLAND_SLEEPING || state == DISABLE_SIMULATION) && !t->bRefreshPending && !Menu.m_bOn)
        return false;
    // 2. The wheels. The machine update's wheel pass brings every wheel
    // transform up to date itself; only when it skips the pass are they
    // brought here.
    t->bRefreshPending = 0;
    if (t->m_vehicle && (t->bFrozen || t->WheelsPlacedByNetwork))
        for (int i = 0; i < t->m_vehicle->getNumWheels(); ++i)
            t->m_vehicle->updateWheelTransform(i, true);
    // 3. The body's pose.
    strOrientation orientation;
    vm::Float3 position{0.0f, 0.0f, 0.0f};
    BodyToPosRot(t->m_carChassis, &orientation, &position);
    // 4. A planter's or seeder's drawbar.
    const strTruck* puller = t->hRearPartner ? t->hRearPartner->hTruck : nullptr;
    if ((t->sadzarka || t->siewnik) && puller && puller->m_pDrawbarJoint)
        SetDrawbarMarkerLimits(t, puller->m_pDrawbarJoint);
    // 5. A combine's header hinge follows the header lift.
    if (t->kombajn && t->m_pHederJoint)
        t->m_pHederJoint->setLimit(t->HeaderLiftShown + HEADER_HINGE_LOW, t->HeaderLiftShown + HEADER_HINGE_HIGH);
    // 6. The object, then the machine's own work.
    Engine.SetObjectTransform(object, &position, &orientation, false, false);
    UpdateMachine(object);
    if (t->przyczepa && t->hTrolleyAttachment)
        UpdateTrailerUnloading(object);
    PlaceAttachments(object);
    UpdatePistons(object);
    PlaceLampProjectors(object);
    return true;
}

// Tears the vehicle down: its part objects once each, every body and joint
// it made, the raycast vehicle, the chassis with its shapes and motion
// state, then the record.
void DestroyTruck(EPhysics* physics, HOBJECT object)
{
    if (!object || !object->hTruck) {
        Console.Print("DestroyTruck EMPTY");
        return;
    }
    strTruck* t = object->hTruck;
    btDiscreteDynamicsWorld* world = physics ? physics->m_dynamicsWorld : nullptr;

    // 1. The machine's work objects: the orchard machines' figures,
    // saplings and the boxes riding on them too.
    for (HOBJECT& part : t->OrchardWorkers)
        DeletePart(&part);
    for (HOBJECT& part : t->Saplings)
        DeletePart(&part);
    for (HOBJECT& part : t->PalletBoxes)
        DeletePart(&part);
    t->PalletBoxCount = 0;
    for (HOBJECT& part : t->BarParts)
        DeletePart(&part);
    // A bale still being ejected (not yet a body of its own) goes with its
    // baler (the chamber bale is a part, below).
    DeletePart(&t->hEjectedBale);
    // A bale in the wrapper lies where it was, a body again (not pushed).
    if (physics && t->WrapperBale)
        physics->ReleaseWrapperBale(object, false);
    // A bale trailer's grid objects go with it (the grid emptied first, so
    // no deletion looks for its slot).
    const uint32_t loaded = t->LoadedBales < TRUCK_BALE_SLOTS ? t->LoadedBales : TRUCK_BALE_SLOTS;
    t->LoadedBales = 0;
    t->dwMaxKostek = 0;
    for (uint32_t s = 0; s < loaded; ++s) {
        if (HOBJECT bale = t->LoadedBaleObjects[s])
            bale->bOnLoader = 0;
        DeletePart(&t->LoadedBaleObjects[s]);
    }

    // 2. Unhitch from both partners: whatever hangs on the partner and on
    // this vehicle, by the rear link a drawbar, no-drawbar or three-point
    // hitch, by the front link a front-implement or header hitch (so that a
    // partner holding a joint to this vehicle always lets go of it). Then 3.
    // let go of the socket bales and leave the fields' cutting lists.
    const HOBJECT rear = t->hRearPartner;
    const HOBJECT front = t->hFrontPartner;
    if (physics) {
        if (rear && rear->hTruck) {
            physics->DetachHitched(rear, false);
            physics->DetachHitched(object, false);
        }
        if (front && front->hTruck) {
            physics->OdczepP(front);
            physics->OdczepP(object);
        }
        physics->DetachBaleSockets(object);
    }
    // A partner still holding a link to this vehicle (the links as they
    // were before unhitching) lets go of it.
    ForgetPartner(object, rear);
    ForgetPartner(object, front);
    PlantMgr.UnregisterCombine(object);
    t->hCarriedHeader = nullptr;
    // A header being deleted leaves the trolley that carries it empty.
    if (physics && t->heder)
        physics->ReleaseCarriedHeader(object);

    // 4. The mowing sound (the sound manager takes its lock itself).
    if (t->hMowingSound) {
        HSOUND sound = t->hMowingSound;
        t->hMowingSound = nullptr;
        SoundMgr.StopSound(sound);
        SoundMgr.DeleteSound(sound);
    }

    // 5. A driven vehicle lets go.
    if (t->bDriven) {
        t->bDriven = 0;
        if (t->m_carChassis)
            t->m_carChassis->setActivationState(ACTIVE_TAG);
    }

    // 6. The lights.
    if (physics) {
        physics->ReverseLightsOff(object);
        physics->FrontLightsOff(object);
        physics->RearLightsOff(object);
    }

    // 7. The part objects.
    for (HOBJECT& part : t->hPistons)
        DeletePart(&part);
    for (HOBJECT& part : t->hWheels)
        DeletePart(&part);
    for (HOBJECT& part : t->hShafts)
        DeletePart(&part);
    for (HOBJECT& part : t->hZ3P)
        DeletePart(&part);
    for (HOBJECT& part : t->hLinkagePistons)
        DeletePart(&part);
    DeletePart(&t->hSteeringWheel);
    if (physics)
        physics->RemoveDriverFigure(object);
    DeletePart(&t->hDriver);
    DeletePart(&t->hManureFork);
    DeletePart(&t->hSmallBale);
    DeletePart(&t->HayObject);
    for (HOBJECT& part : t->hWheelAttachments)
        DeletePart(&part);
    for (HOBJECT& part : t->hRollers)
        DeletePart(&part);
    for (HOBJECT& part : t->hSkinAttachments)
        DeletePart(&part);
    for (HOBJECT* part : {&t->hTrolleyGate, &t->hTrolleyHook, &t->hTrolleyGatePiston, &t->hTrolleyHookPiston,
                          &t->hLiftHydraulics})
        DeletePart(part);
    for (HOBJECT& part : t->hTrolleyPistons)
        DeletePart(&part);
    t->hFurrowAttachment = nullptr;

    // 8. The walls and the grab joints; per attachment its joint, alarm
    // lamp and body, then its object.
    DeleteVerticalLimits(object, physics);
    for (btGeneric6DofConstraint*& joint : t->GrabJoints) {
        if (joint && world)
            world->removeConstraint(joint);
        delete joint;
        joint = nullptr;
    }
    for (int i = 0; i < TRUCK_ATTACHMENTS; ++i) {
        DeletePart(&t->LampProjector[i]);
        if (CFX::IsSameEffect(t->LampGlow[i], t->LampGlowNumber[i]))
            FX.RemoveEffect(t->LampGlow[i]);
        t->LampGlow[i] = nullptr;
        t->LampGlowNumber[i] = 0;
        RemoveBody(world, &t->AttachmentBodies[i]);
        DeletePart(&t->hAttachments[i]);
    }
    t->hTrolleyAttachment = nullptr;
    t->hFront3PAttachment = nullptr;
    t->hLiftPart = nullptr;

    // 9. The drawbar with its joint, body, shapes and objects, each once;
    // the raycast vehicle, the chassis and its shapes.
    if (physics)
        physics->DeleteZaczep(object);
    if (t->m_vehicle) {
        if (world)
            world->removeAction(t->m_vehicle);
        delete t->m_vehicle;
    }
    delete t->m_vehicleRayCaster;
    if (t->m_carChassis) {
        if (world)
            world->removeRigidBody(t->m_carChassis);
        delete t->m_carChassis;
    }
    delete t->pChassisMotionState;
    delete t->pCompound;
    delete t->pChassisBox;

    // 10. The record.
    delete t;
    object->hTruck = nullptr;
    if (physics) {
        physics->m_fTruckListTimer = 0.0f;
        physics->RebuildTruckList();
    }
}
