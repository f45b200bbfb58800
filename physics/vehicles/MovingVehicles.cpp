// Moving vehicles outside the simulation: towing to the road, teleporting a
// vehicle with its hitched chain, and placing a vehicle in place.
//
// Every socket a move reads goes through the one socket read: a missing
// socket is logged and the read gives the object's own pose, so no
// unwritten point reaches Bullet.
#include "physics/vehicles/MovingVehicles.h"

#include "physics/Physics.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "physics/world/PhysicsTransform.h"

#include "core/actions/BezierMovers.h"
#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "world/TrafficMgr.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace {

constexpr float TELEPORT_RAISE = 0.1f;
constexpr float TOW_CLEARANCE = 20.0f;
constexpr double TOW_STEP = 30.0;
constexpr int TOW_TRIES = 100;
constexpr float HOOK_SOCKET_BACK = 0.1f;
constexpr float PARTNER_GAP = 1.0f;
constexpr int32_t REHITCH_DELAY = 4;
// Where a held object is put after the move: ahead of and above the grab
// point, turned on its side.
constexpr float GRABBED_AHEAD = 0.3f;
constexpr float GRABBED_UP = 0.25f;
constexpr float GRABBED_TURN = 1.5707963f;


// The body set to the pose, still.
void PlaceBody(btRigidBody* body, const btTransform& pose)
{
    if (!body)
        return;
    if (body->getMotionState())
        body->getMotionState()->setWorldTransform(pose);
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
}

void UpdateWheelTransforms(strTruck* t)
{
    // The wheels' track strips do not run on across the jump.
    for (uint8_t& started : t->TrackStarted)
        started = 0;
    if (!t->m_vehicle)
        return;
    for (int i = 0; i < t->m_vehicle->getNumWheels(); ++i)
        t->m_vehicle->updateWheelTransform(i, true);
}

// Every attachment with a body and a socket name at its socket on the
// vehicle, with the vehicle's orientation and no velocity.
void PlaceAttachmentBodies(HOBJECT object, const strOrientation* orientation)
{
    strTruck* t = object->hTruck;
    for (uint32_t i = 0; i < t->dwAttachments && i < TRUCK_ATTACHMENTS; ++i) {
        btRigidBody* body = t->AttachmentBodies[i].pBody;
        const char* socket = t->szAttachmentSocket[i];
        if (!body || !socket[0])
            continue;
        vm::Float3 at{0.0f, 0.0f, 0.0f};
        if (!ReadSocketOrOrigin(object, socket, &at, nullptr))
            LogStr2("TeleportTruck failed to read socket ", socket);
        btTransform pose;
        PosRotToTransform(orientation, &at, &pose);
        PlaceBody(body, pose);
    }
}

// The object the front loader holds: released from its joints, placed at
// the grab point 0.3 ahead and 0.25 up along the vehicle's axes, a quarter
// turn about its forward axis, still, and its grab asked for again.
void CarryGrabbedObject(EPhysics* physics, HOBJECT vehicle, const strOrientation* orientation)
{
    strTruck* t = vehicle->hTruck;
    HOBJECT held = t->GrabbedObject;
    physics->ReleaseGrabbedObject(vehicle);
    const vm::Float3 grab = physics->GrabPoint(vehicle, 0.0f);
    const vm::Float3 at =
        Add(Add(grab, Scale(orientation->vForward, GRABBED_AHEAD)), Scale(orientation->vUp, GRABBED_UP));
    strOrientation turned = *orientation;
    const vm::Float3 axis = orientation->vForward;
    RotateOrientationAxis(&axis, &turned, GRABBED_TURN);
    Engine.SetObjectTransform(held, &at, &turned, false, false);
    if (held->pBody) {
        btTransform pose;
        PosRotToTransform(&turned, &at, &pose);
        PlaceBody(held->pBody, pose);
        physics->CleanProxyPairs(held->pBody);
    }
    t->hPendingGrab = held;
}

// Whether any active vehicle object of the mesh slots stands within the
// clearance of the point (the towed vehicle among them).
bool VehicleNear(const vm::Float3& point)
{
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        const strObject& object = Engine.m_hObjects[i];
        if (!object.bActive || !object.hTruck)
            continue;
        const vm::Float3 d = Sub(object.vPosition, point);
        if (d.x * d.x + d.y * d.y + d.z * d.z < TOW_CLEARANCE * TOW_CLEARANCE)
            return true;
    }
    return false;
}

void LogSocketMissing(const char* socket, HOBJECT object)
{
    LogStr4("Failed to read socket ", socket, " from ", object->szFileName);
}

} // namespace

void EPhysics::TowToRoad(HOBJECT object)
{
    if (!object || !object->hTruck)
        return;
    vm::Float3 target{0.0f, 100.0f, 0.0f};
    strOrientation orientation;
    InitOrientation(&orientation);
    // 1.
    strBezierNode* path = nullptr;
    double distance = 0.0;
    vm::Float3 nearest{0.0f, 0.0f, 0.0f};
    char name[BEZIER_NODE_NAME] = {};
    if (ZnajdzNajblizszegoBeziera(&g_TrafficMgr, &nearest, &distance, name))
        path = FindBezierNode(name);
    if (path) {
        // 2.
        vm::Float3 direction{0.0f, 0.0f, 1.0f};
        GetBezierPoint(path, &target, &direction, distance);
        const double length = GetBezierPathLength(path->szName);
        for (int i = 0; i < TOW_TRIES && VehicleNear(target); ++i) {
            distance += TOW_STEP;
            if (length > 0.0 && distance > length)
                distance = std::fmod(distance, length);
            GetBezierPoint(path, &target, &direction, distance);
        }
        vm::Float3 ground = target;
        if (ProbeGround(&target, &ground))
            target = ground;
        direction.y = 0.0f;
        float norm = std::sqrt(direction.x * direction.x + direction.z * direction.z);
        if (!(norm > 0.0f))
            norm = 1.0f;
        direction = Scale(direction, 1.0f / norm);
        if (direction.x != 0.0f || direction.z != 0.0f)
            SetOrientationDirection(&direction, &orientation);
    } else {
        // 3.
        vm::Float3 ground = target;
        if (ProbeGround(&target, &ground))
            target = ground;
    }
    // 4.
    TeleportTruck(this, object, &target, &orientation);
}

void TeleportTruck(EPhysics* physics, HOBJECT object, const vm::Float3* position, const strOrientation* orientation)
{
    if (!physics || !object || !object->hTruck || !position || !orientation)
        return;
    strTruck* t = object->hTruck;
    // 1.
    vm::Float3 target = *position;
    target.y += TELEPORT_RAISE;
    HOBJECT front = t->hFrontPartner;
    HOBJECT rear = t->hRearPartner;
    physics->DetachHitched(object, false);
    physics->DetachHitched(object, false);
    // 2.
    const bool remakeDrawbar = t->btZaczep != nullptr;
    if (remakeDrawbar)
        physics->DeleteZaczep(object);
    // 3.
    if (btRigidBody* chassis = t->m_carChassis) {
        btTransform pose;
        PosRotToTransform(orientation, &target, &pose);
        PlaceBody(chassis, pose);
        chassis->clearForces();
        if (t->m_vehicle)
            t->m_vehicle->resetSuspension();
        physics->CleanProxyPairs(chassis);
        if (t->m_vehicle)
            t->m_vehicle->resetSuspension();
        UpdateWheelTransforms(t);
    }
    // 4.
    physics->UpdateMachine(object);
    Engine.SetObjectTransform(object, &target, orientation, false, true);
    // 5.
    PlaceAttachmentBodies(object, orientation);
    // 6.
    if (remakeDrawbar && t->pDsc)
        physics->CreateZaczep(const_cast<strVehicleDsc*>(t->pDsc), object);
    // 7. A held object comes along: let go of where it stood, put at the
    // moved grab point, lying turned on its side, and asked for again (the
    // step grabs it anew, its joints made where it now lies).
    if (t->traktor && t->GrabbedObject)
        CarryGrabbedObject(physics, object, orientation);
    // 8.
    t->bRefreshPending = 1;
    physics->RestoreTruckMass(object);
    // 9.
    if (t->przyczepa) {
        physics->CarrySocketBales(object);
        physics->CarryLoadedBales(object);
        return;
    }
    if (t->heder)
        return;
    // 10.
    if (front) {
        strTruck* h = front->hTruck;
        if (!h) {
            Console.Print("Wychodze z teleportu - header nie ma htruck");
            return;
        }
        if (h->heder) {
            Console.Print("Header");
            Engine.SetObjectTransform(front, &front->vPosition, orientation, false, false);
            vm::Float3 mount = object->vPosition;
            if (!ReadSocketOrOrigin(object, t->szLiftSocket, &mount, nullptr))
                LogSocketMissing(t->szLiftSocket, object);
            mount = Add(mount, orientation->vForward);
            vm::Float3 socket = front->vPosition;
            if (!ReadSocketOrOrigin(front, "heder", &socket, nullptr))
                LogSocketMissing("heder", front);
            const vm::Float3 offset = Sub(front->vPosition, socket);
            LogVector("Przesuniecie socketa w hederze: ", offset);
            const vm::Float3 to = Add(mount, offset);
            LogVector("Teleportuje heder do ", to);
            TeleportTruck(physics, front, &to, orientation);
            physics->Zaczep(object, front);
            return;
        }
    }
    // 11.
    strTruck* p = rear ? rear->hTruck : nullptr;
    if (!p || !p->przyczepa)
        return;
    const char* vehicleSocket = t->Hak.szSocket;
    const char* partnerSocket = "";
    bool threePoint = false;
    if (p->pDsc && p->pDsc->zaczep3p) {
        vehicleSocket = p->Zaczep3P.szSocket;
        partnerSocket = p->Zaczep3P.szSocket;
        threePoint = true;
    } else if (!p->btZaczep) {
        partnerSocket = p->Hak.szSocket;
    }
    Engine.SetObjectTransform(rear, &rear->vPosition, orientation, false, false);
    vm::Float3 hook = object->vPosition;
    if (!ReadSocketOrOrigin(object, vehicleSocket, &hook, nullptr))
        LogSocketMissing(vehicleSocket, object);
    hook = Sub(hook, Scale(orientation->vForward, HOOK_SOCKET_BACK));
    vm::Float3 point{0.0f, 0.0f, 0.0f};
    if (partnerSocket[0]) {
        if (!ReadSocketOrOrigin(rear, partnerSocket, &point, nullptr))
            LogSocketMissing(partnerSocket, rear);
    } else {
        const float length = (rear->vMeshMax.z - rear->vMeshMin.z) * rear->vScale.z;
        point = Add(rear->vPosition, Scale(rear->Orientation.vForward, 0.5f * length + PARTNER_GAP));
    }
    const vm::Float3 to = Sub(hook, Sub(point, rear->vPosition));
    const bool baleWalls = p->Walls[0].pBody || p->Walls[1].pBody;
    if (baleWalls)
        DeleteVerticalLimits(rear, physics);
    TeleportTruck(physics, rear, &to, orientation);
    if (threePoint)
        t->hPending3PPartner = rear;
    else
        t->hPendingRearPartner = rear;
    t->iHitchDelay = REHITCH_DELAY;
    physics->KeepMachineAwake(object);
    if (baleWalls)
        physics->AddVerticalLimits(physics, rear);
}

void EPhysics::PlaceTruck(const vm::Float3* position, HOBJECT object, const strOrientation* orientation)
{
    if (!position || !object || !object->hTruck || !orientation)
        return;
    strTruck* t = object->hTruck;
    // A bale trailer's walls are joined to its chassis: left behind, they
    // would pull it back across the world; they are made again at the new
    // place, as a hitch's teleport makes them.
    const bool baleWalls = t->Walls[0].pBody || t->Walls[1].pBody;
    if (baleWalls)
        DeleteVerticalLimits(object, this);
    // 1.
    RestoreTruckMass(object);
    for (HOBJECT partner : {t->hRearPartner, t->hFrontPartner}) {
        if (!partner || !partner->hTruck)
            continue;
        RestoreTruckMass(partner);
        partner->hTruck->bRefreshPending = 1;
    }
    // 2.
    if (btRigidBody* chassis = t->m_carChassis) {
        btTransform pose;
        PosRotToTransform(orientation, position, &pose);
        if (chassis->getMotionState())
            chassis->getMotionState()->setWorldTransform(pose);
        chassis->setWorldTransform(pose);
        chassis->setInterpolationWorldTransform(pose);
        if (t->m_vehicle)
            t->m_vehicle->resetSuspension();
        UpdateWheelTransforms(t);
    }
    // 3.
    Engine.SetObjectTransform(object, position, orientation, false, false);
    UpdateMachine(object);
    UpdatePistons(object);
    // 4.
    PlaceAttachmentBodies(object, orientation);
    // 5.
    if (t->przyczepa)
        CarrySocketBales(object);
    if (baleWalls)
        AddVerticalLimits(this, object);
}

bool PlaceDrawbarBody(HOBJECT object, const vm::Float3* position)
{
    strTruck* t = object ? object->hTruck : nullptr;
    if (!t || !t->btZaczep || !position)
        return false;
    btTransform transform = t->btZaczep->getWorldTransform();
    transform.setOrigin(btVector3(position->x, position->y, position->z));
    t->btZaczep->setWorldTransform(transform);
    if (t->btZaczep->getMotionState())
        t->btZaczep->getMotionState()->setWorldTransform(transform);
    return true;
}
