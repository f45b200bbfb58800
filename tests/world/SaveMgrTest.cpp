// Saved games: the stream's sections and counters with recording owners,
// damaged and foreign streams, loads that start another world, the peek,
// saves that fail or are killed part-way (the previous files stay whole), the
// request and countdown rules, and the game object's own section.
#include "core/actions/ActionContext.h"
#include "core/app/App.h"
#include "core/base/LittleEndian.h"
#include "core/base/SaveStream.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/TestSupport.h"
#include "ui/Menu.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"
#include "world/SaveMgr.h"
#include "tests/ui/HintText.h"
#include "core/base/TextMgr.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// WORLD is only ever a name in these tests: it is set as the current world and gets no file of its
// own. OTHER_WORLD gets a real file in SetUp, because one test makes the loader start it.
constexpr const char* WORLD = "worlds\\save_test.w";
constexpr const char* OTHER_WORLD = "worlds\\save_other.w";
// One half second per frame is exact in binary, so the countdown checks can compare floats with
// plain equality.
constexpr float FRAME_TIME = 0.5f;

// What the recording owners saw.
struct strRecord {
    // Section numbers are added in the order the owners are called, so comparing against
    // OWNER_ORDER checks both the set and the sequence.
    std::vector<int> written, read;
    bool countersZero = true;     // every section began with its counter at 0
    bool loadingWhileRead = true;  // the loading flag was set in every read
    std::string worldAtFirstRead;
    int failRead = 0;              // this section's reader fails
    int failWrite = 0;             // this section's writer fails after writing
    int killWrite = 0;             // this section's writer kills the process
    std::string sideText = "A";    // written into the physics section's side files
};
// Shared by all the fakes, since sections hold plain function pointers and cannot carry state of
// their own. SetUp replaces it before each test.
strRecord g_Record;

// A recording owner writes its number as one byte and reads it back.
template <int N> bool FakeWrite(FILE* file)
{
    // The flag is sticky: once one section starts with a non-zero counter it stays false for the
    // rest of the test.
    g_Record.countersZero = g_Record.countersZero && SaveBytesWritten == 0;
    g_Record.written.push_back(N);
    // Section 10 comes early in the order, so a failure or kill requested for a later section
    // happens after both side files have received their text.
    if (N == 10) {
        // The physics section's two side files.
        for (const char* suffix : {".sav.drt", ".sav.frt"}) {
            char path[SAVE_PATH_CHARS];
            SaveMgr.GetUserSlotPath(suffix, path, sizeof(path));
            // The handle is not closed here. The tests expect the text to be on disk once a
            // successful Save has returned.
            FILE* side = SaveMgr.OpenSideFile(path);
            if (!side)
                return false;
            std::fputs(g_Record.sideText.c_str(), side);
        }
    }
    const uint8_t byte = static_cast<uint8_t>(N);
    // The byte goes out before the kill and fail switches are looked at, so both leave a stream
    // that already holds part of this section.
    const bool ok = WriteBytes(file, &byte, 1);
    if (g_Record.killWrite == N) {
        // SIGKILL gives the process no chance to flush, so without this the buffered bytes would
        // be lost and the stream on disk would not show a half-finished save.
        std::fflush(file);
        kill(getpid(), SIGKILL);
    }
    return ok && g_Record.failWrite != N;
}

template <int N> bool FakeRead(FILE* file)
{
    // Same sticky check as in the writer, here on the read counter.
    g_Record.countersZero = g_Record.countersZero && SaveBytesRead == 0;
    g_Record.loadingWhileRead = g_Record.loadingWhileRead && SaveMgr.m_bLoading;
    // An empty list means this is the first section read. The world name is taken now to prove
    // that a change of world happens before any owner reads.
    if (g_Record.read.empty())
        g_Record.worldAtFirstRead = Engine.m_CurrentWorld;
    // The number is recorded before the read is tried, so a section that fails or finds no data
    // still appears as the last entry of the list.
    g_Record.read.push_back(N);
    uint8_t byte = 0;
    return ReadBytes(&byte, file, 1) && byte == N && g_Record.failRead != N;
}

// Expands the number list into three parallel arrays, so that entry i of each belongs to the same
// section. The loop runs to SAVE_OWNER_SECTIONS, so the list must hold at least that many numbers
// or the arrays are read past their end.
template <int... N> void InstallFakes(std::integer_sequence<int, N...>)
{
    constexpr int numbers[] = {N...};
    constexpr bool (*writers[])(FILE*) = {FakeWrite<N>...};
    constexpr bool (*readers[])(FILE*) = {FakeRead<N>...};
    strSaveSection* sections = SaveOwnerSections();
    for (int i = 0; i < SAVE_OWNER_SECTIONS; ++i) {
        // Guards the pairing: if the section table is reordered, the fakes would otherwise be
        // attached to the wrong sections and later failures would be hard to explain.
        EXPECT_EQ(sections[i].number, numbers[i]);
        sections[i].write = writers[i];
        sections[i].read = readers[i];
    }
}

// Must stay equal to the list passed to InstallFakes in SetUp. The jump from 19 to 25 is real: the
// look-at name, mouse and settings data lie between those two owners in the stream.
const std::vector<int> OWNER_ORDER = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 25};

// The managers under test are global objects, so the fixture puts the state the tests depend on to
// known values before each test and removes files and objects afterwards.
class SaveMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is searched for expected lines, so lines left by an earlier test must not be
        // there to match.
        plat::RemoveFile("!console.txt");
        // The whole buffer is copied, not just the string, and TearDown copies it back, so later
        // tests see the user folder they started with.
        std::memcpy(m_SavedUserFolder, g_UserFolder, sizeof(g_UserFolder));
        m_Root = testsupport::MakeTempFolder("saves");
        m_User = m_Root + "/Tillvane2015";
        fs::create_directories(m_User + "/save");
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", m_User.c_str());
        fs::create_directories(plat::StartFolder() + "/worlds");
        // The named light is what the world-change test looks up to prove that this file was
        // really loaded.
        testsupport::WriteWholeFile(plat::NativePath(OTHER_WORLD), "light\r\nname other_lamp\r\n");

        g_Record = strRecord{};
        InstallFakes(std::integer_sequence<int, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 25>{});
        g_Settings = strEngineSettings{};
        g_GameState = strGameState{};
        ProfileMgr.m_CurrentIndex = 0;
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", WORLD);
        // Each SaveMgr.Update takes this much off the countdown, so the tests count time in calls.
        Engine.m_FrameTime = FRAME_TIME;
        Engine.m_bScriptedCamera = 0;
        Player.m_bTransition = 0;
        SaveMgr.m_bSavePending = 0;
        SaveMgr.m_fCountdown = 0.0f;
        SaveMgr.m_bWorldFromSave = 0;
        SaveMgr.m_bLoading = 0;
        ClearHint();
        ConsoleSetTarget(EConsoleTarget::WideScreen, 0.0f);
        GameAI::FreeVariables();
        GameAI::FreeLevels();
    }
    void TearDown() override
    {
        // A test that started a world must leave it before its objects are deleted and the world
        // name is cleared.
        if (Engine.m_bWorldLoaded)
            Engine.LeaveWorld();
        Engine.m_bWorldLoaded = 0;
        Engine.DeleteAllObjects();
        Engine.m_CurrentWorld[0] = 0;
        // Takes the fakes out of the global section table again, so they do not stay installed
        // after this fixture.
        ResetSaveOwnerSections();
        GameAI::FreeVariables();
        GameAI::FreeLevels();
        plat::RemoveFile(OTHER_WORLD);
        std::memcpy(g_UserFolder, m_SavedUserFolder, sizeof(g_UserFolder));
        testsupport::RemoveTree(m_Root);
        g_Settings = strEngineSettings{};
        g_GameState = strGameState{};
    }

    // The two digits are the profile index and the game mode. SetUp leaves both at 0, so this
    // helper names slot 00 only; tests of other slots spell the path out.
    std::string SaveFile(const std::string& suffix = ".sav") const { return m_User + "/save/save00" + suffix; }
    std::string Stream() const { return testsupport::ReadWholeFile(SaveFile()); }
    void WriteStream(const std::string& bytes) const { testsupport::WriteWholeFile(SaveFile(), bytes); }
    static bool Logged(const std::string& line) { return testsupport::Logged(line); }
    // Offset of the first owner section in a stream of WORLD with an empty level text.
    static size_t OwnerSectionsAt() { return 4 + 4 + 4 + (4 + std::strlen(WORLD)) + 4 + 16 + GAME_STATE_BYTES; }

    char m_SavedUserFolder[sizeof(g_UserFolder)] = {};
    std::string m_Root, m_User;
    // As a member it is constructed before SetUp and destroyed after TearDown, so it still exists
    // while TearDown deletes the engine's objects.
    ScopedStandInMeshes m_Meshes;
};

TEST_F(SaveMgrTest, TheStreamHoldsItsSectionsInOrder)
{
    // The values differ from what the test resets the structures to before loading, so a field
    // that is not restored shows up.
    g_GameState.Money = 12345;
    g_GameState.FreePlayFlag = 0;
    g_Settings.Difficulty = 2;
    g_Settings.GlobalTimeSpeed = 3.0f;
    g_Settings.DrawAmbientLitObjects = 0;
    std::snprintf(g_ActionContext.szDirectionPointer, sizeof(g_ActionContext.szDirectionPointer), "%s", "barn");
    Mouse.m_State = strMouseState{{1, 1, 1, 1}, 3.0, 0.5, 0.0, 0.0, 0.0, 0.0};
    // The test calls Save directly without a request before it, so it fills the snapshot itself
    // from the live mouse state.
    WriteMouseBlock(Mouse.m_State, SaveMgr.m_MouseSnapshot);
    ASSERT_TRUE(SaveMgr.Save());
    EXPECT_EQ(g_Record.written, OWNER_ORDER);
    EXPECT_TRUE(g_Record.countersZero);
    // The temporary file must be gone after a successful save, leaving only the finished stream
    // under the final name.
    EXPECT_FALSE(fs::exists(SaveFile(".sav.tmp")));

    const std::string s = Stream();
    const auto* b = reinterpret_cast<const uint8_t*>(s.data());
    // 38 is the version this loader accepts; the damaged-stream test changes these same four
    // bytes.
    EXPECT_EQ(GetI32(b), 38);
    EXPECT_EQ(GetI32(b + 4), 0);
    EXPECT_EQ(GetI32(b + 8), 2);
    EXPECT_EQ(GetI32(b + 12), static_cast<int32_t>(std::strlen(WORLD)));
    EXPECT_EQ(s.substr(16, std::strlen(WORLD)), WORLD);
    // From here "at" walks the stream section by section. WORLD has 18 characters, so it starts at
    // 16 + 18 = 34.
    size_t at = 16 + std::strlen(WORLD);
    EXPECT_EQ(GetI32(b + at), 0);   // no level text
    at += 4;
    // The shift binds tighter than the or, so this is a little-endian 16-bit value: 2024 is stored
    // as 0xE8 0x07, and 232 + 7 * 256 = 2024.
    EXPECT_GE(b[at] | b[at + 1] << 8, 2024);   // the year
    at += 16;
    strGameState state{};
    DecodeGameState(b + at, &state);
    EXPECT_EQ(state.Money, 12345);
    at += GAME_STATE_BYTES;
    // Each fake owner wrote exactly one byte, its own number, so these twelve sections take twelve
    // bytes.
    for (int n = 8; n <= 19; ++n)
        EXPECT_EQ(b[at++], n);
    // Strings are stored as a four-byte length followed by the characters without a terminator, so
    // "barn" takes 8 bytes.
    EXPECT_EQ(GetI32(b + at), 4);
    EXPECT_EQ(s.substr(at + 4, 4), "barn");
    at += 8;
    strMouseState mouse{};
    ReadMouseBlock(b + at, &mouse);
    EXPECT_EQ(mouse.buttons[0] + mouse.buttons[3], 0);   // the buttons are stored as 0
    EXPECT_EQ(mouse.yaw, 3.0);
    EXPECT_EQ(Mouse.m_State.buttons[0], 1);             // the live state keeps them
    at += 80;
    EXPECT_EQ(GetI32(b + at), 2);
    EXPECT_EQ(GetFloat(b + at + 4), 3.0f);
    EXPECT_EQ(b[at + 8], 1);
    EXPECT_EQ(b[at + 9], 0);
    EXPECT_EQ(b[at + 10], 1);
    // The last owner comes after the settings, and the size check after it proves that nothing
    // follows.
    EXPECT_EQ(b[at + 11], 25);
    EXPECT_EQ(s.size(), at + 12);

    // The side files of the sections are there too.
    EXPECT_EQ(testsupport::ReadWholeFile(SaveFile(".sav.drt")), "A");
    EXPECT_EQ(SaveMgr.PeekSave(), 0);

    // Read back: the sections in order, each counter from 0, the values applied.
    g_GameState = strGameState{};
    // Both structures are cleared so that the values checked below can only come from the stream.
    g_Settings = strEngineSettings{};
    // A marker variable that is not in the stream; its absence later shows that loading clears the
    // variables that existed before.
    GameAI::Set("before_load", nullptr);
    SaveMgr.Load();
    EXPECT_EQ(g_Record.read, OWNER_ORDER);
    EXPECT_TRUE(g_Record.countersZero);
    EXPECT_TRUE(g_Record.loadingWhileRead);
    EXPECT_TRUE(Logged("Saved game loaded."));
    EXPECT_TRUE(Logged("Wszystko wyczyszczone"));
    EXPECT_EQ(g_GameState.Money, 12345);
    EXPECT_EQ(g_Settings.Difficulty, 2);
    EXPECT_EQ(g_Settings.GlobalTimeSpeed, 3.0f);
    EXPECT_EQ(g_Settings.DrawAmbientLitObjects, 0);
    EXPECT_EQ(Mouse.m_State.yaw, 3.0);
    EXPECT_EQ(Mouse.m_State.buttons[0], 0);
    EXPECT_EQ(SaveMgr.m_bLoading, 0);
    EXPECT_EQ(SaveMgr.m_bWorldFromSave, 1);
    // This is the count when the stream's world is already the current one. When the load has to
    // start another world the count is 0 instead.
    EXPECT_EQ(MainGame.m_StartupFrames, 9u);
    EXPECT_EQ(GameAI::FindVariable("before_load"), nullptr);   // the variables were freed
    // ASSERT is enough here because the check only needs the variable to exist.
    ASSERT_NE(GameAI::FindVariable("Vannet_captured"), nullptr);  // and this one unset again
}

TEST_F(SaveMgrTest, DamagedForeignAndMissingStreams)
{
    ASSERT_TRUE(SaveMgr.Save());
    const std::string whole = Stream();
    // With an 18-character world name the owners start at 12 + 22 + 4 + 16 = 54 plus
    // GAME_STATE_BYTES.
    const size_t owners = OwnerSectionsAt();
    std::string version37 = whole;
    PutI32(reinterpret_cast<uint8_t*>(version37.data()), 37);
    std::string versionMinus1 = whole;
    PutI32(reinterpret_cast<uint8_t*>(versionMinus1.data()), -1);
    std::string longWorld = whole.substr(0, 12);
    // The explicit length 4 matters: the literal contains zero bytes and would otherwise end after
    // two characters. The bytes are 0x2c + 0x01 * 256 = 300, matching the 300 characters that
    // follow.
    longWorld += std::string("\x2c\x01\x00\x00", 4) + std::string(300, 'w') + whole.substr(owners - 4 - 16 - 84);
    struct Case {
        const char* name;
        std::string bytes;     // empty: no file
        // Whether "Saved game loaded." must be logged, which is not the same as being read
        // completely: the stream without its last section still counts as loaded.
        bool loaded;
        std::vector<int> read;
        const char* line;      // a further log line
        // 0 when the header is acceptable, -1 when there is no usable stream. The peek does not
        // notice damage further in, so the damaged cases expect 0 as well.
        int32_t peek;
        int failRead = 0;
    };
    // Dropping the final byte removes all of section 25. Its reader is then not called at all,
    // unlike a reader that is called and runs out of data.
    const std::vector<int> untilAfter24 = {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    // In the "cut short" case three owner bytes remain, for 8, 9 and 10. Reader 11 is still
    // called, records itself and fails, which is why 11 is in its list. Version -1 is expected in
    // the log as an unsigned number, hence 4294967295.
    const Case cases[] = {
        {"whole", whole, true, OWNER_ORDER, nullptr, 0},
        {"ends after section 24", whole.substr(0, whole.size() - 1), true, untilAfter24, nullptr, 0},
        {"version 37", version37, false, {}, "Save version invalid: 37", -1},
        {"version -1", versionMinus1, false, {}, "Save version invalid: 4294967295", -1},
        {"missing", "", false, {}, nullptr, -1},
        {"a 300-character string", longWorld, false, {}, "Damaged save stream in section world name", 0},
        {"cut short", whole.substr(0, owners + 3), false, {8, 9, 10, 11}, "Damaged save stream in section player", 0},
        {"a failing section", whole, false, {8, 9, 10, 11, 12}, "Damaged save stream in section silos", 0, 12},
        {"random bytes", testsupport::NoiseBytes(4096, 7), false, {}, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, because lines are searched for and counted below and those of the
        // previous case would be counted too.
        plat::RemoveFile("!console.txt");
        fs::remove(SaveFile());
        if (!c.bytes.empty())
            WriteStream(c.bytes);
        g_Record.read.clear();
        g_Record.failRead = c.failRead;
        // Set again each time, since a load that gets past the header frees it.
        GameAI::Set("kept", nullptr);
        SaveMgr.m_bWorldFromSave = 0;
        // The peek runs before Load so that it sees the file alone, without any state a load
        // leaves behind.
        EXPECT_EQ(SaveMgr.PeekSave(), c.peek);
        SaveMgr.Load();
        EXPECT_TRUE(Logged("Loading " + m_User + "\\save\\save00.sav") || c.bytes.empty());
        EXPECT_EQ(Logged("Saved game loaded."), c.loaded);
        EXPECT_EQ(g_Record.read, c.read);
        if (c.line) {
            EXPECT_TRUE(Logged(c.line)) << c.line;
        }
        // Every stream refused or stopped names its file once, with what was wrong.
        const std::string log = testsupport::ReadWholeFile(plat::NativePath("!console.txt"));
        // The condition groups as (loaded or no file) ? 0 : 1, so a missing file gives no such
        // line, just like a good one.
        EXPECT_EQ(testsupport::LinesStarting(log, m_User + "\\save\\save00.sav: "), c.loaded || c.bytes.empty() ? 0 : 1)
            << log;
        if (c.name == std::string("a 300-character string")) {
            EXPECT_TRUE(Logged("Bad string length in save stream: 300"));
        }
        if (c.name == std::string("cut short")) {
            EXPECT_TRUE(Logged(m_User + "\\save\\save00.sav: damaged, loading stopped in section player"));
        }
        if (c.name == std::string("version 37")) {
            EXPECT_TRUE(Logged(m_User + "\\save\\save00.sav: refused, version 37 (this game reads 38)"));
        }
        EXPECT_EQ(SaveMgr.m_bLoading, 0);
        // A refused load changes nothing; a damaged one has already freed the variables.
        const bool refused = c.bytes.empty() || c.peek == -1;
        // The left side is a comparison that yields bool, so the variable must survive exactly
        // when the load was refused.
        EXPECT_EQ(GameAI::FindVariable("kept") != nullptr, refused);
        EXPECT_EQ(SaveMgr.m_bWorldFromSave, refused ? 0 : 1);
    }
}

TEST_F(SaveMgrTest, AStreamOfAnotherWorldStartsItFirst)
{
    // The current world is switched only while saving, so the stream names OTHER_WORLD; it is
    // switched back before loading to make the two differ.
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", OTHER_WORLD);
    ASSERT_TRUE(SaveMgr.Save());
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", WORLD);
    SaveMgr.Load();
    EXPECT_TRUE(Logged(std::string("Starting world ") + OTHER_WORLD));
    EXPECT_TRUE(Logged("World started"));
    EXPECT_TRUE(Logged("Saved game loaded."));
    EXPECT_STREQ(Engine.m_CurrentWorld, OTHER_WORLD);
    // The final world name alone would not show the order; this proves the new world was already
    // current when the first owner read its data.
    EXPECT_EQ(g_Record.worldAtFirstRead, OTHER_WORLD);
    // The world's own steps cleared the loading flag; the rest was read with it set.
    EXPECT_TRUE(g_Record.loadingWhileRead);
    EXPECT_EQ(SaveMgr.m_bWorldFromSave, 1);
    EXPECT_EQ(MainGame.m_StartupFrames, 0u);
    // The object exists only in OTHER_WORLD's file, so finding it shows the world was loaded and
    // not just renamed.
    EXPECT_NE(Engine.FindObjectByName("other_lamp", false, false), nullptr);
}

TEST_F(SaveMgrTest, TheLevelTextIsCutAndReadsBack)
{
    // Longer than the limit on purpose: 300 characters go in, and the stream must hold a length of
    // 255 and the first 255 of them.
    const std::string text(300, 'L');
    const std::string script = "level " + std::string(WORLD) + "\r\nlevel_d " + text + "\r\n";
    testsupport::WriteWholeFile(plat::NativePath("save_level.txt"), script);
    ASSERT_TRUE(GameAI::ReadScript("save_level.txt"));
    // Selection comes after the script is read and while WORLD is current, the same world the
    // script's level line names.
    GameAI::SelectLevel();
    ASSERT_TRUE(SaveMgr.Save());
    const std::string s = Stream();
    // The level text follows the world name, so its length field is at 16 + 18 = 34.
    const size_t at = 16 + std::strlen(WORLD);
    EXPECT_EQ(GetI32(reinterpret_cast<const uint8_t*>(s.data()) + at), 255);
    EXPECT_EQ(s.substr(at + 4, 255), text.substr(0, 255));
    SaveMgr.Load();
    EXPECT_TRUE(Logged("Saved game loaded."));
    // TearDown does not remove this script, so the test does.
    plat::RemoveFile("save_level.txt");
}

TEST_F(SaveMgrTest, AFailedOrKilledSaveLeavesThePreviousFilesWhole)
{
    // Establishes a good set of files with side text "A", which the failures below must leave byte
    // for byte the same.
    ASSERT_TRUE(SaveMgr.Save());
    const std::vector<std::string> files = {SaveFile(), SaveFile(".sav.drt"), SaveFile(".sav.frt")};
    std::vector<std::string> before;
    for (const std::string& f : files)
        before.push_back(testsupport::ReadWholeFile(f));
    ASSERT_EQ(before[1], "A");

    // A section whose write fails: nothing is replaced and "MSaved" is not shown.
    g_Record.sideText = "B";
    // Section 12 fails after section 10 has written "B", so this also proves that side files
    // already written do not replace the old ones.
    g_Record.failWrite = 12;
    SaveMgr.m_bSavePending = 1;
    // Less than one frame of 0.5, so a single Update reaches zero and performs the save.
    SaveMgr.m_fCountdown = 0.1f;
    SaveMgr.Update();
    // The request is used up even though the save failed, so it is not tried again every frame.
    EXPECT_EQ(SaveMgr.m_bSavePending, 0);
    EXPECT_NE(HintText(), TextMgr.GetText(">MSaved"));
    EXPECT_TRUE(Logged("Can't write save file " + m_User + "\\save\\save00.sav"));
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(testsupport::ReadWholeFile(files[i]), before[i]) << files[i];

    // Killed inside a section: a child process dies mid-save.
    g_Record.failWrite = 0;
    g_Record.killWrite = 15;
    // The child gets its own copy of the global state, including the kill switch, so the signal
    // ends only the child and the test process goes on.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SaveMgr.Save();
        // If the kill did not happen, _exit would end the child without running the test
        // framework's exit code, and the signal check in the parent would fail.
        _exit(0);   // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Proves that the child really died from a signal; a normal exit would make the file
    // comparison below meaningless.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(testsupport::ReadWholeFile(files[i]), before[i]) << files[i];

    // The next save that succeeds replaces all of them.
    g_Record.killWrite = 0;
    // Goes through Update and not Save, because the hint text is part of what is checked. It also
    // shows that whatever the killed child left behind does not block a later save.
    SaveMgr.m_bSavePending = 1;
    SaveMgr.m_fCountdown = 0.1f;
    SaveMgr.Update();
    EXPECT_EQ(HintText(), TextMgr.GetText(">MSaved"));
    EXPECT_EQ(testsupport::ReadWholeFile(SaveFile(".sav.drt")), "B");
    EXPECT_FALSE(fs::exists(SaveFile(".sav.tmp")));

    // No folder to write into.
    fs::remove_all(m_User + "/save");
    // Without the folder no output can be opened, so Save must return false and log a different
    // line from the one for a section that fails.
    EXPECT_FALSE(SaveMgr.Save());
    EXPECT_TRUE(Logged("Can't open save output file " + m_User + "\\save\\save00.sav"));
}

TEST_F(SaveMgrTest, RequestsAndTheCountdown)
{
    struct Case {
        const char* name;
        bool scripted, transition, failed, wideScreen;
        bool accepted;
    };
    // Each refused case switches on exactly one of the four conditions, so every one of them is
    // shown to be enough by itself.
    const Case cases[] = {
        {"in game", false, false, false, false, true},
        {"camera flight", true, false, false, false, false},
        {"transition", false, true, false, false, false},
        {"mission failed", false, false, true, false, false},
        {"letterbox", false, false, false, true, false},
    };
    for (const Case& c : cases) {
        // Reset per case, so a request accepted earlier cannot look like one accepted now.
        SaveMgr.m_bSavePending = 0;
        SaveMgr.m_fCountdown = 0.0f;
        Engine.m_bScriptedCamera = c.scripted;
        Player.m_bTransition = c.transition;
        g_GameState.GameFailed = c.failed;
        ConsoleSetTarget(EConsoleTarget::WideScreen, c.wideScreen ? 1.0f : 0.0f);
        SaveMgr.RequestSave();
        EXPECT_EQ(SaveMgr.m_bSavePending, c.accepted) << c.name;
        // A refused request must leave the countdown alone as well, not only the pending flag.
        EXPECT_EQ(SaveMgr.m_fCountdown, c.accepted ? 5.0f : 0.0f) << c.name;
        // A refused request is dropped, and the save itself refuses too.
        if (!c.accepted) {
            EXPECT_FALSE(SaveMgr.Save()) << c.name;
        }
    }
    // The last case leaves its condition set, and the countdown part below needs all of them off.
    Engine.m_bScriptedCamera = 0;
    Player.m_bTransition = 0;
    g_GameState.GameFailed = 0;
    ConsoleSetTarget(EConsoleTarget::WideScreen, 0.0f);

    // The countdown runs in game frames; a second request restarts it; a
    // transition pauses it.
    SaveMgr.RequestSave();
    SaveMgr.Update();
    // One frame of 0.5 from 5.0.
    EXPECT_EQ(SaveMgr.m_fCountdown, 4.5f);
    EXPECT_EQ(HintText(), TextMgr.GetText(">MSave"));
    SaveMgr.RequestSave();
    EXPECT_EQ(SaveMgr.m_fCountdown, 5.0f);
    Player.m_bTransition = 1;
    SaveMgr.Update();
    // The value is unchanged although Update ran, so a transition holds the countdown without
    // cancelling the request.
    EXPECT_EQ(SaveMgr.m_fCountdown, 5.0f);
    Player.m_bTransition = 0;
    // Nine frames take 4.5 from 5.0 and leave 0.5: still pending, with no file yet. The tenth call
    // reaches 0 and saves.
    for (int i = 0; i < 9; ++i)
        SaveMgr.Update();
    EXPECT_EQ(SaveMgr.m_bSavePending, 1);
    EXPECT_FALSE(fs::exists(SaveFile()));
    SaveMgr.Update();
    EXPECT_EQ(SaveMgr.m_bSavePending, 0);
    EXPECT_EQ(SaveMgr.m_fCountdown, 0.0f);
    EXPECT_EQ(HintText(), TextMgr.GetText(">MSaved"));
    EXPECT_TRUE(fs::exists(SaveFile()));

    // The other game mode goes to the other slot file; the profile index
    // is the first digit (-1 when none is selected).
    g_GameState.FreePlayFlag = 1;
    // Index 0 and mode 1 give save01; index -1 and mode 1 below give save-11, where the minus sign
    // belongs to the index.
    EXPECT_TRUE(SaveMgr.Save());
    EXPECT_TRUE(fs::exists(m_User + "/save/save01.sav"));
    ProfileMgr.m_CurrentIndex = -1;
    EXPECT_TRUE(SaveMgr.Save());
    EXPECT_TRUE(fs::exists(m_User + "/save/save-11.sav"));
    // Both are put back so that DeleteSave and PeekSave work on slot 00, the file SaveFile names.
    ProfileMgr.m_CurrentIndex = 0;
    g_GameState.FreePlayFlag = 0;

    // Deleting the slot removes its stream.
    SaveMgr.DeleteSave();
    EXPECT_FALSE(fs::exists(SaveFile()));
    EXPECT_EQ(SaveMgr.PeekSave(), -1);
}

TEST_F(SaveMgrTest, TheGameObjectSectionRoundTrips)
{
    ResetSaveOwnerSections();
    // An unnamed temporary file that disappears when closed, so the section is tested without a
    // slot or the rest of the stream.
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    MainGame.m_bCameraMoveActive = 1;
    MainGame.m_vCameraMovePosition = {1.0f, 2.0f, 3.0f};
    MainGame.m_vCameraMoveDirection = {0.0f, 0.0f, 1.0f};
    MainGame.m_fCameraMoveSpeed = 7.5f;
    std::snprintf(MainGame.m_CameraLookAt, sizeof(MainGame.m_CameraLookAt), "%s", "tower");
    SetFarZ(800.0f);
    // The sizes add up to 46 bytes. The empty string still costs 4 for its length, and "tower"
    // costs 4 + 5.
    ASSERT_TRUE(MainGame.Save(file));
    // "" + far + flag + 2 vectors + speed + "tower"
    EXPECT_EQ(std::ftell(file), 4 + 4 + 1 + 12 + 12 + 4 + 4 + 5);
    // Flag, name and far distance are changed after saving, so the checks below pass only if Load
    // restores them.
    MainGame.m_bCameraMoveActive = 0;
    MainGame.m_CameraLookAt[0] = 0;
    SetFarZ(100.0f);
    // Besides going back to the start, this is the repositioning C requires between writing to and
    // reading from the same stream.
    std::rewind(file);
    ASSERT_TRUE(MainGame.Load(file));
    EXPECT_EQ(MainGame.m_bCameraMoveActive, 1);
    EXPECT_STREQ(MainGame.m_CameraLookAt, "tower");
    EXPECT_EQ(MainGame.m_fCameraMoveSpeed, 7.5f);
    EXPECT_EQ(MainGame.m_vCameraMovePosition.z, 3.0f);
    EXPECT_EQ(GetFarZ(), 800.0f);
    std::fclose(file);
    // SetUp does not reset MainGame, so the flag would otherwise stay on for later tests.
    MainGame.m_bCameraMoveActive = 0;
}

} // namespace
