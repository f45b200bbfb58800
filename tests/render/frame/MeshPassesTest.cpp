// The choices of the mesh passes without a GPU: the level of detail and
// subset an object draws, "DrawSubset" before and after the level's subset
// map, binding a texture's material once and the texture override, the
// users each pass takes, and the mirror and mini-map distance rules.
#include "core/objects/Object.h"
#include "render/frame/MeshPassState.h"
#include "render/meshes/MeshMgr.h"
#include "render/meshes/SubsetWalk.h"
#include "render/skin/SkinMesh.h"
#include "render/textures/TextureTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

namespace gpu = plat::gpu;

// The number is only an identity to compare. No view stands behind the pointer, so it must not be
// handed to code that would call through it.
gpu::ShaderResourceView* FakeView(uintptr_t id)
{
    return reinterpret_cast<gpu::ShaderResourceView*>(id);
}

// The object is visible and drawable, so on its own it meets the basic conditions of the passes.
// Each test then spoils one property to see which rule refuses it.
std::unique_ptr<strObject> NewObject(float distance, float radius = 1.0f)
{
    auto object = std::make_unique<strObject>();
    object->bVisible = 1;
    object->dwFlags = OBJFLAG_DRAWABLE;
    object->fCameraDistance = distance;
    object->fRadius = radius;
    return object;
}

// A mesh with two lower levels at 40 and 100: subset i of the mesh is
// subset lod1Map[i] of the first level and lod2Map[i] of the second.
struct CLodMeshes {
    // Both maps must have the same length, because the loop takes its count from the first and
    // indexes the second with it. The mesh points at the lod1 and lod2 members beside it, so a
    // copied or moved CLodMeshes would still point into the old one.
    CLodMeshes(std::vector<uint32_t> lod1Map, std::vector<uint32_t> lod2Map)
    {
        mesh.dwNumSubsets = static_cast<uint32_t>(lod1Map.size());
        mesh.pLod1Mesh = &lod1;
        mesh.pLod2Mesh = &lod2;
        mesh.fLod1Distance = 40.0f;
        mesh.fLod2Distance = 100.0f;
        for (size_t i = 0; i < lod1Map.size(); ++i) {
            mesh.Lod1SubsetMap[i] = lod1Map[i];
            mesh.Lod2SubsetMap[i] = lod2Map[i];
        }
    }
    strMesh mesh, lod1, lod2;
};

// The subset number fills two fields of the node, and the pointers at its end stay null because
// the node is passed by itself and never put in a list.
strTextureUserNode User(strObject* object, strMesh* mesh, int32_t subset)
{
    return strTextureUserNode{object, mesh, subset, subset, nullptr, nullptr};
}

// Level 2 doubles the limits of 40 and 100 to 80 and 200. So 50 is still the full mesh, 150 the
// first level, and only 201 reaches the second. Level 0 at distance 40 keeps the full mesh, so it
// cannot scale the limits down to zero.
TEST(MeshPassLod, TheViewDistanceLevelScalesTheLevelDistances)
{
    CLodMeshes m({0, 1}, {0, 1});
    const struct {
        int32_t viewDistanceLevel;
        float distance;
        const strMesh* want;
    } cases[] = {
        {1, 150.0f, &m.lod2}, {2, 150.0f, &m.lod1},   // 150 > 100; with level 2: 150 > 80, not > 200
        {1, 50.0f, &m.lod1},  {2, 50.0f, &m.mesh},    {2, 201.0f, &m.lod2}, {0, 40.0f, &m.mesh},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewDistanceLevel);
        SCOPED_TRACE(c.distance);
        const strLodChoice choice =
            ChooseLodMesh(&m.mesh, 1, ELodRule::ByDistance, c.distance, LodDistanceFactor(c.viewDistanceLevel));
        EXPECT_EQ(choice.pMesh, c.want);
        // Both maps give subset 1 as 1, so the number must be the same whichever mesh was chosen.
        EXPECT_EQ(choice.subset, 1u);
    }
}

// The distances are picked to contradict the result: 0 would give the full mesh by distance, and
// 1000 the second level. Taking the levels away one by one shows the fallback of Lowest from the
// second level to the first and then to the mesh itself. First also ends at the mesh when there is
// no first level.
TEST(MeshPassLod, FixedRulesTakeTheLowestOrTheFirstLevelWhateverTheDistance)
{
    CLodMeshes both({0}, {0});
    EXPECT_EQ(ChooseLodMesh(&both.mesh, 0, ELodRule::Lowest, 0.0f, 1.0f).pMesh, &both.lod2);
    EXPECT_EQ(ChooseLodMesh(&both.mesh, 0, ELodRule::First, 1000.0f, 1.0f).pMesh, &both.lod1);
    both.mesh.pLod2Mesh = nullptr;
    EXPECT_EQ(ChooseLodMesh(&both.mesh, 0, ELodRule::Lowest, 0.0f, 1.0f).pMesh, &both.lod1);
    both.mesh.pLod1Mesh = nullptr;
    EXPECT_EQ(ChooseLodMesh(&both.mesh, 0, ELodRule::Lowest, 0.0f, 1.0f).pMesh, &both.mesh);
    EXPECT_EQ(ChooseLodMesh(&both.mesh, 0, ELodRule::First, 0.0f, 1.0f).pMesh, &both.mesh);
}

TEST(MeshPassWalk, ASubsetMissingFromTheLevelIsNotDrawn)
{
    // Subset 1 has no counterpart in either lower level, while subset 0 has one in both. The
    // object at 150 is past the limit of 100 and takes the second level; the one at 10 stays on
    // the mesh, where no map is consulted.
    CLodMeshes m({0, LOD_NO_SUBSET}, {0, LOD_NO_SUBSET});
    auto near = NewObject(10.0f);
    auto far = NewObject(150.0f);
    ETextureTable table;
    CSubsetWalk walk(table, strWalkRules{}, -1);
    strTexture t{};
    // A walk needs its texture before the first Choose, since the choice also decides whether that
    // texture has to be bound.
    walk.BeginTexture(&t);
    strSubsetDraw draw{};
    EXPECT_FALSE(walk.Choose(User(far.get(), &m.mesh, 1), &draw));
    ASSERT_TRUE(walk.Choose(User(far.get(), &m.mesh, 0), &draw));
    EXPECT_EQ(draw.pMesh, &m.lod2);
    // The mesh itself has the subset.
    ASSERT_TRUE(walk.Choose(User(near.get(), &m.mesh, 1), &draw));
    EXPECT_EQ(draw.pMesh, &m.mesh);
    EXPECT_EQ(draw.subset, 1u);
}

// "DrawSubset" 3: the opaque pass compares the subset drawn at the level,
// the tree, alpha-tested and translucent passes the object's own subset.
TEST(MeshPassWalk, DrawSubsetIsComparedAfterOrBeforeTheLevelMap)
{
    // Subset 3 of the mesh is subset 4 of the first level; subset 5 is 3.
    CLodMeshes m({0, 1, 2, 4, 4, 3}, {0, 1, 2, 4, 4, 3});
    // 60 lies between the limits of 40 and 100.
    auto object = NewObject(60.0f);   // the first level
    ETextureTable table;
    strTexture t{};
    // The walk's filter is 3. After the map, object subset 5 has become 3 and passes, while 3 has
    // become 4 and is refused. Before the map the object's own number counts, so 3 passes and 5 is
    // refused. Subset 0 maps to itself and fails either way.
    const struct {
        bool afterLod;
        int32_t objectSubset;
        bool drawn;
    } cases[] = {{true, 3, false}, {true, 5, true}, {true, 0, false},
                  {false, 3, true}, {false, 5, false}, {false, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.afterLod);
        SCOPED_TRACE(c.objectSubset);
        strWalkRules rules;
        rules.filterAfterLod = c.afterLod;
        CSubsetWalk walk(table, rules, 3);
        walk.BeginTexture(&t);
        strSubsetDraw draw{};
        EXPECT_EQ(walk.Choose(User(object.get(), &m.mesh, c.objectSubset), &draw), c.drawn);
    }
    // Negative draws every subset.
    CSubsetWalk all(table, strWalkRules{}, -1);
    all.BeginTexture(&t);
    strSubsetDraw draw{};
    EXPECT_TRUE(all.Choose(User(object.get(), &m.mesh, 4), &draw));
}

// Gives the material tests a list texture with a normal map, an environment and a detail map, and
// an override picture that has only a normal map. Every view has its own number, so a view found
// after a call tells which texture it came from. The override is reached through its slot in the
// table, as an object names it by index.
class MaterialBinding : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.pView = FakeView(0x10);
        listNormal.pView = FakeView(0x11);
        list.pNormalMap = &listNormal;
        // Only hTexture is set here. The entry has no pView, which the check of the plain
        // environment view at the end of the tests relies on.
        environment.hTexture = FakeView(0x12);
        detail.pView = FakeView(0x13);
        list.pEnvironment = &environment;
        list.pDetailMap = &detail;
        override.pView = FakeView(0x20);
        overrideNormal.pView = FakeView(0x21);
        override.pNormalMap = &overrideNormal;
        table.m_pTextureSlots[OVERRIDE_SLOT] = &override;
        mesh.dwNumSubsets = 2;
    }
    // The table is declared before the textures and is therefore destroyed after them. Emptying
    // the slot keeps it from holding a pointer to a dead member.
    void TearDown() override { table.m_pTextureSlots[OVERRIDE_SLOT] = nullptr; }

    // The override applies to this one subset of the object; its other subsets keep the list
    // picture.
    std::unique_ptr<strObject> Overriding(uint8_t subset)
    {
        auto object = NewObject(10.0f);
        object->bTextureOverride = 1;
        object->bOverrideSubset = subset;
        object->iOverrideTexture = OVERRIDE_SLOT;
        return object;
    }

    static constexpr int32_t OVERRIDE_SLOT = 7;
    ETextureTable table;
    strTexture list{}, listNormal{}, environment{}, detail{}, override{}, overrideNormal{};
    strMesh mesh;
};

// Users A, B (override of subset 1), C, D of one texture: A binds the list
// texture, B its override picture, C the list texture again, D reuses it.
TEST_F(MaterialBinding, AnOverrideBindsForItselfAndTheNextUserBindsAgain)
{
    auto a = NewObject(10.0f);
    auto b = Overriding(1);
    auto c = NewObject(10.0f);
    auto d = NewObject(10.0f);
    // One walk has to serve all four users, because it remembers between calls what is bound. B's
    // override displaces the list texture, so C must bind again. D then finds it in place and gets
    // a null pBindPicture, meaning that nothing needs binding.
    CSubsetWalk walk(table, strWalkRules{}, -1);
    walk.BeginTexture(&list);
    const struct {
        strObject* object;
        strTexture* bind;
        bool isOverride;
    } users[] = {{a.get(), &list, false}, {b.get(), &override, true}, {c.get(), &list, false},
                 {d.get(), nullptr, false}};
    for (const auto& u : users) {
        strSubsetDraw draw{};
        ASSERT_TRUE(walk.Choose(User(u.object, &mesh, 1), &draw));
        EXPECT_EQ(draw.pBindPicture, u.bind);
        EXPECT_EQ(draw.bOverride, u.isOverride);
    }
    // The next texture binds at its first user.
    walk.BeginTexture(&list);
    strSubsetDraw draw{};
    ASSERT_TRUE(walk.Choose(User(d.get(), &mesh, 0), &draw));
    // The list texture was still bound from C and D, and the same texture is begun again.
    // BeginTexture forgets the binding all the same, so D, which got null before, now gets the
    // picture.
    EXPECT_EQ(draw.pBindPicture, &list);
}

// Three overrides that must not take effect while subset 1 is drawn: one meant for subset 0, one
// naming slot 9, which is empty, and one whose index is MAX_TEXTURES.
TEST_F(MaterialBinding, AnOverrideOfAnotherSubsetOrAnEmptySlotKeepsTheListPicture)
{
    auto other = Overriding(0);
    auto empty = Overriding(1);
    empty->iOverrideTexture = 9;
    auto outside = Overriding(1);
    outside->iOverrideTexture = static_cast<int32_t>(MAX_TEXTURES);
    for (strObject* object : {other.get(), empty.get(), outside.get()}) {
        CSubsetWalk walk(table, strWalkRules{}, -1);
        walk.BeginTexture(&list);
        strSubsetDraw draw{};
        ASSERT_TRUE(walk.Choose(User(object, &mesh, 1), &draw));
        EXPECT_EQ(draw.pBindPicture, &list);
        EXPECT_FALSE(draw.bOverride);
        // It still bound for itself: the next user binds again.
        ASSERT_TRUE(walk.Choose(User(NewObject(1.0f).get(), &mesh, 1), &draw));
        // The temporary object given to Choose is already destroyed here, so nothing may be read
        // through a pointer to it.
        EXPECT_EQ(draw.pBindPicture, &list);
    }
    // The translucent pass has no override.
    strWalkRules rules;
    // With the default rules the same kind of object gets the override picture, as B does above,
    // so this switch alone makes the difference.
    rules.textureOverride = false;
    CSubsetWalk walk(table, rules, -1);
    walk.BeginTexture(&list);
    auto overriding = Overriding(1);
    strSubsetDraw draw{};
    ASSERT_TRUE(walk.Choose(User(overriding.get(), &mesh, 1), &draw));
    EXPECT_EQ(draw.pBindPicture, &list);
}

// The override's picture and normal map, the list texture's environment
// cube and detail map.
TEST_F(MaterialBinding, TheOverridePictureGoesWithTheListTexturesCompanions)
{
    using meshpass::EEnvironmentView;
    // The result lands in the shared MaterialViews array: picture, normal map, environment, detail
    // map, in that order. Each call overwrites the one before, so its checks must come before the
    // next call.
    meshpass::CollectMaterial(table, &list, &override, true, EEnvironmentView::Cube);
    EXPECT_EQ(MaterialViews[0], override.pView);
    EXPECT_EQ(MaterialViews[1], overrideNormal.pView);
    EXPECT_EQ(MaterialViews[2], environment.hTexture);
    EXPECT_EQ(MaterialViews[3], detail.pView);
    meshpass::CollectMaterial(table, &list, &list, true, EEnvironmentView::Cube);
    EXPECT_EQ(MaterialViews[0], list.pView);
    EXPECT_EQ(MaterialViews[1], listNormal.pView);
    // The tree and alpha-tested passes take the environment's 2D view, which
    // a cube entry lacks.
    meshpass::CollectMaterial(table, &list, &list, true, EEnvironmentView::Plain);
    // The previous call left the cube view in this entry. Null therefore shows that a missing view
    // clears the entry instead of leaving the old one bound.
    EXPECT_EQ(MaterialViews[2], nullptr);
}

TEST(MeshPassUsers, EachPassTakesItsUsersAndReportsWhatItLeft)
{
    // Displacement is a property of the texture and vegetation one of the object, which is why the
    // checks take different arguments.
    strTexture plain{}, displaced{};
    displaced.bdisplace = 1;
    auto object = NewObject(10.0f);
    bool met = false;
    EXPECT_TRUE(OpaqueDrawsUser(plain, *object, &met));
    EXPECT_FALSE(met);
    EXPECT_FALSE(OpaqueDrawsUser(displaced, *object, &met));
    EXPECT_TRUE(met);

    // The flag is reset by hand before a new group, so that a true left by an earlier pass cannot
    // pass for a fresh report.
    met = false;
    EXPECT_FALSE(TreeDrawsUser(*object, &met));
    EXPECT_TRUE(met);
    object->bVegetation = 1;
    met = false;
    EXPECT_TRUE(TreeDrawsUser(*object, &met));
    EXPECT_FALSE(met);
    EXPECT_FALSE(AlphaTestedDrawsUser(plain, *object, &met));   // left to the tree pass
    object->bVegetation = 0;
    EXPECT_TRUE(AlphaTestedDrawsUser(plain, *object, &met));
    EXPECT_FALSE(met);
    EXPECT_FALSE(AlphaTestedDrawsUser(displaced, *object, &met));
    EXPECT_TRUE(met);

    // Invisible objects are nobody's, and report nothing.
    object->bVisible = 0;
    met = false;
    EXPECT_FALSE(OpaqueDrawsUser(displaced, *object, &met));
    EXPECT_FALSE(TreeDrawsUser(*object, &met));
    EXPECT_FALSE(DisplacedDrawsUser(*object));
    EXPECT_FALSE(met);
}

// A bale-wrap object is drawn only in the second (bale-wrap) run of the
// translucent pass, and meeting it in the first asks for that run.
TEST(MeshPassUsers, BaleWrapObjectsAskForTheSecondTranslucentRun)
{
    // The tree is marked as bale wrap as well, yet the first run neither draws it nor asks for a
    // second: vegetation takes precedence. The wrap object sets the flag in both runs, but is
    // drawn only in the second.
    auto glass = NewObject(10.0f);
    auto wrap = NewObject(10.0f);
    wrap->bBaleWrap = 1;
    auto tree = NewObject(10.0f);
    tree->bBaleWrap = 1;
    tree->bVegetation = 1;
    const struct {
        strObject* object;
        bool pass;
        bool drawn;
        bool met;
    } cases[] = {{glass.get(), false, true, false}, {glass.get(), true, false, false},
                 {wrap.get(), false, false, true},  {wrap.get(), true, true, true},
                 {tree.get(), false, false, false}};
    for (const auto& c : cases) {
        bool met = false;
        EXPECT_EQ(TranslucentDrawsUser(*c.object, c.pass, &met), c.drawn);
        EXPECT_EQ(met, c.met);
    }
}

TEST(MeshPassViews, TheMirrorLeavesOutSmallAndFarObjects)
{
    // The pairs sit on both sides of the limits, and the radius needed grows with the distance. A
    // radius of 0.9 is kept at 15 and skipped at 16; at 101 a radius of 7.9 is skipped and 8.0
    // kept; at 620 even 19 is too small.
    const struct {
        float distance, radius;
        bool skipped;
    } cases[] = {{60.0f, 1.5f, true},   {40.0f, 1.5f, false}, {16.0f, 0.9f, true},  {15.0f, 0.9f, false},
                 {101.0f, 7.9f, true},  {101.0f, 8.0f, false}, {620.0f, 19.0f, true}, {620.0f, 20.0f, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(MirrorSkipsObject(c.distance, c.radius), c.skipped) << c.distance << " " << c.radius;
        auto object = NewObject(c.distance, c.radius);
        EXPECT_EQ(MirrorDrawsUser(*object), !c.skipped);
    }
    // Nearer and larger than the pair 40 and 1.5 that is kept above, so the missing drawable flag
    // is what refuses it.
    auto hidden = NewObject(10.0f, 5.0f);
    hidden->dwFlags = 0;
    EXPECT_FALSE(MirrorDrawsUser(*hidden));
}

TEST(MeshPassViews, TheMiniMapDrawsBigNearObjectsThatAreNotVehiclesTreesOrRepeated)
{
    // Outside the menu the limits are 800 and 4 here; in the menu the distance is 4000 and the
    // smallest radius shrinks as the scale grows, from 2.0 at scale 2 to 1.4 at 2.5.
    const struct {
        bool menu;
        float scale;
        float maxDistance, minRadius;
    } limits[] = {{false, 3.0f, 800.0f, 4.0f}, {true, 2.0f, 4000.0f, 2.0f}, {true, 2.5f, 4000.0f, 1.4f}};
    for (const auto& l : limits) {
        const strMapLimits got = MapLimits(l.menu, l.scale);
        EXPECT_EQ(got.maxDistance, l.maxDistance);
        EXPECT_FLOAT_EQ(got.minRadius, l.minRadius);
    }
    const strMapLimits game = MapLimits(false, 1.0f);
    // 804 less the radius of 4 is exactly the limit of 800 and still passes; 805 leaves 801 and
    // fails.
    auto house = NewObject(804.0f, 4.0f);
    EXPECT_TRUE(MapDrawsObject(*house, game));
    house->fCameraDistance = 805.0f;
    EXPECT_FALSE(MapDrawsObject(*house, game));
    house->fCameraDistance = 10.0f;
    // Each function breaks one rule on an object that otherwise passes, with a radius of exactly
    // 4. The unary plus turns every lambda into a plain function pointer, giving the list the
    // single element type it needs.
    for (auto mark : {+[](strObject& o) { o.fRadius = 3.9f; }, +[](strObject& o) { o.bVegetation = 1; },
                      +[](strObject& o) { o.dwExtraFlags = 0x800; }, +[](strObject& o) { o.dwExtraFlags = 0x2000; },
                      +[](strObject& o) { o.bAlwaysVisible = 1; }}) {
        auto object = NewObject(10.0f, 4.0f);
        mark(*object);
        EXPECT_FALSE(MapDrawsObject(*object, game));
    }
}

TEST(MeshPassValues, SubsetShaderValueIsTheSubsetsByteOver255)
{
    auto object = NewObject(1.0f);
    // 255 gives 1.0 and 51 gives 51 / 255 = 0.2. Subset 1 has no byte set and gives 0, and so does
    // index 32, just past the last one used here.
    object->SubsetBytes[0] = 255;
    object->SubsetBytes[31] = 51;
    EXPECT_FLOAT_EQ(SubsetShaderValue(*object, 0), 1.0f);
    EXPECT_FLOAT_EQ(SubsetShaderValue(*object, 31), 0.2f);
    EXPECT_EQ(SubsetShaderValue(*object, 1), 0.0f);
    EXPECT_EQ(SubsetShaderValue(*object, 32), 0.0f);
}

TEST(MeshPassUsers, SkinnedUsersNeedADrawableObjectAndAKeyBelow256)
{
    ESkinMesh instance;
    auto object = NewObject(150.0f);
    instance.m_hObject = object.get();
    strSkinTextureUserNode user{object.get(), &instance, 2, nullptr, nullptr};
    // The second argument is the subset filter: -1 accepts every key, otherwise it must equal the
    // user's key, here 2.
    EXPECT_TRUE(SkinDrawsUser(user, -1));
    EXPECT_TRUE(SkinDrawsUser(user, 2));
    EXPECT_FALSE(SkinDrawsUser(user, 1));
    EXPECT_TRUE(SkinMirrorDrawsUser(user, -1));
    EXPECT_FALSE(SkinShadowDrawsUser(user, -1));   // no shadow-map buffer
    // Only the presence of a buffer matters to the check, so a made-up address will do. It is
    // taken out again below, before the object is destroyed.
    object->pCBSkyShadowWorldView = reinterpret_cast<plat::gpu::Buffer*>(uintptr_t{0x40});
    EXPECT_TRUE(SkinShadowDrawsUser(user, -1));
    object->pCBSkyShadowWorldView = nullptr;

    // The mirror accepted this user at 150 and refuses it at 201.
    object->fCameraDistance = 201.0f;
    EXPECT_FALSE(SkinMirrorDrawsUser(user, -1));
    object->bVisible = 0;
    EXPECT_FALSE(SkinDrawsUser(user, -1));
    // Visibility, key and flag are each put back before the next is spoilt, so a refusal is not
    // left over from the step before.
    object->bVisible = 1;
    user.key = 256;
    EXPECT_FALSE(SkinDrawsUser(user, -1));
    user.key = 2;
    object->dwFlags = 0;
    EXPECT_FALSE(SkinDrawsUser(user, -1));
    object->dwFlags = OBJFLAG_DRAWABLE;
    // The node still points to its object, but an instance without one is refused too.
    instance.m_hObject = nullptr;
    EXPECT_FALSE(SkinDrawsUser(user, -1));
}

// A texture without a detail map and an environment picture draws with the
// pass's plain form when that loaded; one with either keeps the full form,
// whose shaders read them.
TEST(MeshPassEffects, OnlyTexturesWithoutDetailOrEnvironmentTakeThePlainForm)
{
    strTexture plain{}, withDetail{}, withEnvironment{}, withBoth{}, detail{}, environment{};
    withDetail.pDetailMap = &detail;
    withEnvironment.pEnvironment = &environment;
    withBoth.pDetailMap = &detail;
    withBoth.pEnvironment = &environment;
    // Two different numbers, so that the result tells which form was taken. A plain form of -1
    // stands for one that did not load, and then even the plain texture falls back to the full
    // form.
    constexpr int32_t FULL = 4, PLAIN = 9;
    EXPECT_EQ(meshpass::EffectForTexture(plain, FULL, PLAIN), PLAIN);
    EXPECT_EQ(meshpass::EffectForTexture(withDetail, FULL, PLAIN), FULL);
    EXPECT_EQ(meshpass::EffectForTexture(withEnvironment, FULL, PLAIN), FULL);
    EXPECT_EQ(meshpass::EffectForTexture(withBoth, FULL, PLAIN), FULL);
    EXPECT_EQ(meshpass::EffectForTexture(plain, FULL, -1), FULL);
}

} // namespace
