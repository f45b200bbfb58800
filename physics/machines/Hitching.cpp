// Hitching and unhitching: the drawbar of a trailer, the five hitch kinds
// (drawbar trailer, trailer without drawbar, three-point implement, front
// implement, combine header) and breaking them from either vehicle.
//
// Every hitch is a Bullet joint between the chassis bodies (a drawbar
// trailer's tractor hitches to the drawbar body instead), added with
// collisions between the two bodies off. Each 6-DOF joint has body A the
// pulling vehicle's chassis, frames of identity rotation at the two pivots
// (in the bodies' own spaces) and its limits in the frame of A. The vehicle
// that holds a joint owns it; each operation first removes the joints it is
// about to replace. Partner links are set and cleared on both vehicles.
// Nothing here plays a sound, calls a quest hook or sends a hitch message:
// the callers do.
#include "physics/Physics.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectOps.h"
#include "multiplayer/Multi.h"
#include "physics/world/PhysicsTransform.h"

#include <btBulletDynamicsCommon.h>

#include <cstdio>

namespace {

constexpr uint32_t DRAWBAR_FLAGS = 0x1000081;
constexpr uint32_t PART_EXTRA_FLAG = 0x2000;
constexpr float DRAWBAR_MASS = 60.0f;
constexpr float DRAWBAR_LINEAR_DAMPING = 0.2f;
constexpr float DRAWBAR_ANGULAR_DAMPING = 1.6f;
constexpr float DRAWBAR_DEACTIVATION = 2.0f;
constexpr float HITCHED_BRAKE = 0.0f;
constexpr float PARKED_BRAKE = 40.0f;
constexpr float DETACH_PUSH = -1.2f;
constexpr float KNOCK_DEACTIVATION = 5.0f;
constexpr float KNOCK_WAKE = 4.0f;
constexpr int MULTIPLAYER_DRAWBAR_ITERATIONS = 280;
constexpr int HITCH_ITERATIONS = 180;
constexpr int FRONT_ITERATIONS = 240;
constexpr int HEADER_ITERATIONS = 280;
constexpr float HEADER_SWING = 0.3f;

// One row of the joint table: linear and angular limits (X across, Y up,
// Z along the vehicle) and the solver iterations (-1: the world's count).
struct strHitchLimits {
    btVector3 vLinearLower, vLinearUpper, vAngularLower, vAngularUpper;
    int iIterations;
};

btVector3 Bt(const vm::Float4& v) { return btVector3(v.x, v.y, v.z); }
vm::Float4 Point(const vm::Float3& v) { return vm::Float4{v.x, v.y, v.z, 0.0f}; }

strTruck* Record(HOBJECT object) { return object ? object->hTruck : nullptr; }

btGeneric6DofConstraint* MakeJoint(btRigidBody* a, btRigidBody* b, const vm::Float4& pivotA, const vm::Float4& pivotB,
                                   const strHitchLimits& limits)
{
    btTransform frameA;
    frameA.setIdentity();
    frameA.setOrigin(Bt(pivotA));
    btTransform frameB;
    frameB.setIdentity();
    frameB.setOrigin(Bt(pivotB));
    auto* joint = new btGeneric6DofConstraint(*a, *b, frameA, frameB, false);
    joint->setLinearLowerLimit(limits.vLinearLower);
    joint->setLinearUpperLimit(limits.vLinearUpper);
    joint->setAngularLowerLimit(limits.vAngularLower);
    joint->setAngularUpperLimit(limits.vAngularUpper);
    if (limits.iIterations > 0)
        joint->setOverrideNumSolverIterations(limits.iIterations);
    return joint;
}

void AddJoint(btDiscreteDynamicsWorld* world, btTypedConstraint* joint)
{
    if (world && joint)
        world->addConstraint(joint, true);
    else if (!world)
        Console.Print("!m_dynamicsWorld - CRASH in 3... 2... 1...");
}

template <class Joint>
void DropJoint(btDiscreteDynamicsWorld* world, Joint*& joint)
{
    if (!joint)
        return;
    if (world)
        world->removeConstraint(joint);
    delete joint;
    joint = nullptr;
}

// The trailer's brake force, and every raycast wheel's brake.
void SetTrailerBrake(strTruck* t, float force, bool straighten)
{
    t->fBrake = force;
    if (!t->m_vehicle)
        return;
    for (int i = 0; i < t->m_vehicle->getNumWheels(); ++i) {
        t->m_vehicle->setBrake(force, i);
        if (straighten && t->m_vehicle->getWheelInfo(i).m_bIsFrontWheel)
            t->m_vehicle->setSteeringValue(0.0f, i);
    }
}

// The tractor's hook point for the trailer: the upper hook for a trailer
// with "Zaczep_do_hak_gorny".
const vm::Float4& HookPoint(const strTruck* tractor, const strTruck* trailer)
{
    return trailer->pDsc && trailer->pDsc->Zaczep_do_hak_gorny ? tractor->HakGorny.vLocal : tractor->Hak.vLocal;
}

void LogHitch(const char* what, HOBJECT towed, HOBJECT tractor)
{
    char line[OBJECT_NAME * 2 + 64];
    std::snprintf(line, sizeof(line), "%s%s do %s", what, towed->szName, tractor->szName);
    Console.Print(line);
}

// The tractor's drive shafts shown (bit 0x1) or hidden.
void ShowShafts(strTruck* t, bool show)
{
    for (HOBJECT shaft : t->hShafts)
        if (shaft)
            SetObjectFlags(show ? 0x1u : 0u, shaft, 0x1u);
}

} // namespace

void EPhysics::CreateZaczep(strVehicleDsc* dsc, HOBJECT trailer)
{
    // 1.
    if (!dsc || !trailer || !trailer->hTruck || trailer->ObjectType != OBJECT_MESH)
        return;
    strTruck* t = trailer->hTruck;
    // 2.
    std::snprintf(t->m_szSocketTraktora, sizeof(t->m_szSocketTraktora), "%s", dsc->zaczep_tractor_socket);
    // 3. The trailer's drawbar socket in its own space.
    if (dsc->zaczep_socket[0]) {
        vm::Float3 local{0.0f, 0.0f, 0.0f};
        if (!ReadLocalSocketOrOrigin(trailer, dsc->zaczep_socket, &local))
            LogStr2("Can't read zaczep socket ", dsc->zaczep_socket);
        t->m_vZaczepSocket = Point(local);
    }
    // 4. Its world rotation (the trailer's pose when it cannot be read).
    vm::Float3 socketWorld{0.0f, 0.0f, 0.0f};
    strOrientation rotation;
    InitOrientation(&rotation);
    if (!ReadSocketOrOrigin(trailer, dsc->zaczep_socket, &socketWorld, &rotation))
        LogStr3(dsc->name, " nie moze odczytac socketa zaczepu ", dsc->zaczep_socket);
    // 5. The drawbar object.
    HOBJECT drawbar = Engine.AddObjectFromFile(OBJECT_MESH, dsc->zaczep, DRAWBAR_FLAGS, 0, nullptr, nullptr, nullptr);
    if (!drawbar) {
        LogStr2("FAILED creating zaczep ", dsc->zaczep);
        return;
    }
    t->m_hZaczep = drawbar;
    drawbar->dwExtraFlags = PART_EXTRA_FLAG;
    // 6. Its two ends in its own space.
    vm::Float3 end{0.0f, 0.0f, 0.0f};
    if (dsc->zaczep_trailer_socket[0]) {
        if (!ReadLocalSocketOrOrigin(drawbar, dsc->zaczep_trailer_socket, &end))
            LogStr2("Can't read SocketPrzyczepyWZaczepie socket ", dsc->zaczep_trailer_socket);
        t->m_vSocketPrzyczepy = Point(end);
    }
    if (dsc->zaczep_tractor_socket[0]) {
        if (!ReadLocalSocketOrOrigin(drawbar, dsc->zaczep_tractor_socket, &end))
            LogStr2("Can't read SocketTraktoraWZaczepie socket ", dsc->zaczep_tractor_socket);
        t->m_vSocketTraktora = Point(end);
    }
    // 7. Placed: the trailer-space point socket - trailer end, in world space.
    const vm::Float3 local{t->m_vZaczepSocket.x - t->m_vSocketPrzyczepy.x,
                           t->m_vZaczepSocket.y - t->m_vSocketPrzyczepy.y,
                           t->m_vZaczepSocket.z - t->m_vSocketPrzyczepy.z};
    vm::Float3 placed = trailer->vPosition;
    ObjectLocalToWorld(&local, &placed, trailer);
    Engine.SetObjectTransform(drawbar, &placed, &rotation, false, false);
    // 8. The body: a box in a compound, 0.6 above the drawbar's origin.
    auto* box = new btBoxShape(btVector3(0.2f, 0.2f, 1.4f));
    trailer->pBodyShape2 = box;
    t->m_pZaczepShape = new btCompoundShape(true);
    btTransform child;
    child.setIdentity();
    child.setOrigin(btVector3(0.0f, 0.6f, 0.0f));
    t->m_pZaczepShape->addChildShape(child, box);
    btTransform pose;
    PosRotToTransform(&rotation, &placed, &pose);
    auto* motion = new btDefaultMotionState(pose);
    trailer->pMotionState2 = motion;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    box->calculateLocalInertia(DRAWBAR_MASS, inertia);
    t->btZaczep = new btRigidBody(
        btRigidBody::btRigidBodyConstructionInfo(DRAWBAR_MASS, motion, t->m_pZaczepShape, inertia));
    if (!t->btZaczep) {
        Console.Print("!t->btZaczep");
        return;
    }
    // 9.
    t->btZaczep->setDamping(DRAWBAR_LINEAR_DAMPING, DRAWBAR_ANGULAR_DAMPING);
    if (m_dynamicsWorld)
        m_dynamicsWorld->addRigidBody(t->btZaczep);
    t->btZaczep->setDeactivationTime(DRAWBAR_DEACTIVATION);
    t->btZaczep->setUserPointer(trailer);
    // 10. Jointed to the trailer for good.
    if (t->m_carChassis) {
        const strHitchLimits limits{btVector3(0, 0, 0), btVector3(0, 0, 0), btVector3(-0.1f, -1.5f, 0.0f),
                                    btVector3(0.1f, 1.5f, 0.0f),
                                    Multi.m_bMultiOn ? MULTIPLAYER_DRAWBAR_ITERATIONS : -1};
        t->m_pZaczepJoint = MakeJoint(t->m_carChassis, t->btZaczep, t->m_vZaczepSocket, t->m_vSocketPrzyczepy, limits);
        AddJoint(m_dynamicsWorld, t->m_pZaczepJoint);
    }
    // 11. The thill, placed each frame with the drawbar.
    if (dsc->thill[0]) {
        t->m_hThill = Engine.AddObjectFromFile(OBJECT_MESH, dsc->thill, DRAWBAR_FLAGS, 0, nullptr, nullptr, nullptr);
        if (!t->m_hThill)
            LogStr2("FAILED creating thill ", dsc->thill);
    }
}

void EPhysics::DeleteZaczep(HOBJECT trailer)
{
    strTruck* t = Record(trailer);
    if (!t)
        return;
    if (HOBJECT thill = t->m_hThill) {
        t->m_hThill = nullptr;
        Engine.DeleteObject(thill);
    }
    DropJoint(m_dynamicsWorld, t->m_pZaczepJoint);
    if (t->btZaczep) {
        if (m_dynamicsWorld)
            m_dynamicsWorld->removeRigidBody(t->btZaczep);
        delete t->btZaczep;
        t->btZaczep = nullptr;
    }
    delete trailer->pMotionState2;
    trailer->pMotionState2 = nullptr;
    delete trailer->pBodyShape2;
    trailer->pBodyShape2 = nullptr;
    delete t->m_pZaczepShape;
    t->m_pZaczepShape = nullptr;
    if (HOBJECT drawbar = t->m_hZaczep) {
        t->m_hZaczep = nullptr;
        Engine.DeleteObject(drawbar);
    }
}

void EPhysics::Zaczep(HOBJECT tractor, HOBJECT towed)
{
    strTruck* a = Record(tractor);
    strTruck* b = Record(towed);
    if (!a || !b)
        return;
    KeepMachineAwake(tractor);
    KeepMachineAwake(towed);
    if (b->heder) {
        ZaczepHeder(tractor, towed);
        return;
    }
    if (!b->przyczepa)
        return;
    if (b->pDsc && b->pDsc->front3p) {
        ZaczepP(tractor, towed);
        return;
    }
    if (!a->Hak.bOn)
        return;
    LogHitch("Physics.Zaczep ", towed, tractor);
    SetTruckActive(towed, this, false);
    AttachBaleSockets(towed);
    if (!b->btZaczep) {
        ZaczepPrzyczepeBezZaczepu(tractor, towed);
        return;
    }
    DropJoint(m_dynamicsWorld, a->m_pHakJoint);
    DropJoint(m_dynamicsWorld, a->m_pDrawbarJoint);
    a->bRefreshPending = 1;
    b->bRefreshPending = 1;
    a->hRearPartner = towed;
    b->hRearPartner = tractor;
    if (a->m_carChassis) {
        const float yaw = a->kombajn ? 1.1f : 0.5f;
        const strHitchLimits limits{btVector3(0, -0.3f, 0), btVector3(0, 0.3f, 0), btVector3(-0.3f, -yaw, -0.1f),
                                    btVector3(0.3f, yaw, 0.1f), HITCH_ITERATIONS};
        a->m_pDrawbarJoint = MakeJoint(a->m_carChassis, b->btZaczep, HookPoint(a, b), b->m_vSocketTraktora, limits);
        AddJoint(m_dynamicsWorld, a->m_pDrawbarJoint);
    }
    SetTrailerBrake(b, HITCHED_BRAKE, false);
}

void EPhysics::ZaczepPrzyczepeBezZaczepu(HOBJECT tractor, HOBJECT trailer)
{
    strTruck* a = Record(tractor);
    strTruck* b = Record(trailer);
    if (!a || !b || !a->Hak.bOn || !b->przyczepa)
        return;
    LogHitch("Physics.ZaczepPrzyczepeBezZaczepu ", trailer, tractor);
    DropJoint(m_dynamicsWorld, a->m_pHakJoint);
    DropJoint(m_dynamicsWorld, a->m_pDrawbarJoint);
    a->hRearPartner = trailer;
    b->hRearPartner = tractor;
    if (a->m_carChassis && b->m_carChassis) {
        strHitchLimits limits{btVector3(0, -0.05f, 0), btVector3(0, 0.05f, 0), btVector3(-0.3f, -1.0f, -0.01f),
                              btVector3(0.3f, 1.0f, 0.01f), HITCH_ITERATIONS};
        if (b->prasa)
            limits = {btVector3(0, -0.01f, 0), btVector3(0, 0.01f, 0), btVector3(-0.25f, -0.8f, 0.0f),
                      btVector3(0.25f, 0.8f, 0.0f), HITCH_ITERATIONS};
        else if (a->kombajn)
            limits = {btVector3(0, -0.05f, 0), btVector3(0, 0.05f, 0), btVector3(-0.3f, -1.5f, 0.0f),
                      btVector3(0.3f, 1.5f, 0.0f), HITCH_ITERATIONS};
        a->m_pHakJoint = MakeJoint(a->m_carChassis, b->m_carChassis, HookPoint(a, b), b->Hak.vLocal, limits);
        AddJoint(m_dynamicsWorld, a->m_pHakJoint);
    }
    SetTrailerBrake(b, HITCHED_BRAKE, false);
}

void EPhysics::ReadHederLiftSockets(HOBJECT combine, HOBJECT header)
{
    strTruck* c = Record(combine);
    strTruck* h = Record(header);
    if (!c || !h || !c->kombajn || !h->heder)
        return;
    if (!c->hLiftPart) {
        Console.Print("Brak hHederLift!");
        return;
    }
    vm::Float3 lift{0.0f, 0.0f, 0.0f};
    if (!ReadLocalSocketOrOrigin(combine, c->szLiftSocket, &lift))
        LogStr2("ZaczepHeder failed to read heder lift socket ", c->szLiftSocket);
    c->m_vHederPivot = Point(lift);
    LogVector("Pozycja lokalna zaczepu hedera w kombajnie to ", lift);
    vm::Float3 inLift{0.0f, 0.0f, 0.0f};
    if (!ReadLocalSocketOrOrigin(c->hLiftPart, "heder", &inLift))
        Console.Print("Nie znaleziono socketa heder w hHederLift!");
    LogVector("Pozycja lokalna socketa hedera w lifcie to ", inLift);
    vm::Float3 inHeader{0.0f, 0.0f, 0.0f};
    if (!ReadLocalSocketOrOrigin(header, "heder", &inHeader))
        LogStr2("Nie znaleziono socketa heder w hederze ", header->szName);
    LogVector("Pozycja lokalna socketa hedera w hederze to ", inHeader);
    const vm::Float3 pivot{inHeader.x - inLift.x, inHeader.y - inLift.y, inHeader.z - inLift.z};
    h->m_vHederPivot = Point(pivot);
    LogVector("Po zlozeniu pozycja zaczepu w hederze to ", pivot);
}

void EPhysics::ZaczepHeder(HOBJECT combine, HOBJECT header)
{
    strTruck* c = Record(combine);
    strTruck* h = Record(header);
    if (!c || !h || !c->kombajn)
        return;
    if (!c->hLiftPart) {
        Console.Print("Brak hHederLift!");
        return;
    }
    if (!h->heder)
        return;
    SetTruckActive(header, this, false);
    LogHitch("EPhysics::ZaczepHeder ", header, combine);
    DropJoint(m_dynamicsWorld, c->m_pHederJoint);
    c->hFrontPartner = header;
    h->hFrontPartner = combine;
    ReadHederLiftSockets(combine, header);
    if (c->m_carChassis && h->m_carChassis) {
        auto* hinge = new btHingeConstraint(*c->m_carChassis, *h->m_carChassis, Bt(c->m_vHederPivot),
                                            Bt(h->m_vHederPivot), btVector3(1, 0, 0), btVector3(1, 0, 0), false);
        hinge->setOverrideNumSolverIterations(HEADER_ITERATIONS);
        hinge->setLimit(-HEADER_SWING, HEADER_SWING, 0.9f, 0.3f, 1.0f);
        c->m_pHederJoint = hinge;
        AddJoint(m_dynamicsWorld, hinge);
    }
    // A header hitched while down is raised, which stops the cutting. Every
    // player's world hitches and raises it: the raise is not sent.
    if (!c->CmdLowerOn)
        MachineCmdLowerRaise(combine, false);
}

void EPhysics::ZaczepP(HOBJECT tractor, HOBJECT implement)
{
    strTruck* a = Record(tractor);
    strTruck* b = Record(implement);
    if (!a || !b || !a->traktor || !a->pDsc || !a->pDsc->zaczep_front3p || !b->przyczepa || !b->pDsc ||
        !b->pDsc->front3p)
        return;
    LogHitch("EPhysics::ZaczepP ", implement, tractor);
    SetTruckActive(implement, this, false);
    DropJoint(m_dynamicsWorld, a->m_pFrontJoint);
    a->hFrontPartner = implement;
    b->hFrontPartner = tractor;
    if (a->m_carChassis && b->m_carChassis) {
        const strHitchLimits limits{btVector3(0, 0, 0), btVector3(0, 0.2f, 0), btVector3(0, 0, 0), btVector3(0, 0, 0),
                                    FRONT_ITERATIONS};
        a->m_pFrontJoint = MakeJoint(a->m_carChassis, b->m_carChassis, a->vFront3P, b->vFront3P, limits);
    }
    a->LiftValue[1] = 0.0f;
    AddJoint(m_dynamicsWorld, a->m_pFrontJoint);
}

void EPhysics::Zaczep3P(HOBJECT tractor, HOBJECT implement)
{
    strTruck* a = Record(tractor);
    strTruck* b = Record(implement);
    if (!a || !b || !a->traktor || !a->zaczep3p || !b->przyczepa || !b->zaczep3p)
        return;
    LogHitch("EPhysics::Zaczep3P ", implement, tractor);
    SetTruckActive(implement, this, false);
    ShowShafts(a, true);
    DropJoint(m_dynamicsWorld, a->m_pHakJoint);
    DropJoint(m_dynamicsWorld, a->m_pDrawbarJoint);
    DropJoint(m_dynamicsWorld, a->m_p3PJoint);
    a->hRearPartner = implement;
    b->hRearPartner = tractor;
    if (a->m_carChassis && b->m_carChassis) {
        const strHitchLimits limits{btVector3(0, 0, 0), btVector3(0, b->plug ? 0.3f : 0.2f, 0), btVector3(0, 0, 0),
                                    btVector3(0, 0, 0), HITCH_ITERATIONS};
        a->m_p3PJoint = MakeJoint(a->m_carChassis, b->m_carChassis, a->Zaczep3P.vLocal, b->Zaczep3P.vLocal, limits);
    }
    a->LiftValue[0] = 0.0f;
    a->LiftState[0] = LIFT_LOWERED;
    if (b->plug)
        PlayPloughAnimation(implement, true, true, false);
    AddJoint(m_dynamicsWorld, a->m_p3PJoint);
    // Every player's world hitches and lowers: the lowering is not sent.
    MachineCmdLowerRaise(tractor, false);
    Console.Print("exiting EPhysics::Zaczep3P");
}

void EPhysics::DetachHitched(HOBJECT vehicle, bool releaseBales)
{
    const strTruck* t = Record(vehicle);
    if (!t)
        return;
    if (t->hRearPartner)
        Odczep(vehicle, releaseBales);
    else if (t->hFrontPartner)
        OdczepP(vehicle);
}

void EPhysics::OdczepP(HOBJECT vehicle)
{
    strTruck* t = Record(vehicle);
    if (!t)
        return;
    DropJoint(m_dynamicsWorld, t->m_pFrontJoint);
    if (t->m_pHederJoint) {
        DropJoint(m_dynamicsWorld, t->m_pHederJoint);
        // Switched off in every player's world, so not sent.
        if (t->CmdWorkOn)
            MachineCmdOnOff(vehicle, false);
    }
    if (HOBJECT partner = t->hFrontPartner) {
        KeepMachineAwake(partner);
        if (partner->hTruck)
            partner->hTruck->hFrontPartner = nullptr;
        t->hFrontPartner = nullptr;
    }
}

void EPhysics::Odczep(HOBJECT vehicle, bool releaseBales)
{
    // 1.
    strTruck* t = Record(vehicle);
    HOBJECT partner = t ? t->hRearPartner : nullptr;
    if (!partner)
        return;
    strTruck* p = Record(partner);
    // 2.
    if (releaseBales)
        DetachBaleSockets(t->przyczepa ? vehicle : partner);
    // 3. Switched off in every player's world, so not sent.
    if (t->CmdWorkOn)
        MachineCmdOnOff(vehicle, false);
    ReverseLightsOff(vehicle);
    FrontLightsOff(vehicle);
    RearLightsOff(vehicle);
    LogStr2("Physics.Odczep ", vehicle->szName);
    // 4.
    SetTruckActive(partner, this, true);
    KeepMachineAwake(partner);
    // 5. From the towed side: the puller breaks it. The caller's release
    // flag goes on, so a trailer moved while hitched keeps its bales.
    if (!t->traktor && !t->kombajn && p) {
        if (p->hRearPartner)
            Odczep(partner, releaseBales);
        else if (p->hFrontPartner)
            OdczepP(partner);
        if (!t->hRearPartner)
            return;
    }
    // 6. The joints are held by the partner. This side's link goes first:
    // two vehicles linked to each other with neither holding a joint would
    // otherwise break each other's hitch without end.
    if (!t->zaczep3p && !t->m_p3PJoint && !t->m_pHakJoint && !t->m_pDrawbarJoint && !t->m_pHederJoint) {
        t->hRearPartner = nullptr;
        if (p && p->hRearPartner)
            Odczep(partner, true);
        else if (p && p->hFrontPartner)
            OdczepP(partner);
        return;
    }
    // 7. This vehicle holds them.
    t->bRefreshPending = 1;
    t->bToolInGround = 0;
    if (t->nawoz)
        t->CmdWorkOn = 0;
    if (p && p->nawoz)
        p->CmdWorkOn = 0;
    if (p && p->plug)
        PlayPloughAnimation(partner, false, false, true);
    // 8. The three-point implement drops off the linkage.
    if (t->m_p3PJoint) {
        DropJoint(m_dynamicsWorld, t->m_p3PJoint);
        t->LiftState[0] = LIFT_UNTOUCHED;
        if (p) {
            p->hRearPartner = nullptr;
            if (p->m_carChassis)
                p->m_carChassis->applyCentralImpulse(btVector3(0.0f, DETACH_PUSH, 0.0f));
        }
        ShowShafts(t, false);
    }
    // 9.
    DropJoint(m_dynamicsWorld, t->m_pHakJoint);
    DropJoint(m_dynamicsWorld, t->m_pDrawbarJoint);
    if (p) {
        // 10. The towed vehicle is parked with its wheels straight.
        SetTrailerBrake(p, PARKED_BRAKE, true);
        // 11. A grain trailer is knocked so that it settles.
        if (p->grain && p->m_carChassis) {
            btRigidBody* chassis = p->m_carChassis;
            LogStr2("Pukam przyczepe ", partner->szName);
            // Kept as the game does it: the step's wake timer sets the
            // chassis active with setActivationState, which leaves a body
            // that never sleeps as it is, so the knocked trailer stays awake.
            chassis->setActivationState(DISABLE_DEACTIVATION);
            chassis->activate(true);
            chassis->applyGravity();
            chassis->setDeactivationTime(KNOCK_DEACTIVATION);
            p->fWakeTimer = KNOCK_WAKE;
            chassis->applyCentralImpulse(btVector3(0.0f, DETACH_PUSH, 0.0f));
            const int state = chassis->getActivationState();
            Console.Print(state == ISLAND_SLEEPING || state == DISABLE_SIMULATION ? "NIE jest aktywna" : "Jest aktywna");
        }
        // 12.
        p->hRearPartner = nullptr;
    }
    t->hRearPartner = nullptr;
}

HOBJECT GetRearHitchedObject(HTRUCK truck)
{
    return truck ? truck->hRearPartner : nullptr;
}

bool IsPloughTruck(HTRUCK truck)
{
    return truck && truck->plug;
}
