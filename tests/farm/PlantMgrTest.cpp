// The plant manager's tables and look-ups: the crop economy and its price
// walk, the record sizes, the field squares and the player's current field.
#include "core/base/Random.h"
#include "core/objects/Object.h"
#include "farm/PlantMgr.h"
#include "player/Player.h"
#include "tests/farm/FarmTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A field square: a unit square scaled to width x depth, turned about y and
// placed at the centre.
struct Square {
    strObject object{};
    Square(float cx, float cz, float width, float depth, float yaw = 0.0f)
    {
        object.bActive = 1;
        object.bVisible = 1;
        object.ObjectType = OBJECT_MESH;
        const vm::Matrix world = vm::MatrixMultiply(
            vm::MatrixMultiply(vm::MatrixScaling(width, 1.0f, depth), vm::MatrixRotationY(yaw)),
            vm::MatrixTranslation(cx, 0.0f, cz));
        vm::StoreFloat4x4(object.mWorld, world);
        vm::StoreFloat4x4(object.mWorldInv, vm::MatrixInverse(world, nullptr));
    }
};

class PlantMgrLookUps : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        for (int i = 0; i < 3; ++i) {
            ResetFieldState(&PlantMgr.m_FieldState[i], nullptr);
            PlantMgr.m_Grass[i].bEnabled = 0;
            PlantMgr.m_Grass[i].bBought = 0;
        }
        PlantMgr.m_dwGrass = 0;
        PlantMgr.m_dwCurrentField = MAX_GRASS;
        Player.m_vPosition = {0.0f, 0.0f, 0.0f};
        Player.m_hObject = nullptr;
        Player.m_bJazda = 0;
    }
    static void Bind(uint32_t field, Square& square)
    {
        PlantMgr.m_FieldState[field].pFieldMesh = &square.object;
        PlantMgr.m_Grass[field].bEnabled = 1;
        if (PlantMgr.m_dwGrass <= field)
            PlantMgr.m_dwGrass = field + 1;
    }
};

} // namespace

TEST(PlantMgrTables, CropEconomyAndRecordSizes)
{
    // The start tables, crop index 0..10: yield, shop price, base price.
    const float yield[] = {12, 15, 11, 16, 8, 4.5f, 6, 8, 40, 80, 30};
    const float shop[] = {500, 400, 450, 610, 850, 680, 650, 360, 200, 310, 310};
    const float base[] = {500, 500, 500, 900, 1100, 760, 460, 420, 450, 370, 80};

    // Seed 7 draws 61, 17422, 15215, 7040, 15521, 6516, 30152, 11794, 27727,
    // 20344: modulo 3 that is +, +, -, -, -, none, -, +, +, + for crops 0..9.
    FixRandomSeed(7);
    const auto mgr = std::make_unique<EPlantMgr>();
    const float walked[] = {1.1f, 1.1f, 0.9f, 0.9f, 0.9f, 1.0f, 0.9f, 1.1f, 1.1f, 1.1f, 1.0f};
    for (int crop = 0; crop < CROP_TABLE_SIZE; ++crop) {
        SCOPED_TRACE(crop);
        EXPECT_FLOAT_EQ(mgr->m_fCropYield[crop], yield[crop]);
        EXPECT_FLOAT_EQ(mgr->m_fCropShopPrice[crop], shop[crop]);
        EXPECT_FLOAT_EQ(mgr->m_fCropBasePrice[crop], base[crop]);
        EXPECT_FLOAT_EQ(mgr->m_fCropPriceFactor[crop], walked[crop]);
    }
    // Many months later every walked factor is within 0.7..1.4; crop 10 never moves.
    for (int month = 0; month < 500; ++month)
        mgr->RandomizeCropPrices();
    ReleaseFixedRandomSeed();
    for (int crop = 0; crop < 10; ++crop) {
        EXPECT_GE(mgr->m_fCropPriceFactor[crop], 0.7f - 1e-6f);
        EXPECT_LE(mgr->m_fCropPriceFactor[crop], 1.4f + 1e-6f);
    }
    EXPECT_FLOAT_EQ(mgr->m_fCropPriceFactor[10], 1.0f);
    EXPECT_EQ(mgr->m_dwGrass.load(), 0u);
    EXPECT_EQ(mgr->m_iGrsVersion, 27);
    EXPECT_EQ(mgr->m_dwCurrentField, static_cast<uint32_t>(MAX_GRASS));

    const farmtest::CFileMark log("!console.txt");
    mgr->LogRecordSizes();
    EXPECT_NE(log.Since().find("sizeof(strPlant) == 20"), std::string::npos);
    EXPECT_NE(log.Since().find("sizeof(strDrzewko) == 44"), std::string::npos);
}

TEST_F(PlantMgrLookUps, SquaresEdgesAndOrder)
{
    Square first(0.0f, 0.0f, 16.0f, 32.0f);   // scales of powers of two: the edges are exact
    Square overlapping(4.0f, 0.0f, 16.0f, 32.0f);
    Square turned(100.0f, 0.0f, 10.0f, 10.0f, vm::PI / 4.0f);
    Bind(0, first);
    Bind(1, overlapping);
    Bind(2, turned);
    struct Case {
        vm::Float3 point;
        bool found;
        int32_t field;
    };
    const Case cases[] = {
        {{8.0f, 3.0f, 0.0f}, true, 0},        // local x exactly 0.5: on the first field
        {{0.0f, 0.0f, -16.0f}, true, 0},      // local z exactly -0.5
        {{10.0f, 0.0f, 0.0f}, true, 1},       // only the second square
        {{3.0f, 0.0f, 9.0f}, true, 0},        // both: the first wins
        {{12.5f, 0.0f, 0.0f}, false, -1},
        {{103.5f, 0.0f, 0.0f}, true, 2},      // inside the turned square's corner reach
        {{105.0f, 0.0f, 5.0f}, false, -1},    // the unturned square's corner
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.z);
        int32_t field = -1;
        EXPECT_EQ(PlantMgr.FindFieldAt(c.point, &field), c.found);
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(PlantMgr.FindFieldAt(c.point, nullptr), c.found);   // the index is optional
    }
    EXPECT_TRUE(PlantMgr.IsPointOnField(1, {3.0f, 0.0f, 9.0f}));
    EXPECT_FALSE(PlantMgr.IsPointOnField(2, {3.0f, 0.0f, 9.0f}));

    // Index 160 touches no record; a field without a mesh, or whose mesh
    // object went away, is skipped by every look-up.
    EXPECT_EQ(PlantMgr.IsFieldBought(MAX_GRASS), 0);
    EXPECT_FALSE(PlantMgr.IsPointOnField(MAX_GRASS, {0.0f, 0.0f, 0.0f}));
    PlantMgr.m_Grass[1].bBought = 1;
    EXPECT_EQ(PlantMgr.IsFieldBought(1), 1);
    PlantMgr.m_FieldState[0].pFieldMesh = nullptr;
    int32_t field = -1;
    EXPECT_TRUE(PlantMgr.FindFieldAt({3.0f, 0.0f, 9.0f}, &field));
    EXPECT_EQ(field, 1);
    overlapping.object.bActive = 0;
    EXPECT_FALSE(PlantMgr.FindFieldAt({3.0f, 0.0f, 9.0f}, nullptr));
    EXPECT_FALSE(PlantMgr.IsPointOnField(1, {3.0f, 0.0f, 9.0f}));
}

TEST_F(PlantMgrLookUps, CurrentFieldOfThePlayer)
{
    Square south(0.0f, -50.0f, 20.0f, 20.0f);
    Square north(0.0f, 50.0f, 20.0f, 20.0f);
    Bind(0, south);
    Bind(1, north);
    strObject hero{};
    hero.bActive = 1;
    vm::StoreFloat4x4(hero.mWorld, vm::MatrixIdentity());   // facing +z
    Player.m_hObject = &hero;

    struct Case {
        vm::Float3 position;
        uint32_t current;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, -50.0f}, 0},
        {{0.0f, 0.0f, 36.0f}, 1},     // 6 m ahead lies on the north field
        {{0.0f, 0.0f, 33.0f}, MAX_GRASS},
        {{0.0f, 0.0f, -66.0f}, 0},    // behind the south field, facing it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position.z);
        Player.m_vPosition = c.position;
        PlantMgr.UpdateCurrentField();
        EXPECT_EQ(PlantMgr.m_dwCurrentField, c.current);
    }
    // A field that is not enabled, or whose square is hidden, is never current.
    Player.m_vPosition = {0.0f, 0.0f, -50.0f};
    PlantMgr.m_Grass[0].bEnabled = 0;
    PlantMgr.UpdateCurrentField();
    EXPECT_EQ(PlantMgr.m_dwCurrentField, static_cast<uint32_t>(MAX_GRASS));
    PlantMgr.m_Grass[0].bEnabled = 1;
    south.object.bVisible = 0;
    PlantMgr.UpdateCurrentField();
    EXPECT_EQ(PlantMgr.m_dwCurrentField, static_cast<uint32_t>(MAX_GRASS));
}
