// The engine object table: slot ranges and their limits, what a new object
// holds, refused requests, slot reuse, deletion at once, at the end of the
// frame and of everything, and the table's marks and count.
#include "audio/SoundMgr.h"
#include "core/objects/ObjectBlocks.h"
#include "environment/FX.h"
#include "platform/os/Os.h"
#include "tests/core/objects/ObjectTestSupport.h"

#include <cmath>
#include <string>

namespace {

// Checks the engine's fixed table of objects, in which each kind has its own range of slots.
// AddObject takes a free slot and fills it, and DeleteObject clears it again; both keep the total
// and, for each range, a mark one past its highest used slot. Meshes also have a cursor from which
// the next free slot is sought. The first test fills the ranges one after another, 17500 objects
// in all, and asks for one more of each kind, which must be refused and logged without changing
// the total.
TEST_F(EngineObjects, EachKindFillsItsSlotRangeUpToItsLimit)
{
    struct Kind {
        uint8_t type;
        int32_t first;
        int32_t count;
        const char* limitLine;
        // A pointer to member, so that one loop can read a different mark of the same engine for
        // each kind.
        const int32_t EEngine::*mark;
    };
    const Kind kinds[] = {
        {OBJECT_MESH, 0, 16200, "END_MESHES exceeded!", &EEngine::m_MeshMark},
        {OBJECT_SKINMESH, 16200, 600, "*** Over Objects Limit! Type == 6", &EEngine::m_SkinMeshMark},
        {OBJECT_LIGHT, 16800, 400, "*** Over Objects Limit! Type == 2", &EEngine::m_LightMark},
        {OBJECT_PROJECTOR, 17200, 300, "*** Over Objects Limit! Type == 1", &EEngine::m_ProjectorMark},
    };
    uint32_t total = 0;
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind.type));
        for (int32_t i = 0; i < kind.count; ++i) {
            HOBJECT object = Add(kind.type);
            ASSERT_NE(object, nullptr) << i;
            ASSERT_EQ(object, &engine().m_hObjects[kind.first + i]);
            ASSERT_EQ(object->iSlot, kind.first + i);
            ASSERT_EQ(object->ObjectType, kind.type);
        }
        total += static_cast<uint32_t>(kind.count);
        // Looked for before the extra object is asked for, so the line found afterwards must come
        // from the refused request.
        EXPECT_FALSE(Logged(kind.limitLine));
        EXPECT_EQ(Add(kind.type), nullptr);
        EXPECT_TRUE(Logged(kind.limitLine));
        EXPECT_EQ(engine().m_TotalObjects, total);
        EXPECT_EQ(engine().*kind.mark, kind.first + kind.count);
    }
    // The other kinds went on being added with the mesh range full.
    EXPECT_EQ(engine().m_MeshCursor, static_cast<uint32_t>(END_MESHES));
}

TEST_F(EngineObjects, SpritesAndUnknownKindsAreRefused)
{
    // The refusal must leave no trace: the total, the sprite mark and the first sprite slot stay
    // as they were.
    EXPECT_EQ(Add(OBJECT_SPRITE), nullptr);
    EXPECT_EQ(engine().m_TotalObjects, 0u);
    EXPECT_EQ(engine().m_SpriteMark, FIRST_SPRITE);
    EXPECT_TRUE(IsClear(engine().m_hObjects[FIRST_SPRITE]));

    // Kinds without a range are reported by their number, so the expected line ends with it.
    for (uint8_t type : {3, 4, 7, 255}) {
        EXPECT_EQ(Add(type), nullptr);
        EXPECT_TRUE(Logged("*** Over Objects Limit! Type == " + std::to_string(type)));
    }
    EXPECT_EQ(engine().AddObject(nullptr), nullptr);
    EXPECT_EQ(engine().m_TotalObjects, 0u);
}

// Deleting slot 1 pulls the cursor back to it. The next mesh takes 1, and the one after that skips
// the used slot 2 and takes 3, which puts the mark at 4.
TEST_F(EngineObjects, MeshSlotsAreReusedLowestFirst)
{
    HOBJECT first[3];
    for (HOBJECT& object : first)
        object = Add(OBJECT_MESH);
    EXPECT_EQ(first[2]->iSlot, 2);
    engine().DeleteObject(first[1]);
    EXPECT_EQ(engine().m_MeshCursor, 1u);
    EXPECT_EQ(Add(OBJECT_MESH)->iSlot, 1);
    EXPECT_EQ(Add(OBJECT_MESH)->iSlot, 3);
    EXPECT_EQ(engine().m_MeshMark, 4);
}

TEST_F(EngineObjects, FailedLoadsLeaveTheirSlotFreeForTheNextObject)
{
    ASSERT_EQ(Add(OBJECT_MESH)->iSlot, 0);
    EXPECT_EQ(Add(OBJECT_MESH, "models\\missing.x"), nullptr);
    EXPECT_TRUE(Logged("Failed to create mesh models\\missing.x"));
    EXPECT_TRUE(HasLine("!error.txt", "Failed to create mesh models\\missing.x"));
    // The load failed after the request for slot 1, so the slot has to be clear again or the next
    // mesh could not have it.
    EXPECT_TRUE(IsClear(engine().m_hObjects[1]));
    EXPECT_EQ(Add(OBJECT_MESH)->iSlot, 1);

    EXPECT_EQ(Add(OBJECT_SKINMESH, "models\\missing_man.x"), nullptr);
    EXPECT_TRUE(Logged("models\\missing_man.x"));
    EXPECT_TRUE(Logged("SkinMesh Nie Created!"));
    EXPECT_TRUE(IsClear(engine().m_hObjects[FIRST_SKINMESH]));
    EXPECT_EQ(Add(OBJECT_SKINMESH, "models\\man.x")->iSlot, FIRST_SKINMESH);

    // Two meshes and one skinned mesh; the two failed loads were neither counted nor did they move
    // a mark.
    EXPECT_EQ(engine().m_TotalObjects, 3u);
    EXPECT_EQ(engine().m_MeshMark, 2);
    EXPECT_EQ(engine().m_SkinMeshMark, FIRST_SKINMESH + 1);
}

TEST_F(EngineObjects, NewObjectsTakeTheirParameters)
{
    struct Case {
        uint8_t type;
        float lightRange;
        int32_t expectedRange;
        float radius;           // expected
        float intensity;        // expected, both fields
        float cone;             // expected
        uint8_t lightByte;
    };
    // The square root of 14, about 3.742.
    const float meshRadius = std::sqrt(1.0f + 4.0f + 9.0f);   // the stand-in box's half diagonal
    // The range is cut to a whole number, 3.9 to 3 and 12.7 to 12, and a light asked for 0 gets
    // 80. The intensity is taken over for lights and projectors, while meshes hold 2.0. The cone
    // is taken over for the projector alone.
    const Case cases[] = {
        {OBJECT_MESH, 0.0f, 0, meshRadius, 2.0f, 0.0f, 0},
        {OBJECT_SKINMESH, 3.9f, 3, 1.5f, 2.0f, 0.0f, 0},
        {OBJECT_LIGHT, 0.0f, 80, 20.0f, 0.7f, 0.0f, 1},
        {OBJECT_LIGHT, 12.7f, 12, 20.0f, 0.7f, 0.0f, 1},
        {OBJECT_PROJECTOR, 0.0f, 0, 20.0f, 0.7f, 0.9f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        strObjectParams params;
        params.ObjectType = c.type;
        params.iFlags = 0x41;
        params.iFlags2 = 0x20;
        params.iExtraFlags = 0x1000;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "models\\thing.x");
        params.fLightRange = c.lightRange;
        params.fLightIntensity = 0.7f;
        params.fCone = 0.9f;
        params.vPosition = vm::Float3{1.0f, 2.0f, 3.0f};
        const uint32_t before = static_cast<uint32_t>(plat::TickMs());
        HOBJECT object = engine().AddObject(&params);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->bActive, 1);
        EXPECT_STREQ(object->szFileName, "models\\thing.x");
        EXPECT_STREQ(object->szName, "");
        EXPECT_EQ(object->dwFlags, 0x41u);
        EXPECT_EQ(object->dwFlags2, 0x20u);
        EXPECT_EQ(object->dwExtraFlags, 0x1000u);
        EXPECT_EQ(object->iLightRange, c.expectedRange);
        EXPECT_NEAR(object->fRadius, c.radius, 1e-5f);
        EXPECT_EQ(object->fLightIntensity[0], c.intensity);
        EXPECT_EQ(object->fLightIntensity[1], c.intensity);
        EXPECT_EQ(object->fCone, c.cone);
        EXPECT_EQ(object->bLightOrProjector, c.lightByte);
        EXPECT_EQ(object->bLightOn, c.lightByte);
        EXPECT_EQ(object->iSlotCopy, object->iSlot);
        EXPECT_EQ(object->Pesel.dwSlot, static_cast<uint32_t>(object->iSlot));
        // The subtraction is unsigned, so it stays right when the 32-bit tick count wraps, and a
        // time earlier than the call would give a huge number and fail.
        EXPECT_LE(object->Pesel.dwTime - before, 1000u);
        EXPECT_EQ(object->vColour.x + object->vColour.y + object->vColour.z, 3.0f);
        EXPECT_EQ(object->vPosition.z, 3.0f);
        // The previous position starts equal to the current one, so a new object does not seem to
        // have moved there from the origin.
        EXPECT_EQ(object->vPrevPosition.z, 3.0f);
    }
    // Nothing was deleted in the loop, so the mesh of the first case is still in slot 0.
    const strObject& mesh = engine().m_hObjects[0];
    EXPECT_EQ(mesh.bMeshByte, 1);
    EXPECT_EQ(mesh.bLarge, 1);
    ASSERT_NE(mesh.pStrMesh, nullptr);
    EXPECT_STREQ(mesh.pStrMesh->szName, "models\\thing.x");
}

TEST_F(EngineObjects, OverlongFileNamesAreLoggedAndCut)
{
    const std::string fits(126, 'a');
    // 149 characters in all. The object is still made, with the name cut to leave room for the
    // closing NUL.
    const std::string longer = "models\\" + std::string(140, 'b') + ".x";
    HOBJECT kept = Add(OBJECT_LIGHT, fits.c_str());
    // Has to come before the second object is added, which does write this line.
    EXPECT_FALSE(Logged("AddObject FileName>126"));
    EXPECT_EQ(kept->szFileName, fits);
    HOBJECT cut = Add(OBJECT_LIGHT, longer.c_str());
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(Logged("AddObject FileName>126"));
    EXPECT_EQ(cut->szFileName, longer.substr(0, OBJECT_FILE_NAME - 1));
}

TEST_F(EngineObjects, DeletingLowersTheMarkOnlyPastFreeSlots)
{
    HOBJECT lights[4];
    for (HOBJECT& light : lights)
        light = Add(OBJECT_LIGHT);
    struct Step {
        int index;
        int32_t mark;
        uint32_t total;
    };
    // Slot 16803 is the highest, so freeing it lowers the mark by one. Freeing 16801 leaves a gap
    // under a used slot and the mark stays. Once 16802 goes, the mark passes both free slots and
    // falls to 16801.
    const Step steps[] = {{3, 16803, 3}, {1, 16803, 2}, {2, 16801, 1}, {0, 16800, 0}};
    for (const Step& step : steps) {
        engine().DeleteObject(lights[step.index]);
        EXPECT_TRUE(IsClear(*lights[step.index])) << step.index;
        EXPECT_EQ(engine().m_LightMark, step.mark) << step.index;
        EXPECT_EQ(engine().m_TotalObjects, step.total) << step.index;
    }
    // The total is unsigned and already 0, so counting down for a free slot would wrap it to a
    // huge number.
    engine().DeleteObject(lights[0]);   // already free: nothing
    engine().DeleteObject(nullptr);
    EXPECT_EQ(engine().m_TotalObjects, 0u);
    EXPECT_EQ(engine().m_LightMark, FIRST_LIGHT);
}

TEST_F(EngineObjects, DeletingReleasesOwnedBlocksAndTheLinkedSurface)
{
    HOBJECT box = Add(OBJECT_MESH, "models\\palletbox.x");
    HOBJECT surface = Add(OBJECT_MESH, "models\\surface.x");
    // The surface is an object in a slot of its own. The link alone makes it go with the box, as
    // the test never deletes it directly.
    box->hPalletSurface = surface;
    // The object owns the blocks it points to, so they are allocated here and left for
    // DeleteObject to free. The three names are arrays and need the array form of delete.
    box->pObjectSound = new strObjectSound();
    box->pObjectSound->hSound = TestSound(true);
    box->pBlinking = new strBlinking();
    box->pLightControl = new strLightControl();
    box->pPhysics = new strObjectPhysics();
    box->pEffectName = new char[OBJECT_EFFECT_NAME]();
    box->pPendingTieTarget = new char[OBJECT_PENDING_TIE]();
    box->pPendingTieSocket = new char[OBJECT_PENDING_TIE]();
    // An attached effect: the table's own slot, ended with the object.
    strFXInstance* effect = &FX.m_Instances[7];
    effect->m_bUsed = 1;
    effect->m_dwNumber = 77;
    box->pEffect = effect;
    // The same number, 77, stands in the slot and in the object, which marks the effect as the
    // object's own.
    box->dwEffectNumber = 77;
    HOBJECT man = Add(OBJECT_SKINMESH, "models\\man.x");
    ASSERT_NE(man->pSkinMesh, nullptr);

    engine().DeleteObject(box);
    engine().DeleteObject(man);
    // Leaks of the blocks show in the sanitizer runs.
    EXPECT_TRUE(IsClear(*box));
    EXPECT_EQ(FX.m_Instances[7].m_bUsed, 0);   // its effect ended with it
    EXPECT_TRUE(IsClear(*surface));
    EXPECT_TRUE(IsClear(*man));
    // The sound was also taken out of the manager's list, not merely dropped by the object.
    EXPECT_EQ(SoundMgr.m_pFirstSound, nullptr);
    EXPECT_EQ(engine().m_TotalObjects, 0u);
    EXPECT_EQ(engine().m_MeshMark, 0);
    EXPECT_EQ(engine().m_MeshCursor, 0u);
}

// Setting bDeleteMe changes nothing by itself; the object goes when DeleteFlaggedObjects runs. One
// object of each of the four kinds is flagged, so every range has to be searched.
TEST_F(EngineObjects, FlaggedObjectsGoAtTheEndOfTheFrame)
{
    HOBJECT mesh = Add(OBJECT_MESH);
    HOBJECT kept = Add(OBJECT_MESH);
    HOBJECT man = Add(OBJECT_SKINMESH, "models\\man.x");
    HOBJECT light = Add(OBJECT_LIGHT);
    HOBJECT projector = Add(OBJECT_PROJECTOR);
    for (HOBJECT object : {mesh, man, light, projector})
        object->bDeleteMe = 1;
    engine().DeleteFlaggedObjects();
    // The pointers lead to slots of the table, so they can still be read after the objects are
    // deleted.
    EXPECT_FALSE(mesh->bActive);
    EXPECT_FALSE(man->bActive);
    EXPECT_FALSE(light->bActive);
    EXPECT_TRUE(kept->bActive);
    EXPECT_FALSE(projector->bActive);
    EXPECT_EQ(engine().m_TotalObjects, 1u);
    EXPECT_EQ(engine().m_LightMark, FIRST_LIGHT);
}

TEST_F(EngineObjects, DeleteAllObjectsEmptiesTheTable)
{
    for (uint8_t type : {OBJECT_MESH, OBJECT_MESH, OBJECT_SKINMESH, OBJECT_LIGHT, OBJECT_PROJECTOR})
        ASSERT_NE(Add(type, "models\\man.x"), nullptr);
    engine().DeleteAllObjects();
    EXPECT_EQ(engine().m_TotalObjects, 0u);
    EXPECT_EQ(engine().m_MeshCursor, 0u);
    EXPECT_EQ(engine().m_MeshMark, FIRST_MESH);
    EXPECT_EQ(engine().m_SkinMeshMark, FIRST_SKINMESH);
    EXPECT_EQ(engine().m_LightMark, FIRST_LIGHT);
    // Goes through every slot of the table, not only the five that were used.
    for (const strObject& object : engine().m_hObjects)
        ASSERT_FALSE(object.bActive);
}

} // namespace
