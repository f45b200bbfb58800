// Collision bodies of objects: static triangle meshes shared by a mesh's
// objects and static boxes, the four dynamic kinds with their masses,
// damping and friction, the hay bale's hull, a dropped box coming to rest,
// and a static body the engine moves.
#include "core/objects/FinalizeObject.h"
#include "core/objects/ObjectBlocks.h"
#include "tests/physics/world/PhysicsTestSupport.h"

namespace {

using namespace physicstest;

using PhysicsBodies = PhysicsWorld;

TEST_F(PhysicsBodies, CollidableObjectsGetStaticTriangleMeshesOrBoxes)
{
    // Flags 0x4 and 0x8: one triangle shape for every object of the mesh,
    // never held by an object.
    HOBJECT walls[2] = {Add("wall.x", {0.0f, 0.0f, 0.0f}, 13), Add("wall.x", {4.0f, 0.0f, 0.0f}, 13)};
    for (HOBJECT wall : walls) {
        FinalizeObject(wall);
        const strBodyInfo body = Body(wall);
        EXPECT_EQ(body.Shape, BodyShape::TriangleMesh);
        EXPECT_EQ(body.hUser, wall);
        EXPECT_FLOAT_EQ(body.fMass, 0.0f);
        EXPECT_FLOAT_EQ(body.fFriction, 2.7f);
        EXPECT_EQ(wall->bStaticBody, 1);
        EXPECT_EQ(wall->pBodyShape, nullptr);
    }
    ASSERT_NE(walls[0]->pStrMesh->pCollisionShape, nullptr);
    EXPECT_EQ(Body(walls[0]).pShape, Body(walls[1]).pShape);
    EXPECT_EQ(Body(walls[0]).pShape, static_cast<const void*>(walls[0]->pStrMesh->pCollisionShape));
    // Removing a body leaves the shared shape to the mesh.
    Physics.RemoveObjectBody(walls[0]);
    EXPECT_EQ(walls[0]->pBody, nullptr);
    EXPECT_NE(walls[0]->pStrMesh->pCollisionShape, nullptr);

    // A terrain mesh grips less.
    HOBJECT field = Add("field.x", {0.0f, -1.0f, 0.0f}, 13);
    field->bTerrain = 1;
    FinalizeObject(field);
    EXPECT_FLOAT_EQ(Body(field).fFriction, 2.0f);

    // Flag 0x4 alone: a box of the scaled mesh box, centred on the origin
    // even where the mesh's box is not.
    meshes().SetBox("shed.x", {{0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 6.0f}});
    HOBJECT shed = Add("shed.x", {10.0f, 1.0f, -3.0f}, 5, {2.0f, 1.0f, 0.5f});
    FinalizeObject(shed);
    const strBodyInfo box = Body(shed);
    EXPECT_EQ(box.Shape, BodyShape::Box);
    EXPECT_NEAR(box.vHalfExtents.x, 2.0f, 1e-5f);
    EXPECT_NEAR(box.vHalfExtents.y, 2.0f, 1e-5f);
    EXPECT_NEAR(box.vHalfExtents.z, 1.5f, 1e-5f);
    EXPECT_FLOAT_EQ(box.vPosition.x, 10.0f);
    EXPECT_FLOAT_EQ(box.vPosition.y, 1.0f);
    EXPECT_FLOAT_EQ(box.vPosition.z, -3.0f);
    EXPECT_FLOAT_EQ(box.fFriction, 0.21f);
    EXPECT_EQ(shed->bStaticBody, 1);
}

TEST_F(PhysicsBodies, DynamicKindsHaveTheirMassesDampingAndFriction)
{
    meshes().SetBox("prefabs\\pojazdy\\baller01_A\\hay_physics.x", {{-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}});
    meshes().SetBox("prop.x", {{-1.0f, -0.5f, -1.0f}, {1.0f, 0.5f, 1.0f}});
    struct Case {
        const char* file;
        int32_t kind;
        uint8_t bale;
        BodyShape shape;
        float mass, linearDamping, angularDamping, friction;
        int32_t activation;
    };
    // Bullet's defaults: no damping, friction 0.5, active (1). Every body
    // starts with nothing of its rest time counted.
    const Case cases[] = {
        {"prop.x", 1, 0, BodyShape::Box, 12.0f, 0.0f, 0.0f, 0.5f, 1},
        {"prop.x", 2, 0, BodyShape::Cylinder, 12.0f, 0.04f, 0.75f, 2.0f, 1},
        {"prop.x", 2, 1, BodyShape::Cylinder, 80.0f, 0.04f, 0.75f, 290.0f, 1},
        {"prop.x", 3, 0, BodyShape::Sphere, 12.0f, 0.5f, 0.5f, 0.5f, 4},
        {"prefabs\\pojazdy\\baller01_A\\hay_physics.x", 4, 0, BodyShape::ConvexHull, 12.0f, 0.06f, 0.65f, 2.0f, 1},
        {"prefabs\\pojazdy\\baller01_A\\hay.X", 1, 1, BodyShape::ConvexHull, 20.0f, 0.06f, 0.65f, 590.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " kind " + std::to_string(c.kind));
        HOBJECT object = Add(c.file, {0.0f, 5.0f, 0.0f}, 5);
        object->bBale = c.bale;
        strObjectPhysics description;
        description.iBodyKind = c.kind;
        description.fMass = 12.0f;
        std::snprintf(description.szPrefab, sizeof(description.szPrefab), "%s", c.file);
        Physics.AddPhysicsObject(object, &description);
        const strBodyInfo body = Body(object);
        EXPECT_EQ(body.Shape, c.shape);
        EXPECT_EQ(body.hUser, object);
        EXPECT_FLOAT_EQ(body.fMass, c.mass);
        EXPECT_FLOAT_EQ(body.fLinearDamping, c.linearDamping);
        EXPECT_FLOAT_EQ(body.fAngularDamping, c.angularDamping);
        EXPECT_FLOAT_EQ(body.fFriction, c.friction);
        EXPECT_FLOAT_EQ(body.fDeactivationTime, 0.0f);
        EXPECT_EQ(body.iActivationState, c.activation);
        EXPECT_EQ(object->bStaticBody, 0);
        // No longer static ground: 0x1000000 set, 0x4 cleared.
        EXPECT_EQ(object->dwFlags & (OBJFLAG_SKY_DYNAMIC | OBJFLAG_COLLISION), OBJFLAG_SKY_DYNAMIC);
        if (c.shape == BodyShape::Sphere) {
            EXPECT_NEAR(body.vHalfExtents.x, std::sqrt(2.25f), 1e-5f);
            // The inertia is the sphere's for the mass itself: 2/5 m r^2.
            EXPECT_NEAR(body.vInertia.y, 0.4f * c.mass * 2.25f, 1e-4f);
        }
        if (c.shape == BodyShape::Box) {
            // The box's for the mass itself: m / 12 x (2^2 + 2^2) about y.
            EXPECT_NEAR(body.vInertia.y, c.mass / 12.0f * 8.0f, 1e-4f);
        }
        if (c.shape == BodyShape::ConvexHull) {
            EXPECT_EQ(body.iHullPoints, 8);   // the hull mesh's corners, unscaled
        }
        if (c.shape == BodyShape::Cylinder) {
            // The inertia is the cylinder's for 12 x the mass: about its
            // axis 12 x m r^2 / 2.
            EXPECT_NEAR(body.vInertia.y, 12.0f * c.mass * 0.5f, 1e-3f * c.mass);
        }
    }
}

TEST_F(PhysicsBodies, HayIsAlwaysAConvexHullBaleOfMassTwenty)
{
    meshes().SetBox("prefabs\\pojazdy\\baller01_A\\hay_physics.x", {{-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}});
    HOBJECT bale = Add("prefabs\\pojazdy\\baller01_A\\HAY.x", {0.0f, 5.0f, 0.0f});
    strObjectPhysics description;
    description.iBodyKind = 2;
    description.fMass = 400.0f;
    Physics.AddPhysicsObject(bale, &description);
    EXPECT_EQ(bale->bBale, 1);
    EXPECT_EQ(description.iBodyKind, 4);
    EXPECT_STREQ(description.szPrefab, "prefabs\\pojazdy\\baller01_A\\hay_physics.x");
    EXPECT_EQ(Body(bale).Shape, BodyShape::ConvexHull);
    EXPECT_FLOAT_EQ(Body(bale).fMass, 20.0f);
    EXPECT_NE(Engine.FindOrAddMeshByFile("prefabs\\pojazdy\\baller01_A\\hay_physics.x"), nullptr);

    // With no description a default one is used, and the same holds.
    HOBJECT second = Add("prefabs\\pojazdy\\baller01_A\\hay.X", {3.0f, 5.0f, 0.0f});
    Physics.AddPhysicsObject(second, nullptr);
    EXPECT_FLOAT_EQ(Body(second).fMass, 20.0f);

    // A hull mesh that cannot be loaded gives no body.
    HOBJECT odd = Add("crate.x", {6.0f, 5.0f, 0.0f});
    description.iBodyKind = 4;
    std::snprintf(description.szPrefab, sizeof(description.szPrefab), "missing_hull.x");
    Physics.AddPhysicsObject(odd, &description);
    EXPECT_EQ(odd->pBody, nullptr);
    EXPECT_EQ(odd->pBodyShape, nullptr);
    EXPECT_TRUE(Logged("FATAL - cannot create physics object missing_hull.x"));
}

TEST_F(PhysicsBodies, ADroppedBoxComesToRestAtItsHalfHeight)
{
    AddGround();
    meshes().SetBox("tall_box.x", {{-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}});
    HOBJECT box = Add("tall_box.x", {0.0f, 4.0f, 0.0f});
    Physics.AddPhysicsObject(box, nullptr);
    Run(3.0f);
    EXPECT_NEAR(box->vPosition.y, 1.0f, 0.05f);
    EXPECT_NEAR(box->vPosition.x, 0.0f, 0.05f);
    EXPECT_NEAR(box->Orientation.vUp.y, 1.0f, 1e-3f);

    // A second dynamic body replaces the first.
    Physics.AddPhysicsObject(box, nullptr);
    EXPECT_EQ(Physics.NumCollisionObjects(), 2 + PHYSICS_PROXIES);
}

TEST_F(PhysicsBodies, AMovedStaticBodyTurnsKinematicOnceButNotWhileASaveLoads)
{
    HOBJECT gate = Add("gate.x", {0.0f, 0.0f, 0.0f}, 5);
    Physics.AddBoxBody(gate);
    ASSERT_NE(gate->pBody, nullptr);
    const int32_t flags = Body(gate).iCollisionFlags;

    SaveMgr.m_bLoading = 1;
    const vm::Float3 loaded{1.0f, 0.0f, 0.0f};
    SetObjectPosition(&loaded, gate, false);
    EXPECT_EQ(gate->bKinematic, 0);
    EXPECT_EQ(Body(gate).iCollisionFlags, flags);
    EXPECT_FLOAT_EQ(Body(gate).vPosition.x, 1.0f);

    SaveMgr.m_bLoading = 0;
    for (const float x : {2.0f, 3.0f}) {
        const vm::Float3 moved{x, 0.0f, 0.0f};
        SetObjectPosition(&moved, gate, false);
        EXPECT_EQ(gate->bKinematic, 1);
        EXPECT_EQ(Body(gate).iCollisionFlags, flags | 2);
        EXPECT_EQ(Body(gate).iActivationState, 4);
        EXPECT_FLOAT_EQ(Body(gate).vPosition.x, x);
    }
    // The turn follows the orientation too.
    strOrientation turned;
    SetOrientationEuler(&turned, 1.0f, 0.0f, 0.0f);
    SetObjectOrientation(gate, &turned);
    const strBodyInfo body = Body(gate);
    EXPECT_NEAR(body.qRotation.y, turned.qRotation.y, 1e-5f);
    EXPECT_NEAR(body.qRotation.w, turned.qRotation.w, 1e-5f);
}

} // namespace
