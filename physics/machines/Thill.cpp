// The drawbar object and the thill of a trailer follow its drawbar body.
//
// A drawbar trailer's drawbar body (Hitching.cpp) swings against the
// trailer; once a frame its drawbar object takes the body's pose, the
// drawbar's tractor end is read from its socket into vDrawbarHook, and the
// thill sits at its base socket on the drawbar object, turned to point at
// the towing vehicle's thill socket while one is hitched.
#include "physics/Physics.h"
#include "physics/machines/MachineParts.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "physics/world/PhysicsTransform.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"

void EPhysics::UpdateThill(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->przyczepa)
        return;
    // 1. Without a drawbar body (none, or its prefab failed to load) only
    // the hook point: the trailer's own hook, where such a trailer hitches.
    if (!t->btZaczep || !t->m_hZaczep) {
        ReadSocketOrOrigin(vehicle, t->Hak.szSocket, &t->vDrawbarHook, nullptr);
        return;
    }
    // 2. The drawbar object at its body.
    HOBJECT drawbar = t->m_hZaczep;
    vm::Float3 position{0.0f, 0.0f, 0.0f};
    strOrientation orientation;
    InitOrientation(&orientation);
    BodyToPosRot(t->btZaczep, &orientation, &position);
    Engine.SetObjectTransform(drawbar, &position, &orientation, false, false);
    ReadSocketOrOrigin(drawbar, t->m_szSocketTraktora, &t->vDrawbarHook, nullptr);
    CreateDirtyWornBuffer(vehicle, drawbar);
    // 3. The thill at its base socket, pointing at the towing vehicle.
    HOBJECT thill = t->m_hThill;
    if (!thill)
        return;
    CreateDirtyWornBuffer(vehicle, thill);
    const strVehicleDsc& d = DescriptionOf(t);
    vm::Float3 base{0.0f, 0.0f, 0.0f};
    strOrientation turn;
    if (!ReadSocketOrOrigin(drawbar, d.thill_sockets[0], &base, &turn))
        LogStr4(d.name, "Failed reading socket ", d.thill_sockets[0], " for thill in ");
    if (HOBJECT tractor = t->hRearPartner) {
        vm::Float3 target{0.0f, 0.0f, 0.0f};
        if (!ReadSocketOrOrigin(tractor, d.thill_sockets[1], &target, nullptr))
            LogStr4(d.name, "Failed reading tractor socket ", d.thill_sockets[1], " for thill in ");
        // A target on the base leaves the socket's own turn.
        const vm::Float3 direction{target.x - base.x, target.y - base.y, target.z - base.z};
        SetOrientationDirection(&direction, &turn);
    }
    Engine.SetObjectTransform(thill, &base, &turn, false, false);
}
