// The soil work passes of the player's rear implement: what each state of
// tractor, implement and field turns into (an item, a warning or the
// field-not-owned notice), the drill's seed per strip, the working effects'
// spacing, sides and missing parts, an implement standing at work, and the
// baler's and the self-loading wagon's windrow pick-up.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/engine/WorkerThreads.h"
#include "environment/GroundMgr.h"
#include "farm/PlantMgr.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "render/device/DeviceGlobals.h"
#include "tests/farm/FarmTestSupport.h"
#include "tests/multiplayer/SentRecords.h"
#include "tests/platform/GpuTestDevice.h"
#include "ui/Menu.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace physicstest;
using farmtest::Square;

// Starting value for the panel's warning, so that an untouched panel can be told from one a pass
// has written. It has to differ from the warnings the tests expect, such as 11 and 28.
constexpr uint32_t NO_WARNING = 99;

// x, then z (along), then y (up).
const std::pair<const char*, const char*> kSockets[] = {
    {"models\\s_plough.x", "socket plow0 -1 0 0\r\nsocket plow1 1 0 0\r\n"},
    {"models\\s_drill.x", "socket s0 -1.5 0 0\r\nsocket s1 1.5 0 0\r\n"},
};

// Chooses the flags Rig() sets and the pass Pass() calls. Cultivator and Drill share one mesh, so
// they differ by flags and not by sockets.
enum class Tool { Plough, Cultivator, Drill };

// Fixture with one bought field, index 0, and machines made on demand. The tests call a pass of
// PlantMgr directly and read what it left in the tool queue, the panel and the truck, so no frame
// loop runs between the steps.
class SoilWork : public PhysicsWorld {
protected:
    // Everything written here lives in globals that outlast the test, so a value set here and
    // changed by a test has to be put back in TearDown() or set again by the next SetUp().
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        LoadSocketFiles("soil", std::vector<std::pair<const char*, const char*>>(std::begin(kSockets),
                                                                                  std::end(kSockets)));
        meshes().SetBox("models\\s_tractor.x", {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}});
        meshes().SetBox("models\\s_plough.x", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
        meshes().SetBox("models\\s_drill.x", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
        farmtest::GiveFieldCells(0, 4, 4, 8.0f, 0.0f, 8.0f, [](uint32_t, uint32_t) { return PF_EXISTS; });
        strField& rec = PlantMgr.m_Grass[0];
        std::snprintf(rec.szMeshes[0], FIELD_NAME_CHARS, "pole0");
        rec.bEnabled = 1;
        rec.iEnabled = 1;
        rec.bBought = 1;
        // PlantMgr keeps a bare pointer into this fixture, so m_Square has to stay alive while
        // passes can run.
        PlantMgr.m_FieldState[0].pFieldMesh = &m_Square.object;
        PlantMgr.m_dwCurrentField = 0;
        PlantMgr.m_dwToolQueue = 0;
        PlantMgr.m_dwToolInbox = 0;
        // A quarter of a second per pass. The expected skill gain is worked out from it, and it is
        // longer than the baler's longest pick-up time of 0.1 s.
        PlantMgr.m_fFrameTime = 0.25f;
        PlantMgr.m_Coverings[0].dwRepaints = 0;
        Panel.m_dwWarning = NO_WARNING;
        Panel.m_fFieldWarningTime = 0.0f;
        Menu.m_bOn = 0;
        Player.m_bSleeping = 0;
        // Above the 1 m/s that the working effects need; the tests of standing or slow machines
        // lower it themselves.
        Player.m_fSpeed = 2.0f;
        // Skills start from 0, where they grow at the full rate; the sums in the skill test hold
        // just for that start.
        std::memset(Player.m_fStatistics, 0, sizeof(Player.m_fStatistics));
    }
    // Clears the field and player state before the base class takes down the world, because both
    // still refer to objects of that world.
    void TearDown() override
    {
        farmtest::FreeFieldArrays();
        ResetFieldState(&PlantMgr.m_FieldState[0], nullptr);
        PlantMgr.m_Grass[0] = strField{};
        PlantMgr.m_Orchards[0] = strOrchard{};
        PlantMgr.m_Coverings[0].dwRepaints = 0;
        PlantMgr.m_dwGrass = 0;
        PlantMgr.m_dwCurrentField = MAX_GRASS;
        PlantMgr.m_dwToolQueue = 0;
        PlantMgr.m_dwToolInbox = 0;
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        Player.m_fSpeed = 0.0f;
        // The trucks belong to m_Trucks and not to their objects, so the links are cut before the
        // base class deals with the objects.
        for (auto& t : m_Trucks)
            if (t && t->hObject)
                t->hObject->hTruck = nullptr;
        PhysicsWorld::TearDown();
    }

    // Makes a world object with a zeroed truck and description and links them. The returned
    // pointer stays valid when more machines are added, since the vector holds unique_ptrs and
    // moves those, not the trucks. Machines stay until the test ends, so a second rig stands in
    // the same place as the first and the tractor's hitch decides which tool is worked.
    strTruck* Machine(const char* file, vm::Float3 at, const char* name)
    {
        HOBJECT object = Add(file, at);
        std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        Place(object, at);
        auto t = std::make_unique<strTruck>();
        auto d = std::make_unique<strVehicleDsc>();
        t->hObject = object;
        t->pDsc = d.get();
        object->hTruck = t.get();
        m_Trucks.push_back(std::move(t));
        m_Dscs.push_back(std::move(d));
        return m_Trucks.back().get();
    }
    // Moves an object and resets its orientation, so a machine placed here faces +z with its right
    // side towards +x. The expected socket positions depend on that.
    static void Place(HOBJECT object, vm::Float3 at)
    {
        strOrientation o;
        InitOrientation(&o);
        Engine.SetObjectTransform(object, &at, &o, false, false);
    }
    // The truck sees its description as const. Casting that away is legal here because Machine()
    // created the description as a non-const object.
    static strVehicleDsc& Dsc(strTruck* t) { return *const_cast<strVehicleDsc*>(t->pDsc); }

    // The player's tractor at (10, 0, 6) with the tool at (10, 0, 10),
    // lowered and at work.
    strTruck* Rig(Tool tool)
    {
        // Replaces the tractor of an earlier rig; a test that holds m_pTractor from before the
        // call has the old one.
        m_pTractor = Machine("models\\s_tractor.x", {10.0f, 0.0f, 6.0f}, "traktor");
        m_pTractor->traktor = 1;
        // The cultivator and the drill work with the linkage lowered; the plough goes by its
        // PloughSide instead.
        m_pTractor->LiftState[0] = LIFT_LOWERED;
        // The cultivator takes the drill's mesh, so its sockets s0 and s1 also lie 1.5 m to either
        // side.
        strTruck* t = Machine(tool == Tool::Plough ? "models\\s_plough.x" : "models\\s_drill.x", {10.0f, 0.0f, 10.0f},
                              "narzedzie");
        switch (tool) {
        // 1 and -1 are the two working sides; the value 4 is used by a test as a plough that is
        // not working.
        case Tool::Plough: t->plug = 1; t->PloughSide = 1; break;
        case Tool::Cultivator: t->kultywator = 1; break;
        case Tool::Drill:
            t->siewnik = 1;
            // Load and share agree: 5 of 10 is 0.5. A pass that warns of an empty drill looks at
            // the share, so a test empties the drill through CargoFill and not through CargoMass.
            Dsc(t).grain_capacity = 10.0;
            t->CargoMass = 5.0;
            t->CargoFill = 0.5;
            t->iCargoKind = 3;
            break;
        }
        // The hitch is set on both machines. Passes start from the tractor the player drives and
        // follow its hRearPartner to the tool.
        m_pTractor->hRearPartner = t->hObject;
        t->hRearPartner = m_pTractor->hObject;
        // Both are needed: the player counts as driving, and the driven object is this tractor.
        Player.m_bJazda = 1;
        Player.m_hObject = m_pTractor->hObject;
        return t;
    }
    // Calls the pass that belongs to the tool, so one table of cases can cover the three kinds of
    // machine.
    static void Pass(Tool tool)
    {
        switch (tool) {
        case Tool::Plough: PlantMgr.PloughPass(); break;
        case Tool::Cultivator: PlantMgr.CultivatePass(); break;
        case Tool::Drill: PlantMgr.SowPass(); break;
        }
    }

    Square m_Square{20.0f, 20.0f, 40.0f, 40.0f};
    // Owners of the trucks and descriptions; the objects and the trucks' pDsc hold plain pointers
    // into them.
    std::vector<std::unique_ptr<strTruck>> m_Trucks;
    std::vector<std::unique_ptr<strVehicleDsc>> m_Dscs;
    // Tractor of the latest rig, owned by m_Trucks.
    strTruck* m_pTractor = nullptr;
};

// Compares each coordinate on its own, with room for float rounding in the rotated socket offsets;
// `what` names the point in the failure text.
void ExpectPoint(const vm::Float3& p, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(p.x, x, 1e-5f) << what;
    EXPECT_NEAR(p.y, y, 1e-5f) << what;
    EXPECT_NEAR(p.z, z, 1e-5f) << what;
}

} // namespace

// Runs one pass per case on a fresh rig and checks the three possible outcomes together: the
// queued item, the panel's warning and the not-owned notice. Checking all three also catches a
// case that gives the right item with a stray warning.
TEST_F(SoilWork, PreconditionsToWorkWarningOrNotice)
{
    // One row of the table. `setup` runs after Rig() and changes the state that the row is about;
    // the defaults stand for no crop, no warning and no notice.
    struct Case {
        const char* what;
        Tool tool;
        void (*setup)(strTruck* tractor, strTruck* tool);
        int work;                           // the item's work kind, -1 none
        int crop = 0;
        uint32_t warning = NO_WARNING;
        bool notice = false;
    };
    const Case cases[] = {
        {"a lowered plough ploughs", Tool::Plough, [](strTruck*, strTruck*) {}, WK_PLOUGH},
        {"turned to the other side too", Tool::Plough, [](strTruck*, strTruck* t) { t->PloughSide = -1; }, WK_PLOUGH},
        {"a raised plough does nothing", Tool::Plough, [](strTruck*, strTruck* t) { t->PloughSide = 4; }, -1},
        {"the plough ignores the linkage", Tool::Plough, [](strTruck* p, strTruck*) { p->LiftState[0] = LIFT_RAISED; },
         WK_PLOUGH},
        {"a plough on a field not owned: the notice", Tool::Plough,
         [](strTruck*, strTruck*) { PlantMgr.m_Grass[0].bBought = 0; }, -1, 0, NO_WARNING, true},
        {"a plough off the field: nothing, no notice", Tool::Plough,
         [](strTruck*, strTruck* t) {
             // The field is not bought, yet no notice comes: the plough looks at where its points
             // are before it looks at who owns the field. The cultivator's case below does it the
             // other way round.
             PlantMgr.m_Grass[0].bBought = 0;
             Place(t->hObject, {100.0f, 0.0f, 100.0f});
         },
         -1},
        {"a plough on an orchard", Tool::Plough, [](strTruck*, strTruck*) { PlantMgr.m_Orchards[0].bIsOrchard = 1; },
         -1, 0, 28},
        {"a cultivator cultivates", Tool::Cultivator, [](strTruck*, strTruck*) {}, WK_CULTIVATE},
        {"a cultivator on a raised linkage", Tool::Cultivator,
         [](strTruck* p, strTruck*) { p->LiftState[0] = LIFT_RAISED; }, -1},
        {"a cultivator while it folds", Tool::Cultivator, [](strTruck*, strTruck* t) { t->FoldState = 1; }, -1},
        {"a cultivator not owned: the notice before the points", Tool::Cultivator,
         [](strTruck*, strTruck* t) {
             // Same place and same unowned field as the plough's case, but here the notice does
             // come, because ownership is checked before the points are.
             PlantMgr.m_Grass[0].bBought = 0;
             Place(t->hObject, {100.0f, 0.0f, 100.0f});
         },
         -1, 0, NO_WARNING, true},
        {"workable without buying", Tool::Cultivator,
         [](strTruck*, strTruck*) {
             PlantMgr.m_Grass[0].bBought = 0;
             // bWorkAllowed stands in for the purchase, so the item is queued and no notice is
             // shown.
             PlantMgr.m_FieldState[0].bWorkAllowed = 1;
         },
         WK_CULTIVATE},
        {"a cultivator on an orchard", Tool::Cultivator,
         [](strTruck*, strTruck*) { PlantMgr.m_Orchards[0].bIsOrchard = 1; }, -1, 0, 28},
        {"a drill sows its seed", Tool::Drill, [](strTruck*, strTruck*) {}, WK_SOW, 3},
        {"a drill that also cultivates", Tool::Drill, [](strTruck*, strTruck* t) { Dsc(t).cultivate_as_well = 1; },
         WK_SOW | WK_CULTIVATE, 3},
        {"an empty drill warns and sows nothing", Tool::Drill, [](strTruck*, strTruck* t) { t->CargoFill = 0.0; }, -1,
         0, 11},
        {"an empty drill that also cultivates stamps crop 10", Tool::Drill,
         [](strTruck*, strTruck* t) {
             // The warning and the work come together here: the cultivating half goes on without
             // seed, and the item carries crop 10 in place of the drill's own kind 3.
             t->CargoFill = 0.0;
             Dsc(t).cultivate_as_well = 1;
         },
         WK_SOW | WK_CULTIVATE, 10, 11},
        {"a drill folding", Tool::Drill, [](strTruck*, strTruck* t) { t->FoldState = 3; }, -1},
        {"a drill planting on unfold works while folding", Tool::Drill,
         [](strTruck*, strTruck* t) {
             // The same FoldState of 3 stops a plain drill in the case above; plant_on_unfold
             // lifts that stop.
             t->FoldState = 3;
             Dsc(t).plant_on_unfold = 1;
         },
         WK_SOW, 3},
        {"a planter is a drill", Tool::Drill,
         [](strTruck*, strTruck* t) {
             // With siewnik cleared, sadzarka alone has to be enough for SowPass() to accept the
             // machine.
             t->siewnik = 0;
             t->sadzarka = 1;
         },
         WK_SOW, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new truck for each case, so flags changed by an earlier setup are gone. Field state is
        // shared and is restored at the end of the loop body.
        strTruck* t = Rig(c.tool);
        c.setup(m_pTractor, t);
        Panel.m_dwWarning = NO_WARNING;
        Panel.m_fFieldWarningTime = 0.0f;
        PlantMgr.m_dwToolQueue = 0;

        Pass(c.tool);

        EXPECT_EQ(Panel.m_dwWarning, c.warning);
        // The notice is seen through its timer, which a pass sets to 5 s; 0 means that it was not
        // raised.
        EXPECT_FLOAT_EQ(Panel.m_fFieldWarningTime, c.notice ? 5.0f : 0.0f);
        if (c.work < 0) {
            EXPECT_EQ(PlantMgr.m_dwToolQueue, 0u);
        } else {
            // ASSERT and not EXPECT, since the item at index 0 is read next and would be stale if
            // nothing had been queued.
            ASSERT_EQ(PlantMgr.m_dwToolQueue, 1u);
            const ToolWorkItem& item = PlantMgr.m_ToolQueue[0];
            EXPECT_EQ(item.WorkKind, c.work);
            EXPECT_EQ(item.byCrop, c.crop);
            EXPECT_EQ(item.byField, 0);
            EXPECT_EQ(item.bNotify, 1);
            ExpectPoint(item.vC, 0.0f, 0.0f, 1.0f, "the tractor's forward axis");
            // The plough's sockets as they are; the drill's 1.6 m ahead and
            // 0.4 m out, the cultivator's 0.6 m and 0.2 m.
            switch (c.tool) {
            // The plough stands at x = 10 with sockets at -1 and 1, which gives 9 and 11 at its
            // own z of 10.
            case Tool::Plough:
                ExpectPoint(item.vA, 9.0f, 0.0f, 10.0f, "plow0");
                ExpectPoint(item.vB, 11.0f, 0.0f, 10.0f, "plow1");
                break;
            case Tool::Cultivator:
                // 10 - 1.5 - 0.2 = 8.3 and 10 + 1.5 + 0.2 = 11.7, with z = 10 + 0.6.
                ExpectPoint(item.vA, 8.3f, 0.0f, 10.6f, "s0");
                ExpectPoint(item.vB, 11.7f, 0.0f, 10.6f, "s1");
                break;
            case Tool::Drill:
                // 10 - 1.5 - 0.4 = 8.1 and 10 + 1.5 + 0.4 = 11.9, with z = 10 + 1.6. The points
                // are 3.8 m apart, the width that the seed use is worked out from.
                ExpectPoint(item.vA, 8.1f, 0.0f, 11.6f, "s0");
                ExpectPoint(item.vB, 11.9f, 0.0f, 11.6f, "s1");
                break;
            }
        }
        // Puts back the field state that a setup may have changed, or the next case would start on
        // an unowned field or an orchard.
        PlantMgr.m_Grass[0].bBought = 1;
        PlantMgr.m_FieldState[0].bWorkAllowed = 0;
        PlantMgr.m_Orchards[0] = strOrchard{};
    }
}

TEST_F(SoilWork, MissingPloughSocketsAreLogged)
{
    // The furrow attachment's sockets when it has one, else the plough's.
    strTruck* t = Rig(Tool::Plough);
    // The tractor's mesh has no plough sockets, so it serves as a furrow attachment without them.
    // The plough's own mesh does have them, so the empty queue shows that there is no falling back
    // to the plough.
    HOBJECT furrows = Add("models\\s_tractor.x", {10.0f, 0.0f, 10.0f});
    std::snprintf(furrows->szName, sizeof(furrows->szName), "bruzdy");
    t->hFurrowAttachment = furrows;
    PlantMgr.PloughPass();
    EXPECT_TRUE(Logged("Can't read socket \"plow0\" from FurrowAttachment bruzdy"));
    EXPECT_EQ(PlantMgr.m_dwToolQueue, 0u);

    // A plough on the same socketless mesh and without a furrow attachment, so the lookup goes to
    // the machine and the log line names it.
    strTruck* bare = Machine("models\\s_tractor.x", {10.0f, 0.0f, 10.0f}, "goly");
    bare->plug = 1;
    bare->PloughSide = 1;
    // Re-hitching the tractor is enough to switch tools, as the pass follows this link.
    m_pTractor->hRearPartner = bare->hObject;
    PlantMgr.PloughPass();
    EXPECT_TRUE(Logged("Can't read socket \"plow0\" from goly"));
    EXPECT_EQ(PlantMgr.m_dwToolQueue, 0u);
}

TEST_F(SoilWork, SkillGrowsWithSpeedAndFrameTime)
{
    // |speed| x 0.02 x frame time x 0.1 at the full rate from 0: 2 x 0.02 x
    // 0.25 x 0.1 = 0.001.
    Rig(Tool::Plough);
    // Each kind of work has its own entry: 1 for ploughing, 2 for sowing and 5 for sowing when the
    // cargo kind is 8. Each is still at 0 when its pass runs, so the same 0.001 is expected three
    // times.
    PlantMgr.PloughPass();
    EXPECT_NEAR(Player.m_fStatistics[1], 0.001f, 1e-7f);
    strTruck* d = Rig(Tool::Drill);
    PlantMgr.SowPass();
    EXPECT_NEAR(Player.m_fStatistics[2], 0.001f, 1e-7f);
    // The same drill with another cargo kind: the kind of seed, not the machine, chooses which
    // skill grows.
    d->iCargoKind = 8;
    PlantMgr.SowPass();
    EXPECT_NEAR(Player.m_fStatistics[5], 0.001f, 1e-7f);
}

TEST_F(SoilWork, SeedUsePerStrip)
{
    for (bool planter : {false, true}) {
        SCOPED_TRACE(planter ? "sadzarka" : "siewnik");
        strTruck* t = Rig(Tool::Drill);
        // Rig() has already set siewnik, so the planter run has both flags on; sadzarka then
        // decides the rate.
        t->sadzarka = planter ? 1 : 0;
        // This pass fixes the point that the next advance is measured from, here z = 10.
        PlantMgr.SowPass();   // the strip starts: nothing paid
        EXPECT_DOUBLE_EQ(t->CargoMass, 5.0);
        EXPECT_TRUE(t->bStripActive);
        // 1.5 m on: not past 1.6 m.
        Place(t->hObject, {10.0f, 0.0f, 11.5f});
        // A pass that falls short must leave that starting point alone; otherwise the next step
        // would measure 0.2 m and not 1.7 m.
        PlantMgr.SowPass();
        EXPECT_DOUBLE_EQ(t->CargoMass, 5.0);
        // 1.7 m on: one advance; the points lie 3.8 m apart: 0.075 x 3.8 =
        // 0.285 of seed, four times that for a planter.
        Place(t->hObject, {10.0f, 0.0f, 11.7f});
        PlantMgr.SowPass();
        // The planter's use is 4 x 0.285 = 1.14, which leaves 3.86 of 5; the drill keeps 4.715.
        const double left = planter ? 5.0 - 1.14 : 5.0 - 0.285;
        EXPECT_NEAR(t->CargoMass, left, 1e-5);
        // The share is worked out again from the mass and the capacity of 10, not lowered on its
        // own.
        EXPECT_NEAR(t->CargoFill, left / 10.0, 1e-6);
        // Raising the linkage ends the strip.
        m_pTractor->LiftState[0] = LIFT_RAISING;
        // A raising linkage already ends the strip; it need not be fully up. The next strip then
        // starts unpaid again.
        PlantMgr.SowPass();
        EXPECT_FALSE(t->bStripActive);
    }
    // Not below 0; a drill of no capacity has a share of 0.
    struct Case {
        double before, capacity, after, share;
    };
    // One advance costs 0.285. The first case has 0.1 and stops at 0 instead of going negative;
    // the second pays in full, 5 - 0.285 = 4.715, but its capacity of 0 must not be divided by.
    for (const Case& c : {Case{0.1, 10.0, 0.0, 0.0}, Case{5.0, 0.0, 4.715, 0.0}}) {
        strTruck* t = Rig(Tool::Drill);
        t->CargoMass = c.before;
        Dsc(t).grain_capacity = c.capacity;
        PlantMgr.SowPass();
        // 2 m on, past one advance of 1.6 m but short of a second, so the seed is paid once.
        Place(t->hObject, {10.0f, 0.0f, 12.0f});
        PlantMgr.SowPass();
        EXPECT_NEAR(t->CargoMass, c.after, 1e-5);
        EXPECT_DOUBLE_EQ(t->CargoFill, c.share);
    }
}

TEST_F(SoilWork, WorkingEffectsSidesAndSending)
{
    // The entries' flags pair each effect with a plough side: side 1 takes entries 0 and 2, side
    // -1 takes entry 1. Inverting the groove changes the reverse flag and leaves the choice of
    // entries as it is.
    strTruck* t = Rig(Tool::Plough);
    strVehicleDsc& d = Dsc(t);
    d.dwWorkingFX = 3;
    const uint8_t sides[] = {1, 0, 1};
    for (int n = 0; n < 3; ++n) {
        std::snprintf(d.working_FX[n].name, DSC_SOCKET, "afx_plug");
        std::snprintf(d.working_FX[n].socket, DSC_SOCKET, "plow0");
        d.working_FX[n].flag = sides[n];
    }
    // `cells` lists the expected entries as "effect mark+1 reverse"; an empty list means that no
    // batch may be sent at all.
    struct Case {
        int side;
        bool invert;
        float speed;
        std::vector<std::string> cells;
    };
    // Has to exist before the first pass, so that the batches of the loop are caught.
    multitest::SentRecords sent;
    const Case cases[] = {
        {1, false, 2.0f, {"0 1 1", "2 1 1"}},
        {1, true, 2.0f, {"0 1 0", "2 1 0"}},
        {-1, false, 2.0f, {"1 1 0"}},
        {-1, true, 2.0f, {"1 1 1"}},
        {1, false, 1.0f, {}},   // not above 1 m/s
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + (c.invert ? " inverted" : ""));
        t->PloughSide = c.side;
        d.invert_groove = c.invert ? 1 : 0;
        Player.m_fSpeed = c.speed;
        // Makes the effects due at once, so that the wait left by the case before cannot hide a
        // batch.
        t->WorkEffectTimer = 0.0f;
        PlantMgr.PloughPass();
        // One batch of the pass (515): the plough's Pesel at 4, the count at
        // 17, per entry the effect (18), the mark plus one (145), the
        // reverse flag (272).
        const std::vector<multitest::SentRecord> batches = sent.OfType(515);
        // OfType() must give just what was sent since the last call; with earlier batches still
        // included, the count would grow from case to case.
        ASSERT_EQ(batches.size(), c.cells.empty() ? 0u : 1u);
        if (batches.empty())
            continue;
        const multitest::SentRecord& batch = batches[0];
        // The three lists start at 18, 145 and 272, so each has 127 places, and 272 + 127 = 399.
        // The size stays the same however few entries are used.
        EXPECT_EQ(batch.bytes.size(), 399u);
        EXPECT_TRUE(batch.reliable);
        EXPECT_EQ(std::memcmp(&batch.bytes[4], &t->hObject->Pesel, 12), 0);
        std::vector<std::string> cells;
        for (uint32_t i = 0; i < batch.Byte(17); ++i)
            cells.push_back(std::to_string(batch.Byte(18 + i)) + " " + std::to_string(batch.Byte(145 + i)) + " " +
                            std::to_string(batch.Byte(272 + i)));
        EXPECT_EQ(cells, c.cells);
    }
    // While the player sleeps the effects stop; the work goes on.
    Player.m_fSpeed = 2.0f;
    Player.m_bSleeping = 1;
    // The cases above have queued their own work, so the queue is emptied before this pass is
    // counted.
    PlantMgr.m_dwToolQueue = 0;
    PlantMgr.PloughPass();
    EXPECT_TRUE(sent.OfType(515).empty());
    EXPECT_EQ(PlantMgr.m_dwToolQueue, 1u);
    Player.m_bSleeping = 0;
}

TEST_F(SoilWork, SpawnWorkingFXPaintsEveryHalfMetre)
{
    strTruck* t = Rig(Tool::Plough);
    strVehicleDsc& d = Dsc(t);
    // Entries 0 to 3 are valid; entry 4 is used below as the first one past the end.
    d.dwWorkingFX = 4;
    std::snprintf(d.working_FX[0].socket, DSC_SOCKET, "plow1");
    std::snprintf(d.working_FX[1].socket, DSC_SOCKET, "plow1");
    d.working_FX[1].attachment = 3;    // no such attachment
    std::snprintf(d.working_FX[2].socket, DSC_SOCKET, "plow1");
    d.working_FX[2].attachment = 17;   // no such animated attachment
    std::snprintf(d.working_FX[3].socket, DSC_SOCKET, "nope");
    const HOBJECT plough = t->hObject;
    strFieldCovering& cover = PlantMgr.m_Coverings[0];

    EXPECT_EQ(PlantMgr.SpawnWorkingFX(0, plough, 4, 1, 0, 0), 0) << "no such entry";
    EXPECT_EQ(PlantMgr.SpawnWorkingFX(0, nullptr, 0, 1, 0, 0), 0);

    // The first stamp: far from (0, 0, 0): along the plough's forward axis.
    EXPECT_EQ(PlantMgr.SpawnWorkingFX(0, plough, 0, 2, 0, 0), 1);
    ASSERT_EQ(cover.dwRepaints, 1u);
    EXPECT_EQ(cover.Repaints[0].byKind, 1);
    ExpectPoint(cover.Repaints[0].vPosition, 11.0f, 0.0f, 10.0f, "plow1");
    ExpectPoint(cover.Repaints[0].vDirection, 0.0f, 0.0f, 1.0f, "forward");
    // 0.4 m on: none; 0.6 m from the last stamp: along the move (here
    // sideways), reversed when asked.
    Place(plough, {10.0f, 0.0f, 10.4f});
    PlantMgr.SpawnWorkingFX(0, plough, 0, 1, 0, 0);
    EXPECT_EQ(cover.dwRepaints, 1u);
    Place(plough, {10.6f, 0.0f, 10.0f});
    // The last stamp is still at (11, 10) and the socket is now at (11.6, 10), so the move is 0.6
    // m straight along x. Had the skipped call at 10.4 moved the stamp, the direction would have a
    // z part and the check below would fail.
    PlantMgr.SpawnWorkingFX(0, plough, 0, 1, 1, 0);
    ASSERT_EQ(cover.dwRepaints, 2u);
    EXPECT_EQ(cover.Repaints[1].byKind, 0);
    ExpectPoint(cover.Repaints[1].vDirection, -1.0f, 0.0f, 0.0f, "the move, reversed");
    // Paint 0 paints nothing.
    Place(plough, {20.0f, 0.0f, 20.0f});
    // The plough has jumped far past the half metre, so it is the paint value and not the spacing
    // that stops this stamp.
    PlantMgr.SpawnWorkingFX(0, plough, 0, 0, 0, 0);
    EXPECT_EQ(cover.dwRepaints, 2u);

    // Parts not made: logged, the machine stands in (and paints).
    EXPECT_EQ(PlantMgr.SpawnWorkingFX(0, plough, 1, 1, 0, 0), 1);
    EXPECT_TRUE(Logged("working FX cannot find attachment #3"));
    EXPECT_EQ(PlantMgr.SpawnWorkingFX(0, plough, 2, 1, 0, 0), 1);
    EXPECT_TRUE(Logged("working FX cannot find skinmesh attachment #17"));
    EXPECT_EQ(cover.dwRepaints, 4u);
    // A missing socket: one line, nothing done.
    EXPECT_EQ(PlantMgr.SpawnWorkingFX(0, plough, 3, 1, 0, 1), 0);
    EXPECT_TRUE(Logged("Working FX cannot read socket \"nope\" from narzedzie"));
    EXPECT_EQ(cover.dwRepaints, 4u);
}

TEST_F(SoilWork, ACultivatorStandingLoweredHandsOverOneItemAtATime)
{
    // Unploughed ground: the worker raises warning 1 for the player's
    // cultivator every time it works the cells.
    StartUpdateThreads();   // the workers' mutexes, no thread
    Rig(Tool::Cultivator);
    // Standing still makes the two points equal from frame to frame, which is what makes the items
    // repeats of each other.
    Player.m_fSpeed = 0.0f;
    // Several rounds are needed: a repeat is dropped while its twin waits in the queue, but after
    // a hand-over the same item has to be accepted again, or a standing cultivator would work once
    // and then stop.
    for (int handOver = 0; handOver < 3; ++handOver) {
        SCOPED_TRACE(handOver);
        for (int frame = 0; frame < 10; ++frame)
            PlantMgr.CultivatePass();
        EXPECT_EQ(PlantMgr.m_dwToolQueue, 1u) << "the same item is queued once";
        // Cleared in each round, so that the warning checked at the end was raised by this round's
        // work.
        Panel.m_dwWarning = NO_WARNING;
        // Moves the queue to the worker's inbox and leaves the queue empty for the next frames.
        PlantMgr.HandOverToWorker();
        EXPECT_EQ(PlantMgr.m_dwToolQueue, 0u);
        ASSERT_EQ(PlantMgr.m_dwToolInbox, 1u);
        // No worker thread runs here, so the test does the worker's part itself, on its own
        // thread.
        PlantMgr.DrainToolWork();
        PlantMgr.HandOverToWorker();   // the worker's warning reaches the HUD
        EXPECT_EQ(Panel.m_dwWarning, WW_CULTIVATE_UNPLOUGHED);
    }
    // Another item after it is queued; the same one again after that too.
    const vm::Float3 a{1.0f, 0.0f, 1.0f}, b{2.0f, 0.0f, 1.0f};
    // Cultivate, plough, cultivate gives three items: a new one is compared with the last one
    // queued, not with the whole queue. Dropping the third would lose work that has to follow the
    // ploughing.
    PlantMgr.CultivatePass();
    PlantMgr.QueueToolWork(WK_PLOUGH, 0, &a, &b, nullptr, 0, 1);
    PlantMgr.CultivatePass();
    EXPECT_EQ(PlantMgr.m_dwToolQueue, 3u);
    CloseUpdateThreads();
}

namespace {

// The headless device of the GPU fixtures: the ground decals' table needs it.
struct TestDevice : tvtest::GpuDeviceFixture {
    // Deriving from the GPU fixture gives access to its device; no test runs on this struct
    // itself.
    static plat::gpu::Device* Get() { return s_device; }
};

constexpr uint32_t WINDROW = 0;       // straw or hay
constexpr uint32_t LYING_GRASS = 5;
// Counting this log line counts the pick-up effects, as no effect can be seen here.
const std::string PICK_UP_EFFECT = "Effect e_belowanie not found";   // no effects loaded: one line per spawn

// The player's tractor at (10, 0, 6) with a lowered baler (or self-loading
// wagon) at (10, 0, 10), its right axis +x: the pick-up line runs from
// (9, 10) to (11, 10). Windrows are laid with the decal kinds' random shift
// under a fixed seed.
class SoilWorkPickUp : public SoilWork {
public:
    // The class derives from SoilWork and not from the GPU fixture, so the suite's set-up and
    // tear-down of the device have to be passed on by hand.
    static void SetUpTestSuite() { tvtest::GpuDeviceFixture::SetUpTestSuite(); }
    static void TearDownTestSuite() { tvtest::GpuDeviceFixture::TearDownTestSuite(); }

protected:
    void SetUp() override
    {
        SoilWork::SetUp();
        ASSERT_NE(TestDevice::Get(), nullptr);
        // The device globals have to be in place before the ground manager's Init() below, and the
        // seed before the first decal is laid.
        g_pDevice = TestDevice::Get();
        pImmediateContext = g_pDevice->ImmediateContext();
        FixRandomSeed(39);
        g_PGroundMgr.Clear();
        g_PGroundMgr.Init();
        PlantMgr.m_fBalerTimer = 0.0f;
    }
    void TearDown() override
    {
        // Released while the device globals are still set; they are cleared after it.
        g_PGroundMgr.Release();
        ReleaseFixedRandomSeed();
        PlantMgr.m_fBalerTimer = 0.0f;
        g_pDevice = nullptr;
        pImmediateContext = nullptr;
        SoilWork::TearDown();
    }

    // Hitches a baler or, with `selfLoading`, a wagon. Both carry the prasa flags; samozbierajaca
    // in the description decides whether BalerPickUp() or LoaderWagonPickUp() serves the machine.
    strTruck* Baler(bool selfLoading, float multiplier = 1.0f)
    {
        m_pTractor = Machine("models\\s_tractor.x", {10.0f, 0.0f, 6.0f}, "traktor");
        m_pTractor->traktor = 1;
        strTruck* t = Machine("models\\s_plough.x", {10.0f, 0.0f, 10.0f}, "prasa");
        t->prasa = 1;
        // The pick-up goes by this command flag of the machine itself, so the tractor's LiftState
        // is not set.
        t->CmdLowerOn = 1;
        Dsc(t).prasa = 1;
        Dsc(t).samozbierajaca = selfLoading ? 1 : 0;
        Dsc(t).mnoznik_napelniania = multiplier;
        m_pTractor->hRearPartner = t->hObject;
        t->hRearPartner = m_pTractor->hObject;
        Player.m_bJazda = 1;
        Player.m_hObject = m_pTractor->hObject;
        return t;
    }

    // Lays a decal; returns its index. `inReach`: within 2 m (horizontally)
    // of the pick-up centre after the shift; else at least 2 m from the
    // centre and either end.
    static uint32_t Lay(uint32_t kind, float x, float z, bool inReach)
    {
        // New decals go to the end of their kind's list, so the count before adding is the new
        // one's index; the check after it confirms that.
        const uint32_t index = g_PGroundMgr.EffectCount(kind);
        g_PGroundMgr.AddEffect(vm::Float3{0.0f, 0.0f, 1.0f}, vm::Float3{x, 0.0f, z}, kind, vm::Float3{0.0f, 1.0f, 0.0f});
        EXPECT_EQ(g_PGroundMgr.EffectCount(kind), index + 1);
        // The position is read back from the manager because the random shift moves it from the x
        // and z asked for. A changed seed or shift then fails here, with its own message, and not
        // as a puzzling pick-up result later.
        const vm::Float3& c = Decal(kind, index).vCenter;
        const float centre = std::hypot(c.x - 10.0f, c.z - 10.0f);
        const float ends = std::min(std::hypot(c.x - 9.0f, c.z - 10.0f), std::hypot(c.x - 11.0f, c.z - 10.0f));
        if (inReach)
            EXPECT_LE(centre, 2.0f) << "the seed shifts the decal out of reach";
        else
            EXPECT_TRUE(centre > 2.0f && ends > 1.0f) << "the seed shifts the decal into reach";
        return index;
    }
    // A taken decal stays at its index with bRemoved set, so the indices from Lay() can still be
    // read after a pass.
    static const strGroundEffect& Decal(uint32_t kind, uint32_t index) { return g_PGroundMgr.Effects(kind)[index]; }
};

} // namespace

TEST_F(SoilWorkPickUp, ABalerTakesTheWindrowsInReachOncePerPickUpTime)
{
    // Fill per decal 0.02 x "mnoznik_napelniania" 1.5 = 0.03; the fill-speed
    // value grows by 0.55 per decal.
    strTruck* t = Baler(false, 1.5f);
    // Starts at the value for grass, so that the 0 expected after taking straw shows a real write.
    t->bGrassHay = 1;
    const uint32_t near = Lay(WINDROW, 10.0f, 10.0f, true);
    const uint32_t far = Lay(WINDROW, 10.0f, 16.0f, false);
    const uint32_t beyond = Lay(WINDROW, 10.0f, 30.0f, false);
    // The log keeps lines from before, so effects are counted as a difference from this number.
    const int effects = CountLogged(PICK_UP_EFFECT);

    PlantMgr.BalerPickUp();
    // Exactly one decal was taken: a second one in reach would make it 0.06.
    EXPECT_DOUBLE_EQ(t->BalerFill, 0.03);
    EXPECT_FLOAT_EQ(t->BalerFillSpeed, 0.55f);
    EXPECT_EQ(t->bGrassHay, 0) << "straw or hay";
    EXPECT_TRUE(Decal(WINDROW, near).bRemoved);
    EXPECT_FALSE(Decal(WINDROW, far).bRemoved);
    EXPECT_FALSE(Decal(WINDROW, beyond).bRemoved);
    EXPECT_EQ(CountLogged(PICK_UP_EFFECT), effects + 1);
    // Taking a decal starts a new wait of 0.05 to 0.1 s, which the steps below are timed around.
    EXPECT_GE(PlantMgr.m_fBalerTimer, 0.05f);
    EXPECT_LE(PlantMgr.m_fBalerTimer, 0.1f);

    // Lying grass in reach: not before the pick-up time has run out (at
    // most 0.1 s; 0.04 s have passed), then taken; a taken windrow is not
    // taken again.
    const uint32_t grass = Lay(LYING_GRASS, 10.0f, 10.0f, true);
    // Less than the shortest wait of 0.05 s, so the grass stays whatever wait was drawn.
    PlantMgr.m_fFrameTime = 0.04f;
    PlantMgr.BalerPickUp();
    EXPECT_FALSE(Decal(LYING_GRASS, grass).bRemoved);
    EXPECT_DOUBLE_EQ(t->BalerFill, 0.03);
    // Longer than the longest wait, so this pass may take the grass.
    PlantMgr.m_fFrameTime = 0.25f;
    PlantMgr.BalerPickUp();
    EXPECT_TRUE(Decal(LYING_GRASS, grass).bRemoved);
    // 0.03 + 0.03: the grass alone was added, which shows that the windrow taken before was not
    // counted again.
    EXPECT_DOUBLE_EQ(t->BalerFill, 0.06);
    EXPECT_FLOAT_EQ(t->BalerFillSpeed, 1.1f);
    EXPECT_EQ(t->bGrassHay, 1) << "grass";
    EXPECT_EQ(CountLogged(PICK_UP_EFFECT), effects + 2);
}

TEST_F(SoilWorkPickUp, AFillJustBelowOnePassesItThenNothingMore)
{
    // 0.99 + 0.02 = 1.01 for the baler; 0.9995 + 0.001 = 1.0005 for the
    // self-loading wagon. At 1 or more the next decal stays.
    struct Case {
        bool selfLoading;
        uint32_t kind;
        double before, after;
    };
    // The fill is tested before a decal is taken and is not capped afterwards, so the last decal
    // can carry it a little past 1. Both start values lie less than one step below 1.
    for (const Case& c : {Case{false, WINDROW, 0.99, 1.01}, Case{true, LYING_GRASS, 0.9995, 1.0005}}) {
        SCOPED_TRACE(c.selfLoading ? "samozbierajaca" : "prasa");
        strTruck* t = Baler(c.selfLoading);
        t->BalerFill = c.before;
        const uint32_t first = Lay(c.kind, 10.0f, 10.0f, true);
        PlantMgr.m_fBalerTimer = 0.0f;
        // Both passes are called for both machines; each passes over the machine that is not its
        // own, so one loop body serves both cases.
        PlantMgr.BalerPickUp();
        PlantMgr.LoaderWagonPickUp();
        EXPECT_TRUE(Decal(c.kind, first).bRemoved);
        EXPECT_NEAR(t->BalerFill, c.after, 1e-12);
        // Lies in the same place as the one just taken, so the fill is what keeps it there. The
        // baler's leftover windrow does not disturb the second case, which takes grass.
        const uint32_t next = Lay(c.kind, 10.0f, 10.0f, true);
        PlantMgr.m_fBalerTimer = 0.0f;
        PlantMgr.BalerPickUp();
        PlantMgr.LoaderWagonPickUp();
        EXPECT_FALSE(Decal(c.kind, next).bRemoved);
        EXPECT_NEAR(t->BalerFill, c.after, 1e-12);
    }
}

TEST_F(SoilWorkPickUp, ASelfLoadingWagonTakesLyingGrassEveryFrame)
{
    // 0.001 per decal whatever the fill multiplier; straw and hay windrows
    // stay; the baler's fill-speed value and material byte are left alone.
    strTruck* t = Baler(true, 1.5f);
    const uint32_t grass = Lay(LYING_GRASS, 10.0f, 10.0f, true);
    const uint32_t farGrass = Lay(LYING_GRASS, 10.0f, 16.0f, false);
    const uint32_t straw = Lay(WINDROW, 10.0f, 10.0f, true);
    const int effects = CountLogged(PICK_UP_EFFECT);
    // Far shorter than the baler's wait, so a wagon tied to that wait would fail in the second
    // frame below.
    PlantMgr.m_fFrameTime = 0.01f;
    PlantMgr.BalerPickUp();   // not a baler's pass
    EXPECT_FALSE(Decal(LYING_GRASS, grass).bRemoved);
    PlantMgr.m_fBalerTimer = 1.0f;   // the baler's pick-up time does not hold the wagon
    PlantMgr.LoaderWagonPickUp();
    EXPECT_TRUE(Decal(LYING_GRASS, grass).bRemoved);
    EXPECT_FALSE(Decal(LYING_GRASS, farGrass).bRemoved);
    EXPECT_FALSE(Decal(WINDROW, straw).bRemoved);
    // 0.001 although the multiplier is 1.5; the baler's rule would have given 0.03.
    EXPECT_DOUBLE_EQ(t->BalerFill, 0.001);
    EXPECT_EQ(CountLogged(PICK_UP_EFFECT), effects + 1);
    // The next frame takes the next one.
    const uint32_t more = Lay(LYING_GRASS, 10.0f, 10.0f, true);
    // The baler's timer was set to 1 s above and still holds no sway here: the wagon takes a decal
    // in this frame as well.
    PlantMgr.LoaderWagonPickUp();
    EXPECT_TRUE(Decal(LYING_GRASS, more).bRemoved);
    EXPECT_DOUBLE_EQ(t->BalerFill, 0.002);
    EXPECT_FLOAT_EQ(t->BalerFillSpeed, 0.0f);
    EXPECT_EQ(t->bGrassHay, 0);
}

TEST_F(SoilWorkPickUp, NothingIsTakenUnlessTheRightMachineIsLoweredBehindTheDriver)
{
    // Each setup breaks one condition and leaves the rest of the machine ready, so the windrow in
    // reach would otherwise be taken.
    struct Case {
        const char* what;
        void (*setup)(strTruck* tractor, strTruck* tool);
    };
    const Case cases[] = {
        {"raised", [](strTruck*, strTruck* t) { t->CmdLowerOn = 0; }},
        {"the player on foot", [](strTruck*, strTruck*) { Player.m_bJazda = 0; }},
        {"not hitched", [](strTruck* p, strTruck*) { p->hRearPartner = nullptr; }},
        {"not a baler", [](strTruck*, strTruck* t) { t->prasa = 0; }},
        {"full", [](strTruck*, strTruck* t) { t->BalerFill = 1.0; }},
        {"nothing in reach", [](strTruck*, strTruck* t) { Place(t->hObject, {30.0f, 0.0f, 30.0f}); }},
    };
    for (bool selfLoading : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(selfLoading ? "samozbierajaca: " : "prasa: ") + c.what);
            strTruck* t = Baler(selfLoading);
            c.setup(m_pTractor, t);
            // Read after the setup, because the "full" case sets the fill to 1.
            const double fill = t->BalerFill;
            const uint32_t kind = selfLoading ? LYING_GRASS : WINDROW;
            const uint32_t decal = Lay(kind, 10.0f, 10.0f, true);
            // The wait is over, so it cannot be the reason that nothing is taken.
            PlantMgr.m_fBalerTimer = 0.0f;
            PlantMgr.BalerPickUp();
            PlantMgr.LoaderWagonPickUp();
            EXPECT_FALSE(Decal(kind, decal).bRemoved);
            EXPECT_DOUBLE_EQ(t->BalerFill, fill);
            EXPECT_FLOAT_EQ(t->BalerFillSpeed, 0.0f);
            // Nothing took the decal, so it is removed by hand and the next case starts with its
            // own one alone.
            g_PGroundMgr.RemoveEffect(decal, kind);
        }
}
