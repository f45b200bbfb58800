// Saved games byte for byte: the whole stream of a new game against an image
// written out field by field, the game record by offset (with the console's
// radish counter in it), world names that would reach outside the game's
// folders, and the slot files' names.
#include "core/actions/ActionContext.h"
#include "core/app/App.h"
#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "environment/Env.h"
#include "farm/AnimalMgr.h"
#include "farm/FBMgr.h"
#include "farm/PlantMgr.h"
#include "farm/TreeDefs.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/TestSupport.h"
#include "ui/TaskNews.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"
#include "world/QuestSystem.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* WORLD = "worlds\\save_image.w";

// ---- Values as the stream stores them (little-endian) ----

std::string U8(uint8_t value, size_t count = 1) { return std::string(count, static_cast<char>(value)); }
std::string Zeros(size_t count) { return U8(0, count); }
std::string U16(uint16_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }
std::string I32(int32_t value)
{
    const uint32_t u = static_cast<uint32_t>(value);
    return {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF), static_cast<char>((u >> 16) & 0xFF),
            static_cast<char>(u >> 24)};
}
std::string F32(float value)
{
    uint32_t u = 0;
    std::memcpy(&u, &value, 4);
    return I32(static_cast<int32_t>(u));
}
std::string F64(double value)
{
    uint64_t u = 0;
    std::memcpy(&u, &value, 8);
    return I32(static_cast<int32_t>(u & 0xFFFFFFFFu)) + I32(static_cast<int32_t>(u >> 32));
}
std::string F3(float x, float y, float z) { return F32(x) + F32(y) + F32(z); }
std::string Str(const std::string& text) { return I32(static_cast<int32_t>(text.size())) + text; }
using testsupport::Repeat;

// One field of the image: what it is and its bytes.
struct strField {
    std::string what;
    std::string bytes;
};
using Fields = std::vector<strField>;

void Append(Fields* to, const std::string& prefix, const Fields& from)
{
    for (const strField& f : from)
        to->push_back({prefix + f.what, f.bytes});
}

// The game record of a new game (84 bytes), by offset.
Fields NewGameRecord()
{
    return {
        {"0 driving-control state", I32(0)},
        {"4 player state bytes", Zeros(4)},
        {"8 player value", I32(0)},
        {"12 player value", I32(0)},
        {"16 GameFailed", U8(0)},
        {"17 gap", Zeros(3)},
        {"20 failure text", I32(0)},
        {"24 unused (radish counter)", I32(0) + Zeros(8)},
        {"36 byte", U8(0)},
        {"37 gap", Zeros(3)},
        {"40 play time", F32(0.0f)},
        {"44 option sliders", F32(0.5f) + F32(0.5f) + F32(0.5f)},
        {"56 FreePlayFlag", I32(0)},
        {"60 Money", I32(20000)},
        {"64 Loan", I32(0)},
        {"68 weather station owned", U8(0)},
        {"69 gap", Zeros(3)},
        {"72 forecast", F3(0.0f, 0.0f, 0.0f)},
    };
}

// The orientation block of the identity: the quaternion, the matrix copy,
// the forward, right and up axes (116 bytes).
std::string IdentityOrientation()
{
    return F32(0) + F32(0) + F32(0) + F32(1) +                       // quaternion x, y, z, w
           F32(1) + F32(0) + F32(0) + F32(0) + F32(0) + F32(1) + F32(0) + F32(0) +   // rows right, up
           F32(0) + F32(0) + F32(1) + F32(0) + F32(0) + F32(0) + F32(0) + F32(1) +   // forward, (0, 0, 0, 1)
           F3(0, 0, 1) + F3(1, 0, 0) + F3(0, 1, 0);
}

// The environment as the test sets it for the new game (see NewGame).
strEnvSection NewGameEnvironment()
{
    strEnvSection s{};
    s.vAmbient = {0.25f, 0.5f, 0.75f};
    s.vFogColor = {0.5f, 0.25f, 0.125f};
    s.fSkyLightPower = 1.0f;
    s.vSkyLightColor = {1.0f, 0.75f, 0.5f};
    s.vSkyLightDir = {-1.0f, -0.5f, 0.5f};
    s.vLensFlareDir = {-0.5f, -0.5f, 1.0f};
    s.bWind = 1;
    s.dRainFade = 1.5;
    s.dwDayOfYear = 3;
    s.dwDayInMonth = 3;
    s.dwNextPora = 13;
    s.dwCurrentPora = 12;
    s.dwPoraFrames = 7;
    s.fWindSpeed[0] = 0.5f;
    s.fWindSpeed[1] = 0.25f;
    s.fFogMax = 0.8f;
    s.fRain = 0.125f;
    s.fRainTarget = 0.375f;
    s.fRainPrev = 0.0625f;
    s.fPora = 12.0f;
    s.fPoraElapsed = 0.5f;
    s.fPoraBlend = 0.25f;
    s.fPoraSpan = 2.0f;
    s.fPoraTimeMultiplier = 6.0f;
    s.fSkyFogCoef = 0.8f;
    s.fSkyFogHeight = 1.0f;
    s.iAmbientKind = -1;
    s.vWindDir[0] = {1.0f, 0.0f, 0.0f};
    s.vWindDir[1] = {0.0f, 0.0f, 1.0f};
    return s;
}

// The mouse snapshot the menu took: buttons held, then the bytes 4..79.
void NewGameMouseSnapshot(uint8_t out[SAVE_MOUSE_BYTES])
{
    for (int i = 0; i < SAVE_MOUSE_BYTES; ++i)
        out[i] = static_cast<uint8_t>(i < 4 ? 1 : i);
}

// The whole stream of a new game on WORLD, saved on 15 December 2026 (a
// Tuesday) at 18:30:45.123.
Fields NewGameImage()
{
    Fields f = {
        {"1 version", I32(38)},
        {"2 game mode", I32(0)},
        {"3 Difficulty", I32(0)},
        {"4 world", Str(WORLD)},
        {"5 level_d", Str("")},
        {"6 date", U16(2026) + U16(12) + U16(2) + U16(15) + U16(18) + U16(30) + U16(45) + U16(123)},
    };
    Append(&f, "7 record ", NewGameRecord());
    Append(&f, "8 game object ",
           {{"empty text", Str("")},
            {"far plane", F32(1024.0f)},
            {"camera move active", U8(0)},
            {"camera move direction", F3(0, 0, 0)},
            {"camera move position", F3(0, 0, 0)},
            {"camera move speed", F32(0)},
            {"look-at name", Str("")}});
    // 9 animals: the start stocks, then 1 cow, 5 ducks and 5 hens in use
    // (36 bytes each: the in-use byte, then zeros), the other entries zeros.
    const std::string inUse = U8(1) + Zeros(35);
    Append(&f, "9 animals ",
           {{"grass, capacity", F32(1000.0f) + F32(80000.0f)},
            {"poultry feed, capacity", F32(100.0f) + F32(5000.0f)},
            {"liquid manure, capacity", F32(1000.0f) + F32(50000.0f)},
            {"cows", inUse + Zeros(36 * 49)},
            {"ducks", Repeat(inUse, 5) + Zeros(36 * 95)},
            {"hens", Repeat(inUse, 5) + Zeros(36 * 95)},
            {"goats", Zeros(36 * 50)},
            {"horses", Zeros(36 * 30)},
            {"sheep", Zeros(36 * 50)}});
    // 10 physics: no vehicles, hitches or goods, so each of its five runs is
    // its end byte alone.
    Append(&f, "10 physics ", {{"five empty runs", Zeros(5)}});
    Append(&f, "11 player ",
           {{"1 statistics", Repeat(F32(0), 11)},
            {"2 driving", U8(0)},
            {"3 time in vehicle", F32(0)},
            {"4 current object (none before the world)", Str("")},
            {"5 reserved", U8(0)},
            {"6 moving on object", U8(0)},
            {"7 object name", Str("")},
            {"8 socket name", Str("")},
            {"9 camera smoothing", F32(0)},
            {"10 movement radius on", U8(0)},
            {"11 movement radius", F32(0)},
            {"12 movement centre", F3(0, 0, 0)},
            {"13 path move", U8(0)},
            {"14 path phase", I32(0)},
            {"15 path name", Str("")},
            {"16 path length", F32(0)},
            {"17 path distance", F32(0)},
            // ... on ground (item 15 of the 20) is set from the start.
            {"18 walking flags", Zeros(14) + U8(1) + Zeros(5)},
            {"19 total time", F32(0)},
            {"20 head bob phase", F32(0)},
            {"21 step timer", F32(0)},
            {"22 jump sound timer", F32(0)},
            {"23 look distance", F32(0)},
            {"24 walk speed limit", F32(0)},
            {"25 fall start height (none)", F32(-1.0e8f)},
            {"26 eye height", F32(0.7f)},
            {"27 side lean", F32(0)},
            {"28 int32 0", I32(0)},
            {"29 look orientation", IdentityOrientation()},
            {"30 half-extents", F3(0.25f, 0.92f, 0.25f)},
            {"31 previous forward", F3(0, 0, 1)},
            {"32 look point", F3(0, 0, 0)},
            {"33 previous position", F3(0, 0, 0)},
            {"34 ground object position", F3(0, 0, 0)},
            {"35 position", F3(0, 0, 0)},
            {"36 ground object movement", F3(0, 0, 0)},
            {"37 previous right", F3(1, 0, 0)},
            {"38 walk vector", F3(0, 0, 0)}});
    Append(&f, "11 player 39 record ", NewGameRecord());
    // 12 silos: no silo is registered, the count 0 alone. 13 ground decals:
    // no kind holds a decal, only the end marker 8. 14 task news: five empty
    // 64-byte lines and the age 10 of a world entry. 15 stations: the home
    // tank's 1000, then fertiliser, the second supply and ten seed stocks,
    // all 0.
    f.push_back({"12 silos: count 0", I32(0)});
    f.push_back({"13 ground decals: end marker", I32(8)});
    f.push_back({"14 task news: five empty lines, age 10", Zeros(5 * 64) + F32(10.0f)});
    f.push_back({"15 stations: home fuel 1000, other stocks 0", F32(1000.0f) + Repeat(F32(0.0f), 12)});
    f.push_back({"16 fields: reserved 80, no fields, progress block", F32(80.0f) + I32(0) + Zeros(72)});
    f.push_back({"17 seedling stock", Repeat(I32(0), 16)});
    Append(&f, "18 quests ",
           {{"current command", U8(0)},
            {"warzones", Repeat(U8(0) + Zeros(515) + F32(0), 32)},
            {"active, fail on shot, shot taken", Zeros(3)},
            {"shot timer, shot limit, wait timer", F32(0) + F32(0) + F32(0)}});
    Append(&f, "19 environment ",
           {{"0 ambient", F3(0.25f, 0.5f, 0.75f)},
            {"12 fog colour", F3(0.5f, 0.25f, 0.125f)},
            {"24 sky-light power", F32(1.0f)},
            {"28 sky-light colour", F3(1.0f, 0.75f, 0.5f)},
            {"40 sky-light direction", F3(-1.0f, -0.5f, 0.5f)},
            {"52 lens-flare direction", F3(-0.5f, -0.5f, 1.0f)},
            {"64 wind", U8(1)},
            {"65 rain fade", F64(1.5)},
            {"73 day of year", I32(3)},
            {"77 day in month", I32(3)},
            {"81 month", I32(0)},
            {"85 year", I32(0)},
            {"89 next hour record", I32(13)},
            {"93 current hour record", I32(12)},
            {"97 hour frames", I32(7)},
            {"101 first wind speed", F32(0.5f)},
            {"105 FogMax", F32(0.8f)},
            {"109 second wind speed", F32(0.25f)},
            {"113 rain", F32(0.125f)},
            {"117 rain target", F32(0.375f)},
            {"121 previous rain", F32(0.0625f)},
            {"125 hour", F32(12.0f)},
            {"129 hour elapsed", F32(0.5f)},
            {"133 hour blend", F32(0.25f)},
            {"137 hour span", F32(2.0f)},
            {"141 time multiplier", F32(6.0f)},
            {"145 sky fog coefficient", F32(0.8f)},
            {"149 sky fog height", F32(1.0f)},
            {"153 wind reserved", F32(0)},
            {"157 ambient kind", I32(-1)},
            {"161 first wind direction", F3(1, 0, 0)},
            {"173 second wind direction", F3(0, 0, 1)}});
    std::string mouse = Zeros(4);
    for (int i = 4; i < 80; ++i)
        mouse += U8(static_cast<uint8_t>(i));
    Fields tail = {
        {"20 direction pointer", Str("")},
        {"21 mouse snapshot, buttons as 0", mouse},
        {"22 Difficulty", I32(0)},
        {"23 GlobalTimeSpeed", F32(1.0f)},
        {"24 DrawSkylightLitObjects, DrawAmbientLitObjects, UseSkyLight", U8(1) + U8(1) + U8(1)},
        {"25 building levels 0..7", Repeat(I32(0), 8)},
    };
    Append(&f, "", tail);
    return f;
}

std::string Join(const Fields& fields)
{
    std::string out;
    for (const strField& f : fields)
        out += f.bytes;
    return out;
}

// Offset of the first field whose name begins with the text.
size_t OffsetOf(const Fields& fields, const std::string& what)
{
    size_t at = 0;
    for (const strField& f : fields) {
        if (f.what.compare(0, what.size(), what) == 0)
            return at;
        at += f.bytes.size();
    }
    ADD_FAILURE() << "no field " << what;
    return 0;
}

plat::LocalTime SaveDay() { return {2026, 12, 15, 18, 30, 45, 123}; }

// The opens of files in some folders, seen through inotify.
class OpenWatch {
public:
    explicit OpenWatch(const std::vector<std::string>& folders) : m_Fd(inotify_init1(IN_NONBLOCK))
    {
        for (const std::string& folder : folders)
            EXPECT_GE(inotify_add_watch(m_Fd, folder.c_str(), IN_OPEN), 0) << folder;
    }
    ~OpenWatch() { close(m_Fd); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    // Names opened since the last call ("." for a folder itself).
    std::vector<std::string> Opened()
    {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(m_Fd, buffer, sizeof(buffer))) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                names.push_back(event->len ? event->name : ".");
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_Fd;
};

class SaveImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::RemoveFile("!console.txt");
        std::memcpy(m_SavedUserFolder, g_UserFolder, sizeof(g_UserFolder));
        m_Root = testsupport::MakeTempFolder("save-image");
        m_User = m_Root + "/Tillvane2015";
        fs::create_directories(m_User + "/save");
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", m_User.c_str());
        m_Start = plat::StartFolder();
        m_Environment = Env.SavedSection();
        ResetSaveOwnerSections();
        plat::SetLocalTimeSource(SaveDay);
        NewGame();
    }
    void TearDown() override
    {
        plat::SetStartFolder(m_Start.c_str());
        plat::SetLocalTimeSource(nullptr);
        Env.ApplySection(m_Environment);
        Mouse.m_State = strMouseState{};
        Mouse.m_Saved = strMouseState{};
        QuestSystem::FreeScript();
        g_QuestSystem = strQuestSystem{};
        Engine.m_CurrentWorld[0] = 0;
        std::memcpy(g_UserFolder, m_SavedUserFolder, sizeof(g_UserFolder));
        testsupport::RemoveTree(m_Root);
        plat::RemoveFile("save\\save00.sav");
        plat::RemoveFile("save\\save31.sav");
        plat::RemoveFile("save\\save31.sav.nms");
        g_Settings = strEngineSettings{};
        g_GameState = strGameState{};
        ResetConsoleTargets();
        Player.~CPlayer();
        new (&Player) CPlayer();
        g_GameState.FreePlayFlag = 0;
    }

    // A new career game in WORLD before its first frame: the owners as they
    // are made, the record and settings as a new game leaves them, the
    // environment and the mouse snapshot as the test sets them.
    static void NewGame()
    {
        g_Settings = strEngineSettings{};
        g_Settings.Difficulty = 0;
        Player.~CPlayer();
        new (&Player) CPlayer();
        g_GameState = strGameState{};
        QuestSystem::FreeScript();
        g_QuestSystem = strQuestSystem{};
        GameAI::FreeVariables();
        GameAI::FreeLevels();
        MainGame.m_bCameraMoveActive = 0;
        MainGame.m_vCameraMoveDirection = {0.0f, 0.0f, 0.0f};
        MainGame.m_vCameraMovePosition = {0.0f, 0.0f, 0.0f};
        MainGame.m_fCameraMoveSpeed = 0.0f;
        MainGame.m_CameraLookAt[0] = 0;
        TaskNews::Reset();
        SetFarZ(1024.0f);
        Env.ApplySection(NewGameEnvironment());
        for (int32_t& count : TreeDefs::SeedlingStock)
            count = 0;
        g_FBMgr.Reset();
        CAnimalMgr::Reset();
        PlantMgr.m_dwGrass = 0;
        PlantMgr.m_fReserved = 80.0f;
        PlantMgr.FieldStatesBlock = {};
        g_ActionContext.szDirectionPointer[0] = 0;
        NewGameMouseSnapshot(SaveMgr.m_MouseSnapshot);
        ProfileMgr.m_CurrentIndex = 0;
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", WORLD);
        Engine.m_bScriptedCamera = 0;
        SaveMgr.m_bLoading = 0;
        ConsoleSetTarget(EConsoleTarget::WideScreen, 0.0f);
    }

    std::string SaveFile(const std::string& name = "save00.sav") const { return m_User + "/save/" + name; }
    static bool Logged(const std::string& line) { return testsupport::Logged(line); }

    char m_SavedUserFolder[sizeof(g_UserFolder)] = {};
    std::string m_Root, m_User, m_Start;
    strEnvSection m_Environment{};
    ScopedStandInMeshes m_Meshes;
};

TEST_F(SaveImageTest, ANewGameIsSavedByteForByte)
{
    ASSERT_TRUE(SaveMgr.Save());
    const std::string stream = testsupport::ReadWholeFile(SaveFile());
    const Fields image = NewGameImage();
    size_t at = 0;
    for (const strField& f : image) {
        EXPECT_EQ(stream.substr(at, f.bytes.size()), f.bytes) << "at " << at << ": " << f.what;
        at += f.bytes.size();
    }
    EXPECT_EQ(stream.size(), at);
    // With section 9's 13,704 bytes, section 10's five end bytes, 12's count,
    // 13's end marker, 14's 324 bytes and 15's 52 bytes.
    EXPECT_EQ(stream.size(), 31854u);
}

// The same image, with the values the save manager and the stand-in owners
// keep changed at their places, is read back into them.
TEST_F(SaveImageTest, TheImageReadsBackIntoItsFields)
{
    const Fields image = NewGameImage();
    std::string bytes = Join(image);
    auto put = [&](const std::string& what, const std::string& value) {
        bytes.replace(OffsetOf(image, what), value.size(), value);
    };
    put("3 Difficulty", I32(5));
    put("7 record 24", I32(9));
    put("7 record 60", I32(123456));
    put("11 player 39 record 60", I32(654321));
    put("11 player 39 record 64", I32(1000));
    std::string stock;
    for (int i = 0; i < 16; ++i)
        stock += I32(100 + i);
    put("17 seedling stock", stock);
    // Two news lines (the bytes behind "Sell" kept), 3.5 s old.
    const std::string news = "Sell" + Zeros(1) + U8('x', 59) + "Plough field 2" + Zeros(50) + Zeros(3 * 64) + F32(3.5f);
    put("14 task news", news);
    put("22 Difficulty", I32(2));
    put("23 GlobalTimeSpeed", F32(3.0f));
    std::string levels;
    for (int i = 0; i < 8; ++i)
        levels += I32(200 + i);
    put("25 building levels", levels);

    // Two patterns of the three lighting switches tell any two of them apart.
    const uint8_t lighting[2][3] = {{1, 0, 0}, {0, 1, 0}};
    for (const auto& pattern : lighting) {
        put("24 DrawSkylightLitObjects", U8(pattern[0]) + U8(pattern[1]) + U8(pattern[2]));
        testsupport::WriteWholeFile(SaveFile(), bytes);
        NewGame();
        // What every load sets again.
        g_Settings.UpdateBezier = 0;
        g_Settings.UpdateModels = 0;
        g_Settings.CurrentFOV = 0.5f;
        ConsoleSetTarget(EConsoleTarget::WideScreen, 1.0f);
        SaveMgr.m_FramesSinceLoad = 40;
        Engine.m_FrameTime = 0.25f;
        plat::RemoveFile("!console.txt");
        SaveMgr.Load();
        EXPECT_TRUE(Logged("Saved game loaded."));
        EXPECT_EQ(g_Settings.UpdateBezier, 1);
        EXPECT_EQ(g_Settings.UpdateModels, 1);
        EXPECT_EQ(g_Settings.CurrentFOV, g_Settings.FOV);
        EXPECT_EQ(ConsoleGetTarget(EConsoleTarget::WideScreen), 0.0f);
        EXPECT_EQ(SaveMgr.m_FramesSinceLoad, 0u);
        EXPECT_EQ(Engine.m_FrameTime, 0.0f);
        EXPECT_EQ(MainGame.m_StartupFrames, 9u);
        EXPECT_EQ(g_Settings.Difficulty, 2);
        EXPECT_EQ(g_Settings.GlobalTimeSpeed, 3.0f);
        EXPECT_EQ(g_Settings.DrawSkylightLitObjects, pattern[0]);
        EXPECT_EQ(g_Settings.DrawAmbientLitObjects, pattern[1]);
        EXPECT_EQ(g_Settings.UseSkyLight, pattern[2]);
        // The player section's record is read last and wins.
        EXPECT_EQ(g_GameState.Money, 654321);
        EXPECT_EQ(g_GameState.Loan, 1000);
        EXPECT_EQ(g_GameState.RadishCount, 0);
        for (int i = 0; i < MAX_TREE_DEFS; ++i)
            EXPECT_EQ(TreeDefs::SeedlingStock[i], 100 + i);
        EXPECT_STREQ(TaskNews::s_News[0], "Sell");
        EXPECT_STREQ(TaskNews::s_News[1], "Plough field 2");
        EXPECT_STREQ(TaskNews::s_News[2], "");
        EXPECT_EQ(TaskNews::s_fTimer, 3.5f);
        for (int kind = 0; kind < FB_SAVED_KINDS; ++kind)
            EXPECT_EQ(g_FBMgr.m_UpgradeLevels[kind], 200 + kind);
        EXPECT_EQ(g_FBMgr.m_UpgradeLevels[FB_SAVED_KINDS], 0);
    }

    // Without its last section the levels keep their values; cut inside it,
    // the stream is damaged there.
    g_FBMgr.m_UpgradeLevels[0] = 7;
    testsupport::WriteWholeFile(SaveFile(), bytes.substr(0, bytes.size() - 32));
    plat::RemoveFile("!console.txt");
    SaveMgr.Load();
    EXPECT_TRUE(Logged("Saved game loaded."));
    EXPECT_EQ(g_FBMgr.m_UpgradeLevels[0], 7);
    testsupport::WriteWholeFile(SaveFile(), bytes.substr(0, bytes.size() - 4));
    plat::RemoveFile("!console.txt");
    SaveMgr.Load();
    EXPECT_FALSE(Logged("Saved game loaded."));
    EXPECT_TRUE(Logged("Damaged save stream in section building levels"));
    EXPECT_EQ(g_FBMgr.m_UpgradeLevels[0], 7);
    // Cut inside the seedling stock.
    testsupport::WriteWholeFile(SaveFile(), bytes.substr(0, OffsetOf(image, "17 seedling stock") + 60));
    plat::RemoveFile("!console.txt");
    SaveMgr.Load();
    EXPECT_TRUE(Logged("Damaged save stream in section seedling stock"));
}

// The record by offset, every field a value of its own; the console's
// "rzodkiew" counter is the first unused word and travels with the save.
TEST_F(SaveImageTest, TheGameRecordByOffset)
{
    const std::string image = I32(3) + U8(1) + U8(2) + U8(3) + U8(4) + I32(6) + I32(2) + U8(1) + Zeros(3) +
                              I32(17) + I32(42) + Zeros(8) + U8(5) + Zeros(3) + F32(1234.5f) + F32(0.25f) +
                              F32(0.75f) + F32(0.125f) + I32(1) + I32(-300) + I32(250000) + U8(1) + Zeros(3) +
                              F3(0.1f, 0.2f, 0.3f);
    ASSERT_EQ(image.size(), GAME_STATE_BYTES);
    strGameState s;
    s.SpeedRange = 3;
    s.OldManual = 1;
    s.Cvt = 2;
    s.CvtValue = 3;
    s.CvtSwitch2 = 4;
    s.ManualGears = 6;
    s.ManualRanges = 2;
    s.GameFailed = 1;
    s.FailText = 17;
    s.RadishCount = 42;
    s.Byte36 = 5;
    s.PlayTime = 1234.5f;
    s.SteeringSpeedOption = 0.25f;
    s.SteeringReturnOption = 0.75f;
    s.ControllerSteeringOption = 0.125f;
    s.FreePlayFlag = 1;
    s.Money = -300;
    s.Loan = 250000;
    s.WeatherStationOwned = 1;
    s.Forecast[0] = 0.1f;
    s.Forecast[1] = 0.2f;
    s.Forecast[2] = 0.3f;
    uint8_t out[GAME_STATE_BYTES];
    EncodeGameState(s, out);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), sizeof(out)), image);
    // Read into a record and written again, the image is the same: with
    // the writer pinned above, every field was read from its own place.
    strGameState back{};
    DecodeGameState(reinterpret_cast<const uint8_t*>(image.data()), &back);
    EncodeGameState(back, out);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), sizeof(out)), image);

    // "rzodkiew" adds to the record's counter, never below 0; the save's
    // record holds it and a load brings it back.
    EConsole console;
    console.SetVariable("rzodkiew", "5", 0);
    console.SetVariable("rzodkiew", "2", 0);
    EXPECT_EQ(g_GameState.RadishCount, 7);
    ASSERT_TRUE(SaveMgr.Save());
    const Fields fields = NewGameImage();
    const std::string stream = testsupport::ReadWholeFile(SaveFile());
    EXPECT_EQ(stream.substr(OffsetOf(fields, "7 record 24"), 4), I32(7));
    EXPECT_EQ(stream.substr(OffsetOf(fields, "11 player 39 record 24"), 4), I32(7));
    console.SetVariable("rzodkiew", "-20", 0);
    EXPECT_EQ(g_GameState.RadishCount, 0);
    SaveMgr.Load();
    EXPECT_EQ(g_GameState.RadishCount, 7);
    EXPECT_FLOAT_EQ(ConsoleGetTarget(EConsoleTarget::RzodkiewCount), 7.0f);
    // The sum stops at the largest int32.
    console.SetVariable("rzodkiew", "2147483647", 0);
    console.SetVariable("rzodkiew", "2147483647", 0);
    EXPECT_EQ(g_GameState.RadishCount, INT32_MAX);
}

// A world name that is not a relative game path inside the game folder is
// a damaged stream: nothing outside the game and per-user folders is opened
// and the running world stays.
TEST_F(SaveImageTest, WorldNamesOutsideTheGameAreRefused)
{
    // Two folders above the start folder and one beside, each with a world.
    const std::string above = m_Root + "/above";
    const std::string game = above + "/games/game";
    const std::string outside = m_Root + "/outside";
    for (const std::string& folder : {game, outside})
        fs::create_directories(folder);
    for (const std::string& folder : {above, outside})
        testsupport::WriteWholeFile(folder + "/x.w", "light\r\nname outside_lamp\r\n");
    plat::SetStartFolder(game.c_str());   // TearDown restores it

    ASSERT_TRUE(SaveMgr.Save());
    const std::string whole = testsupport::ReadWholeFile(SaveFile());
    const size_t worldAt = OffsetOf(NewGameImage(), "4 world");
    const size_t worldEnd = worldAt + 4 + std::strlen(WORLD);
    const std::string names[] = {"..\\..\\x.w", outside + "/x.w", "\\x.w", "/x.w", "C:\\x.w", "c:x.w",
                                 "worlds\\..\\..\\..\\x.w", "worlds/../../../x.w", "worlds\\land.w:x"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        testsupport::WriteWholeFile(SaveFile(), whole.substr(0, worldAt) + Str(name) + whole.substr(worldEnd));
        OpenWatch watch({above, outside});
        plat::RemoveFile("!console.txt");
        SaveMgr.Load();
        EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
        EXPECT_TRUE(Logged("Damaged save stream in section world name"));
        EXPECT_FALSE(Logged("Saved game loaded."));
        EXPECT_FALSE(Logged("Starting world " + name));
        EXPECT_STREQ(Engine.m_CurrentWorld, WORLD);
        EXPECT_EQ(Engine.FindObjectByName("outside_lamp", false, false), nullptr);
    }
}

// The slot files: "save%i%i" with the profile and the game mode, read from
// the per-user folder when there, else from the game folder's "save".
TEST_F(SaveImageTest, SlotFileNames)
{
    ProfileMgr.m_CurrentIndex = 3;
    g_GameState.FreePlayFlag = 1;
    const std::string user = m_User + "\\save\\save31";
    EXPECT_EQ(SaveMgr.GetSavePath(false), user + ".sav");
    EXPECT_EQ(SaveMgr.GetNamesPath(false), user + ".sav.nms");
    char path[SAVE_PATH_CHARS];
    ASSERT_TRUE(SaveMgr.GetUserSlotPath(".fbm", path, sizeof(path)));
    EXPECT_EQ(std::string(path), user + ".fbm");

    // Nothing in the per-user folder: the game folder's files are read.
    EXPECT_STREQ(SaveMgr.GetSavePath(true), "save\\save31.sav");
    EXPECT_STREQ(SaveMgr.GetNamesPath(true), "save\\save31.sav.nms");
    EXPECT_EQ(SaveMgr.PeekSave(), -1);
    testsupport::WriteWholeFile(plat::NativePath("save\\save31.sav"), I32(38) + I32(1));
    testsupport::WriteWholeFile(plat::NativePath("save\\save31.sav.nms"), "");
    EXPECT_EQ(SaveMgr.PeekSave(), 1);
    // A version other than 38 peeks as -1; only the first two words are read.
    for (int32_t version : {37, 39}) {
        testsupport::WriteWholeFile(plat::NativePath("save\\save31.sav"), I32(version) + I32(1));
        EXPECT_EQ(SaveMgr.PeekSave(), -1) << version;
    }

    // The per-user files win once they are there.
    ASSERT_TRUE(SaveMgr.Save());
    EXPECT_EQ(SaveMgr.GetSavePath(true), user + ".sav");
    EXPECT_EQ(SaveMgr.GetNamesPath(true), user + ".sav.nms");
    EXPECT_TRUE(fs::exists(SaveFile("save31.sav.nms")));
    EXPECT_EQ(SaveMgr.PeekSave(), 1);

    // Deleting the slot takes its stream from both folders, not its side files.
    SaveMgr.DeleteSave();
    EXPECT_FALSE(fs::exists(SaveFile("save31.sav")));
    EXPECT_FALSE(plat::FileExists("save\\save31.sav"));
    EXPECT_TRUE(fs::exists(SaveFile("save31.sav.nms")));
    EXPECT_TRUE(plat::FileExists("save\\save31.sav.nms"));
}

} // namespace
