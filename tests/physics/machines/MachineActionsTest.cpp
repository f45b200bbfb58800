// The five machine actions on bare vehicle records (no bodies): by the kinds
// of the vehicle and its partners and their state before the command, the
// work state after it (a plough's side among it: raising, lowering or
// turning over), the record it sent to the server and the stand-in calls it
// made in their order (the early bale), then the machine it entered into or took out of a
// field's cutting list, the object sounds it left and the line it logged.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "audio/SoundMgr.h"
#include "core/engine/StandInCalls.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "physics/cargo/CargoAccessors.h"
#include "farm/PlantMgr.h"
#include "physics/vehicles/Truck.h"
#include "tests/farm/FarmTestSupport.h"
#include "tests/multiplayer/SentRecords.h"

#include <array>
#include <ostream>

namespace {

using namespace physicstest;

// Make turns each value into flags on the vehicle record and its description, and the actions see
// those flags, not this enum. A new kind therefore needs its own case in Make, which has no
// default branch. None and NoRecord return early there and set no flags.
enum class Kind {
    None,                   // no such partner
    NoRecord,               // an object without a vehicle record
    Tractor,                // with a rear three-point hitch
    TractorNo3P,            // without any three-point hitch
    FrontTractor,           // with only a front three-point hitch
    Combine,
    TippingCombine,         // "kombajn_id" 4
    FixedCombine,           // "staly"
    PotatoHarvester,        // self-propelled
    TowedPotatoHarvester,   // a foldable trailer
    BushHarvester,
    Baler,
    SelfLoadingBaler,       // "samozbierajaca"
    Plough,
    FixedPlough,            // "do_not_rotate"
    Spreader,
    Sprayer,                // foldable
    BoomlessSprayer,        // foldable, "bez_spryskiwaczy"
    Mower,
    Header,
    Wrapper,                // foldable "bale_wrapper"
    TippingTrailer,         // a trailer with a tipping box
};

// Run maps each value to one Physics call. The code sent to the server is not taken from this
// enum: the expected codes are written out in kSend, so reordering these names changes no result.
enum class Action { LowerRaise, Pipe, Unload, OnOff, Fold };

// The work state of one record: what the actions change, then inputs that
// they only read.
struct strWork {
    // Zero stands for a machine at rest, so a case names only what differs from that. A record
    // left as {} in `after` is still compared, which also checks that the action left that machine
    // alone.
    int lower = 0, pipe = 0, ctrl2 = 0, work = 0;
    // As the cases use them, lift 1 is lowered, 2 rising, 3 raised, 4 lowering, and 0 has not
    // moved since hitching. The sign of `side` tells which side of the plough is in use, and its
    // size tells the phase: 1 down, 2 rising, 3 lowering, 4 raised, 5 turning over. The default of
    // -1 is thus a lowered plough, which a raise takes to -2.
    int fold = 0, headerFold = 0, lift = 0, frontLift = 0, side = -1, tipping = 0;
    int mowing = 0;   // the combine mowing sound plays at the object
    // The tank starts filled so that a sprayer or spreader can switch on unless a case empties it;
    // both 0.0 and -1.0 count as empty in the cases.
    double tank = 100.0, balerFill = 0.0;
    // An eject phase of -1 means no bale is on its way out. The early drop sets it to 0, and a
    // baler already at 0 refuses a second drop.
    int eject = -1, mayUnload = 0, holdsBale = 0;
    // Compares every member, the inputs included, so an action that altered something it should
    // just read fails the case. The doubles are compared exactly, which works because they are
    // stored and read back without arithmetic in this test.
    bool operator==(const strWork&) const = default;
};

// GoogleTest finds this operator when an EXPECT_EQ on two records fails. It prints the states up
// to `mowing`; tank, baler fill, eject phase, unloading permission and held bale are compared but
// not printed, so two records that print alike can still differ in those.
std::ostream& operator<<(std::ostream& out, const strWork& w)
{
    return out << "{lower " << w.lower << ", pipe " << w.pipe << ", ctrl2 " << w.ctrl2 << ", work " << w.work
               << ", fold " << w.fold << ", headerFold " << w.headerFold << ", lift " << w.lift << "/" << w.frontLift
               << ", side " << w.side << ", tipping " << w.tipping << ", mowing " << w.mowing << "}";
}

// Works as a marker when sounds are checked: kOld afterwards means the action did not touch the
// object's sound, while an empty name means it silenced it.
constexpr char kOld[] = "old.wav";   // every object's sound before the command
// These paths are compared character by character with what the object holds. Some are shared
// between machines: the spreader also uses kMower, and balers use kBush.
constexpr char kSpraying[] = "sounds\\spraying.wav";
constexpr char kMower[] = "sounds\\rotary_lawn_mower.wav";
constexpr char kBush[] = "sounds\\tractor_mowing.wav";

// The cases fill this with designated initialisers, which C++ accepts only in declaration order. A
// field added or moved here must fit the order in which the cases name their fields. What a case
// leaves out takes the default, so the plainest case is a lone tractor whose command is sent.
struct strActionCase {
    const char* what;
    Action action;
    // False stands for a command received from the network: it has the same effect on the
    // machines, but no record may go out.
    bool send = true;
    Kind vehicle = Kind::Tractor, rear = Kind::None, front = Kind::None;
    // The three braces open the std::array, the plain array inside it and the first record.
    // `{{{.lift = 3}, {.side = 4}}}` thus gives the vehicle a raised linkage and the rear plough
    // side 4, and leaves the front record at its defaults.
    std::array<strWork, 3> before{};   // vehicle, rear, front
    std::array<strWork, 3> after{};
    std::vector<std::string> calls{};
    // Same indices as `before`: vehicle, rear, front. An entry for a partner that does not exist
    // is not looked at.
    std::array<const char*, 3> sounds{kOld, kOld, kOld};
    // Null means that the log is not checked, not that it must be empty.
    const char* log = nullptr;
};

// The world, the sound device and field 0 are made once per test, not once per case. The table
// loop runs all its cases in that one world and so has to remove each case's objects and list
// entries itself.
class MachineActions : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        meshes().SetBox("crate.x", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
        meshes().SetBox("prefabs\\pojazdy\\baller01_A\\hay.X", {{-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}});
        // The combines' mowing sound is made on the null output.
        SoundMgr.Init();
        // A failed ASSERT in SetUp keeps GoogleTest from running the test body, though TearDown
        // still runs. Without a device the mowing sounds that Apply starts could not be made.
        ASSERT_NE(SoundMgr.m_pDS, nullptr) << "no sound device";
        // A bought field with cells whose cutting list the combines enter.
        farmtest::GiveFieldCells(0, 2, 2, 0.0f, 0.0f, 0.0f, [](uint32_t, uint32_t) { return PF_EXISTS; });
        // Field 0 is the one that Listed reads and whose number ends the expected log lines, such
        // as "w polu 0".
        PlantMgr.m_Grass[0].bEnabled = 1;
        PlantMgr.m_Grass[0].iEnabled = 1;
        PlantMgr.m_Grass[0].bBought = 1;
    }
    void TearDown() override
    {
        PhysicsWorld::TearDown();
        SoundMgr.Shutdown();
        // The cutting lists are freed by hand before the field is overwritten below, since
        // resetting it first would lose the pointers. delete[] on a null pointer does nothing, so
        // slots that were not filled need no check.
        for (int k = 0; k < MAX_TNACYCH_KOMBAJNOW; ++k) {
            delete[] PlantMgr.m_Grass[0].pCutLists[k];
            PlantMgr.m_Grass[0].pCutLists[k] = nullptr;
        }
        farmtest::FreeFieldArrays();
        // Puts back an empty field and a field count of zero, so that the next test does not start
        // with this one's field.
        PlantMgr.m_Grass[0] = strField{};
        PlantMgr.m_dwGrass = 0;
    }

    // The machine in the field's cutting list, by object name; empty for none.
    static std::string Listed()
    {
        // Returns the first filled slot. One name is enough because a case has at most one machine
        // in the list, and the loop unregisters its objects before the next case.
        for (HOBJECT combine : PlantMgr.m_Grass[0].pCombines)
            if (combine)
                return combine->szName;
        return std::string();
    }

    // An object named `name` (display name `display`) of the kind, its
    // description in `dsc`; null for Kind::None.
    static HOBJECT Make(Kind kind, const char* name, const char* display, strVehicleDsc* dsc, float x)
    {
        // The null is passed on as it is: Apply skips it, the checks skip it, and the vehicle's
        // partner pointer then simply says that nothing is hitched.
        if (kind == Kind::None)
            return nullptr;
        HOBJECT object = Add("crate.x", {x, 0.0f, 0.0f});
        // The object name is the test's key for a machine: Listed returns it, DescribeSent prints
        // it, and the expected calls and the log line of a sprayer behind contain it.
        std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        // The range of 1.0 differs on purpose of the check from the 180 expected of a sound that
        // an action starts, so a sound set without its range is noticed.
        SetObjectSound(object, kOld, 1.0f, nullptr);
        // Leaves after the name and the sound are set, because the sound of an object without a
        // record is checked as well.
        if (kind == Kind::NoRecord)
            return object;
        auto* t = new strTruck();
        object->hTruck = t;
        t->hObject = object;
        // The record just points to the description, which the caller owns. It must outlive the
        // object, so both tests delete the object before their unique_ptr goes out of scope.
        t->pDsc = dsc;
        // The display name is what most log lines carry, as in "Veh 1000 - wlaczono ON!". It
        // differs from the object name so that a case can tell which of the two was logged.
        std::snprintf(t->szName, sizeof(t->szName), "%s", display);
        strVehicleDsc& d = *dsc;
        // Flags are split between the record `t` and the description `d`, and a kind has to set
        // them where the actions read them. The tractor's rear hitch is set in both, the front
        // hitch in the description alone.
        switch (kind) {
        case Kind::Tractor: t->traktor = t->zaczep3p = d.zaczep3p = 1; break;
        case Kind::TractorNo3P: t->traktor = 1; break;
        case Kind::FrontTractor: t->traktor = d.zaczep_front3p = 1; break;
        case Kind::Combine: t->kombajn = 1; break;
        // The id 4 changes the unload command: with a tipping trailer behind, that combine opens
        // the trailer and leaves its own CmdCtrl2On at 0.
        case Kind::TippingCombine: t->kombajn = 1; d.kombajn_id = 4; break;
        case Kind::FixedCombine: t->kombajn = t->staly = 1; break;
        case Kind::PotatoHarvester: t->potatoes_harvester = 1; break;
        // rotate_cmd4 is what makes a machine foldable here. The sprayers and the wrapper have it
        // too; the mower lacks it, and its fold state stays 0.
        case Kind::TowedPotatoHarvester: t->potatoes_harvester = t->przyczepa = d.rotate_cmd4 = 1; break;
        case Kind::BushHarvester: t->bush_harvester = 1; break;
        case Kind::Baler: t->prasa = 1; break;
        case Kind::SelfLoadingBaler: t->prasa = d.samozbierajaca = 1; break;
        case Kind::Plough: t->plug = 1; break;
        case Kind::FixedPlough: t->plug = d.do_not_rotate = 1; break;
        case Kind::Spreader: t->nawoz = 1; break;
        // A sprayer is known by its description alone; no kind flag is set in the record.
        case Kind::Sprayer: d.sprayer = d.rotate_cmd4 = 1; break;
        case Kind::BoomlessSprayer: d.sprayer = d.bez_spryskiwaczy = d.rotate_cmd4 = 1; break;
        case Kind::Mower: t->kosiarka = 1; break;
        case Kind::Header: t->heder = 1; break;
        case Kind::Wrapper: t->bale_wrapper = d.rotate_cmd4 = 1; break;
        case Kind::TippingTrailer: t->przyczepa = 1; t->hTrolleyAttachment = object; break;   // any object is the box
        // Both have returned above. They are listed so that the switch names every kind and a
        // compiler can warn when a new one is forgotten.
        case Kind::None:
        case Kind::NoRecord: break;
        }
        return object;
    }

    // Writes a case's starting state straight into the record, past the actions, so states such as
    // a plough halfway through its turn can be set without simulating the way there.
    static void Apply(HOBJECT object, const strWork& w)
    {
        strTruck* t = object ? object->hTruck : nullptr;
        if (!t)
            return;
        t->CmdLowerOn = static_cast<uint8_t>(w.lower);
        t->CmdPipeOn = static_cast<uint8_t>(w.pipe);
        t->CmdCtrl2On = static_cast<uint8_t>(w.ctrl2);
        t->CmdWorkOn = static_cast<uint8_t>(w.work);
        t->FoldState = w.fold;
        t->HeaderFoldState = w.headerFold;
        t->LiftState[0] = w.lift;
        t->LiftState[1] = w.frontLift;
        t->PloughSide = w.side;
        t->iTrolleyState = w.tipping;
        // Started through the real call, so that the record holds a genuine sound for the action
        // to stop. This sound is separate from the object's own one: cases that start with
        // `mowing` still expect kOld.
        if (w.mowing) {
            Physics.PlayCombineMowingSound(object);
            EXPECT_NE(t->hMowingSound, nullptr);
        }
        t->dTankContent = w.tank;
        t->BalerFill = w.balerFill;
        t->iBaleEjectPhase = w.eject;
        SetMayUnload(object, w.mayUnload);
        // The cases only need the wrapper to hold something, so it is given itself as the bale.
        // Null empties it.
        SetWrapperBale(object, w.holdsBale ? object : nullptr);
    }

    // Needs an object with a vehicle record, as it follows hTruck without a check; the case loop
    // tests for the record first.
    static strWork Read(HOBJECT object)
    {
        const strTruck& t = *object->hTruck;
        // The values are given by position, so they must follow the declaration order of strWork.
        // Two swapped ints would still compile and compare the wrong states.
        return strWork{t.CmdLowerOn, t.CmdPipeOn, t.CmdCtrl2On, t.CmdWorkOn, t.FoldState, t.HeaderFoldState,
                       t.LiftState[0], t.LiftState[1], t.PloughSide, t.iTrolleyState, t.hMowingSound != nullptr,
                       t.dTankContent, t.BalerFill, t.iBaleEjectPhase, MayUnload(object), WrapperBale(object) != nullptr};
    }

    static std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (int i = 0; i < StandInCallCount(); ++i)
            calls.push_back(std::string(StandInCallName(i)) + " " + StandInCallText(i));
        return calls;
    }

    // The action is given the vehicle alone; it has to find the rear and front machines through
    // the partner pointers of the vehicle's record.
    static void Run(Action action, HOBJECT vehicle, bool send)
    {
        switch (action) {
        case Action::LowerRaise: Physics.MachineCmdLowerRaise(vehicle, send); break;
        case Action::Pipe: Physics.MachineCmdPipe(vehicle, send); break;
        case Action::Unload: Physics.MachineCmdUnload(vehicle, send); break;
        case Action::OnOff: Physics.MachineCmdOnOff(vehicle, send); break;
        case Action::Fold: Physics.MachineCmdFold(vehicle, send); break;
        }
    }
};

// A machine action record sent: type 512 (21 bytes, reliable), the machine's
// Pesel at 8, the action at 20.
std::string DescribeSent(const multitest::SentRecord& r, const HOBJECT (&objects)[3])
{
    // Stays "?" when the Pesel in the record belongs to none of the case's objects, so a record
    // about a wrong machine cannot match an expected string.
    std::string name = "?";
    for (HOBJECT object : objects)
        if (object && r.PeselAt(8) == object->Pesel)
            name = object->szName;
    // A record of another length or one sent unreliably gets " (bad)" appended. That lets one
    // string comparison cover type, machine, action, size and delivery, for example "sent 512 veh
    // 3" for on/off.
    return "sent " + std::to_string(r.type) + " " + name + " " + std::to_string(r.Byte(20)) +
           (r.bytes.size() == 21 && r.reliable ? "" : " (bad)");
}

// The last digit is the action code: 0 lower or raise, 1 pipe, 2 unload, 3 on/off, 4 fold. The
// machine is "veh" in all five, since the record names the commanded vehicle even when the machine
// behind it does the work.
const char* kSend[] = {"sent 512 veh 0", "sent 512 veh 1", "sent 512 veh 2", "sent 512 veh 3", "sent 512 veh 4"};
const std::string kLowerSent = kSend[0], kPipeSent = kSend[1], kUnloadSent = kSend[2], kOnOffSent = kSend[3],
                  kFoldSent = kSend[4];

// Runs every row through the same steps: build up to three objects, set their states, clear the
// traces, give one command, then compare calls, states, sounds and log. A row's name is added to
// its failures, so one broken row does not hide the others.
TEST_F(MachineActions, DispatchByKindPartnerAndPriorState)
{
    using A = Action;
    using K = Kind;
    // The rows come in groups by action, and neighbours often differ in one input to pin down a
    // condition. A baler filled to 0.95 drops its bale and one at 0.9 does not; a trailer at
    // tipping 1 goes to 2 only with `mayUnload`, while one at 5 goes to 6 without it. Objects
    // without a record also differ by action: lower and pipe send nothing, while unload, on/off
    // and fold still send.
    const strActionCase cases[] = {
        // ---- Lower or raise ----
        {.what = "a combine's header goes down: the combine cuts", .action = A::LowerRaise, .vehicle = K::Combine,
         .before = {{{.lower = 1}}}, .after = {{{.lower = 0}}},
         .calls = {kLowerSent, "registered veh"}},
        {.what = "a combine's header goes up: silent, out of the cutting lists", .action = A::LowerRaise,
         .vehicle = K::Combine, .before = {{{.mowing = 1}}}, .after = {{{.lower = 1}}},
         .calls = {kLowerSent, "unregistered veh"}},
        {.what = "a potato harvester's digger goes up", .action = A::LowerRaise, .vehicle = K::PotatoHarvester,
         .after = {{{.lower = 1}}}, .calls = {kLowerSent, "unregistered veh"}},
        {.what = "a bush harvester starts with its sound", .action = A::LowerRaise, .vehicle = K::BushHarvester,
         .after = {{{.lower = 1}}}, .calls = {kLowerSent}, .sounds = {kBush, kOld, kOld}},
        {.what = "a bush harvester stops", .action = A::LowerRaise, .vehicle = K::BushHarvester,
         .before = {{{.lower = 1}}}, .calls = {kLowerSent}, .sounds = {"", kOld, kOld}},
        {.what = "a baler behind a tractor without linkage starts", .action = A::LowerRaise,
         .vehicle = K::TractorNo3P, .rear = K::Baler, .after = {{{}, {.lower = 1}}}, .calls = {kLowerSent},
         .sounds = {kOld, kBush, kOld}},
        {.what = "a lowered linkage rises, the front one with it; the plough raises on its side",
         .action = A::LowerRaise, .rear = K::Plough, .before = {{{.lift = 1, .frontLift = 1}}},
         .after = {{{.lift = 2, .frontLift = 2}, {.side = -2}}}, .calls = {kLowerSent}},
        {.what = "a linkage never moved since hitching rises", .action = A::LowerRaise,
         .after = {{{.lift = 2, .frontLift = 2}}}, .calls = {kLowerSent}},
        {.what = "a raised linkage lowers; the plough lowers on its side", .action = A::LowerRaise,
         .rear = K::Plough, .before = {{{.lift = 3, .frontLift = 3}, {.side = 4}}},
         .after = {{{.lift = 4, .frontLift = 4}, {.side = 3}}}, .calls = {kLowerSent}},
        {.what = "a plough turning over refuses the lowering", .action = A::LowerRaise, .rear = K::Plough,
         .before = {{{.lift = 3, .frontLift = 3}, {.side = 5}}}, .after = {{{.lift = 3, .frontLift = 3}, {.side = 5}}},
         .calls = {kLowerSent}},
        {.what = "a plough turning over the other way refuses it too", .action = A::LowerRaise, .rear = K::Plough,
         .before = {{{.lift = 3}, {.side = -5}}}, .after = {{{.lift = 3}, {.side = -5}}}, .calls = {kLowerSent}},
        {.what = "after the turn the linkage lowers", .action = A::LowerRaise, .rear = K::Plough,
         .before = {{{.lift = 3}, {.side = -4}}}, .after = {{{.lift = 4, .frontLift = 4}, {.side = -3}}},
         .calls = {kLowerSent}},
        {.what = "a raising linkage is left alone, yet the baler toggles and the command is sent",
         .action = A::LowerRaise, .rear = K::Baler, .before = {{{.lift = 2, .frontLift = 2}}},
         .after = {{{.lift = 2, .frontLift = 2}, {.lower = 1}}}, .calls = {kLowerSent},
         .sounds = {kOld, kBush, kOld}},
        {.what = "a lowering linkage is left alone, the baler stops", .action = A::LowerRaise, .rear = K::Baler,
         .before = {{{.lift = 4}, {.lower = 1}}}, .after = {{{.lift = 4}}}, .calls = {kLowerSent},
         .sounds = {kOld, "", kOld}},
        {.what = "a tractor with only a front hitch moves its linkage", .action = A::LowerRaise,
         .vehicle = K::FrontTractor, .before = {{{.lift = 1}}}, .after = {{{.lift = 2, .frontLift = 2}}},
         .calls = {kLowerSent}},
        {.what = "a spreader behind is switched off and silenced even while the linkage moves",
         .action = A::LowerRaise, .rear = K::Spreader, .before = {{{.lift = 4}, {.work = 1}}},
         .after = {{{.lift = 4}}}, .calls = {kLowerSent}, .sounds = {kOld, "", kOld}},
        {.what = "a tractor without a three-point hitch keeps its states", .action = A::LowerRaise,
         .vehicle = K::TractorNo3P, .rear = K::Plough, .before = {{{.lift = 1}}}, .after = {{{.lift = 1}}},
         .calls = {kLowerSent}},
        {.what = "a tipping trailer opens where it may unload", .action = A::LowerRaise, .vehicle = K::TractorNo3P,
         .rear = K::TippingTrailer, .before = {{{}, {.tipping = 1, .mayUnload = 1}}},
         .after = {{{}, {.tipping = 2, .mayUnload = 1}}}, .calls = {kLowerSent}},
        {.what = "a tipping trailer stays closed where it may not", .action = A::LowerRaise,
         .vehicle = K::TractorNo3P, .rear = K::TippingTrailer, .before = {{{}, {.tipping = 1}}},
         .after = {{{}, {.tipping = 1}}}, .calls = {kLowerSent}},
        {.what = "an open tipping trailer goes on", .action = A::LowerRaise, .vehicle = K::TractorNo3P,
         .rear = K::TippingTrailer, .before = {{{}, {.tipping = 5}}}, .after = {{{}, {.tipping = 6}}},
         .calls = {kLowerSent}},
        {.what = "a combine's tipping trailer is not the lower command's", .action = A::LowerRaise,
         .vehicle = K::Combine, .rear = K::TippingTrailer, .before = {{{.lower = 1}, {.tipping = 5}}},
         .after = {{{}, {.tipping = 5}}}, .calls = {kLowerSent, "registered veh"}},
        {.what = "a received command is applied and not sent", .action = A::LowerRaise, .send = false,
         .vehicle = K::Combine, .before = {{{.lower = 1}}}, .calls = {"registered veh"}},
        {.what = "lower: an object without a record is not even sent", .action = A::LowerRaise,
         .vehicle = K::NoRecord},

        // ---- The pipe ----
        {.what = "a combine swings its pipe out without unloading", .action = A::Pipe, .vehicle = K::Combine,
         .after = {{{.pipe = 1}}}, .calls = {kPipeSent}},
        {.what = "swinging it in stops the unloading", .action = A::Pipe, .vehicle = K::Combine,
         .before = {{{.pipe = 1, .ctrl2 = 1}}}, .calls = {kPipeSent}, .log = "CmdCtrl2On set to false"},
        {.what = "a fixed-pipe combine only sends and wakes", .action = A::Pipe, .vehicle = K::FixedCombine,
         .calls = {kPipeSent}},
        {.what = "any other vehicle only sends and wakes", .action = A::Pipe, .calls = {kPipeSent}},
        {.what = "pipe: an object without a record is not even sent", .action = A::Pipe, .vehicle = K::NoRecord},

        // ---- Unload ----
        {.what = "a combine starts unloading", .action = A::Unload, .vehicle = K::Combine,
         .after = {{{.ctrl2 = 1}}}, .calls = {kUnloadSent}, .log = "CmdCtrl2On set to true"},
        {.what = "a potato harvester stops unloading", .action = A::Unload, .vehicle = K::PotatoHarvester,
         .before = {{{.ctrl2 = 1}}}, .calls = {kUnloadSent}, .log = "CmdCtrl2On set to false"},
        {.what = "a towed potato harvester unloads, the tractor follows it", .action = A::Unload,
         .rear = K::TowedPotatoHarvester, .after = {{{.ctrl2 = 1}, {.ctrl2 = 1}}}, .calls = {kUnloadSent},
         .log = "CmdCtrl2On set to true"},
        {.what = "combine 4 opens its tipping trailer instead of unloading", .action = A::Unload,
         .vehicle = K::TippingCombine, .rear = K::TippingTrailer, .before = {{{}, {.tipping = 1, .mayUnload = 1}}},
         .after = {{{}, {.tipping = 2, .mayUnload = 1}}}, .calls = {kUnloadSent}},
        {.what = "combine 4's trailer stays closed where it may not unload", .action = A::Unload,
         .vehicle = K::TippingCombine, .rear = K::TippingTrailer, .before = {{{}, {.tipping = 1}}},
         .after = {{{}, {.tipping = 1}}}, .calls = {kUnloadSent}},
        {.what = "a tractor's tipping trailer is not the unload command's", .action = A::Unload,
         .rear = K::TippingTrailer, .before = {{{}, {.tipping = 1, .mayUnload = 1}}},
         .after = {{{}, {.tipping = 1, .mayUnload = 1}}}, .calls = {kUnloadSent}},
        {.what = "unload: an object without a record is still sent", .action = A::Unload, .vehicle = K::NoRecord,
         .calls = {kUnloadSent}},

        // ---- On or off ----
        {.what = "a sprayer switches on with its sound", .action = A::OnOff, .vehicle = K::Sprayer,
         .after = {{{.work = 1}}}, .calls = {kOnOffSent}, .sounds = {kSpraying, kOld, kOld},
         .log = "Veh 1000 - wlaczono ON!"},
        {.what = "a sprayer switches off", .action = A::OnOff, .vehicle = K::Sprayer, .before = {{{.work = 1}}},
         .calls = {kOnOffSent}, .sounds = {"", kOld, kOld}, .log = "Veh 1000 - wylaczono OFF"},
        {.what = "a sprayer with an empty tank stays off", .action = A::OnOff, .vehicle = K::Sprayer,
         .before = {{{.tank = 0.0}}}, .after = {{{.tank = 0.0}}}, .calls = {kOnOffSent},
         .sounds = {"", kOld, kOld}, .log = "Veh 1000 - wylaczono OFF"},
        {.what = "a folded sprayer stays off", .action = A::OnOff, .vehicle = K::Sprayer, .before = {{{.fold = 2}}},
         .after = {{{.fold = 2}}}, .calls = {kOnOffSent}, .sounds = {"", kOld, kOld},
         .log = "Veh 1000 - wylaczono OFF"},
        {.what = "a sprayer without booms sprays folded", .action = A::OnOff, .vehicle = K::BoomlessSprayer,
         .before = {{{.fold = 2}}}, .after = {{{.work = 1, .fold = 2}}}, .calls = {kOnOffSent},
         .sounds = {kSpraying, kOld, kOld}, .log = "Veh 1000 - wlaczono ON!"},
        {.what = "a mower switches on", .action = A::OnOff, .vehicle = K::Mower, .rear = K::Sprayer,
         .after = {{{.work = 1}}}, .calls = {kOnOffSent}, .sounds = {kMower, kOld, kOld},
         .log = "Veh 1000 - wlaczono ON!"},
        {.what = "a sprayer behind: logged with its object name", .action = A::OnOff, .rear = K::Sprayer,
         .after = {{{}, {.work = 1}}}, .calls = {kOnOffSent}, .sounds = {kOld, kSpraying, kOld},
         .log = "rear - wlaczono ON!"},
        {.what = "an empty sprayer behind stays off", .action = A::OnOff, .rear = K::Sprayer,
         .before = {{{}, {.tank = -1.0}}}, .after = {{{}, {.tank = -1.0}}}, .calls = {kOnOffSent},
         .sounds = {kOld, "", kOld}, .log = "rear - wylaczono OFF"},
        {.what = "a mower behind switches off", .action = A::OnOff, .rear = K::Mower, .before = {{{}, {.work = 1}}},
         .calls = {kOnOffSent}, .sounds = {kOld, "", kOld}, .log = "Rear 2000 - wylaczono OFF"},
        {.what = "a spreader behind switches on", .action = A::OnOff, .rear = K::Spreader,
         .after = {{{}, {.work = 1}}}, .calls = {kOnOffSent}, .sounds = {kOld, kMower, kOld},
         .log = "Rear 2000 - wlaczono ON!"},
        {.what = "an empty spreader stays off", .action = A::OnOff, .rear = K::Spreader,
         .before = {{{}, {.tank = 0.0}}}, .after = {{{}, {.tank = 0.0}}}, .calls = {kOnOffSent},
         .sounds = {kOld, "", kOld}, .log = "Rear 2000 - wylaczono OFF"},
        {.what = "a raised reversible plough is turned over instead", .action = A::OnOff, .rear = K::Plough,
         .before = {{{.lift = 3}, {.side = 4}}}, .after = {{{.lift = 3}, {.side = 5}}}, .calls = {kOnOffSent}},
        {.what = "a plough raised to the other side is turned too", .action = A::OnOff, .rear = K::Plough,
         .before = {{{.lift = 3}, {.side = -4}}}, .after = {{{.lift = 3}, {.side = -5}}}, .calls = {kOnOffSent}},
        {.what = "a plough that does not turn", .action = A::OnOff, .rear = K::FixedPlough,
         .before = {{{.lift = 3}, {.side = 4}}}, .after = {{{.lift = 3}, {.side = 4}}}, .calls = {kOnOffSent}},
        {.what = "a plough on a lowered linkage", .action = A::OnOff, .rear = K::Plough,
         .before = {{{.lift = 1}, {.side = 4}}}, .after = {{{.lift = 1}, {.side = 4}}}, .calls = {kOnOffSent}},
        {.what = "a full round baler drops its bale early", .action = A::OnOff, .rear = K::Baler,
         .before = {{{}, {.balerFill = 0.95}}}, .after = {{{}, {.balerFill = 0.0, .eject = 0}}},
         .calls = {kOnOffSent}},
        {.what = "a baler at 0.9 is not full enough", .action = A::OnOff, .rear = K::Baler,
         .before = {{{}, {.balerFill = 0.9}}}, .after = {{{}, {.balerFill = 0.9}}}, .calls = {kOnOffSent}},
        {.what = "a baler already ejecting", .action = A::OnOff, .rear = K::Baler,
         .before = {{{}, {.balerFill = 0.95, .eject = 0}}}, .after = {{{}, {.balerFill = 0.95, .eject = 0}}},
         .calls = {kOnOffSent}},
        {.what = "a self-loading baler never drops early", .action = A::OnOff, .rear = K::SelfLoadingBaler,
         .before = {{{}, {.balerFill = 0.95}}}, .after = {{{}, {.balerFill = 0.95}}}, .calls = {kOnOffSent}},
        {.what = "a towed potato harvester switches on: sound and cutting at the harvester", .action = A::OnOff,
         .rear = K::TowedPotatoHarvester, .after = {{{.work = 1}, {.work = 1, .mowing = 1}}},
         .calls = {kOnOffSent, "registered rear"}, .log = "Potatoes harvester ON"},
        {.what = "a towed potato harvester switches off", .action = A::OnOff, .rear = K::TowedPotatoHarvester,
         .before = {{{.work = 1}, {.work = 1, .mowing = 1}}},
         .calls = {kOnOffSent, "unregistered rear"}, .log = "Potatoes harvester OFF"},
        {.what = "a combine switches its header on: the sound at the header, the combine cuts", .action = A::OnOff,
         .vehicle = K::Combine, .front = K::Header, .after = {{{.work = 1}, {}, {.mowing = 1}}},
         .calls = {kOnOffSent, "registered veh"}},
        {.what = "a combine switches its header off", .action = A::OnOff, .vehicle = K::Combine, .front = K::Header,
         .before = {{{.work = 1}, {}, {.mowing = 1}}}, .calls = {kOnOffSent, "unregistered veh"}},
        {.what = "a combine's rear partner is not switched", .action = A::OnOff, .vehicle = K::Combine,
         .rear = K::Mower, .calls = {kOnOffSent}},
        {.what = "a tractor alone: nothing more", .action = A::OnOff, .calls = {kOnOffSent}},
        {.what = "on/off: an object without a record is still sent", .action = A::OnOff, .vehicle = K::NoRecord,
         .calls = {kOnOffSent}},

        // ---- Fold ----
        {.what = "a sprayer starts folding from 0", .action = A::Fold, .vehicle = K::Sprayer,
         .after = {{{.fold = 1}}}, .calls = {kFoldSent}},
        {.what = "a sprayer starts unfolding from 2", .action = A::Fold, .vehicle = K::Sprayer,
         .before = {{{.fold = 2}}}, .after = {{{.fold = 3}}}, .calls = {kFoldSent}},
        {.what = "a fold in motion is left alone", .action = A::Fold, .vehicle = K::Sprayer,
         .before = {{{.fold = 3}}}, .after = {{{.fold = 3}}}, .calls = {kFoldSent}},
        {.what = "folding a running sprayer switches it off, not sent again", .action = A::Fold,
         .vehicle = K::Sprayer, .before = {{{.work = 1}}}, .after = {{{.fold = 1}}}, .calls = {kFoldSent},
         .sounds = {"", kOld, kOld}, .log = "Veh 1000 - wylaczono OFF"},
        {.what = "a towed potato harvester keeps running while it folds", .action = A::Fold,
         .vehicle = K::TowedPotatoHarvester, .before = {{{.work = 1}}}, .after = {{{.work = 1, .fold = 1}}},
         .calls = {kFoldSent}},
        {.what = "a foldable implement behind folds", .action = A::Fold, .rear = K::Sprayer,
         .after = {{{}, {.fold = 1}}}, .calls = {kFoldSent}},
        {.what = "an implement behind that does not fold", .action = A::Fold, .rear = K::Mower,
         .calls = {kFoldSent}},
        {.what = "a wrapper holding a bale refuses to fold", .action = A::Fold, .rear = K::Wrapper,
         .before = {{{}, {.holdsBale = 1}}}, .after = {{{}, {.holdsBale = 1}}}, .calls = {kFoldSent}},
        {.what = "an empty wrapper folds", .action = A::Fold, .rear = K::Wrapper, .after = {{{}, {.fold = 1}}},
         .calls = {kFoldSent}},
        {.what = "a combine folds its header and the machine behind", .action = A::Fold, .vehicle = K::Combine,
         .rear = K::Mower, .front = K::Header, .before = {{{}, {}, {.headerFold = 2}}},
         .after = {{{}, {.headerFold = 1}, {.headerFold = 3}}}, .calls = {kFoldSent}},
        {.what = "fold: an object without a record is still sent", .action = A::Fold, .vehicle = K::NoRecord,
         .calls = {kFoldSent}},
    };

    // One recorder serves all cases. Take hands over what was sent in the current case, and as the
    // loop calls it once per case, the records do not mix.
    multitest::SentRecords sent;
    for (const strActionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop and before the objects, so each case starts with fresh
        // descriptions that last until its objects are deleted at the end of the pass.
        std::array<std::unique_ptr<strVehicleDsc>, 3> dscs;
        for (auto& d : dscs)
            d = std::make_unique<strVehicleDsc>();
        // The crates are one unit wide and stand five apart, so they do not touch. The index order
        // of vehicle, rear, front is the one used by `before`, `after` and `sounds`.
        HOBJECT objects[3] = {Make(c.vehicle, "veh", "Veh 1000", dscs[0].get(), 0.0f),
                              Make(c.rear, "rear", "Rear 2000", dscs[1].get(), 5.0f),
                              Make(c.front, "front", "Front 3000", dscs[2].get(), -5.0f)};
        // Without a record there is nowhere to store partners, as in the NoRecord cases. The
        // vehicle itself must exist: a case with Kind::None as its vehicle would follow a null
        // pointer here. The link goes one way, from the vehicle to its partners.
        if (strTruck* t = objects[0]->hTruck) {
            t->hRearPartner = objects[1];
            t->hFrontPartner = objects[2];
        }
        for (int i = 0; i < 3; ++i)
            Apply(objects[i], c.before[i]);
        // A machine the action takes out of the cutting list is in it before.
        for (const std::string& call : c.calls)
            if (call.rfind("unregistered ", 0) == 0)
                for (HOBJECT object : objects)
                    if (object && call.substr(13) == object->szName)
                        PlantMgr.RegisterCombine(object);
        // Read after the registering above and before the command, so that the comparison with
        // `after` shows the action's own change.
        const std::string before = Listed();
        // Emptying the log this late keeps lines from earlier cases, or from registering the
        // machine just now, from satisfying the checks below.
        plat::RemoveFile("!console.txt");
        // Building the objects and starting a mowing sound may have left calls behind; they must
        // not count as the action's.
        ClearStandInCalls();

        Run(c.action, objects[0], c.send);

        // What went to the server first, then the stand-ins' calls.
        std::vector<std::string> calls;
        for (const multitest::SentRecord& r : sent.Take())
            calls.push_back(DescribeSent(r, objects));
        for (const std::string& call : Calls())
            calls.push_back(call);
        const std::string after = Listed();
        // The list change is worked out from two readings and so comes last in `calls`, whenever
        // it really happened. From "" to "veh" it reads "registered veh", from "veh" to ""
        // "unregistered veh"; an unchanged list adds nothing.
        if (after != before) {
            calls.push_back(after.empty() ? "unregistered " + before : "registered " + after);
            for (HOBJECT object : objects)
                if (object && object->hTruck && (after.empty() ? before : after) == object->szName) {
                    // The log names the machine by its display name, while the list is compared by
                    // object name. For the towed harvester switching off, the line is
                    // "Wyrejestrowuje Rear 2000 z pola 0".
                    const std::string line = after.empty()
                                                 ? std::string("Wyrejestrowuje ") + object->hTruck->szName + " z pola 0"
                                                 : std::string("Rejestruje ") + object->hTruck->szName + " w polu 0";
                    EXPECT_TRUE(Logged(line)) << line;
                }
        }
        // Compares whole lists, so a missing, extra, repeated or reordered entry fails.
        EXPECT_EQ(calls, c.calls);
        for (int i = 0; i < 3; ++i) {
            if (!objects[i])
                continue;
            SCOPED_TRACE(objects[i]->szName);
            // An object without a record has no state to compare, but its sound is still checked
            // below.
            if (objects[i]->hTruck) {
                EXPECT_EQ(Read(objects[i]), c.after[i]);
                // The partners have to be woken too, not just the commanded vehicle, even when the
                // action changed nothing on them. A higher counter passes as well.
                EXPECT_GE(objects[i]->hTruck->dwAwakeCounter, 15u);
            }
            char file[OBJECT_SOUND_FILE];
            float range = 0.0f;
            GetObjectSound(objects[i], file, nullptr, &range);
            EXPECT_STREQ(file, c.sounds[i]);
            // Checks the range only for a sound the action started. A silenced object has no sound
            // to measure, and an untouched one still has the 1.0 from Make.
            if (file[0] && std::string(file) != kOld) {
                EXPECT_FLOAT_EQ(range, 180.0f);
            }
        }
        if (c.log) {
            EXPECT_TRUE(Logged(c.log)) << c.log;
        }
        for (HOBJECT object : objects)
            if (object) {
                // Unregistering comes before deleting, or the field's list would keep a pointer to
                // a deleted object and Listed would follow it in the next case. It is called for
                // each object, whether the action entered it or not.
                PlantMgr.UnregisterCombine(object);
                Engine.DeleteObject(object);
            }
    }
}

// Null vehicles are tested apart from the table because its loop needs a vehicle object. The
// second half calls SetCmdCtrl2On directly, to test its condition without the unload command
// around it.
TEST_F(MachineActions, NullVehiclesAndTheUnloadingSwitch)
{
    multitest::SentRecords sent;
    ClearStandInCalls();
    Physics.MachineCmdLowerRaise(nullptr, true);
    Physics.MachineCmdPipe(nullptr, true);
    Physics.MachineCmdUnload(nullptr, true);
    Physics.MachineCmdOnOff(nullptr, true);
    Physics.MachineCmdFold(nullptr, true);
    Physics.SetCmdCtrl2On(nullptr, true);
    EXPECT_EQ(StandInCallCount(), 0);
    EXPECT_TRUE(sent.Take().empty());

    // Only a combine or a potato harvester has an unloading switch.
    auto dsc = std::make_unique<strVehicleDsc>();
    HOBJECT tractor = Make(Kind::Tractor, "veh", "Veh 1000", dsc.get(), 0.0f);
    Physics.SetCmdCtrl2On(tractor, true);
    EXPECT_EQ(tractor->hTruck->CmdCtrl2On, 0);
    // The refusal is silent as well: the log line appears only when the switch is really set.
    EXPECT_FALSE(Logged("CmdCtrl2On set to true"));
    // Changing this one flag on the same object turns the refusal into acceptance, which shows
    // that the flag decides and that being a tractor as well does not prevent it.
    tractor->hTruck->potatoes_harvester = 1;
    Physics.SetCmdCtrl2On(tractor, true);
    EXPECT_EQ(tractor->hTruck->CmdCtrl2On, 1);
    EXPECT_TRUE(Logged("CmdCtrl2On set to true"));
    // Deleted here, while `dsc` is still alive, because the record points to it.
    Engine.DeleteObject(tractor);
}

} // namespace
