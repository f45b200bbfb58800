// The numbers the world, quest, script, dialogue and game-object units are
// built on, one table per unit, each expected value written out by hand from
// the rules those units follow: the defaults a world-file record starts from
// and the line length of the world reader; the game object's debug texts and
// its join of a "+connect" server; the quest command table in its order, the
// options' defaults, hide and unhide with a vehicle's parts and the flag
// commands; the thresholds of the quest's waits, hooks, warzones and its
// overlay; the world scripts' start frame, condition limits and level
// defaults; and the dialogue sequences of the numbered worlds.
#include "core/app/App.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/ObjectBlocks.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"
#include "physics/vehicles/Truck.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/TestSupport.h"
#include "tests/multiplayer/GameServerDetails.h"
#include "ui/Menu.h"
#include "ui/TaskNews.h"
#include "world/Dialogs.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/QuestSystem.h"
#include "world/SaveMgr.h"
#include "world/WorldMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool Logged(const std::string& line) { return testsupport::Logged(line); }

HOBJECT AddLight(const char* name, vm::Float3 position = {0.0f, 0.0f, 0.0f})
{
    strObjectParams params;
    params.ObjectType = OBJECT_LIGHT;
    params.vPosition = position;
    HOBJECT object = Engine.AddObject(&params);
    if (object)
        std::snprintf(object->szName, sizeof(object->szName), "%s", name);
    return object;
}

// Texts drawn through DrawScreenText while a recorder is installed.
struct strDrawnText {
    std::string text;
    uint32_t argb;
    float x, y, size;
    bool centre, right;
};
std::vector<strDrawnText> s_Drawn;
void RecordText(const char* text, uint32_t argb, float x, float y, float size, bool centre, bool right)
{
    s_Drawn.push_back({text, argb, x, y, size, centre, right});
}
const strDrawnText* Drawn(const std::string& text)
{
    for (const strDrawnText& d : s_Drawn)
        if (d.text == text)
            return &d;
    return nullptr;
}

// ---- World file --------------------------------------------------------------

class WorldFileValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::RemoveFile("!console.txt");
        Engine.DeleteAllObjects();
        fs::create_directories(plat::NativePath("worlds"));
    }
    void TearDown() override
    {
        Engine.DeleteAllObjects();
        plat::RemoveFile(m_Path.c_str());
    }
    // Writes the text with CR LF line ends and reads it.
    bool Load(const std::string& text)
    {
        std::string bytes;
        for (char c : text)
            bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
        testsupport::WriteWholeFile(plat::NativePath(m_Path.c_str()), bytes);
        return WorldMgr.LoadWorld(m_Path.c_str());
    }
    static HOBJECT First(uint8_t type)
    {
        strSlotRange range;
        if (!GetObjectSlotRange(type, &range))
            return nullptr;
        for (int32_t i = range.first; i < range.end; ++i)
            if (Engine.m_hObjects[i].bActive)
                return &Engine.m_hObjects[i];
        return nullptr;
    }

    std::string m_Path = "worlds\\values_test.w";

private:
    ScopedStandInMeshes m_Meshes;
};

TEST_F(WorldFileValues, RecordDefaultsAndTheLineLength)
{
    struct Row {
        std::string text;
        std::function<void()> check;
    };
    const Row rows[] = {
        // A physics keyword starts from body kind 0, mass 8.0, not important
        // 0, friction 1.0 and no prefab file.
        {"mesh models\\box.x\nrigid_body_physics_not_important 0\n",
         [] {
             const HOBJECT o = First(OBJECT_MESH);
             ASSERT_NE(o, nullptr);
             ASSERT_NE(o->pPhysics, nullptr);
             EXPECT_EQ(o->pPhysics->iBodyKind, 0);
             EXPECT_EQ(o->pPhysics->fMass, 8.0f);
             EXPECT_EQ(o->pPhysics->bNotImportant, 0);
             EXPECT_EQ(o->pPhysics->fFriction, 1.0f);
             EXPECT_STREQ(o->pPhysics->szPrefab, "");
         }},
        // A fence keyword starts from the road record's defaults: fences
        // unused with their flags 1, floats 5, 5 and 0, 0, no road with flag
        // 0, texture "ter_road001.tga", floats 8, 6, 4, 8.
        {"mesh models\\box.x\nplotek_prefab 0 0 a.x\n",
         [] {
             const HOBJECT o = First(OBJECT_MESH);
             ASSERT_NE(o, nullptr);
             ASSERT_NE(o->pRoadParams, nullptr);
             const strRoadParams& r = *o->pRoadParams;
             EXPECT_EQ(r.bLeftFence, 0);
             EXPECT_EQ(r.bLeftFlag, 1);
             EXPECT_EQ(r.bRightFence, 0);
             EXPECT_EQ(r.bRightFlag, 1);
             EXPECT_EQ(r.fFence[0], 5.0f);
             EXPECT_EQ(r.fFence[1], 5.0f);
             EXPECT_EQ(r.fFence2[0], 0.0f);
             EXPECT_EQ(r.fFence2[1], 0.0f);
             EXPECT_EQ(r.bRoad, 0);
             EXPECT_EQ(r.bRoadFlag, 0);
             EXPECT_STREQ(r.szRoadTexture, "ter_road001.tga");
             EXPECT_EQ(r.fRoad[0], 8.0f);
             EXPECT_EQ(r.fRoad[1], 6.0f);
             EXPECT_EQ(r.fRoad[2], 4.0f);
             EXPECT_EQ(r.fRoad[3], 8.0f);
             EXPECT_STREQ(r.szLeftParts[0], "a.x");
         }},
        // A line holds 2,999 characters: the 3,000th starts the next line
        // ("q" is the 2,999th, so a shorter line would read "qlight").
        {"zzz" + std::string(2995, ' ') + "q" + "light\n",
         [] { EXPECT_NE(First(OBJECT_LIGHT), nullptr); }},
        // "invisible_in_game" clears flag bit 0x1 and sets extra flag 0x20000.
        {"mesh models\\box.x\nflags 5\ninvisible_in_game 1\n",
         [] {
             const HOBJECT o = First(OBJECT_MESH);
             ASSERT_NE(o, nullptr);
             EXPECT_EQ(o->dwFlags, 4u);
             EXPECT_EQ(o->dwExtraFlags & 0x20000u, 0x20000u);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 60));
        SetUp();
        ASSERT_TRUE(Load(row.text));
        row.check();
        TearDown();
    }
}

// ---- The game object -----------------------------------------------------------

class GameObjectValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::RemoveFile("!console.txt");
        m_Saved = g_Settings;
        s_Drawn.clear();
        g_fConnectTimer = 0.0f;
        g_bConnectListAsked = true;   // past the join's first frame
        Engine.m_FrameTime = 0.02f;
        // The version text's key, added to the language file for the test.
        m_Keys = testsupport::ReadWholeFile(KeyFile());
        testsupport::WriteWholeFile(KeyFile(), m_Keys + ">MV24 = Version 1.0.7\r\n");
        TextMgr.LoadLanguage(TextMgr.SelectedLanguage());
    }
    void TearDown() override
    {
        testsupport::WriteWholeFile(KeyFile(), m_Keys);
        TextMgr.LoadLanguage(TextMgr.SelectedLanguage());
        SetScreenTextHook(nullptr);
        g_Settings = m_Saved;
        Menu.DeleteGameServers();
        Multi.m_bMultiOn = 0;
        g_pServerToConnect = nullptr;
        g_bPendingConnect = false;
        Engine.m_WorldToStart[0] = 0;
        Engine.m_bQuit = 0;
        Engine.m_bExitText = 0;
        MainGame.m_bInitialised = 0;
        MainGame.m_StartupFrames = 0;
        g_GameState = strGameState{};
    }
    static std::string KeyFile() { return plat::NativePath("scripts\\lockit\\text_keys.txt"); }

    strEngineSettings m_Saved;
    std::string m_Keys;
};

TEST_F(GameObjectValues, DebugTextsAndTheJoinOfAServer)
{
    // The debug texts, in the 1024 x 768 frame scaled to a 2048 x 1536 screen.
    g_Settings.UIScaleX = 2.0f;
    g_Settings.UIScaleY = 2.0f;
    g_Settings.DrawFPS = 1;
    g_Settings.ReservedVideoFlag = 1;
    g_Settings.DrawCameraCoordinates = 1;
    MainGame.m_bInitialised = 1;
    MainGame.m_bWorldStartRequested = 0;
    MainGame.m_StartupFrames = 30;
    Engine.m_AverageRate = 42.7f;
    SetScreenTextHook(RecordText);
    MainGame.Render();
    SetScreenTextHook(nullptr);
    struct Text {
        std::string text;
        uint32_t argb;
        float x, y;
        bool right;
    };
    const Text texts[] = {
        {"FPS: 42", 0xFFFFFF00u, 1920.0f, 8.0f, false},
        {"Version 1.0.7", 0xA0606060u, 2008.0f, 1476.0f, true},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.text);
        const strDrawnText* d = Drawn(t.text);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->argb, t.argb);
        EXPECT_EQ(d->x, t.x);
        EXPECT_EQ(d->y, t.y);
        EXPECT_EQ(d->size, 16.0f);
        EXPECT_EQ(d->right, t.right);
    }
    const strDrawnText* camera = nullptr;
    for (const strDrawnText& d : s_Drawn)
        if (d.text.rfind("Camera at (", 0) == 0)
            camera = &d;
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->argb, 0xFFFFFF00u);
    EXPECT_EQ(camera->x, 24.0f);
    EXPECT_EQ(camera->y, 1452.0f);
    EXPECT_EQ(camera->size, 16.0f);

    // The server list is asked again once the join has waited over 30 s.
    Engine.m_FrameTime = 30.0f;
    UpdateConnect();
    EXPECT_FALSE(Logged("Request liste internetow!"));
    Engine.m_FrameTime = 0.01f;
    UpdateConnect();
    EXPECT_TRUE(Logged("Request liste internetow!"));
    EXPECT_EQ(g_fConnectTimer, 0.0f);

    // The wanted server by a.b.c.d:port, a x 2^24 + b x 2^16 + c x 2^8 + d;
    // its map number names the world; a full one ends the program.
    g_Settings.runworld[0] = 0;
    std::snprintf(g_Settings.runworld, sizeof(g_Settings.runworld), "%s", "worlds\\test.w");
    struct Join {
        const char* map;
        uint32_t address;
        int32_t players;
        const char* world;   // null: the program quits
    };
    const Join joins[] = {
        {"0", 3355509251u, 1, "worlds\\alps.w"},   // 200.1.2.3
        {"1", 3355509251u, 1, "worlds\\land.w"},
        {"2", 3355509251u, 1, "worlds\\fruit.w"},
        {"7", 3355509251u, 1, "worlds\\test.w"},
        {"1", 3355509252u, 1, ""},                 // not the wanted address
        {"1", 3355509251u, 4, nullptr},
    };
    for (const Join& j : joins) {
        SCOPED_TRACE(std::string("map ") + j.map + ", players " + std::to_string(j.players));
        const plat::OnlineServerEntry server =
            GameServerDetails(j.address, 27015, j.map, j.players, 4, "Farm of Anna", 0x1122334455667788ull);
        Menu.AddGameServer(&server);
        g_pServerToConnect = "200.1.2.3:27015";
        g_bPendingConnect = true;
        Engine.m_WorldToStart[0] = 0;
        Engine.m_bQuit = 0;
        g_GameState.Money = 5;
        g_GameState.Loan = 7;
        Multi.m_ServerToJoin = 0;
        UpdateConnect();
        Menu.DeleteGameServers();
        const bool joined = Multi.m_bMultiOn != 0;
        Multi.m_bMultiOn = 0;
        EXPECT_EQ(joined, j.world && j.world[0]);
        if (joined) {
            EXPECT_EQ(Multi.m_ServerToJoin, 0x1122334455667788ull);
            EXPECT_STREQ(Multi.m_szServerName, "Farm of Anna");
        }
        if (!j.world) {
            EXPECT_EQ(Engine.m_bQuit, 1);
            EXPECT_STREQ(Engine.m_ExitText, "Server you were trying to connect to is FULL.");
            continue;
        }
        EXPECT_STREQ(Engine.m_WorldToStart, j.world);
        if (j.world[0]) {
            EXPECT_EQ(g_GameState.Money, 20000);
            EXPECT_EQ(g_GameState.Loan, 0);
        }
    }
}

// ---- Quest scripts and their run -------------------------------------------------

class QuestValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* file : {"!console.txt", "!QSErrors.txt"})
            plat::RemoveFile(file);
        m_Saved = g_Settings;
        g_GameState = strGameState{};
        QuestSystem::FreeScript();
        g_QuestSystem = strQuestSystem{};
        Engine.m_FrameTime = 0.25f;
        MainGame.m_StartupFrames = 25;
        SaveMgr.m_bWorldFromSave = 0;
        Player.m_vPosition = {0.0f, 0.0f, 0.0f};
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        PlantMgr.m_dwGrass = 0;
        TaskNews::Reset();
        GameAI::FreeVariables();
        s_Drawn.clear();
    }
    void TearDown() override
    {
        SetScreenTextHook(nullptr);
        QuestSystem::FreeScript();
        g_QuestSystem = strQuestSystem{};
        Engine.DeleteAllObjects();
        GameAI::FreeVariables();
        PlantMgr.m_dwGrass = 0;
        g_Settings = m_Saved;
        g_GameState = strGameState{};
        SaveMgr.m_bWorldFromSave = 0;
    }
    // A fresh list of these lines, run from its head as the first eligible
    // frame runs it.
    static void Run(const std::vector<std::string>& lines)
    {
        QuestSystem::FreeScript();
        g_QuestSystem = strQuestSystem{};
        int number = 1;
        for (const std::string& line : lines)
            QuestSystem::ParseLine(line.c_str(), number++);
        QuestSystem::Update();
    }
    static std::vector<const QuestCommand*> List()
    {
        std::vector<const QuestCommand*> list;
        for (const QuestCommand* c = g_QuestSystem.pHead; c; c = c->next)
            list.push_back(c);
        return list;
    }
    strEngineSettings m_Saved;
};

TEST_F(QuestValues, TheCommandTableInItsOrderAndTheOptionsDefaults)
{
    // The position of a name in this table is the command's number.
    const char* const names[] = {
        "wait", "goto", "set", "unset", "activate", "hero_dialogue", "super_line", "use",
        "bezier_move", "sound_ambient", "music", "enemies_dead", "set_warzone", "set_hide_zone", "allow_shooting",
        "forbid_shooting", "unhide", "hide", "set_anim", "set_fail_on_shot", "unset_fail_on_shot", "mark_character",
        "unmark_character", "wait_end_hero_dialogue", "enemy_dead", "start_world", "allow_OBE", "forbid_OBE", "alarm",
        "rocket", "sector_show", "sector_hide", "far_z", "checkpoint", "kill_em_all", "mission_failed",
        "movement_radius_on", "movement_radius_off", "combat_mode_on", "combat_mode_off",
        "allow_bezier_pass_blockers", "forbid_bezier_pass_blockers", "set_detailed_shadow", "immortal_character",
        "mortal_character", "set_grass_width", "panoramic_on", "panoramic_off", "set_fail_on_enemy_reach",
        "unset_fail_on_enemy_reach", "character_phase", "set_rotate_to_player", "unset_rotate_to_player",
        "character_teleport", "camera_move", "camera_stop", "fov", "fade_out", "fade_in", "object_teleport",
        "black_out", "sound_3d", "sound", "player_start_moving_on_object", "player_stop_moving_on_object",
        "wait_object_destroyed", "wind_calm", "wind_normal", "move_character", "set_look_at", "unset_look_at",
        "allow_clouds", "forbid_clouds", "set_heli_sound", "unset_warzone", "unset_all_warzones",
        "set_player_look_at", "unset_player_look_at", "set_dof_target", "unset_dof_target", "dialogue",
        "wait_end_dialogue", "gun_forbid_dismounting", "gun_allow_dismounting", "gun_dismount",
        "battlefield_enable", "set_phase", "delete_character", "BF_attack", "gun_forbid_mounting",
        "gun_allow_mounting", "quit", "white_on", "white_off", "super_line0", "super_line1", "super_line2",
        "indoor_on", "indoor_off", "enter", "exit", "attach", "mow", "spill", "gather_hay", "mark_field",
        "unmark_field", "fill_grain", "bale", "info", "detach", "plow", "cultivate", "sow", "fertilize",
        "allow_field_work", "forbid_field_work", "next_round", "award", "set_bought_combine_name",
        "set_bought_tractor_name", "enter_shop", "clean_states", "plow_at_least", "cultivate_at_least",
        "harvest_at_least", "bale_at_least", "wait_for_next_year", "set_day",
    };
    ASSERT_EQ(sizeof(names) / sizeof(names[0]), 129u);
    QuestSystem::FreeScript();
    for (const char* name : names)
        QuestSystem::ParseLine(name, 1);
    const std::vector<const QuestCommand*> list = List();
    ASSERT_EQ(list.size(), 129u);
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->command, static_cast<int32_t>(i)) << names[i];
        EXPECT_EQ(list[i]->id, static_cast<int32_t>(i)) << names[i];
    }

    // The options' defaults: distance 10, but 20 for set_warzone, 40 for
    // allow_shooting (with burst 5 and interval 1) and 0 for enemy_dead;
    // moving animation "bieg".
    struct Defaults {
        const char* line;
        float distance, burst, interval;
    };
    const Defaults defaults[] = {
        {"goto gate", 10.0f, 0.0f, 0.0f},
        {"set_warzone *gate", 20.0f, 0.0f, 0.0f},
        {"allow_shooting gate", 40.0f, 5.0f, 1.0f},
        {"enemy_dead x", 0.0f, 0.0f, 0.0f},
        {"enemies_dead 5", 10.0f, 0.0f, 0.0f},
    };
    for (const Defaults& d : defaults) {
        SCOPED_TRACE(d.line);
        QuestSystem::FreeScript();
        QuestSystem::ParseLine(d.line, 1);
        ASSERT_NE(g_QuestSystem.pHead, nullptr);
        EXPECT_EQ(g_QuestSystem.pHead->distance, d.distance);
        EXPECT_EQ(g_QuestSystem.pHead->burst, d.burst);
        EXPECT_EQ(g_QuestSystem.pHead->burstInterval, d.interval);
        EXPECT_STREQ(g_QuestSystem.pHead->movingAnim, "bieg");
    }
}

TEST_F(QuestValues, HideUnhideAndTheFlagCommands)
{
    // A vehicle with parts of every kind the hide walks.
    const HOBJECT tractor = AddLight("tractor");
    ASSERT_NE(tractor, nullptr);
    tractor->hTruck = new strTruck();   // the object frees it, and its parts, when deleted
    strTruck& t = *tractor->hTruck;
    t.hWheels[0] = AddLight("wheel0");
    t.hWheels[3] = AddLight("wheel3");
    t.hSteeringWheel = AddLight("steering");
    t.hDriver = AddLight("driver");
    t.hAttachments[1] = AddLight("attachment1");
    t.hSkinAttachments[0] = AddLight("animated0");
    t.hPistons[2] = AddLight("piston2");
    const HOBJECT barn = AddLight("barn");
    const std::vector<HOBJECT> all = {tractor, t.hWheels[0], t.hWheels[3], t.hSteeringWheel, t.hDriver,
                                      t.hAttachments[1], t.hSkinAttachments[0], t.hPistons[2]};
    uint32_t flags = 0x3400081u;
    for (HOBJECT o : all) {
        ASSERT_NE(o, nullptr);
        o->dwFlags = flags;
        o->dwFlags2 = 0x10000u + flags;
        o->bVisible = 1;
        flags += 2;
    }
    barn->dwFlags = 0x21u;
    barn->dwFlags2 = 0x7u;

    // hide: flags 128, second word 0x18111040, not visible, marked; a second
    // hide keeps the first saved words.
    Run({"hide tractor", "hide tractor", "hide barn", "wait 100"});
    for (HOBJECT o : all) {
        SCOPED_TRACE(o->szName);
        EXPECT_EQ(o->dwFlags, 128u);
        EXPECT_EQ(o->dwFlags2, 0x18111040u);
        EXPECT_EQ(o->bVisible, 0);
        EXPECT_EQ(o->bQuestDisabled, 1);
    }
    EXPECT_EQ(barn->dwFlags, 128u);
    EXPECT_EQ(barn->dwFlags2, 0x18111040u);

    // unhide: both words come back, on the vehicle and on every part.
    Run({"unhide tractor", "unhide barn", "unhide nowhere", "wait 100"});
    flags = 0x3400081u;
    for (HOBJECT o : all) {
        SCOPED_TRACE(o->szName);
        EXPECT_EQ(o->dwFlags, flags);
        EXPECT_EQ(o->dwFlags2, 0x10000u + flags);
        EXPECT_EQ(o->bVisible, 1);
        EXPECT_EQ(o->bQuestDisabled, 0);
        flags += 2;
    }
    EXPECT_EQ(barn->dwFlags, 0x21u);
    EXPECT_EQ(barn->dwFlags2, 0x7u);

    // The detailed-shadow flag 0x1000000 and the turn-to-player bit
    // 0x80000000 of the second word.
    Run({"set_detailed_shadow barn", "set_rotate_to_player barn", "wait 100"});
    EXPECT_EQ(barn->dwFlags, 0x1000021u);
    EXPECT_EQ(barn->dwFlags2, 0x80000007u);
    Run({"unset_rotate_to_player barn", "wait 100"});
    EXPECT_EQ(barn->dwFlags2, 0x7u);
}

TEST_F(QuestValues, ThresholdsOfWaitsHooksWarzonesAndTheOverlay)
{
    const HOBJECT field = AddLight("field_a", {0.0f, 0.0f, 70.0f});
    const HOBJECT barn = AddLight("barn", {100.0f, 0.0f, 0.0f});
    ASSERT_TRUE(field && barn);
    PlantMgr.m_dwGrass = 1;
    ResetFieldState(&PlantMgr.m_FieldState[0], field);
    std::strcpy(PlantMgr.m_Grass[0].szMeshes[0], "field_a");
    PlantMgr.m_Grass[0].bBought = 1;

    // Field work: a named field's fraction must exceed 0.85; the counting
    // commands take fields at 0.85 or more.
    struct Field {
        const char* line;
        float FieldState::*fraction;
        float value;
        bool done;
    };
    const Field fields[] = {
        {"plow field_a", &FieldState::fPloughed, 0.85f, false},
        {"plow field_a", &FieldState::fPloughed, 0.8501f, true},
        {"sow field_a", &FieldState::fSown, 0.85f, false},
        {"fertilize field_a", &FieldState::fTreated, 0.8501f, true},
        {"plow_at_least 1", &FieldState::fPloughed, 0.8499f, false},
        {"plow_at_least 1", &FieldState::fPloughed, 0.85f, true},
        {"harvest_at_least 1", &FieldState::fCut, 0.85f, true},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(std::string(f.line) + " at " + std::to_string(f.value));
        ResetFieldState(&PlantMgr.m_FieldState[0], field);
        PlantMgr.m_FieldState[0].*f.fraction = f.value;
        GameAI::FreeVariables();
        Run({f.line, "set done"});
        QuestSystem::Update();
        EXPECT_EQ(GameAI::IsSet("done"), f.done);
    }

    // A spill within 10 of the named object moves the quest on.
    for (const float x : {90.01f, 89.99f}) {
        GameAI::FreeVariables();
        Run({"spill barn", "set done"});
        const vm::Float3 at{x, 0.0f, 0.0f};
        QuestSystem::HandleSpill(&at);
        EXPECT_EQ(GameAI::IsSet("done"), x > 90.0f) << x;
    }

    // enemies_dead and enemy_dead wait 1 s: the frame that runs them polls
    // once (0.75 left), and the fourth frame of 0.25 s ends the wait.
    for (const char* line : {"enemy_dead x", "enemies_dead 5"}) {
        SCOPED_TRACE(line);
        GameAI::FreeVariables();
        Run({line, "set done"});
        EXPECT_EQ(g_QuestSystem.fWaitTimer, 0.75f);
        for (int i = 0; i < 2; ++i)
            QuestSystem::Update();
        EXPECT_FALSE(GameAI::IsSet("done"));
        QuestSystem::Update();
        EXPECT_TRUE(GameAI::IsSet("done"));
    }

    // A warzone of radius 10 warns in its margin, out to 1.1 x 10.
    Run({"set_warzone barn -distance 10", "wait 100"});
    for (const auto& [x, warned] : {std::pair{89.1f, true}, std::pair{88.9f, false}}) {
        Player.m_vPosition = {x, 0.0f, 0.0f};
        g_QuestSystem.fOutsideTimer = 0.0f;
        QuestSystem::Update();
        EXPECT_EQ(g_QuestSystem.bWarningShown, warned) << x;
    }

    // The overlay in the 1024 x 768 frame scaled to 2048 x 1536: ">G39" in
    // the margin; outside, the warning and the seconds left of 7 (2.5 s
    // outside: "04:50"); enemies_dead with "-display" its count.
    g_Settings.UIScaleX = 2.0f;
    g_Settings.UIScaleY = 2.0f;
    const std::string warning = g_QuestSystem.szWarning;
    ASSERT_GE(warning.size(), 3u);
    SetScreenTextHook(RecordText);
    g_QuestSystem.bWarningShown = true;
    QuestSystem::DrawWarzones();
    g_QuestSystem.bWarningShown = false;
    g_QuestSystem.fOutsideTimer = 2.5f;
    QuestSystem::DrawWarzones();
    g_QuestSystem.fOutsideTimer = 0.01f;   // not above 0.01: nothing
    QuestSystem::DrawWarzones();
    Run({"enemies_dead 5 -display"});
    QuestSystem::DrawOverlay();
    SetScreenTextHook(nullptr);
    struct Text {
        std::string text;
        uint32_t argb;
        float x, y, size;
    };
    const Text texts[] = {
        {TextMgr.GetText(">G39"), 0xFFFFFFB0u, 1024.0f, 840.0f, 32.0f},
        {warning, 0xFFFFFFB0u, 1024.0f, 840.0f, 32.0f},
        {"04:50", 0xFFFF0000u, 1024.0f, 912.0f, 24.0f},
        {std::string(TextMgr.GetText(">G37")) + " 0", 0xFFFFFFB0u, 1960.0f, 800.0f, 24.0f},
    };
    ASSERT_EQ(s_Drawn.size(), 4u);
    for (size_t i = 0; i < s_Drawn.size(); ++i) {
        SCOPED_TRACE(texts[i].text);
        EXPECT_EQ(s_Drawn[i].text, texts[i].text);
        EXPECT_EQ(s_Drawn[i].x, texts[i].x);
        EXPECT_EQ(s_Drawn[i].y, texts[i].y);
        EXPECT_EQ(s_Drawn[i].size, texts[i].size);
        if (i < 3) {
            EXPECT_EQ(s_Drawn[i].argb, texts[i].argb);
        }
    }

    // After a load the quest repairs at frame 30 (a current clean_states goes
    // back to the wait_for_next_year before it) and polls again from 35.
    Run({"wait_for_next_year", "set a", "clean_states", "set b", "wait 100"});
    g_QuestSystem.bActive = true;
    SaveMgr.m_bWorldFromSave = 1;
    for (const uint32_t frame : {29u, 30u}) {
        for (QuestCommand* c = g_QuestSystem.pHead; c; c = c->next)
            if (c->command == QC_CLEAN_STATES)
                g_QuestSystem.pCurrent = c;
        SaveMgr.m_FramesSinceLoad = frame;
        QuestSystem::Update();
        ASSERT_NE(g_QuestSystem.pCurrent, nullptr);
        EXPECT_EQ(g_QuestSystem.pCurrent->command, frame == 30u ? QC_WAIT_FOR_NEXT_YEAR : QC_CLEAN_STATES) << frame;
    }
    QuestCommand* last = g_QuestSystem.pHead;
    while (last->next)
        last = last->next;
    g_QuestSystem.pCurrent = last;   // the wait, 0.1 s from its end
    g_QuestSystem.fWaitTimer = 0.1f;
    SaveMgr.m_FramesSinceLoad = 34;
    QuestSystem::Update();
    EXPECT_EQ(g_QuestSystem.fWaitTimer, 0.1f);
    SaveMgr.m_FramesSinceLoad = 35;
    QuestSystem::Update();
    EXPECT_EQ(g_QuestSystem.pCurrent, nullptr);   // the wait ran out and the list ended
}

// ---- World scripts --------------------------------------------------------------

class ScriptValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::RemoveFile("!console.txt");
        fs::create_directories(plat::StartFolder() + "/scripts/ai");
        GameAI::FreeLevels();
        GameAI::FreeVariables();
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", "worlds\\values.w");
        Engine.m_FrameTime = 0.125f;
        MainGame.m_StartupFrames = 30;
        GameAI::SetActive(true);
        m_SavedCamera = g_Camera.vPosition;
        g_Camera.vPosition = {0.0f, 0.0f, 0.0f};
    }
    void TearDown() override
    {
        GameAI::FreeLevels();
        GameAI::FreeVariables();
        GameAI::SetActive(false);
        Engine.DeleteAllObjects();
        Engine.m_CurrentWorld[0] = 0;
        MainGame.m_StartupFrames = 0;
        plat::RemoveFile(m_Path.c_str());
        g_Camera.vPosition = m_SavedCamera;
    }
    void Load(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        testsupport::WriteWholeFile(plat::NativePath(m_Path.c_str()), text);
        GameAI::FreeLevels();
        ASSERT_TRUE(GameAI::ReadScript(m_Path.c_str()));
        GameAI::SelectLevel();
    }
    std::string m_Path = "scripts\\ai\\values_test.txt";
    vm::Float3 m_SavedCamera{};
};

TEST_F(ScriptValues, StartFrameConditionLimitsAndLevelDefaults)
{
    // The scripts run from start-up frame 15.
    Load({"level worlds\\values.w", "action a", "set ran"});
    ASSERT_NE(GameAI::SelectedLevel(), nullptr);
    EXPECT_EQ(GameAI::SelectedLevel()->fCharacterSight, 1.0f);
    EXPECT_EQ(GameAI::SelectedLevel()->fLightPowerMultiplier, 1.0f);
    MainGame.m_StartupFrames = 14;
    GameAI::Update();
    EXPECT_FALSE(GameAI::IsSet("ran"));
    MainGame.m_StartupFrames = 15;
    GameAI::Update();
    EXPECT_TRUE(GameAI::IsSet("ran"));

    // A distance is tested above 1, a counter's seconds above 0.001; at or
    // below, the line is a command step that passes without effect. The
    // clock stands still, so the counter stays at 0.
    AddLight("far_barn", {500.0f, 0.0f, 0.0f});
    Engine.m_FrameTime = 0.0f;
    GameAI::FreeVariables();
    struct Row {
        const char* condition;
        bool passes;
    };
    const Row rows[] = {
        {"ifmeshblizejniz 1 far_barn", true},
        {"ifmeshblizejniz 1.01 far_barn", false},
        {"ifhostileblizejniz 1 x", true},
        {"ifhostileblizejniz 1.01 x", false},
        {"if_counter_greater 0.001 clock", true},
        {"if_counter_greater 0.0011 clock", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.condition);
        Load({"level worlds\\values.w", "counter clock", "action a", r.condition, "set after"});
        GameAI::Set("clock", nullptr);   // counts from 0
        GameAI::Update();
        EXPECT_EQ(GameAI::IsSet("after"), r.passes);
        GameAI::FreeVariables();
    }
}

// ---- Level dialogues -----------------------------------------------------------

TEST(DialogueValues, EachLevelsSequenceOfKeys)
{
    struct Level {
        int level;
        std::vector<std::string> keys;
    };
    const Level levels[] = {
        {0, {"L01T01", "L01T02", "L01T03", "L01T04", "L01T05"}},
        {1, {"L01T01", "L01T02", "L01T03", "L01T04", "L01T05"}},
        {2, {"L02T01", "L02T02", "L02T03", "L02T04", "L02T05", "L02T06", "L02T07", "L02T08"}},
        {3, {"L3T01", "L3T02", "L3T03", "L3T04"}},
        {4, {"L04T01", "L04T02", "L04T03", "L04T04", "L04T05", "L04T06", "L04T07", "L04T08", "L04T09", "L04T10"}},
        {5, {"L05T01", "L05T02"}},
        {6, {"L06T01", "L06T02", "L06T03", "L06T04"}},
        {7, {"L07T01", "L07T02", "L07T03", "L07T04", "L07T05", "L07T06"}},
        {8, {"L08T01", "L08T02", "L08T03"}},
        {9, {"L09T01", "L09T02", "L09T03", "L09T04"}},
        {10, {"L10T01", "L10T02", "L10T03", "L10T04", "L10T05", "L10T06", "L10T07"}},
        {11, {}},
        {12, {}},
        {13, {"L13T001", "L13T002", "L13T003", "L13T004", "L13T005", "L13T006"}},
        {14, {}},
    };
    for (const Level& l : levels) {
        SCOPED_TRACE(l.level);
        ResetDialogs();
        SetupDialog(l.level);
        std::vector<std::string> keys;
        for (int i = 0; i < MAX_DIALOGUE_KEYS && g_DialogState.Sequence[i]; ++i)
            keys.push_back(g_DialogState.Sequence[i]);
        EXPECT_EQ(keys, l.keys);
        StopDialog();
    }
    // The worlds of the levels.
    const std::pair<const char*, const char*> worlds[] = {
        {"worlds\\testXXX.w", "L01T01"}, {"Worlds\\LEVEL02.w", "L02T01"}, {"worlds\\level10.w", "L10T01"},
        {"worlds\\level13.w", "L13T001"}, {"worlds\\level11.w", nullptr}, {"worlds\\land.w", nullptr},
    };
    for (const auto& [world, first] : worlds) {
        SCOPED_TRACE(world);
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", world);
        ResetDialogs();
        SetupDialogsForWorld();
        if (first) {
            ASSERT_NE(g_DialogState.Sequence[0], nullptr);
            EXPECT_STREQ(g_DialogState.Sequence[0], first);
        } else {
            EXPECT_EQ(g_DialogState.Sequence[0], nullptr);
        }
        StopDialog();
    }
    Engine.m_CurrentWorld[0] = 0;
    ResetDialogs();
    g_DialogState.bPhaseActive = false;
}

} // namespace
