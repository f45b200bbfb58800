// Effect instances: slot choice and spawn numbers, life and sub-effects,
// motion, sockets and parents, the colour over life, the fire loop and the
// light sprites' sight ray. Definitions are built in code; the random
// sequence starts from a fixed seed.
#include "audio/SoundMgr.h"
#include "core/app/App.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "environment/FX.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/frame/Camera.h"
#include "render/meshes/MeshMgr.h"
#include "render/meshes/MeshSockets.h"
#include "tests/TestSupport.h"
#include "ui/Menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 0.02f;

class FXInstances : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::RemoveFile("!console.txt");
        FixRandomSeed(7);
        g_Settings.UpdateFX = 1;
        Menu.m_bOn = 0;
        g_bPendingConnect = false;
        Engine.m_FrameTime = kFrame;
        FX.m_fFrameTime = kFrame;
        FX.RemoveAllEffects();
        FX.ClearCache();
        FX.RebuildFreeList();
        Camera({0.0f, 0.0f, 0.0f});
    }
    void TearDown() override
    {
        FX.RemoveAllEffects();
        FX.ClearCache();
        FX.RebuildFreeList();
        g_Settings.UpdateFX = 1;
        ReleaseFixedRandomSeed();
    }

    static void Camera(vm::Float3 at) { SetCameraPosition(&at); }

    // A code-built definition: an invisible emitter living `life` seconds.
    strFXDef* Def(const char* name, float life)
    {
        m_Defs.push_back(std::make_unique<strFXDef>());
        strFXDef* def = m_Defs.back().get();
        InitFxDefinition(def);
        std::snprintf(def->m_szName, sizeof(def->m_szName), "%s", name);
        def->m_fLifeTime = life;
        return def;
    }
    // Links `sub` into the first free "Every" (or "After") slot of `def`.
    static void Link(strFXDef* def, strFXDef* sub, bool every, float time, float random)
    {
        uint32_t& count = every ? def->m_dwEvery : def->m_dwAfter;
        const uint32_t k = count++;
        std::snprintf(every ? def->m_szEvery[k] : def->m_szAfter[k], FX_NAME, "%s", sub->m_szName);
        (every ? def->m_pEvery : def->m_pAfter)[k] = sub;
        (every ? def->m_fEvery : def->m_fAfter)[k] = time;
        (every ? def->m_fEveryRand : def->m_fAfterRand)[k] = random;
    }
    static int Live(const char* name)
    {
        int n = 0;
        for (int32_t s = 1; s < MAX_FX_INSTANCES; ++s)
            n += FX.m_Instances[s].m_bUsed && std::strcmp(FX.m_Instances[s].m_szName, name) == 0;
        return n;
    }
    static uint32_t SlotOf(const strFXInstance* fx) { return static_cast<uint32_t>(fx - FX.m_Instances); }
    // Fills every free slot of the table with endless instances.
    void FillTable()
    {
        strFXDef* endless = Def("endless", -1.0f);
        int freeSlots = 0;
        for (int32_t s = 1; s < MAX_FX_INSTANCES; ++s)
            freeSlots += !FX.m_Instances[s].m_bUsed;
        for (int i = 0; i < freeSlots; ++i)
            ASSERT_NE(SlotOf(FX.AddEffect(endless, nullptr, nullptr, 0)), 0u);
    }

    std::vector<std::unique_ptr<strFXDef>> m_Defs;
};

#define EXPECT_NEAR3(v, ex, ey, ez, tolerance) \
    do {                                       \
        EXPECT_NEAR((v).x, ex, tolerance);     \
        EXPECT_NEAR((v).y, ey, tolerance);     \
        EXPECT_NEAR((v).z, ez, tolerance);     \
    } while (0)

// Slot choice: the free list first, then the first free slot, then the
// recyclable instance with the least life fraction below 1.1 (the first on
// ties); slot 0 when refused.
TEST_F(FXInstances, SlotChoice)
{
    struct Recyclable {
        uint32_t slot;
        float fraction;
    };
    struct Case {
        const char* name;
        int spawnsBefore;                 // into an empty table with a full free list
        bool fullTable;                   // every slot holds an endless instance
        std::vector<Recyclable> recyclable;
        uint8_t updateFx;
        uint32_t slot;                    // of the next spawn
        uint32_t fromFreeList, fromSearch;
    };
    const Case cases[] = {
        {"free list", 0, false, {}, 1, 1, 1, 0},
        {"free list, fifth", 4, false, {}, 1, 5, 5, 0},
        {"list used up: scan", 32, false, {}, 1, 33, 32, 1},
        {"full, endless", 0, true, {}, 1, 0, 0, 0},
        {"full, least fraction", 0, true, {{40, 0.6f}, {700, 0.2f}, {90, 0.2f}, {5, 1.0f}}, 1, 90, 0, 1},
        {"full, fraction 1.1 is kept", 0, true, {{12, 1.1f}, {13, 1.5f}}, 1, 0, 0, 0},
        {"full, just below 1.1", 0, true, {{12, 1.1f}, {13, 1.09f}}, 1, 13, 0, 1},
        {"UpdateFX off", 0, false, {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FX.RemoveAllEffects();
        FX.RebuildFreeList();
        FX.m_dwFromFreeList = FX.m_dwFromSearch = FX.m_dwSpawned = 0;
        strFXDef* def = Def("short", 5.0f);
        for (int i = 0; i < c.spawnsBefore; ++i)
            FX.AddEffect(def, nullptr, nullptr, 0);
        if (c.fullTable) {
            FillTable();
            FX.m_dwFromFreeList = FX.m_dwFromSearch = 0;
        }
        for (const Recyclable& r : c.recyclable) {
            FX.m_Instances[r.slot].m_bRecyclable = 1;
            FX.m_Instances[r.slot].m_fLifeFraction = r.fraction;
        }
        const uint32_t numberBefore = FX.m_dwNextNumber;
        g_Settings.UpdateFX = c.updateFx;
        strFXInstance* fx = FX.AddEffect(def, nullptr, nullptr, 0);
        g_Settings.UpdateFX = 1;
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(SlotOf(fx), c.slot);
        EXPECT_EQ(FX.m_dwFromFreeList, c.fromFreeList);
        EXPECT_EQ(FX.m_dwFromSearch, c.fromSearch);
        if (c.slot == 0) {
            EXPECT_EQ(fx->m_bUsed, 0);
            EXPECT_EQ(FX.m_dwNextNumber, numberBefore);
        } else {
            EXPECT_STREQ(fx->m_szName, "short");
            EXPECT_EQ(fx->m_dwSlot, c.slot);
            EXPECT_EQ(fx->m_dwNumber, numberBefore + 1);
        }
    }
    EXPECT_EQ(FX.AddEffect(nullptr, nullptr, nullptr, 0), nullptr);
}

// An owner keeps pointer and number; once the slot is recycled its removal
// ends nothing. Numbers skip 0 when they wrap.
TEST_F(FXInstances, KeptPointerToRecycledSlot)
{
    strFXDef* glow = Def("glow", 5.0f);
    FX.m_dwNextNumber = 0xFFFFFFFEu;
    strFXInstance* kept = FX.AddEffect(glow, nullptr, nullptr, 0);
    const uint32_t keptNumber = kept->m_dwNumber;
    EXPECT_EQ(keptNumber, 0xFFFFFFFFu);
    EXPECT_TRUE(CFX::IsSameEffect(kept, keptNumber));

    FillTable();   // the kept instance is the only other one
    kept->m_bRecyclable = 1;
    kept->m_fLifeFraction = 0.5f;
    strFXInstance* taker = FX.AddEffect(Def("taker", 5.0f), nullptr, nullptr, 0);
    ASSERT_EQ(taker, kept);
    EXPECT_EQ(FX.m_Instances[2].m_dwNumber, 1u) << "the wrap skips 0";
    EXPECT_EQ(taker->m_dwNumber, 1023u);
    EXPECT_FALSE(CFX::IsSameEffect(kept, keptNumber));
    EXPECT_FALSE(CFX::IsSameEffect(&FX.m_Instances[0], 0));

    if (CFX::IsSameEffect(kept, keptNumber))   // the owner's guarded removal
        FX.RemoveEffect(kept);
    EXPECT_EQ(taker->m_bUsed, 1);
    EXPECT_STREQ(taker->m_szName, "taker");
}

// Names: unknown ones are logged; a file definition's "Pos" is an offset
// from the point; the three refusals of a definition.
TEST_F(FXInstances, SpawnByNameAndRefusedDefinitions)
{
    strFXDef* cached = &FX.m_FXCache[3];
    InitFxDefinition(cached);
    std::snprintf(cached->m_szName, FX_NAME, "dymek");
    cached->m_vPos = {0.0f, 1.0f, 0.0f};
    const vm::Float3 at{10.0f, 2.0f, -4.0f};
    strFXInstance* fx = FX.CreateEffect("DYMEK", &at);
    ASSERT_NE(fx, nullptr);
    EXPECT_NEAR3(fx->m_vPos, 10.0f, 3.0f, -4.0f, 0.0f);
    EXPECT_NEAR3(fx->m_vWorldPos, 10.0f, 3.0f, -4.0f, 0.0f);
    // the cache entry is not changed
    EXPECT_NEAR3(cached->m_vPos, 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(FX.CreateEffect("", &at), nullptr);
    EXPECT_EQ(FX.CreateEffect("brak", &at), nullptr);
    EXPECT_TRUE(testsupport::Logged("Effect brak not found"));

    strFXDef* mesh = Def("physmesh", 1.0f);
    mesh->m_dwType = FX_TYPE_MESH;
    mesh->m_bApplyPhysics = 1;
    strFXDef* bare = Def("bare", 1.0f);
    bare->m_dwType = FX_TYPE_SPRITE;
    EXPECT_EQ(SlotOf(FX.AddEffect(mesh, nullptr, nullptr, 0)), 0u);
    EXPECT_EQ(SlotOf(FX.AddEffect(bare, nullptr, nullptr, 0)), 0u);
    strFXDef* unnamed = Def("unnamed", 1.0f);
    unnamed->m_dwType = FX_TYPE_MESH;
    strFXInstance* noModel = FX.AddEffect(unnamed, nullptr, nullptr, 0);
    EXPECT_EQ(noModel->m_bUsed, 1);
    EXPECT_EQ(noModel->m_hObject, nullptr);
    EXPECT_TRUE(testsupport::Logged("unnamed tworzy mesha bez nazwy!"));
}

// A mesh effect is an engine object of one of its models, marked as the
// effect's own: placed, scaled and grown with the instance, moved by it, and
// deleted with it.
TEST_F(FXInstances, MeshEffectOwnsItsObject)
{
    strFXDef* crate = Def("drzazga", 10.0f);
    crate->m_dwType = FX_TYPE_MESH;
    std::snprintf(crate->m_szFiles[0], FX_NAME, "models\\yard\\crate.x");
    crate->m_dwFiles = 1;
    crate->m_vScale = {0.5f, 0.5f, 0.5f};
    crate->m_fGrow = 1.0f;
    crate->m_bMove = 1;
    crate->m_vVel = {1.0f, 0.0f, 0.0f};
    const vm::Float3 at{3.0f, 1.0f, 2.0f};
    strFXInstance* fx = FX.CreateEffectFromDef(crate, &at, nullptr);
    ASSERT_NE(fx, nullptr);
    const HOBJECT object = fx->m_hObject;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->bActive, 1);
    EXPECT_EQ(object->bFxOwned, 1);
    EXPECT_NEAR3(object->vPosition, 3.0f, 1.0f, 2.0f, 1e-5f);
    EXPECT_NEAR3(object->vScale, 0.5f, 0.5f, 0.5f, 1e-6f);
    FX.Update();
    // One frame: 0.02 along x, the size times 1.02.
    EXPECT_NEAR3(object->vPosition, 3.02f, 1.0f, 2.0f, 1e-5f);
    EXPECT_NEAR3(object->vScale, 0.51f, 0.51f, 0.51f, 1e-6f);
    FX.RemoveEffect(fx);
    EXPECT_EQ(object->bActive, 0);
    EXPECT_EQ(fx->m_bUsed, 0);
    // The model and its texture go, as at a world's end. Without a device
    // the model's texture could not be made, which asks the game to quit:
    // the object is what this test is about.
    MeshMgr.ReleaseAll();
    Renderer.ReleaseTextures();
    Engine.m_bQuit = 0;
}

// "Life_Time" 0: three updates survived, removed in the fourth after that
// update's sub-effects; its life fraction is 0, never the division's value.
TEST_F(FXInstances, LifeZeroEndsInItsFourthUpdate)
{
    strFXDef* spark = Def("spark", 10.0f);
    strFXDef* flash = Def("flash", 0.0f);
    Link(flash, spark, true, 0.001f, 0.0f);
    flash->m_dwColors = 2;
    flash->m_vColor[0] = {0.0f, 0.0f, 0.0f};
    flash->m_vColor[1] = {200.0f, 100.0f, 50.0f};
    const vm::Float3 at{0.0f, 0.0f, 5.0f};
    strFXInstance* fx = FX.CreateEffectFromDef(flash, &at, nullptr);
    const uint32_t number = fx->m_dwNumber;
    for (int update = 1; update <= 3; ++update) {
        FX.Update();
        SCOPED_TRACE(update);
        ASSERT_TRUE(CFX::IsSameEffect(fx, number));
        EXPECT_EQ(fx->m_dwFrames, static_cast<uint32_t>(update));
        EXPECT_EQ(fx->m_fLifeFraction, 0.0f);
        EXPECT_EQ(FX.ColorAtLife(fx), 0xC86432u) << "the end of life: the last key";
        EXPECT_EQ(Live("spark"), update);
    }
    FX.Update();
    EXPECT_FALSE(CFX::IsSameEffect(fx, number));
    EXPECT_EQ(Live("spark"), 4);
}

// "Pos_Rand" 2.0 spreads by less than 1.0 either way, on that axis only.
TEST_F(FXInstances, PositionSpread)
{
    strFXDef* dust = Def("dust", 1.0f);
    dust->m_vPos = {5.0f, 1.0f, 0.0f};
    dust->m_vPosRand = {2.0f, 0.0f, -3.0f};
    int below = 0, above = 0;
    for (int i = 0; i < 300; ++i) {
        strFXInstance* fx = FX.AddEffect(dust, nullptr, nullptr, 0);
        ASSERT_NE(SlotOf(fx), 0u);
        EXPECT_LT(std::fabs(fx->m_vPos.x - 5.0f), 1.0f);
        EXPECT_EQ(fx->m_vPos.y, 1.0f);
        EXPECT_EQ(fx->m_vPos.z, 0.0f) << "a negative spread is none";
        EXPECT_EQ(fx->m_vStartPos.x, fx->m_vPos.x);
        EXPECT_EQ(fx->m_vHistory[0].x, fx->m_vPos.x);
        below += fx->m_vPos.x < 5.0f;
        above += fx->m_vPos.x > 5.0f;
    }
    EXPECT_GT(below, 100);
    EXPECT_GT(above, 100);
}

// An "Every" interval of 0.001 is raised to 0.02 and fires at most once an
// update.
TEST_F(FXInstances, EveryFiresAtMostOnceAFrame)
{
    struct Case {
        float dt;
        int frames, spawns;
    };
    const Case cases[] = {{0.05f, 5, 5}, {0.02f, 5, 5}, {0.015625f, 10, 5}, {0.0f, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        FX.RemoveAllEffects();
        FX.RebuildFreeList();
        strFXDef* puff = Def("puff", 10.0f);
        strFXDef* chimney = Def("chimney", -1.0f);
        Link(chimney, puff, true, 0.001f, 0.0f);
        strFXInstance* fx = FX.AddEffect(chimney, nullptr, nullptr, 0);
        EXPECT_FLOAT_EQ(fx->m_fEvery[0], 0.02f);
        Engine.m_FrameTime = c.dt;
        for (int f = 0; f < c.frames; ++f)
            FX.Update();
        EXPECT_EQ(Live("puff"), c.spawns);
    }
}

// An "After" sub-effect fires once, in the update whose frame time brings
// its delay to 0 (0.25 s: the second update of 0.125 s), and never again.
TEST_F(FXInstances, AfterFiresOnceWhenItsDelayIsUsedUp)
{
    strFXDef* spark = Def("spark", 10.0f);
    strFXDef* flash = Def("flash", -1.0f);
    Link(flash, spark, false, 0.25f, 0.0f);
    const vm::Float3 at{0.0f, 0.0f, 5.0f};
    strFXInstance* fx = FX.CreateEffectFromDef(flash, &at, nullptr);
    FX.m_fFrameTime = 0.125f;
    FX.UpdateInstance(fx);
    EXPECT_EQ(Live("spark"), 0);
    FX.UpdateInstance(fx);
    EXPECT_EQ(Live("spark"), 1);
    EXPECT_EQ(fx->m_pAfter[0], nullptr);
    for (int i = 0; i < 20; ++i)
        FX.UpdateInstance(fx);
    EXPECT_EQ(Live("spark"), 1);
}

// An attached, non-moving effect follows its parent while the parent is
// active, then stays where it was.
TEST_F(FXInstances, DeletedParentIsForgotten)
{
    strObject parent{};
    parent.bActive = 1;
    parent.ObjectType = OBJECT_MESH;
    parent.vPosition = {1.0f, 2.0f, 3.0f};
    strFXDef* glow = Def("lampglow", -1.0f);
    glow->m_vPos = {0.0f, 0.5f, 0.0f};
    strFXInstance* fx = FX.AddEffect(glow, &parent, nullptr, 1);
    FX.Update();
    EXPECT_NEAR3(fx->m_vWorldPos, 1.0f, 2.0f, 3.0f, 0.0f);
    // the follow leaves the offset
    EXPECT_NEAR3(fx->m_vPos, 0.0f, 0.5f, 0.0f, 0.0f);
    parent.vPosition = {4.0f, 2.0f, 3.0f};
    FX.Update();
    EXPECT_NEAR3(fx->m_vWorldPos, 4.0f, 2.0f, 3.0f, 0.0f);

    parent.bActive = 0;
    parent.vPosition = {9.0f, 9.0f, 9.0f};
    FX.Update();
    EXPECT_EQ(fx->m_hParent, nullptr);
    EXPECT_EQ(fx->m_bUsed, 1);
    parent.bActive = 1;
    FX.Update();
    EXPECT_NEAR3(fx->m_vWorldPos, 4.0f, 2.0f, 3.0f, 0.0f);
}

// "Spin_Left" wins over "Spin_Random"; the angle turns by the speed.
TEST_F(FXInstances, SpinDirection)
{
    struct Case {
        uint8_t random, left;
        int lefts;   // of 40 spawns; -1: some but not all
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, -1}, {1, 1, 40}, {0, 1, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.random) << int(c.left));
        FX.RemoveAllEffects();
        FX.RebuildFreeList();
        strFXDef* smoke = Def("smoke", 10.0f);
        smoke->m_bSpinning = 1;
        smoke->m_fSpinSpeed = 90.0f;
        smoke->m_bSpinRandom = c.random;
        smoke->m_bSpinLeft = c.left;
        int lefts = 0;
        for (int i = 0; i < 40; ++i)
            lefts += FX.AddEffect(smoke, nullptr, nullptr, 0)->m_bSpinLeft;
        if (c.lefts < 0) {
            EXPECT_GT(lefts, 5);
            EXPECT_LT(lefts, 35);
        } else {
            EXPECT_EQ(lefts, c.lefts);
        }
        strFXInstance* fx = FX.AddEffect(smoke, nullptr, nullptr, 0);
        EXPECT_FLOAT_EQ(fx->m_fSpinSpeed, 3.14159265f / 2.0f);
        fx->m_fSpinAngle = 1.0f;
        fx->m_vWorldPos = {0.0f, 0.0f, 10.0f};
        FX.UpdateInstance(fx);
        const float turn = 3.14159265f / 2.0f * kFrame;
        EXPECT_NEAR(fx->m_fSpinAngle, fx->m_bSpinLeft ? 1.0f - turn : 1.0f + turn, 1e-6f);
        // along the view
        EXPECT_NEAR3(fx->m_vDir, 0.0f, 0.0f, 1.0f, 1e-5f);
    }
}

// The spin angle starts at a random share of 2 pi and is kept within -2 pi
// .. 2 pi: a turn past either end comes back by 2 pi (6.2831855).
TEST_F(FXInstances, SpinAngleStaysWithinTwoPi)
{
    strFXDef* smoke = Def("smoke", 10.0f);
    smoke->m_bSpinning = 1;
    smoke->m_fSpinSpeed = 90.0f;   // pi / 2 a second: 0.0314159 a frame
    float largest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        const float angle = FX.AddEffect(smoke, nullptr, nullptr, 0)->m_fSpinAngle;
        EXPECT_GE(angle, 0.0f);
        largest = std::max(largest, angle);
    }
    EXPECT_LT(largest, 6.2831855f);
    EXPECT_GT(largest, 6.0f);

    struct Case {
        uint8_t left;
        float start, want;
    };
    const float turn = 3.14159265f / 2.0f * kFrame;
    const Case cases[] = {{0, 6.27f, 6.27f + turn - 6.2831855f},
                          {1, -6.27f, -6.27f - turn + 6.2831855f},
                          {0, 6.25f, 6.25f + turn},
                          {1, -6.25f, -6.25f - turn}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        strFXInstance* fx = FX.AddEffect(smoke, nullptr, nullptr, 0);
        fx->m_bSpinLeft = c.left;
        fx->m_fSpinAngle = c.start;
        fx->m_vWorldPos = {0.0f, 0.0f, 10.0f};
        FX.UpdateInstance(fx);
        EXPECT_NEAR(fx->m_fSpinAngle, c.want, 1e-5f);
    }
}

// Seconds per frame of an animated sprite: 1 / "Animated_Sprite_FPS", or 30
// when the rate is not above 0.0001; the length is frames x that.
TEST_F(FXInstances, SecondsPerAnimationFrame)
{
    struct Case {
        float fps, perFrame;
    };
    const Case cases[] = {{25.0f, 0.04f}, {0.0002f, 5000.0f}, {0.000105f, 1.0f / 0.000105f},
                          {0.0001f, 30.0f}, {0.0f, 30.0f},       {-5.0f, 30.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        strFXDef* leaf = Def("leaf", 1.0f);
        leaf->m_fAnimFPS = c.fps;
        leaf->m_dwNumFrames = 10;
        strFXInstance* fx = FX.AddEffect(leaf, nullptr, nullptr, 0);
        EXPECT_FLOAT_EQ(fx->m_fFrameTime, c.perFrame);
        EXPECT_FLOAT_EQ(fx->m_fAnimLength, 10.0f * c.perFrame);
    }
}

// The acceleration phase: after "Accelerate_After" seconds the speed drops
// by the coefficient per second for "Accelerate_For" seconds.
TEST_F(FXInstances, Acceleration)
{
    struct Case {
        float coef;
        float speeds[6];   // after each of six updates of 0.125 s
    };
    const Case cases[] = {
        {8.0f, {10.0f, 9.0f, 8.0f, 7.0f, 7.0f, 7.0f}},
        {-8.0f, {10.0f, 11.0f, 12.0f, 13.0f, 13.0f, 13.0f}},
        {40.0f, {10.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {0.0f, {10.0f, 10.0f, 10.0f, 10.0f, 10.0f, 10.0f}},
    };
    Engine.m_FrameTime = 0.125f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coef);
        strFXDef* chaff = Def("chaff", 10.0f);
        chaff->m_bMove = 1;
        chaff->m_vVel = {0.0f, 0.0f, 10.0f};
        chaff->m_fAccelAfter = 0.25f;
        chaff->m_fAccelFor = 0.5f;
        chaff->m_fAccelCoef = c.coef;
        strFXInstance* fx = FX.AddEffect(chaff, nullptr, nullptr, 0);
        float z = 0.0f;
        for (float speed : c.speeds) {
            FX.Update();
            z += speed * 0.125f;
            EXPECT_NEAR(fx->m_vVel.z, speed, 1e-5f);
            EXPECT_NEAR(fx->m_vPos.z, z, 1e-4f);
        }
        EXPECT_EQ(fx->m_fAccelCoef, 0.0f);
        // kept while the particle stands
        EXPECT_NEAR3(fx->m_vDir, 0.0f, 0.0f, 1.0f, 1e-6f);
        FX.RemoveEffect(fx);
    }
}

// A moving particle's axes: along its last step, its up axis leaning to the
// world's up (straight down: right x, up z).
TEST_F(FXInstances, MotionAxes)
{
    struct Case {
        vm::Float3 vel, dir, right, up;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {{3.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}},
        {{0.0f, -5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {{0.0f, 5.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
        {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}, {0.8f, 0.0f, -0.6f}, {0.0f, 1.0f, 0.0f}},
        // (0, 3, 4) / 5: right (1, 0, 0), up = forward x right = (0, 0.8, -0.6).
        {{0.0f, 3.0f, 4.0f}, {0.0f, 0.6f, 0.8f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.8f, -0.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vel.x << " " << c.vel.y << " " << c.vel.z);
        strFXDef* mote = Def("mote", 10.0f);
        mote->m_bMove = 1;
        mote->m_vVel = c.vel;
        strFXInstance* fx = FX.AddEffect(mote, nullptr, nullptr, 0);
        FX.Update();
        FX.Update();
        EXPECT_NEAR3(fx->m_vDir, c.dir.x, c.dir.y, c.dir.z, 1e-6f);
        EXPECT_NEAR3(fx->m_vRight, c.right.x, c.right.y, c.right.z, 1e-6f);
        EXPECT_NEAR3(fx->m_vUp, c.up.x, c.up.y, c.up.z, 1e-6f);
        FX.RemoveEffect(fx);
    }
}

// Gravity and growth over two updates of 0.5 s.
TEST_F(FXInstances, GravityAndGrowth)
{
    Engine.m_FrameTime = 0.5f;
    strFXDef* drop = Def("drop", 10.0f);
    drop->m_bMove = 1;
    drop->m_vVel = {2.0f, 0.0f, 0.0f};
    drop->m_fGravity = 4.0f;
    drop->m_fGrow = 0.5f;
    strFXInstance* fx = FX.AddEffect(drop, nullptr, nullptr, 0);
    FX.Update();
    FX.Update();
    // vy: -2 then -4; y: -1 then -3. Scale 1.25, then 1.5625.
    EXPECT_NEAR3(fx->m_vVel, 2.0f, -4.0f, 0.0f, 1e-6f);
    EXPECT_NEAR3(fx->m_vPos, 2.0f, -3.0f, 0.0f, 1e-6f);
    EXPECT_NEAR3(fx->m_vWorldPos, 2.0f, -3.0f, 0.0f, 1e-6f);
    EXPECT_NEAR3(fx->m_vBaseScale, 1.5625f, 1.5625f, 1.5625f, 1e-6f);
}

// Placement at a socket: the offset turned by the socket's orientation; a
// missing socket logs at the spawn and at every update and uses the parent's
// position.
TEST_F(FXInstances, SocketPlacement)
{
    plat::CreateFolder("fixtures");
    testsupport::WriteWholeFile(plat::NativePath("fixtures\\fxpost.txt"),
                                "mesh_filename models\\fxpost.x\r\nsocket top 1 2 3\r\n");
    ASSERT_TRUE(MeshSocketsMgr::ReadFile("fixtures\\fxpost.txt"));

    strObject post{};
    post.bActive = 1;
    post.ObjectType = OBJECT_MESH;
    std::snprintf(post.szFileName, sizeof(post.szFileName), "models\\fxpost.x");
    post.vPosition = {10.0f, 0.0f, 0.0f};
    SetOrientationEuler(&post.Orientation, 3.14159265f / 2.0f, 0.0f, 0.0f);
    ASSERT_NEAR(post.Orientation.vForward.x, 1.0f, 1e-6f);
    post.mWorld = post.Orientation.mRotation;
    post.mWorld.m[3][0] = 10.0f;

    strFXDef* flame = Def("flame", -1.0f);
    flame->m_vPos = {0.0f, 0.0f, 1.0f};
    struct Case {
        const char* socket;
        vm::Float3 expected;
        bool logged;
    };
    // The socket (1, 3, 2) in mesh space, turned: (2, 3, -1), at (12, 3, -1);
    // the offset forward turned: (1, 0, 0).
    // A missing socket stands at the parent's origin with its orientation:
    // (10, 0, 0) plus the offset turned, (1, 0, 0).
    const Case cases[] = {{"top", {13.0f, 3.0f, -1.0f}, false}, {"komin", {11.0f, 0.0f, 0.0f}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.socket);
        plat::RemoveFile("!console.txt");
        strFXInstance* fx = FX.AddEffect(flame, &post, c.socket, 1);
        EXPECT_NEAR3(fx->m_vPos, c.expected.x, c.expected.y, c.expected.z, 1e-5f);
        EXPECT_NEAR3(fx->m_vWorldPos, c.expected.x, c.expected.y, c.expected.z, 1e-5f);
        EXPECT_STREQ(fx->m_szSocket, c.socket);
        const std::string line = std::string("FX nie czyta socketa ") + c.socket + " z mesha models\\fxpost.x";
        EXPECT_EQ(testsupport::LoggedCount(line), c.logged ? 1 : 0);
        FX.Update();
        FX.Update();
        EXPECT_EQ(testsupport::LoggedCount(line), c.logged ? 3 : 0);
        // Following: the socket point itself (12, 3, -1), or the parent.
        if (c.logged)
            EXPECT_NEAR3(fx->m_vWorldPos, 10.0f, 0.0f, 0.0f, 1e-5f);
        else
            EXPECT_NEAR3(fx->m_vWorldPos, 12.0f, 3.0f, -1.0f, 1e-5f);
        FX.RemoveEffect(fx);
    }

    // The socket name is the instance's own copy, cut to 63 characters.
    char longName[100];
    std::memset(longName, 'x', sizeof(longName) - 1);
    longName[sizeof(longName) - 1] = 0;
    strFXInstance* fx = FX.AddEffect(flame, &post, longName, 0);
    EXPECT_EQ(std::strlen(fx->m_szSocket), 63u);
}

// The colour and alpha over life, worked from the keys by hand.
TEST_F(FXInstances, ColourAndAlphaKeys)
{
    struct Case {
        const char* name;
        uint32_t keys;
        float fraction;   // life left: a = 1 - fraction
        uint32_t rgb, alpha;
    };
    // Keys: colour i = (200 - 40 i, 20 + 40 i, 100), alpha 0, 255, 128, 64, 0;
    // times 0, 0.25, 0.5, 0.75, 1.
    const Case cases[] = {
        {"none", 0, 0.3f, 0xC81464u, 0u},
        {"one", 1, 0.3f, 0xC81464u, 0u},
        // a 0.25: r 200 - 40 x 0.25 = 190, g 20 + 40 x 0.25 = 30; alpha 63.75.
        {"two", 2, 0.75f, 0xBE1E64u, 63u},
        {"two, before spawn", 2, 1.5f, 0xC81464u, 0u},
        {"two, after the end", 2, -0.5f, 0xA03C64u, 255u},
        // a 0.375 lies between keys 1 and 2 at share 0.5: r 140, g 80;
        // alpha 255 - 127 x 0.5 = 191.5.
        {"five", 5, 0.625f, 0x8C5064u, 191u},
        // a 0.875 between keys 3 and 4 at 0.5: r 60, g 160; alpha 32.
        {"five, late", 5, 0.125f, 0x3CA064u, 32u},
        // a 0.3125 between keys 1 and 2 at share 0.25: r 150, g 70; alpha
        // 255 - 127 x 0.25 = 223.25.
        {"five, early", 5, 0.6875f, 0x964664u, 223u},
        {"five, at spawn", 5, 1.0f, 0xC81464u, 0u},
        {"five, at the end", 5, 0.0f, 0x28B464u, 0u},
    };
    const float alphas[] = {0.0f, 255.0f, 128.0f, 64.0f, 0.0f};
    const float times[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        strFXInstance fx{};
        for (int k = 0; k < 5; ++k) {
            fx.m_vColor[k] = {200.0f - 40.0f * k, 20.0f + 40.0f * k, 100.0f};
            fx.m_fAlpha[k] = alphas[k];
            fx.m_fColorTime[k] = fx.m_fAlphaTime[k] = times[k];
        }
        fx.m_dwColors = fx.m_dwAlphas = c.keys;
        fx.m_fLifeFraction = c.fraction;
        EXPECT_EQ(FX.ColorAtLife(&fx), c.rgb);
        EXPECT_EQ(FX.AlphaAtLife(&fx), c.alpha);
    }
}

// A facing glow: brightness (f x 0.7 + 0.3)^0.35 of the angle to the camera,
// for one or two keys.
TEST_F(FXInstances, FacingGlow)
{
    struct Case {
        vm::Float3 camera;
        uint8_t back;
        uint32_t keys;
        uint32_t rgb;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 10.0f}, 0, 1, 0xC8C8C8u},     // facing: 1
        {{10.0f, 0.0f, 0.0f}, 0, 1, 0x838383u},     // side: 0.3^0.35 = 0.6561, 131.55
        {{0.0f, 0.0f, -10.0f}, 0, 1, 0x000000u},    // behind: -0.4, no light
        {{0.0f, 0.0f, -10.0f}, 1, 1, 0xC8C8C8u},    // measured from the back
        {{10.0f, 0.0f, 0.0f}, 0, 2, 0x838383u},     // both keys dimmed; a = 0
        {{10.0f, 0.0f, 0.0f}, 0, 3, 0xC8C8C8u},     // three keys: not dimmed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.camera.x << " " << c.camera.z << " " << int(c.back) << c.keys);
        strFXDef* glow = Def("frontglow", -1.0f);
        glow->m_bFacingLight = 1;
        glow->m_bFacingBack = c.back;
        glow->m_dwColors = c.keys;
        glow->m_fColorTime[1] = 0.5f;
        glow->m_fColorTime[2] = 1.0f;
        for (vm::Float3& key : glow->m_vColor)
            key = {200.5f, 200.5f, 200.5f};
        strFXInstance* fx = FX.AddEffect(glow, nullptr, nullptr, 0);
        Camera(c.camera);
        FX.UpdateInstance(fx);
        EXPECT_EQ(FX.ColorAtLife(fx), c.rgb);
        FX.RemoveEffect(fx);
    }
}

// Key counts above 8 in a code-built definition: the instance holds 8.
TEST_F(FXInstances, KeyCountsAreCutToEight)
{
    strFXDef* many = Def("many", 1.0f);
    many->m_dwColors = 12;
    many->m_dwAlphas = 9;
    for (int k = 0; k < FX_KEYS; ++k) {
        many->m_fColorTime[k] = many->m_fAlphaTime[k] = static_cast<float>(k) / 7.0f;
        many->m_fAlpha[k] = 10.0f * k;
        many->m_vColor[k] = {10.0f * k, 0.0f, 0.0f};
    }
    strFXInstance* fx = FX.AddEffect(many, nullptr, nullptr, 0);
    EXPECT_EQ(fx->m_dwColors, 8u);
    EXPECT_EQ(fx->m_dwAlphas, 8u);
    fx->m_fLifeFraction = -1.0f;   // past the end: the last pair's end
    fx->m_dwColors = fx->m_dwAlphas = 20;   // written by hand: still read as 8
    EXPECT_EQ(FX.AlphaAtLife(fx), 70u);
    EXPECT_EQ(FX.ColorAtLife(fx), 0x460000u);
}

// A mono wave of silence for the fire loop.
std::string SilentWave()
{
    std::string bytes = "RIFF....WAVEfmt ";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        bytes.push_back(static_cast<char>(v));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    put32(16);
    put16(1);
    put16(1);
    put32(22050);
    put32(44100);
    put16(2);
    put16(16);
    bytes += "data";
    put32(4410);
    bytes.append(4410, '\0');
    const uint32_t riff = static_cast<uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<char>(riff >> (8 * i));
    return bytes;
}

// The fire loop plays within 1,200 of the camera and is dropped beyond.
TEST_F(FXInstances, FireLoopDroppedBeyond1200)
{
    plat::CreateFolder("sounds");
    plat::CreateFolder("sounds\\special");
    if (!plat::FileExists("sounds\\special\\ogien.wav"))
        testsupport::WriteWholeFile(plat::NativePath("sounds\\special\\ogien.wav"), SilentWave());
    SoundMgr.Init();
    ASSERT_NE(SoundMgr.m_pDS, nullptr) << "no sound device";
    const float farZ = GetFarZ();
    SetFarZ(5000.0f);

    strFXDef* fire = Def("e_ogien", -1.0f);
    fire->m_bFire = 1;
    strFXInstance* fx = FX.AddEffect(fire, nullptr, nullptr, 0);
    struct Step {
        float distance;
        bool playing;
    };
    const Step steps[] = {{100.0f, true}, {1199.0f, true}, {1201.0f, false}, {3000.0f, false}, {50.0f, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.distance);
        Camera({s.distance, 0.0f, 0.0f});
        FX.Update();
        ASSERT_EQ(fx->m_hSound != nullptr, s.playing);
        if (s.playing) {
            EXPECT_STREQ(fx->m_hSound->szFile, "sounds\\special\\ogien.wav");
            EXPECT_FLOAT_EQ(fx->m_hSound->fRange, 30.0f);
        }
    }
    FX.RemoveEffect(fx);
    SetFarZ(farZ);
    SoundMgr.Shutdown();
}

// A light sprite's sight ray to the camera: a collidable box between hides
// it, at the next test 0.29 to 0.79 s later.
TEST_F(FXInstances, LightSpriteLineOfSight)
{
    Physics.Create();
    strObject box{};
    box.ObjectType = OBJECT_MESH;
    box.bActive = 1;
    box.dwFlags = OBJFLAG_COLLISION;
    box.vScale = {1.0f, 1.0f, 1.0f};
    box.vMeshMin = {-1.0f, -1.0f, -1.0f};
    box.vMeshMax = {1.0f, 1.0f, 1.0f};

    strFXDef* info = Def("afx_info", -1.0f);
    info->m_bLightSprite = 1;
    const vm::Float3 at{0.0f, 0.0f, 10.0f};
    strFXInstance* fx = FX.CreateEffectFromDef(info, &at, nullptr);
    Camera({0.0f, 0.0f, -10.0f});
    struct Step {
        bool boxPlaced;
        float seconds;   // of updates of 0.02 s
        uint8_t sight;
    };
    const Step steps[] = {{false, 0.02f, 1}, {true, 0.2f, 1}, {true, 0.6f, 0}, {false, 0.8f, 1}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seconds);
        if (s.boxPlaced && !box.pBody)
            Physics.AddBoxBody(&box);
        if (!s.boxPlaced && box.pBody)
            Physics.RemoveObjectBody(&box);
        for (float t = 0.0f; t < s.seconds - 0.001f; t += kFrame)
            FX.Update();
        EXPECT_EQ(fx->m_bLineOfSight, s.sight);
        EXPECT_GT(fx->m_fVisTimer, 0.0f);
        EXPECT_LE(fx->m_fVisTimer, 0.79f);
    }
    Physics.RemoveObjectBody(&box);

    // After each test the next one waits 0.29 s and a random share of 0.5.
    float soonest = 1.0f, latest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        strFXInstance* sprite = FX.CreateEffectFromDef(info, &at, nullptr);
        FX.UpdateInstance(sprite);
        soonest = std::min(soonest, sprite->m_fVisTimer);
        latest = std::max(latest, sprite->m_fVisTimer);
        FX.RemoveEffect(sprite);
    }
    EXPECT_GE(soonest, 0.29f);
    EXPECT_LT(soonest, 0.31f);
    EXPECT_GT(latest, 0.77f);
    EXPECT_LT(latest, 0.79f);
    Physics.Delete();
}

// The culling distance: the far distance ("FarZ" 1000), or "Disappear_Distance"
// when that is above 1 and below the far distance. Beyond it an instance
// ends, but only while it is recyclable: a positive total life and no "After"
// sub-effect still to come.
TEST_F(FXInstances, RecyclableInstancesEndBeyondTheirCullingDistance)
{
    const float farZ = GetFarZ();
    SetFarZ(1000.0f);
    struct Case {
        const char* what;
        float life, disappear, distance;
        bool afterPending, stays;
    };
    const Case cases[] = {
        {"at its disappear distance", 10.0f, 50.0f, 50.0f, false, true},
        {"beyond its disappear distance", 10.0f, 50.0f, 50.5f, false, false},
        {"endless beyond it", -1.0f, 50.0f, 60.0f, false, true},
        {"life 0 beyond it", 0.0f, 50.0f, 60.0f, false, true},
        {"an After still to come", 10.0f, 50.0f, 60.0f, true, true},
        {"disappear 1 is the far distance", 10.0f, 1.0f, 2.0f, false, true},
        {"just above 1", 10.0f, 1.5f, 2.0f, false, false},
        {"at the far distance", 10.0f, 0.0f, 1000.0f, false, true},
        {"beyond the far distance", 10.0f, 0.0f, 1000.5f, false, false},
        {"disappear beyond the far distance", 10.0f, 2000.0f, 1000.5f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FX.RemoveAllEffects();
        FX.RebuildFreeList();
        strFXDef* smoke = Def("smoke", c.life);
        smoke->m_fDisappearDistance = c.disappear;
        if (c.afterPending)
            Link(smoke, Def("later", 1.0f), false, 5.0f, 0.0f);
        const vm::Float3 at{0.0f, 0.0f, c.distance};
        strFXInstance* fx = FX.CreateEffectFromDef(smoke, &at, nullptr);
        FX.UpdateInstance(fx);
        EXPECT_EQ(fx->m_bUsed, c.stays ? 1 : 0);
        if (c.stays) {
            EXPECT_FLOAT_EQ(fx->m_fCullDist, c.disappear > 1.0f && c.disappear < 1000.0f ? c.disappear : 1000.0f);
        }
    }
    SetFarZ(farZ);
}

// Sub-effects run only while the instance is in view. Without a parent: within
// "Disappear_Distance" (when above 1) and the far distance. With a parent: the
// parent within the far distance and either within 512 or flagged in front.
TEST_F(FXInstances, SubEffectsRunOnlyInView)
{
    const float farZ = GetFarZ();
    SetFarZ(1000.0f);
    struct Case {
        const char* what;
        bool parented;
        float disappear, distance;   // the instance's, or its parent's camera distance
        uint8_t inFront;
        bool fires;
    };
    const Case cases[] = {
        {"no disappear distance, within the far one", false, 0.0f, 1000.0f, 0, true},
        {"beyond the far distance", false, 0.0f, 1000.5f, 0, false},
        {"at the disappear distance", false, 50.0f, 50.0f, 0, true},
        {"beyond the disappear distance", false, 50.0f, 50.5f, 0, false},
        {"disappear distance 1 counts as none", false, 1.0f, 500.0f, 0, true},
        {"parent at 512", true, 0.0f, 512.0f, 0, true},
        {"parent at 512.5, behind", true, 0.0f, 512.5f, 0, false},
        {"parent at 512.5, in front", true, 0.0f, 512.5f, 1, true},
        {"parent at the far distance, in front", true, 0.0f, 1000.0f, 1, true},
        {"parent beyond the far distance, in front", true, 0.0f, 1000.5f, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FX.RemoveAllEffects();
        FX.RebuildFreeList();
        strObject parent{};
        parent.bActive = 1;
        parent.ObjectType = OBJECT_MESH;
        parent.fCameraDistance = c.distance;
        parent.bInFront = c.inFront;
        strFXDef* chimney = Def("chimney", -1.0f);   // endless: never culled
        chimney->m_fDisappearDistance = c.disappear;
        Link(chimney, Def("puff", 10.0f), true, 0.02f, 0.0f);
        strFXInstance* fx = FX.AddEffect(chimney, c.parented ? &parent : nullptr, nullptr, 0);
        fx->m_vWorldPos = {0.0f, 0.0f, c.parented ? 0.0f : c.distance};
        FX.UpdateInstance(fx);
        ASSERT_EQ(fx->m_bUsed, 1);
        EXPECT_EQ(Live("puff"), c.fires ? 1 : 0);
        FX.RemoveAllEffects();
    }
    SetFarZ(farZ);
}

// Nothing is updated while the menu is shown, while a "+connect" join is
// pending, or with "UpdateFX" off.
TEST_F(FXInstances, UpdateHeldBack)
{
    strFXDef* def = Def("held", 1.0f);
    strFXInstance* fx = FX.AddEffect(def, nullptr, nullptr, 0);
    Menu.m_bOn = 1;
    FX.Update();
    Menu.m_bOn = 0;
    g_bPendingConnect = true;
    FX.Update();
    g_bPendingConnect = false;
    g_Settings.UpdateFX = 0;
    FX.Update();
    g_Settings.UpdateFX = 1;
    EXPECT_EQ(fx->m_dwFrames, 0u);
    EXPECT_FLOAT_EQ(fx->m_fLife, 1.0f);
    FX.Update();
    EXPECT_EQ(fx->m_dwFrames, 1u);
    EXPECT_FLOAT_EQ(fx->m_fLife, 1.0f - kFrame);
}

// The menu closed while no world is loaded releases the effect system; with
// a world loaded its effects run on.
TEST_F(FXInstances, MenuClosedWithoutAWorldReleasesTheEffects)
{
    const uint8_t worldLoaded = Engine.m_bWorldLoaded;
    for (const uint8_t loaded : {1, 0}) {
        SCOPED_TRACE(loaded);
        Engine.m_bWorldLoaded = loaded;
        strFXInstance* fx = FX.AddEffect(Def("menu", -1.0f), nullptr, nullptr, 0);
        ASSERT_EQ(fx->m_bUsed, 1);
        Menu.On(0);
        Menu.Off();
        EXPECT_EQ(fx->m_bUsed, loaded);
        FX.RemoveAllEffects();
        FX.RebuildFreeList();
    }
    Engine.m_bWorldLoaded = worldLoaded;
}

} // namespace
