// The field boxes against the plain look-ups (tests/farm/CropRebuildReference):
// points just inside and outside a turned field's edges and corners, at the
// ground and high above it; tilted, moved, far and re-bound fields; the
// fields a window lists; and the crop rebuild with boxes against the plain
// walk over overlapping turned fields at crop level 0 (280 m): the same
// tables, counts and matrices in the same order.
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/farm/CropRebuildReference.h"
#include "tests/farm/FarmTestSupport.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace {

HOBJECT Model(uintptr_t n) { return reinterpret_cast<HOBJECT>(0x10000 + n * 0x100); }

// A varied cell: some missing, untouched, worked, sown with any crop kind
// (0..11) at any stage, some cut.
uint32_t VariedFlags(uint32_t c, uint32_t r, uint32_t seed)
{
    uint32_t h = c * 73856093u ^ r * 19349663u ^ (seed + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    if (h % 11 == 0)
        return 0;
    uint32_t flags = PF_EXISTS;
    switch ((h >> 4) % 4) {
    case 0: break;
    case 1: flags |= PF_PLOUGHED; break;
    case 2: flags |= PF_PLOUGHED | PF_CULTIVATED; break;
    default: flags |= PF_PLOUGHED | PF_CULTIVATED | PF_SOWN; break;
    }
    flags |= ((h >> 8) % 12) << PF_CROP_SHIFT;
    flags |= ((h >> 12) % 8) << PF_STAGE_SHIFT;
    if ((h >> 16) % 5 == 0)
        flags |= PF_CUT;
    return flags;
}

class FieldBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clear();
        SaveMgr.m_bWorldFromSave = 0;
    }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        Engine.DeleteAllObjects();
        farmtest::FreeFieldArrays();
        PlantMgr.ClearFieldDefs();
        for (int i = 0; i < MAX_GRASS; ++i) {
            ResetFieldState(&PlantMgr.m_FieldState[i], nullptr);
            PlantMgr.m_Orchards[i] = strOrchard{};
        }
        PlantMgr.m_dwGrass = 0;
    }

    // Field `field`: the unit square scaled to sizeX x sizeZ about `centre`,
    // turned by yaw about y and tilted by pitch about x, named for binding;
    // its cells cover its world box from the minimum corner.
    HOBJECT AddField(uint32_t field, vm::Float3 centre, float sizeX, float sizeZ, float yaw, float pitch = 0.0f)
    {
        const vm::Float3 scale{sizeX, 1.0f, sizeZ};
        strOrientation o;
        InitOrientation(&o);
        SetOrientationEuler(&o, yaw, pitch, 0.0f);
        HOBJECT mesh = Engine.AddObjectFromFile(OBJECT_MESH, "models\\fields\\field_square.x", 0, 0, &centre, &scale, &o);
        EXPECT_NE(mesh, nullptr);
        if (!mesh)
            return mesh;
        std::snprintf(mesh->szName, sizeof(mesh->szName), "boxfield%02u", field);
        SetSquareBounds(mesh);
        std::snprintf(PlantMgr.m_Grass[field].szMeshes[0], FIELD_NAME_CHARS, "boxfield%02u", field);
        PlantMgr.m_Grass[field].bEnabled = 1;
        const auto columns = static_cast<uint32_t>(std::ceil((mesh->vWorldMax.x - mesh->vWorldMin.x) / 1.3f));
        const auto rows = static_cast<uint32_t>(std::ceil((mesh->vWorldMax.z - mesh->vWorldMin.z) / 1.3f));
        farmtest::GiveFieldCells(field, columns, rows, mesh->vWorldMin.x + 0.65f, centre.y, mesh->vWorldMin.z + 0.65f,
                                 [field](uint32_t c, uint32_t r) { return VariedFlags(c, r, field); });
        return mesh;
    }
    // The square's world box, which a field mesh has (the stand-in meshes
    // are larger boxes).
    static void SetSquareBounds(HOBJECT mesh)
    {
        vm::Float3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (int k = 0; k < 4; ++k) {
            const vm::Float3 local{(k & 1) ? 0.5f : -0.5f, 0.0f, (k & 2) ? 0.5f : -0.5f};
            vm::Float3 world{};
            ObjectLocalToWorld(&local, &world, mesh);
            lo = {std::fmin(lo.x, world.x), std::fmin(lo.y, world.y), std::fmin(lo.z, world.z)};
            hi = {std::fmax(hi.x, world.x), std::fmax(hi.y, world.y), std::fmax(hi.z, world.z)};
        }
        mesh->vWorldMin = lo;
        mesh->vWorldMax = hi;
    }

    // Both look-ups answer at the point as the plain ones do.
    static void ExpectPlainAnswers(const vm::Float3& p)
    {
        SCOPED_TRACE(testing::Message() << "point " << p.x << ", " << p.y << ", " << p.z);
        int32_t boxed = -7, plain = -7;
        EXPECT_EQ(PlantMgr.FindFieldAt(p, &boxed), ReferenceFindFieldAt(PlantMgr, p, &plain));
        EXPECT_EQ(boxed, plain);
        boxed = plain = -7;
        EXPECT_EQ(PlantMgr.FindPlantAt(p, &boxed), ReferenceFindPlantAt(PlantMgr, p, &plain));
        EXPECT_EQ(boxed, plain);
    }

    ScopedStandInMeshes m_Meshes;
};

// A point of the square from local (u, v), moved `out` metres along the
// outward normals of the edges it lies on (u = +-0.5, v = +-0.5): the
// object's local x and z axes on the ground.
vm::Float3 EdgePoint(HOBJECT mesh, float u, float v, float out, float y)
{
    const vm::Float3 local{u, 0.0f, v};
    vm::Float3 p{};
    ObjectLocalToWorld(&local, &p, mesh);
    const float(&m)[4][4] = mesh->mWorld.m;
    const float lx = std::hypot(m[0][0], m[0][2]), lz = std::hypot(m[2][0], m[2][2]);
    float nx = 0.0f, nz = 0.0f;
    if (std::fabs(u) == 0.5f) {
        nx += (u > 0 ? 1.0f : -1.0f) * m[0][0] / lx;
        nz += (u > 0 ? 1.0f : -1.0f) * m[0][2] / lx;
    }
    if (std::fabs(v) == 0.5f) {
        nx += (v > 0 ? 1.0f : -1.0f) * m[2][0] / lz;
        nz += (v > 0 ? 1.0f : -1.0f) * m[2][2] / lz;
    }
    return vm::Float3{p.x + nx * out, y, p.z + nz * out};
}

// Just inside and outside every edge and corner of turned and unturned
// fields, at their ground and 60 m up: the boxed look-ups answer as the
// plain ones, and a few millimetres in or out decide. Near the box's reach
// the plain test's own rounding is a millimetre or two, which the 1 cm the
// box is grown by must cover.
TEST_F(FieldBoxes, EdgesOfTurnedFieldsAnswerAsThePlainTest)
{
    struct Case {
        vm::Float3 centre;
        float sizeX, sizeZ, yaw;
        float decides;   // an offset this large is in or out by hand
    };
    const Case cases[] = {
        {{500.0f, 3.0f, -200.0f}, 100.0f, 60.0f, 0.5f, 0.001f},
        {{15000.0f, 3.0f, 12000.0f}, 100.0f, 60.0f, 0.0f, 0.005f},
        {{-14000.0f, 3.0f, 15500.0f}, 80.0f, 120.0f, 1.1f, 0.005f},
    };
    const float offsets[] = {-0.02f,  -0.005f, -0.003f, -0.002f, -0.001f, -0.0005f, -0.0002f, 0.0f,
                             0.0002f, 0.0005f, 0.001f,  0.002f,  0.003f,  0.005f,   0.009f,   0.02f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field at " << c.centre.x << ", " << c.centre.z);
        Clear();
        HOBJECT mesh = AddField(0, c.centre, c.sizeX, c.sizeZ, c.yaw);
        ASSERT_NE(mesh, nullptr);
        PlantMgr.BindFieldMeshes();
        strFieldBoxView view{};
        ASSERT_TRUE(PlantMgr.ReadFieldBox(0, mesh, &view));
        for (float y : {c.centre.y, c.centre.y + 60.0f}) {
            for (int step = 0; step <= 40; ++step) {
                const float t = -0.5f + 0.025f * static_cast<float>(step);
                for (int edge = 0; edge < 4; ++edge) {
                    const float u = edge == 0 ? -0.5f : edge == 1 ? 0.5f : t;
                    const float v = edge == 2 ? -0.5f : edge == 3 ? 0.5f : t;
                    for (float out : offsets) {
                        const vm::Float3 p = EdgePoint(mesh, u, v, out, y);
                        ExpectPlainAnswers(p);
                        if (std::fabs(out) >= c.decides) {
                            EXPECT_EQ(PlantMgr.FindFieldAt(p, nullptr), out < 0.0f) << u << ", " << v << " by " << out;
                            EXPECT_EQ(PlantMgr.FindPlantAt(p, nullptr) != nullptr, out < 0.0f) << u << ", " << v;
                        }
                    }
                }
            }
        }
    }
}

// Fields without a box keep the plain test: a tilted square (its footprint
// moves with the height), a square beyond the box's reach, a mesh bound
// directly; a moved mesh keeps the plain test until its box is taken again
// at the new place; a height that is not finite.
TEST_F(FieldBoxes, TiltedFarMovedAndReboundFields)
{
    HOBJECT tilted = AddField(0, {0.0f, 0.0f, 0.0f}, 40.0f, 40.0f, 0.3f, 0.2f);
    HOBJECT far = AddField(1, {20000.0f, 0.0f, 100.0f}, 40.0f, 40.0f, 0.3f);
    HOBJECT moved = AddField(2, {100.0f, 0.0f, 0.0f}, 40.0f, 40.0f, -0.7f);
    ASSERT_TRUE(tilted && far && moved);
    PlantMgr.BindFieldMeshes();
    strFieldBoxView view{};
    EXPECT_FALSE(PlantMgr.ReadFieldBox(0, tilted, &view));
    EXPECT_FALSE(PlantMgr.ReadFieldBox(1, far, &view));
    ASSERT_TRUE(PlantMgr.ReadFieldBox(2, moved, &view));
    // The turned square's corners are 20 (cos 0.7 + sin 0.7) = 28.18 m from its centre in x and z.
    EXPECT_NEAR(view.fMinX, 100.0f - 28.180f, 0.02f);
    EXPECT_NEAR(view.fMaxZ, 28.180f, 0.02f);

    auto sweep = [this](float cx, float cz, float half) {
        for (float y : {-5.0f, 0.0f, 40.0f})
            for (float dz = -half; dz <= half; dz += half / 7.0f)
                for (float dx = -half; dx <= half; dx += half / 9.0f)
                    ExpectPlainAnswers({cx + dx, y, cz + dz});
    };
    sweep(0.0f, 0.0f, 40.0f);
    sweep(20000.0f, 100.0f, 40.0f);

    // Moved 60 m along z: the old box no longer holds, the plain test does.
    const vm::Float3 to{100.0f, 0.0f, 60.0f};
    SetObjectPosition(&to, moved, false);
    SetSquareBounds(moved);
    EXPECT_FALSE(PlantMgr.ReadFieldBox(2, moved, &view));
    EXPECT_TRUE(PlantMgr.FindFieldAt({100.0f, 0.0f, 60.0f}, nullptr));
    sweep(100.0f, 30.0f, 60.0f);
    PlantMgr.RefreshFieldBoxes();
    ASSERT_TRUE(PlantMgr.ReadFieldBox(2, moved, &view));
    EXPECT_NEAR(view.fMinZ, 60.0f - 28.180f, 0.02f);
    sweep(100.0f, 30.0f, 60.0f);

    // Field 2 given another mesh directly: its old box is not that mesh's.
    PlantMgr.m_FieldState[2].pFieldMesh = far;
    EXPECT_FALSE(PlantMgr.ReadFieldBox(2, far, &view));
    sweep(20000.0f, 100.0f, 40.0f);
    PlantMgr.RefreshFieldBoxes();
    EXPECT_EQ(PlantMgr.m_FieldState[2].Box.hMesh.load(), nullptr);

    // An infinite height reaches local x and z as not a number: the plain
    // test's answer stands (it may find a cell from the world minimum).
    PlantMgr.m_FieldState[2].pFieldMesh = moved;
    PlantMgr.RefreshFieldBoxes();
    for (float x : {75.0f, 100.0f, 140.0f})
        ExpectPlainAnswers({x, std::numeric_limits<float>::infinity(), 60.0f});
}

// The fields a window lists: those with cells whose box meets it and those
// without a box, in index order; none for a window off every field.
TEST_F(FieldBoxes, FieldsAWindowLists)
{
    AddField(0, {0.0f, 0.0f, 0.0f}, 50.0f, 50.0f, 0.4f);
    AddField(1, {300.0f, 0.0f, 0.0f}, 50.0f, 50.0f, 0.0f);
    AddField(2, {0.0f, 0.0f, 300.0f}, 50.0f, 50.0f, 0.0f, 0.1f);   // tilted: no box
    AddField(3, {-300.0f, 0.0f, 0.0f}, 50.0f, 50.0f, 0.0f);
    PlantMgr.BindFieldMeshes();
    strFieldBoxView fields[MAX_GRASS];

    // x 250..600 meets field 1 (x 275..325) and not field 0 (to 34.4 turned).
    ASSERT_EQ(PlantMgr.ListFieldsMeeting(250.0f, 600.0f, -20.0f, 20.0f, 0.0f, fields), 2u);
    EXPECT_EQ(fields[0].dwField, 1u);
    EXPECT_EQ(fields[0].bBoxed, 1);
    EXPECT_EQ(fields[1].dwField, 2u);
    EXPECT_EQ(fields[1].bBoxed, 0);
    // Field 0's turned corner reaches x = 25 (cos 0.4 + sin 0.4) = 32.76.
    EXPECT_EQ(PlantMgr.ListFieldsMeeting(32.7f, 100.0f, -100.0f, 100.0f, 0.0f, fields), 2u);
    EXPECT_EQ(fields[0].dwField, 0u);
    EXPECT_EQ(PlantMgr.ListFieldsMeeting(32.8f, 100.0f, -100.0f, 100.0f, 0.0f, fields), 1u);

    // Without the tilted field nothing meets a window off the fields.
    delete[] PlantMgr.m_Grass[2].pPlants;
    PlantMgr.m_Grass[2].pPlants = nullptr;
    EXPECT_EQ(PlantMgr.ListFieldsMeeting(1000.0f, 1560.0f, 1000.0f, 1560.0f, 0.0f, fields), 0u);
    // A height that is not finite lists every field with cells, unboxed.
    ASSERT_EQ(PlantMgr.ListFieldsMeeting(1000.0f, 1560.0f, 1000.0f, 1560.0f, NAN, fields), 3u);
    EXPECT_EQ(fields[2].dwField, 3u);
    EXPECT_EQ(fields[2].bBoxed, 0);
}

class CropRebuild : public FieldBoxes {
protected:
    void SetUp() override
    {
        FieldBoxes::SetUp();
        m_Boxed = std::make_unique<EPlantGrassMgr>();
        m_Plain = std::make_unique<EPlantGrassMgr>();
        m_Dsc.random_rotation = 1;
        m_Dsc.random_height = 0.2f;
        m_Dsc.random_position = 0.3f;
        for (EPlantGrassMgr* mgr : {m_Boxed.get(), m_Plain.get()}) {
            for (int c = 0; c < MAX_CROPS; ++c)
                for (int l = 0; l < CROP_LISTS; ++l) {
                    strCropModels& list = mgr->CropTable[c].List(l);
                    list.dwCount = 3;
                    for (uint32_t m = 0; m < 3; ++m) {
                        list.hPrefabs[m] = Model(1000 + 100 * c + 10 * l + m);
                        list.pDscs[m] = &m_Dsc;
                    }
                }
            mgr->m_iCropLevel = 0;   // 280 m
            mgr->m_bLodModels = false;
        }
    }

    // Both rebuilds from the camera; the instances they made.
    uint32_t Compare(const vm::Float3& camera)
    {
        SCOPED_TRACE(testing::Message() << "camera " << camera.x << ", " << camera.y << ", " << camera.z);
        m_Boxed->ClearTables();
        m_Plain->ClearTables();
        m_Boxed->m_vCamera = camera;
        m_Plain->m_vCamera = camera;
        m_Boxed->BuildCropInstances();
        ReferenceBuildCropInstances(*m_Plain);
        uint32_t instances = 0;
        for (int i = 0; i < MAX_GRASS_INSTANCE_TABLES; ++i) {
            const strGrassInstanceTable& a = m_Boxed->m_pTables[i];
            const strGrassInstanceTable& b = m_Plain->m_pTables[i];
            EXPECT_EQ(a.hPrefab, b.hPrefab) << "table " << i;
            EXPECT_EQ(a.dwCount, b.dwCount) << "table " << i;
            if (a.dwCount == b.dwCount && a.dwCount) {
                EXPECT_EQ(std::memcmp(a.Matrices, b.Matrices, a.dwCount * sizeof(vm::Float4x4)), 0) << "table " << i;
            }
            instances += a.dwCount;
        }
        return instances;
    }

    strPlantDsc m_Dsc;
    std::unique_ptr<EPlantGrassMgr> m_Boxed, m_Plain;
};

// Overlapping turned fields, an unturned one, an orchard, a tilted one and
// one out of range, cells at every stage: the boxed rebuild's tables equal
// the plain walk's at crop level 0 wherever the camera stands.
TEST_F(CropRebuild, BoxedWalkGivesThePlainWalksTables)
{
    AddField(0, {0.0f, 0.0f, 0.0f}, 80.0f, 50.0f, 0.52f);
    AddField(1, {30.0f, 0.5f, 10.0f}, 60.0f, 60.0f, -0.87f);    // over field 0
    AddField(2, {-120.0f, 1.0f, 90.0f}, 100.0f, 40.0f, 1.75f);
    AddField(3, {200.0f, 0.0f, -150.0f}, 70.0f, 70.0f, 0.0f);
    AddField(4, {-60.0f, 0.0f, -140.0f}, 50.0f, 50.0f, 0.26f);  // an orchard
    AddField(5, {900.0f, 0.0f, 900.0f}, 50.0f, 50.0f, 0.7f);    // never in range
    AddField(6, {100.0f, 0.0f, 120.0f}, 40.0f, 40.0f, 0.35f, 0.1f);   // tilted
    PlantMgr.m_Orchards[4].bIsOrchard = 1;
    for (uint32_t k = 0; k < PlantMgr.m_Grass[4].dwPlants; k += 3)
        PlantMgr.m_Grass[4].pPlants[k].PlantFlags = PF_EXISTS | (k % 2 ? PF_CUT : 0u) | (PF_GRASS_KIND << PF_CROP_SHIFT);
    PlantMgr.BindFieldMeshes();

    EXPECT_GT(Compare({0.0f, 2.0f, 0.0f}), 1000u);
    EXPECT_GT(Compare({10.3f, 1.7f, -5.9f}), 1000u);
    EXPECT_GT(Compare({150.0f, 30.0f, -40.0f}), 100u);
    EXPECT_GT(Compare({-250.0f, 5.0f, 300.0f}), 0u);      // at the window's edge
    EXPECT_GT(Compare({700.0f, 0.0f, 700.0f}), 0u);       // field 5 alone
    EXPECT_EQ(Compare({2000.0f, 0.0f, -2000.0f}), 0u);    // no field box meets it
}

} // namespace
