// The sockets "b01".."b32" of a bale trailer: the names its model has,
// collected when the vehicle is built; the goods lying on the trailer fixed
// to the nearest free socket when it is hitched, a saved game is loaded or
// the player gets in, then carried with the trailer every step; let go on
// unhitching with release, getting out, removal and sale. A bale being
// deleted leaves its socket or grid slot first.
#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

constexpr float NO_SOCKET_DISTANCE = 100.0f;   // the best distance a search starts from
constexpr float SOCKET_REACH = 2.8f;           // horizontal, socket to bale
constexpr float SOCKET_ABOVE_LIMIT = 0.55f;    // how far a socket may lie above the bale
constexpr float QUARTER_TURN = 1.57079632679f;

// A trailer ("przyczepa") whose description has "bale".
strTruck* BaleTrailer(HOBJECT object)
{
    strTruck* t = object ? object->hTruck : nullptr;
    if (!t || !t->przyczepa || !t->pDsc || !t->pDsc->bale)
        return nullptr;
    return t;
}

// Held by a vehicle's front loader (or asked for by one) or in the
// player's hands.
bool IsHeld(HOBJECT object)
{
    if (Player.m_hCarriedObject == object || Physics.IsBaleHeld(object))
        return true;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        const strTruck* t = Engine.m_hObjects[i].bActive ? Engine.m_hObjects[i].hTruck : nullptr;
        if (t && (t->GrabbedObject == object || t->hPendingGrab == object))
            return true;
    }
    return false;
}

// A pallet box at one of an orchard machine's box sockets.
bool RidesOrchardMachine(const strObject* box)
{
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        const strTruck* t = Engine.m_hObjects[i].bActive ? Engine.m_hObjects[i].hTruck : nullptr;
        if (t && std::find(std::begin(t->PalletBoxes), std::end(t->PalletBoxes), box) != std::end(t->PalletBoxes))
            return true;
    }
    return false;
}

} // namespace

void FormatBaleSocketName(int32_t number, char* name, size_t size)
{
    std::snprintf(name, size, number <= 9 ? "b0%i" : "b%i", number);
}

bool IsGoodsObject(const strObject* object)
{
    if (!object || !object->bActive || object->iSlot < FIRST_MESH || object->iSlot >= Engine.m_MeshMark ||
        &Engine.m_hObjects[object->iSlot] != object)
        return false;
    if (object->bWorldFile || object->hTruck)
        return false;
    if (object->bBale || object->bSmallBale)
        return true;
    return object->bPalletBox && !RidesOrchardMachine(object);
}

void EPhysics::CollectBaleSockets(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t)
        return;
    t->BaleSocketCount = 0;
    for (int32_t s = 0; s < TRUCK_BALE_SOCKETS; ++s) {
        t->BaleSocketUsed[s] = 0;
        t->BaleSocketObjects[s] = nullptr;
    }
    if (!BaleTrailer(vehicle))
        return;
    for (int32_t b = 1; b <= TRUCK_BALE_SOCKETS; ++b) {
        char name[TRUCK_BALE_SOCKET_NAME];
        FormatBaleSocketName(b, name, sizeof(name));
        vm::Float3 at;
        if (!ReadSocketOrOrigin(vehicle, name, &at, nullptr))
            continue;
        std::snprintf(t->BaleSocketNames[t->BaleSocketCount], TRUCK_BALE_SOCKET_NAME, "%s", name);
        t->BaleSocketUsed[t->BaleSocketCount] = 0;
        ++t->BaleSocketCount;
    }
}

void EPhysics::AttachBaleSockets(HOBJECT vehicle)
{
    strTruck* t = BaleTrailer(vehicle);
    if (!t || t->BaleSocketCount == 0)
        return;
    LogStr2("Attach bale sockets ", vehicle->szFileName);
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        strObject& holder = Engine.m_hObjects[i];
        if (holder.bActive && holder.hTruck && holder.hTruck->GrabbedObject)
            ReleaseGrabbedObject(&holder);
    }
    const uint32_t count = t->BaleSocketCount < TRUCK_BALE_SOCKETS ? t->BaleSocketCount : TRUCK_BALE_SOCKETS;
    vm::Float3 sockets[TRUCK_BALE_SOCKETS];
    for (uint32_t s = 0; s < count; ++s)
        ReadSocketOrOrigin(vehicle, t->BaleSocketNames[s], &sockets[s], nullptr);
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        strObject& bale = Engine.m_hObjects[i];
        // Only loose goods with a body: no vehicle, part, drawbar, thill or
        // world object, nothing on a grid, on a socket or held.
        if (!bale.bActive || !(bale.dwFlags & OBJFLAG_SKY_DYNAMIC) || bale.bOnTrailer || bale.bOnLoader ||
            !IsGoodsObject(&bale) || IsHeld(&bale))
            continue;
        const vm::Float3& B = bale.vPosition;
        float best = NO_SOCKET_DISTANCE;
        int32_t chosen = -1;
        for (uint32_t s = 0; s < count; ++s) {
            if (t->BaleSocketUsed[s])
                continue;
            const vm::Float3& S = sockets[s];
            const float dx = S.x - B.x, dy = S.y - B.y, dz = S.z - B.z;
            if (std::sqrt(dx * dx + dz * dz) > SOCKET_REACH || dy > SOCKET_ABOVE_LIMIT)
                continue;
            const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (distance < best) {
                best = distance;
                chosen = static_cast<int32_t>(s);
            }
        }
        if (chosen < 0)
            continue;
        t->BaleSocketUsed[chosen] = 1;
        t->BaleSocketObjects[chosen] = &bale;
        bale.bOnTrailer = 1;
    }
}

void EPhysics::DetachBaleSockets(HOBJECT vehicle)
{
    strTruck* t = BaleTrailer(vehicle);
    if (!t || t->BaleSocketCount == 0)
        return;
    LogStr2("Detach bale sockets ", vehicle->szFileName);
    for (int32_t s = 0; s < TRUCK_BALE_SOCKETS; ++s) {
        if (!t->BaleSocketUsed[s])
            continue;
        t->BaleSocketUsed[s] = 0;
        if (HOBJECT bale = t->BaleSocketObjects[s])
            bale->bOnTrailer = 0;
        t->BaleSocketObjects[s] = nullptr;
    }
}

void EPhysics::CarrySocketBales(HOBJECT vehicle)
{
    strTruck* t = BaleTrailer(vehicle);
    if (!t || t->BaleSocketCount == 0)
        return;
    strOrientation turned;
    CopyOrientation(&turned, &vehicle->Orientation);
    const vm::Float3 forward = vehicle->Orientation.vForward;
    RotateOrientationAxis(&forward, &turned, QUARTER_TURN);
    const uint32_t count = t->BaleSocketCount < TRUCK_BALE_SOCKETS ? t->BaleSocketCount : TRUCK_BALE_SOCKETS;
    for (uint32_t s = 0; s < count; ++s) {
        HOBJECT bale = t->BaleSocketObjects[s];
        if (!t->BaleSocketUsed[s] || !bale)
            continue;
        vm::Float3 at;
        ReadSocketOrOrigin(vehicle, t->BaleSocketNames[s], &at, nullptr);
        Engine.SetObjectTransform(bale, &at, &turned, false, true);
    }
}

void EPhysics::ForgetTrailerBale(HOBJECT bale)
{
    if (!bale)
        return;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        strTruck* t = Engine.m_hObjects[i].bActive ? Engine.m_hObjects[i].hTruck : nullptr;
        if (!t)
            continue;
        for (int32_t s = 0; s < TRUCK_BALE_SOCKETS; ++s) {
            if (t->BaleSocketObjects[s] == bale) {
                t->BaleSocketObjects[s] = nullptr;
                t->BaleSocketUsed[s] = 0;
            }
        }
        const uint32_t loaded = t->LoadedBales < TRUCK_BALE_SLOTS ? t->LoadedBales : TRUCK_BALE_SLOTS;
        for (uint32_t s = 0; s < loaded; ++s) {
            if (t->LoadedBaleObjects[s] != bale)
                continue;
            // The later slots' objects move down one slot; the slot points stay.
            for (uint32_t k = s; k + 1 < loaded; ++k) {
                t->LoadedBaleObjects[k] = t->LoadedBaleObjects[k + 1];
                t->LoadedCrateFlags[k] = t->LoadedCrateFlags[k + 1];
                for (int32_t v = 0; v < TRUCK_CRATE_VALUES; ++v)
                    t->LoadedCrateData[k][v] = t->LoadedCrateData[k + 1][v];
            }
            t->LoadedBaleObjects[loaded - 1] = nullptr;
            t->LoadedCrateFlags[loaded - 1] = 0;
            for (int32_t v = 0; v < TRUCK_CRATE_VALUES; ++v)
                t->LoadedCrateData[loaded - 1][v] = 0;
            t->LoadedBales = loaded - 1;
            break;
        }
    }
    bale->bOnTrailer = 0;
    bale->bOnLoader = 0;
}
