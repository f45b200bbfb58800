// The walking body of the player: a capsule on a ghost object, moved by
// Bullet's kinematic character controller along the static world.
#include "physics/Physics.h"

#include "core/base/Orientation.h"
#include "physics/world/PhysicsTransform.h"
#include "player/Player.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

namespace {

constexpr float CAPSULE_RADIUS = 0.5f;
constexpr float CAPSULE_HEIGHT = 0.9f;   // of the cylinder: 1.9 in all
constexpr float GHOST_FRICTION = 200.0f;
constexpr float STEP_HEIGHT = 0.75f;
constexpr float WALKING_GRAVITY = 5.0f;
constexpr float JUMP_SPEED = 1.5f;
constexpr float HIDDEN_BELOW = 99.0f;

btTransform At(const vm::Float3& position)
{
    strOrientation identity;
    btTransform transform;
    PosRotToTransform(&identity, &position, &transform);
    return transform;
}

} // namespace

void EPhysics::CreatePlayerController(const vm::Float3* position)
{
    if (!position || m_pCharacter || !m_dynamicsWorld)
        return;
    m_pGhostObject = new btPairCachingGhostObject();
    m_pGhostObject->setWorldTransform(At(*position));
    btCapsuleShape* capsule = new btCapsuleShape(CAPSULE_RADIUS, CAPSULE_HEIGHT);
    m_pGhostObject->setCollisionShape(capsule);
    m_pGhostObject->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
    m_pGhostObject->setFriction(GHOST_FRICTION);
    m_pGhostObject->setUserPointer(Player.m_hObject);
    // This version's controller takes its up axis as a vector (default x).
    m_pCharacter = new btKinematicCharacterController(m_pGhostObject, capsule, STEP_HEIGHT, btVector3(0.0f, 1.0f, 0.0f));
    m_dynamicsWorld->addCollisionObject(m_pGhostObject, btBroadphaseProxy::CharacterFilter,
                                        btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
    m_dynamicsWorld->addAction(m_pCharacter);
    m_pCharacter->setGravity(btVector3(0.0f, -WALKING_GRAVITY, 0.0f));
    m_bPlayerHidden = 0;
}

void EPhysics::SetPlayerWalkDirection(const vm::Float3* direction)
{
    if (direction && m_pCharacter)
        m_pCharacter->setWalkDirection(btVector3(direction->x, direction->y, direction->z));
}

void EPhysics::PlayerJump()
{
    if (!m_pCharacter)
        return;
    m_pCharacter->setJumpSpeed(JUMP_SPEED);
    if (m_pCharacter->canJump())
        m_pCharacter->jump();
}

bool EPhysics::IsPlayerOnGround() const
{
    if (!m_pCharacter)
        return false;
    // Standing on a static body the engine moves is not standing on ground.
    const strObject* ground = Player.m_hGroundObject;
    if (ground && ground->pBody && ground->bStaticBody && ground->bKinematic)
        return false;
    return m_pCharacter->canJump();
}

void EPhysics::HidePlayerBody()
{
    if (m_pCharacter)
        m_bPlayerHidden = 1;
}

void EPhysics::WarpPlayer(const vm::Float3* position)
{
    if (!position || !m_pCharacter || !m_pGhostObject)
        return;
    vm::Float3 target = *position;
    if (m_bPlayerHidden)
        target.y -= HIDDEN_BELOW;
    // The controller's own warp is not used: its state carries on.
    m_pGhostObject->setWorldTransform(At(target));
    CleanProxyPairs(m_pGhostObject);
}

void EPhysics::GetPlayerPosition(vm::Float3* position) const
{
    if (!position || !m_pGhostObject)
        return;
    const btVector3& origin = m_pGhostObject->getWorldTransform().getOrigin();
    *position = vm::Float3{origin.x(), origin.y(), origin.z()};
}
