/*
 * Decides which world objects stop a ray and tells whether something stands between two points.
 * IntersectSegmentTo packs the end points, a filter and its user value into a query, runs the
 * physics segment test and hands back the object hit. Filters judge a candidate by its own fields,
 * the user value and the player's current object. The line-of-sight filter needs more settings
 * than one user value holds, so TestLineOfSight writes them to the shared g_LineOfSight before it
 * casts; used by itself, that filter would run on the settings of the last test.
 */
#include "core/objects/RayTest.h"

#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "player/Player.h"

#include <cmath>
#include <cstring>

namespace {

// Extra-flag words of the objects the filters know.
constexpr uint32_t EXTRA_LINE_OF_SIGHT_SKIP = 0x4;
constexpr uint32_t EXTRA_SKIP_2 = 0x2;
constexpr uint32_t EXTRA_SKIP_16 = 0x10;
constexpr uint32_t EXTRA_CHARACTER = 0x8;
constexpr uint32_t EXTRA_PLAYER_FIGURE = 0x80;
constexpr uint32_t EXTRA_VEHICLE_BODY = 0x800;
constexpr uint32_t EXTRA_VEHICLE_PART = 0x2000;

// Callers check the candidate for null first, so a null user value matches no object and leaves
// nothing out.
bool Excluded(HOBJECT candidate, void* user)
{
    return candidate == static_cast<HOBJECT>(user);
}

bool IsPlayerObject(HOBJECT candidate)
{
    return candidate == Player.m_hObject;
}

bool IsModel(HOBJECT candidate)
{
    return candidate->ObjectType == OBJECT_MESH || candidate->ObjectType == OBJECT_SKINMESH;
}

// What TestLineOfSight leaves out (main thread only).
struct strLineOfSightFilter {
    HOBJECT hExcluded[2];
    bool bSkip2;
    bool bSkip16;
};
strLineOfSightFilter g_LineOfSight{};

} // namespace

strIntersectQuery* InitIntersectQuery(strIntersectQuery* query)
{
    if (!query)
        return nullptr;
    *query = strIntersectQuery{};
    // The cleared record has a null filter, so this gives the query one that can be called from
    // the start.
    query->pFilter = RayFilterNone;
    query->fRange = RAY_TEST_RANGE;
    return query;
}

strIntersectResult* InitIntersectResult(strIntersectResult* result)
{
    if (result)
        *result = strIntersectResult{};
    return result;
}

bool RayFilterNone(HOBJECT, void*)
{
    return false;
}

bool RayFilterSolidNoPlayer(HOBJECT candidate, void*)
{
    // The whole flag word is compared: 0x80 alone is rejected, while 0x84 passes.
    return candidate && !IsPlayerObject(candidate) && candidate->dwExtraFlags != EXTRA_PLAYER_FIGURE &&
           !candidate->bLadder;
}

bool RayFilterGround(HOBJECT candidate, void* user)
{
    // Here single bits are tested, so a word such as 0x801 is rejected too. This comes before the
    // surface bytes: a road with either bit is not ground.
    if (!candidate || Excluded(candidate, user) || candidate->hTruck ||
        (candidate->dwExtraFlags & (EXTRA_VEHICLE_BODY | EXTRA_VEHICLE_PART)))
        return false;
    // Surfaces count even without the collision flag, which is asked only of the other objects.
    if (candidate->bRoad || candidate->bTerrain || candidate->bWater)
        return true;
    return (candidate->dwFlags & OBJFLAG_COLLISION) != 0;
}

bool RayFilterTerrain(HOBJECT candidate, void* user)
{
    return candidate && !Excluded(candidate, user) && candidate->bTerrain;
}

bool RayFilterNoVehicles(HOBJECT candidate, void* user)
{
    return candidate && !Excluded(candidate, user) && !candidate->bVehicle &&
           candidate->dwExtraFlags != EXTRA_VEHICLE_BODY && candidate->dwExtraFlags != EXTRA_VEHICLE_PART;
}

bool RayFilterExceptPlayerRig(HOBJECT candidate, void* user)
{
    if (!candidate || Excluded(candidate, user) || IsPlayerObject(candidate))
        return false;
    // The hitch lookup needs a vehicle, so it runs only when the player's object has one.
    const HOBJECT driven = Player.m_hObject;
    return !(driven && driven->hTruck && candidate == GetRearHitchedObject(driven->hTruck));
}

bool RayFilterVehicles(HOBJECT candidate, void* user)
{
    return candidate && !Excluded(candidate, user) && candidate->bVehicle &&
           candidate->dwExtraFlags == EXTRA_VEHICLE_BODY;
}

bool RayFilterSolidNoCharacters(HOBJECT candidate, void* user)
{
    return candidate && !IsPlayerObject(candidate) && !Excluded(candidate, user) &&
           candidate->ObjectType != OBJECT_SKINMESH && candidate->dwExtraFlags != EXTRA_CHARACTER &&
           !candidate->bLadder && !(candidate->hTruck && IsPloughTruck(candidate->hTruck));
}

bool RayFilterSolid(HOBJECT candidate, void* user)
{
    return candidate && !Excluded(candidate, user) && !candidate->bLadder;
}

bool RayFilterAny(HOBJECT candidate, void* user)
{
    return candidate && !Excluded(candidate, user);
}

bool RayFilterSolidModels(HOBJECT candidate, void* user)
{
    return candidate && IsModel(candidate) && !IsPlayerObject(candidate) && !Excluded(candidate, user) &&
           !candidate->bLadder;
}

bool RayFilterModelsNoTerrain(HOBJECT candidate, void* user)
{
    return candidate && IsModel(candidate) && !Excluded(candidate, user) && !candidate->bTerrain;
}

bool RayFilterBalesAndVehicles(HOBJECT candidate, void*)
{
    return candidate && (candidate->bBale || candidate->bPalletBox || candidate->hTruck);
}

bool RayFilterLineOfSight(HOBJECT candidate, void*)
{
    // TestLineOfSight leaves the second slot null; it matches nothing, since null candidates are
    // turned away first.
    if (!candidate || candidate == g_LineOfSight.hExcluded[0] || candidate == g_LineOfSight.hExcluded[1])
        return false;
    const uint32_t extra = candidate->dwExtraFlags;
    if (extra == EXTRA_LINE_OF_SIGHT_SKIP || (g_LineOfSight.bSkip2 && extra == EXTRA_SKIP_2) ||
        (g_LineOfSight.bSkip16 && extra == EXTRA_SKIP_16))
        return false;
    return !candidate->bLadder;
}

int32_t TestLineOfSight(const vm::Float3* pointA, vm::Float3* pointB, HOBJECT excluded, bool skipExtra2,
                        bool skipExtra16)
{
    if (!pointA || !pointB)
        return 0;
    const float spread =
        std::fabs(pointB->x - pointA->x) + std::fabs(pointB->y - pointA->y) + std::fabs(pointB->z - pointA->z);
    // An offset of (0.4, 0.3, 0.2) sums to 0.9 and ends here, with pointB unchanged.
    if (spread < 1.0f)
        return 0;
    // Must be set before the cast, because the filter reads it for each candidate during the test.
    g_LineOfSight = strLineOfSightFilter{{excluded, nullptr}, skipExtra2, skipExtra16};

    strIntersectResult result;
    // The ray starts at pointB and runs back to pointA, so of two walls between them the one
    // nearer pointB is reported.
    const vm::Float3 from = *pointB;
    const HOBJECT hit = IntersectSegmentTo(from, *pointA, RayFilterLineOfSight, nullptr, &result);
    if (!hit)
        return 0;
    *pointB = result.vPoint;
    return hit->ObjectType == OBJECT_MESH ? 1 : 2;
}

HOBJECT IntersectSegmentTo(const vm::Float3& from, const vm::Float3& to, RayFilter filter, void* user,
                           strIntersectResult* result)
{
    strIntersectQuery query;
    InitIntersectQuery(&query);
    query.pFrom = &from;
    query.pTo = &to;
    query.pFilter = filter;
    query.pUser = user;
    // Cleared first so that nothing of an earlier hit stays in a reused record. The result must
    // not be null: it is read on a hit.
    InitIntersectResult(result);
    return Physics.IntersectSegment(&query, result) ? result->hObject : nullptr;
}
