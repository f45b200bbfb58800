// World scripts: the variables (names, types, reports), the AI-script reader
// (levels, actions, step keywords and their values), the per-frame run of the
// selected level's actions and the scripts' object commands.
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "tests/TestSupport.h"
#include "world/GameAI.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Feeds small scripts to the AI-script reader and checks what it stores and what running it does.
// LoadScript writes the lines to a file, has it read, names the current world and selects that
// world's level; RunFrames or ActivateAIAction then runs the steps. Results are read back from the
// variables, the stored steps, engine and object fields and the log files. Variables and levels
// are separate global lists, so the fixture frees both around each test, and tests that loop over
// scripts free them between passes.
constexpr float FRAME_TIME = 0.125f;   // exact in binary: counters add up without drift
// Overwritten by each LoadScript call and removed in TearDown.
constexpr const char* SCRIPT = "ai_test_script.txt";

std::string StartFile(const char* name) { return testsupport::ReadWholeFile(plat::NativePath(name)); }

using testsupport::Logged;

class GameAITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests look for lines in the log and compare the whole of "!variables.txt", so both
        // must start out absent.
        plat::RemoveFile("!console.txt");
        plat::RemoveFile("!variables.txt");
        g_Settings = strEngineSettings{};
        GameAI::FreeVariables();
        GameAI::FreeLevels();
        GameAI::SetActive(true);
        Engine.m_FrameTime = FRAME_TIME;
        // Past the start-up frames in which Update runs no script, so a test's first frame already
        // counts.
        MainGame.m_StartupFrames = 30;
        Player.m_iForcedCrouchFrames = 0;
        m_SavedCamera = g_Camera.vPosition;
        // From the origin, a distance to the camera is simply the length of an object's position:
        // one at x = 500 is 500 away.
        g_Camera.vPosition = {0.0f, 0.0f, 0.0f};
    }
    void TearDown() override
    {
        GameAI::FreeVariables();
        GameAI::FreeLevels();
        GameAI::SetActive(false);
        // Objects added by a test belong to the global engine and would still be found by name in
        // the next one.
        Engine.DeleteAllObjects();
        Engine.m_CurrentWorld[0] = 0;
        Engine.m_WorldToStart[0] = 0;
        g_Settings = strEngineSettings{};
        MainGame.m_StartupFrames = 0;
        plat::RemoveFile(SCRIPT);
        g_Camera.vPosition = m_SavedCamera;
    }

    // Reads the script text (lines joined with CR LF) and selects the level
    // of the world named.
    static void LoadScript(const std::vector<std::string>& lines, const char* world = "worlds\\ai.w")
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        testsupport::WriteWholeFile(plat::NativePath(SCRIPT), text);
        // A failed ASSERT leaves this helper, not the test that called it. The level is then not
        // selected, which is why callers check SelectedLevel for null before using it.
        ASSERT_TRUE(GameAI::ReadScript(SCRIPT));
        // Must come before SelectLevel, which looks for the level named like the current world.
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", world);
        GameAI::SelectLevel();
    }
    static void RunFrames(int frames)
    {
        // Steps the scripts alone, without the rest of the game's frame.
        for (int i = 0; i < frames; ++i)
            GameAI::Update();
    }
    // Adds a light under the given name, cut to the object's name field. The result may be null,
    // so a test that uses the object's fields has to check it first. Being a light also matters to
    // the animation test, which needs an object that is not a skinmesh.
    static HOBJECT AddNamed(const char* name, vm::Float3 position = {0.0f, 0.0f, 0.0f})
    {
        strObjectParams params;
        params.ObjectType = OBJECT_LIGHT;
        params.vPosition = position;
        HOBJECT object = Engine.AddObject(&params);
        if (object)
            std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        return object;
    }

    vm::Float3 m_SavedCamera{};
};

TEST_F(GameAITest, VariablesAreFoundByExactFirstLetterAndCaseFoldedRest)
{
    GameAI::Set("Barn", nullptr);
    EXPECT_TRUE(GameAI::IsSet("Barn"));
    EXPECT_TRUE(GameAI::IsSet("BARN"));        // later letters fold
    EXPECT_FALSE(GameAI::IsSet("barn"));       // the first letter does not
    // "Barn" and "barn" now exist side by side, so unsetting one must leave the other set.
    GameAI::Set("barn", nullptr);
    GameAI::Unset("Barn", nullptr);
    EXPECT_TRUE(GameAI::IsSet("barn"));
    EXPECT_FALSE(GameAI::IsSet("Barn"));

    // Unsetting a name that names no variable creates it, unset.
    EXPECT_EQ(GameAI::FindVariable("ghost"), nullptr);
    GameAI::Unset("ghost", nullptr);
    ASSERT_NE(GameAI::FindVariable("ghost"), nullptr);
    EXPECT_FALSE(GameAI::TestVariable("ghost"));
    // A variable made by name alone, without a declaration in a script, is a bool.
    EXPECT_EQ(GameAI::FindVariable("ghost")->type, VARIABLE_BOOL);

    // "Crouch" crouches the player and makes no variable; unusable names do nothing.
    GameAI::Set("Crouch", nullptr);
    // SetUp put this at 0, so the 3 comes from the one Set call.
    EXPECT_EQ(Player.m_iForcedCrouchFrames, 3);
    EXPECT_EQ(GameAI::FindVariable("Crouch"), nullptr);
    // The cast gives the list a single element type; a bare nullptr beside the string literals
    // would not compile.
    for (const char* name : {"", " lead", static_cast<const char*>(nullptr)}) {
        GameAI::Set(name, nullptr);
        GameAI::Unset(name, nullptr);
        EXPECT_FALSE(GameAI::IsSet(name));
    }
    EXPECT_FALSE(GameAI::IsVariableSet(nullptr));

    // A name longer than the field is cut to it, and found by its cut form.
    const std::string longName(100, 'v');
    GameAI::Set(longName.c_str(), nullptr);
    // One character of the field goes to the terminating zero, so AI_NAME_CHARS - 1 letters of the
    // name remain.
    EXPECT_TRUE(GameAI::IsSet(longName.substr(0, AI_NAME_CHARS - 1).c_str()));
}

TEST_F(GameAITest, SetAndUnsetByTypeAndTheirReports)
{
    // No "level" line comes first: declarations make variables outside any level.
    LoadScript({"counter clock", "int score", "bool gate"});
    const HOBJECT bell = AddNamed("bell");
    strVariable* clock = GameAI::FindVariable("clock");
    strVariable* score = GameAI::FindVariable("score");
    ASSERT_TRUE(clock && score && GameAI::FindVariable("gate"));
    // Values other than zero, so that the zeros checked below can only come from Set.
    clock->counter = 4.0f;
    score->value = 7;
    // On a counter Set means restart: the count goes to 0 and the set flag stays off. An int is
    // zeroed in the same way, and the object passed is kept as the setter.
    GameAI::Set("clock", bell);
    GameAI::Set("score", nullptr);
    EXPECT_EQ(clock->counter, 0.0f);
    EXPECT_FALSE(clock->set);
    EXPECT_EQ(score->value, 0);
    EXPECT_EQ(clock->setter, bell);

    // The earlier Set calls ran with these switches off and left nothing in "!variables.txt", as
    // the full comparison below shows.
    g_Settings.Debug = 1;
    g_Settings.RaportVariables = 1;
    GameAI::Set("gate", bell);
    GameAI::Unset("gate", nullptr);
    // This name has its own wording in the log, with a capital SET, but gets the ordinary line in
    // "!variables.txt".
    GameAI::Set("wymus_muzyke", bell);
    EXPECT_TRUE(Logged("zmienna gate set by bell"));
    EXPECT_TRUE(Logged("zmienna gate unset!"));
    EXPECT_TRUE(Logged("wymus_muzyke SET by bell"));
    // The unset line here lacks the exclamation mark that the log's line has.
    EXPECT_EQ(StartFile("!variables.txt"),
              "zmienna gate set by bell\nzmienna gate unset\nzmienna wymus_muzyke set by bell\n");

    // World leave keeps the nodes but clears their values; a load frees them.
    GameAI::Set("gate", bell);
    // Pointers from FindVariable stay valid across this call, since the nodes are kept; after
    // FreeVariables they must not be used.
    GameAI::ResetVariables();
    ASSERT_NE(GameAI::FindVariable("gate"), nullptr);
    EXPECT_FALSE(GameAI::IsSet("gate"));
    EXPECT_EQ(GameAI::FindVariable("gate")->setter, nullptr);
    GameAI::FreeVariables();
    EXPECT_EQ(GameAI::FirstVariable(), nullptr);
}

TEST_F(GameAITest, ThePastFullNameCacheStillFindsEveryVariable)
{
    // All 300 variables exist before the first lookup, and all share one first letter, so each
    // must be told apart by the rest of its name.
    for (int i = 0; i < 300; ++i)
        GameAI::Set(("v" + std::to_string(i)).c_str(), nullptr);
    for (int i = 0; i < 300; ++i) {
        EXPECT_TRUE(GameAI::IsSet(("v" + std::to_string(i)).c_str())) << i;
        // The capital differs in the first letter, which does not fold, so even a name just looked
        // up must not answer for it.
        EXPECT_FALSE(GameAI::IsSet(("V" + std::to_string(i)).c_str())) << i;
    }
}

TEST_F(GameAITest, StepKeywordsAndTheirValues)
{
    // One script line and the fields expected of the step it becomes.
    struct Case {
        const char* line;
        EAIStep kind;
        float number;
        const char* text;
        const char* word2;
        const char* word3;
    };
    // Keywords ignore case and have spellings with and without underscores. Conditions keep the
    // rest of the line as one text, inner blanks included ("barn door"), after taking their number
    // from the front. Commands on several objects split it into words instead: "attach_object hat
    // cow head" fills text, word2 and word3. "inc score" has no number and gets 1, "rocket a b 7"
    // takes its number from the end, and "setallfaza 2" keeps the 2 as text with number 0. "print"
    // loses the outer blanks but not the inner ones.
    const Case cases[] = {
        {"if  gate open", EAIStep::IfSet, 0.0f, "gate open", "", ""},
        {"IF_SET gate", EAIStep::IfSet, 0.0f, "gate", "", ""},
        {"ifnot gate", EAIStep::IfNotSet, 0.0f, "gate", "", ""},
        {"if_not gate", EAIStep::IfNotSet, 0.0f, "gate", "", ""},
        {"if_not_set gate", EAIStep::IfNotSet, 0.0f, "gate", "", ""},
        {"if_mesh_blizej_niz 12.5 barn door", EAIStep::IfMeshNearer, 12.5f, "barn door", "", ""},
        {"ifmeshdalejniz 3 barn", EAIStep::IfMeshFarther, 3.0f, "barn", "", ""},
        {"if_licznik_wiekszy_niz 5 clock", EAIStep::IfCounterGreater, 5.0f, "clock", "", ""},
        {"iflicznikmniejszyniz 2 clock", EAIStep::IfCounterLess, 2.0f, "clock", "", ""},
        {"if_int_greater 4 score", EAIStep::IfIntGreater, 4.0f, "score", "", ""},
        {"if_gracz_blizej_niz 9 home", EAIStep::IfPlayerNearer, 9.0f, "home", "", ""},
        {"if_hostile_blizej_niz 9 home", EAIStep::IfHostileNearer, 9.0f, "home", "", ""},
        {"iflostprimaryweapon", EAIStep::IfLostPrimaryWeapon, 0.0f, "", "", ""},
        {"inc score", EAIStep::Inc, 1.0f, "score", "", ""},
        {"dec 3 score", EAIStep::Dec, 3.0f, "score", "", ""},
        {"set_anim_loop cow walk", EAIStep::SetAnimLoop, 0.0f, "cow", "walk", ""},
        {"attach_object hat cow head", EAIStep::AttachObject, 0.0f, "hat", "cow", "head"},
        {"rocket a b 7", EAIStep::Rocket, 7.0f, "a", "b", ""},
        {"startlevel worlds\\alps.w", EAIStep::StartWorld, 0.0f, "worlds\\alps.w", "", ""},
        {"start_level worlds\\alps.w", EAIStep::StartWorld, 0.0f, "worlds\\alps.w", "", ""},
        {"hostile_attack x", EAIStep::HostileAttack, 0.0f, "x", "", ""},
        {"tnijitems", EAIStep::TnijItems, 0.0f, "", "", ""},
        {"setallfaza 2", EAIStep::SetAllFaza, 0.0f, "2", "", ""},
        {"kill_them_all", EAIStep::KillEmAll, 0.0f, "", "", ""},
        {"delete_them_all", EAIStep::DeleteEmAll, 0.0f, "", "", ""},
        {"print  Hello   there  ", EAIStep::Print, 0.0f, "Hello   there", "", ""},
    };
    for (const Case& c : cases) {
        // With no levels left over, the one selected below can only come from this case's line.
        GameAI::FreeLevels();
        LoadScript({"level worlds\\ai.w", "action a", c.line});
        const strAILevel* level = GameAI::SelectedLevel();
        ASSERT_NE(level, nullptr) << c.line;
        // The script has one action with one line, so the first step is the one under test.
        const strAIAction* step = level->pSteps;
        ASSERT_NE(step, nullptr) << c.line;
        EXPECT_STREQ(step->name, "a");
        EXPECT_EQ(step->kind, c.kind) << c.line;
        EXPECT_EQ(step->number, c.number) << c.line;
        EXPECT_STREQ(step->text, c.text) << c.line;
        EXPECT_STREQ(step->word2, c.word2) << c.line;
        EXPECT_STREQ(step->word3, c.word3) << c.line;
    }
}

TEST_F(GameAITest, LevelsSettingsAndSelection)
{
    // Longer than the engine's field for the second world text, yet kept whole in the level
    // itself.
    const std::string longText(300, 'd');
    // The world is asked for in lower case and still finds "Worlds\\AI.w", so level names match
    // without regard to case. The twin actions stand in the other level, which is not selected, to
    // show that the report covers it as well.
    LoadScript({"level worlds\\other.w", "action_once twin", "set a", "action_once twin", "set b",
                "level Worlds\\AI.w", "level_d " + longText, "no_clip", "Light_Power_Multiplier 1.5",
                "Mnoznik_Widzenia_Postaci 2", "map maps\\ai.dds", "editor_action tool", "set c", "action x",
                "na_edytor"},
               "worlds\\ai.w");
    const strAILevel* level = GameAI::SelectedLevel();
    ASSERT_NE(level, nullptr);
    EXPECT_STREQ(level->name, "Worlds\\AI.w");
    EXPECT_EQ(level->levelD, longText);
    // The script names no loading screen, so this is the default.
    EXPECT_STREQ(level->loadingScreen, "misc\\loading\\loading1.bmp");
    EXPECT_STREQ(level->map, "maps\\ai.dds");
    EXPECT_EQ(level->bNoClip, 1);
    EXPECT_EQ(level->bRain, 0);
    // The sight multiplier comes from "Mnoznik_Widzenia_Postaci 2" and is kept in the level, while
    // the light multiplier is passed on to the settings.
    EXPECT_EQ(level->fCharacterSight, 2.0f);
    // The level gives "runworld", the second world text and the light multiplier.
    EXPECT_STREQ(g_Settings.runworld, "Worlds\\AI.w");
    EXPECT_EQ(std::string(Engine.m_SecondWorld), longText.substr(0, sizeof(Engine.m_SecondWorld) - 1));
    EXPECT_EQ(g_Settings.LightPowerMultiplier, 1.5f);
    // Every level's twin once-actions are reported.
    EXPECT_TRUE(Logged("Swiat: worlds\\other.w"));
    EXPECT_TRUE(Logged("Porownuje twin z twin"));
    EXPECT_TRUE(Logged(" *** Identyczne!"));
    // Editor-only actions never run.
    GameAI::Update();
    // The scripts are active and past their first frames here, so "c" stays unset because its
    // action is an editor one.
    EXPECT_FALSE(GameAI::IsSet("c"));

    // No level for a world the scripts do not name.
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", "worlds\\none.w");
    GameAI::SelectLevel();
    // A selection that finds nothing drops the earlier level instead of keeping it.
    EXPECT_EQ(GameAI::SelectedLevel(), nullptr);
}

TEST_F(GameAITest, AnActionWithAFailingConditionNeverRunsItsCommands)
{
    const HOBJECT far = AddNamed("far_barn", {500.0f, 0.0f, 0.0f});
    ASSERT_NE(far, nullptr);
    // The barn is 500 away: not nearer than 100, and not farther than 600. An object that does not
    // exist is not near either, and a missing int is not greater than 2. The conditions on hits,
    // actions and being seen fail because nothing in this test brings them about.
    const char* failing[] = {"ifaction x",       "ifplayerseenby x",  "ifplayerhas x",
                             "ifactionhostile",  "ifseenbyhostile",   "ifhostileblizejniz 5 x",
                             "if_set missing",   "if_hit far_barn",   "ifmeshblizejniz 100 far_barn",
                             "ifmeshdalejniz 600 far_barn", "ifmeshblizejniz 100 no_such_object",
                             "if_int_greater 2 missing"};
    for (const char* condition : failing) {
        GameAI::FreeLevels();
        // "before" stands ahead of the condition, so finding it set proves the action did run and
        // stopped at the condition.
        LoadScript({"level worlds\\ai.w", "action a", "set before", condition, "set after"});
        // Several frames, so that a condition which lets the action through only later is caught
        // too.
        RunFrames(3);
        EXPECT_TRUE(GameAI::IsSet("before")) << condition;
        EXPECT_FALSE(GameAI::IsSet("after")) << condition;
        // Freeing the levels leaves the variables alone; without this, "before" and "after" would
        // carry over into the next pass.
        GameAI::FreeVariables();
    }
    // Conditions that pass: a near mesh, a zero n, a distance of 1 or less,
    // a missing counter variable.
    const char* passing[] = {"ifmeshdalejniz 100 far_barn", "if_int_greater 0 missing", "ifhostileblizejniz 1 x",
                             "if_counter_greater 5 missing", "ifalive someone", "if_objective_completed o"};
    for (const char* condition : passing) {
        GameAI::FreeLevels();
        LoadScript({"level worlds\\ai.w", "action a", condition, "set after"});
        RunFrames(1);
        EXPECT_TRUE(GameAI::IsSet("after")) << condition;
        GameAI::FreeVariables();
    }
}

TEST_F(GameAITest, CountersIntsAndOnceActions)
{
    // The running order is "scored", "later", "start", the reverse of the script. In frame 1
    // "scored" still sees 0, then "start" adds 2; in frame 2 it finds 2 > 1 and sets its variable.
    LoadScript({"level worlds\\ai.w", "counter clock", "int score", "action_once start", "set clock", "inc 2 score",
                "action later", "if_counter_greater 5 clock", "set five_seconds", "action scored",
                "if_int_greater 1 score", "set scored"});
    // The newest action runs first: "scored" sees the increment a frame later.
    RunFrames(1);
    strVariable* score = GameAI::FindVariable("score");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->value, 2);
    EXPECT_FALSE(GameAI::IsSet("scored"));
    RunFrames(1);
    EXPECT_TRUE(GameAI::IsSet("scored"));
    // The counter counts from its set in the first frame: at frame 41 it
    // holds 40 x 0.125 = 5 s, not more; at frame 42 it is past 5 s.
    RunFrames(39);
    // Frames so far are 1 + 1 + 39 = 41. The sum is exactly 5, and "greater" is strict, so the
    // condition still fails; a frame time with rounding error could tip it either way.
    EXPECT_FALSE(GameAI::IsSet("five_seconds"));
    RunFrames(1);
    EXPECT_TRUE(GameAI::IsSet("five_seconds"));
    // The once-action ran once: its increment happened once, and stays done
    // even when the world's variables are reset.
    EXPECT_EQ(score->value, 2);
    GameAI::ResetVariables();
    RunFrames(5);
    // Had the once-action run again after the reset, this would be 2. The pointer is still good
    // because the reset keeps the nodes.
    EXPECT_EQ(score->value, 0);
}

TEST_F(GameAITest, NothingRunsBeforeFrame15OrWhileInactive)
{
    LoadScript({"level worlds\\ai.w", "action a", "set ran"});
    // The last count at which Update must do nothing.
    MainGame.m_StartupFrames = 14;
    GameAI::Update();
    // Back past the limit, so the inactive flag alone holds back the second update.
    MainGame.m_StartupFrames = 30;
    GameAI::SetActive(false);
    GameAI::Update();
    // One check serves both updates, since nothing in between would have unset "ran".
    EXPECT_FALSE(GameAI::IsSet("ran"));
    // PreloadSounds makes the scripts inactive until the 21st frame.
    GameAI::SetActive(true);
    GameAI::PreloadSounds();
    EXPECT_FALSE(GameAI::s_bActive);
}

TEST_F(GameAITest, CommandsOnObjectsWorldsAndActionsByName)
{
    const HOBJECT shed = AddNamed("shed");
    ASSERT_NE(shed, nullptr);
    // A flag value that can be recognised again: deactivating replaces it with 128, so activating
    // has to bring back a stored 13.
    shed->dwFlags = 13;
    shed->bVisible = 1;
    // 7 + 140 + 2 = 149 characters, more than a world name to start may have.
    const std::string tooLong = "worlds\\" + std::string(140, 'w') + ".w";
    // Editor actions do not run by themselves, so each group of commands waits until
    // ActivateAIAction names it.
    LoadScript({"level worlds\\ai.w", "editor_action hide", "deactivate shed", "deactivate missing_object",
                "editor_action show", "activate shed", "editor_action go", "start_world worlds\\land.w",
                "set after_start", "editor_action far", "start_world " + tooLong, "editor_action say",
                "print Hello from the yard", "editor_action anim", "set_anim shed walk", "set_anim nothing walk"});

    // Running by name has its own limit: 11 is refused and 12 accepted, though Update would still
    // do nothing at 12.
    MainGame.m_StartupFrames = 11;
    ActivateAIAction("HIDE");   // too early: nothing
    EXPECT_EQ(shed->bAIDeactivated, 0);
    MainGame.m_StartupFrames = 12;
    // The script writes "hide"; action names are matched without regard to case.
    ActivateAIAction("HIDE");
    EXPECT_EQ(shed->bAIDeactivated, 1);
    EXPECT_EQ(shed->dwFlags, 128u);
    EXPECT_EQ(shed->bVisible, 0);
    EXPECT_TRUE(Logged("GameAI.Deactivate can't find object missing_object"));
    ActivateAIAction("show");
    EXPECT_EQ(shed->bAIDeactivated, 0);
    EXPECT_EQ(shed->dwFlags, 13u);
    EXPECT_EQ(shed->bVisible, 1);

    ActivateAIAction("go");
    EXPECT_STREQ(Engine.m_WorldToStart, "worlds\\land.w");
    EXPECT_FALSE(GameAI::IsSet("after_start"));   // the run ends at the world start
    // Emptied so that the next check can tell a refused name from one left by "go".
    Engine.m_WorldToStart[0] = 0;
    ActivateAIAction("far");
    // A name that is too long is refused whole, not cut to fit.
    EXPECT_STREQ(Engine.m_WorldToStart, "");
    EXPECT_TRUE(Logged("World name too long to start: " + tooLong));

    ActivateAIAction("say");
    EXPECT_TRUE(Logged("Hello from the yard"));
    ActivateAIAction("anim");
    EXPECT_TRUE(Logged("Object to set anim shed is NOT a skinmesh!"));
    // This line comes from the second command, so the refusal for the shed did not end the run.
    EXPECT_TRUE(Logged("Object to set anim nothing NOT found!"));
}

TEST_F(GameAITest, TheSampleScriptOfTheFarmYard)
{
    // Reads the game's own script files instead of a text written by the test.
    GameAI::ReadScripts();
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", "worlds\\land.w");
    GameAI::SelectLevel();
    ASSERT_NE(GameAI::SelectedLevel(), nullptr);
    // Indexed by variable type, one count for each of the three types checked below.
    int types[3] = {};
    for (const strVariable* v = GameAI::FirstVariable(); v; v = v->next)
        ++types[v->type];
    EXPECT_GT(types[VARIABLE_BOOL], 0);
    EXPECT_GT(types[VARIABLE_COUNTER], 0);
    EXPECT_GT(types[VARIABLE_INT], 0);
    // More than one frame, because an action waiting on a variable set later in the same frame
    // sees it in the next.
    RunFrames(3);
    EXPECT_TRUE(GameAI::IsSet("yard_open"));
    EXPECT_TRUE(GameAI::IsSet("yard_greeted"));
    EXPECT_TRUE(Logged("The farm yard is open."));
}

} // namespace
