// Moving, turning and scaling engine objects: world matrices, bounds and
// local/world conversions against hand-computed values, the light and
// projector constant blocks, and what moves along with an object.
#include "audio/SoundMgr.h"
#include "core/objects/ObjectBlocks.h"
#include "environment/FX.h"
#include "player/Player.h"
#include "tests/core/objects/ObjectTestSupport.h"
#include "tests/platform/MathExpect.h"

#include <cmath>

namespace {

// Scale (2, 1, 0.5), a quarter turn about y (+z turns to +x), at (10, 20, 30):
// the world matrix rows are (0, 0, -2), (0, 1, 0), (0.5, 0, 0), (10, 20, 30).
const vm::Float3 PLACE{10.0f, 20.0f, 30.0f};
// Three different factors, so that a mixed-up axis shows in the results.
const vm::Float3 SCALE{2.0f, 1.0f, 0.5f};
// Points are row vectors multiplied from the left: local (1, 1, 1) becomes (0.5 + 10, 1 + 20, -2 +
// 30) = (10.5, 21, 28).
const vm::Matrix WORLD{{{0.0f, 0.0f, -2.0f, 0.0f},
                        {0.0f, 1.0f, 0.0f, 0.0f},
                        {0.5f, 0.0f, 0.0f, 0.0f},
                        {10.0f, 20.0f, 30.0f, 1.0f}}};

strOrientation QuarterTurn()
{
    strOrientation o;
    SetOrientationEuler(&o, vm::PI_DIV2, 0.0f, 0.0f);
    return o;
}

// The stored inverse is multiplied by the expected matrix, not the object's own, so an inverse
// that matches a wrong world matrix still fails.
void ExpectWorld(const strObject& object, const vm::Matrix& world)
{
    ExpectMatrixNear(vm::LoadFloat4x4(object.mWorld), world);
    ExpectMatrixNear(vm::LoadFloat4x4(object.mWorldT), vm::MatrixTranspose(world));
    ExpectMatrixNear(vm::MatrixMultiply(vm::LoadFloat4x4(object.mWorldInv), world), vm::MatrixIdentity());
}

// Creation parameters, single setters and the combined transform must all end in the same state.
// Each setter therefore has to rebuild the matrices from the parts set before it, not only from
// its own.
TEST_F(EngineObjects, MeshMatricesBoundsAndConversionsHoweverItIsPlaced)
{
    const strOrientation turn = QuarterTurn();
    enum class How { Parameters, OneByOne, Transform };
    for (How how : {How::Parameters, How::OneByOne, How::Transform}) {
        SCOPED_TRACE(static_cast<int>(how));
        HOBJECT mesh = nullptr;
        if (how == How::Parameters) {
            // ObjectType is left at its default, which this route needs to be a mesh, since the
            // conversions below do nothing for other kinds.
            strObjectParams params;
            std::snprintf(params.szFileName, sizeof(params.szFileName), "models\\box.x");
            params.vPosition = PLACE;
            params.vScale = SCALE;
            CopyOrientation(&params.Orientation, &turn);
            mesh = engine().AddObject(&params);
        } else {
            mesh = Add(OBJECT_MESH);
            SetObjectScale(&SCALE, mesh);
            if (how == How::OneByOne) {
                SetObjectOrientation(mesh, &turn);
                SetObjectPosition(&PLACE, mesh, false);
            } else {
                engine().SetObjectTransform(mesh, &PLACE, &turn, false, true);
            }
        }
        ASSERT_NE(mesh, nullptr);
        ExpectWorld(*mesh, WORLD);
        // The model's half extents (1, 2, 3) scale to (2, 2, 1.5), and the quarter turn swaps x
        // and z to (1.5, 2, 2), which are then taken to both sides of the position.
        ExpectNear3(mesh->vWorldMin, 8.5f, 18.0f, 28.0f);
        ExpectNear3(mesh->vWorldMax, 11.5f, 22.0f, 32.0f);
        ExpectNear3(mesh->vBoundingCentre, 10.0f, 20.0f, 30.0f);
        // Half the diagonal of the scaled box: sqrt(2*2 + 2*2 + 1.5*1.5) = sqrt(10.25) = sqrt(41)
        // / 2.
        EXPECT_NEAR(mesh->fRadius, std::sqrt(41.0f) * 0.5f, 1e-5f);
        // The mesh bounds stay in local space, without scale or turn.
        ExpectNear3(mesh->vMeshMin, -1.0f, -2.0f, -3.0f);
        ExpectNear3(mesh->vMeshMax, 1.0f, 2.0f, 3.0f);
        // By the matrix rows, x = 3 * 0.5 + 10, y = 2 + 20 and z = 1 * -2 + 30.
        ExpectNear3(mesh->vWorldCorners[7], 11.5f, 22.0f, 28.0f);   // local corner (1, 2, 3)

        struct Point {
            vm::Float3 local;
            vm::Float3 world;
        };
        const Point points[] = {{{0.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 30.0f}},
                                {{1.0f, 1.0f, 1.0f}, {10.5f, 21.0f, 28.0f}},
                                {{-4.0f, 0.5f, 6.0f}, {13.0f, 20.5f, 38.0f}}};
        for (const Point& p : points) {
            vm::Float3 out{};
            ObjectLocalToWorld(&p.local, &out, mesh);
            ExpectNear3(out, p.world.x, p.world.y, p.world.z);
            ObjectWorldToLocal(&p.world, &out, mesh);
            ExpectNear3(out, p.local.x, p.local.y, p.local.z, 1e-4f);
        }
    }
}

TEST_F(EngineObjects, ConversionsLeaveTheOutputAloneForAllButActiveMeshes)
{
    HOBJECT light = Add(OBJECT_LIGHT);
    HOBJECT man = Add(OBJECT_SKINMESH, "models\\man.x");
    HOBJECT gone = Add(OBJECT_MESH);
    SetObjectPosition(&PLACE, gone, false);
    // The handle is kept and passed on after the deletion; both conversions must treat it like
    // null and write nothing.
    engine().DeleteObject(gone);
    const vm::Float3 point{1.0f, 2.0f, 3.0f};
    for (HOBJECT object : {light, man, gone, static_cast<HOBJECT>(nullptr)}) {
        // 7 is a value neither conversion would produce from this point, so an untouched output
        // can be told from a written one.
        vm::Float3 out{7.0f, 7.0f, 7.0f};
        ObjectLocalToWorld(&point, &out, object);
        ExpectNear3(out, 7.0f, 7.0f, 7.0f);
        ObjectWorldToLocal(&point, &out, object);
        ExpectNear3(out, 7.0f, 7.0f, 7.0f);
    }
}

TEST_F(EngineObjects, SkinnedMeshesScaleTurnAndMoveLikeMeshes)
{
    strObjectParams params;
    params.ObjectType = OBJECT_SKINMESH;
    std::snprintf(params.szFileName, sizeof(params.szFileName), "models\\man.x");
    params.vPosition = PLACE;
    params.vScale = SCALE;
    const strOrientation turn = QuarterTurn();
    CopyOrientation(&params.Orientation, &turn);
    HOBJECT man = engine().AddObject(&params);
    ASSERT_NE(man, nullptr);
    ExpectWorld(*man, WORLD);
    ExpectNear3(man->vBoundingCentre, 10.0f, 20.0f, 30.0f);
    // The scale does not enter here, unlike the radius of a plain mesh, which comes from its
    // scaled bounds.
    EXPECT_EQ(man->fRadius, 1.5f);   // the model's radius
}

TEST_F(EngineObjects, LightsAndProjectorsBuildTheirConstantBlocks)
{
    const strOrientation turn = QuarterTurn();
    const vm::Float3 at{1.0f, 2.0f, 3.0f};
    // Lights are not scaled: rotation, then translation.
    const vm::Matrix world{{{0.0f, 0.0f, -1.0f, 0.0f},
                            {0.0f, 1.0f, 0.0f, 0.0f},
                            {1.0f, 0.0f, 0.0f, 0.0f},
                            {1.0f, 2.0f, 3.0f, 1.0f}}};
    for (uint8_t type : {OBJECT_LIGHT, OBJECT_PROJECTOR}) {
        SCOPED_TRACE(static_cast<int>(type));
        const bool projector = type == OBJECT_PROJECTOR;
        strObjectParams params;
        params.ObjectType = type;
        params.vPosition = at;
        // The scale is passed at creation and set again below, so both ways are shown to leave the
        // world matrix unscaled.
        params.vScale = SCALE;
        params.fRadius = 50.0f;
        params.fLightIntensity = 0.5f;
        params.fCone = 1.0f;
        CopyOrientation(&params.Orientation, &turn);
        HOBJECT light = engine().AddObject(&params);
        ASSERT_NE(light, nullptr);
        light->vColour = vm::Float3{1.0f, 0.5f, 0.25f};
        SetObjectScale(&SCALE, light);
        ExpectWorld(*light, world);

        strCBLightWorld block;
        BuildCBLightWorld(light, &block);
        ExpectMatrixNear(vm::LoadFloat4x4(block.mWorldT), vm::MatrixTranspose(world));
        ExpectNear3(block.vPosition, 1.0f, 2.0f, 3.0f);
        // The quarter turn takes +z to +x, hence (1, 0, 0) for a projector. A plain light has no
        // direction or cone, and its block holds zeros there.
        ExpectNear3(block.vForward, projector ? 1.0f : 0.0f, 0.0f, 0.0f);
        // The block carries colour times intensity: (1, 0.5, 0.25) * 0.5.
        ExpectNear3(block.vColour, 0.5f, 0.25f, 0.125f);
        EXPECT_EQ(block.fRange, 50.0f);
        EXPECT_EQ(block.fIntensity, 0.5f);
        EXPECT_EQ(block.fCone, projector ? 1.0f : 0.0f);
        // fCone is the full angle in radians, and the block takes the cosine of its half: cos(0.5)
        // = 0.87758.
        EXPECT_NEAR(block.fConeCos, projector ? 0.87758256f : 0.0f, 1e-6f);
        if (!projector)
            continue;

        // The projector looks along its forward axis (+x here); the cone's
        // perspective puts depth 0.1 at 0 and its range at 1.
        ExpectNear3(light->vProjectorDir, 1.0f, 0.0f, 0.0f);
        // For a projector, mMotion[0] holds the view matrix and mMotion[1] the view-projection
        // matrix.
        const vm::Matrix view = vm::LoadFloat4x4(light->mMotion[0]);
        const vm::Matrix viewProjection = vm::LoadFloat4x4(light->mMotion[1]);
        // The point lies 25 along +x from the projector at (1, 2, 3), so in view space it is
        // straight ahead at z = 25. Likewise x = 51 below is the full range of 50 away, and x =
        // 1.1 is at the near depth of 0.1.
        ExpectNear3(vm::Vector3TransformCoord(vm::Vector{26.0f, 2.0f, 3.0f, 1.0f}, view), 0.0f, 0.0f, 25.0f);
        EXPECT_NEAR(vm::Vector3TransformCoord(vm::Vector{51.0f, 2.0f, 3.0f, 1.0f}, viewProjection).z, 1.0f, 1e-5f);
        EXPECT_NEAR(vm::Vector3TransformCoord(vm::Vector{1.1f, 2.0f, 3.0f, 1.0f}, viewProjection).z, 0.0f, 1e-5f);
    }
}

// The cases share one effect slot and the global player, so each case resets them before it moves
// its own new object.
TEST_F(EngineObjects, EffectSoundAndPlayerFollowAMovedObject)
{
    struct Case {
        uint8_t type;
        bool keepPrevious;
        bool sameSpawn;   // the kept pointer still names its spawn
        bool playing;
    };
    const Case cases[] = {
        {OBJECT_MESH, false, true, true},
        {OBJECT_MESH, true, false, false},
        {OBJECT_LIGHT, false, true, true},
    };
    const strOrientation turn = QuarterTurn();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.keepPrevious);
        HOBJECT object = Add(c.type);
        strFXInstance* effect = &FX.m_Instances[9];
        *effect = strFXInstance{};
        effect->m_bUsed = 1;
        // The effect is followed only while its number equals the one the object kept. The stale
        // case uses 6 against 4, although the pointer itself still leads to this slot.
        effect->m_dwNumber = c.sameSpawn ? 5 : 6;
        object->pEffect = effect;
        // A kept pointer to a slot a later spawn took over moves nothing.
        object->dwEffectNumber = c.sameSpawn ? 5 : 4;
        // The object takes ownership of this block, which is freed with it.
        object->pObjectSound = new strObjectSound();
        object->pObjectSound->hSound = TestSound(c.playing);
        Player.m_hGroundObject = object;
        Player.m_bPlaced = 0;
        const bool mesh = c.type == OBJECT_MESH;

        // A new object starts at the origin. Keeping the previous position leaves it at 0 there;
        // otherwise it is set to the new place as well.
        SetObjectPosition(&PLACE, object, c.keepPrevious);
        ExpectNear3(object->vPrevPosition, c.keepPrevious ? 0.0f : 10.0f, c.keepPrevious ? 0.0f : 20.0f,
                    c.keepPrevious ? 0.0f : 30.0f);
        // Used as a factor: 1 for an effect that follows, 0 for a stale one, which stays at the
        // origin it was reset to.
        const float at = c.sameSpawn ? 1.0f : 0.0f;
        ExpectNear3(effect->m_vPos, 10.0f * at, 20.0f * at, 30.0f * at);
        ExpectNear3(effect->m_vWorldPos, 10.0f * at, 20.0f * at, 30.0f * at);
        // Sounds and the player's placed flag follow meshes, not lights.
        EXPECT_EQ(Player.m_bPlaced, mesh ? 1 : 0);
        // Only a playing sound on a mesh is moved; a silent one keeps its position at 0.
        const float heard = mesh && c.playing ? 30.0f : 0.0f;
        EXPECT_EQ(object->pObjectSound->hSound->vPos.z, heard);

        SetObjectOrientation(object, &turn);
        // A following effect turns its forward axis to (1, 0, 0), while a stale one keeps (0, 0,
        // 1) from its reset.
        ExpectNear3(effect->m_Orientation.vForward, at, 0.0f, 1.0f - at);

        // Relies on a default orientation being no turn, as the forward axis expected below is +z
        // again.
        strOrientation back;
        const vm::Float3 home{0.0f, 0.0f, 0.0f};
        // This call keeps the previous position, so the checks below still find what
        // SetObjectPosition left and not the origin.
        engine().SetObjectTransform(object, &home, &back, true, true);
        ExpectNear3(effect->m_vPos, 0.0f, 0.0f, 0.0f);
        ExpectNear3(effect->m_Orientation.vForward, 0.0f, 0.0f, 1.0f);
        ExpectNear3(object->vPrevPosition, c.keepPrevious ? 0.0f : 10.0f, c.keepPrevious ? 0.0f : 20.0f,
                    c.keepPrevious ? 0.0f : 30.0f);
    }
    // FX and Player outlive the fixture. Without this, the ground object would still point into an
    // engine that is gone when the next test runs.
    FX.m_Instances[9] = strFXInstance{};
    Player.m_hGroundObject = nullptr;
    Player.m_bPlaced = 0;
}

} // namespace
