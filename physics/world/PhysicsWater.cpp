// The water's collision: one static triangle mesh under the rivers' surface.
#include "physics/Physics.h"

#include "core/console/Console.h"

#include <btBulletDynamicsCommon.h>

namespace {

constexpr float WATER_FRICTION = 2.0f;

} // namespace

// Takes four floats per vertex and three indices per triangle. A failed check returns false with
// the previous water already removed, so callers can't count on keeping the old body.
bool EPhysics::CreateWaterBody(const float* vertices, uint32_t vertexCount, const uint32_t* indices,
                               uint32_t triangles, HOBJECT marker)
{
    DeleteWaterBody();
    if (!vertices || !indices || vertexCount == 0 || triangles == 0)
        return false;
    // Indices past the vertices would send the tree's build outside the array.
    for (uint64_t i = 0; i < uint64_t{triangles} * 3; ++i)
        if (indices[i] >= vertexCount) {
            Console.Print("FAILED to create Water Physics indvertexArray");
            return false;
        }
    strWaterBody& water = m_Water;
    // Bullet's index-vertex array keeps pointers, not copies, so the data must live in m_Water and
    // not be resized while the shape exists. Four vertices and two triangles give 16 floats and 6
    // indices.
    water.Vertices.assign(vertices, vertices + static_cast<size_t>(vertexCount) * 4);
    water.Indices.assign(indices, indices + static_cast<size_t>(triangles) * 3);
    water.pIndexVertexArray =
        new btTriangleIndexVertexArray(static_cast<int>(triangles), water.Indices.data(), 3 * sizeof(int32_t),
                                       static_cast<int>(vertexCount), water.Vertices.data(), 4 * sizeof(float));
    if (!water.pIndexVertexArray) {
        Console.Print("FAILED to create Water Physics indvertexArray");
        return false;
    }
    const btVector3 worldMin(m_vWorldMin.x, m_vWorldMin.y, m_vWorldMin.z);
    const btVector3 worldMax(m_vWorldMax.x, m_vWorldMax.y, m_vWorldMax.z);
    // The tree is built here with quantized bounds, so the world box has to enclose the vertices.
    water.pShape = new btBvhTriangleMeshShape(water.pIndexVertexArray, true, worldMin, worldMax, true);
    if (!water.pShape) {
        Console.Print("FAILED to create Water Physics trimeshShape");
        return false;
    }
    water.pMotionState = new btDefaultMotionState(btTransform::getIdentity());
    // Zero mass makes the body static.
    water.pBody = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(0.0f, water.pMotionState, water.pShape));
    if (!water.pBody) {
        Console.Print("FAILED to create Water Physics pRigidBody");
        return false;
    }
    AddToWorld(water.pBody);
    water.pBody->setUserPointer(marker);
    water.pBody->setFriction(WATER_FRICTION);
    return true;
}

// Frees in order of dependence: the body leaves the world first, then goes before the shape and
// motion state it points to, and the shape before its array. Null members are harmless, so
// repeated calls are fine.
void EPhysics::DeleteWaterBody()
{
    strWaterBody& water = m_Water;
    if (water.pBody && m_dynamicsWorld)
        m_dynamicsWorld->removeRigidBody(water.pBody);
    delete water.pBody;
    delete water.pShape;
    delete water.pIndexVertexArray;
    delete water.pMotionState;
    // Drops the vertex and index storage last and nulls the deleted pointers.
    water = strWaterBody{};
}
