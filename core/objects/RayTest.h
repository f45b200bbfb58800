// Ray tests: the query and result records of the world's segment test
// (`EPhysics::IntersectSegment`), the filters that decide which objects count
// as obstacles, and the line-of-sight test built on them.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>

constexpr float RAY_TEST_RANGE = 5000.0f;

// A filter accepts a candidate object (true) or lets the ray pass it. The
// second argument is the query's user value, as a rule the object to leave out.
using RayFilter = bool (*)(HOBJECT candidate, void* user);

struct strIntersectQuery {
    const vm::Float3* pFrom;
    const vm::Float3* pTo;
    RayFilter pFilter;
    void* pUser;
    // Set: objects whose second flag word has 0x1000 are passed; clear:
    // objects whose flag word has 0x80 are.
    uint8_t bSelector;
    uint8_t bSecond;
    float fRange;            // carried; the segment itself limits the test
    int16_t wField;
    uint8_t bDebug;          // the test logs its hits
};

struct strIntersectResult {
    uint8_t bHit;
    vm::Float3 vPoint;
    float fDistance;         // from the start point
    vm::Float3 vNormal;
    HOBJECT hObject;
    uint8_t bReserved[16];   // only the initialiser touches these
};

// Points and user value null, a filter that accepts nothing, range 5000.
strIntersectQuery* InitIntersectQuery(strIntersectQuery* query);
// Clears the whole record.
strIntersectResult* InitIntersectResult(strIntersectResult* result);

// ---- Filters ----------------------------------------------------------------
// Each rejects a null candidate; "excluded" is the user value.

// Accepts nothing: the initialiser's filter.
bool RayFilterNone(HOBJECT candidate, void* user);
// Not the player's current object, extra flags not exactly 0x80 (the player's
// figure), not ray-transparent. The user value is ignored.
bool RayFilterSolidNoPlayer(HOBJECT candidate, void* user);
// Not excluded, no vehicle, extra flags without 0x800 and 0x2000; then roads,
// terrain and water surfaces, and other objects with flag 0x4.
bool RayFilterGround(HOBJECT candidate, void* user);
// Terrain meshes that are not excluded.
bool RayFilterTerrain(HOBJECT candidate, void* user);
// Not excluded, vehicle byte clear, extra flags neither exactly 0x800 nor 0x2000.
bool RayFilterNoVehicles(HOBJECT candidate, void* user);
// All but the excluded object, the player's current object and, when he
// drives, what is hitched behind his vehicle.
bool RayFilterExceptPlayerRig(HOBJECT candidate, void* user);
// Vehicle bodies (vehicle byte and extra flags exactly 0x800), not excluded.
bool RayFilterVehicles(HOBJECT candidate, void* user);
// Not the player's current object, not excluded, no skinned mesh, extra flags
// not exactly 8, not ray-transparent, not a plough.
bool RayFilterSolidNoCharacters(HOBJECT candidate, void* user);
// Not excluded and not ray-transparent.
bool RayFilterSolid(HOBJECT candidate, void* user);
// All but the excluded object.
bool RayFilterAny(HOBJECT candidate, void* user);
// Meshes and skinned meshes: not the player's current object, not excluded,
// not ray-transparent.
bool RayFilterSolidModels(HOBJECT candidate, void* user);
// Meshes and skinned meshes that are neither excluded nor terrain.
bool RayFilterModelsNoTerrain(HOBJECT candidate, void* user);
// Bales, pallet boxes and vehicles. The user value is ignored.
bool RayFilterBalesAndVehicles(HOBJECT candidate, void* user);
// The filter of TestLineOfSight (its state is set by each test).
bool RayFilterLineOfSight(HOBJECT candidate, void* user);

// The world's segment test from `from` to `to` through the filter, with the
// user value handed to it: the object hit (the result then filled), or null.
HOBJECT IntersectSegmentTo(const vm::Float3& from, const vm::Float3& to, RayFilter filter, void* user,
                           strIntersectResult* result);

// Is something between the points? 0: nothing (or the points lie less than
// 1.0 apart, |dx| + |dy| + |dz|); otherwise pointB becomes the hit nearest to
// it and the result is 1 for a mesh, 2 for any other kind. Objects with extra
// flags exactly 4 never block; exactly 2 and 0x10 only when not skipped.
// Main thread only.
int32_t TestLineOfSight(const vm::Float3* pointA, vm::Float3* pointB, HOBJECT excluded, bool skipExtra2,
                        bool skipExtra16);
