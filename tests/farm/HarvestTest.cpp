// Cutting and harvest on the main thread: a combine's refusals and warnings,
// its yields into the tank or the silos, the skill rule, the straw outlet,
// mowing only the cells a mower reaches, the field mesh's log lines, and
// registering on the fields.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "bench/PlainHarvest.h"   // the plain walk the harvest is checked against
#include "core/base/Orientation.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "environment/GroundMgr.h"
#include "farm/AnimalMgr.h"
#include "farm/PlantMgr.h"
#include "farm/SiloMgr.h"
#include "farm/TreeDefs.h"
#include "multiplayer/Multi.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "tests/farm/FarmTestSupport.h"
#include "tests/multiplayer/SentRecords.h"
#include "tests/platform/GpuTestDevice.h"
#include "render/device/DeviceGlobals.h"
#include "ui/Menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace physicstest;
using farmtest::Square;

constexpr uint32_t E = PF_EXISTS, SOWN = PF_SOWN, CULT = PF_CULTIVATED, PLOUGHED = PF_PLOUGHED;
constexpr uint32_t Crop(uint32_t index) { return (index + 1) << PF_CROP_SHIFT; }
constexpr uint32_t Stage(uint32_t stage) { return stage << PF_STAGE_SHIFT; }
constexpr uint32_t RIPE_WHEAT = E | SOWN | CULT | PLOUGHED | Crop(0) | Stage(4);
constexpr uint32_t NO_WARNING = 99;

const std::pair<const char*, const char*> kSockets[] = {
    // x, then z (along), then y (up).
    {"models\\h_combine.x", "socket wysyp 0 -3 2\r\n"},
    {"models\\h_mower.x", "socket m0 -1 0 0\r\nsocket m1 1 0 0\r\n"},
};

class Harvest : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        LoadSocketFiles("harvest", std::vector<std::pair<const char*, const char*>>(std::begin(kSockets),
                                                                                     std::end(kSockets)));
        meshes().SetBox("models\\h_combine.x", {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}});
        meshes().SetBox("models\\h_mower.x", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
        meshes().SetBox("models\\h_header.x", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
        m_Month = Env.m_dwMonth;
        m_Rain = Env.m_fRain;
        Env.m_dwMonth = 4;
        Env.m_fRain = 0.0f;
        Menu.m_bOn = 0;
        Panel.m_dwWarning = NO_WARNING;
        farmtest::GiveSilos();
        CAnimalMgr::m_fSilage = 0.0f;
        CAnimalMgr::m_fSilageCapacity = 100.0f;
        PlantMgr.m_dwCutQueue = 0;
        PlantMgr.m_dwToolQueue = 0;
        PlantMgr.m_fFrameTime = 0.25f;
        PlantMgr.m_fMowTimer = 0.0f;
        Player.m_bJazda = 0;
        Player.m_fSpeed = 2.0f;
        std::memset(Player.m_fStatistics, 0, sizeof(Player.m_fStatistics));
    }
    void TearDown() override
    {
        SiloMgr::ReleaseAll();
        for (strField& rec : PlantMgr.m_Grass)
            for (int k = 0; k < MAX_TNACYCH_KOMBAJNOW; ++k) {
                delete[] rec.pCutLists[k];
                rec.pCutLists[k] = nullptr;
                rec.pCombines[k] = nullptr;
            }
        farmtest::FreeFieldArrays();
        for (int f = 0; f < 2; ++f) {
            ResetFieldState(&PlantMgr.m_FieldState[f], nullptr);
            PlantMgr.m_Grass[f] = strField{};
        }
        PlantMgr.m_dwGrass = 0;
        PlantMgr.m_dwCurrentField = MAX_GRASS;
        PlantMgr.m_dwCutQueue = 0;
        PlantMgr.m_dwToolQueue = 0;
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        Player.m_fSpeed = 0.0f;
        Env.m_dwMonth = m_Month;
        Env.m_fRain = m_Rain;
        for (auto& t : m_Trucks)
            if (t && t->hObject)
                t->hObject->hTruck = nullptr;
        PhysicsWorld::TearDown();
    }

    // Field 0: cells from flagsAt on a grid from (0, 0), in a 40 m square,
    // enabled and bought.
    template <typename FlagsAt>
    void MakeField(uint32_t szer, uint32_t wys, FlagsAt flagsAt)
    {
        farmtest::GiveFieldCells(0, szer, wys, 0.0f, 0.0f, 0.0f, flagsAt);
        strField& rec = PlantMgr.m_Grass[0];
        std::snprintf(rec.szMeshes[0], FIELD_NAME_CHARS, "pole0");
        rec.bEnabled = 1;
        rec.iEnabled = 1;
        rec.bBought = 1;
        rec.bySoilClass = 0;
        PlantMgr.m_FieldState[0].pFieldMesh = &m_Square.object;
        PlantMgr.m_dwCurrentField = 0;
    }

    // A machine record on a new object of the mesh file, upright at the place.
    strTruck* Machine(const char* file, vm::Float3 at, const char* name)
    {
        HOBJECT object = Add(file, at);
        std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        strOrientation o;
        InitOrientation(&o);
        Engine.SetObjectTransform(object, &at, &o, false, false);
        auto t = std::make_unique<strTruck>();
        auto d = std::make_unique<strVehicleDsc>();
        t->hObject = object;
        t->pDsc = d.get();
        std::snprintf(t->szName, sizeof(t->szName), "%s", name);
        object->hTruck = t.get();
        m_Trucks.push_back(std::move(t));
        m_Dscs.push_back(std::move(d));
        return m_Trucks.back().get();
    }
    static strVehicleDsc& Dsc(strTruck* t) { return *const_cast<strVehicleDsc*>(t->pDsc); }

    // A working combine (tank of 100) whose bar runs 3 m along x through
    // (0, 0, z), registered on field 0.
    strTruck* Combine(const char* name = "kombajn")
    {
        const float z = 0.0f;
        strTruck* t = Machine("models\\h_combine.x", {0.0f, 0.0f, z - 2.0f}, name);
        t->kombajn = 1;
        t->CmdWorkOn = 1;
        Dsc(t).grain_capacity = 100.0;
        t->WorkLineStart = {-1.5f, 0.0f, z};
        t->WorkLineEnd = {1.5f, 0.0f, z};
        PlantMgr.RegisterCombine(t->hObject);
        return t;
    }
    strTruck* Header(strTruck* combine, bool corn, bool v2, bool v3)
    {
        strTruck* h = Machine("models\\h_header.x", {0.0f, 0.0f, 5.0f}, "heder");
        h->heder = 1;
        Dsc(h).corn = corn ? 1 : 0;
        Dsc(h).heder_V2 = v2 ? 1 : 0;
        Dsc(h).heder_V3 = v3 ? 1 : 0;
        combine->hFrontPartner = h->hObject;
        h->hFrontPartner = combine->hObject;
        return h;
    }
    void Drive(strTruck* t)
    {
        Player.m_bJazda = 1;
        Player.m_hObject = t->hObject;
    }

    Square m_Square{20.0f, 20.0f, 40.0f, 40.0f};
    std::vector<std::unique_ptr<strTruck>> m_Trucks;
    std::vector<std::unique_ptr<strVehicleDsc>> m_Dscs;
    uint32_t m_Month = 0;
    float m_Rain = 0.0f;
};

} // namespace

TEST_F(Harvest, RefusalsWarningsAndYields)
{
    enum class Who { Player, Hired, Other };
    struct Case {
        const char* what;
        uint32_t flags;
        uint32_t warning = NO_WARNING;
        double tank = 0.0;                 // the tank amount gained
        int tankCrop = 0;                  // the tank's crop index after
        int silo = -1;                     // crop index the silos got `siloAmount` of
        float siloAmount = 0.0f;
        Who who = Who::Player;
        bool potatoHarvester = false, potatoesOnly = false, beetsOnly = false;
        int header = 0;                    // 0 none, 1 plain, 2 corn, 3 "heder_V2", 4 "heder_V3"
        int tankBefore = 0;                // crop index held
        double fillBefore = 0.0;
        float rain = 0.0f;
        uint32_t month = 4;
        uint8_t soil = 0;
        float silage = 0.0f;
    };
    // Wheat yields 12, barley 11, corn 15, potatoes 40: y = 0.1 x soil x yield.
    const Case cases[] = {
        {"ripe wheat, ploughed and cultivated", RIPE_WHEAT, NO_WARNING, 1.2},
        {"not ploughed: half", E | CULT | Crop(0) | Stage(4), NO_WARNING, 0.6},
        {"not cultivated: 0.65", E | PLOUGHED | Crop(0) | Stage(4), NO_WARNING, 0.78},
        {"neither", E | Crop(0) | Stage(5), NO_WARNING, 0.39},
        {"fertilised and sprayed: 1.2 each", RIPE_WHEAT | PF_FERTILISED | PF_SPRAYED, NO_WARNING, 1.728},
        {"rain above 0.7", RIPE_WHEAT, NO_WARNING, 0.72, 0, -1, 0, Who::Player, false, false, false, 0, 0, 0, 0.71f},
        {"rain of 0.7 is not above", RIPE_WHEAT, NO_WARNING, 1.2, 0, -1, 0, Who::Player, false, false, false, 0, 0, 0,
         0.7f},
        {"early in the year", RIPE_WHEAT, NO_WARNING, 1.44, 0, -1, 0, Who::Player, false, false, false, 0, 0, 0, 0, 2},
        {"soil class C", RIPE_WHEAT, NO_WARNING, 1.032, 0, -1, 0, Who::Player, false, false, false, 0, 0, 0, 0, 4, 2},
        {"soil class D", RIPE_WHEAT, NO_WARNING, 0.96, 0, -1, 0, Who::Player, false, false, false, 0, 0, 0, 0, 4, 3},
        {"month 3 is no longer early", RIPE_WHEAT, NO_WARNING, 1.2, 0, -1, 0, Who::Player, false, false, false, 0, 0, 0,
         0, 3},
        // A crop index past the table's (10, from a file) yields 0.1 a cell.
        {"crop index 10", E | CULT | PLOUGHED | (11u << 8) | Stage(4), NO_WARNING, 0.01, 10},
        {"a plain header in front: 0.85", RIPE_WHEAT, NO_WARNING, 1.02, 0, -1, 0, Who::Player, false, false, false, 1},
        {"a V2 header: 0.92", RIPE_WHEAT, NO_WARNING, 1.104, 0, -1, 0, Who::Player, false, false, false, 3},
        {"a V3 header: whole", RIPE_WHEAT, NO_WARNING, 1.2, 0, -1, 0, Who::Player, false, false, false, 4},
        {"an empty tank takes barley", E | CULT | PLOUGHED | Crop(2) | Stage(3), NO_WARNING, 1.1, 2, -1, 0, Who::Player,
         false, false, false, 0, 0, 0.009},
        {"a tank of wheat refuses barley", E | CULT | PLOUGHED | Crop(2) | Stage(3), 0, 0.0, 0, -1, 0, Who::Player,
         false, false, false, 0, 0, 0.01},
        {"a hired machine takes it: the tank's yield to the barley silo", E | CULT | PLOUGHED | Crop(2) | Stage(3),
         NO_WARNING, 0.0, 0, 2, 1.2f, Who::Hired, false, false, false, 0, 0, 0.5},
        {"a machine nobody works for loses it", RIPE_WHEAT, NO_WARNING, 0.0, 0, -1, 0, Who::Other},
        {"not ripe", E | Crop(0) | Stage(2), 6},
        {"withered", E | Crop(0) | Stage(7), 7},
        {"stage 6 is still taken", E | Crop(0) | Stage(6), NO_WARNING, 0.39},
        {"a corn header on wheat", RIPE_WHEAT, 9, 0.0, 0, -1, 0, Who::Player, false, false, false, 2},
        {"corn without a corn header", E | CULT | PLOUGHED | Crop(1) | Stage(4), 8, 0.0, 1},
        {"corn with a corn header (no V2 or V3: 0.85)", E | CULT | PLOUGHED | Crop(1) | Stage(4), NO_WARNING, 1.275, 1,
         -1, 0, Who::Player,
         false, false, false, 2},
        {"a hired machine cuts corn without a corn header: silo and silage", E | CULT | PLOUGHED | Crop(1) | Stage(4),
         NO_WARNING, 0.0, 1, 1, 1.5f, Who::Hired, false, false, false, 0, 0, 0, 0, 4, 0, 3.0f},
        {"grass on a combine", E | Crop(7) | Stage(4), 18, 0.0, 7},
        {"withered grass goes silently", E | Crop(7) | Stage(7), NO_WARNING, 0.0, 7},
        {"potatoes on a combine", E | Crop(8) | Stage(4), 18, 0.0, 8},
        {"potatoes on a potato harvester, rain or not", E | CULT | PLOUGHED | Crop(8) | Stage(4), NO_WARNING, 4.0, 8,
         -1, 0, Who::Player, true, false, false, 0, 0, 0, 0.9f},
        {"beets on a potatoes-only harvester", E | Crop(9) | Stage(4), 22, 0.0, 9, -1, 0, Who::Player, true, true},
        {"potatoes on a beets-only harvester", E | Crop(8) | Stage(4), 23, 0.0, 8, -1, 0, Who::Player, true, false,
         true},
        {"wheat on a potato harvester", RIPE_WHEAT, 21, 0.0, 0, -1, 0, Who::Player, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeField(1, 1, [&](uint32_t, uint32_t) { return c.flags; });
        PlantMgr.m_Grass[0].bySoilClass = c.soil;
        Env.m_fRain = c.rain;
        Env.m_dwMonth = c.month;
        Panel.m_dwWarning = NO_WARNING;
        farmtest::GiveSilos();
        CAnimalMgr::m_fSilage = 0.0f;
        PlantMgr.m_dwCutQueue = 0;
        PlantMgr.m_dwToolQueue = 0;
        strTruck* t = Combine();
        if (c.potatoHarvester) {
            t->kombajn = 0;
            t->potatoes_harvester = 1;
            Dsc(t).potatoes_only = c.potatoesOnly;
            Dsc(t).beets_only = c.beetsOnly;
            PlantMgr.RegisterCombine(t->hObject);
        }
        if (c.header)
            Header(t, c.header == 2, c.header == 3, c.header == 4);
        t->iCargoKind = c.tankBefore;
        t->CargoFill = c.fillBefore;
        t->StrawOutletTimer = 4.0f;   // the outlet waits for straw
        t->CargoMass = 0.0;
        if (c.who == Who::Player)
            Drive(t);
        else
            Player.m_bJazda = 0;
        // A hired worker's combine: the object's AI byte and the vehicle's freeze-log byte.
        t->hObject->bAIVehicle = c.who == Who::Hired ? 1 : 0;
        t->bFreezeLog = c.who == Who::Hired ? 1 : 0;

        PlantMgr.UpdateCombines();

        const uint32_t flags = PlantFlagsOf(PlantMgr.m_Grass[0].pPlants[0]);
        EXPECT_TRUE(flags & PF_CUT) << "cut whatever follows";
        EXPECT_EQ(Panel.m_dwWarning, c.warning);
        EXPECT_NEAR(t->CargoMass, c.tank, 1e-5);
        EXPECT_EQ(t->iCargoKind, c.tankCrop);
        const bool taken = c.warning == NO_WARNING && StageOf(c.flags) != 7;   // withered grass: silent
        if (taken) {
            EXPECT_EQ(flags & (SOWN | CULT | PLOUGHED | PF_FERTILISED | PF_SPRAYED), 0u) << "cleared at once";
            ASSERT_EQ(PlantMgr.m_dwToolQueue, 1u);
            EXPECT_EQ(PlantMgr.m_ToolQueue[0].WorkKind, WK_CLEAR);
            EXPECT_EQ(PlantMgr.m_ToolQueue[0].bNotify, 0);
            EXPECT_FLOAT_EQ(PlantMgr.m_ToolQueue[0].vA.x, -1.5f);
            EXPECT_FLOAT_EQ(PlantMgr.m_ToolQueue[0].vB.x, 1.5f);
            // Tank 100: the share of a grain tank is 1.2 x amount / 100.
            const double share = c.potatoHarvester ? c.tank / 100.0 : 1.2 * c.tank / 100.0;
            EXPECT_NEAR(t->CargoFill, share, 1e-6);
            EXPECT_DOUBLE_EQ(t->StrawAmount, c.potatoHarvester ? 0.0 : 0.25);
        } else {
            EXPECT_EQ(PlantMgr.m_dwToolQueue, 0u);
            EXPECT_DOUBLE_EQ(t->StrawAmount, 0.0);
        }
        EXPECT_GE(PlantMgr.m_dwCutQueue, 1u);
        EXPECT_EQ(PlantMgr.m_CutQueue[0].iCell, 0);
        EXPECT_EQ(PlantMgr.m_CutQueue[0].bClearCrop, CropKindOf(c.flags) >= PF_GRASS_KIND ? 1 : 0);
        for (int kind = 0; kind < SILO_GOODS; ++kind)
            EXPECT_NEAR(farmtest::Stored(kind), kind == c.silo ? c.siloAmount : 0.0f, 1e-5f) << kind;
        EXPECT_NEAR(CAnimalMgr::m_fSilage, c.silage, 1e-5f);
        PlantMgr.UnregisterCombine(t->hObject);
        farmtest::FreeFieldArrays();
    }
}

TEST_F(Harvest, TankCapsReversingAndNoCapacity)
{
    MakeField(1, 1, [](uint32_t, uint32_t) { return RIPE_WHEAT; });
    strTruck* t = Combine();
    Drive(t);

    // Reversing: nothing is cut.
    Player.m_fSpeed = -0.5f;
    PlantMgr.UpdateCombines();
    EXPECT_FALSE(PlantFlagsOf(PlantMgr.m_Grass[0].pPlants[0]) & PF_CUT);
    EXPECT_EQ(PlantMgr.m_dwCutQueue, 0u);

    // A raised header, or one switched off: neither.
    Player.m_fSpeed = 1.0f;
    t->CmdLowerOn = 1;
    PlantMgr.UpdateCombines();
    t->CmdLowerOn = 0;
    t->CmdWorkOn = 0;
    PlantMgr.UpdateCombines();
    EXPECT_EQ(PlantMgr.m_dwCutQueue, 0u);

    // Nearly full: capped at the capacity, the share 1.2.
    t->CmdWorkOn = 1;
    t->CargoMass = 99.5;
    t->CargoFill = 0.995 * 1.2;
    PlantMgr.UpdateCombines();
    EXPECT_DOUBLE_EQ(t->CargoMass, 100.0);
    EXPECT_DOUBLE_EQ(t->CargoFill, 1.2);

    // No capacity: nothing kept and a share of 0, not a NaN.
    farmtest::FreeFieldArrays();
    MakeField(1, 1, [](uint32_t, uint32_t) { return RIPE_WHEAT; });
    Dsc(t).grain_capacity = 0.0;
    t->CargoMass = 0.0;
    t->CargoFill = 0.0;
    PlantMgr.UpdateCombines();
    EXPECT_TRUE(PlantFlagsOf(PlantMgr.m_Grass[0].pPlants[0]) & PF_CUT);
    EXPECT_DOUBLE_EQ(t->CargoMass, 0.0);
    EXPECT_DOUBLE_EQ(t->CargoFill, 0.0);
}

// In a multiplayer game a combine cuts in one world: where its driver is.
// Driven by another player (guest A) it cuts nothing here and sends nothing,
// host or guest; driven here, or by a hired worker of this world, it cuts
// and sends the cleared cells (514).
TEST_F(Harvest, ACombineCutsOnlyInTheWorldOfItsDriver)
{
    enum Driver { GUEST_A, HERE, HIRED };
    const struct {
        const char* name;
        bool host;
        Driver driver;
        bool works;
    } cases[] = {
        {"guest, driven by guest A", false, GUEST_A, false},
        {"host, driven by guest A", true, GUEST_A, false},
        {"guest, driven here", false, HERE, true},
        {"guest, a hired worker's", false, HIRED, true},
    };
    strTruck* t = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        farmtest::FreeFieldArrays();
        MakeField(1, 1, [](uint32_t, uint32_t) { return RIPE_WHEAT; });
        if (!t) {
            t = Combine();
            Dsc(t).player_can_drive = 1;
        }
        PlantMgr.m_dwToolQueue = 0;
        multitest::SentRecords sent;
        Multi.m_bHost = c.host ? 1 : 0;
        Player.m_bJazda = 0;
        t->hObject->bPlayerInside = c.driver == GUEST_A ? 1 : 0;
        t->hObject->bAIVehicle = c.driver == HIRED ? 1 : 0;
        t->bFreezeLog = c.driver == HIRED ? 1 : 0;
        if (c.driver == HERE)
            Drive(t);
        PlantMgr.UpdateCombines();
        EXPECT_EQ((PlantFlagsOf(PlantMgr.m_Grass[0].pPlants[0]) & PF_CUT) != 0, c.works);
        EXPECT_EQ(PlantMgr.m_dwToolQueue, c.works ? 1u : 0u);
        const std::vector<multitest::SentRecord> work = sent.OfType(514);
        t->hObject->bAIVehicle = 0;
        t->bFreezeLog = 0;
        ASSERT_EQ(work.size(), c.works ? 1u : 0u);
        if (c.works) {
            EXPECT_EQ(work[0].Byte(4), WK_CLEAR);
            EXPECT_FLOAT_EQ(work[0].F32(6), -1.5f);
            EXPECT_FLOAT_EQ(work[0].F32(18), 1.5f);
        }
    }
    t->hObject->bPlayerInside = 0;
}

TEST_F(Harvest, SkillRule)
{
    struct Case {
        const char* what;
        float before, amount, speed;
        bool menu;
        float after;
        bool notice;
    };
    const Case cases[] = {
        {"a menu open: nothing", 10.0f, 1.0f, 2.0f, true, 10.0f, false},
        {"0.09 m/s: nothing", 10.0f, 1.0f, 0.09f, false, 10.0f, false},
        {"0.1 m/s backwards grows", 10.0f, 1.0f, -0.1f, false, 10.9f, false},
        {"into the next whole number: the notice", 5.5f, 1.0f, 1.0f, false, 6.445f, true},
        {"below 0 grows at the full rate", -3.0f, 0.5f, 1.0f, false, -2.5f, true},
        {"high skills grow at least 0.05 of the amount", 99.0f, 1.0f, 1.0f, false, 99.05f, false},
        {"100 stays 100", 100.0f, 1.0f, 1.0f, false, 100.0f, false},
        {"above 100 is set to 100", 150.0f, 1.0f, 1.0f, false, 100.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player.m_fStatistics[4] = c.before;
        Player.m_fSpeed = c.speed;
        Menu.m_bOn = c.menu ? 1 : 0;
        Panel.m_bWorkNotice = 0;
        Panel.m_fWorkNoticeTime = 0.0f;
        Panel.m_dwWorkNotice = 0;
        Player.GrowSkill(4, c.amount);
        EXPECT_NEAR(Player.m_fStatistics[4], c.after, 1e-4f);
        EXPECT_EQ(Panel.m_bWorkNotice, c.notice ? 1 : 0);
        EXPECT_EQ(Panel.m_dwWorkNotice, c.notice ? 4u : 0u);
        EXPECT_FLOAT_EQ(Panel.m_fWorkNoticeTime, c.notice ? 5.0f : 0.0f);
    }
    Menu.m_bOn = 0;

    // Harvesting for the player grows skill 4 by 0.0002 a cut cell (here at
    // skill 50: half of it).
    MakeField(1, 1, [](uint32_t, uint32_t) { return RIPE_WHEAT; });
    Player.m_fStatistics[4] = 50.0f;
    Player.m_fSpeed = 1.0f;
    Drive(Combine());
    PlantMgr.UpdateCombines();
    EXPECT_NEAR(Player.m_fStatistics[4], 50.0001f, 5e-6f);
}

TEST_F(Harvest, StrawOutlet)
{
    MakeField(1, 1, [](uint32_t, uint32_t) { return E; });
    strTruck* t = Combine();
    const uint32_t slot = 0;
    ASSERT_EQ(PlantMgr.m_Grass[0].pCombines[slot], t->hObject);
    PlantMgr.m_fFrameTime = 0.25f;
    const auto frame = [&] {
        t->bStrawDone = 0;
        PlantMgr.UpdateCombineStraw(0, slot);
    };

    // No straw: the outlet waits 4 s.
    frame();
    EXPECT_FLOAT_EQ(t->StrawOutletTimer, 4.0f);
    // Below 1 it keeps waiting.
    t->StrawAmount = 0.75;
    frame();
    EXPECT_FLOAT_EQ(t->StrawOutletTimer, 4.0f);
    // From 1 the 4 s run down; straw done this frame is not done again.
    t->StrawAmount = 1.25;
    for (int i = 0; i < 15; ++i)
        frame();
    PlantMgr.UpdateCombineStraw(0, slot);
    EXPECT_FLOAT_EQ(t->StrawOutletTimer, 0.25f);
    EXPECT_DOUBLE_EQ(t->StrawAmount, 1.25);
    // Then 0.5 every 0.4 s: at once, then every second frame of 0.25 s.
    const double expected[] = {0.75, 0.75, 0.25, 0.25, 0.0};
    for (size_t i = 0; i < std::size(expected); ++i) {
        frame();
        EXPECT_DOUBLE_EQ(t->StrawAmount, expected[i]);
        if (i == 0) {
            EXPECT_FLOAT_EQ(t->StrawDropTimer, 0.4f) << "the next drop 0.4 s on";
        }
    }
    // Below 0: 0, and the outlet waits 4 s again.
    EXPECT_FLOAT_EQ(t->StrawOutletTimer, 4.0f);
    // More than 3 is cut to 3 before the drop.
    t->StrawAmount = 5.0;
    t->StrawOutletTimer = 0.0f;
    t->StrawDropTimer = 0.0f;
    frame();
    EXPECT_DOUBLE_EQ(t->StrawAmount, 2.5);

    // A header with "kombajn_id" 4 takes no straw.
    strTruck* h = Header(t, false, false, false);
    Dsc(h).kombajn_id = 4;
    t->StrawAmount = 2.0;
    t->StrawOutletTimer = 0.0f;
    t->StrawDropTimer = 0.0f;
    frame();
    EXPECT_DOUBLE_EQ(t->StrawAmount, 2.0);
}

// The straw windrow is a ground decal, whose table needs the device.
class StrawWindrows : public tvtest::GpuDeviceFixture {
protected:
    void SetUp() override
    {
        GpuDeviceFixture::SetUp();
        g_pDevice = s_device;
        pImmediateContext = m_ctx;
        InstallMeshMgr(&m_Meshes);
        Physics.Create();
        g_PGroundMgr.Clear();
        g_PGroundMgr.Init();
    }
    void TearDown() override
    {
        g_PGroundMgr.Release();
        for (int k = 0; k < MAX_TNACYCH_KOMBAJNOW; ++k) {
            delete[] PlantMgr.m_Grass[0].pCutLists[k];
            PlantMgr.m_Grass[0].pCutLists[k] = nullptr;
        }
        farmtest::FreeFieldArrays();
        PlantMgr.m_Grass[0] = strField{};
        if (m_hCombine)
            m_hCombine->hTruck = nullptr;
        Engine.DeleteAllObjects();
        Physics.Delete();
        InstallMeshMgr(nullptr);
        g_pDevice = nullptr;
        pImmediateContext = nullptr;
        GpuDeviceFixture::TearDown();
    }
    BoxMeshMgr m_Meshes;
    HOBJECT m_hCombine = nullptr;
};

TEST_F(StrawWindrows, ForWheatAndBarleyOnly)
{
    plat::CreateFolder("scripts\\mesh_sockets");
    testsupport::WriteWholeFile(plat::NativePath("scripts\\mesh_sockets\\straw_0.txt"),
                                "mesh_filename models\\h_combine.x\r\nsocket wysyp 0 -3 2\r\n");
    MeshSocketsMgr::LoadAll();
    m_Meshes.SetBox("models\\h_combine.x", {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}});
    m_Meshes.SetBox("ground.x", {{-50.0f, -1.0f, -50.0f}, {50.0f, 0.0f, 50.0f}});
    strObjectParams params;
    params.iFlags = 5;
    std::snprintf(params.szFileName, sizeof(params.szFileName), "ground.x");
    Physics.AddTriMeshBody(Engine.AddObject(&params));
    params.iFlags = 1;
    params.vPosition = {0.0f, 0.0f, -2.0f};
    std::snprintf(params.szFileName, sizeof(params.szFileName), "models\\h_combine.x");
    m_hCombine = Engine.AddObject(&params);
    ASSERT_NE(m_hCombine, nullptr);
    strTruck t;
    strVehicleDsc d{};
    t.pDsc = &d;
    t.kombajn = 1;
    t.hObject = m_hCombine;
    m_hCombine->hTruck = &t;
    PlantMgr.m_Grass[0].pCombines[0] = m_hCombine;
    PlantMgr.m_fFrameTime = 0.25f;

    for (int crop = 0; crop < 4; ++crop) {
        SCOPED_TRACE(crop);
        const uint32_t before = g_PGroundMgr.EffectCount(0);
        t.iCargoKind = crop;
        t.StrawAmount = 2.0;
        t.StrawOutletTimer = 0.0f;
        t.StrawDropTimer = 0.0f;
        t.bStrawDone = 0;
        PlantMgr.UpdateCombineStraw(0, 0);
        EXPECT_DOUBLE_EQ(t.StrawAmount, 1.5);
        ASSERT_EQ(g_PGroundMgr.EffectCount(0), before + (crop == 0 || crop == 2 ? 1u : 0u));
        if (crop == 0) {
            // On the ground under the outlet (the decal lifted by its kind's 0.4).
            const strGroundEffect& decal = g_PGroundMgr.Effects(0)[0];
            EXPECT_NEAR(decal.vCenter.y, 0.4f, 0.05f);
        }
    }
    PlantMgr.m_Grass[0].pCombines[0] = nullptr;
}

TEST_F(Harvest, MowingCutsAndWarnsOnlyForTheCellsItReaches)
{
    // A 10 x 10 field of short wheat; the mower's two effect sockets 1 m to
    // either side of its object at (6.5, 0, 6.5).
    MakeField(10, 10, [](uint32_t, uint32_t) { return E | Crop(0) | Stage(1); });
    strTruck* tractor = Machine("models\\h_combine.x", {6.5f, 0.0f, 2.0f}, "traktor");
    tractor->traktor = 1;
    tractor->LiftState[0] = LIFT_LOWERED;
    strTruck* mower = Machine("models\\h_mower.x", {6.5f, 0.0f, 6.5f}, "kosiarka");
    mower->kosiarka = 1;
    mower->CmdWorkOn = 1;
    Dsc(mower).dwWorkingFX = 2;
    std::snprintf(Dsc(mower).working_FX[0].name, DSC_SOCKET, "afx_koszenie");
    std::snprintf(Dsc(mower).working_FX[0].socket, DSC_SOCKET, "m0");
    std::snprintf(Dsc(mower).working_FX[1].name, DSC_SOCKET, "afx_koszenie");
    std::snprintf(Dsc(mower).working_FX[1].socket, DSC_SOCKET, "m1");
    tractor->hRearPartner = mower->hObject;
    Drive(tractor);
    Player.m_fSpeed = 1.0f;
    PlantMgr.m_fFrameTime = 0.05f;

    // The first call only runs the timer up to 0.05 s.
    PlantMgr.CutWithRearMachine();
    EXPECT_EQ(PlantMgr.m_dwCutQueue, 0u);
    PlantMgr.CutWithRearMachine();

    // Sockets at (5.5, 6.5) and (7.5, 6.5), reach 1.3.
    uint32_t cut = 0;
    const strField& rec = PlantMgr.m_Grass[0];
    for (uint32_t i = 0; i < rec.dwPlants; ++i) {
        const strPlant& p = rec.pPlants[i];
        const bool near = std::hypot(p.fX - 5.5f, p.fZ - 6.5f) <= 1.3f || std::hypot(p.fX - 7.5f, p.fZ - 6.5f) <= 1.3f;
        EXPECT_EQ((PlantFlagsOf(p) & PF_CUT) != 0, near) << i;
        cut += near ? 1u : 0u;
    }
    // Row z = 6.5: x = 5.2 (0.3 from the first), 6.5 (1.0) and 7.8 (0.3 from
    // the second); the nearest others, (5.2, 5.2) and the like, lie 1.33 away.
    EXPECT_EQ(cut, 3u);
    EXPECT_EQ(PlantMgr.m_dwCutQueue, cut);
    EXPECT_EQ(Panel.m_dwWarning, 20u);   // short: raised last for a cut cell
    // Skill 4 grew once per cut cell, at the full rate from 0.
    EXPECT_NEAR(Player.m_fStatistics[4], 0.0002f * static_cast<float>(cut), 1e-6f);

    // Nothing in reach any more: no warning, no skill, though uncut crop
    // stands everywhere else on the field.
    Panel.m_dwWarning = NO_WARNING;
    const float skill = Player.m_fStatistics[4];
    PlantMgr.CutWithRearMachine();
    PlantMgr.CutWithRearMachine();
    EXPECT_EQ(Panel.m_dwWarning, NO_WARNING);
    EXPECT_FLOAT_EQ(Player.m_fStatistics[4], skill);
    EXPECT_EQ(PlantMgr.m_dwCutQueue, cut);
}

TEST_F(Harvest, MowersReachTheirOwnDistanceFromEachEffectSocket)
{
    // Sockets at (5.2, 5.25) and (7.2, 5.25): cells lie 1.25, 1.35, 1.387
    // and 1.433 from them, about the edges of 1.3 and 1.4.
    struct Case {
        const char* what;
        bool self;       // the player's vehicle itself, else hitched behind a tractor
        float reach;
    };
    const Case cases[] = {{"a rear mower", false, 1.3f}, {"a self-propelled mower", true, 1.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeField(10, 10, [](uint32_t, uint32_t) { return E | Crop(0) | Stage(1); });
        strTruck* mower = Machine("models\\h_mower.x", {6.2f, 0.0f, 5.25f}, "kosiarka");
        mower->kosiarka = 1;
        mower->CmdWorkOn = 1;
        Dsc(mower).dwWorkingFX = 2;
        std::snprintf(Dsc(mower).working_FX[0].name, DSC_SOCKET, "afx_koszenie");
        std::snprintf(Dsc(mower).working_FX[0].socket, DSC_SOCKET, "m0");
        std::snprintf(Dsc(mower).working_FX[1].name, DSC_SOCKET, "afx_koszenie");
        std::snprintf(Dsc(mower).working_FX[1].socket, DSC_SOCKET, "m1");
        if (c.self) {
            Drive(mower);
        } else {
            strTruck* tractor = Machine("models\\h_combine.x", {6.2f, 0.0f, 0.0f}, "traktor");
            tractor->traktor = 1;
            tractor->LiftState[0] = LIFT_LOWERED;
            tractor->hRearPartner = mower->hObject;
            Drive(tractor);
        }
        Player.m_fSpeed = 1.0f;
        PlantMgr.m_fFrameTime = 0.05f;
        for (int frame = 0; frame < 2; ++frame)
            c.self ? PlantMgr.CutWithVehicle() : PlantMgr.CutWithRearMachine();
        const strField& rec = PlantMgr.m_Grass[0];
        for (uint32_t i = 0; i < rec.dwPlants; ++i) {
            const strPlant& p = rec.pPlants[i];
            const bool near = std::hypot(p.fX - 5.2f, p.fZ - 5.25f) <= c.reach ||
                              std::hypot(p.fX - 7.2f, p.fZ - 5.25f) <= c.reach;
            EXPECT_EQ((PlantFlagsOf(p) & PF_CUT) != 0, near) << p.fX << "," << p.fZ;
        }
    }
}

TEST_F(Harvest, MissingOrNonMeshFieldObjectIsLogged)
{
    MakeField(1, 1, [](uint32_t, uint32_t) { return RIPE_WHEAT; });
    strTruck* t = Combine();
    Drive(t);
    PlantMgr.m_FieldState[0].pFieldMesh = nullptr;
    PlantMgr.UpdateCombines();
    EXPECT_TRUE(Logged("Error - WypelnijScinalne nie znalazla mesha pola pole0"));
    EXPECT_FALSE(PlantFlagsOf(PlantMgr.m_Grass[0].pPlants[0]) & PF_CUT);

    m_Square.object.ObjectType = 2;
    PlantMgr.m_FieldState[0].pFieldMesh = &m_Square.object;
    PlantMgr.UpdateCombines();
    EXPECT_TRUE(Logged("Error - pole pole0 nie jest meshem!"));
    EXPECT_FALSE(PlantFlagsOf(PlantMgr.m_Grass[0].pPlants[0]) & PF_CUT);
    m_Square.object.ObjectType = OBJECT_MESH;
}

TEST_F(Harvest, RegisteringOnTheFields)
{
    MakeField(1, 1, [](uint32_t, uint32_t) { return RIPE_WHEAT; });
    // Field 1 neither bought nor workable: not registered there.
    farmtest::GiveFieldCells(1, 1, 1, 50.0f, 0.0f, 0.0f, [](uint32_t, uint32_t) { return RIPE_WHEAT; });
    PlantMgr.m_Grass[1].bEnabled = 1;
    PlantMgr.m_Grass[1].iEnabled = 1;
    strTruck* first = Combine("first");
    EXPECT_TRUE(Logged("Rejestruje first w polu 0"));
    EXPECT_EQ(PlantMgr.m_Grass[1].pCombines[0], nullptr);
    ASSERT_NE(PlantMgr.m_Grass[0].pCutLists[0], nullptr);
    EXPECT_EQ(PlantMgr.m_Grass[0].pCutLists[0][511], -1);
    // Twice: nothing more.
    PlantMgr.RegisterCombine(first->hObject);
    EXPECT_EQ(CountLogged("Rejestruje first w polu 0"), 1);
    // Seven more fill field 0.
    const char* names[] = {"k1", "k2", "k3", "k4", "k5", "k6", "k7"};
    for (const char* name : names)
        Combine(name);
    // Workable makes field 1 count.
    PlantMgr.m_FieldState[1].bWorkAllowed = 1;
    PlantMgr.RegisterCombine(first->hObject);
    EXPECT_TRUE(Logged("Rejestruje first w polu 1"));
    // A ninth overflows on field 0 and is registered on no later field.
    strTruck* ninth = Combine("ninth");
    EXPECT_TRUE(Logged("MAX_TNACYCH_KOMBAJNOW overflow for field #0"));
    EXPECT_FALSE(Logged("Rejestruje ninth w polu 1"));
    EXPECT_EQ(std::count(std::begin(PlantMgr.m_Grass[1].pCombines), std::end(PlantMgr.m_Grass[1].pCombines),
                         ninth->hObject),
              0);
    // Leaving frees every slot and list it had.
    PlantMgr.UnregisterCombine(first->hObject);
    EXPECT_TRUE(Logged("Wyrejestrowuje first z pola 0"));
    EXPECT_TRUE(Logged("Wyrejestrowuje first z pola 1"));
    EXPECT_EQ(PlantMgr.m_Grass[0].pCombines[0], nullptr);
    EXPECT_EQ(PlantMgr.m_Grass[0].pCutLists[0], nullptr);
    EXPECT_EQ(PlantMgr.m_Grass[1].pCombines[0], nullptr);
}

TEST_F(Harvest, CutListFromTheGridWindowEqualsTheWholeField)
{
    // Cells off their grid places by up to 0.3 m, crops, cuts and tags at
    // random; the bar at random places and lengths: the cut list is the one
    // a walk over every cell in index order gives.
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7FFFu;
    };
    MakeField(30, 24, [&](uint32_t, uint32_t) {
        const uint32_t r = next();
        return (r % 7 ? PF_EXISTS : 0u) | (r % 5 ? Crop(r % 10) : 0u) | (r % 11 ? 0u : PF_CUT) | Stage(4);
    });
    strField& rec = PlantMgr.m_Grass[0];
    for (uint32_t i = 0; i < rec.dwPlants; ++i) {
        rec.pPlants[i].fX += (static_cast<float>(next() % 601) - 300.0f) * 0.001f;
        rec.pPlants[i].fZ += (static_cast<float>(next() % 601) - 300.0f) * 0.001f;
        rec.pPlants[i].iCellTag = next() % 13 ? 0 : -1;
    }
    strTruck* t = Combine();
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const float cx = static_cast<float>(next() % 500) * 0.1f - 5.0f;
        const float cz = static_cast<float>(next() % 400) * 0.1f - 5.0f;
        const float half = 0.5f + static_cast<float>(next() % 60) * 0.1f;
        const float angle = static_cast<float>(next() % 628) * 0.01f;
        t->WorkLineStart = {cx - half * std::cos(angle), 0.0f, cz - half * std::sin(angle)};
        t->WorkLineEnd = {cx + half * std::cos(angle), 0.0f, cz + half * std::sin(angle)};
        std::fill_n(rec.pCutLists[0], MAX_CIETYCH_ROSLIN, -1);
        PlantMgr.WypelnijScinalne(0, 0);

        std::vector<int32_t> expected;
        const vm::Float3 a = t->WorkLineStart, b = t->WorkLineEnd;
        const float reach = 0.7f * std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
        const bool on = [&] {
            const vm::Float3 mid{(a.x + b.x) * 0.5f, 0.0f, (a.z + b.z) * 0.5f + 4.0f};
            return PlantMgr.IsPointOnField(0, a) || PlantMgr.IsPointOnField(0, b) || PlantMgr.IsPointOnField(0, mid);
        }();
        for (uint32_t i = 0; on && i < rec.dwPlants && expected.size() < MAX_CIETYCH_ROSLIN; ++i) {
            const strPlant& p = rec.pPlants[i];
            const uint32_t f = PlantFlagsOf(p);
            if ((f & PF_EXISTS) && CropKindOf(f) && !(f & PF_CUT) && p.iCellTag != -1 &&
                (std::hypot(p.fX - a.x, p.fZ - a.z) < reach || std::hypot(p.fX - b.x, p.fZ - b.z) < reach))
                expected.push_back(static_cast<int32_t>(i));
        }
        std::vector<int32_t> got(rec.pCutLists[0], rec.pCutLists[0] + PlantMgr.m_CutListFill[0][0]);
        EXPECT_EQ(got, expected);
    }
}

TEST_F(Harvest, DistancesAtTheEdgeOfReachAreDecidedAsHypotDoes)
{
    // The bar from (-1.5, 0, 0) to (1.5, 0, 0): its first sample at x = -1.25,
    // the cut list's reach 0.7 x 3 m. Cells whose distance hypot rounds onto
    // the reach while their squares lie just beyond or just within it.
    MakeField(4, 1, [](uint32_t, uint32_t) { return RIPE_WHEAT; });
    strTruck* t = Combine();
    strField& rec = PlantMgr.m_Grass[0];
    const auto place = [&rec](uint32_t i, float x, float z) {
        rec.pPlants[i].fX = x;
        rec.pPlants[i].fZ = z;
    };
    const float sx = -1.25f;
    place(0, sx + 1e-4f, 0.8f);                            // a hair beyond 0.8: hypot gives 0.8, cut
    place(1, sx, std::nextafter(0.8f, 1.0f));              // a float beyond: not cut
    place(2, sx, 0.8f);                                    // exactly 0.8: cut
    place(3, 30.0f, 30.0f);
    const float dx = sx - rec.pPlants[0].fX, dz = -0.8f;
    ASSERT_EQ(std::hypot(dx, dz), 0.8f);
    ASSERT_GT(static_cast<double>(dx) * dx + static_cast<double>(dz) * dz, 0.8 * 0.8 * (1.0 + 1e-9));
    int32_t* list = rec.pCutLists[0];
    std::fill_n(list, MAX_CIETYCH_ROSLIN, -1);
    list[0] = 0;
    list[1] = 1;
    list[2] = 2;
    PlantMgr.m_CutListFill[0][0] = 3;
    rec.dwSciete = 0;
    PlantMgr.HarvestCutList(0, 0);
    ASSERT_EQ(rec.dwSciete, 2u);
    EXPECT_EQ(rec.dwScieteList[0], 0);
    EXPECT_EQ(rec.dwScieteList[1], 2);

    // The cut list: a cell a hair within the reach of end A whose distance
    // hypot rounds onto the reach stays out; one a float within is listed.
    const vm::Float3 a = t->WorkLineStart;
    const float reach = 0.7f * 3.0f;
    const float within = std::nextafter(reach, 0.0f);
    float hairX = 0.0f;
    for (float x = 1e-4f; x < 1e-2f; x *= 1.01f)   // the smallest offset that rounds onto the reach
        if (std::hypot(x, within) == reach) {
            hairX = x;
            break;
        }
    ASSERT_GT(hairX, 0.0f);
    place(0, a.x - hairX, a.z + within);
    place(1, a.x, a.z + within);
    place(2, 30.0f, 30.0f);
    const float hx = a.x - rec.pPlants[0].fX, hz = a.z - rec.pPlants[0].fZ;
    ASSERT_EQ(std::hypot(hx, hz), reach);
    ASSERT_LT(static_cast<double>(hx) * hx + static_cast<double>(hz) * hz,
              static_cast<double>(reach) * reach * (1.0 - 1e-9));
    for (uint32_t i = 0; i < rec.dwPlants; ++i)
        SetPlantFlags(rec.pPlants[i], RIPE_WHEAT);
    PlantMgr.WypelnijScinalne(0, 0);
    ASSERT_EQ(PlantMgr.m_CutListFill[0][0], 1u);
    EXPECT_EQ(rec.pCutLists[0][0], 1);
}

TEST_F(Harvest, EachCutCellSpawnsTheEffectOfItsCropInTheOrderOfTheCutCells)
{
    // Six cells under the bar from (-1.5, 0, 0) to (1.5, 0, 0): wheat, corn
    // (refused without a corn header, so taken again at the next sample),
    // rape, grass, potatoes and a wheat cell of stage 0. The effects come in
    // the order of the field's cut cells, each named by the crop kind the
    // cell has when its turn comes: grass and potatoes lose their crop at
    // their first turn, so a second turn spawns the grain effect. Rape's
    // effect is missing: by name, each of its turns logs it and spawns
    // nothing.
    const float xs[6] = {-1.6f, -1.0f, -0.4f, 0.2f, 0.8f, 1.4f};
    const uint32_t kinds[6] = {Crop(0) | Stage(4), Crop(1) | Stage(4), Crop(3) | Stage(5),
                               Crop(7) | Stage(4), Crop(8) | Stage(4), Crop(0)};
    MakeField(6, 1, [&](uint32_t c, uint32_t) { return E | CULT | PLOUGHED | kinds[c]; });
    strField& rec = PlantMgr.m_Grass[0];
    for (uint32_t i = 0; i < 6; ++i) {
        rec.pPlants[i].fX = xs[i];
        rec.pPlants[i].fY = 2.0f;
    }
    const char* const names[3] = {"afx_koszenie", "afx_koszenie_corn", "afx_koszenie_beets"};
    FX.RemoveAllEffects();
    FX.ClearCache();
    FX.RebuildFreeList();
    for (int k = 0; k < 3; ++k) {
        InitFxDefinition(&FX.m_FXCache[k]);
        std::snprintf(FX.m_FXCache[k].m_szName, sizeof(FX.m_FXCache[k].m_szName), "%s", names[k]);
        FX.m_FXCache[k].m_fLifeTime = 1000.0f;
    }
    const vm::Float3 heading{0.6f, 0.0f, 0.8f};
    Player.m_vVehicleForward = heading;
    Combine();
    const int rapeLines = CountLogged("Effect afx_koszenie_rape not found");

    PlantMgr.UpdateCombines();

    // The effects expected from the cut cells, in their order.
    struct Spawn {
        std::string name;
        vm::Float3 at;
    };
    std::vector<Spawn> expected;
    int rapeTurns = 0;
    uint32_t flags[6];
    for (uint32_t i = 0; i < 6; ++i)
        flags[i] = E | CULT | PLOUGHED | kinds[i];
    std::vector<int32_t> cut(rec.dwScieteList, rec.dwScieteList + rec.dwSciete);
    ASSERT_GE(cut.size(), 7u);
    for (int32_t cell : cut) {
        const uint32_t f = flags[cell];
        const uint32_t kind = CropKindOf(f);
        if (StageOf(f) != 0) {
            const char* name = kind == 2 ? "afx_koszenie_corn" : kind == 4 ? "afx_koszenie_rape"
                               : kind >= 8 ? "afx_koszenie_beets" : "afx_koszenie";
            const float along = kind == 2 ? 1.5f : kind == 4 || kind >= 8 ? 0.0f : -0.9f;
            const strPlant& p = rec.pPlants[cell];
            if (kind == 4)
                ++rapeTurns;
            else
                expected.push_back({name, {p.fX + heading.x * along, p.fY + 0.5f, p.fZ + heading.z * along}});
            if (kind >= 8)
                flags[cell] &= ~PF_CROP_MASK;
        }
    }
    std::vector<const strFXInstance*> spawned;
    for (const strFXInstance& fx : FX.m_Instances)
        if (fx.m_bUsed)
            spawned.push_back(&fx);
    std::sort(spawned.begin(), spawned.end(),
              [](const strFXInstance* x, const strFXInstance* y) { return x->m_dwNumber < y->m_dwNumber; });
    ASSERT_EQ(spawned.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(spawned[n]->m_szName, expected[n].name);
        EXPECT_FLOAT_EQ(spawned[n]->m_vPos.x, expected[n].at.x);
        EXPECT_FLOAT_EQ(spawned[n]->m_vPos.y, expected[n].at.y);
        EXPECT_FLOAT_EQ(spawned[n]->m_vPos.z, expected[n].at.z);
    }
    EXPECT_GE(rapeTurns, 1);
    EXPECT_EQ(CountLogged("Effect afx_koszenie_rape not found") - rapeLines, rapeTurns);
    // Every cell cut and marked; grass and potatoes without their crop.
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_NE(std::find(cut.begin(), cut.end(), static_cast<int32_t>(i)), cut.end()) << i;
        const uint32_t f = PlantFlagsOf(rec.pPlants[i]);
        EXPECT_TRUE(f & PF_CUT) << i;
        EXPECT_EQ(CropKindOf(f), i == 3 || i == 4 ? 0u : CropKindOf(kinds[i])) << i;
    }
    FX.RemoveAllEffects();
    FX.ClearCache();
    FX.RebuildFreeList();
    Player.m_vVehicleForward = {0.0f, 0.0f, 1.0f};
}

TEST_F(Harvest, AFullListOfCutCellsEndsTheHarvestWithItsLineAtTheNextListedCell)
{
    // The bar from (-1.5, 0, 0) to (1.5, 0, 0): samples at x = -1.25 to 0.75.
    // Cell 0 lies within 0.8 m of the first sample only, cell 1 of the last
    // only, cell 2 of none.
    MakeField(3, 1, [](uint32_t, uint32_t) { return RIPE_WHEAT; });
    Combine();
    strField& rec = PlantMgr.m_Grass[0];
    const float places[3][2] = {{-2.0f, 0.0f}, {1.5f, 0.0f}, {30.0f, 30.0f}};
    const char* const kFull = "p->dwSciete>=MAX_SCIETYCH_ROSLIN, wychodze";
    struct Case {
        const char* what;
        uint32_t before;                  // cut cells listed already
        std::vector<int32_t> list;
        std::vector<int32_t> cut;         // the cells cut now
        int lines;
        uint32_t last = RIPE_WHEAT;       // cell 1's flags
    };
    const Case cases[] = {
        {"the last cell at the last sample, the far one listed before it: no line", 191, {2, 1}, {1}, 0},
        {"the far one listed after it: the line", 191, {1, 2}, {1}, 1},
        {"the last cell refused stays listed, but no later sample meets it: no line", 191, {2, 1}, {1}, 0,
         E | Crop(0) | Stage(2)},
        {"the last cell at the first sample, the far one before it: the next sample meets it", 191, {2, 0}, {0}, 1},
        {"room for both", 190, {2, 0, 1}, {0, 1}, 0},
        {"full from the start, only the far one listed: the line", 192, {2}, {}, 1},
        {"full from the start, nothing listed: no line", 192, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint32_t i = 0; i < 3; ++i) {
            rec.pPlants[i].fX = places[i][0];
            rec.pPlants[i].fZ = places[i][1];
            SetPlantFlags(rec.pPlants[i], i == 1 ? c.last : RIPE_WHEAT);
        }
        std::fill_n(rec.pCutLists[0], MAX_CIETYCH_ROSLIN, -1);
        std::copy(c.list.begin(), c.list.end(), rec.pCutLists[0]);
        PlantMgr.m_CutListFill[0][0] = static_cast<uint16_t>(c.list.size());
        rec.dwSciete = c.before;
        const int lines = CountLogged(kFull);
        PlantMgr.HarvestCutList(0, 0);
        EXPECT_EQ(std::vector<int32_t>(rec.dwScieteList + c.before, rec.dwScieteList + rec.dwSciete), c.cut);
        EXPECT_EQ(CountLogged(kFull) - lines, c.lines);
    }
}

TEST_F(Harvest, HarvestAlongTheBarEqualsTheWalkOfEverySampleAndEntry)
{
    // Random fields (near the origin and kilometres off it), lists of cells
    // from anywhere on the field in any order with gaps and indexes beyond
    // the cells, bars at random places, lengths, angles and slopes, random
    // machines, tanks and drivers, the field's cut list often nearly full:
    // the harvest takes, refuses, books and logs as the plain walk of all
    // 512 entries for every sample along the bar does.
    uint32_t seed = 777;
    const auto next = [&seed] {
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7FFFu;
    };
    const auto unit = [&next] { return static_cast<float>(next()) / 32767.0f; };
    MakeField(30, 24, [](uint32_t, uint32_t) { return 0u; });
    strTruck* t = Combine();
    strTruck* header = Header(t, false, false, false);
    strField& rec = PlantMgr.m_Grass[0];
    const char* const kFull = "p->dwSciete>=MAX_SCIETYCH_ROSLIN, wychodze";

    // What a harvest changes.
    struct State {
        std::vector<uint32_t> flags;
        std::vector<int32_t> list, cut;
        double mass = 0.0, fill = 0.0, straw = 0.0;
        int tankCrop = 0;
        uint8_t harvesting = 0;
        uint32_t warning = 0, tools = 0;
        float skill = 0.0f, silage = 0.0f;
        std::vector<float> stored;
    };
    const auto take = [&] {
        State st;
        for (uint32_t i = 0; i < rec.dwPlants; ++i)
            st.flags.push_back(PlantFlagsOf(rec.pPlants[i]));
        st.list.assign(rec.pCutLists[0], rec.pCutLists[0] + MAX_CIETYCH_ROSLIN);
        st.cut.assign(rec.dwScieteList, rec.dwScieteList + rec.dwSciete);
        st.mass = t->CargoMass;
        st.fill = t->CargoFill;
        st.straw = t->StrawAmount;
        st.tankCrop = t->iCargoKind;
        st.harvesting = t->bHarvestingNow;
        st.warning = Panel.m_dwWarning;
        st.tools = PlantMgr.m_dwToolQueue;
        st.skill = Player.m_fStatistics[4];
        st.silage = CAnimalMgr::m_fSilage;
        for (int kind = 0; kind < SILO_GOODS; ++kind)
            st.stored.push_back(farmtest::Stored(kind));
        return st;
    };

    int taken = 0, full = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        // The cells: 1.3 m apart but for up to 0.3 m, flags at random.
        const float offset = round % 3 == 0 ? 0.0f : round % 3 == 1 ? 3000.0f : -7000.0f;
        for (uint32_t i = 0; i < rec.dwPlants; ++i) {
            strPlant& p = rec.pPlants[i];
            p.fX = 1.3f * static_cast<float>(i % 30) + offset + (unit() - 0.5f) * 0.6f;
            p.fZ = 1.3f * static_cast<float>(i / 30) - offset + (unit() - 0.5f) * 0.6f;
            const uint32_t r = next();
            SetPlantFlags(p, (r % 9 ? E : 0u) | (r % 5 ? Crop(next() % 11) : 0u) | Stage(next() % 8) |
                                 (next() % 2 ? PLOUGHED : 0u) | (next() % 2 ? CULT : 0u) | (next() % 2 ? SOWN : 0u) |
                                 (next() % 4 ? 0u : PF_FERTILISED) | (next() % 4 ? 0u : PF_SPRAYED));
        }
        // The list: a shuffle of the cells, in index order every other round,
        // with gaps and indexes beyond the cells.
        std::vector<int32_t> cells(rec.dwPlants);
        for (uint32_t i = 0; i < rec.dwPlants; ++i)
            cells[i] = static_cast<int32_t>(i);
        for (uint32_t i = rec.dwPlants - 1; i > 0; --i)
            std::swap(cells[i], cells[next() % (i + 1)]);
        const int filled = 1 + static_cast<int>(next() % MAX_CIETYCH_ROSLIN);
        cells.resize(static_cast<size_t>(filled));
        if (round % 2)
            std::sort(cells.begin(), cells.end());
        for (int32_t& cell : cells) {
            const uint32_t r = next() % 40;
            cell = r == 0 ? -1 : r == 1 ? static_cast<int32_t>(rec.dwPlants + next() % 50) : cell;
        }
        PlantMgr.m_CutListFill[0][0] = static_cast<uint16_t>(filled);
        // The bar around a cell, 0.4 to 12 m long, at any angle and slope.
        const strPlant& at = rec.pPlants[next() % rec.dwPlants];
        const float cx = at.fX + (unit() - 0.5f) * 4.0f, cz = at.fZ + (unit() - 0.5f) * 4.0f;
        const float half = 0.2f + unit() * 5.8f, angle = unit() * 6.2832f;
        t->WorkLineStart = {cx - half * std::cos(angle), (unit() - 0.5f) * 2.0f, cz - half * std::sin(angle)};
        t->WorkLineEnd = {cx + half * std::cos(angle), (unit() - 0.5f) * 2.0f, cz + half * std::sin(angle)};
        // The machine, its tank and who it works for.
        const bool potatoes = next() % 4 == 0;
        t->kombajn = potatoes ? 0 : 1;
        t->potatoes_harvester = potatoes ? 1 : 0;
        Dsc(t).potatoes_only = next() % 3 == 0;
        Dsc(t).beets_only = next() % 3 == 0;
        Dsc(t).grain_capacity = next() % 4 ? 100.0 : 3.0;
        t->hFrontPartner = next() % 2 ? header->hObject : nullptr;
        Dsc(header).corn = next() % 2;
        Dsc(header).heder_V2 = next() % 2;
        Dsc(header).heder_V3 = next() % 2;
        const uint32_t who = next() % 3;   // the player, a hired worker, nobody
        Player.m_bJazda = who == 0 ? 1 : 0;
        Player.m_hObject = who == 0 ? t->hObject : nullptr;
        t->hObject->bAIVehicle = who == 1 ? 1 : 0;
        t->bFreezeLog = who == 1 ? 1 : 0;
        Env.m_fRain = next() % 2 ? 0.9f : 0.0f;
        Env.m_dwMonth = next() % 12;
        // The field's cut cells, often nearly 192 already.
        const uint32_t sciete = next() % 2 ? 0u : 170u + next() % 23;
        for (uint32_t i = 0; i < sciete; ++i)
            rec.dwScieteList[i] = static_cast<int32_t>(i);
        const int tankCrop = static_cast<int>(next() % 10);
        const double tankFill = next() % 2 ? 0.0 : 0.5;

        // Each from the same start.
        std::vector<uint32_t> flags;
        for (uint32_t i = 0; i < rec.dwPlants; ++i)
            flags.push_back(PlantFlagsOf(rec.pPlants[i]));
        const auto start = [&] {
            for (uint32_t i = 0; i < rec.dwPlants; ++i)
                SetPlantFlags(rec.pPlants[i], flags[i]);
            std::fill_n(rec.pCutLists[0], MAX_CIETYCH_ROSLIN, -1);
            std::copy(cells.begin(), cells.end(), rec.pCutLists[0]);
            rec.dwSciete = sciete;
            t->CargoMass = tankFill * 50.0;
            t->CargoFill = tankFill;
            t->iCargoKind = tankCrop;
            t->StrawAmount = 0.0;
            t->bHarvestingNow = 0;
            Panel.m_dwWarning = NO_WARNING;
            PlantMgr.m_dwToolQueue = 0;
            Player.m_fStatistics[4] = 10.0f;
            CAnimalMgr::m_fSilage = 0.0f;
            farmtest::GiveSilos();
        };
        start();
        const int logged = CountLogged(kFull);
        PlantMgr.HarvestCutList(0, 0);
        const State game = take();
        const int gameLogged = CountLogged(kFull) - logged;
        start();
        PlainHarvestCutList(PlantMgr, 0, 0,
                            [](uint8_t kind, uint8_t field, const vm::Float3* a, const vm::Float3* b,
                               const vm::Float3* c) { PlantMgr.QueueToolWork(kind, field, a, b, c, 0, 0); });
        const State plain = take();
        const int plainLogged = CountLogged(kFull) - logged - gameLogged;
        EXPECT_EQ(game.cut, plain.cut);
        EXPECT_EQ(game.flags, plain.flags);
        EXPECT_EQ(game.list, plain.list);
        EXPECT_EQ(game.mass, plain.mass);
        EXPECT_EQ(game.fill, plain.fill);
        EXPECT_EQ(game.straw, plain.straw);
        EXPECT_EQ(game.tankCrop, plain.tankCrop);
        EXPECT_EQ(game.harvesting, plain.harvesting);
        EXPECT_EQ(game.warning, plain.warning);
        EXPECT_EQ(game.tools, plain.tools);
        EXPECT_EQ(game.skill, plain.skill);
        EXPECT_EQ(game.silage, plain.silage);
        EXPECT_EQ(game.stored, plain.stored);
        EXPECT_EQ(gameLogged, plainLogged);
        taken += game.cut.size() > sciete ? 1 : 0;
        full += gameLogged;
    }
    t->hFrontPartner = nullptr;
    // The rounds cut cells, and filled the field's list, often.
    EXPECT_GT(taken, 150);
    EXPECT_GT(full, 30);
}

TEST_F(Harvest, TreeCutterFellsTreesWithinReachAndTheTreeFallsFor2s)
{
    MakeField(1, 1, [](uint32_t, uint32_t) { return PF_EXISTS; });
    const uint32_t defs = TreeDefs::dwDefs;
    TreeDefs::dwDefs = 4;
    // The cutter at (0, 0, 0) facing +z: it reaches 1.1 m round (0, 0, 1.2).
    strTruck* tractor = Machine("models\\h_combine.x", {0.0f, 0.0f, -4.0f}, "traktor");
    tractor->LiftState[1] = LIFT_LOWERING;
    strTruck* cutter = Machine("models\\h_mower.x", {0.0f, 0.0f, 0.0f}, "pila");
    Dsc(cutter).tree_cutter = 1;
    Dsc(cutter).dwWorkingFX = 1;
    std::snprintf(Dsc(cutter).working_FX[0].name, DSC_SOCKET, "afx_pila");
    std::snprintf(Dsc(cutter).working_FX[0].socket, DSC_SOCKET, "m0");
    tractor->hFrontPartner = cutter->hObject;
    Drive(tractor);
    struct Tree {
        vm::Float3 at;
        uint8_t kind;
        bool felled;
    };
    const Tree planted[] = {
        {{1.0f, 0.0f, 1.2f}, 2, true},      // 1.0 m from the point
        {{0.0f, 5.0f, 2.3f}, 0, true},      // 1.1 m (height does not count)
        {{-1.2f, 0.0f, 1.2f}, 1, false},    // 1.2 m
        {{0.0f, 0.0f, 1.0f}, 127, false},   // no tree
        {{0.5f, 0.0f, 1.2f}, 4, false},     // a kind not defined
    };
    auto* trees = new strDrzewko[std::size(planted)]();
    HOBJECT objects[std::size(planted)] = {};
    for (size_t i = 0; i < std::size(planted); ++i) {
        objects[i] = Add("models\\h_header.x", planted[i].at);
        trees[i].byKind = planted[i].kind;
        trees[i].vPosition = planted[i].at;
        trees[i].hDrzewko = static_cast<uint32_t>(objects[i]->iSlot + 1);
    }
    HOBJECT fruit = Add("models\\h_header.x", {1.0f, 1.0f, 1.2f});
    trees[0].hFruit = static_cast<uint32_t>(fruit->iSlot + 1);
    PlantMgr.m_Orchards[0] = strOrchard{1, 5, 1, 5, 1};
    PlantMgr.m_pOrchardTrees[0] = trees;
    PlantMgr.m_fFrameTime = 0.1f;

    multitest::SentRecords sent;
    PlantMgr.CutOrchardTrees();
    for (size_t i = 0; i < std::size(planted); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(trees[i].byKind, planted[i].felled ? 127 : planted[i].kind);
        EXPECT_EQ(trees[i].hDrzewko == 0, planted[i].felled);
    }
    EXPECT_EQ(trees[0].hFruit, 0u);
    EXPECT_FALSE(fruit->bActive);
    // The first felled tree gave way to the second, which falls.
    EXPECT_FALSE(objects[0]->bActive);
    EXPECT_EQ(PlantMgr.m_hFallingTree, objects[1]);
    // Per tree a batch of the cutter's one effect (515: Pesel at 4, count at 17).
    const std::vector<multitest::SentRecord> batches = sent.OfType(515);
    ASSERT_EQ(batches.size(), 2u);
    for (const multitest::SentRecord& batch : batches) {
        EXPECT_EQ(std::memcmp(&batch.bytes[4], &cutter->hObject->Pesel, 12), 0);
        EXPECT_EQ(batch.Byte(17), 1);
    }
    // 1 m/s down for 2 s, then gone.
    PlantMgr.m_fFrameTime = 0.25f;
    PlantMgr.UpdateFallingTree();
    EXPECT_NEAR(objects[1]->vPosition.y, 4.75f, 1e-4f);
    for (int i = 0; i < 7; ++i)
        PlantMgr.UpdateFallingTree();
    EXPECT_TRUE(objects[1]->bActive);
    PlantMgr.UpdateFallingTree();
    EXPECT_FALSE(objects[1]->bActive);
    EXPECT_EQ(PlantMgr.m_hFallingTree, nullptr);

    PlantMgr.m_pOrchardTrees[0] = nullptr;
    PlantMgr.m_Orchards[0] = strOrchard{};
    delete[] trees;
    TreeDefs::dwDefs = defs;
}
