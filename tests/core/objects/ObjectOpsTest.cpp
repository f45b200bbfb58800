// Object operations: flags (and when they rebuild the matrices), light range
// and projector cone, the physics description and the physics world's calls,
// the owned blocks, the looping sound and its update, the attached effect's
// name during start-up, reading orientations back, bezier records, subset
// textures of mesh objects, and the fruit surface of a pallet box made from
// the sample models.
#include "audio/SoundMgr.h"
#include "core/actions/BezierMovers.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "physics/Physics.h"
#include "render/Renderer.h"
#include "render/meshes/MeshSockets.h"
#include "tests/core/objects/ObjectTestSupport.h"
#include "tests/platform/MathExpect.h"
#include "world/MainGame.h"

#include <cmath>
#include <string>

namespace {

// An effect slot made live by hand, its spawn number ten times the slot.
strFXInstance* AttachedSlot(uint32_t slot)
{
    // Points into the global effect table, so nothing is allocated and the caller must not free
    // it.
    strFXInstance* effect = &FX.m_Instances[slot];
    *effect = strFXInstance{};
    effect->m_bUsed = 1;
    // Slot 3 gets number 30. An object stores this number next to its effect pointer, which tells
    // its own effect from a later one in the same slot.
    effect->m_dwNumber = slot * 10;
    return effect;
}

// Sets the game object's start-up frame counter for one scope.
class StartupFrames {
public:
    // The member is initialised before the body runs, so the old count is saved before it is
    // overwritten.
    explicit StartupFrames(uint32_t frames) : m_Saved(MainGame.m_StartupFrames) { MainGame.m_StartupFrames = frames; }
    ~StartupFrames() { MainGame.m_StartupFrames = m_Saved; }
    // A copy would write the saved count back a second time, at the end of its own scope.
    StartupFrames(const StartupFrames&) = delete;
    StartupFrames& operator=(const StartupFrames&) = delete;

private:
    uint32_t m_Saved;
};

// The global physics world for the life of the object.
class PhysicsWorld {
public:
    PhysicsWorld() { Physics.Create(); }
    ~PhysicsWorld() { Physics.Delete(); }
    // Create and Delete act on the one global Physics, so a copy's destructor would end the world
    // while the first object still relies on it.
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
};

// The translation the world matrix was last built with.
vm::Float3 BuiltPosition(const strObject& object)
{
    // The translation sits in row 3 of the matrix. It follows vPosition only when the matrices are
    // rebuilt, so a difference between the two shows that no rebuild took place.
    return vm::Float3{object.mWorld.m[3][0], object.mWorld.m[3][1], object.mWorld.m[3][2]};
}

// The result is (before & ~mask) | (value & mask), and bVisible follows bit 0x1 of it. A mesh
// rebuilds its matrices when bit 0x4 goes from clear to set, not when the bit is kept or lost.
TEST_F(EngineObjects, FlagsTakeTheMaskedBitsAndOnlyAGainedCollisionBitRebuilds)
{
    struct Case {
        uint8_t type;
        uint32_t before, value, mask, after;
        bool rebuilt;
    };
    // Worked through for the third row: 0x5 without mask 0x4 leaves 0x1, value 0x6 within the mask
    // gives 0x4, and together they are 0x5. Bit 0x2 of the value is dropped.
    const Case cases[] = {
        {OBJECT_MESH, 0x4, 0x0, 0x4, 0x0, false},    // clearing 0x4 only clears it
        {OBJECT_MESH, 0x1, 0x4, 0x4, 0x5, true},     // gaining 0x4 rebuilds
        {OBJECT_MESH, 0x5, 0x6, 0x4, 0x5, false},    // kept, not gained; bits outside the mask ignored
        {OBJECT_MESH, 0x8, 0xFF, 0x1, 0x9, false},
        {OBJECT_MESH, 0x41, 0x0, 0x41, 0x0, false},
        {OBJECT_LIGHT, 0x0, 0x5, 0x5, 0x5, false},   // only meshes rebuild
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " " << c.before << " " << c.value << " " << c.mask);
        HOBJECT object = Add(c.type);
        object->dwFlags = c.before;
        // Set even where the flags lack bit 0x1, so the rows that end without that bit prove that
        // SetObjectFlags clears the byte.
        object->bVisible = 1;
        object->vPosition = vm::Float3{4.0f, 5.0f, 6.0f};   // moved without a rebuild
        SetObjectFlags(c.value, object, c.mask);
        EXPECT_EQ(object->dwFlags, c.after);
        EXPECT_EQ(object->bVisible, c.after & 1u);
        // The object was added at the origin, so the matrix still says 0, 0, 0 unless the call
        // rebuilt it from the new position.
        ExpectNear3(BuiltPosition(*object), c.rebuilt ? 4.0f : 0.0f, c.rebuilt ? 5.0f : 0.0f, c.rebuilt ? 6.0f : 0.0f);
        engine().DeleteObject(object);
    }
    SetObjectFlags(1, nullptr, 1);
}

TEST_F(EngineObjects, LightRangeAndConeChangeLightsAndProjectorsOnly)
{
    for (uint8_t type : {OBJECT_LIGHT, OBJECT_PROJECTOR, OBJECT_MESH}) {
        SCOPED_TRACE(int(type));
        HOBJECT object = Add(type);
        const bool light = type != OBJECT_MESH;
        // Read before the two calls, since a mesh has to keep the radius it was created with.
        const float radius = object->fRadius;
        SetLightRange(object, 35.0f);
        SetProjectorCone(object, 1.0f);
        EXPECT_FLOAT_EQ(object->fRadius, light ? 35.0f : radius);
        EXPECT_FLOAT_EQ(object->fCone, light ? 1.0f : 0.0f);
        // A projector's matrices follow its new cone.
        EXPECT_NEAR(object->fConeCos, type == OBJECT_PROJECTOR ? std::cos(0.5f) : 0.0f, 1e-6f);
    }
}

// The description is copied in each case, and the call returns 1 whether or not a body is made. A
// body follows only if the start-up counter is past 1, the object is not from the world file and
// it has no body yet. Lights are turned away with 0 and get no description.
TEST_F(EngineObjects, PhysicsDescriptionIsCopiedAndTheBodyMadeOnceTheWorldRuns)
{
    struct Case {
        const char* what;
        uint32_t frames;
        uint8_t worldFile;
        bool hasBody;
        bool made;
    };
    const Case cases[] = {
        {"running world", 2, 0, false, true},
        {"world still loading", 1, 0, false, false},
        {"world-file object", 30, 1, false, false},
        {"already has a body", 30, 0, true, false},
    };
    // Made before the loop and so destroyed after it, which lets every case remove its body while
    // the world still exists.
    const PhysicsWorld world;
    strObjectPhysics description;
    description.iBodyKind = 2;
    description.fMass = 40.0f;
    std::snprintf(description.szPrefab, sizeof(description.szPrefab), "prefabs\\bale.x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one pass of the loop, so the counter is back at its old value before the next
        // case sets its own.
        const StartupFrames frames(c.frames);
        HOBJECT mesh = Add(OBJECT_MESH);
        mesh->bWorldFile = c.worldFile;
        if (c.hasBody)
            Physics.AddBoxBody(mesh);
        // Null in the second and third case and the box body in the fourth; SetObjectPhysics has
        // to leave either as it is.
        btRigidBody* before = mesh->pBody;
        EXPECT_EQ(SetObjectPhysics(mesh, &description), 1);
        ASSERT_NE(mesh->pPhysics, nullptr);
        EXPECT_EQ(mesh->pPhysics->iBodyKind, 2);
        EXPECT_FLOAT_EQ(mesh->pPhysics->fMass, 40.0f);
        EXPECT_STREQ(mesh->pPhysics->szPrefab, "prefabs\\bale.x");
        strBodyInfo body;
        if (c.made) {
            ASSERT_TRUE(GetBodyInfo(mesh->pBody, &body));
            // Body kind 2 gives a cylinder, with the mass taken from the description.
            EXPECT_EQ(body.Shape, BodyShape::Cylinder);
            EXPECT_FLOAT_EQ(body.fMass, 40.0f);
        } else {
            EXPECT_EQ(mesh->pBody, before);
        }
        // Null drops the description. The body has its own call, RemoveObjectPhysics, which is
        // also made here for meshes that never had one.
        SetObjectPhysics(mesh, nullptr);
        EXPECT_EQ(mesh->pPhysics, nullptr);
        RemoveObjectPhysics(mesh);
        EXPECT_EQ(mesh->pBody, nullptr);
    }
    HOBJECT light = Add(OBJECT_LIGHT);
    EXPECT_EQ(SetObjectPhysics(light, &description), 0);
    EXPECT_EQ(light->pPhysics, nullptr);
}

// PutForceToObject gives an object without a body a box first, and pushes it only if that worked.
// The same crate goes through both outcomes, so the failed try must leave nothing behind that
// stops the later one.
TEST_F(EngineObjects, ForceMakesABodyFirstAndPushesOnlyABody)
{
    // The setting is global, so it is kept here and put back at the end of the test.
    const int32_t savedDebug = g_Settings.Debug;
    g_Settings.Debug = 1;
    const vm::Float3 force{0.0f, 5.0f, 0.0f};
    HOBJECT crate = Add(OBJECT_MESH);
    std::snprintf(crate->szName, sizeof(crate->szName), "crate");

    PutForceToObject(crate, &force);   // no physics world: no body
    EXPECT_EQ(crate->pBody, nullptr);
    // The Polish text says that the crate has no physics. The line that reports a push has no
    // colon after the function's name, and it must be absent here.
    EXPECT_TRUE(Logged("PutForceToObject: crate nie ma fizyki!"));
    EXPECT_FALSE(Logged("PutForceToObject crate"));

    {
        const PhysicsWorld world;
        PutForceToObject(crate, &force);   // a box of mass 8 first
        strBodyInfo body;
        ASSERT_TRUE(GetBodyInfo(crate->pBody, &body));
        EXPECT_EQ(body.Shape, BodyShape::Box);
        EXPECT_FLOAT_EQ(body.fMass, 8.0f);
        EXPECT_TRUE(Logged("PutForceToObject crate"));
        // The body has to go before the block ends, because the world is deleted there and the
        // crate lives on.
        RemoveObjectPhysics(crate);
    }
    g_Settings.Debug = savedDebug;
}

// Each setter copies the caller's struct into a block that the object owns, so the local struct
// can be changed or reused afterwards. Removing a block leaves a null pointer, and the matching
// getter then reports blank values.
TEST_F(EngineObjects, OwnedBlocksAreCopiesKeptOnlyWhereTheyApply)
{
    HOBJECT mesh = Add(OBJECT_MESH);
    HOBJECT light = Add(OBJECT_LIGHT);

    strRoadParams road;
    InitRoadParams(&road);
    EXPECT_EQ(road.bLeftFence, 0);
    EXPECT_EQ(road.bLeftFlag, 1);
    EXPECT_EQ(road.bRightFlag, 1);
    EXPECT_STREQ(road.szRoadTexture, "ter_road001.tga");
    EXPECT_FLOAT_EQ(road.fFence[0], 5.0f);
    EXPECT_FLOAT_EQ(road.fFence2[1], 0.0f);
    EXPECT_FLOAT_EQ(road.fRoad[1], 6.0f);
    EXPECT_FLOAT_EQ(road.fRoad[3], 8.0f);
    // Null is accepted although the mesh has no road block to remove.
    SetObjectRoad(nullptr, mesh);
    EXPECT_EQ(mesh->pRoadParams, nullptr);
    road.bRoad = 1;
    std::snprintf(road.szLeftParts[9], sizeof(road.szLeftParts[9]), "fence.x");
    SetObjectRoad(&road, mesh);
    ASSERT_NE(mesh->pRoadParams, nullptr);
    // Compares the whole struct byte by byte, so a member left out of the copy would show, not
    // just the few set above.
    EXPECT_EQ(std::memcmp(mesh->pRoadParams, &road, sizeof(road)), 0);

    strBlinking blinking;
    blinking.bOn = 1;
    blinking.fValues[5] = 3.0f;
    SetObjectBlinking(&blinking, light);
    ASSERT_NE(light->pBlinking, nullptr);
    EXPECT_FLOAT_EQ(light->pBlinking->fValues[5], 3.0f);
    // This value was not set by the test: it is what a new strBlinking starts with, and it is
    // copied along with the rest.
    EXPECT_FLOAT_EQ(light->pBlinking->fValues[2], 2.0f);
    SetObjectBlinking(nullptr, light);
    EXPECT_EQ(light->pBlinking, nullptr);

    strLightControl control;
    control.bForceLightControl = 1;
    std::snprintf(control.szLights[31], LIGHT_CONTROL_NAME, "lamp_31");
    SetObjectLightControl(&control, light);
    EXPECT_EQ(light->pLightControl, nullptr);   // lights have none
    SetObjectLightControl(&control, mesh);
    strLightControl out;
    GetObjectLightControl(&out, mesh);
    EXPECT_EQ(out.bForceLightControl, 1);
    EXPECT_STREQ(out.szLights[31], "lamp_31");
    // For light control the switch decides: a struct with bForceLightControl at 0 removes the
    // block, even though it still lists a lamp.
    control.bForceLightControl = 0;
    SetObjectLightControl(&control, mesh);
    EXPECT_EQ(mesh->pLightControl, nullptr);
    // out still holds "lamp_31" from the earlier read and is switched on again here, so both
    // checks fail unless the getter overwrites it.
    out.bForceLightControl = 1;
    GetObjectLightControl(&out, mesh);
    EXPECT_EQ(out.bForceLightControl, 0);
    EXPECT_STREQ(out.szLights[31], "");
}

TEST_F(EngineObjects, SoundIsSetReadAndReplaced)
{
    HOBJECT mesh = Add(OBJECT_MESH);
    // The buffers and the range start with values that no result here has, so the checks prove
    // that the getter writes them for an object without a sound.
    char file[OBJECT_SOUND_FILE] = "x";
    char variable[OBJECT_SOUND_VARIABLE] = "x";
    float range = -1.0f;
    GetObjectSound(mesh, file, variable, &range);
    EXPECT_STREQ(file, "");
    EXPECT_STREQ(variable, "");
    EXPECT_FLOAT_EQ(range, 0.0f);

    SetObjectSound(mesh, "sounds\\mill.wav", 40.0f, "mill_on");
    GetObjectSound(mesh, file, variable, &range);
    EXPECT_STREQ(file, "sounds\\mill.wav");
    EXPECT_STREQ(variable, "mill_on");
    EXPECT_FLOAT_EQ(range, 40.0f);
    EXPECT_EQ(mesh->pObjectSound->iLooping, 1);
    // The setter also marks the object as needing its update.
    EXPECT_EQ(mesh->bNeedsUpdate, 1);

    // Replacing a playing sound stops and deletes it (leaks show in sanitizer runs).
    mesh->pObjectSound->hSound = TestSound(true);
    SetObjectSound(mesh, "sounds\\pump.wav", 10.0f, nullptr);
    // The caller may pass null for a part it does not want, here the variable.
    GetObjectSound(mesh, file, nullptr, &range);
    EXPECT_STREQ(file, "sounds\\pump.wav");
    // Passing null for the variable replaces "mill_on" and does not keep it from the earlier
    // sound.
    EXPECT_STREQ(mesh->pObjectSound->szVariable, "");
    // The setter leaves the handle null; it does not start the new file itself.
    EXPECT_EQ(mesh->pObjectSound->hSound, nullptr);

    SetObjectSound(mesh, "", 10.0f, nullptr);
    EXPECT_EQ(mesh->pObjectSound, nullptr);
}

// UpdateObjectSound compares the object's camera distance with the sound's range and looks at its
// variable. A playing sound that fails either test is ended and its handle set to null.
TEST_F(EngineObjects, SoundUpdateStopsBeyondRangeAndWithoutItsVariable)
{
    struct Case {
        const char* what;
        float distance;
        const char* variable;   // no world-script variable is ever set yet
        bool playing;
        bool keeps;
    };
    // The range is 40 in each case: 50 lies beyond it and 10 within. The third case is near enough
    // and stops only because of its variable.
    const Case cases[] = {
        {"beyond its range", 50.0f, nullptr, true, false},
        {"in range and playing", 10.0f, nullptr, true, true},
        {"playing without its variable", 10.0f, "mill_on", true, false},
        {"a new sound (none plays yet)", 10.0f, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT mesh = Add(OBJECT_MESH);
        SetObjectSound(mesh, "sounds\\mill.wav", 40.0f, c.variable);
        if (c.playing) {
            mesh->pObjectSound->hSound = TestSound(true);
        }
        const HSOUND before = mesh->pObjectSound->hSound;
        // Written by hand, so the outcome does not depend on a camera.
        mesh->fCameraDistance = c.distance;
        UpdateObjectSound(mesh);
        // The kept case must hold the very same handle, which shows that the sound was not ended
        // and started anew.
        EXPECT_EQ(mesh->pObjectSound->hSound, c.keeps ? before : nullptr);
        engine().DeleteObject(mesh);
    }
}

TEST_F(EngineObjects, EffectNameIsKeptWhileTheWorldStartsAndTheEffectNeverLeftBehind)
{
    HOBJECT mesh = Add(OBJECT_MESH);
    // 14 and 15 are the two sides of the limit at which the setter begins to look for the effect;
    // the name has to be kept on both.
    for (uint32_t frames : {0u, 14u, 15u}) {
        SCOPED_TRACE(frames);
        const StartupFrames startup(frames);
        mesh->pEffect = AttachedSlot(3);   // an effect attached before
        // Matches the number AttachedSlot(3) gives, so the effect counts as the object's own and
        // the setter may remove it.
        mesh->dwEffectNumber = 30;
        SetObjectFx("smoke_chimney", mesh);
        ASSERT_NE(mesh->pEffectName, nullptr);
        EXPECT_STREQ(mesh->pEffectName, "smoke_chimney");
        // Removed at once; from frame 15 on it is looked for (no definition exists yet).
        EXPECT_EQ(mesh->pEffect, nullptr);
        EXPECT_EQ(FX.m_Instances[3].m_bUsed, 0);
    }
    // The object pass attaches the effect by the object's own name.
    SetObjectFx(mesh->pEffectName, mesh);
    // The name passed in was the object's own buffer, so the setter must not free or clear it
    // before it has taken the text over.
    EXPECT_STREQ(mesh->pEffectName, "smoke_chimney");
    // A name of 100 characters is cut to what the buffer holds, with one place left for the
    // closing NUL.
    SetObjectFx(std::string(100, 'f').c_str(), mesh);
    EXPECT_EQ(std::string(mesh->pEffectName), std::string(OBJECT_EFFECT_NAME - 1, 'f'));

    mesh->pEffect = AttachedSlot(3);
    mesh->dwEffectNumber = 31;   // the slot went to a later spawn: left running
    SetObjectFx(nullptr, mesh);
    EXPECT_EQ(FX.m_Instances[3].m_bUsed, 1);
    // The effect was left running on purpose and the table is global, so the test frees the slot
    // itself.
    FX.RemoveEffect(&FX.m_Instances[3]);
    EXPECT_EQ(mesh->pEffectName, nullptr);
    EXPECT_EQ(mesh->pEffect, nullptr);
}

// GetObjectOrientation leaves the caller's value alone for a light and fills it for the other
// three kinds. The position, in contrast, can be set and read for all four.
TEST_F(EngineObjects, OrientationIsReadFromEveryKindButLights)
{
    strOrientation turn;
    SetOrientationEuler(&turn, 0.5f, 0.25f, 0.0f);
    for (uint8_t type : {OBJECT_MESH, OBJECT_SKINMESH, OBJECT_PROJECTOR, OBJECT_LIGHT}) {
        SCOPED_TRACE(int(type));
        HOBJECT object = Add(type);
        SetObjectOrientation(object, &turn);
        strOrientation out;
        // A turn unlike the one set on the object, so a result that was never written can be told
        // from one that was.
        SetOrientationEuler(&out, -1.0f, 0.0f, 0.0f);
        const strOrientation untouched = out;
        GetObjectOrientation(object, &out);
        ExpectOrientationNear(out, type == OBJECT_LIGHT ? untouched : turn);

        const vm::Float3 place{1.0f, 2.0f, 3.0f};
        SetObjectPosition(&place, object, false);
        vm::Float3 position{};
        GetObjectPosition(object, &position);
        ExpectNear3(position, 1.0f, 2.0f, 3.0f);
    }
}

TEST_F(EngineObjects, AnimationsAndSocketsByKind)
{
    HOBJECT mesh = Add(OBJECT_MESH);
    HOBJECT man = Add(OBJECT_SKINMESH, "models\\man.x");   // the stand-in instance has no model
    std::snprintf(man->szName, sizeof(man->szName), "farmer");
    // An object without a skinned mesh reports its animation as done, so code that waits for the
    // end does not wait forever.
    EXPECT_TRUE(IsObjectAnimationDone(mesh));
    EXPECT_FALSE(IsObjectAnimationDone(man));
    EXPECT_FALSE(PlayObjectAnimation(man, "walk", 1, 1.0f));
    EXPECT_TRUE(Logged("farmer - NO ANIMATION walk"));
    // Set beforehand so that a change made by SetObjectAnimTime would be seen.
    man->pSkinMesh->m_bHold = 1;
    SetObjectAnimTime(man, 2.0f);   // without a model nothing changes
    EXPECT_EQ(man->pSkinMesh->m_bHold, 1);

    // A failed lookup must not touch the result, and the sevens make any write visible. The three
    // calls fail for an unknown socket name, a light and a null object.
    vm::Float3 position{7.0f, 7.0f, 7.0f};
    EXPECT_FALSE(GetObjectSocket(mesh, "nothere", &position, nullptr));
    EXPECT_FALSE(GetObjectSocket(Add(OBJECT_LIGHT), "loading", &position, nullptr));
    EXPECT_FALSE(GetObjectSocket(nullptr, "loading", &position, nullptr));
    ExpectNear3(position, 7.0f, 7.0f, 7.0f);
}

TEST_F(EngineObjects, BezierRecordsComeFromThePoolsAndGoBackWithTheObject)
{
    HOBJECT mesh = Add(OBJECT_MESH);
    std::snprintf(mesh->szName, sizeof(mesh->szName), "train");
    strBezierMovingParameter out;
    // Switched on first, so the check shows that the getter writes bEnabled for an object without
    // a record.
    out.bEnabled = 1;
    GetObjectBezierParameter(mesh, &out);
    EXPECT_EQ(out.bEnabled, 0);

    strBezierMovingParameter parameter;
    parameter.bEnabled = 1;
    parameter.iLaps = 3;
    std::snprintf(parameter.szStartNode, sizeof(parameter.szStartNode), "station");
    // One call takes two records, one for the parameters and one for the state of the movement.
    SetObjectBezierParameter(&parameter, mesh);
    ASSERT_NE(mesh->pBezierParameter, nullptr);
    ASSERT_NE(mesh->pBezierState, nullptr);
    EXPECT_EQ(mesh->pBezierParameter->bInUse, 1);
    GetObjectBezierParameter(mesh, &out);
    EXPECT_EQ(out.iLaps, 3);
    EXPECT_STREQ(out.szStartNode, "station");

    StartObjectBezier(mesh);   // no path is read, so the node is missing
    EXPECT_TRUE(Logged("ERROR with Bezier Moving: Start node doesn't exist!"));
    EXPECT_TRUE(Logged("object name: train"));
    EXPECT_TRUE(Logged("bad node name: station"));
    // The missing start node is logged and the movement does not begin, though both records stay
    // with the object.
    EXPECT_EQ(mesh->pBezierState->bMoving, 0);

    // DeleteObject clears the object, so the two pointers are kept here. They may be read
    // afterwards because the records belong to the pools and are only marked free.
    strBezierMovingState* state = mesh->pBezierState;
    strBezierMovingParameter* taken = mesh->pBezierParameter;
    engine().DeleteObject(mesh);
    EXPECT_EQ(state->bInUse, 0);
    EXPECT_EQ(taken->bInUse, 0);
}

// Adding a mesh object takes up the textures named by the mesh's subsets and enters the object in
// each texture's list of users; deleting it takes the entry out again.
TEST_F(EngineObjects, MeshObjectsUseTheTexturesOfTheirSubsets)
{
    strMesh* mesh = ActiveMeshMgr().GetMesh("models\\shed.x");
    ASSERT_NE(mesh, nullptr);
    // The subsets are written into the shared mesh before the first object is added, because
    // adding is the step that reads their names.
    mesh->dwNumSubsets = 2;
    std::snprintf(mesh->SubsetTextures[0], sizeof(mesh->SubsetTextures[0]), "ops_roof.tga");
    std::snprintf(mesh->SubsetTextures[1], sizeof(mesh->SubsetTextures[1]), "ops_wall.tga");
    // Counts the entries in a texture's linked list of users.
    auto users = [](TextureSlot slot) {
        int count = 0;
        for (const strTextureUserNode* node = Renderer.TextureOfSlot(slot)->pUsers; node; node = node->next)
            ++count;
        return count;
    };

    HOBJECT first = Add(OBJECT_MESH, "models\\shed.x");
    // Kept as plain values, since both textures are still looked up after the objects are gone.
    const TextureSlot roof = mesh->SubsetTexture[0];
    const TextureSlot wall = mesh->SubsetTexture[1];
    ASSERT_NE(Renderer.TextureOfSlot(roof), nullptr);
    ASSERT_NE(Renderer.TextureOfSlot(wall), nullptr);
    EXPECT_NE(roof, wall);
    EXPECT_EQ(Renderer.TextureOfSlot(roof)->pUsers->hObject, first);
    EXPECT_EQ(mesh->SubsetTransparent[0], 0);

    // Each new object copies the see-through flags of the textures again.
    Renderer.TextureOfSlot(roof)->transparent = 1;
    Renderer.TextureOfSlot(wall)->translucent = 1;
    HOBJECT second = Add(OBJECT_MESH, "models\\shed.x");
    // The flags sit in the mesh and not in the object, so the first object sees the change as
    // well.
    EXPECT_EQ(mesh->SubsetTransparent[0], 1);
    EXPECT_EQ(mesh->SubsetTranslucent[1], 1);
    EXPECT_EQ(mesh->SubsetTranslucent[0], 0);
    // Both objects use the roof, so each has its own entry even though they share one mesh and one
    // texture.
    EXPECT_EQ(users(roof), 2);

    // A deleted mesh leaves the textures' user lists.
    engine().DeleteObject(first);
    EXPECT_EQ(users(roof), 1);
    EXPECT_EQ(users(wall), 1);
    engine().DeleteObject(second);
    EXPECT_EQ(users(wall), 0);
}

// The pallet box and its surfaces are the sample models of the game folder,
// made in the game's own engine (the surface is made there).
class PalletBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The console file is removed first, so that lines written by an earlier test are not
        // taken for this one's.
        plat::RemoveFile("!console.txt");
        // The sockets are needed before any box is filled, because the surface is placed from the
        // box's "loading" socket.
        ASSERT_GE(MeshSocketsMgr::LoadAll(), 1u);   // the pallet box's file among the samples
    }
    // These objects live in the global engine, which outlasts the test, so they have to be deleted
    // here.
    void TearDown() override { Engine.DeleteAllObjects(); }

    static bool LoggedLine(const std::string& line) { return testsupport::Logged(line); }
};

// UpdatePalletBoxContents adds up all counters and finds the largest, the first one on a tie. The
// index of the largest picks the surface model, and the total decides how high it lies.
TEST_F(PalletBox, TheMostPlentifulFruitShowsAsASurfaceRaisedByTheTotal)
{
    const vm::Float3 place{5.0f, 1.0f, -2.0f};
    HOBJECT box = Engine.AddObjectFromFile(OBJECT_MESH, "prefabs\\pojazdy\\palletbox\\palletbox.x", 13, 0, &place,
                                           nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    box->bPalletBox = 1;
    struct Step {
        int32_t contents[PALLET_COUNTERS];
        const char* surface;   // null: none
    };
    // Index 0 is cherry, 1 plums, 2 apples and 4 goosberry. In the sixth row 200 at index 7 beats
    // 100 at index 1, and 7 is past the last surface, so index 4 is used. Counters not listed are
    // zero.
    const Step steps[] = {
        {{0, 0, 300, 0, 0}, "prefabs\\pojazdy\\palletbox\\surface_apples.x"},
        {{0, 400, 300, 0, 0}, "prefabs\\pojazdy\\palletbox\\surface_plums.x"},
        {{0, 400, 400, 0, 0}, "prefabs\\pojazdy\\palletbox\\surface_plums.x"},   // the first largest
        {{0, 0, 0, 0, 120}, "prefabs\\pojazdy\\palletbox\\surface_goosberry.x"},
        {{0, 0, 0, 0, 0}, nullptr},
        // Every counter counts; a kind past the five surfaces shows the last.
        {{0, 100, 0, 0, 0, 0, 0, 200}, "prefabs\\pojazdy\\palletbox\\surface_goosberry.x"},
        {{60, 0, 0, 0, 0, 0, 0, 0}, "prefabs\\pojazdy\\palletbox\\surface_cherry.x"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.surface ? step.surface : "none");
        std::memcpy(box->iPalletContents, step.contents, sizeof(step.contents));
        UpdatePalletBoxContents(box);
        // The total lifts the surface by 0.0033333334 * 0.55 for each piece. For 300 pieces that
        // is 0.55, and with the box at 1.0 and the socket 0.3 below, the height is 1.25.
        int32_t total = 0;
        for (int32_t amount : step.contents)
            total += amount;
        EXPECT_EQ(box->iPalletTotal, total);
        if (!step.surface) {
            EXPECT_EQ(box->hPalletSurface, nullptr);
            // With nothing in the box the earlier surface is deleted as well, so the box is alone
            // in the table.
            EXPECT_EQ(Engine.m_TotalObjects, 1u);
            continue;
        }
        // The Polish line says that the contents of the box are being made.
        EXPECT_TRUE(LoggedLine(std::string("Tworze zawartosc skrzynki: ") + step.surface));
        HOBJECT surface = box->hPalletSurface;
        ASSERT_NE(surface, nullptr);
        EXPECT_STREQ(surface->szFileName, step.surface);
        // 129 is 0x81: the visible bit 0x1 together with bit 0x80.
        EXPECT_EQ(surface->dwFlags, 129u);
        EXPECT_EQ(Engine.m_TotalObjects, 2u);   // a replaced surface is gone
        // The "loading" socket lies 0.3 below the box's centre.
        ExpectNear3(surface->vPosition, 5.0f, 0.7f + static_cast<float>(total) * 0.0033333334f * 0.55f, -2.0f, 1e-4f);
    }

    // The surface travels and turns with its box.
    strOrientation turn;
    SetOrientationEuler(&turn, vm::PI_DIV2, 0.0f, vm::PI_DIV2);   // the box on its side: up is -x
    SetObjectOrientation(box, &turn);
    const vm::Float3 moved{10.0f, 0.0f, 0.0f};
    SetObjectPosition(&moved, box, false);
    // The last step left 60 pieces, so the rise is 0.11 and the offset from the box's centre is
    // 0.11 - 0.3 = -0.19. Along an up vector of -x that puts the surface at x = 10.19.
    const float rise = 60.0f * 0.0033333334f * 0.55f;
    // The offset is measured along the box's own up, not the world's, or a box on its side would
    // have its surface in the wrong place.
    const vm::Float3 up = box->Orientation.vUp;
    ExpectNear3(box->hPalletSurface->vPosition, 10.0f + up.x * (rise - 0.3f), up.y * (rise - 0.3f),
                up.z * (rise - 0.3f), 1e-4f);
    ExpectOrientationNear(box->hPalletSurface->Orientation, turn);
}

} // namespace
