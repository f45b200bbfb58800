// Six static boxes that give collision to the trees and tall bushes nearest
// the player, which have no bodies of their own.
#include "physics/Physics.h"

#include "core/base/Random.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "physics/world/PhysicsTransform.h"
#include "platform/math/VMath.h"

#include <btBulletDynamicsCommon.h>

namespace {

constexpr float PROXY_HALF_WIDTH = 1.0f;
constexpr float PROXY_HALF_HEIGHT = 8.0f;
constexpr float PROXY_PARK_HEIGHT = -100.0f;
constexpr float PROXY_FRICTION = 0.21f;
constexpr float PROXY_RANGE = 40.0f;
constexpr float PROXY_INTERVAL = 0.3f;

} // namespace

void EPhysics::CreateProxies()
{
    DeleteProxies();
    m_fProxyTimer = 0.0f;
    for (strPhysicsProxy& proxy : m_Proxies) {
        proxy.pShape = new btBoxShape(btVector3(PROXY_HALF_WIDTH, PROXY_HALF_HEIGHT, PROXY_HALF_WIDTH));
        proxy.pMotionState =
            new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, PROXY_PARK_HEIGHT, 0.0f)));
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, proxy.pMotionState, proxy.pShape);
        proxy.pBody = new btRigidBody(info);
        if (!proxy.pBody) {
            Console.Print("!mRigidBody");
            continue;
        }
        proxy.pBody->setFriction(PROXY_FRICTION);
        AddToWorld(proxy.pBody);
    }
}

void EPhysics::DeleteProxies()
{
    for (strPhysicsProxy& proxy : m_Proxies) {
        // Before the first step there are no proxies; without a world their
        // bodies are in none.
        if (proxy.pBody && m_dynamicsWorld)
            m_dynamicsWorld->removeRigidBody(proxy.pBody);
        delete proxy.pBody;
        delete proxy.pShape;
        delete proxy.pMotionState;
        proxy = strPhysicsProxy{};
    }
}

void EPhysics::UpdateProxies()
{
    m_fProxyTimer -= m_fDt;
    if (m_fProxyTimer > 0.0f)
        return;
    m_fProxyTimer = PROXY_INTERVAL + PROXY_INTERVAL * static_cast<float>(GameRand()) / 32768.0f;
    for (strPhysicsProxy& proxy : m_Proxies) {
        proxy.hObject = nullptr;
        if (proxy.pBody)
            proxy.pBody->setUserPointer(nullptr);
    }

    // The first six candidates fill the slots; a later one replaces the first
    // slot (in slot order) whose object is farther, not the farthest.
    int filled = 0;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        strObject& object = Engine.m_hObjects[i];
        if (!object.bActive || !object.bVegetation || !object.bTallVegetation || object.fSecondDistance > PROXY_RANGE)
            continue;
        if (filled < PHYSICS_PROXIES) {
            m_Proxies[filled++].hObject = &object;
            continue;
        }
        for (strPhysicsProxy& proxy : m_Proxies)
            if (proxy.hObject->fSecondDistance > object.fSecondDistance) {
                proxy.hObject = &object;
                break;
            }
    }

    for (strPhysicsProxy& proxy : m_Proxies) {
        HOBJECT object = proxy.hObject;
        if (!object || !proxy.pBody)
            continue;
        strOrientation identity;
        btTransform transform;
        PosRotToTransform(&identity, &object->vPosition, &transform);
        proxy.pMotionState->setWorldTransform(transform);
        proxy.pBody->setWorldTransform(transform);
        proxy.pBody->setUserPointer(object);
        object->bStaticBody = 1;
    }
}
