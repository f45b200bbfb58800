// The implement animations on fixture vehicles built from box meshes,
// GL-free: a reversible plough whose animated part is a stand-in skinned
// model with the ten plough animations (each 1 s long, ended by setting its
// clock), the spreaders (liquid, solid, dung, three-point, without a second
// atomizer, of no capacity), a roller on an attachment, a grain trailer whose
// drawbar carries its front wheels, and the console's "fill" and "seed".
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/physics/world/SkinModelMeshes.h"

#include "core/base/Orientation.h"
#include "core/engine/StandInCalls.h"
#include "environment/FX.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"
#include "physics/vehicles/Truck.h"
#include "ui/Menu.h"

#include <cmath>
#include <limits>

namespace {

using namespace physicstest;

// The side words swap between groups: for a positive PloughSide the hitching pair uses "lewa"
// ("podnosi_lewa", "opuszcza_lewa"), while the working pair uses "prawa" ("orze_prawa_podnosi",
// "orze_prawa_opuszcza"). The tests compare these strings literally, so a renamed entry breaks
// them.
constexpr const char* kPloughAnimations[] = {
    "idle",                "podnosi_lewa",        "podnosi_prawa",   "orze_prawa_podnosi", "orze_lewa_podnosi",
    "opuszcza_lewa",       "opuszcza_prawa",      "orze_prawa_opuszcza", "orze_lewa_opuszcza", "obraca_na_lewo",
    "obraca_na_prawo"};

// Every skinned model is the plough's: "idle" and the ten animations.
class PloughMeshes : public SkinModelMeshes {
public:
    // The equal lengths let EndAnimation treat every animation alike, and no test depends on how
    // long a move takes, only on whether it has ended.
    PloughMeshes()
    {
        for (const char* name : kPloughAnimations)
            AddAnimation(name, 1.0f);
    }
};

// Socket lines give x, then z (along), then y (up).
constexpr char kBodySockets[] = "socket s 0 0 0\r\nsocket z3p 0 1 0.3\r\n";
// With the vehicle at kAt (10, 2, 20) these become the world points (9.5, 2.5, 19) for atomizer1
// and (10.5, 2.5, 19) for atomizer2, which the spreader tests expect for the effects.
constexpr char kSpreaderSockets[] = "socket atomizer1 -0.5 -1 0.5\r\nsocket atomizer2 0.5 -1 0.5\r\n"
                                   "socket z3p 0 1 0.3\r\n";
// The body has "wfl" and "wfr" as well as the drawbar, but at x 0.9 instead of 0.8 and ahead of
// its origin instead of behind. A front wheel's position therefore tells which of the two objects
// placed it.
constexpr char kGrainSockets[] = "socket zs 0 2 0.6\r\nsocket wfl -0.9 1 0\r\nsocket wfr 0.9 1 0\r\n"
                                 "socket wrl -0.9 -1 0\r\nsocket wrr 0.9 -1 0\r\n";
// The arm has only "r1", so the roller line that asks for "nowhere" on it must fail. The drawbar
// has no "wrl" or "wrr", so the rear wheels stay with the trailer's body.
const std::pair<const char*, const char*> kPartSockets[] = {
    {"models\\ia_arm.x", "socket r1 1 -2 0.5\r\n"},
    {"models\\ia_drawbar.x", "socket tp 0 -1 0\r\nsocket tt 0 1.2 0.1\r\nsocket wfl -0.8 -1 0\r\nsocket wfr 0.8 -1 0\r\n"},
};

// The order fixes the wheel indices the tests use: 0 and 1 are the front wheels, 2 and 3 the rear
// ones.
constexpr char kGrainWheels[] = "front_wheel models\\ia_wheel.x wfl 1\nfront_wheel models\\ia_wheel.x wfr 1\n"
                                "rear_wheel models\\ia_wheel.x wrl 1\nrear_wheel models\\ia_wheel.x wrr 1\n";

// Each fixture's body is "models\ia_<name>.x" with the sockets given.
struct strFixture {
    // Serves three ways: as the vehicle's name in the script, as part of its body mesh's path, and
    // as the key FixtureVehicle is called with.
    const char* name;
    // Must hold every body socket that the script lines refer to, unless a failed lookup is what
    // the test is after.
    const char* sockets;
    // Goes into the script right after the "prefab" line. It must end with a newline, because the
    // next "Vehicle" line is appended directly to it.
    const char* lines;
};
// The fixtures differ in just the flags and numbers that the tests tell apart, so changing a
// capacity here also changes expected shares and masses: "Siewnik" filled to 0.25 must hold 0.25 x
// 800 = 200.
const strFixture kVehicles[] = {
    {"Ciagnik", kBodySockets, "traktor\nMass 3000\nzaczep3p z3p\n"},
    {"Plug", kBodySockets, "przyczepa\nplug\nMass 400\nzaczep3p z3p\nattachment_skinmesh models\\ia_anim.x s idle\n"},
    {"PlugObrot", kBodySockets, "przyczepa\nplug\nrotate_plough_on_lift\nMass 400\nzaczep3p z3p\n"
                                "attachment_skinmesh models\\ia_anim.x s idle\n"},
    {"PlugGoly", kBodySockets, "przyczepa\nplug\nMass 400\nzaczep3p z3p\n"},
    {"Plynny", kSpreaderSockets, "przyczepa\nnawoz\nplynny\nMass 900\ngrain_capacity 10\n"},
    {"Staly", kSpreaderSockets, "przyczepa\nnawoz\nMass 900\ngrain_capacity 10\n"},
    {"Obornik", kSpreaderSockets, "przyczepa\nnawoz\ndung\nMass 900\ngrain_capacity 100\n"},
    {"Nawoz3P", kSpreaderSockets, "nawoz\nMass 300\ngrain_capacity 10\nzaczep3p z3p\n"},
    {"Jeden", "socket atomizer1 -0.5 -1 0.5\r\n", "przyczepa\nnawoz\nMass 900\ngrain_capacity 10\n"},
    {"Bez", kSpreaderSockets, "przyczepa\nnawoz\nMass 900\ngrain_capacity 0\n"},
    {"Walec", kBodySockets, "przyczepa\nMass 500\nattachment models\\ia_arm.x s\nroller models\\ia_roller.x 0 r1\n"
                            "roller models\\ia_roller.x 5 r1\nroller models\\ia_roller.x 0 nowhere\n"},
    {"Wywrotka", kGrainSockets, "przyczepa\ngrain\ngrain_capacity 6000\nMass 2000\n"
                                "zaczep models\\ia_drawbar.x zs tp tt\n"},
    {"Kombajn", kBodySockets, "kombajn\nMass 6000\ngrain_capacity 1000\n"},
    {"Ziemniaki", kBodySockets, "potatoes_harvester\nMass 6000\ngrain_capacity 500\n"},
    {"Buraki", kBodySockets, "potatoes_harvester\nbeets_only\nMass 6000\ngrain_capacity 500\n"},
    {"Opryskiwacz", kBodySockets, "sprayer\nMass 3000\ngrain_capacity 200\n"},
    {"Siewnik", kBodySockets, "przyczepa\nsiewnik\nMass 900\ngrain_capacity 800\n"},
    {"OpryskiwaczP", kBodySockets, "przyczepa\nsprayer\nMass 900\ngrain_capacity 200\n"},
    {"ZiemniakiP", kBodySockets, "przyczepa\npotatoes_harvester\npotatoes_only\nMass 900\ngrain_capacity 500\n"},
    {"BurakiP", kBodySockets, "przyczepa\npotatoes_harvester\nMass 900\ngrain_capacity 500\n"},
    {"Prasa", kBodySockets, "przyczepa\nprasa\nMass 900\n"},
    {"Sadzarka", kBodySockets, "przyczepa\nsadzarka\nMass 900\n"},
};

// Off the origin on each axis, so a result left in local coordinates cannot pass for a world
// position.
constexpr vm::Float3 kAt{10.0f, 2.0f, 20.0f};
constexpr uint32_t kField = 3;

// The code under test works on global objects (Physics, FX, PlantMgr, Panel, Player, Multi), so
// SetUp puts each of them into a known state before a test. A test that changes a global which
// SetUp does not reset has to put it back itself.
class ImplementAnimations : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        // The mesh manager gets a pointer to a member. That pointer stays valid through TearDown,
        // because googletest destroys the fixture object only afterwards.
        InstallMeshMgr(&m_Meshes);
        m_Meshes.SetBox("models\\ia_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        // All the names are stored before the loop below takes c_str() of any of them. Adding a
        // string later could reallocate the vector and leave the pointers in the socket list
        // dangling. The vector must also live until LoadSocketFiles has returned.
        std::vector<std::string> bodies;
        for (const strFixture& f : kVehicles)
            bodies.push_back(std::string("models\\ia_") + f.name + ".x");
        std::vector<std::pair<const char*, const char*>> sockets(std::begin(kPartSockets), std::end(kPartSockets));
        std::string script;
        for (size_t i = 0; i < std::size(kVehicles); ++i) {
            const strFixture& f = kVehicles[i];
            sockets.emplace_back(bodies[i].c_str(), f.sockets);
            // Only the grain trailer gets wheel lines. The parentheses around the condition are
            // needed, since + binds tighter than ?: and would otherwise take the comparison's left
            // side into the sum.
            script += std::string("Vehicle ") + f.name + "\nprefab " + bodies[i] + "\n" + f.lines +
                      (std::strcmp(f.name, "Wywrotka") == 0 ? kGrainWheels : "");
        }
        LoadSocketFiles("implements", sockets);
        LoadFixtureVehicles("implements.txt", script);
        g_Settings.UpdateFX = 1;
        FX.RemoveAllEffects();
        FX.RebuildFreeList();
        // Comes before DefineEffect, which takes the first cache entry with an empty name and
        // defines nothing if it finds none.
        FX.ClearCache();
        for (const char* name : {"afx_manure", "afx_fertilizer", "zwir"})
            DefineEffect(name);
        // This is the number of queued items, so setting it to 0 empties the queue. The tests read
        // m_ToolQueue only below this count.
        PlantMgr.m_dwToolQueue = 0;
        PlantMgr.m_dwCurrentField = kField;
        Multi.m_bMultiOn = 0;
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        // The default step, in seconds. Tests with slower spreaders raise it to 0.2 and count
        // their frames by it.
        Physics.m_fDt = 0.1f;
        ClearStandInCalls();
    }
    void TearDown() override
    {
        FX.RemoveAllEffects();
        FX.ClearCache();
        PlantMgr.m_dwToolQueue = 0;
        PlantMgr.m_dwCurrentField = MAX_GRASS;
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        // Cleared before the base class tears the world down, so the global player does not keep a
        // pointer to a vehicle of this test.
        Player.m_hObject = nullptr;
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    // A sprite effect of the name, made where it is asked for.
    static void DefineEffect(const char* name)
    {
        // Takes the first free entry and returns at once. Without the return, every remaining free
        // entry would get the same name.
        for (strFXDef& def : FX.m_FXCache) {
            if (def.m_szName[0])
                continue;
            // Has to run before the fields are filled in, as it initialises the whole definition.
            InitFxDefinition(&def);
            std::snprintf(def.m_szName, sizeof(def.m_szName), "%s", name);
            def.m_dwType = FX_TYPE_SPRITE;
            std::snprintf(def.m_szFiles[0], sizeof(def.m_szFiles[0]), "%s", "spark.tga");
            def.m_dwFiles = 1;
            // Far longer than any test's simulated time (ten frames of 0.1 are 1 second), so no
            // effect reaches the end of its life before it is counted.
            def.m_fLifeTime = 100.0f;
            return;
        }
    }

    // Where the live effects of the name started, in spawn order.
    static std::vector<vm::Float3> Effects(const char* name)
    {
        // The spawn number is kept beside each position because the instance array is scanned by
        // slot, and a slot's index need not follow the order of spawning.
        std::vector<std::pair<uint32_t, vm::Float3>> found;
        for (int i = 1; i < MAX_FX_INSTANCES; ++i) {
            const strFXInstance& fx = FX.m_Instances[i];
            if (fx.m_bUsed && std::strcmp(fx.m_szName, name) == 0)
                found.emplace_back(fx.m_dwNumber, fx.m_vStartPos);
        }
        // Compares the spawn numbers alone. The default order of pairs would also need a less-than
        // for vm::Float3.
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<vm::Float3> points;
        for (const auto& entry : found)
            points.push_back(entry.second);
        return points;
    }

    // Gives an empty string when nothing plays, so a comparison fails with readable text. It still
    // dereferences the first skin attachment, so it is not for "PlugGoly", which has no animated
    // part.
    static const char* Playing(HOBJECT plough)
    {
        const ESkinMesh* skin = plough->hTruck->hSkinAttachments[0]->pSkinMesh;
        return skin && skin->m_pAnimation ? skin->m_pAnimation->szName : "";
    }
    static ESkinMesh& Skin(HOBJECT plough) { return *plough->hTruck->hSkinAttachments[0]->pSkinMesh; }
    // Moves the clock of whatever is playing now to its end, so it must follow the call that
    // started the animation. The plough reacts only at the next UpdatePloughSide, which finds the
    // animation finished and changes the side.
    static void EndAnimation(HOBJECT plough) { Skin(plough).m_fTime = Skin(plough).m_pAnimation->fLength; }

private:
    PloughMeshes m_Meshes;
};

// The animation by the raise flag, the occasion and the side's sign (0
// counts with the negative side), and the new side.
TEST_F(ImplementAnimations, PloughAnimationBySideAndOccasion)
{
    HOBJECT plough = FixtureVehicle("Plug", kAt);
    ASSERT_TRUE(plough && plough->hTruck->hSkinAttachments[0]);
    strTruck& t = *plough->hTruck;
    EXPECT_EQ(t.PloughSide, -1) << "a fresh plough is lowered on its left side";
    EXPECT_STREQ(Playing(plough), "idle");
    // The sign of PloughSide is the side and its size the state: 1 lowered, 2 raising, 3 lowering,
    // 4 raised, 5 turning over. Raising thus always leaves 2 and lowering 3, with the sign kept:
    // from 4, lowering gives 3, and from -5 it gives -3.
    const struct {
        int32_t side;
        // Hitching counts only when raising and unhitching only when lowering. So -4 raised with
        // the unhitching flag still plays "orze_lewa_podnosi", and 4 lowered with the hitching
        // flag plays "orze_prawa_opuszcza".
        bool raise, hitching, unhitching;
        const char* animation;
        int32_t after;
    } rows[] = {
        {1, true, true, false, "podnosi_lewa", 2},
        {-1, true, true, false, "podnosi_prawa", -2},
        {0, true, true, false, "podnosi_prawa", -2},
        {1, true, false, false, "orze_prawa_podnosi", 2},
        {-4, true, false, true, "orze_lewa_podnosi", -2},
        {4, false, false, true, "opuszcza_lewa", 3},
        {-1, false, false, true, "opuszcza_prawa", -3},
        {4, false, true, false, "orze_prawa_opuszcza", 3},
        {-5, false, false, false, "orze_lewa_opuszcza", -3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.animation + std::string(" from ") + std::to_string(row.side));
        // Written directly, so each row starts from its own side and not from what the row before
        // left behind.
        t.PloughSide = row.side;
        Physics.PlayPloughAnimation(plough, row.raise, row.hitching, row.unhitching);
        EXPECT_STREQ(Playing(plough), row.animation);
        EXPECT_FLOAT_EQ(Skin(plough).m_fSpeed, 1.0f);
        // A looping animation would never count as ended, and the plough would stay in its raising
        // or lowering state for good.
        EXPECT_EQ(Skin(plough).m_bLoop, 0);
        EXPECT_EQ(t.PloughSide, row.after);
    }
    // Not a plough, or no object: nothing.
    HOBJECT tractor = FixtureVehicle("Ciagnik", {0.0f, 2.0f, 0.0f});
    // A non-zero side is set first, so that a call which wrongly treated the tractor as a plough
    // would show as a change.
    tractor->hTruck->PloughSide = 1;
    Physics.PlayPloughAnimation(tractor, true, false, false);
    Physics.TurnPlough(tractor);
    Physics.UpdatePloughSide(tractor);
    EXPECT_EQ(tractor->hTruck->PloughSide, 1);
    // There is nothing to compare for a null object: the calls pass by returning without
    // dereferencing it.
    Physics.PlayPloughAnimation(nullptr, true, false, false);
    Physics.TurnPlough(nullptr);
    Physics.UpdatePloughSide(nullptr);
}

// Raising, turning over on the lifted linkage and lowering, each move held
// until its animation ends; the turn refused on a lowered plough and while
// an animation runs; a plough turned over while its tractor lowers it is
// lowered instead; a plough without an animated part moves at once.
TEST_F(ImplementAnimations, PloughSideFollowsItsAnimations)
{
    HOBJECT plough = FixtureVehicle("Plug", kAt);
    HOBJECT tractor = FixtureVehicle("Ciagnik", {0.0f, 2.0f, 0.0f});
    ASSERT_TRUE(plough && tractor);
    strTruck& t = *plough->hTruck;
    strTruck& tr = *tractor->hTruck;
    // The plough reads the linkage's state through this link, from the tractor's LiftState[0]. It
    // decides whether a finished turn leaves the plough raised or lowers it.
    t.hRearPartner = tractor;

    // The looping "idle" never ends: the plough is kept awake and waits.
    t.PloughSide = 1;
    // Zeroed so that the count of at least 15 found below can only come from UpdatePloughSide.
    t.dwAwakeCounter = 0;
    Physics.UpdatePloughSide(plough);
    EXPECT_EQ(t.PloughSide, 1);
    EXPECT_GE(t.dwAwakeCounter, 15u);
    Physics.TurnPlough(plough);
    EXPECT_EQ(t.PloughSide, 1) << "a lowered plough does not turn";

    Physics.PlayPloughAnimation(plough, true, false, false);
    EXPECT_STREQ(Playing(plough), "orze_prawa_podnosi");
    EXPECT_EQ(t.PloughSide, 2);
    Physics.UpdatePloughSide(plough);
    EXPECT_EQ(t.PloughSide, 2) << "still raising";
    EndAnimation(plough);
    Physics.UpdatePloughSide(plough);
    EXPECT_EQ(t.PloughSide, 4);

    // Raised to the right: it turns to the left, slowly.
    Physics.TurnPlough(plough);
    EXPECT_STREQ(Playing(plough), "obraca_na_lewo");
    EXPECT_FLOAT_EQ(Skin(plough).m_fSpeed, 0.3f);
    EXPECT_EQ(Skin(plough).m_bLoop, 0);
    EXPECT_EQ(t.PloughSide, 5);
    // Even with the linkage fully up, the side may not change before the turning animation has
    // ended.
    tr.LiftState[0] = LIFT_RAISED;
    Physics.UpdatePloughSide(plough);
    EXPECT_EQ(t.PloughSide, 5) << "still turning";
    EndAnimation(plough);
    Physics.UpdatePloughSide(plough);
    EXPECT_EQ(t.PloughSide, -4) << "turned over, held up";

    // Back to the right while the linkage is still rising.
    Physics.TurnPlough(plough);
    EXPECT_STREQ(Playing(plough), "obraca_na_prawo");
    EXPECT_EQ(t.PloughSide, -5);
    // The side is set to "raised" by hand while the turn is still playing. That leaves the running
    // animation as the sole reason to refuse, since -5 would not count as raised. The real state
    // is put back two lines further on.
    t.PloughSide = -4;
    Physics.TurnPlough(plough);
    EXPECT_EQ(t.PloughSide, -4) << "no turn while an animation runs";
    t.PloughSide = -5;
    EndAnimation(plough);
    // A rising linkage counts like a raised one: the finished turn from -5 ends at 4, the opposite
    // side held up.
    tr.LiftState[0] = LIFT_RAISING;
    Physics.UpdatePloughSide(plough);
    EXPECT_EQ(t.PloughSide, 4);

    // Turning over while the tractor lowers: it is lowered instead.
    Physics.TurnPlough(plough);
    EXPECT_EQ(t.PloughSide, 5);
    EndAnimation(plough);
    // The finished turn does not count here. The sign stays positive, so 5 goes to 3 and then to
    // 1, where a completed turn would have given -4.
    tr.LiftState[0] = LIFT_LOWERING;
    Physics.UpdatePloughSide(plough);
    EXPECT_STREQ(Playing(plough), "orze_prawa_opuszcza");
    EXPECT_EQ(t.PloughSide, 3);
    EndAnimation(plough);
    Physics.UpdatePloughSide(plough);
    EXPECT_EQ(t.PloughSide, 1);
    // Unhitched while turning: lowered too.
    t.PloughSide = -5;
    // No partner means no linkage to hold the plough up. The lowering uses the working animation
    // "orze_lewa_opuszcza", not the unhitching one "opuszcza_prawa".
    t.hRearPartner = nullptr;
    Physics.UpdatePloughSide(plough);
    EXPECT_STREQ(Playing(plough), "orze_lewa_opuszcza");
    EXPECT_EQ(t.PloughSide, -3);

    // "rotate_plough_on_lift" turns over while it is lifted.
    HOBJECT lifted = FixtureVehicle("PlugObrot", {20.0f, 2.0f, 0.0f});
    strTruck& l = *lifted->hTruck;
    // One update after the raising animation is enough to change sides: 1 goes to 2 and then
    // straight to -4, and -1 to -2 and then 4, with no TurnPlough call.
    for (const int32_t side : {1, -1}) {
        l.PloughSide = side;
        Physics.PlayPloughAnimation(lifted, true, false, false);
        EndAnimation(lifted);
        Physics.UpdatePloughSide(lifted);
        EXPECT_EQ(l.PloughSide, -4 * side) << side;
    }

    // Without an animated part every move ends at once.
    HOBJECT bare = FixtureVehicle("PlugGoly", {30.0f, 2.0f, 0.0f});
    strTruck& b = *bare->hTruck;
    b.PloughSide = 1;
    Physics.PlayPloughAnimation(bare, true, false, false);
    // No EndAnimation is needed before this call: with nothing to wait for, the side goes from 2
    // to 4 in the same update.
    Physics.UpdatePloughSide(bare);
    EXPECT_EQ(b.PloughSide, 4);
    Physics.TurnPlough(bare);
    EXPECT_EQ(b.PloughSide, 5);
}

// Spreading, by dt 0.1 (0.2 for the slower ones): the interval, the effects
// and the work at the alternating atomizers, the tank, its share and the
// empty-tank warning.
TEST_F(ImplementAnimations, LiquidSpreaderSpreadsUntilEmpty)
{
    HOBJECT spreader = FixtureVehicle("Plynny", kAt);
    HOBJECT tractor = FixtureVehicle("Ciagnik", {0.0f, 2.0f, 0.0f});
    ASSERT_TRUE(spreader && tractor);
    strTruck& t = *spreader->hTruck;
    ASSERT_EQ(t.dTankContent, 10.0) << "built full";
    t.hRearPartner = tractor;
    t.CmdWorkOn = 1;
    // The content and its share of the capacity are separate fields, so both are set to match: 1.0
    // of 10 is 0.1.
    t.dTankContent = 1.0;
    t.dFillFactor = 0.1;
    // Tank and share after each frame; a spread every second frame (0.2 >
    // 0.125), 0.3 each: the fourth empties it.
    const double tank[] = {1.0, 0.7, 0.7, 0.4, 0.4, 0.1, 0.1, 0.0, 0.0, 0.0};
    // The spreads fall in frames 2, 4, 6 and 8. The last finds only 0.1 left, still spreads in
    // full, and the tank stops at 0 instead of going to -0.2. Frame 10 would be the next one, but
    // it must add neither an effect nor a work item.
    for (int frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(frame + 1);
        Physics.UpdateSpreader(spreader);
        EXPECT_NEAR(t.dTankContent, tank[frame], 1e-12);
        EXPECT_NEAR(t.dFillFactor, tank[frame] / 10.0, 1e-12);
        EXPECT_EQ(Panel.m_dwWarning, frame >= 7 ? 10u : 0u);
        EXPECT_EQ(t.SpreaderWorking, 1);
        // The discs turn by 2 pi a second, so each frame of 0.1 adds 0.2 pi. They keep turning in
        // frames without a spread, which is why the third frame shows 0.6 pi.
        if (frame == 0) {
            EXPECT_NEAR(t.SpreaderDiscAngle, 0.2f * vm::PI, 1e-5f);
        }
        if (frame == 2) {
            EXPECT_NEAR(t.SpreaderDiscAngle, 0.6f * vm::PI, 1e-5f);
        }
    }
    EXPECT_FLOAT_EQ(Panel.m_fWarningTime, 5.0f);
    EXPECT_EQ(t.CmdWorkOn, 1) << "it stays on, spreading nothing";
    // Atomizer 2 first, then 1, by turns; the work 6 behind each at the
    // spreader's height.
    const vm::Float3 at2{10.5f, 2.5f, 19.0f}, at1{9.5f, 2.5f, 19.0f};
    const std::vector<vm::Float3> spread = {at2, at1, at2, at1};
    for (const char* name : {"afx_manure", "zwir"}) {
        const std::vector<vm::Float3> got = Effects(name);
        ASSERT_EQ(got.size(), 4u) << name;
        for (size_t i = 0; i < got.size(); ++i)
            ExpectNear3(got[i], spread[i], std::string(name) + " " + std::to_string(i));
    }
    EXPECT_TRUE(Effects("afx_fertilizer").empty());
    ASSERT_EQ(PlantMgr.m_dwToolQueue, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        const ToolWorkItem& item = PlantMgr.m_ToolQueue[i];
        // The x is the atomizer's, the height is the vehicle's 2.0 and not the socket's 2.5, and z
        // is 19 - 6 = 13. Both ends of the item are this one point.
        const vm::Float3 work{spread[i].x, 2.0f, 13.0f};
        ExpectNear3(item.vA, work, "A " + std::to_string(i));
        ExpectNear3(item.vB, work, "B " + std::to_string(i));
        ExpectNear3(item.vC, {0.0f, 0.0f, 1.0f}, "direction");
        EXPECT_EQ(item.WorkKind, WK_FERTILISE);
        EXPECT_EQ(item.byField, kField);
        EXPECT_EQ(item.byCrop, 0);
        EXPECT_EQ(item.bNotify, 1);
    }
}

TEST_F(ImplementAnimations, SpreadersByKindHitchAndTank)
{
    HOBJECT tractor = FixtureVehicle("Ciagnik", {0.0f, 2.0f, 0.0f});
    // At dt 0.2 the frame count brackets the interval: a first spread in frame 3 puts it between
    // 0.4 and 0.6 seconds, one in frame 2 between 0.2 and 0.4. Dung uses up 3.0 a spread, the
    // others 0.3. Unlike the liquid spreader's, their work lies right under the atomizer. "Jeden"
    // starts at atomizer 1, having no second one.
    const struct {
        const char* fixture;
        float dt;
        int frames;           // until the first spread
        const char* effect;
        vm::Float3 point;     // the spread point
        vm::Float3 work;
        double tank, after, share;
    } rows[] = {
        {"Staly", 0.2f, 3, "afx_fertilizer", {10.5f, 2.5f, 19.0f}, {10.5f, 2.0f, 19.0f}, 10.0, 9.7, 0.97},
        {"Obornik", 0.2f, 2, "afx_manure", {10.5f, 2.5f, 19.0f}, {10.5f, 2.0f, 19.0f}, 100.0, 97.0, 0.97},
        {"Jeden", 0.2f, 3, "afx_fertilizer", {9.5f, 2.5f, 19.0f}, {9.5f, 2.0f, 19.0f}, 10.0, 9.7, 0.97},
        {"Bez", 0.2f, 3, "afx_fertilizer", {10.5f, 2.5f, 19.0f}, {10.5f, 2.0f, 19.0f}, 1.0, 0.7, 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fixture);
        // The checks below expect exactly one effect and one work item, so what the previous row
        // left has to go first.
        FX.RemoveAllEffects();
        PlantMgr.m_dwToolQueue = 0;
        HOBJECT spreader = FixtureVehicle(row.fixture, kAt);
        ASSERT_TRUE(spreader);
        strTruck& t = *spreader->hTruck;
        t.hRearPartner = tractor;
        t.CmdWorkOn = 1;
        t.dTankContent = row.tank;
        Physics.m_fDt = row.dt;
        // Runs one frame fewer than needed, so the next call is the one that must spread. A spread
        // that came too early would already be in the queue.
        for (int frame = 1; frame < row.frames; ++frame)
            Physics.UpdateSpreader(spreader);
        EXPECT_EQ(PlantMgr.m_dwToolQueue, 0u) << "not yet";
        Physics.UpdateSpreader(spreader);
        EXPECT_NEAR(t.dTankContent, row.after, 1e-12);
        EXPECT_NEAR(t.dFillFactor, row.share, 1e-12);
        // "Bez" has a capacity of 0, so content divided by capacity has no usable value. The share
        // must come out as 0 while the tank itself still drops from 1.0 to 0.7.
        EXPECT_FALSE(std::isnan(t.dFillFactor));
        const std::vector<vm::Float3> effects = Effects(row.effect);
        ASSERT_EQ(effects.size(), 1u);
        ExpectNear3(effects[0], row.point, "effect");
        ASSERT_EQ(Effects("zwir").size(), 1u);
        ASSERT_EQ(PlantMgr.m_dwToolQueue, 1u);
        ExpectNear3(PlantMgr.m_ToolQueue[0].vA, row.work, "work");
        // The next row's spreader is built at the same place. The tractor can be kept for all
        // rows, because only the spreader points at it and not the other way round.
        Engine.DeleteObject(spreader);
    }

    // A mounted spreader works only lifted; unhitched, none works.
    Physics.m_fDt = 0.1f;
    HOBJECT mounted = FixtureVehicle("Nawoz3P", kAt);
    strTruck& m = *mounted->hTruck;
    m.hRearPartner = tractor;
    const struct {
        HOBJECT partner;
        int32_t lift;
        uint8_t on;
    } hitches[] = {{tractor, LIFT_LOWERED, 0}, {tractor, LIFT_RAISING, 0}, {tractor, LIFT_RAISED, 1}, {nullptr, 3, 0}};
    for (const auto& h : hitches) {
        SCOPED_TRACE(h.lift);
        m.hRearPartner = h.partner;
        tractor->hTruck->LiftState[0] = h.lift;
        // Switched on again for each row, because the update itself switches a mounted spreader
        // off when it may not work. An empty tank does not do that: there the switch stays on.
        m.CmdWorkOn = 1;
        m.SpreaderDiscAngle = 0.0f;
        Physics.UpdateSpreader(mounted);
        EXPECT_EQ(m.CmdWorkOn, h.on);
        EXPECT_EQ(m.SpreaderWorking, h.on);
        EXPECT_NEAR(m.SpreaderDiscAngle, h.on ? 0.2f * vm::PI : 0.0f, 1e-5f);
    }
}

// In a multiplayer game the spreader spreads only in the world of the
// tractor's driver: driven by another player, its discs spin here but it
// spreads nothing and its tank stays.
TEST_F(ImplementAnimations, ASpreaderSpreadsOnlyInTheWorldOfItsTractorsDriver)
{
    HOBJECT tractor = FixtureVehicle("Ciagnik", {0.0f, 2.0f, 0.0f});
    HOBJECT spreader = FixtureVehicle("Staly", kAt);
    ASSERT_TRUE(tractor && spreader);
    strTruck& t = *spreader->hTruck;
    t.hRearPartner = tractor;
    Physics.m_fDt = 0.2f;
    Multi.m_bMultiOn = 1;
    for (const bool elsewhere : {true, false}) {
        SCOPED_TRACE(elsewhere ? "driven by guest A" : "driven here");
        // For a tractor driven elsewhere the seat is marked taken while the local player is not
        // driving. For one driven here, it is the local player's own state that names the tractor.
        tractor->bPlayerInside = elsewhere ? 1 : 0;
        Player.m_bJazda = elsewhere ? 0 : 1;
        Player.m_hObject = elsewhere ? nullptr : tractor;
        t.CmdWorkOn = 1;
        t.dTankContent = 10.0;
        // Without this the second case would start with the time left from the first. From zero,
        // three frames of 0.2 give exactly one spread.
        t.SpreaderTimer = 0.0f;
        PlantMgr.m_dwToolQueue = 0;
        for (int frame = 0; frame < 3; ++frame)
            Physics.UpdateSpreader(spreader);
        EXPECT_EQ(t.SpreaderWorking, 1);
        EXPECT_EQ(PlantMgr.m_dwToolQueue, elsewhere ? 0u : 1u);
        EXPECT_NEAR(t.dTankContent, elsewhere ? 10.0 : 9.7, 1e-12);
    }
    // The fixture's TearDown does not reset this flag or m_bJazda, so the test puts them back
    // itself.
    Multi.m_bMultiOn = 0;
    Player.m_bJazda = 0;
    Player.m_hObject = nullptr;
    tractor->bPlayerInside = 0;
}

// Each roller line: the socket on the attachment its number names, the
// vehicle's orientation turned by 0.2 x the steering, dirt and wear.
TEST_F(ImplementAnimations, RollersFollowTheirAttachments)
{
    HOBJECT roller = FixtureVehicle("Walec", kAt);
    ASSERT_TRUE(roller);
    strTruck& t = *roller->hTruck;
    // All three rollers exist although two of the lines name an attachment or a socket that is not
    // there. The failure only shows when they are placed.
    ASSERT_TRUE(t.hAttachments[0] && t.hRollers[0] && t.hRollers[1] && t.hRollers[2]);
    HOBJECT arm = t.hAttachments[0];
    strOrientation identity;
    InitOrientation(&identity);
    // Puts the arm far from the vehicle, so the roller's position shows that it follows the arm:
    // (0, 1, 0) plus the socket's (1, 0.5, -2) gives (1, 1.5, -2).
    const vm::Float3 armAt{0.0f, 1.0f, 0.0f};
    Engine.SetObjectTransform(arm, &armAt, &identity, false, false);
    roller->fDirt = 0.25f;
    roller->fWear = 0.5f;
    // Times 0.2 this is the turn of 0.1 radians checked below.
    t.fSmoothSteering = 0.5f;
    // Removing the log first makes sure that the lines found afterwards were written by this call.
    plat::RemoveFile("!console.txt");
    Physics.UpdateRollers(roller);

    ExpectNear3(t.hRollers[0]->vPosition, {1.0f, 1.5f, -2.0f}, "on the arm's socket");
    // Turned 0.1 about the up axis: forward (sin 0.1, 0, cos 0.1).
    ExpectNear3(t.hRollers[0]->Orientation.vForward, {0.0998334f, 0.0f, 0.9950042f}, "forward");
    ExpectNear3(t.hRollers[0]->Orientation.vUp, {0.0f, 1.0f, 0.0f}, "up");
    EXPECT_FLOAT_EQ(t.hRollers[0]->fDirt, 0.25f);
    EXPECT_FLOAT_EQ(t.hRollers[0]->fWear, 0.5f);
    // Attachment 5 is not there; "nowhere" is not on the arm.
    EXPECT_TRUE(Logged("Walec FAILED reading roller socket r1 dla "));
    EXPECT_TRUE(Logged("Walec FAILED reading roller socket nowhere dla models\\ia_arm.x"));
    ExpectNear3(t.hRollers[2]->vPosition, armAt, "at the arm itself");
}

// The drawbar carries the front wheels: placed at its sockets, rolled by the
// distance they moved (backwards against the heading), their ground points
// set; the wheel pass leaves them and places the rear ones.
TEST_F(ImplementAnimations, DrawbarCarriesItsWheels)
{
    HOBJECT trailer = FixtureVehicle("Wywrotka", kAt);
    ASSERT_TRUE(trailer && trailer->hTruck->m_hZaczep && trailer->hTruck->m_vehicle);
    strTruck& t = *trailer->hTruck;
    HOBJECT drawbar = t.m_hZaczep;
    strOrientation identity;
    InitOrientation(&identity);
    // The spin adds up over the moves at 0.6 pi for each unit travelled: the first placing leaves
    // it at 0, one unit forward gives 1.8849558, and half a unit back takes off 0.9424779. The
    // order of the rows therefore matters.
    const struct {
        float z;
        float spin;
    } moves[] = {{5.0f, 0.0f}, {6.0f, 1.8849558f}, {5.5f, 0.9424779f}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.z);
        const vm::Float3 at{0.0f, 1.0f, m.z};
        Engine.SetObjectTransform(drawbar, &at, &identity, false, false);
        Physics.SteerTowedWheels(trailer);
        for (uint32_t i = 0; i < 2; ++i) {
            // The drawbar's own socket, 0.8 to the side and 1 behind its origin. With no rotation
            // it is simply added to the drawbar's position.
            const vm::Float3 socket{i == 0 ? -0.8f : 0.8f, 1.0f, m.z - 1.0f};
            EXPECT_EQ(t.WheelOnDrawbar[i], 1);
            ExpectNear3(t.hWheels[i]->vPosition, socket, "wheel");
            ExpectNear3(t.WheelCentre[i], socket, "ground point");
            ExpectNear3(t.WheelCentreCopy[i], {socket.x, 0.7f, socket.z}, "lower ground point");
            EXPECT_NEAR(t.WheelDrawbarSpin[i], m.spin, 1e-5f);
            // Rolled about the right axis: forward (0, -sin a, cos a).
            ExpectNear3(t.hWheels[i]->Orientation.vForward, {0.0f, -std::sin(m.spin), std::cos(m.spin)}, "roll");
        }
        EXPECT_EQ(t.WheelOnDrawbar[2], 0);
        EXPECT_EQ(t.WheelOnDrawbar[3], 0);
    }
    // The wheel pass places only the rear wheels, at the trailer's sockets.
    const vm::Float3 front = t.hWheels[0]->vPosition;
    plat::RemoveFile("!console.txt");
    Physics.UpdateMachine(trailer);
    ExpectNear3(t.hWheels[0]->vPosition, front, "left where the drawbar put it");
    EXPECT_NEAR(t.hWheels[2]->vPosition.x, trailer->vPosition.x - 0.9f, 1e-3f);
    EXPECT_NEAR(t.hWheels[2]->vPosition.z, trailer->vPosition.z - 1.0f, 1e-3f);
    EXPECT_FALSE(Logged("Failed to read wheel socket wfl"));

    // Without a raycast vehicle: placed at the sockets, not rolled.
    btRaycastVehicle* raycast = t.m_vehicle;
    // Only taken away for one call. The pointer is put back straight after, so the trailer does
    // not lose its raycast vehicle.
    t.m_vehicle = nullptr;
    const vm::Float3 at{0.0f, 1.0f, 8.0f};
    Engine.SetObjectTransform(drawbar, &at, &identity, false, false);
    Physics.SteerTowedWheels(trailer);
    t.m_vehicle = raycast;
    ExpectNear3(t.hWheels[1]->vPosition, {0.8f, 1.0f, 7.0f}, "unrolled wheel");
    ExpectNear3(t.hWheels[1]->Orientation.vForward, {0.0f, 0.0f, 1.0f}, "the socket's orientation");
    // Without the raycast vehicle the lower ground point is not dropped by 0.3 but equals the
    // upper one.
    ExpectNear3(t.WheelCentreCopy[1], {0.8f, 1.0f, 7.0f}, "both ground points");
    EXPECT_EQ(t.WheelOnDrawbar[1], 1);

    // A trailer without a drawbar object carries nothing on it.
    HOBJECT plain = FixtureVehicle("Staly", {30.0f, 2.0f, 0.0f});
    // Set beforehand to show that the call actively clears a flag left from earlier.
    plain->hTruck->WheelOnDrawbar[0] = 1;
    Physics.SteerTowedWheels(plain);
    EXPECT_EQ(plain->hTruck->WheelOnDrawbar[0], 0);
}

// A rear wheel carried by the drawbar has its lower ground point 0.6 below
// its socket (a front wheel's is 0.3 below).
TEST_F(ImplementAnimations, ARearWheelOnTheDrawbarHasItsGroundPointLower)
{
    HOBJECT trailer = FixtureVehicle("Wywrotka", kAt);
    ASSERT_TRUE(trailer && trailer->hTruck->m_hZaczep && trailer->hTruck->m_vehicle);
    strTruck& t = *trailer->hTruck;
    // Renaming its socket to one the drawbar has is enough to make the drawbar carry this wheel.
    // It still counts as a rear one, so its lower point is at 1.0 - 0.6 = 0.4.
    std::snprintf(t.szWheelSocket[2], sizeof(t.szWheelSocket[2]), "%s", "wfl");
    strOrientation identity;
    InitOrientation(&identity);
    const vm::Float3 at{0.0f, 1.0f, 5.0f};
    Engine.SetObjectTransform(t.m_hZaczep, &at, &identity, false, false);
    Physics.SteerTowedWheels(trailer);
    EXPECT_EQ(t.WheelOnDrawbar[2], 1);
    ExpectNear3(t.WheelCentre[2], {-0.8f, 1.0f, 4.0f}, "ground point");
    ExpectNear3(t.WheelCentreCopy[2], {-0.8f, 0.4f, 4.0f}, "lower ground point");
}

// "fill" and "seed" on the player's current vehicle or what it tows.
TEST_F(ImplementAnimations, ConsoleFillAndSeed)
{
    // The defaults equal the values each row is prepared with, so a row names only the fields the
    // command should change, and an empty one expects everything to stay as prepared.
    struct strLoad {
        double fill = 0.0, mass = 0.0, tankShare = 1.0, tank = 100.0, baler = 0.0;
        int32_t kind = 0;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fill is limited to 0..1.2 for a combine and 0..1 for the others. The driven sprayer caps its
    // share but not its tank (2.0 x 200 = 400), while the trailed one caps both. A potato
    // harvester without a crop flag gets kind 8 when driven but 9 when towed. Seed drops the
    // fraction and stops at 6 for a combine and 10 for a grain trailer. A number that is not one
    // counts as 0.
    const struct {
        const char* what;
        const char* vehicle;
        const char* behind;
        bool seed;
        float x;
        // The combine's 1.2f is deliberately a float widened to double: it differs from the double
        // 1.2 by more than EXPECT_DOUBLE_EQ allows.
        strLoad want;     // of the vehicle, or of the one behind when there is one
        // Null means that the log is not checked for this row.
        const char* log;
    } rows[] = {
        {"a combine to 1.2", "Kombajn", nullptr, false, 2.0f, {.fill = 1.2f, .mass = 1.2f * 1000.0}, nullptr},
        {"a combine to 0", "Kombajn", nullptr, false, -1.0f, {}, nullptr},
        {"a combine, not a number", "Kombajn", nullptr, false, static_cast<float>(nan), {}, nullptr},
        {"a potato harvester", "Ziemniaki", nullptr, false, 0.5f, {.fill = 0.5, .mass = 250.0, .kind = 8}, nullptr},
        {"a beet harvester", "Buraki", nullptr, false, 2.0f, {.fill = 1.0, .mass = 500.0, .kind = 9}, nullptr},
        {"a sprayer: the tank as given", "Opryskiwacz", nullptr, false, 2.0f, {.tankShare = 1.0, .tank = 400.0},
         nullptr},
        {"a tractor alone", "Ciagnik", nullptr, false, 0.5f, {}, "Nie ma przyczepy"},
        {"a grain trailer to 1", "Ciagnik", "Wywrotka", false, 2.0f, {.fill = 1.0, .mass = 6000.0},
         "Ustawiam fill dla Wywrotka na 6000.000000 kilo (grain capacity == 6000.000000)."},
        {"a seeder", "Ciagnik", "Siewnik", false, 0.25f, {.fill = 0.25, .mass = 200.0},
         "Ustawiam fill dla Siewnik na 200.000000 kilo (grain capacity == 800.000000)."},
        {"a spreader", "Ciagnik", "Plynny", false, 0.5f, {.tankShare = 0.5, .tank = 5.0}, nullptr},
        {"a trailed sprayer", "Ciagnik", "OpryskiwaczP", false, 3.0f, {.tankShare = 1.0, .tank = 200.0}, nullptr},
        {"a potato harvester behind", "Ciagnik", "ZiemniakiP", false, 0.5f,
         {.fill = 0.5, .mass = 250.0, .kind = 8}, nullptr},
        {"a beet harvester behind", "Ciagnik", "BurakiP", false, 0.5f, {.fill = 0.5, .mass = 250.0, .kind = 9},
         nullptr},
        {"a baler", "Ciagnik", "Prasa", false, 0.75f, {.baler = 0.75}, nullptr},
        {"a planter", "Ciagnik", "Sadzarka", false, 0.75f, {.kind = 8}, nullptr},
        {"seed: a combine to 6", "Kombajn", nullptr, true, 7.9f, {.kind = 6}, nullptr},
        {"seed: a combine", "Kombajn", nullptr, true, 3.7f, {.kind = 3}, nullptr},
        {"seed: a combine, not a number", "Kombajn", nullptr, true, static_cast<float>(nan), {}, nullptr},
        {"seed: a grain trailer to 10", "Ciagnik", "Wywrotka", true, 12.0f, {.kind = 10}, nullptr},
        {"seed: a seeder", "Ciagnik", "Siewnik", true, 4.5f, {.kind = 4}, nullptr},
        {"seed: a planter", "Ciagnik", "Sadzarka", true, 2.0f, {.kind = 8}, nullptr},
        {"seed: a baler keeps its kind", "Ciagnik", "Prasa", true, 2.0f, {}, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HOBJECT vehicle = FixtureVehicle(row.vehicle, kAt);
        HOBJECT behind = row.behind ? FixtureVehicle(row.behind, {20.0f, 2.0f, 0.0f}) : nullptr;
        ASSERT_TRUE(vehicle);
        // Here the link runs from the towing vehicle to the towed one, since the console starts at
        // the player's vehicle and looks behind it.
        vehicle->hTruck->hRearPartner = behind;
        strTruck& t = behind ? *behind->hTruck : *vehicle->hTruck;
        // Overwrites whatever the vehicle was built with, so the expectations do not depend on its
        // loading. The values have to stay equal to the defaults of strLoad.
        t.CargoFill = t.CargoMass = 0.0;
        t.iCargoKind = 0;
        t.dTankContent = 100.0;
        t.dFillFactor = 1.0;
        t.BalerFill = 0.0;
        Player.m_hObject = vehicle;
        plat::RemoveFile("!console.txt");
        if (row.seed)
            Physics.ConsoleSeed(row.x);
        else
            Physics.ConsoleFill(row.x);
        EXPECT_DOUBLE_EQ(t.CargoFill, row.want.fill);
        EXPECT_DOUBLE_EQ(t.CargoMass, row.want.mass);
        EXPECT_DOUBLE_EQ(t.dFillFactor, row.want.tankShare);
        EXPECT_DOUBLE_EQ(t.dTankContent, row.want.tank);
        EXPECT_DOUBLE_EQ(t.BalerFill, row.want.baler);
        EXPECT_EQ(t.iCargoKind, row.want.kind);
        if (row.log) {
            EXPECT_TRUE(Logged(row.log)) << row.log;
        }
        // The link and the player's pointer are dropped before the objects are deleted, so neither
        // refers to a deleted vehicle.
        vehicle->hTruck->hRearPartner = nullptr;
        Player.m_hObject = nullptr;
        Engine.DeleteObject(vehicle);
        if (behind)
            Engine.DeleteObject(behind);
    }

    // Through the console; nothing without a current object.
    HOBJECT combine = FixtureVehicle("Kombajn", kAt);
    Player.m_hObject = combine;
    Console.SetVariable("Fill", "2", 0);
    EXPECT_DOUBLE_EQ(combine->hTruck->CargoFill, 1.2f);
    Console.SetVariable("Seed", "5", 0);
    EXPECT_EQ(combine->hTruck->iCargoKind, 5);
    // With no current vehicle the next two commands must change nothing. The combine still holds
    // 1.2 and kind 5, both different from the 0.5 and 1 being sent, so a stray write would show.
    Player.m_hObject = nullptr;
    Console.SetVariable("Fill", "0.5", 0);
    Console.SetVariable("Seed", "1", 0);
    EXPECT_DOUBLE_EQ(combine->hTruck->CargoFill, 1.2f);
    EXPECT_EQ(combine->hTruck->iCargoKind, 5);
}

} // namespace
