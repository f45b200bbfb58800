// The world's segment test and the ground probe built on it.
#include "physics/Physics.h"

#include "core/console/Console.h"
#include "core/objects/Object.h"
#include "core/objects/RayTest.h"

#include <btBulletDynamicsCommon.h>

namespace {

// Runs a segment through Bullet's world and reports the nearest object the query accepts.
// IntersectSegment checks the query, lets rayTest feed NearestAcceptedHit, then copies the kept
// hit into the caller's result. GroundHitAt turns a point into a vertical segment with the ground
// filter, and ProbeGround calls it with a fixed reach and hands back just the hit point.
// IntersectSegment writes the result only on success, so GroundHitAt initialises it before the
// call.
constexpr float FIRST_BEST_DISTANCE = 1.0e8f;
constexpr uint32_t FLAGS2_SELECTOR_SKIP = 0x1000;
constexpr float PROBE_ABOVE = 50.0f;
constexpr float PROBE_BELOW = 500.0f;

// Keeps the nearest hit, measured from the start point, whose object the
// query's filter and flag test accept. Hits at equal distance: the first
// reported stays (Bullet reports only strictly nearer hits once one is
// kept). With the query's debug byte every hit is counted, so nothing is
// passed over before it is seen.
class NearestAcceptedHit : public btCollisionWorld::RayResultCallback {
public:
    NearestAcceptedHit(const strIntersectQuery& query, const btVector3& from, const btVector3& to)
        : m_Query(query), m_From(from), m_To(to)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        if (!RayResultCallback::needsCollision(proxy))
            return false;
        // Outside debug an object refused here is never tested against its shape. In debug it
        // passes, so addSingleResult has to ask Accepts again.
        return m_Query.bDebug || Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& hit, bool normalInWorldSpace) override
    {
        ++m_Hits;
        const btCollisionObject* object = hit.m_collisionObject;
        // Returning the unchanged fraction for a refused hit keeps accepted objects behind it
        // within reach of the ray.
        if (!Accepts(object))
            return m_closestHitFraction;
        const btVector3 point = m_From.lerp(m_To, hit.m_hitFraction);
        const float distance = point.distance(m_From);
        // In debug the fraction is never shortened, so farther hits still arrive after nearer ones
        // and this comparison alone keeps the nearest.
        if (distance < m_fBest) {
            m_fBest = distance;
            m_vPoint = point;
            // A local normal is a direction, so it is turned by the object's rotation and its
            // position is left out.
            m_vNormal = normalInWorldSpace ? hit.m_hitNormalLocal
                                           : object->getWorldTransform().getBasis() * hit.m_hitNormalLocal;
            m_hObject = static_cast<HOBJECT>(object->getUserPointer());
            m_collisionObject = object;
            if (!m_Query.bDebug)
                m_closestHitFraction = hit.m_hitFraction;
        }
        return m_closestHitFraction;
    }

    int m_Hits = 0;
    float m_fBest = FIRST_BEST_DISTANCE;
    btVector3 m_vPoint{0.0f, 0.0f, 0.0f};
    btVector3 m_vNormal{0.0f, 0.0f, 0.0f};
    HOBJECT m_hObject = nullptr;

private:
    // Objects without an engine object are never reported; the selector
    // chooses which flag word passes an object.
    bool Accepts(const btCollisionObject* object) const
    {
        HOBJECT candidate = object ? static_cast<HOBJECT>(object->getUserPointer()) : nullptr;
        // A query without a filter accepts nothing, so its segment hits no object.
        if (!candidate || !m_Query.pFilter || !m_Query.pFilter(candidate, m_Query.pUser))
            return false;
        return m_Query.bSelector ? (candidate->dwFlags2 & FLAGS2_SELECTOR_SKIP) == 0
                                 : (candidate->dwFlags & OBJFLAG_NO_RAYTEST) == 0;
    }

    const strIntersectQuery& m_Query;
    btVector3 m_From;
    btVector3 m_To;
};

} // namespace

bool EPhysics::IntersectSegment(const strIntersectQuery* query, strIntersectResult* result)
{
    if (!query || !result || !query->pFrom || !query->pTo || !m_dynamicsWorld)
        return false;
    const btVector3 from(query->pFrom->x, query->pFrom->y, query->pFrom->z);
    const btVector3 to(query->pTo->x, query->pTo->y, query->pTo->z);
    NearestAcceptedHit hits(*query, from, to);
    m_dynamicsWorld->rayTest(from, to, hits);

    if (hits.m_Hits == 0) {
        if (query->bDebug)
            Console.Print("IntersectSegment debug: NO hits!");
        return false;
    }
    if (query->bDebug)
        LogInt("IntersectSegment debug: hits == ", hits.m_Hits);
    // In debug m_Hits also counts refused hits, so a count above zero does not mean that an object
    // was kept.
    if (!hits.m_hObject)
        return false;
    result->bHit = 1;
    result->vPoint = vm::Float3{hits.m_vPoint.x(), hits.m_vPoint.y(), hits.m_vPoint.z()};
    // The distance runs from pFrom. For a probe starting 50 above its point, ground 2 below that
    // point gives 52.
    result->fDistance = hits.m_fBest;
    result->vNormal = vm::Float3{hits.m_vNormal.x(), hits.m_vNormal.y(), hits.m_vNormal.z()};
    result->hObject = hits.m_hObject;
    if (query->bDebug)
        LogStr2("IntersectSegment debug: returning with ", hits.m_hObject->szFileName);
    return true;
}

bool EPhysics::GroundHitAt(const vm::Float3* point, float above, float below, strIntersectResult* result)
{
    // Y is up. ProbeGround at height 10 tests from 60 down to -490, and the accepted surface
    // nearest the upper end wins, even one above the point.
    const vm::Float3 from{point->x, point->y + above, point->z};
    const vm::Float3 to{point->x, point->y - below, point->z};
    strIntersectQuery query;
    InitIntersectQuery(&query);
    query.pFrom = &from;
    query.pTo = &to;
    query.pFilter = RayFilterGround;
    InitIntersectResult(result);
    return IntersectSegment(&query, result);
}

bool EPhysics::ProbeGround(const vm::Float3* point, vm::Float3* ground)
{
    if (!point || !ground)
        return false;
    strIntersectResult result;
    // On a miss *ground keeps the value the caller gave it.
    if (!GroundHitAt(point, PROBE_ABOVE, PROBE_BELOW, &result))
        return false;
    *ground = result.vPoint;
    return true;
}
