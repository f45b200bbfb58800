// The world's segment test over the points tests place (physics/ScriptedSegments.h).
// The physics world's ray test replaces this unit; the filter, flag test and
// nearest-hit rule below are the ray test's own.
#include "physics/Physics.h"
#include "physics/ScriptedSegments.h"

#include "core/Console.h"
#include "core/Object.h"
#include "core/RayTest.h"

#include <cmath>

namespace {

struct strScriptedHit {
    HOBJECT hObject;
    vm::Float3 vPoint;
    vm::Float3 vNormal;
};

// Only the first g_NumScriptedHits entries are live. Clearing resets the count alone, so later
// slots may still hold old hits and must not be read.
strScriptedHit g_ScriptedHits[MAX_SCRIPTED_SEGMENT_HITS];
int g_NumScriptedHits = 0;

constexpr float ON_SEGMENT = 0.001f;
// The nearest-hit comparison is strict, so a hit at this distance or farther is never chosen.
constexpr float FIRST_BEST_DISTANCE = 1.0e8f;
constexpr uint32_t FLAGS2_SELECTOR_SKIP = 0x1000;
constexpr uint32_t FLAGS_RAY_SKIP = 0x80;

// Projects the point onto the segment and measures the gap to that spot. With t clamped to 0..1, a
// point past an end is measured to the end itself: on (0,0,0)-(10,0,0), the point (12,0,0) gives t
// = 1.2, clamped to 1, a gap of 2 and so false.
bool OnSegment(const vm::Float3& from, const vm::Float3& to, const vm::Float3& point)
{
    const vm::Vector a = vm::LoadFloat3(from);
    const vm::Vector d = vm::VectorSubtract(vm::LoadFloat3(to), a);
    const vm::Vector p = vm::VectorSubtract(vm::LoadFloat3(point), a);
    const float lengthSq = vm::Vector3LengthSq(d);
    // A segment of zero length would divide by zero; t = 0 makes it a plain distance test against
    // its start.
    float t = lengthSq > 0.0f ? vm::Vector3Dot(p, d) / lengthSq : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return vm::Vector3Length(vm::VectorSubtract(p, vm::VectorScale(d, t))) <= ON_SEGMENT;
}

} // namespace

// A full table refuses the hit and keeps what it has.
bool AddScriptedSegmentHit(HOBJECT object, const vm::Float3& point, const vm::Float3& normal)
{
    if (g_NumScriptedHits >= MAX_SCRIPTED_SEGMENT_HITS)
        return false;
    g_ScriptedHits[g_NumScriptedHits++] = strScriptedHit{object, point, normal};
    return true;
}

void ClearScriptedSegmentHits()
{
    g_NumScriptedHits = 0;
}

bool EPhysics::IntersectSegment(const strIntersectQuery* query, strIntersectResult* result)
{
    if (!query || !result || !query->pFrom || !query->pTo)
        return false;
    const vm::Float3 from = *query->pFrom;
    const vm::Float3 to = *query->pTo;
    // This count ignores the filter and flags, so the debug log can report hits although the call
    // then returns false.
    int hits = 0;
    for (int i = 0; i < g_NumScriptedHits; ++i)
        hits += OnSegment(from, to, g_ScriptedHits[i].vPoint) ? 1 : 0;
    if (hits == 0) {
        if (query->bDebug)
            Console.Print("IntersectSegment debug: NO hits!");
        return false;
    }
    if (query->bDebug)
        LogInt("IntersectSegment debug: hits == ", hits);

    const strScriptedHit* best = nullptr;
    float bestDistance = FIRST_BEST_DISTANCE;
    for (int i = 0; i < g_NumScriptedHits; ++i) {
        const strScriptedHit& hit = g_ScriptedHits[i];
        // A query without a filter accepts nothing. The null object check must come before the
        // flag test below, which dereferences the object.
        if (!OnSegment(from, to, hit.vPoint) || !hit.hObject || !query->pFilter ||
            !query->pFilter(hit.hObject, query->pUser))
            continue;
        if (query->bSelector ? (hit.hObject->dwFlags2 & FLAGS2_SELECTOR_SKIP) != 0
                             : (hit.hObject->dwFlags & FLAGS_RAY_SKIP) != 0)
            continue;
        const float distance =
            vm::Vector3Length(vm::VectorSubtract(vm::LoadFloat3(hit.vPoint), vm::LoadFloat3(from)));
        // On equal distances the hit added first wins.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &hit;
        }
    }
    if (!best)
        return false;
    result->bHit = 1;
    result->vPoint = best->vPoint;
    result->fDistance = bestDistance;
    result->vNormal = best->vNormal;
    result->hObject = best->hObject;
    if (query->bDebug)
        LogStr2("IntersectSegment debug: returning with ", best->hObject->szFileName);
    return true;
}
