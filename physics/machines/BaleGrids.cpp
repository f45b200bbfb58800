// The grid of a bale trailer that the player loads by hand: up to 128 slots
// in the trailer's model space, built from the extent of its sockets
// "b01".."b31" and the first bale's height, three layers high. Each loaded
// object sits in the next slot without a body and rides with the trailer;
// the player takes them off from the top, a sale deletes them all.
#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/base/TextCase.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "player/Player.h"
#include "render/meshes/MeshSockets.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t GRID_SOCKETS = 31;          // "b01".."b31": "b32" is left out
constexpr int32_t GRID_LAYERS = 3;
constexpr float LAYER_HEIGHT_SHARE = 0.96f;   // of the bale's height
constexpr float LIFT_SHARE = 0.93f * 0.5f;    // of the trailer's height
constexpr float FLOOR_DROP = 0.8f;
constexpr float QUARTER_TURN = 1.57079632679f;

// A non-null result also proves that the object and its description exist, so callers use both
// without checking again.
strTruck* BaleTrailer(HOBJECT object)
{
    strTruck* t = object ? object->hTruck : nullptr;
    if (!t || !t->pDsc || !t->pDsc->bale)
        return nullptr;
    return t;
}

void LogPoint(const char* text, float x, float y, float z)
{
    char line[128];
    std::snprintf(line, sizeof(line), "%s(%.2f, %.2f, %.2f)", text, x, y, z);
    LogLine(line);
}

void LogCount(const char* text, uint32_t count)
{
    char line[64];
    std::snprintf(line, sizeof(line), "%s%u", text, count);
    LogLine(line);
}

} // namespace

// Rebuilds the slot table for the first bale and records its file name as the kind. It zeroes
// LoadedBales without releasing any object, so it must run only while the grid is empty.
void TworzDaneKostek(HOBJECT bale, HOBJECT trailer)
{
    strTruck* t = BaleTrailer(trailer);
    if (!t || !bale)
        return;
    t->LoadedBales = 0;
    std::snprintf(t->BaleKindName, sizeof(t->BaleKindName), "%s", bale->szFileName);

    const float e1 = trailer->vMeshMax.x - trailer->vMeshMin.x;
    const float e2 = trailer->vMeshMax.y - trailer->vMeshMin.y;
    const float e3 = trailer->vMeshMax.z - trailer->vMeshMin.z;
    const float h = (bale->vMeshMax.y - bale->vMeshMin.y) * LAYER_HEIGHT_SHARE;
    // W is half the trailer's z extent and L half its x extent. Below, L is the step between rows
    // along z, and W is the spread in x beyond which a second column is made.
    const float W = e3 * 0.5f;
    const float L = e1 * 0.5f;
    const float D = e2 * LIFT_SHARE;
    t->BaleGridQuarter = e3 * 0.25f;
    LogLine("TworzDaneKostek");

    // The extremes start inverted so that the first socket found replaces both. This holds for
    // socket coordinates between -99 and 99.
    vm::Float3 vMin{99.0f, 99.0f, 99.0f};
    vm::Float3 vMax{-99.0f, -99.0f, -99.0f};
    bool any = false;
    for (int32_t i = 1; i <= GRID_SOCKETS; ++i) {
        char name[TRUCK_BALE_SOCKET_NAME];
        FormatBaleSocketName(i, name, sizeof(name));
        vm::Float3 at;
        if (!MeshSocketsMgr::GetSocketOffset(trailer, name, &at))
            continue;
        any = true;
        vMin = vm::Float3{std::fmin(vMin.x, at.x), std::fmin(vMin.y, at.y), std::fmin(vMin.z, at.z)};
        vMax = vm::Float3{std::fmax(vMax.x, at.x), std::fmax(vMax.y, at.y), std::fmax(vMax.z, at.z)};
        LogStr2("Pozycja z ", name);
    }
    LogPoint("vMin == ", vMin.x, vMin.y, vMin.z);
    LogPoint("vMax == ", vMax.x, vMax.y, vMax.z);
    LogPoint("vDims == ", W, D, L);

    // Without sockets, or with a row step that is no length, there is no grid.
    uint32_t count = 0;
    if (any && L > 0.0f) {
        vMin.y -= FLOOR_DROP;
        const float rowSpan = std::fabs(vMax.z - vMin.z) / L;
        // One row more than the whole steps that fit: a span of 5 with L = 1.25 gives 4 steps and
        // 5 rows. The size is tested as a float first, because converting a value too large for
        // uint32_t is undefined.
        const uint32_t rows =
            rowSpan < static_cast<float>(TRUCK_BALE_SLOTS) ? static_cast<uint32_t>(rowSpan) + 1 : TRUCK_BALE_SLOTS;
        LogCount("Wyszlo na dlugosci rzedow ", rows);
        // One column runs down the middle, unless the sockets spread wider than W in x; then there
        // is one at each edge.
        float columns[2] = {vMin.x + (vMax.x - vMin.x) * 0.5f, 0.0f};
        int32_t columnCount = 1;
        if (std::fabs(vMax.x - vMin.x) > W) {
            columns[0] = vMin.x;
            columns[1] = vMax.x;
            columnCount = 2;
        }
        // Layers are the outer loop, so the bottom fills first and the highest slot lies on top.
        // Five rows of two columns make 10 slots a layer and 30 in all; slot 10 starts the second
        // layer. Larger grids are cut at TRUCK_BALE_SLOTS.
        for (int32_t layer = 0; layer < GRID_LAYERS && count < TRUCK_BALE_SLOTS; ++layer) {
            // The first layer lies half of D above the lowered floor, and each further one a bale
            // height times 0.96 higher, so a bale 0.5 high adds 0.48.
            const float y = vMin.y + D * 0.5f + h * static_cast<float>(layer);
            for (uint32_t row = 0; row < rows && count < TRUCK_BALE_SLOTS; ++row) {
                const float z = vMin.z + L * static_cast<float>(row);
                for (int32_t c = 0; c < columnCount && count < TRUCK_BALE_SLOTS; ++c) {
                    t->BaleSlots[count][0] = columns[c];
                    t->BaleSlots[count][1] = y;
                    t->BaleSlots[count][2] = z;
                    LogPoint("Ustawiam lokalny socket na ", columns[c], y, z);
                    ++count;
                }
            }
        }
    }
    t->dwMaxKostek = count;
    t->LoadedBales = 0;
    LogCount("Wyszlo sokecikow ", count);
}

// Returns -1 when the trailer or bale does not qualify, 0 when the bale can be loaded, 1 when the
// grid is full, and 2 when the load conflicts. A conflict is a bale already fixed to a socket, or
// a kind different from the one on the grid.
int32_t EPhysics::CanLoadBale(HOBJECT trailer, HOBJECT bale)
{
    strTruck* t = trailer ? trailer->hTruck : nullptr;
    if (!t || !t->przyczepa || !t->pDsc || !t->pDsc->bale || !t->bOwned || !bale)
        return -1;
    for (int32_t s = 0; s < TRUCK_BALE_SOCKETS; ++s)
        if (t->BaleSocketUsed[s])
            return 2;
    // An empty grid takes any kind, since loading the first bale rebuilds it for that kind.
    if (t->LoadedBales == 0)
        return 0;
    if (t->LoadedBales < t->dwMaxKostek)
        return StrCmpNoCase(bale->szFileName, t->BaleKindName) != 0 ? 2 : 0;
    return 1;
}

// Checks space but not the kind or the sockets; those answers come from CanLoadBale. A false
// return leaves the bale untouched.
bool EPhysics::LoadBaleOntoTrailer(HOBJECT bale, HOBJECT trailer)
{
    strTruck* t = BaleTrailer(trailer);
    if (!bale || !t)
        return false;
    // An empty trailer gets a new grid each time, because the layer height depends on the bale
    // being loaded.
    if (t->dwMaxKostek == 0 || t->LoadedBales == 0)
        TworzDaneKostek(bale, trailer);
    if (t->dwMaxKostek == 0) {
        LogLine("Wrzuc na przyczepe - wychodze bo nie ma dwMaxKostek");
        return false;
    }
    if (t->LoadedBales >= t->dwMaxKostek || t->LoadedBales >= TRUCK_BALE_SLOTS) {
        LogLine("Wrzuc na przyczepe - wychodze bo przeladowana");
        return false;
    }
    const uint32_t slot = t->LoadedBales;
    bale->bOnLoader = 1;
    t->LoadedBaleObjects[slot] = bale;
    t->LoadedCrateFlags[slot] = bale->bPalletBox ? 1 : 0;
    // A pallet box's fruit counters (none for a bale).
    static_assert(TRUCK_CRATE_VALUES == PALLET_COUNTERS);
    for (int32_t v = 0; v < TRUCK_CRATE_VALUES; ++v)
        t->LoadedCrateData[slot][v] = bale->bPalletBox ? bale->iPalletContents[v] : 0;
    ++t->LoadedBales;
    // Must follow the increment, since the carrying loop stops at LoadedBales and would otherwise
    // miss the new object.
    CarryLoadedBales(trailer);
    RemoveObjectBody(bale);
    return true;
}

bool EPhysics::HasLoadedBales(HOBJECT trailer)
{
    const strTruck* t = BaleTrailer(trailer);
    return t && t->LoadedBales != 0;
}

// Takes the highest slot, which lies in the top layer, and puts its object in the player's hands.
// With 3 loaded, slot 2 is emptied and the count becomes 2.
void EPhysics::UnloadLastBale(HOBJECT trailer)
{
    strTruck* t = BaleTrailer(trailer);
    if (!t || t->LoadedBales == 0)
        return;
    const uint32_t slot = (t->LoadedBales < TRUCK_BALE_SLOTS ? t->LoadedBales : TRUCK_BALE_SLOTS) - 1;
    HOBJECT bale = t->LoadedBaleObjects[slot];
    t->LoadedBaleObjects[slot] = nullptr;
    t->LoadedCrateFlags[slot] = 0;
    t->LoadedBales = slot;
    if (bale) {
        bale->bOnLoader = 0;
        Player.m_hCarriedObject = bale;
    }
    // With the last bale gone, the grid and its kind are forgotten, so the next load may be of
    // another kind.
    if (t->LoadedBales == 0) {
        t->dwMaxKostek = 0;
        t->BaleKindName[0] = '\0';
    }
}

void EPhysics::DeleteLoadedBales(HOBJECT trailer)
{
    strTruck* t = BaleTrailer(trailer);
    if (!t)
        return;
    const uint32_t loaded = t->LoadedBales < TRUCK_BALE_SLOTS ? t->LoadedBales : TRUCK_BALE_SLOTS;
    // The grid is emptied first, so each deletion finds no slot to close.
    HOBJECT objects[TRUCK_BALE_SLOTS] = {};
    for (uint32_t s = 0; s < loaded; ++s) {
        objects[s] = t->LoadedBaleObjects[s];
        t->LoadedBaleObjects[s] = nullptr;
        t->LoadedCrateFlags[s] = 0;
    }
    t->LoadedBales = 0;
    t->dwMaxKostek = 0;
    // Works from the local copy, as the trailer's own slots are already cleared.
    for (uint32_t s = 0; s < loaded; ++s) {
        if (!objects[s])
            continue;
        objects[s]->bOnLoader = 0;
        Engine.DeleteObject(objects[s]);
    }
}

// Moves the loaded objects to their slots under the trailer's current transform. They share one
// orientation: the trailer's, turned a quarter about its up axis.
void EPhysics::CarryLoadedBales(HOBJECT trailer)
{
    strTruck* t = BaleTrailer(trailer);
    if (!t || t->LoadedBales == 0)
        return;
    strOrientation turned;
    CopyOrientation(&turned, &trailer->Orientation);
    const vm::Float3 up = trailer->Orientation.vUp;
    RotateOrientationAxis(&up, &turned, QUARTER_TURN);
    const uint32_t loaded = t->LoadedBales < TRUCK_BALE_SLOTS ? t->LoadedBales : TRUCK_BALE_SLOTS;
    for (uint32_t s = 0; s < loaded; ++s) {
        HOBJECT object = t->LoadedBaleObjects[s];
        if (!object)
            continue;
        const vm::Float3 local{t->BaleSlots[s][0], t->BaleSlots[s][1], t->BaleSlots[s][2]};
        vm::Float3 at = local;
        // The slots stay in model space and the world position is worked out anew each time, so no
        // error builds up as the trailer drives.
        ObjectLocalToWorld(&local, &at, trailer);
        Engine.SetObjectTransform(object, &at, &turned, false, false);
    }
}
