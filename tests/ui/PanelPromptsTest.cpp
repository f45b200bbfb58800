// The control prompts on fixture vehicles (bare vehicle records on box
// objects, no bodies): the lines each rig lists, in order, with the bound
// keys' names; the eight-line cap; the pick-up and carrying times; the
// rotary mower switched off when folded or lifted, and the wrapper's catch
// while its key is held; then the prompt panel's layout through the drawing
// recorder.
#include "tests/multiplayer/SentRecords.h"
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/engine/StandInCalls.h"
#include "core/input/CommandMgr.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "physics/cargo/CargoAccessors.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "tests/ui/HudRecorder.h"
#include "ui/Panel.h"
#include "ui/TaskNews.h"
#include "world/GameState.h"

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace physicstest;

// The keys bound to the commands the prompts name, and their names.
struct strKey {
    // Two numberings meet here: command indexes m_Bindings, while code is what a binding holds and
    // indexes m_KeyNames and m_KeyStates. They are easy to mix up, since 20 is the command shown
    // as 'Q' and also the code of the key named "T".
    int command;
    int code;
    const char* name;
};
// A prompt's key name takes two steps: command 33 is bound to code 20, and name 20 is "T", so the
// hitching lines read 'T'. Command 23 leads to code 19, "R", which is why the wrapper test presses
// m_KeyStates[19] and not entry 23.
constexpr strKey kKeys[] = {{18, 18, "E"},     {20, 16, "Q"}, {21, 78, "Num +"}, {22, 74, "Num -"},
                            {23, 19, "R"},     {24, 33, "F"}, {33, 20, "T"},     {80, 47, "V"},
                            {17, 15, "Tab"}};

// The lines as the sample language writes them.
const std::string kDirection = "'V': Change the driving direction.";
const std::string kGears = "'Num +' gear up 'Num -' gear down.";
// This is a prompt of its own and not the tail of kGears, so an ordinary tractor spends three of
// the eight lines before any implement is listed.
const std::string kClutch = "  (press the clutch to change gear).";

// The rigs' builders are public: the case tables build their rigs through
// the fixture they are given.
class PanelPrompts : public PhysicsWorld {
public:
    // The globals are saved before they are overwritten, so TearDown can put back what was there
    // before the test. The base fixture goes first here and last in TearDown, so everything
    // between works inside its world.
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        meshes().SetBox("crate.x", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
        meshes().SetBox(kBaleFile, {{-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}});
        // Both tables are saved whole and not just the nine rows of kKeys, because
        // TheNinthLineIsDropped also renames key 0.
        std::memcpy(m_Bindings, CommandMgr.m_Bindings, sizeof(m_Bindings));
        std::memcpy(m_KeyNames, CommandMgr.m_KeyNames, sizeof(m_KeyNames));
        for (const strKey& k : kKeys) {
            CommandMgr.m_Bindings[k.command][0] = k.code;
            // The second slot of the command is emptied so that just the key from kKeys is bound;
            // a key left there could otherwise reach the prompts or the key checks.
            CommandMgr.m_Bindings[k.command][1] = 0;
            std::snprintf(CommandMgr.m_KeyNames[k.code], KEY_NAME_CHARS, "%s", k.name);
        }
        m_GameState = g_GameState;
        // With all three switches off a tractor lists both the gear line and the clutch remark.
        // That is the base the cases start from; those about the gearbox set the switches
        // themselves.
        g_GameState.Cvt = g_GameState.CvtValue = g_GameState.OldManual = 0;
        ResetPlayer();
        TaskNews::Reset();
        // This handle lives in the global Physics and not in the fixture. It is cleared at both
        // ends so that no test starts with a bale offered by another one.
        Physics.WrapperCandidateBale = nullptr;
        ClearStandInCalls();
    }
    void TearDown() override
    {
        // The player's handles are dropped while the objects they name belong to a world that
        // still stands; the base TearDown comes last.
        ResetPlayer();
        Physics.WrapperCandidateBale = nullptr;
        Panel.ClearMessages();
        // The key states are not among the saved tables, so the one key that a test holds down is
        // released by hand.
        CommandMgr.m_KeyStates[19] = 0;
        std::memcpy(CommandMgr.m_Bindings, m_Bindings, sizeof(m_Bindings));
        std::memcpy(CommandMgr.m_KeyNames, m_KeyNames, sizeof(m_KeyNames));
        g_GameState = m_GameState;
        TaskNews::Reset();
        PhysicsWorld::TearDown();
    }

    // The table tests call this between cases as well, because every rig writes into the one
    // global Player. The trailer, three-point, front and header candidates are left to
    // ClearHitchHints: the case after "no header, one in reach" expects no hitching line, so a
    // candidate that survived would fail it. A new Player field that prompts depend on must be
    // cleared here too.
    static void ResetPlayer()
    {
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        Player.m_hVehicleToGetInto = nullptr;
        Player.m_hPickUpCandidate = nullptr;
        Player.m_hCarriedObject = nullptr;
        Player.m_fTimeSincePickUp = 0.0f;
        Player.m_fTimeCarried = 0.0f;
        Player.m_bMayLoadOrDrop = 0;
        Player.m_hTargetTrailer = nullptr;
        Player.m_bTrailerFullHint = 0;
        Player.m_bNotNowHint = 0;
        Player.m_hUsableObject = nullptr;
        ClearHitchHints(Player);
    }

    // A vehicle record named `display` on a box object, its description one
    // of the fixture's; `setup` sets its kind and state.
    HOBJECT Vehicle(const char* display, const std::function<void(strTruck&, strVehicleDsc&)>& setup)
    {
        // The count is read before the description is added, so the first vehicle stands at x 0,
        // the second at 3, the third at 6. The box is 1 wide, which leaves a gap of 2 between
        // neighbours. The same count gives the object its name, obj0, obj1 and so on.
        HOBJECT object = Add("crate.x", {static_cast<float>(m_Dscs.size()) * 3.0f, 0.0f, 0.0f});
        std::snprintf(object->szName, sizeof(object->szName), "obj%zu", m_Dscs.size());
        // The record keeps a plain pointer to this description. A deque does not move its elements
        // when it grows at the end; a vector could, and would leave the pDsc of the earlier
        // vehicles dangling.
        strVehicleDsc& d = m_Dscs.emplace_back();
        auto* t = new strTruck();
        object->hTruck = t;
        t->hObject = object;
        t->pDsc = &d;
        std::snprintf(t->szName, sizeof(t->szName), "%s", display);
        // The setup runs last, when object, record and description are linked: the tipping
        // trailers read t.hObject in theirs. It can also override anything set above, the display
        // name included.
        setup(*t, d);
        return object;
    }
    // The player drives `vehicle`; `rear` hangs behind it, `front` in front
    // (the links the prompts read: the vehicle's own; bare records linked
    // both ways would be unhitched from each other endlessly when deleted).
    static void Drive(HOBJECT vehicle, HOBJECT rear = nullptr, HOBJECT front = nullptr)
    {
        // The vehicle must come from Vehicle(), as its record is used without a check. Both links
        // are written even when null, so a rig without an implement has none on either side. Mind
        // the order of the arguments: a header goes third, after a null rear partner.
        Player.m_bJazda = 1;
        Player.m_hObject = vehicle;
        strTruck* v = vehicle->hTruck;
        v->hRearPartner = rear;
        v->hFrontPartner = front;
    }
    HOBJECT Tractor()
    {
        // The three-point flag is set on the record and on the description. By itself it brings no
        // linkage line: that also takes a three-point implement behind and a lift state, which the
        // rigs set on the tractor.
        return Vehicle("Tractor", [](strTruck& t, strVehicleDsc& d) { t.traktor = t.zaczep3p = d.zaczep3p = 1; });
    }

    // One frame's prompts from an empty list.
    static std::vector<std::string> Frame()
    {
        // BuildPrompts adds to the list, so without this the second Frame() of a test would still
        // hold the lines of the first. BuildPrompts does more than list, too: it can switch a
        // mower off or let the wrapper take a bale, so calling Frame() again is a further step of
        // the test.
        Panel.ClearMessages();
        Panel.BuildPrompts();
        std::vector<std::string> lines;
        // The count decides which slots are lines; texts beyond it are not read.
        for (uint32_t i = 0; i < Panel.m_dwPrompts; ++i)
            lines.emplace_back(Panel.m_Prompts[i]);
        return lines;
    }

    // Joins name and text of each recorded call into one string, so that a test can compare or
    // print the whole list at once.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (int i = 0; i < StandInCallCount(); ++i)
            calls.push_back(std::string(StandInCallName(i)) + " " + StandInCallText(i));
        return calls;
    }

    // The name has to be the same in SetBox and in Add. The wrapper test also depends on the file
    // itself: nothing in it sets bBale, yet it requires the flag on an object made from this one.
    static constexpr char kBaleFile[] = "prefabs\\pojazdy\\baller01_A\\hay.X";

    std::deque<strVehicleDsc> m_Dscs;   // outlives the records (deleted with the objects)
    int32_t m_Bindings[MAX_COMMANDS][2] = {};
    char m_KeyNames[MAX_KEY_CODES][KEY_NAME_CHARS] = {};
    strGameState m_GameState;
};

// A tractor's lines: the direction key, the gear keys (with the clutch
// remark unless "old_manual"; one line on a CVT with its range switch,
// none without), then the linkage, the implement's own keys, the fold line,
// a tank machine's switch, a seed drill, a spreader and a baler.
TEST_F(PanelPrompts, TractorRigsListTheirKeysInOrder)
{
    struct strCase {
        const char* what;
        // The rig is stored as a function and run inside the loop, after the reset. Built while
        // the table is being filled, all rigs would write to Player and g_GameState at once and
        // the last would win.
        std::function<void(PanelPrompts&)> rig;
        std::vector<std::string> lines;
    };
    auto plough = [](int32_t lift, int32_t side, bool fixed) {
        // The values are captured by copy because this function runs long after plough() has
        // returned. The inner setup may capture by reference, since Vehicle() calls it before
        // returning.
        return [=](PanelPrompts& f) {
            HOBJECT v = f.Tractor();
            HOBJECT r = f.Vehicle("Plough", [&](strTruck& t, strVehicleDsc& d) {
                t.przyczepa = t.plug = t.zaczep3p = d.zaczep3p = 1;
                // The sign is the side and the size the stage: at 4 and -4 a raised plough can be
                // lowered or turned over, while at 5 and -5 it is on its way round and both lines
                // go. With do_not_rotate the plough keeps the lowering line and loses just the
                // turning one.
                t.PloughSide = side;
                d.do_not_rotate = fixed;
            });
            // The lift state belongs to the tractor and not to the plough. In LIFT_RAISING,
            // between the two end states, neither raising nor lowering is offered.
            v->hTruck->LiftState[0] = lift;
            Drive(v, r);
        };
    };
    const strCase cases[] = {
        {"three-point plough lowered", plough(LIFT_LOWERED, 4, false),
         {kDirection, kGears, kClutch, "'Q': Raise the implement."}},
        {"three-point plough raised, side 4: turn it over", plough(LIFT_RAISED, 4, false),
         {kDirection, kGears, kClutch, "'Q': Lower the implement.", "'R': Turn the plough over."}},
        {"raised, side -4", plough(LIFT_RAISED, -4, false),
         {kDirection, kGears, kClutch, "'Q': Lower the implement.", "'R': Turn the plough over."}},
        {"raised, side 5: turning, neither lowered nor turned", plough(LIFT_RAISED, 5, false),
         {kDirection, kGears, kClutch}},
        {"raised, side -5", plough(LIFT_RAISED, -5, false), {kDirection, kGears, kClutch}},
        {"raised, a plough that does not turn", plough(LIFT_RAISED, 4, true),
         {kDirection, kGears, kClutch, "'Q': Lower the implement."}},
        {"lift raising: no linkage line", plough(LIFT_RAISING, 4, false), {kDirection, kGears, kClutch}},
        {"CVT with its range switch: one gear line",
         [](PanelPrompts& f) {
             // Cvt takes away both gear lines, the clutch remark included; CvtValue then brings in
             // the single range line. The next case sets Cvt alone and is left with the direction
             // line.
             g_GameState.Cvt = g_GameState.CvtValue = 1;
             Drive(f.Tractor());
         },
         {kDirection, "'Num -': Switch the speed range."}},
        {"CVT without: no gear line",
         [](PanelPrompts& f) {
             g_GameState.Cvt = 1;
             Drive(f.Tractor());
         },
         {kDirection}},
        {"old manual: no clutch remark",
         [](PanelPrompts& f) {
             g_GameState.OldManual = 1;
             Drive(f.Tractor());
         },
         {kDirection, kGears}},
        {"foldable towed harvester unfolded, unloading into a trailer",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Potato harvester", [](strTruck& t, strVehicleDsc& d) {
                 // FoldState is left as a new record has it, which reads as unfolded, so the line
                 // offers to fold.
                 t.przyczepa = t.potatoes_harvester = d.rotate_cmd4 = 1;
             });
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch, "'F': Fold Potato harvester.", "'Num -': Unload into a trailer alongside."}},
        {"the same unloading straight away",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Potato harvester", [](strTruck& t, strVehicleDsc& d) {
                 // Compared with the case before, staly changes the wording of the unloading line
                 // and nothing else: the key and the place in the list stay.
                 t.przyczepa = t.potatoes_harvester = d.rotate_cmd4 = d.staly = 1;
             });
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch, "'F': Fold Potato harvester.", "'Num -': Start or stop unloading."}},
        {"foldable trailer folded (reverse fold: folded is 0)",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Wide trailer", [](strTruck& t, strVehicleDsc& d) {
                 t.przyczepa = d.rotate_cmd4 = 1;
                 // The two end positions are data of the record: [0] is the unfolded value and [1]
                 // the folded one. Here they are 2 and 0, so FoldState 0 matches [1] and the line
                 // says unfold. In the cases that leave the pair alone, FoldState 0 offers to fold
                 // and 2 to unfold.
                 t.iFoldState[0] = 2;
                 t.iFoldState[1] = 0;
                 t.FoldState = 0;
             });
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch, "'F': Unfold Wide trailer."}},
        {"foldable trailer moving: no fold line",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Wide trailer", [](strTruck& t, strVehicleDsc& d) {
                 t.przyczepa = d.rotate_cmd4 = 1;
                 // 1 is neither end position, so the trailer counts as moving and can be told
                 // neither to fold nor to unfold.
                 t.FoldState = 1;
             });
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch}},
        {"a foldable tractor with nothing foldable behind",
         [](PanelPrompts& f) {
             // The tractor's own name appears because nothing behind it folds. When both fold, as
             // in the sprayer case below, the line names the implement.
             HOBJECT v = f.Vehicle("Big tractor", [](strTruck& t, strVehicleDsc& d) { t.traktor = d.rotate_cmd4 = 1; });
             Drive(v);
         },
         {kDirection, kGears, kClutch, "'F': Fold Big tractor."}},
        {"tipping trailer closed where it may tip",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Tipper", [](strTruck& t, strVehicleDsc&) {
                 t.przyczepa = 1;
                 // The attachment handle points at the trailer's own object, so the case needs no
                 // further one.
                 t.hTrolleyAttachment = t.hObject;
                 t.iTrolleyState = 1;
             });
             // Permission matters for opening only. The next case is the same trailer without this
             // call and gets no line, while the open trailer after it may be closed without any
             // permission.
             SetMayUnload(r, true);
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch, "'Q': Tip the trailer."}},
        {"tipping trailer closed where it may not tip",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Tipper", [](strTruck& t, strVehicleDsc&) {
                 t.przyczepa = 1;
                 t.hTrolleyAttachment = t.hObject;
                 t.iTrolleyState = 1;
             });
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch}},
        {"tipping trailer open",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Tipper", [](strTruck& t, strVehicleDsc&) {
                 t.przyczepa = 1;
                 t.hTrolleyAttachment = t.hObject;
                 t.iTrolleyState = 5;
             });
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch, "'Q': Close the trailer."}},
        {"sprayer unfolded, off; a boomless one folded, on",
         [](PanelPrompts& f) {
             // Two sprayers give two switch lines, the driven vehicle's first. The tractor is
             // running, so its line says off; the towed one is at rest, so its line says on.
             // bez_spryskiwaczy lets the tractor keep its line although it is folded at 2; the
             // next case shows a sprayer without that flag losing the line when folded.
             HOBJECT v = f.Vehicle("Sprayer tractor", [](strTruck& t, strVehicleDsc& d) {
                 t.traktor = 1;
                 d.sprayer = d.bez_spryskiwaczy = d.rotate_cmd4 = 1;
                 t.FoldState = 2;
                 t.CmdWorkOn = 1;
             });
             HOBJECT r = f.Vehicle("Sprayer", [](strTruck& t, strVehicleDsc& d) {
                 t.przyczepa = 1;
                 d.sprayer = d.rotate_cmd4 = 1;
             });
             Drive(v, r);
         },
         {kDirection, kGears, kClutch, "'F': Fold Sprayer.", "'R': Switch the sprayer off.",
          "'R': Switch the sprayer on."}},
        {"sprayer folded: no switch",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Sprayer", [](strTruck& t, strVehicleDsc& d) {
                 t.przyczepa = 1;
                 d.sprayer = d.rotate_cmd4 = 1;
                 t.FoldState = 2;
             });
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch, "'F': Unfold Sprayer."}},
        {"seed drill on",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Drill", [](strTruck& t, strVehicleDsc& d) {
                 t.przyczepa = d.siewnik = 1;
                 t.CmdWorkOn = 1;
             });
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch, "'R': Stop sowing."}},
        {"towed spreader with fertiliser",
         [](PanelPrompts& f) {
             // The tank content is not set, and the switch line appears with what a new record
             // holds. The next case writes 0.0 and the line goes.
             HOBJECT r = f.Vehicle("Spreader", [](strTruck& t, strVehicleDsc&) { t.przyczepa = t.nawoz = 1; });
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch, "'R': Switch the spreader on."}},
        {"towed spreader empty",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Spreader", [](strTruck& t, strVehicleDsc&) {
                 t.przyczepa = t.nawoz = 1;
                 t.dTankContent = 0.0;
             });
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch}},
        {"mounted spreader lowered: only lifted",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Spreader", [](strTruck& t, strVehicleDsc& d) {
                 t.przyczepa = t.nawoz = t.zaczep3p = d.zaczep3p = 1;
             });
             HOBJECT v = f.Tractor();
             // A mounted spreader gets its switch line when raised and not when lowered, the other
             // way round from the rotary mower, which is switched on the lowered linkage. A towed
             // spreader needs no lift state for it.
             v->hTruck->LiftState[0] = LIFT_LOWERED;
             Drive(v, r);
         },
         {kDirection, kGears, kClutch, "'Q': Raise the implement."}},
        {"mounted spreader raised, on",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Spreader", [](strTruck& t, strVehicleDsc& d) {
                 t.przyczepa = t.nawoz = t.zaczep3p = d.zaczep3p = 1;
                 t.CmdWorkOn = 1;
             });
             HOBJECT v = f.Tractor();
             v->hTruck->LiftState[0] = LIFT_RAISED;
             Drive(v, r);
         },
         {kDirection, kGears, kClutch, "'Q': Lower the implement.", "'R': Switch the spreader off."}},
        {"round baler working, full above 0.9: drop the bale",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Baler", [](strTruck& t, strVehicleDsc&) {
                 t.przyczepa = t.prasa = 1;
                 t.CmdLowerOn = 1;
                 // The limit itself is excluded: 0.91 offers the drop, the 0.9 of the next case
                 // does not. The starting line depends on CmdLowerOn alone and is there at any
                 // fill.
                 t.BalerFill = 0.91;
             });
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch, "'Q': Stop the baler.", "'R': Drop the bale now."}},
        {"round baler at 0.9 exactly",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Baler", [](strTruck& t, strVehicleDsc&) {
                 t.przyczepa = t.prasa = 1;
                 t.BalerFill = 0.9;
             });
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch, "'Q': Start the baler."}},
        {"round baler ejecting",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Baler", [](strTruck& t, strVehicleDsc&) {
                 t.przyczepa = t.prasa = 1;
                 t.BalerFill = 0.95;
                 // Phase 0 already means that a bale is coming out, so the drop line goes although
                 // the fill is above the limit. The field's resting value must be something else,
                 // as the full baler that leaves it alone does get the line.
                 t.iBaleEjectPhase = 0;
             });
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch, "'Q': Start the baler."}},
        {"square baler full",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Baler", [](strTruck& t, strVehicleDsc& d) {
                 // The drop line belongs to round balers: with kostkujaca set, even 0.95 brings
                 // none.
                 t.przyczepa = t.prasa = d.kostkujaca = 1;
                 t.BalerFill = 0.95;
             });
             Drive(f.Tractor(), r);
         },
         {kDirection, kGears, kClutch, "'Q': Start the baler."}},
        {"rotary mower lowered, unfolded, off",
         [](PanelPrompts& f) {
             HOBJECT r = f.Vehicle("Disc mower", [](strTruck& t, strVehicleDsc& d) {
                 t.przyczepa = t.kosiarka = t.zaczep3p = d.zaczep3p = d.rotate_cmd4 = 1;
             });
             HOBJECT v = f.Tractor();
             v->hTruck->LiftState[0] = LIFT_LOWERED;
             Drive(v, r);
         },
         {kDirection, kGears, kClutch, "'Q': Raise the implement.", "'F': Fold Disc mower.",
          "'R': Switch the mower on."}},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetPlayer();
        // The gearbox cases leave their switches set, so they are cleared before each rig, not
        // after; a case that fails cannot disturb the next.
        g_GameState.Cvt = g_GameState.CvtValue = g_GameState.OldManual = 0;
        c.rig(*this);
        // The whole list is compared, so a missing, additional or misplaced line fails the case.
        EXPECT_EQ(Frame(), c.lines);
    }
}

// Vehicles that are not tractors: a loader's front tool, a bush harvester,
// a self-propelled rotary mower, the combines with and without a header and
// the unloading vehicle.
TEST_F(PanelPrompts, OtherMachinesListTheirKeysInOrder)
{
    struct strCase {
        const char* what;
        std::function<void(PanelPrompts&)> rig;
        std::vector<std::string> lines;
    };
    auto combineWithHeader = [](bool attachFlag, bool foldable, int32_t fold, bool pipe, bool on, bool lowered) {
        return [=](PanelPrompts& f) {
            HOBJECT v = f.Vehicle("Combine", [&](strTruck& t, strVehicleDsc&) {
                t.kombajn = 1;
                t.CmdPipeOn = pipe;
                // Switched on but not lowered brings the hint to lower the header into the crop.
                // Lowered as well, the hint goes and the direction line takes its place, as the
                // last two header cases show.
                t.CmdWorkOn = on;
                t.CmdLowerOn = lowered;
            });
            HOBJECT h = f.Vehicle("Header", [&](strTruck& t, strVehicleDsc&) {
                t.heder = 1;
                // The flag does two things: it adds the fold line, and it removes the tank
                // unloading line. With the pipe out, the plain header lists 'Num -' and the
                // foldable ones do not.
                t.special1 = foldable;
                t.HeaderFoldState = fold;
            });
            // Written in every header case, false included, and it decides whether the trolley
            // line opens the list.
            Player.m_bTrolleyToLoad = attachFlag;
            Drive(v, nullptr, h);
        };
    };
    const strCase cases[] = {
        {"loader with its tool, a bush harvester lowered",
         [](PanelPrompts& f) {
             HOBJECT v = f.Vehicle("Loader", [](strTruck& t, strVehicleDsc&) {
                 t.bush_harvester = 1;
                 t.CmdLowerOn = 1;
                 // The tool handle brings the two loader lines, and bush_harvester the raising
                 // line after them. There are no gear lines, since the record is not a tractor.
                 t.FrontLoaderTool = t.hObject;
             });
             Drive(v);
         },
         {kDirection, "Front loader: the mouse moves the arm and the bucket",
          "Hold the right mouse button to aim the loader", "'Q': Raise the mower."}},
        {"self-propelled rotary mower on",
         [](PanelPrompts& f) {
             Drive(f.Vehicle("Mower", [](strTruck& t, strVehicleDsc&) {
                 t.kosiarka = 1;
                 t.CmdWorkOn = 1;
             }));
         },
         {"'R': Switch the mower off."}},
        // Attach flag, ">G16", a fold line and ">G05": six lines, no ">G23".
        {"header with every optional line", combineWithHeader(true, true, 0, true, true, false),
         {"'T': Put the header on the trolley.", "'Q': Raise or lower the header.",
          "'R': Switch the header on or off.", "'Num +': Swing the unloading pipe.", "'F': Fold the header.",
          "Lower the header into the crop."}},
        {"header folded: no switch, unfold", combineWithHeader(false, true, 2, true, false, false),
         {"'Q': Raise or lower the header.", "'Num +': Swing the unloading pipe.", "'F': Unfold the header.",
          kDirection}},
        {"header folding: no switch, no fold line", combineWithHeader(false, true, 1, false, false, false),
         {"'Q': Raise or lower the header.", "'Num +': Swing the unloading pipe.", kDirection}},
        // Four header lines and ">G05": five, no ">G23".
        {"plain header, pipe out, on, not working", combineWithHeader(false, false, 0, true, true, false),
         {"'Q': Raise or lower the header.", "'R': Switch the header on or off.",
          "'Num +': Swing the unloading pipe.", "'Num -': Unload the grain tank.", "Lower the header into the crop."}},
        {"plain header, on and working", combineWithHeader(false, false, 0, false, true, true),
         {"'Q': Raise or lower the header.", "'R': Switch the header on or off.",
          "'Num +': Swing the unloading pipe.", kDirection}},
        {"no header, one in reach, pipe out",
         [](PanelPrompts& f) {
             HOBJECT v = f.Vehicle("Combine", [](strTruck& t, strVehicleDsc&) {
                 t.kombajn = 1;
                 t.CmdPipeOn = 1;
             });
             Player.m_hHeaderCandidate = f.Vehicle("Header", [](strTruck& t, strVehicleDsc&) { t.heder = 1; });
             // The candidate alone gives the line "Hitch the header Header."; this flag adds the
             // second, general one. OnFootAndHitchingPrompts leaves the flag out and gets just the
             // first.
             Player.m_bHeaderFound = 1;
             Drive(v);
         },
         {"'T': Hitch the header Header.", "'T': Hitch Header.", "Lower the header into the crop.", kDirection,
          "'Num +': Swing the unloading pipe.", "'Num -': Unload the grain tank."}},
        {"kind 4 combine with its tipping trailer open, pipe out: no pipe unloading",
         [](PanelPrompts& f) {
             HOBJECT v = f.Vehicle("Beet harvester", [](strTruck& t, strVehicleDsc& d) {
                 t.kombajn = 1;
                 d.kombajn_id = 4;
                 t.CmdPipeOn = 1;
             });
             HOBJECT h = f.Vehicle("Tipper", [](strTruck& t, strVehicleDsc&) {
                 t.przyczepa = 1;
                 t.hTrolleyAttachment = t.hObject;
                 t.iTrolleyState = 5;
             });
             // The trailer is passed as the rear partner despite its name h, so the combine still
             // counts as having no header and lists the crop hint, the direction and the pipe.
             // Closing the trailer is on 'Num -' here instead of the tractor's 'Q', the key that
             // would otherwise unload the tank.
             Drive(v, h);
         },
         {"'Num -': Close the trailer.", "Lower the header into the crop.", kDirection,
          "'Num +': Swing the unloading pipe."}},
        {"unloading vehicle working, unfolded",
         [](PanelPrompts& f) {
             Drive(f.Vehicle("Harvester", [](strTruck& t, strVehicleDsc& d) {
                 t.potatoes_harvester = d.rotate_cmd4 = d.staly = 1;
                 t.CmdLowerOn = 1;
             }));
         },
         {"Lower the header into the crop.", kDirection, "'Q': Raise the harvester.", "'F': Fold the elevator.",
          "'Num -': Start or stop unloading."}},
        {"unloading vehicle raised, folded",
         [](PanelPrompts& f) {
             Drive(f.Vehicle("Harvester", [](strTruck& t, strVehicleDsc& d) {
                 t.potatoes_harvester = d.rotate_cmd4 = 1;
                 t.FoldState = 2;
             }));
         },
         {"Lower the header into the crop.", kDirection, "'Q': Lower the harvester.", "'F': Unfold the elevator."}},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The gearbox switches are not cleared in this loop because no rig of this table touches
        // them. A case that sets one has to bring the reset along.
        ResetPlayer();
        c.rig(*this);
        EXPECT_EQ(Frame(), c.lines);
    }
}

// On foot: the vehicle ahead, the bale or crate to pick up (from 2 s at it
// on), the one carried (after more than 2 s), the object to use; driving:
// the trailer candidates and the header candidate.
TEST_F(PanelPrompts, OnFootAndHitchingPrompts)
{
    HOBJECT car = Vehicle("Pickup", [](strTruck& t, strVehicleDsc&) { t.player_can_drive = 1; });
    HOBJECT trailer = Vehicle("Trailer", [](strTruck& t, strVehicleDsc&) { t.przyczepa = 1; });
    HOBJECT header = Vehicle("Header", [](strTruck& t, strVehicleDsc&) { t.heder = 1; });
    // A plain box is enough here: the wording says bale unless bPalletBox is set, so the two
    // objects differ in that flag alone.
    HOBJECT bale = Add("crate.x", {0.0f, 0.0f, 5.0f});
    HOBJECT crate = Add("crate.x", {0.0f, 0.0f, 7.0f});
    crate->bPalletBox = 1;

    Player.m_hVehicleToGetInto = car;
    EXPECT_EQ(Frame(), std::vector<std::string>{"'E': Get into Pickup."});
    car->hTruck->player_can_drive = 0;
    EXPECT_EQ(Frame(), std::vector<std::string>{}) << "not enterable";
    Player.m_hVehicleToGetInto = nullptr;

    struct strTime {
        HOBJECT object;
        float seconds;
        std::vector<std::string> lines;
    };
    // The limit is included: 1.9 s gives nothing and 2.0 s the line. For a carried object it is
    // excluded, so 2.0 s still gives nothing there and 2.01 s is the first to show.
    for (const strTime& c : {strTime{bale, 1.9f, {}}, strTime{bale, 2.0f, {"'E': Pick up the bale."}},
                             strTime{crate, 2.0f, {"'E': Pick up the crate."}}}) {
        Player.m_hPickUpCandidate = c.object;
        Player.m_fTimeSincePickUp = c.seconds;
        Player.m_bTrailerFullHint = 1;   // nothing else while at an object
        EXPECT_EQ(Frame(), c.lines) << c.seconds;
    }
    Player.m_hPickUpCandidate = nullptr;
    Player.m_bTrailerFullHint = 0;

    struct strCarry {
        HOBJECT carried;
        float seconds;
        uint8_t mayPut;
        HOBJECT target;
        uint8_t full, notNow;
        std::vector<std::string> lines;
    };
    // Permission to put down outranks the hints: with mayPut 1 just the loading line shows, even
    // with full and notNow set. With mayPut 0 both hints may appear, the full trailer first. The
    // target decides the wording: null means down on the ground, a trailer means onto it.
    const strCarry carries[] = {
        {bale, 2.0f, 1, nullptr, 0, 0, {}},
        {bale, 2.01f, 1, nullptr, 0, 0, {"'E': Put the bale down."}},
        {crate, 2.01f, 1, nullptr, 0, 0, {"'E': Put the crate down."}},
        {bale, 2.01f, 1, trailer, 0, 0, {"'E': Load the bale onto the trailer."}},
        {crate, 2.01f, 1, trailer, 1, 1, {"'E': Load the crate onto the trailer."}},
        {bale, 2.01f, 0, nullptr, 1, 1, {"The trailer is full.", "This trailer cannot take it now."}},
        {bale, 2.01f, 0, nullptr, 0, 1, {"This trailer cannot take it now."}},
    };
    for (const strCarry& c : carries) {
        // All six fields are written in every round, so no row depends on the one before.
        Player.m_hCarriedObject = c.carried;
        Player.m_fTimeCarried = c.seconds;
        Player.m_bMayLoadOrDrop = c.mayPut;
        Player.m_hTargetTrailer = c.target;
        Player.m_bTrailerFullHint = c.full;
        Player.m_bNotNowHint = c.notNow;
        EXPECT_EQ(Frame(), c.lines) << c.seconds << (c.carried == crate ? " crate" : " bale");
    }
    ResetPlayer();

    Player.m_hUsableObject = bale;
    EXPECT_EQ(Frame(), std::vector<std::string>{"'E': Use."});
    // m_hObject is still null after the reset, so this also runs BuildPrompts for a player marked
    // as driving without a vehicle.
    Player.m_bJazda = 1;
    EXPECT_EQ(Frame(), std::vector<std::string>{}) << "the use prompt is for the player on foot";

    // Driving (a car without a record's kind lines): the first trailer
    // candidate, the hint candidate (three-point first), the header.
    Player.m_hObject = car;
    // The same trailer is offered through two candidates and is listed twice, as the lines are
    // made per candidate. The car adds none of its own: its record has no kind set.
    Player.m_hTrailerCandidate = trailer;
    Player.m_hThreePointCandidate = trailer;
    Player.m_bThreePointFound = 1;
    Player.m_hHeaderCandidate = header;
    EXPECT_EQ(Frame(), (std::vector<std::string>{"'T': Hitch Trailer.", "'T': Hitch Trailer.",
                                                  "'T': Hitch the header Header."}));
    // Each candidate is checked against its kind. The header lacks przyczepa and the trailer lacks
    // heder, so both lines go and the three-point one, left unchanged, stays.
    Player.m_hTrailerCandidate = header;   // not a trailer
    Player.m_hHeaderCandidate = trailer;   // not a header
    EXPECT_EQ(Frame(), std::vector<std::string>{"'T': Hitch Trailer."});
}

// Nine candidate lines: the news prompt, two trailer candidates, a tractor's
// four and a towed harvester's fold and unload lines; the ninth is dropped.
// A command bound to a key outside the table names key 0.
TEST_F(PanelPrompts, TheNinthLineIsDropped)
{
    TaskNews::Add("Plough field 2");
    HOBJECT trailer = Vehicle("Trailer", [](strTruck& t, strVehicleDsc&) { t.przyczepa = 1; });
    HOBJECT r = Vehicle("Harvester", [](strTruck& t, strVehicleDsc& d) {
        // The three-point flag is on the record only, not on the description, and the linkage line
        // still comes. It is needed to reach nine: 1 for the news, 2 for the candidates, 4 for the
        // tractor, then folding and unloading.
        t.przyczepa = t.potatoes_harvester = t.zaczep3p = d.rotate_cmd4 = 1;
    });
    HOBJECT v = Tractor();
    v->hTruck->LiftState[0] = LIFT_LOWERED;
    Drive(v, r);
    Player.m_hTrailerCandidate = trailer;
    Player.m_hFrontCandidate = trailer;
    Player.m_bFrontFound = 1;
    const std::vector<std::string> eight = {"'Tab': Tasks on the tablet.", "'T': Hitch Trailer.",
                                            "'T': Hitch Trailer.", kDirection, kGears, kClutch,
                                            "'Q': Raise the implement.", "'F': Fold Harvester."};
    // The line lost is the harvester's 'Num -' one, the last to be added. Lines already in the
    // list keep their places, so the order of building decides what survives.
    EXPECT_EQ(Frame(), eight);

    // MAX_KEY_CODES is one past the last name in the table. Used as an index it would read outside
    // the array, so the lookup has to fall back to entry 0, which gets a visible name for the
    // check.
    CommandMgr.m_Bindings[33][0] = MAX_KEY_CODES;
    std::snprintf(CommandMgr.m_KeyNames[0], KEY_NAME_CHARS, "%s", "none");
    // Entry 0 is the news line, so the first hitching line is at 1.
    EXPECT_EQ(Frame()[1], "'none': Hitch Trailer.");
}

// A rotary mower on the lowered linkage that is folded while running, and
// one on the raised linkage while running, are switched off in the frame
// (the line logged, the other players told); no switch line is shown.
TEST_F(PanelPrompts, TheRotaryMowerIsSwitchedOffFoldedOrLifted)
{
    struct strCase {
        const char* what;
        int32_t lift;
        int32_t fold;
        const char* log;
        std::vector<std::string> lines;
    };
    const strCase cases[] = {
        {"lowered, folded", LIFT_LOWERED, 2, "Wylaczam kosiarke bo zlozona",
         {kDirection, kGears, kClutch, "'Q': Raise the implement.", "'F': Unfold Disc mower."}},
        {"raised, unfolded", LIFT_RAISED, 0, "Wylaczam kosiarke bo podniesiona",
         {kDirection, kGears, kClutch, "'Q': Lower the implement.", "'F': Fold Disc mower."}},
    };
    // One recorder serves both cases. Take() hands over what has been sent since the last call, so
    // each case must leave it empty for the next.
    multitest::SentRecords sent;
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetPlayer();
        ClearStandInCalls();
        HOBJECT r = Vehicle("Disc mower", [&](strTruck& t, strVehicleDsc& d) {
            t.przyczepa = t.kosiarka = t.zaczep3p = d.zaczep3p = d.rotate_cmd4 = 1;
            t.FoldState = c.fold;
            t.CmdWorkOn = 1;
        });
        HOBJECT v = Tractor();
        std::snprintf(v->szName, sizeof(v->szName), "%s", "tractor");
        v->hTruck->LiftState[0] = c.lift;
        Drive(v, r);
        // A count of 0 here shows that building the rig logs nothing, so the 1 after Frame() comes
        // from the prompts.
        EXPECT_EQ(CountLogged(c.log), 0);
        EXPECT_EQ(Frame(), c.lines);
        EXPECT_EQ(r->hTruck->CmdWorkOn, 0);
        EXPECT_EQ(CountLogged(c.log), 1);
        EXPECT_TRUE(Calls().empty());
        // The on/off action (3) of the tractor: type 512, its Pesel at 8.
        const std::vector<multitest::SentRecord> records = sent.Take();
        // This one has to stop the test, since records[0] does not exist when nothing was sent.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].type, 512u);
        EXPECT_TRUE(records[0].PeselAt(8) == v->Pesel);
        EXPECT_EQ(records[0].Byte(20), 3);
        // Switched off, it stays off and is not switched again.
        Frame();
        EXPECT_EQ(r->hTruck->CmdWorkOn, 0);
        EXPECT_EQ(CountLogged(c.log), 1);
        EXPECT_TRUE(sent.Take().empty());
    }
}

// The wrapper behind the tractor offers ">PT01" while the physics has a
// bale it can take; with command 23's key down the wrapper takes it.
TEST_F(PanelPrompts, TheWrapperTakesTheBaleWhileItsKeyIsDown)
{
    HOBJECT w = Vehicle("Wrapper", [](strTruck& t, strVehicleDsc&) { t.przyczepa = t.bale_wrapper = 1; });
    HOBJECT bale = Add(kBaleFile, {0.0f, 1.0f, 10.0f}, OBJECT_DEFAULT_FLAGS);
    strObjectPhysics body;
    body.iBodyKind = 2;
    body.fMass = 80.0f;
    SetObjectPhysics(bale, &body);
    // Checked before the catch is tried: with the flag or the body missing, a refusal further down
    // would say nothing about the key.
    ASSERT_TRUE(bale->bBale && bale->pBody);
    Drive(Tractor(), w);
    const std::vector<std::string> plain = {kDirection, kGears, kClutch};
    EXPECT_EQ(Frame(), plain) << "no bale offered";

    // The offer is made by hand, as the physics is not stepped in this test. The line depends on
    // this handle and not on the key; the key decides whether the bale is taken.
    Physics.WrapperCandidateBale = bale;
    std::vector<std::string> offered = plain;
    offered.push_back("'R': Take the bale into the wrapper.");
    EXPECT_EQ(Frame(), offered);
    EXPECT_EQ(w->hTruck->WrapperBale, nullptr) << "the key is up";

    CommandMgr.m_KeyStates[19] = 1;
    // The line is still listed in the frame that takes the bale. The offer is gone afterwards, so
    // the next frame has no line although the key is still down, and the bale is not taken twice.
    EXPECT_EQ(Frame(), offered);
    EXPECT_EQ(w->hTruck->WrapperBale, bale);
    EXPECT_EQ(w->hTruck->WrapperState, 1);
    EXPECT_EQ(Physics.WrapperCandidateBale, nullptr);
    EXPECT_EQ(Frame(), plain) << "holding a bale";
    CommandMgr.m_KeyStates[19] = 0;
}

// The panel at 1280 x 720 (SX 1.25, SY 0.9375) with three lines, the
// middle one empty: title bar (25, 500.625)-(275, 568.125) in colour 0, body
// from 517.5 in colour 2, the strip (25, 568.125)-(275, 598.125) in colour 2
// with alpha 0x40, ">MCTRL" centred at x 150, y 501.5625; the lines at x
// 32.5, y 518.4375 and 552.1875 (the empty one skipped). No line: nothing.
TEST_F(PanelPrompts, ThePromptPanelLayout)
{
    // The five values differ, so a box or text drawn in the wrong colour is noticed. The strip
    // keeps the colour part of entry 2 and changes its alpha: 0x83FFFFFF becomes 0x40FFFFFF.
    constexpr uint32_t COLORS[5] = {0xC1252525u, 0xC23C797Eu, 0x83FFFFFFu, 0xC4E0E0E0u, 0xC53CA531u};
    uint32_t saved[PANEL_COLORS];
    // The whole table is saved although just its first five entries are replaced. It is put back
    // after the block, when the recorder is gone.
    std::memcpy(saved, PanelColors, sizeof(saved));
    std::memcpy(PanelColors, COLORS, sizeof(COLORS));
    {
        CHudRecorder recorder;
        Panel.ClearMessages();
        Panel.DrawPromptPanel();
        EXPECT_TRUE(recorder.Calls().empty());

        Panel.AddPrompt("'E': Use.");
        // The count is raised by hand to leave a gap. Slot 1 is not written here, so it must be
        // empty since ClearMessages().
        Panel.m_dwPrompts = 3;   // an empty second line
        std::snprintf(Panel.m_Prompts[2], PANEL_PROMPT_CHARS, "%s", "'T': Hitch Trailer.");
        Panel.DrawPromptPanel();
        // The panel hangs from a fixed lower edge, 606 x 0.9375 = 568.125. Three lines and the
        // title take four rows of 18, so the top is (606 - 72) x 0.9375 = 500.625. The empty line
        // keeps its row: the two texts are 33.75 apart, twice 16.875.
        ExpectCalls(recorder.Calls(),
                    {HudBox(25.0f, 500.625f, 275.0f, 568.125f, COLORS[0]),
                     HudBox(25.0f, 517.5f, 275.0f, 568.125f, COLORS[2]),
                     HudBox(25.0f, 568.125f, 275.0f, 598.125f, 0x40FFFFFFu),
                     HudText("Controls", 150.0f, 501.5625f, COLORS[3], 12.0f, 1),
                     HudText("'E': Use.", 32.5f, 518.4375f, COLORS[0], 12.0f, 0),
                     HudText("'T': Hitch Trailer.", 32.5f, 552.1875f, COLORS[0], 12.0f, 0)},
                    "three lines");

        // Eight lines: the title bar from 606 - 9 x 18 = 444 (416.25 px).
        recorder.Clear();
        Panel.ClearMessages();
        // Nine are offered and eight kept; the ninth is dropped without disturbing the others.
        for (int i = 0; i < 9; ++i)
            Panel.AddPrompt("x");
        ASSERT_EQ(Panel.m_dwPrompts, 8u);
        Panel.DrawPromptPanel();
        // Twelve calls are three boxes, the title and eight lines. The last line lies at 552.1875,
        // where the third one was before: the panel grows upwards and its lowest row stays in
        // place.
        ASSERT_EQ(recorder.Calls().size(), 12u);
        EXPECT_FLOAT_EQ(recorder.Calls()[0].top, 416.25f);
        EXPECT_FLOAT_EQ(recorder.Calls()[11].top, 552.1875f);
    }
    Panel.ClearMessages();
    std::memcpy(PanelColors, saved, sizeof(saved));
}

} // namespace
