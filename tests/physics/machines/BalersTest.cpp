// The balers on fixture vehicles built from box meshes: a round baler's bale
// through its door phases until it is a body, the on/off command's early
// drop, a square baler's chamber bale and its ejection, a bale that cannot
// be made, deleting a baler mid-drop; and the machine refresh: a sleeping
// chassis, a combine's header hinge and a trailed seeder's drawbar limits
// read back from Bullet.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "farm/PlantMgr.h"
#include "physics/vehicles/Truck.h"
#include "ui/Menu.h"
#include "world/QuestCommand.h"
#include "world/QuestSystem.h"

#include <cmath>
#include <cstring>

namespace {

using namespace physicstest;

// Socket lines give x, then z (along), then y (up).
constexpr char kTrailerSockets[] = "socket hak 0 2.5 0.7\r\nsocket zs 0 2.1 0.6\r\nsocket heder 0 -0.4 0.5\r\n"
                                   "socket hay 0 -1.5 0.8\r\nsocket hay_out 0 -2.5 0.6\r\n";
const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\b_tractor.x", "socket hak 0 -2.2 0.5\r\nsocket lift 0 3 1\r\n"},
    {"models\\b_combine.x", "socket hak 0 -2.2 0.5\r\nsocket lift 0 3 1\r\n"},
    {"models\\b_round.x", kTrailerSockets},
    {"models\\b_square.x", kTrailerSockets},
    {"models\\b_self.x", kTrailerSockets},
    {"models\\b_seeder.x", kTrailerSockets},
    {"models\\b_planter.x", kTrailerSockets},
    {"models\\b_header.x", kTrailerSockets},
    {"models\\b_drawbar.x", "socket tp 0 -1 0\r\nsocket tt 0 1.2 0.1\r\n"},
    {"models\\b_lift.x", "socket heder 0 0.8 -0.2\r\n"},
};

constexpr char kWheels[] = "front_wheel models\\b_wheel.x hak 1\nrear_wheel models\\b_wheel.x hak 1\n";

const std::pair<const char*, const char*> kVehicles[] = {
    {"Ciagnik", "prefab models\\b_tractor.x\ntraktor\nplayer_can_drive\nMass 3000\nhak hak\n"},
    {"Prasa", "prefab models\\b_round.x\nprzyczepa\nprasa\nMass 1500\nhak hak\n"},
    {"Kostka", "prefab models\\b_square.x\nprzyczepa\nprasa\nkostkujaca models\\b_box.x\nMass 1500\nhak hak\n"},
    {"Samo", "prefab models\\b_self.x\nprzyczepa\nprasa\nsamozbierajaca\nMass 1500\nhak hak\n"},
    {"Siewnik", "prefab models\\b_seeder.x\nprzyczepa\nsiewnik\nMass 800\nhak hak\n"
                "zaczep models\\b_drawbar.x zs tp tt\n"},
    {"Sadzarka", "prefab models\\b_planter.x\nprzyczepa\nsadzarka\nMass 800\nhak hak\n"
                 "zaczep models\\b_drawbar.x zs tp tt\n"},
    {"Kombajn", "prefab models\\b_combine.x\nkombajn\nkombajn_id 1\nMass 6000\nhak hak\nrotate_cmd0 0.5\n"
                "attachment models\\b_lift.x lift\n"},
    {"Heder", "prefab models\\b_header.x\nheder\nkombajn_id 1\nMass 900\n"},
};

constexpr char kRoundBale[] = "prefabs\\pojazdy\\baller01_A\\hay.X";

// The fixture's meshes, except that the round bale cannot be loaded.
class NoBaleMeshes : public BoxMeshMgr {
public:
    strMesh* GetMesh(const char* fileName) override
    {
        return fileName && std::strstr(fileName, "hay.X") ? nullptr : BoxMeshMgr::GetMesh(fileName);
    }
};

class Balers : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        meshes().SetBox("models\\b_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        LoadSocketFiles("balers", std::vector<std::pair<const char*, const char*>>(std::begin(kSocketFiles),
                                                                                   std::end(kSocketFiles)));
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + (std::strcmp(name, "Heder") ? kWheels : "");
        LoadFixtureVehicles("balers.txt", script);
        PlantMgr.FieldStatesBlock.iCounters[FIELD_STATE_BALES] = 0;
        Menu.m_bOn = 0;
        Physics.m_fDt = kDt;
    }
    void TearDown() override
    {
        Menu.m_bOn = 0;
        PlantMgr.FieldStatesBlock.iCounters[FIELD_STATE_BALES] = 0;
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    static constexpr float kDt = 0.01f;

    static int ActiveMeshes()
    {
        int n = 0;
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
            n += Engine.m_hObjects[i].bActive ? 1 : 0;
        return n;
    }

    static int ObjectsOf(const char* file)
    {
        int n = 0;
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
            n += Engine.m_hObjects[i].bActive && StrCmpNoCase(Engine.m_hObjects[i].szFileName, file) == 0 ? 1 : 0;
        return n;
    }

    // Runs the baler's update until its phase changes; the frames it took.
    static int FramesInPhase(HOBJECT baler, int limit = 1000)
    {
        const int32_t phase = baler->hTruck->iBaleEjectPhase;
        int frames = 0;
        while (baler->hTruck->iBaleEjectPhase == phase && frames < limit) {
            Physics.UpdateBaler(baler);
            ++frames;
        }
        return frames;
    }
};

TEST_F(Balers, ARoundBaleOpensTheDoorRollsOutAndBecomesABody)
{
    HOBJECT baler = FixtureVehicle("Prasa", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(baler);
    strTruck& t = *baler->hTruck;
    t.BalerFill = 0.95;
    Physics.DropBale(baler);
    EXPECT_EQ(t.iBaleEjectPhase, 0);
    EXPECT_EQ(t.BalerFill, 0.0);
    HOBJECT bale = t.hEjectedBale;
    ASSERT_TRUE(bale);
    EXPECT_TRUE(bale->dwFlags & OBJFLAG_DRAWABLE);
    EXPECT_EQ(bale->pBody, nullptr);

    // The door opens at 0.5 a second to beyond 1.44: 2.88 s, the bale at the
    // socket "hay" (0, 0.8, -1.5).
    EXPECT_NEAR(FramesInPhase(baler), 289, 1);
    EXPECT_GT(t.fBalerDoorAngle, 1.44f);
    EXPECT_NEAR(bale->vPosition.y, 0.8f, 1e-4f);
    EXPECT_NEAR(bale->vPosition.z, -1.5f, 1e-4f);

    // Rolling out: 0.9 at 0.6 a second, then 1.9 more at 1.9: 2.5 s. Half
    // way past the flap's start (progress 2.0) the flap is at -0.15.
    int frames = 0;
    while (t.iBaleEjectPhase == 1 && t.fBaleProgress < 2.0f && frames < 1000) {
        Physics.UpdateBaler(baler);
        ++frames;
    }
    const float p = t.fBaleProgress;
    EXPECT_NEAR(t.fBalerFlapAngle, (p - 1.5f) * -0.3f, 1e-5f);
    EXPECT_NEAR(p, 2.0f, 0.02f);
    // Back by p along the socket's forward axis, sunk 0.3 and (p - 1.5) x 0.2.
    EXPECT_NEAR(bale->vPosition.z, -1.5f - p, 1e-4f);
    EXPECT_NEAR(bale->vPosition.y, 0.8f - 0.3f - (p - 1.5f) * 0.2f, 1e-4f);
    // On its side (a quarter turn about the socket's forward axis, so its up
    // axis lies across), rolled by p x 1.8 about that axis.
    EXPECT_NEAR(std::fabs(bale->Orientation.vUp.x), 1.0f, 1e-4f);
    EXPECT_NEAR(bale->Orientation.vForward.z, std::cos(p * 1.8f), 1e-4f);
    const int counted = PlantMgr.FieldStatesBlock.iCounters[FIELD_STATE_BALES];
    frames += FramesInPhase(baler);
    EXPECT_NEAR(frames, 250, 2);
    EXPECT_GT(t.fBaleProgress, 2.8f);

    // Released: a body of its own pushed out, counted, logged; the flap shut.
    EXPECT_EQ(t.iBaleEjectPhase, 2);
    EXPECT_EQ(t.hEjectedBale, nullptr);
    EXPECT_EQ(t.fBalerFlapAngle, 0.0f);
    EXPECT_EQ(PlantMgr.FieldStatesBlock.iCounters[FIELD_STATE_BALES], counted + 1);
    EXPECT_EQ(CountLogged("Wyrzucam bele z fizyka!"), 1);
    // Asked for as kind 2 of 400 kg; every "hay.x" bale is a convex hull of
    // the bale's own mass.
    const strBodyInfo body = Body(bale);
    EXPECT_EQ(body.Shape, BodyShape::ConvexHull);
    EXPECT_FLOAT_EQ(body.fMass, 20.0f);

    // The door closes at 0.9 a second: 1.6 s; then idle, and a new drop.
    EXPECT_NEAR(FramesInPhase(baler), 161, 1);
    EXPECT_EQ(t.iBaleEjectPhase, -1);
    EXPECT_EQ(t.fBalerDoorAngle, 0.0f);
    Physics.DropBale(baler);
    EXPECT_EQ(t.iBaleEjectPhase, 0);
    EXPECT_TRUE(t.hEjectedBale && t.hEjectedBale != bale);
}

TEST_F(Balers, AQuestWaitingForABaleGoesOn)
{
    HOBJECT baler = FixtureVehicle("Prasa", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(baler);
    QuestCommand waiting{};
    waiting.command = QC_BALE;
    QuestCommand next{};
    next.command = QC_BALE;   // waits again: the run stops there
    waiting.next = &next;
    g_QuestSystem.pCurrent = &waiting;
    Physics.DropBale(baler);
    FramesInPhase(baler);
    FramesInPhase(baler);
    EXPECT_EQ(baler->hTruck->iBaleEjectPhase, 2);
    EXPECT_EQ(g_QuestSystem.pCurrent, &next);
    g_QuestSystem.pCurrent = nullptr;
}

TEST_F(Balers, TheOnOffCommandDropsOnlyAFullRoundBalersBale)
{
    struct strCase {
        const char* baler;
        double fill;
        int32_t phase;
        double fillAfter;
    };
    const strCase cases[] = {
        {"Prasa", 0.95, 0, 0.0}, {"Prasa", 0.9, -1, 0.9}, {"Kostka", 0.95, -1, 0.95}, {"Samo", 0.95, -1, 0.95}};
    for (const strCase& c : cases) {
        SCOPED_TRACE(std::string(c.baler) + " at " + std::to_string(c.fill));
        HOBJECT tractor = FixtureVehicle("Ciagnik", {0.0f, 0.0f, 0.0f});
        HOBJECT baler = FixtureVehicle(c.baler, {0.0f, 0.0f, -6.0f});
        ASSERT_TRUE(tractor && baler);
        Physics.Zaczep(tractor, baler);
        ASSERT_EQ(tractor->hTruck->hRearPartner, baler);
        baler->hTruck->BalerFill = c.fill;
        Physics.MachineCmdOnOff(tractor, false);
        EXPECT_EQ(baler->hTruck->iBaleEjectPhase, c.phase);
        EXPECT_EQ(baler->hTruck->BalerFill, c.fillAfter);
        EXPECT_EQ(baler->hTruck->hEjectedBale != nullptr, c.phase == 0);
        Engine.DeleteObject(baler);
        Engine.DeleteObject(tractor);
    }
}

TEST_F(Balers, ASquareBalerSlidesItsBaleAndEjectsItPast098)
{
    HOBJECT baler = FixtureVehicle("Kostka", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(baler);
    strTruck& t = *baler->hTruck;
    // H = (0, 0.8, -1.5), O = (0, 0.6, -2.5): at fill f the chamber bale
    // stands at H + (O - H) x (f - 0.2).
    t.BalerFill = 0.5;
    Physics.UpdateBalerOutput(baler);
    HOBJECT chamber = t.hSmallBale;
    ASSERT_TRUE(chamber);
    EXPECT_NEAR(chamber->vPosition.y, 0.8f - 0.2f * 0.3f, 1e-5f);
    EXPECT_NEAR(chamber->vPosition.z, -1.5f - 0.3f, 1e-5f);
    EXPECT_TRUE(chamber->dwFlags & OBJFLAG_DRAWABLE);
    EXPECT_FLOAT_EQ(t.fBaleEffectFill, 0.5f);
    t.BalerFill = 0.09;
    Physics.UpdateBalerOutput(baler);
    EXPECT_FALSE(chamber->dwFlags & OBJFLAG_DRAWABLE);

    // At 0.98 nothing yet; just past it one bale of the description's prefab
    // is pushed out where the chamber bale stands, and the fill restarts.
    t.BalerFill = 0.98;
    Physics.UpdateBalerOutput(baler);
    EXPECT_EQ(ObjectsOf("models\\b_box.x"), 1);   // the chamber bale only
    EXPECT_EQ(t.BalerFill, 0.98);
    t.BalerFill = 0.981;
    Physics.UpdateBalerOutput(baler);
    EXPECT_EQ(t.BalerFill, 0.0);
    EXPECT_FALSE(chamber->dwFlags & OBJFLAG_DRAWABLE);
    ASSERT_EQ(ObjectsOf("models\\b_box.x"), 2);
    HOBJECT ejected = nullptr;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
        if (Engine.m_hObjects[i].bActive && &Engine.m_hObjects[i] != chamber &&
            StrCmpNoCase(Engine.m_hObjects[i].szFileName, "models\\b_box.x") == 0)
            ejected = &Engine.m_hObjects[i];
    ASSERT_TRUE(ejected);
    const strBodyInfo body = Body(ejected);
    EXPECT_EQ(body.Shape, BodyShape::Box);
    EXPECT_FLOAT_EQ(body.fMass, 80.0f);
    EXPECT_NEAR(body.vPosition.z, -1.5f - 0.781f, 1e-4f);
    // A small bale, goods a saved game keeps; of hay, not grass.
    EXPECT_EQ(ejected->bSmallBale, 1);
    EXPECT_EQ(ejected->bGrass, 0);
    // One of grass hay is a grass bale.
    t.bGrassHay = 1;
    t.BalerFill = 0.99;
    Physics.UpdateBalerOutput(baler);
    HOBJECT grass = nullptr;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
        if (Engine.m_hObjects[i].bActive && &Engine.m_hObjects[i] != chamber && &Engine.m_hObjects[i] != ejected &&
            StrCmpNoCase(Engine.m_hObjects[i].szFileName, "models\\b_box.x") == 0)
            grass = &Engine.m_hObjects[i];
    ASSERT_TRUE(grass);
    EXPECT_EQ(grass->bSmallBale, 1);
    EXPECT_EQ(grass->bGrass, 1);

    // A square baler drops no round bale.
    Physics.DropBale(baler);
    EXPECT_EQ(t.iBaleEjectPhase, -1);
    EXPECT_EQ(t.hEjectedBale, nullptr);
}

TEST_F(Balers, ABaleThatCannotBeMadeIsNotDropped)
{
    NoBaleMeshes noBales;
    InstallMeshMgr(&noBales);
    HOBJECT baler = FixtureVehicle("Prasa", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(baler);
    baler->hTruck->BalerFill = 0.95;
    Physics.DropBale(baler);
    EXPECT_TRUE(Logged("FATAL - nie moge wyrzucic beli!"));
    EXPECT_EQ(baler->hTruck->iBaleEjectPhase, -1);
    EXPECT_EQ(baler->hTruck->hEjectedBale, nullptr);
    Engine.DeleteObject(baler);
    InstallMeshMgr(&meshes());
}

TEST_F(Balers, ABalerDeletedMidDropLeavesNothing)
{
    Run(0.01f);   // the step's proxy bodies are made before the counts
    for (const char* name : {"Prasa", "Kostka"}) {
        SCOPED_TRACE(name);
        const int bodies = Physics.NumCollisionObjects();
        const int objects = ActiveMeshes();
        HOBJECT baler = FixtureVehicle(name, {0.0f, 0.0f, 0.0f});
        ASSERT_TRUE(baler);
        strTruck& t = *baler->hTruck;
        if (t.kostkujaca) {
            t.BalerFill = 0.5;
            Physics.UpdateBalerOutput(baler);
            ASSERT_TRUE(t.hSmallBale);
        } else {
            Physics.DropBale(baler);
            FramesInPhase(baler);
            for (int i = 0; i < 50; ++i)
                Physics.UpdateBaler(baler);
            ASSERT_EQ(t.iBaleEjectPhase, 1);
            ASSERT_TRUE(t.hEjectedBale);
        }
        Engine.DeleteObject(baler);
        EXPECT_EQ(ActiveMeshes(), objects);
        EXPECT_EQ(ObjectsOf(kRoundBale), 0);
        EXPECT_EQ(Physics.NumCollisionObjects(), bodies);
    }
}

TEST_F(Balers, ASleepingChassisIsRefreshedOnlyWhenAskedOrInAMenu)
{
    HOBJECT baler = FixtureVehicle("Prasa", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(baler);
    strTruck& t = *baler->hTruck;
    t.bRefreshPending = 0;
    EXPECT_TRUE(Physics.RefreshMachine(baler));
    Physics.HoldChassisBelow(baler);   // out of the simulation: Bullet's state 5
    strBodyInfo chassis;
    ASSERT_TRUE(GetBodyInfo(t.m_carChassis, &chassis));
    ASSERT_EQ(chassis.iActivationState, 5);
    EXPECT_FALSE(Physics.RefreshMachine(baler));
    t.bRefreshPending = 1;
    EXPECT_TRUE(Physics.RefreshMachine(baler));
    EXPECT_EQ(t.bRefreshPending, 0);
    EXPECT_FALSE(Physics.RefreshMachine(baler));
    Menu.m_bOn = 1;
    EXPECT_TRUE(Physics.RefreshMachine(baler));
    Menu.m_bOn = 0;
    EXPECT_FALSE(Physics.RefreshMachine(nullptr));
}

TEST_F(Balers, TheRefreshSetsTheHeaderHingeAndTheSeederDrawbarLimits)
{
    // The combine's header hinge: (h + 0.1, h + 0.3).
    HOBJECT combine = FixtureVehicle("Kombajn", {0.0f, 0.0f, 0.0f});
    HOBJECT header = FixtureVehicle("Heder", {0.0f, 0.0f, 5.0f});
    ASSERT_TRUE(combine && header);
    Physics.Zaczep(combine, header);
    ASSERT_TRUE(combine->hTruck->m_pHederJoint);
    for (const float h : {0.0f, 0.4f}) {
        combine->hTruck->HeaderLiftShown = h;
        combine->hTruck->bRefreshPending = 1;
        ASSERT_TRUE(Physics.RefreshMachine(combine));
        strJointInfo j;
        ASSERT_TRUE(GetJointInfo(combine->hTruck->m_pHederJoint, &j));
        EXPECT_NEAR(j.fHingeLow, h + 0.1f, 1e-6f);
        EXPECT_NEAR(j.fHingeHigh, h + 0.3f, 1e-6f);
    }

    // A seeder's drawbar with the marker value 0: linear x -0.2 .. 0.1, y
    // -0.02 .. 0.02; angular x 0.29 .. 0.31.
    HOBJECT tractor = FixtureVehicle("Ciagnik", {10.0f, 0.0f, 0.0f});
    HOBJECT seeder = FixtureVehicle("Siewnik", {10.0f, 0.0f, -6.0f});
    ASSERT_TRUE(tractor && seeder);
    Physics.Zaczep(tractor, seeder);
    ASSERT_TRUE(tractor->hTruck->m_pDrawbarJoint);
    seeder->hTruck->bRefreshPending = 1;
    ASSERT_TRUE(Physics.RefreshMachine(seeder));
    strJointInfo j;
    ASSERT_TRUE(GetJointInfo(tractor->hTruck->m_pDrawbarJoint, &j));
    EXPECT_NEAR(j.vLinearLower.x, -0.2f, 1e-6f);
    EXPECT_NEAR(j.vLinearUpper.x, 0.1f, 1e-6f);
    EXPECT_NEAR(j.vLinearLower.y, -0.02f, 1e-6f);
    EXPECT_NEAR(j.vLinearUpper.y, 0.02f, 1e-6f);
    EXPECT_EQ(j.vLinearLower.z, 0.0f);
    EXPECT_EQ(j.vLinearUpper.z, 0.0f);
    EXPECT_NEAR(j.vAngularLower.x, 0.29f, 1e-6f);
    EXPECT_NEAR(j.vAngularUpper.x, 0.31f, 1e-6f);
    EXPECT_EQ(j.vAngularLower.y, 0.0f);
    EXPECT_EQ(j.vAngularUpper.z, 0.0f);

    // A planter's, marker value 0: linear x -0.15 .. 0.15 (no seeder's
    // 0.05 back), angular x -0.01 .. 0.01.
    HOBJECT puller = FixtureVehicle("Ciagnik", {20.0f, 0.0f, 0.0f});
    HOBJECT planter = FixtureVehicle("Sadzarka", {20.0f, 0.0f, -6.0f});
    ASSERT_TRUE(puller && planter);
    Physics.Zaczep(puller, planter);
    ASSERT_TRUE(puller->hTruck->m_pDrawbarJoint);
    planter->hTruck->bRefreshPending = 1;
    ASSERT_TRUE(Physics.RefreshMachine(planter));
    ASSERT_TRUE(GetJointInfo(puller->hTruck->m_pDrawbarJoint, &j));
    EXPECT_NEAR(j.vLinearLower.x, -0.15f, 1e-6f);
    EXPECT_NEAR(j.vLinearUpper.x, 0.15f, 1e-6f);
    EXPECT_NEAR(j.vLinearLower.y, -0.02f, 1e-6f);
    EXPECT_NEAR(j.vLinearUpper.y, 0.02f, 1e-6f);
    EXPECT_NEAR(j.vAngularLower.x, -0.01f, 1e-6f);
    EXPECT_NEAR(j.vAngularUpper.x, 0.01f, 1e-6f);
}

// A square baler's bale through the ejection phases (dt 0.01, progress p
// growing 0.008 a frame): no door; back along "hay" (0, 0.8, -1.5) by p
// rounded down to tenths below 2, a further 1.6, sunk 0.4 x min(p - 0.9,
// 0.3) and beyond 1.5 a further (p - 1.5) x 0.2 with the flap at
// (p - 1.5) x -0.3; an effect each fifth of progress; at 2.8 a body of
// kind 1 and 60 kg; the phase after it idle at once.
TEST_F(Balers, ASquareBaleIsPushedOutStepByStep)
{
    HOBJECT baler = FixtureVehicle("Kostka", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(baler);
    strTruck& t = *baler->hTruck;
    const auto start = [&] {
        t.hEjectedBale = Add("models\\b_box.x", {0.0f, -50.0f, 0.0f}, OBJECT_DEFAULT_FLAGS);
        t.fBaleProgress = 0.0f;
        t.iBaleEjectPhase = 0;
        return t.hEjectedBale;
    };
    HOBJECT bale = start();
    ASSERT_TRUE(bale);
    Physics.UpdateBaler(baler);
    EXPECT_EQ(t.iBaleEjectPhase, 1);
    EXPECT_EQ(t.fBalerDoorAngle, 0.0f);

    struct strCase {
        float before;       // progress before the frame
        float y, z, flap;
    };
    const strCase cases[] = {
        {0.342f, 0.8f, -1.5f - 0.3f - 1.6f, 0.0f},                      // p 0.35: back 0.3
        {1.142f, 0.8f - 0.1f, -1.5f - 1.1f - 1.6f, 0.0f},               // p 1.15: back 1.1, sunk 0.25 x 0.4
        {1.742f, 0.8f - 0.12f - 0.05f, -1.5f - 1.7f - 1.6f, -0.075f},   // p 1.75
        {2.442f, 0.8f - 0.12f - 0.19f, -1.5f - 2.45f - 1.6f, -0.285f},  // p 2.45: not rounded
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.before);
        t.fBaleProgress = c.before;
        Physics.UpdateBaler(baler);
        EXPECT_EQ(t.iBaleEjectPhase, 1);
        EXPECT_NEAR(bale->vPosition.x, 0.0f, 1e-4f);
        EXPECT_NEAR(bale->vPosition.y, c.y, 1e-4f);
        EXPECT_NEAR(bale->vPosition.z, c.z, 1e-4f);
        EXPECT_NEAR(t.fBalerFlapAngle, c.flap, 1e-5f);
    }
    const int counted = PlantMgr.FieldStatesBlock.iCounters[FIELD_STATE_BALES];
    t.fBaleProgress = 2.795f;
    Physics.UpdateBaler(baler);
    EXPECT_EQ(t.iBaleEjectPhase, 2);
    EXPECT_EQ(t.hEjectedBale, nullptr);
    EXPECT_EQ(t.fBalerFlapAngle, 0.0f);
    EXPECT_EQ(PlantMgr.FieldStatesBlock.iCounters[FIELD_STATE_BALES], counted + 1);
    const strBodyInfo body = Body(bale);
    EXPECT_EQ(body.Shape, BodyShape::Box);
    EXPECT_FLOAT_EQ(body.fMass, 60.0f);
    Physics.UpdateBaler(baler);
    EXPECT_EQ(t.iBaleEjectPhase, -1);

    // A whole run: out after 2.8 / 0.008 = 350 frames (351 with the frame
    // that leaves the door phase), an effect at each of 0.2, 0.4 .. 2.8.
    ASSERT_TRUE(start());
    const int effects = CountLogged("Effect e_belowanie not found");
    int frames = FramesInPhase(baler);
    frames += FramesInPhase(baler);
    EXPECT_NEAR(frames, 351, 1);
    EXPECT_EQ(t.iBaleEjectPhase, 2);
    EXPECT_EQ(CountLogged("Effect e_belowanie not found") - effects, 14);

    // The chamber's effect: only when the fill moved more than 0.05 from
    // the last one's.
    t.BalerFill = 0.5;
    Physics.UpdateBalerOutput(baler);
    const int before = CountLogged("Effect e_belowanie not found");
    t.BalerFill = 0.54;
    Physics.UpdateBalerOutput(baler);
    EXPECT_EQ(CountLogged("Effect e_belowanie not found"), before);
    t.BalerFill = 0.56;
    Physics.UpdateBalerOutput(baler);
    EXPECT_EQ(CountLogged("Effect e_belowanie not found"), before + 1);
    EXPECT_FLOAT_EQ(t.fBaleEffectFill, 0.56f);
}

} // namespace
