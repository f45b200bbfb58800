/*
 * Answers the physics calls without simulating anything. Requests for bodies and bounces raise a
 * counter and remember the object last passed, while the queries return a fixed false or null and
 * the remaining operations leave everything as it was.
 */
#include "physics/Physics.h"

EPhysics::EPhysics() = default;
EPhysics::~EPhysics() = default;

void EPhysics::SetBodyTransformFromObject(HOBJECT, const vm::Float3*, const strOrientation*) {}

void EPhysics::UpdateMachine(HOBJECT) {}

void EPhysics::RemoveObjectBody(HOBJECT) {}

bool EPhysics::IsPointInVehicleBox(const vm::Float3*, HOBJECT, bool, bool) const
{
    return false;
}

// Stand-ins: no physics world exists; the requests are only recorded.
void EPhysics::Create() { m_bWorldCreated = 1; }
// Only the flag is cleared; the request counters and remembered objects carry over into the next
// Create.
void EPhysics::Delete() { m_bWorldCreated = 0; }

void EPhysics::AddTriMeshBody(HOBJECT object)
{
    ++m_TriMeshBodiesAsked;
    m_hLastStaticBodyObject = object;
}

// Shares its last-object field with AddTriMeshBody, so only the counters tell which kind was asked
// for.
void EPhysics::AddBoxBody(HOBJECT object)
{
    ++m_BoxBodiesAsked;
    m_hLastStaticBodyObject = object;
}

void EPhysics::CreateTruckForObject(HOBJECT) {}

// No body is built: the object's body field stays as it was.
void EPhysics::AddPhysicsObject(HOBJECT object, strObjectPhysics*)
{
    ++m_PhysicsObjectsAsked;
    m_hLastPhysicsObject = object;
}

// The impulse is ignored.
void EPhysics::BounceObject(const vm::Float3*, HOBJECT object)
{
    ++m_BouncesAsked;
    m_hLastBouncedObject = object;
}

void DestroyTruck(EPhysics*, HOBJECT) {}

void SetTruckAtHome(HTRUCK) {}

HOBJECT GetRearHitchedObject(HTRUCK)
{
    return nullptr;
}

bool IsPloughTruck(HTRUCK)
{
    return false;
}

strVehicleDsc* FindVehicleDsc(const char*)
{
    return nullptr;
}

void EPhysics::Update() {}
