// Quest scripts: lines to commands and their exact fault reports, the choice
// of the world's script, "#include" and line numbers; the run of a script
// on the stand-ins of the other subsystems: chains of commands, each polled
// wait, the event hooks, warzones, free play, the saved section and the
// repair after a load, and the console's report and "NextQuest".
#include "core/actions/ActionContext.h"
#include "core/app/App.h"
#include "core/base/SaveStream.h"
#include "core/base/TextMgr.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "farm/PlantMgr.h"
#include "physics/vehicles/Truck.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "tests/TestSupport.h"
#include "ui/Menu.h"
#include "ui/TaskNews.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/QuestSystem.h"
#include "world/SaveMgr.h"
#include "tests/ui/HintText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs quest scripts through QuestSystem and judges them by what they leave behind. The fixture
// puts the shared globals into a known state, writes a script whose world line matches the
// engine's current world, and enters that world so the lines become a command list. Frames then
// polls the list by hand, and a test reads the outcome from g_QuestSystem, the GameAI variables,
// the game state and the two kinds of log file. Since that state is global, a script has to be
// loaded before frames run, and whatever a test sets must be undone before the next.
constexpr const char* WORLD = "worlds\\quest_test.w";
// A quarter second is exact in binary, so sums such as 28 * 0.25 = 7.0 can be compared for
// equality.
constexpr float FRAME_TIME = 0.25f;

std::string StartFile(const char* name) { return testsupport::ReadWholeFile(plat::NativePath(name)); }

// A closing newline adds no empty last entry, and empty text gives an empty vector. That lets a
// line without faults be compared directly with an empty error list.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

class QuestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log checks look for lines anywhere in these files, so text left by an earlier test
        // could satisfy them.
        for (const char* file : {"!console.txt", "!QSErrors.txt", "QSErrors.txt"})
            plat::RemoveFile(file);
        fs::create_directories(plat::StartFolder() + "/scripts/quests");
        g_Settings = strEngineSettings{};
        g_GameState = strGameState{};
        // The command list hangs from pHead inside g_QuestSystem, so it is freed before the struct
        // is overwritten; the other way round the pointer to it would be lost.
        QuestSystem::FreeScript();
        g_QuestSystem = strQuestSystem{};
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", WORLD);
        Engine.m_FrameTime = FRAME_TIME;
        // A script starts once this count reaches 20, so with 25 the first Update after a load
        // already runs commands.
        MainGame.m_StartupFrames = 25;
        SaveMgr.m_bWorldFromSave = 0;
        Player.m_vPosition = {0.0f, 0.0f, 0.0f};
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        ClearHint();
        Panel.m_fHintTime = 0.0f;
        PlantMgr.m_dwGrass = 0;
        TaskNews::Reset();
        GameAI::FreeVariables();
        // Distances in the tests are counted from these two places. With the player at the origin,
        // barn is 100 away and gate is 5 away.
        Add("barn", {100.0f, 0.0f, 0.0f});
        Add("gate", {5.0f, 0.0f, 0.0f});
    }
    void TearDown() override
    {
        QuestSystem::FreeScript();
        // A leftover script naming WORLD could be the one FindScript picks in a later test.
        for (const std::string& file : m_Files)
            plat::RemoveFile(file.c_str());
        Engine.DeleteAllObjects();
        Engine.m_CurrentWorld[0] = 0;
        GameAI::FreeVariables();
        PlantMgr.m_dwGrass = 0;
        g_Settings = strEngineSettings{};
        g_GameState = strGameState{};
        Player.m_hObject = nullptr;
    }

    // The null of a failed AddObject is passed on, so a caller that goes on to use the handle has
    // to check it first.
    static HOBJECT Add(const char* name, vm::Float3 position)
    {
        strObjectParams params;
        params.ObjectType = OBJECT_LIGHT;
        params.vPosition = position;
        HOBJECT object = Engine.AddObject(&params);
        if (object)
            std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        return object;
    }
    // A quest file (lines joined with CR LF) in the game folder's quest folder.
    void WriteQuestFile(const std::string& name, const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        const std::string path = "scripts\\quests\\" + name;
        testsupport::WriteWholeFile(plat::NativePath(path.c_str()), text);
        m_Files.push_back(path);
    }
    // Loads a script of WORLD made of these lines, as a world entry does.
    void LoadQuest(const std::vector<std::string>& lines)
    {
        std::vector<std::string> all = {std::string("world ") + WORLD};
        all.insert(all.end(), lines.begin(), lines.end());
        // The fixed file name keeps a second LoadQuest in one test from leaving two scripts for
        // WORLD, of which FindScript would return one.
        WriteQuestFile("zz_quest_test.txt", all);
        QuestSystem::OnEnterWorld();
    }
    static const QuestCommand* Current() { return g_QuestSystem.pCurrent; }
    // The command number is the index into the name table, so the table must stay in the order of
    // the QC_ values.
    static std::string CurrentName() { return Current() ? QUEST_COMMAND_NAMES[Current()->command] : "(none)"; }
    static bool Logged(const std::string& line)
    {
        // Matches whole lines. The newline put in front lets the first line of the file match too,
        // and the one behind stops "QS comment: started" from matching a longer line that begins
        // the same way. The file keeps growing during a test, so a test removes it first when an
        // older line must not count.
        return ("\n" + StartFile("!console.txt")).find("\n" + line + "\n") != std::string::npos;
    }
    static void Frames(int n)
    {
        // This does not set the start-up count or the count of frames since a load. Tests that
        // depend on those write them themselves.
        for (int i = 0; i < n; ++i)
            QuestSystem::Update();
    }

    std::vector<std::string> m_Files;
};

// A private per-user folder for saved games while it lives.
class UserFolder {
public:
    UserFolder() : m_Root(testsupport::MakeTempFolder("quest_saves"))
    {
        // Copies the whole buffer, which the destructor puts back at the end of the scope, also
        // when a failed ASSERT leaves the test early. Saves and loads meant for the temporary
        // folder have to happen while the object lives.
        std::memcpy(m_Saved, g_UserFolder, sizeof(g_UserFolder));
        fs::create_directories(m_Root + "/save");
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", m_Root.c_str());
    }
    ~UserFolder()
    {
        std::memcpy(g_UserFolder, m_Saved, sizeof(g_UserFolder));
        testsupport::RemoveTree(m_Root);
    }
    const std::string& Path() const { return m_Root; }

private:
    std::string m_Root;
    char m_Saved[sizeof(g_UserFolder)] = {};
};

TEST_F(QuestTest, LinesBecomeCommandsOrExactFaultReports)
{
    struct Case {
        const char* line;
        int32_t command;                  // -1: no record
        std::vector<std::string> errors;  // "!QSErrors.txt" lines, "%i" being 7
    };
    // A bad argument is reported but the command is still recorded; an unknown first word such as
    // frobnicate is reported and gives no record, while a lone "x" gives neither. The lower limit
    // on -distance depends on the command: 0.5 is a fault for goto but not for set_warzone. A
    // target with a leading star is not checked for existence, so nowhere is reported and *nowhere
    // is not. The -1 after -burst is read as its value, not as another option.
    const Case cases[] = {
        {"wait 2.5", QC_WAIT, {}},
        {"wait", QC_WAIT, {"7: WAIT command with zero parameter!"}},
        {"GoTo", QC_GOTO, {"7: GOTO command with NULL parameter!"}},
        {"goto barn -distance 0.5", QC_GOTO, {"7: -DISTANCE param less than 1.0f!"}},
        {"set_warzone barn -distance 0.5", QC_SET_WARZONE, {}},
        {"set_warzone nowhere", QC_SET_WARZONE, {"7: SET_WARZONE: target does not exist!"}},
        {"set_warzone *nowhere", QC_SET_WARZONE, {}},
        {"set", QC_SET, {"7: set command with NULL parameter!"}},
        {"use nowhere", QC_USE, {"7: warning: nowhere does not exist in the world!"}},
        {"use door_G1", QC_USE, {}},
        {"frobnicate x", -1, {"7: Improper command: frobnicate", "The whole line is \"frobnicate x\""}},
        {"   world worlds\\x.w", -1, {}},
        {"// note", -1, {}},
        {"x", -1, {}},
        {"set flag -comment hi -bogus -text never", QC_SET, {"7: unknown param -bogus"}},
        {"set flag // -text never", QC_SET, {}},
        {"set flag -comment", QC_SET, {"7: -COMMENT param with NULL!"}},
        {"set flag -phase_on_target", QC_SET, {}},
        {"set flag -burst -1 -loop", QC_SET, {"7: -BURST param less than 0.0f!"}},
        {"allow_shooting barn", QC_ALLOW_SHOOTING, {}},
        {"camera_move gate nowhere barn 3", QC_CAMERA_MOVE, {"7: CAMERA_MOVE: dest object nowhere does not exist!"}},
        {"sound_3d no.wav barn 0.5", QC_SOUND_3D,
         {"7: Sound_3D command: file no.wav does not exist!", "7: Sound_3D with radius <1.0f!"}},
        {"sound", QC_SOUND, {"7: SOUND command with NULL object!"}},
        {"battlefield_enable up", QC_BATTLEFIELD_ENABLE,
         {"7: Battlefield_enable command with wrong direction!", "Proper directions are: s, n, w, e, ne, nw, se, sw ONLY."}},
        {"plow_at_least 0", QC_PLOW_AT_LEAST, {"7: command with zero parameter!"}},
        {"sector_hide 0", QC_SECTOR_HIDE, {"7: SECTOR_HIDE command with zero parameter!"}},
        {"far_z 0.5", QC_FAR_Z, {"7: FAR_Z command with parameter<1.0f!"}},
        {"bezier_move nowhere", QC_BEZIER_MOVE,
         {"7: BEZIER_MOVE command: object nowhere does not exist!", "7: BEZIER_MOVE command with NULL Bezier name!"}},
        {"object_teleport barn", QC_OBJECT_TELEPORT, {"7: OBJECT_TELEPORT command with NULL target!"}},
        {"move_character a nowhere", QC_MOVE_CHARACTER, {"7: MOVE_CHARACTER command: can't find target nowhere!"}},
        {"wait_object_destroyed nowhere", QC_WAIT_OBJECT_DESTROYED, {"7: WAIT_OBJECT_DESTROYED: target does not exist!"}},
        {"panoramic_on x -loop", QC_PANORAMIC_ON, {}},
        {"enemies_dead 0.5", QC_ENEMIES_DEAD, {"7: ENEMIES_DEAD command less than 1 meters!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Both the error file and the list are cleared so that each case sees its own reports and
        // pHead is its own record.
        plat::RemoveFile("!QSErrors.txt");
        QuestSystem::FreeScript();
        QuestSystem::ParseLine(c.line, 7);
        // Comparing the complete list also catches a report too many, not just a missing or
        // misspelt one.
        EXPECT_EQ(Lines(StartFile("!QSErrors.txt")), c.errors);
        const QuestCommand* command = g_QuestSystem.pHead;
        if (c.command < 0) {
            EXPECT_EQ(command, nullptr);
            continue;
        }
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->command, c.command);
    }

    // The values of a few lines.
    QuestSystem::FreeScript();
    // The cases above used up ids. Counting from 0 again makes the id of each record equal its
    // place in the list, 0 to 6 here.
    g_QuestSystem.iIdCounter = 0;
    QuestSystem::ParseLine("goto barn -distance 0.5", 1);
    QuestSystem::ParseLine("set_warzone barn -text MyWarning -distance 30", 2);
    QuestSystem::ParseLine("allow_shooting barn", 3);
    QuestSystem::ParseLine("set flag -comment hi -bogus -text never", 4);
    QuestSystem::ParseLine("camera_move gate barn barn 3.5", 5);
    QuestSystem::ParseLine("dialogue d p1 p2 p3 -loop", 6);
    QuestSystem::ParseLine("panoramic_on -loop -display", 7);
    std::vector<const QuestCommand*> list;
    for (const QuestCommand* c = g_QuestSystem.pHead; c; c = c->next)
        list.push_back(c);
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0]->id, 0);
    EXPECT_EQ(list[6]->id, 6);
    EXPECT_EQ(list[0]->distance, 0.5f);   // stored before it was reported
    EXPECT_EQ(list[1]->distance, 30.0f);
    EXPECT_STREQ(list[1]->text, "MyWarning");
    // The line gives no options, so these are the defaults of allow_shooting: distance 40, burst 5
    // and interval 1.
    EXPECT_EQ(list[2]->distance, 40.0f);
    EXPECT_EQ(list[2]->burst, 5.0f);
    EXPECT_EQ(list[2]->burstInterval, 1.0f);
    EXPECT_STREQ(list[3]->comment, "hi");
    EXPECT_STREQ(list[3]->text, "");      // after the unknown word nothing is read
    EXPECT_STREQ(list[3]->movingAnim, "bieg");
    EXPECT_STREQ(list[4]->cameraStart, "gate");
    EXPECT_STREQ(list[4]->cameraTarget, "barn");
    EXPECT_EQ(list[4]->value, 3.5f);
    EXPECT_STREQ(list[5]->dialogueParams[2], "p3");
    EXPECT_EQ(list[5]->loop, 1);
    EXPECT_EQ(list[6]->loop, 0);          // word 1 is skipped
    EXPECT_EQ(list[6]->display, 1);
}

// FindScript passes over a_other.txt, whose world differs, and returns b_first.txt although
// c_second.txt names the same world. The world line is matched without regard to case and need not
// be the first line of its file.
TEST_F(QuestTest, TheWorldsScriptIncludesAndLineNumbers)
{
    const std::string other = "worlds\\other.w";
    WriteQuestFile("a_other.txt", {"world " + other, "set other"});
    WriteQuestFile("b_first.txt", {"// first", "world Worlds\\QUEST_TEST.w", "set first", "#include q_inc.txt",
                                   "oops after", "#include q_missing.txt", "set last"});
    WriteQuestFile("c_second.txt", {"world worlds\\quest_test.w", "set second"});
    WriteQuestFile("q_inc.txt", {"world worlds\\ignored.w", "set included", "#include b_first.txt", "oops inside"});
    EXPECT_EQ(QuestSystem::FindScript(), std::string("scripts\\quests\\b_first.txt"));
    QuestSystem::OnEnterWorld();

    std::vector<std::string> names;
    for (const QuestCommand* c = g_QuestSystem.pHead; c; c = c->next)
        names.push_back(c->name);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "included", "last"}));
    // Lines of the included file count: "oops inside" is line 8 and the line
    // after the include is 9.
    EXPECT_EQ(Lines(StartFile("!QSErrors.txt")),
              (std::vector<std::string>{"8: Improper command: oops", "The whole line is \"oops inside\"",
                                        "9: Improper command: oops", "The whole line is \"oops after\""}));
    // Include faults go to this second file, without a line number. They do not end the parse, as
    // "set last" after the missing file still became a command.
    EXPECT_EQ(Lines(StartFile("QSErrors.txt")), (std::vector<std::string>{"Nesting #include commands FORBIDDEN!",
                                                                            "#include q_missing.txt - can't open file!"}));

    // World entry starts a fresh error file; a world without a script has no commands.
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", "worlds\\none.w");
    QuestSystem::OnEnterWorld();
    EXPECT_EQ(g_QuestSystem.pHead, nullptr);
    EXPECT_FALSE(fs::exists(plat::NativePath("!QSErrors.txt")));
    EXPECT_EQ(QuestSystem::FindScript(), std::string());
}

TEST_F(QuestTest, AChainRunsToItsFirstWaitAndOnToTheEnd)
{
    LoadQuest({"set a -comment started", "unset b", "award 250", "fov 1.5", "wait 0.5", "set c", "mission_failed"});
    // The start is held back at 19 and happens at 20. Until then the script is loaded but no
    // command is current.
    MainGame.m_StartupFrames = 19;   // not yet
    Frames(1);
    EXPECT_EQ(Current(), nullptr);
    MainGame.m_StartupFrames = 20;
    // Commands that need no waiting run on within one Update, so this single frame carries out
    // set, unset, award and fov and stops at the wait.
    Frames(1);
    EXPECT_TRUE(g_QuestSystem.bActive);
    EXPECT_EQ(CurrentName(), "wait");
    EXPECT_TRUE(GameAI::IsSet("a"));
    // Unsetting a name that was not known creates its variable, so the lookup finds an entry for
    // b.
    ASSERT_NE(GameAI::FindVariable("b"), nullptr);
    // A fresh game state holds 20000, and the award adds 250.
    EXPECT_EQ(g_GameState.Money, 20250);
    EXPECT_EQ(Panel.m_fResultValue, 250.0f);
    EXPECT_EQ(Panel.m_fResultTime, 5.0f);
    EXPECT_EQ(g_Settings.CurrentFOV, 1.5f);
    EXPECT_TRUE(g_QuestSystem.bFovOverride);
    EXPECT_TRUE(Logged("QS comment: started"));
    // The wait ends in the first frame whose frame times add up past 0.5 s:
    // 0.25 in the frame that started it, 0.5 in the next, 0.75 in the third.
    Frames(1);
    EXPECT_EQ(CurrentName(), "wait");
    Frames(1);
    EXPECT_TRUE(GameAI::IsSet("c"));
    EXPECT_TRUE(Logged("QS odpala GameFailed"));
    EXPECT_EQ(g_GameState.GameFailed, 1);
    // No current command while bActive is true means the script has finished; with bActive false
    // it has not started yet. Keeping the flag set is what prevents a second start.
    EXPECT_EQ(Current(), nullptr);
    EXPECT_TRUE(Logged("Koniec QS"));
    EXPECT_TRUE(g_QuestSystem.bActive);   // it never starts again in this world

    // The report of the console.
    plat::RemoveFile("!console.txt");
    QuestSystem::PrintStatus();
    EXPECT_TRUE(Logged("No active QS"));
    // The report tells two states apart: "No active QS" for a loaded script without a current
    // command, and "No QS" once the list is gone.
    QuestSystem::FreeScript();
    QuestSystem::PrintStatus();
    EXPECT_TRUE(Logged("No QS"));
}

TEST_F(QuestTest, EachPolledWaitAndEachHook)
{
    const HOBJECT tractor = Add("tractor", {0.0f, 0.0f, 50.0f});
    const HOBJECT plough = Add("plough", {0.0f, 0.0f, 60.0f});
    const HOBJECT field = Add("field_a", {0.0f, 0.0f, 70.0f});
    ASSERT_TRUE(tractor && plough && field);
    tractor->hTruck = new strTruck();   // the object frees it when deleted
    // Slot 0 of the grass list and slot 0 of the field states have to describe the same field,
    // because the commands name field_a while the cases below change the state at index 0.
    PlantMgr.m_dwGrass = 1;
    ResetFieldState(&PlantMgr.m_FieldState[0], field);
    std::strcpy(PlantMgr.m_Grass[0].szMeshes[0], "field_a");
    PlantMgr.m_Grass[0].bBought = 1;

    struct Case {
        const char* line;
        // A plain function pointer, so the lambdas can capture nothing and work through globals
        // and the two handles passed in.
        void (*satisfy)(HOBJECT, HOBJECT);   // makes the condition hold (null: holds at once)
        const char* log;                     // a line logged on the way, or null
    };
    // For goto, the gate is 5 away at first and 1 away after the move to x = 4, inside the
    // distance of 2. A missing target does not block the quest: such commands finish in their
    // first frame. Field values and the gate's bRanOnce are not reset between cases, so a later
    // case polling a value that an earlier one raised would hold at once.
    const Case cases[] = {
        {"goto gate -distance 2", [](HOBJECT, HOBJECT) { Player.m_vPosition = {4.0f, 0.0f, 0.0f}; }, nullptr},
        {"goto nowhere", nullptr, "QS: Goto target nowhere NOT found!"},
        {"use gate", [](HOBJECT, HOBJECT) { Engine.FindObjectByName("gate", false, false)->bRanOnce = 1; }, nullptr},
        {"use nowhere", nullptr, nullptr},
        {"exit tractor", [](HOBJECT, HOBJECT) { Player.m_bJazda = 0; }, nullptr},
        {"enter tractor",
         [](HOBJECT t, HOBJECT) {
             Player.m_hObject = t;
             Player.m_bJazda = 1;
         },
         nullptr},
        {"detach tractor",
         [](HOBJECT t, HOBJECT) {
             Player.m_hObject = t;
             Player.m_bJazda = 1;
         },
         nullptr},
        // The hint waits until the HUD's hint box has run out.
        {"info QY01", [](HOBJECT, HOBJECT) { Panel.m_fHintTime = 0.0f; }, nullptr},
        {"wait_object_destroyed plough", [](HOBJECT, HOBJECT p) { Engine.DeleteObject(p); }, nullptr},
        {"wait_end_dialogue", nullptr, nullptr},
        {"fill_grain nowhere", nullptr, "QSFillGrain CANNOT FIND nowhere"},
        {"fill_grain gate", nullptr, "QSFillGrain object NOT hTruck gate"},
        {"mow nowhere", nullptr, "QuestSystem: Field to QSMow NOT FOUND: nowhere"},
        {"plow field_a", [](HOBJECT, HOBJECT) { PlantMgr.m_FieldState[0].fPloughed = 0.9f; }, nullptr},
        {"mow field_a", [](HOBJECT, HOBJECT) { PlantMgr.m_FieldState[0].fCut = 0.9f; },
         "quest znalazl pole field_a, stan skoszenia: 0.000"},
        {"cultivate_at_least 1", [](HOBJECT, HOBJECT) { PlantMgr.m_FieldState[0].fCultivated = 0.85f; }, nullptr},
        {"bale_at_least 2", [](HOBJECT, HOBJECT) { PlantMgr.FieldStatesBlock.iCounters[FIELD_STATE_BALES] = 2; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        plat::RemoveFile("!console.txt");
        Player.m_vPosition = {0.0f, 0.0f, 0.0f};
        // Driving with no vehicle object keeps the vehicle waits unmet at the start: exit needs
        // the player out, while enter and detach need the tractor as the player's object.
        Player.m_bJazda = 1;
        Player.m_hObject = nullptr;
        LoadQuest({c.line, "set done"});
        // "done" is shared by the cases, so it is dropped before the first frame; otherwise the
        // value from the previous case would pass the check.
        GameAI::FreeVariables();
        Frames(1);
        if (c.satisfy) {
            // Not yet: one frame later it still waits.
            Frames(1);
            EXPECT_FALSE(GameAI::IsSet("done"));
            // The plough is looked up anew because one case deletes it, after which the handle
            // taken at the top no longer refers to a live object.
            c.satisfy(tractor, Engine.FindObjectByName("plough", false, false));
            Frames(1);
        }
        EXPECT_TRUE(GameAI::IsSet("done"));
        if (c.log) {
            EXPECT_TRUE(Logged(c.log)) << c.log;
        }
    }

    // The event hooks.
    Engine.FindObjectByName("gate", false, false)->bRanOnce = 0;
    struct Hook {
        const char* line;
        void (*fire)(HOBJECT);
        bool movesOn;
    };
    const Hook hooks[] = {
        {"use tractor", QuestSystem::HandleUse, true},
        {"use gate", QuestSystem::HandleUse, false},
        {"enter tractor", QuestSystem::HandleEnter, true},
        {"exit gate", QuestSystem::HandleExit, true},   // whatever the vehicle
        {"attach tractor", QuestSystem::HandleAttach, true},
        {"detach tractor", QuestSystem::HandleDetach, true},
        {"goto barn", QuestSystem::HandleUse, false},
    };
    for (const Hook& h : hooks) {
        SCOPED_TRACE(h.line);
        LoadQuest({h.line, "set done"});
        GameAI::FreeVariables();
        Player.m_bJazda = 1;
        Player.m_hObject = nullptr;
        Frames(1);
        // No frame follows the hook. A matching hook moves the quest on by itself and runs the
        // chain up to its next wait, so "done" is set by the time it returns.
        h.fire(tractor);
        EXPECT_EQ(GameAI::IsSet("done"), h.movesOn);
    }
    EXPECT_TRUE(Logged("Handle exit tractor"));
    EXPECT_TRUE(Logged("Jest QSExit, odpalam nastepny."));

    // A spill within 10 of the named object, or with the object missing.
    for (const char* line : {"spill barn", "spill nowhere"}) {
        LoadQuest({line, "set done"});
        GameAI::FreeVariables();
        Frames(1);
        // The barn is at x = 100, so this point is 100 away and the later one, at 95, is 5 away.
        // With "nowhere" the first spill already ends the wait.
        const vm::Float3 far{0.0f, 0.0f, 0.0f};
        QuestSystem::HandleSpill(&far);
        const bool missing = std::strstr(line, "nowhere") != nullptr;
        EXPECT_EQ(GameAI::IsSet("done"), missing) << line;
        const vm::Float3 near{95.0f, 0.0f, 0.0f};
        QuestSystem::HandleSpill(&near);
        EXPECT_TRUE(GameAI::IsSet("done")) << line;
    }
}

TEST_F(QuestTest, WarzonesWarnAndFailOutsideAndAreLimited)
{
    LoadQuest({"set_warzone barn -distance 10", "wait 100"});
    Frames(1);
    ASSERT_TRUE(QuestSystem::AnyWarzoneActive());
    EXPECT_EQ(g_QuestSystem.Warzones[0].fRadius, 10.0f);
    Player.m_vPosition = {95.0f, 0.0f, 0.0f};   // inside
    Frames(1);
    EXPECT_FALSE(g_QuestSystem.bWarningShown);
    // Between the radius and the end of the margin the warning is shown but the timer stays at 0.
    Player.m_vPosition = {89.5f, 0.0f, 0.0f};   // in the margin, 10.5 of 10
    Frames(1);
    EXPECT_TRUE(g_QuestSystem.bWarningShown);
    EXPECT_EQ(g_QuestSystem.fOutsideTimer, 0.0f);
    Player.m_vPosition = {0.0f, 0.0f, 0.0f};    // outside: 7 s of 0.25 s frames, then failed
    // 28 frames of 0.25 s give exactly 7.0, which does not fail the mission yet. The limit has to
    // be passed, so the 29th frame does it.
    Frames(28);
    EXPECT_EQ(g_GameState.GameFailed, 0);
    EXPECT_EQ(g_QuestSystem.fOutsideTimer, 7.0f);
    Frames(1);
    EXPECT_EQ(g_GameState.GameFailed, 1);
    EXPECT_TRUE(Logged("Warzone odpala GameFailed"));
    EXPECT_FALSE(QuestSystem::AnyWarzoneActive());

    // Free flight suspends them; the 33rd is refused; a missing object is not taken.
    g_GameState.GameFailed = 0;
    std::vector<std::string> lines(MAX_WARZONES + 1, "set_warzone barn");
    lines.push_back("set_warzone nowhere");
    lines.push_back("wait 100");
    LoadQuest(lines);
    g_Settings.Mucha = 1;
    Frames(20);
    EXPECT_EQ(g_GameState.GameFailed, 0);
    // Twenty frames are 5 s, short of the 7 s that fail a mission, so GameFailed staying 0 would
    // not show the suspension by itself. The timer that never started does.
    EXPECT_EQ(g_QuestSystem.fOutsideTimer, 0.0f);
    EXPECT_TRUE(Logged("MAX_WARZONES exceeded!"));
    EXPECT_TRUE(Logged("Error: SetWarzone NIE znalazlo obiektu nowhere"));
    // unset_warzone drops every one of that object.
    QuestSystem::ParseLine("unset_warzone BARN", 1);
    // ParseLine appends, so the new command is the last in the list. It is executed directly
    // because the chain is held at "wait 100", and its upper-case BARN shows that names match
    // without regard to case.
    QuestCommand* unset = g_QuestSystem.pHead;
    while (unset->next)
        unset = unset->next;
    QuestSystem::Execute(unset);
    EXPECT_FALSE(QuestSystem::AnyWarzoneActive());
}

TEST_F(QuestTest, NothingRunsInFreePlayOrAfterAFailedMission)
{
    LoadQuest({"set ran", "wait 100"});
    // Set before the first frame, so the script has not started when the flag holds it back.
    // Neither this flag nor a failed mission uses the script up: with both cleared, the next frame
    // starts it from the beginning.
    g_GameState.FreePlayFlag = 1;
    Frames(3);
    EXPECT_FALSE(GameAI::IsSet("ran"));
    EXPECT_NE(g_QuestSystem.pHead, nullptr);   // loaded all the same
    g_GameState.FreePlayFlag = 0;
    g_GameState.GameFailed = 1;
    Frames(3);
    EXPECT_FALSE(GameAI::IsSet("ran"));
    g_GameState.GameFailed = 0;
    Frames(1);
    EXPECT_TRUE(GameAI::IsSet("ran"));
}

TEST_F(QuestTest, ASavedSectionRestoresTheCommandByIdAndTheLoadIsRepairedAtFrame30)
{
    LoadQuest({"set a", "wait_for_next_year", "set b", "clean_states", "wait 100"});
    Frames(1);
    ASSERT_EQ(CurrentName(), "wait_for_next_year");
    EXPECT_STREQ(TaskNews::s_News[0], TextMgr.GetText(">NT38"));
    // One call runs from the year wait through "set b" and clean_states to the next wait.
    QuestSystem::Next();   // the calendar's new year
    EXPECT_EQ(CurrentName(), "wait");
    // Slot 5 with the slots before it unused shows that a warzone keeps its index through a save.
    // No frame runs between these writes and the save, since Update could change the timer and the
    // zones.
    g_QuestSystem.Warzones[5] = strWarzone{1, "barn", 12.0f};
    g_QuestSystem.fWaitTimer = 42.0f;
    g_QuestSystem.bFailOnShot = true;

    std::snprintf(g_QuestSystem.szBoughtCombineName, QUEST_MACHINE_NAME, "%s", "Harvey");
    std::snprintf(g_QuestSystem.szBoughtTractorName, QUEST_MACHINE_NAME, "%s", "Tom");

    // Through a whole saved game: the section and its names file.
    UserFolder user;
    ASSERT_TRUE(SaveMgr.Save());
    // Each name is stored as a 4-byte length, low byte first, and its characters without a
    // terminator: 4 + 6 + 4 + 3 = 17 bytes. The length is given to the string because the literal
    // contains zero bytes.
    EXPECT_EQ(testsupport::ReadWholeFile(user.Path() + "/save/save00.sav.nms"),
              std::string("\x06\0\0\0Harvey\x03\0\0\0Tom", 17));
    QuestSystem::FreeScript();
    g_QuestSystem = strQuestSystem{};
    // The script is loaded again before the saved game, because the current command is restored by
    // looking up its id in the list. Counting from 0, "wait 100" is the fifth line and has id 4.
    LoadQuest({"set a", "wait_for_next_year", "set b", "clean_states", "wait 100"});
    SaveMgr.Load();
    EXPECT_TRUE(Logged("Saved game loaded."));
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(CurrentName(), "wait");
    EXPECT_EQ(Current()->id, 4);
    EXPECT_TRUE(g_QuestSystem.bActive);
    EXPECT_EQ(g_QuestSystem.fWaitTimer, 42.0f);
    EXPECT_TRUE(g_QuestSystem.bFailOnShot);
    EXPECT_STREQ(g_QuestSystem.Warzones[5].szName, "barn");
    EXPECT_STREQ(g_QuestSystem.szBoughtCombineName, "Harvey");
    EXPECT_STREQ(g_QuestSystem.szBoughtTractorName, "Tom");

    // An id that no command has: none is current.
    LoadQuest({"set a"});
    SaveMgr.Load();
    EXPECT_EQ(Current(), nullptr);

    // After a load the quest waits for 35 frames and repairs at frame 30: a
    // current clean_states goes back to the wait_for_next_year before it.
    LoadQuest({"set a", "wait_for_next_year", "set b", "clean_states", "wait 100"});
    // Builds by hand the state to be repaired: a running quest whose current command is
    // clean_states.
    g_QuestSystem.bActive = true;
    for (QuestCommand* c = g_QuestSystem.pHead; c; c = c->next)
        if (c->command == QC_CLEAN_STATES)
            g_QuestSystem.pCurrent = c;
    SaveMgr.m_bWorldFromSave = 1;
    MainGame.m_StartupFrames = 25;   // the load set it to 9
    // Empties the news so that the entry checked below can only come from the repair.
    TaskNews::Reset();
    for (uint32_t frame = 1; frame <= 34; ++frame) {
        SaveMgr.m_FramesSinceLoad = frame;
        Frames(1);
    }
    EXPECT_EQ(CurrentName(), "wait_for_next_year");
    EXPECT_EQ(HintText(), std::string(TextMgr.GetText(">MP45")) + " " + TextMgr.GetText(">NT38"));
    EXPECT_STREQ(TaskNews::s_News[0], TextMgr.GetText(">NT38"));
    // The year wait is current again but has not ended, so the "set b" after it has not run.
    EXPECT_FALSE(GameAI::IsSet("b"));
}

TEST_F(QuestTest, TheConsoleMovesTheQuestOnAndReportsIt)
{
    LoadQuest({"goto barn", "set after_goto", "use gate"});
    Frames(1);
    plat::RemoveFile("!console.txt");
    ConsoleQuestReport();
    EXPECT_TRUE(Logged("Active QS: goto barn"));
    // Moves on although the goto is unmet, with the player still 100 from the barn. The set behind
    // it runs in the same call.
    ConsoleNextQuest();
    EXPECT_TRUE(GameAI::IsSet("after_goto"));
    EXPECT_EQ(CurrentName(), "use");

    // start_world asks the game object for the world and stops the run; a
    // name too long for the engine's field is refused.
    LoadQuest({"start_world worlds\\other.w", "set never"});
    Frames(1);
    EXPECT_STREQ(Engine.m_WorldToStart, "worlds\\other.w");
    EXPECT_EQ(MainGame.m_bWorldStartRequested, 1);
    EXPECT_FALSE(GameAI::IsSet("never"));
    // SetUp does not reset these two fields, so the request is cleared here to keep it from
    // reaching later tests.
    Engine.m_WorldToStart[0] = 0;
    MainGame.m_bWorldStartRequested = 0;

    // An award beyond the money's range is held to it.
    LoadQuest({"award 1e30", "award 5"});
    Frames(1);
    // The second award is added to a balance already at the limit, so this also shows that the sum
    // does not wrap to a negative amount.
    EXPECT_EQ(g_GameState.Money, INT32_MAX);
}

} // namespace
