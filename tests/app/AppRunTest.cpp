// Whole-game runs of the executable on a private copy of the game folder,
// headless, with private per-user and runtime folders.
#include "platform/image/Png.h"
#include "platform/os/Os.h"
#include "tests/StartMenuSetting.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// No run of the game takes longer (a loaded machine included); the
// sanitizer builds run several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int RUN_LIMIT_SECONDS = 900;
#else
constexpr int RUN_LIMIT_SECONDS = 120;
#endif

struct RunResult {
    int exitCode = -1;
    double seconds = 0.0;
};

class GameRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = testsupport::MakeTempFolder("apprun");
        m_Game = m_Root + "/game";
        m_UserData = m_Root + "/userdata";
        m_Runtime = m_Root + "/runtime";
        testsupport::CopyGameFolder(m_Game);
        fs::create_directories(m_UserData);
        fs::create_directories(m_Runtime);
    }
    void TearDown() override { testsupport::RemoveTree(m_Root); }

    // extraEnv: further "NAME=value" entries. The run's stderr goes to StderrText().
    RunResult Start(std::vector<std::string> args, std::vector<std::string> extraEnv = {}, bool withData = true)
    {
        // A test's own variables come first, so they win over the defaults.
        std::vector<std::string> env = testsupport::GameProcessEnvironment(std::move(extraEnv), m_UserData, m_Runtime);
        // Without --data the game runs in the folder it is started in.
        if (withData)
            args.insert(args.begin(), {TILLVANE_EXE, "--data", m_Game});
        else
            args.insert(args.begin(), TILLVANE_EXE);
        std::vector<char*> argv = testsupport::PointerList(args), envp = testsupport::PointerList(env);

        RunResult run;
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string errPath = m_Root + "/stderr.txt";
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!withData)
            posix_spawn_file_actions_addchdir_np(&actions, m_Game.c_str());
        const int spawned = posix_spawn(&pid, TILLVANE_EXE, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return run;
        int status = 0;
        // A run past its time limit is ended (and reported as killed).
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(RUN_LIMIT_SECONDS)) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            plat::SleepMs(20);
        }
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return run;
    }

    std::string ConsoleLog() const { return testsupport::ReadWholeFile(m_Game + "/!console.txt"); }
    std::string StderrText() const { return testsupport::ReadWholeFile(m_Root + "/stderr.txt"); }

    std::string m_Root, m_Game, m_UserData, m_Runtime;
};

bool ReadPngSize(const std::string& path, unsigned* w, unsigned* h)
{
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    if (!plat::ReadPng(path.c_str(), &pixels, &width, &height))
        return false;
    *w = static_cast<unsigned>(width);
    *h = static_cast<unsigned>(height);
    return true;
}

// A PNG's pixels as RGBA; empty when it cannot be read.
std::vector<unsigned char> ReadPngPixels(const std::string& path)
{
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    plat::ReadPng(path.c_str(), &pixels, &width, &height);
    return pixels;
}

// "StartMenu 1" (the sample folder's own "ar.cfg") opens the front end: the
// menu comes on and, with no profile chosen yet, the main page sends the
// player to the profile page; the picture of frame 60 is not the yard's of a
// "StartMenu 0" run.
TEST_F(GameRun, StartMenuOpensTheFrontEndInsteadOfTheYard)
{
    std::vector<unsigned char> pictures[2];
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "StartMenu 1" : "StartMenu 0");
        testsupport::WriteStartMenu(m_Game, menu);
        const std::string shot = m_Root + (menu ? "/menu.png" : "/yard.png");
        ASSERT_EQ(Start({"--frames", "60", "--size", "320x240", "--fixed-dt", "0.02", "--seed", "1", "--screenshot",
                         shot})
                      .exitCode,
                  0)
            << StderrText();
        const std::string log = ConsoleLog();
        EXPECT_EQ(testsupport::HasLine(log, "CMenu::On()"), menu);
        EXPECT_EQ(testsupport::HasLine(log, "Przekierunkowuje main na Profile"), menu);
        pictures[menu] = ReadPngPixels(shot);
        ASSERT_EQ(pictures[menu].size(), 320u * 240u * 4u);
    }
    size_t differing = 0;
    for (size_t i = 0; i < pictures[0].size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int(pictures[0][i + c]) - int(pictures[1][i + c])));
        differing += most > 24 ? 1 : 0;
    }
    EXPECT_GT(differing, pictures[0].size() / 4 / 4) << "pixels of the front end unlike the yard's";
}

TEST_F(GameRun, StartsLogsAndQuitsAfterItsFrames)
{
    testsupport::WriteWholeFile(m_Game + "/!console.txt", "previous run\n");
    testsupport::WriteWholeFile(m_Game + "/!error.txt", "old fault\n");
    const std::string shot = m_Root + "/out.png";

    const RunResult run = Start({"--frames", "30", "--screenshot", shot});
    ASSERT_EQ(run.exitCode, 0);

    const std::string log = ConsoleLog();
    EXPECT_EQ(log.rfind("Welcome to Tillvane 2015. Powered by Corvex 7 Engine.\n", 0), 0u) << log;
    const std::string bye = "Corvex 7 exiting properly, good bye!\n";
    ASSERT_GE(log.size(), bye.size());
    EXPECT_EQ(log.substr(log.size() - bye.size()), bye);
    EXPECT_FALSE(fs::exists(m_Game + "/!error.txt"));

    for (const char* folder : {"Tillvane2015", "Tillvane2015/Save", "Tillvane2015/data", "Tillvane2015/data/fields",
                               "Tillvane2015/worlds"})
        EXPECT_TRUE(fs::is_directory(m_UserData + "/" + folder)) << folder;

    // The sample "ar.cfg" runs windowed, 1280 x 720.
    unsigned w = 0, h = 0;
    ASSERT_TRUE(ReadPngSize(shot, &w, &h));
    EXPECT_EQ(w, 1280u);
    EXPECT_EQ(h, 720u);
}

TEST_F(GameRun, EngineFramesRunAndTheEngineShutsDown)
{
    // Past the 20th frame the worker threads run; the shut-down stops them.
    const RunResult run = Start({"--frames", "120", "--size", "320x240", "--fixed-dt", "0.02"});
    ASSERT_EQ(run.exitCode, 0);
    const std::string log = ConsoleLog();
    EXPECT_NE(log.find("sizeof(MsgServerSyncField_t) == 1016\n"), std::string::npos);
    // The yard's machines were built whole: every wheel, hook and hitch socket found.
    EXPECT_NE(log.find("prefabs\\pojazdy\\tractor01\\wheel_front.x"), std::string::npos);
    for (const char* failure : {"Failed to add wheel ", "Can't read wheel socket ", "Can't read hak socket ",
                                "Can't read Zaczep3P socket "})
        EXPECT_EQ(log.find(failure), std::string::npos) << failure;
    const std::string bye = "Corvex 7 exiting properly, good bye!\n";
    ASSERT_GE(log.size(), bye.size());
    EXPECT_EQ(log.substr(log.size() - bye.size()), bye);
}

TEST_F(GameRun, TheSampleCareerAndWorldScriptsRunWithoutFaults)
{
    // "RaportVariables" reports every world-script variable change.
    std::string config = testsupport::ReadWholeFile(m_Game + "/ar.cfg");
    testsupport::WriteWholeFile(m_Game + "/ar.cfg", config + "RaportVariables 1\r\n");
    const RunResult run = Start({"--frames", "300", "--size", "320x240", "--fixed-dt", "0.02"});
    ASSERT_EQ(run.exitCode, 0);
    // The quest script of the farm yard parsed without a fault.
    EXPECT_FALSE(fs::exists(m_Game + "/!QSErrors.txt"));
    EXPECT_FALSE(fs::exists(m_Game + "/QSErrors.txt"));
    // The yard's AI script set its variables and printed its line.
    const std::string variables = testsupport::ReadWholeFile(m_Game + "/!variables.txt");
    for (const char* line : {"zmienna yard_open set\n", "zmienna yard_greeted set\n", "zmienna yard_clock set\n"})
        EXPECT_NE(variables.find(line), std::string::npos) << line << variables;
    EXPECT_NE(ConsoleLog().find("\nThe farm yard is open.\n"), std::string::npos);
}

TEST_F(GameRun, SecondInstanceReturnsAtOnce)
{
    // Another process of the game holds the instance lock.
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        setenv("XDG_RUNTIME_DIR", m_Runtime.c_str(), 1);
        if (!plat::AcquireInstanceLock("Tillvane 2015"))
            _exit(3);
        pause();
        _exit(0);
    }
    // Wait until the lock file exists and is held.
    for (int i = 0; i < 200; ++i) {
        bool held = false;
        for (const auto& e : fs::directory_iterator(m_Runtime))
            held = held || e.path().filename().string().find("Tillvane 2015") != std::string::npos;
        if (held)
            break;
        plat::SleepMs(10);
    }
    plat::SleepMs(50);
    testsupport::WriteWholeFile(m_Game + "/!error.txt", "kept\n");

    const RunResult run = Start({"--frames", "5"});
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);

    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(fs::exists(m_Game + "/!console.txt"));
    EXPECT_EQ(testsupport::ReadWholeFile(m_Game + "/!error.txt"), "kept\n");
    EXPECT_FALSE(fs::exists(m_UserData + "/Tillvane2015"));
}

TEST_F(GameRun, BackupConsoleKeepsThePreviousLog)
{
    testsupport::WriteWholeFile(m_Game + "/ar.cfg", "Windowed 1\r\nStartMenu 1\r\nBackupConsole 1\r\n");
    testsupport::WriteWholeFile(m_Game + "/!console.txt", "previous run\n");
    ASSERT_EQ(Start({"--frames", "2", "--size", "320x240"}).exitCode, 0);
    int backups = 0;
    for (const auto& e : fs::directory_iterator(m_Game)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("!Console ", 0) == 0 && name.find(" at ") != std::string::npos) {
            ++backups;
            EXPECT_EQ(testsupport::ReadWholeFile(e.path().string()), "previous run\n");
        }
    }
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(ConsoleLog().rfind("Welcome", 0), 0u);
}

TEST_F(GameRun, GameNameNamesTheInstanceWithAndWithoutDataFolder)
{
    // The language texts are read by the globals' construction, before the
    // entry point's first line takes the title from them.
    const std::string keys = m_Game + "/scripts/lockit/text_keys.txt";
    std::string texts = testsupport::ReadWholeFile(keys);
    const std::string name = ">GameName = Tillvane 2015";
    ASSERT_EQ(texts.rfind(name, 0), 0u);
    testsupport::WriteWholeFile(keys, ">GameName = Orchard Title Check" + texts.substr(name.size()));
    for (const bool withData : {true, false}) {
        SCOPED_TRACE(withData ? "--data" : "started in the game folder");
        fs::remove(m_Runtime + "/Orchard Title Check.lock");
        ASSERT_EQ(Start({"--frames", "2", "--size", "160x120"}, {}, withData).exitCode, 0);
        EXPECT_TRUE(fs::exists(m_Runtime + "/Orchard Title Check.lock"));
        EXPECT_FALSE(fs::exists(m_Runtime + "/Tillvane 2015.lock"));
    }
}

TEST_F(GameRun, AConstructorsLogLineReachesTheLogBeforeItsBackup)
{
    // The engine's construction reads the name prefixes; a file too short
    // is logged while the globals are built.
    testsupport::WriteWholeFile(m_Game + "/save/NamePrefixes.cfg", "m");
    testsupport::WriteWholeFile(m_Game + "/ar.cfg", "Windowed 1\r\nStartMenu 1\r\nBackupConsole 1\r\n");
    ASSERT_EQ(Start({"--frames", "2", "--size", "160x120"}).exitCode, 0);
    int backups = 0;
    for (const auto& e : fs::directory_iterator(m_Game)) {
        const std::string file = e.path().filename().string();
        if (file.rfind("!Console ", 0) != 0)
            continue;
        ++backups;
        EXPECT_NE(testsupport::ReadWholeFile(e.path().string()).find(
                      "save\\NamePrefixes.cfg too short, default prefixes used\n"),
                  std::string::npos);
    }
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(ConsoleLog().rfind("Welcome", 0), 0u);
}

TEST_F(GameRun, ScreenshotHasTheRequestedSizeAndShowsTheStartWorld)
{
    // The sample folder starts its farm yard; the world is drawn once its
    // start-up frames have made it ready.
    const std::string shot = m_Root + "/small.png";
    ASSERT_EQ(Start({"--frames", "70", "--fixed-dt", "0.05", "--size", "320x240", "--screenshot", shot}).exitCode, 0);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(plat::ReadPng(shot.c_str(), &pixels, &width, &height));
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    // Above the yard the far plane shows the fog's bluish grey (the frame's
    // clear colour no longer shows through); below, the lit grass.
    EXPECT_GT(pixels[0], 60);
    EXPECT_GE(pixels[2], pixels[0]);
    EXPECT_GE(pixels[2], pixels[1]);
    const size_t ground = static_cast<size_t>(((height - 4) * width + width / 2) * 4);
    EXPECT_GT(pixels[ground + 1], pixels[ground + 2]) << "green over blue";
    EXPECT_GT(pixels[ground + 1], 40);
}

// The software rasteriser's decoded textures show the picture the blocks
// show when sampled as blocks: the sample yard after 60 frames with the
// path forced on and forced off differs by at most 4 in any channel at 99 %
// of the pixels (and is a picture, not a flat colour). The tone mapping's
// exposure about doubles the scene's values, so 4 here is the 2 of the
// textures themselves.
TEST_F(GameRun, DecodedTexturesShowTheSamePictureAsCompressedOnes)
{
    std::vector<unsigned char> pictures[2];
    for (int decoded = 0; decoded < 2; ++decoded) {
        const std::string shot = m_Root + (decoded ? "/decoded.png" : "/compressed.png");
        // Frame 60 is past the loading screen's last frame.
        const RunResult run = Start({"--frames", "60", "--size", "480x270", "--fixed-dt", "0.02", "--seed", "1",
                                     "--screenshot", shot},
                                    {std::string("TILLVANE_SOFTWARE_TEXTURES=") + (decoded ? "1" : "0")});
        ASSERT_EQ(run.exitCode, 0) << StderrText();
        int width = 0, height = 0;
        ASSERT_TRUE(plat::ReadPng(shot.c_str(), &pictures[decoded], &width, &height));
        ASSERT_EQ(width * height * 4, 480 * 270 * 4);
    }
    size_t differing = 0;
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < pictures[0].size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(pictures[0][i + c] - pictures[1][i + c]));
        differing += worst > 4 ? 1 : 0;
        colours.push_back(static_cast<uint32_t>(pictures[1][i] | pictures[1][i + 1] << 8 | pictures[1][i + 2] << 16));
    }
    const size_t pixels = pictures[0].size() / 4;
    EXPECT_LE(differing * 100, pixels) << differing << " of " << pixels << " pixels differ by more than 4";
    std::sort(colours.begin(), colours.end());
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 500) << "a textured picture";
}

// The yard's fire burns in front of the start point and the house's chimney
// smokes: at frame 200 the picture shows the flames' orange, and every
// effect the yard, the player's preloaded work effects and the objects name
// was found.
TEST_F(GameRun, TheYardsFireBurnsAndEveryEffectIsFound)
{
    const std::string shot = m_Root + "/fx.png";
    ASSERT_EQ(Start({"--frames", "200", "--size", "320x240", "--fixed-dt", "0.02", "--seed", "1", "--screenshot",
                     shot})
                  .exitCode,
              0)
        << StderrText();
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(plat::ReadPng(shot.c_str(), &pixels, &width, &height));
    int flames = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        flames += pixels[i] > 200 && pixels[i + 1] > 90 && pixels[i + 1] < 220 && pixels[i + 2] < 110 ? 1 : 0;
    EXPECT_GT(flames, 150) << "orange pixels";
    const std::string log = ConsoleLog();
    EXPECT_EQ(log.find(" not found"), std::string::npos);
    EXPECT_EQ(log.find("proba stworzenia FX"), std::string::npos);
    EXPECT_EQ(log.find("FX nie czyta socketa"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(m_Game + "/!fx_bugs.txt"));
}

// The farm yard's cart goes round its loop: a picture of frame 300 shows it
// elsewhere than the picture of frame 30 (the same start, fixed frame times).
TEST_F(GameRun, TheCartHasMovedOnByFrameThreeHundred)
{
    auto picture = [this](const char* frames, const std::string& path) {
        if (Start({"--frames", frames, "--fixed-dt", "0.05", "--size", "320x240", "--screenshot", path}).exitCode != 0)
            return std::vector<unsigned char>{};
        return ReadPngPixels(path);
    };
    const std::vector<unsigned char> early = picture("70", m_Root + "/frame70.png");
    const std::vector<unsigned char> late = picture("300", m_Root + "/frame300.png");
    ASSERT_EQ(early.size(), 320u * 240u * 4u);
    ASSERT_EQ(late.size(), early.size());
    // Nothing else in the yard moves: the pixels that changed are the cart's
    // old and new places.
    int changed = 0;
    for (size_t i = 0; i < early.size(); i += 4) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(static_cast<int>(early[i + c]) - static_cast<int>(late[i + c])));
        changed += most > 24 ? 1 : 0;
    }
    EXPECT_GT(changed, 300);
    EXPECT_LT(changed, 320 * 240 / 4);
}

TEST_F(GameRun, VideoCfgIsWrittenWhenMissingAndTheWindowSizeDecides)
{
    const std::string cfg = m_UserData + "/Tillvane2015/Save/video.cfg";
    const std::string shot = m_Root + "/sized.png";
    ASSERT_EQ(Start({"--frames", "2", "--size", "400x300", "--screenshot", shot}).exitCode, 0);
    const std::string bytes = testsupport::ReadWholeFile(cfg);
    ASSERT_EQ(bytes.size(), 62u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x10\0\0\0", 4));   // version 16
    unsigned w = 0, h = 0;
    ASSERT_TRUE(ReadPngSize(shot, &w, &h));
    EXPECT_EQ(w, 400u);
    EXPECT_EQ(h, 300u);

    // A stored resolution does not size a window; the file is read, not rewritten.
    std::string stored = bytes;
    stored.replace(4, 8, std::string("\x40\x06\0\0\x84\x03\0\0", 8));   // 1600 x 900
    testsupport::WriteWholeFile(cfg, stored);
    ASSERT_EQ(Start({"--frames", "2", "--size", "320x240", "--screenshot", shot}).exitCode, 0);
    ASSERT_TRUE(ReadPngSize(shot, &w, &h));
    EXPECT_EQ(w, 320u);
    EXPECT_EQ(h, 240u);
    EXPECT_EQ(testsupport::ReadWholeFile(cfg), stored);
}

TEST_F(GameRun, WithoutGl45TheErrorBoxShowsAndTheGameEnds)
{
    // Mesa then refuses the 4.5 core context the window asks for.
    const RunResult run = Start({"--frames", "5"}, {"MESA_GL_VERSION_OVERRIDE=3.3"});
    const std::string log = ConsoleLog();
    if (log.find("Creating the OpenGL 4.5 core context failed") == std::string::npos)
        GTEST_SKIP() << "the GL driver ignores MESA_GL_VERSION_OVERRIDE";
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(StderrText().find("Error!: Failed to init device.\nMake sure your hardware and Windows supports "
                                "DirectX11.\n"),
              std::string::npos)
        << StderrText();
    EXPECT_EQ(StderrText().find("Corvex 7 exit info"), std::string::npos);
    EXPECT_EQ(log.find("Corvex 7 exiting properly"), std::string::npos);
}

TEST_F(GameRun, AFatalStartUpFailureExitsWithOne)
{
    // A source newer than its caches that does not compile: the required
    // mesh effect cannot be made.
    testsupport::WriteWholeFile(m_Game + "/shaders/mesh.hlsl", "float4 VS( : POSITION\n");
    const RunResult run = Start({"--frames", "5"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(StderrText().find("mesh effect creation FAILED"), std::string::npos) << StderrText();
}

// A game folder damaged on disk, run as the game twice.
struct strDamagedFolder {
    const char* what;
    // The damage is done to a folder a clean first start has filled with its
    // caches (else to the folder as the build assembled it).
    bool afterACleanStart;
    std::function<void(const std::string& game)> damage;
    // A line the first damaged start logs; null where the reader cannot tell
    // damage from content (a text file of any lines, a world cut after a
    // line) or takes the file as a foreign one (video.cfg of another version).
    const char* logged;
    // A cache file the damaged start replaces: afterwards it is the file the
    // clean start wrote, and the second start logs no damage.
    const char* rewritten;
};

void PrintTo(const strDamagedFolder& c, std::ostream* out)
{
    *out << c.what;
}

std::string NoiseBytes(size_t count, uint32_t seed)
{
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

void CutFile(const std::string& path, size_t keep)
{
    testsupport::WriteWholeFile(path, testsupport::ReadWholeFile(path).substr(0, keep));
}

// Newer than its source, so the game reads it instead of compiling.
void WriteNewShaderCache(const std::string& path, const std::string& bytes)
{
    testsupport::WriteWholeFile(path, bytes);
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::hours(1));
}

void WriteNoise(const std::string& path, uint32_t seed)
{
    const size_t size = std::max<size_t>(64, testsupport::ReadWholeFile(path).size());
    testsupport::WriteWholeFile(path, NoiseBytes(size, seed));
}

const strDamagedFolder DAMAGED_FOLDERS[] = {
    {"truncated_dds", false, [](const std::string& g) { CutFile(g + "/textures/house_wall.dds", 300); },
     "Failed to create texture .\\textures\\house_wall.dds", nullptr},
    {"truncated_x", false, [](const std::string& g) { CutFile(g + "/models/yard/shed.x", 2000); },
     "no content for models\\yard\\shed.x", nullptr},
    {"truncated_world", false,
     [](const std::string& g) { CutFile(g + "/worlds/land.w", testsupport::ReadWholeFile(g + "/worlds/land.w").size() / 2); },
     nullptr, nullptr},
    {"truncated_mesh_cache", true, [](const std::string& g) { CutFile(g + "/!ard/models_yard_shed.xvx.ard", 100); },
     "damaged cache file !ard\\models_yard_shed.xvx.ard", "!ard/models_yard_shed.xvx.ard"},
    {"noise_mesh_cache", true, [](const std::string& g) { WriteNoise(g + "/!ard/models_barn.xvx.ard", 1); },
     "Improper version of opt models\\barn.x", "!ard/models_barn.xvx.ard"},
    {"noise_ar_cfg", false, [](const std::string& g) { testsupport::WriteWholeFile(g + "/ar.cfg", NoiseBytes(400, 2)); },
     nullptr, nullptr},
    {"noise_video_cfg", false,
     [](const std::string& g) { testsupport::WriteWholeFile(g + "/save/video.cfg", NoiseBytes(64, 3)); }, nullptr,
     nullptr},
    {"noise_vertex_cache", true,
     [](const std::string& g) { WriteNewShaderCache(g + "/shaders/meshVS.cvs", NoiseBytes(2048, 4)); },
     "Damaged compiled vs file shaders\\meshVS.cvs", "shaders/meshVS.cvs"},
    {"noise_pixel_cache", true,
     [](const std::string& g) { WriteNewShaderCache(g + "/shaders/meshPS.cps", NoiseBytes(2048, 5)); },
     "Damaged compiled ps file shaders\\meshPS.cps", "shaders/meshPS.cps"},
    {"noise_hull_cache", true,
     [](const std::string& g) { WriteNewShaderCache(g + "/shaders/meshHST.chs", NoiseBytes(2048, 6)); },
     "Damaged compiled hs file shaders\\meshHST.chs", "shaders/meshHST.chs"},
    {"noise_domain_cache", true,
     [](const std::string& g) { WriteNewShaderCache(g + "/shaders/meshDST.cds", NoiseBytes(2048, 7)); },
     "Damaged compiled ds file shaders\\meshDST.cds", "shaders/meshDST.cds"},
    {"scrambled_spirv_body", true,
     [](const std::string& g) {
         // The size field and the SPIR-V header kept, the words after them noise.
         const std::string path = g + "/shaders/meshVS.cvs";
         std::string bytes = testsupport::ReadWholeFile(path);
         const size_t kept = 4 + 5 * 4;
         if (bytes.size() > kept)
             bytes.replace(kept, bytes.size() - kept, NoiseBytes(bytes.size() - kept, 8));
         WriteNewShaderCache(path, bytes);
     },
     "Damaged compiled vs file shaders\\meshVS.cvs", "shaders/meshVS.cvs"},
    {"spirv_id_beyond_bound", true,
     [](const std::string& g) {
         // Size 28, a valid header with bound 1, then an OpTypeVoid of id 1000000.
         const uint32_t words[] = {28, 0x07230203, 0x00010000, 0, 1, 0, 0x00020013, 1000000};
         WriteNewShaderCache(g + "/shaders/meshVS.cvs", std::string(reinterpret_cast<const char*>(words), 32));
     },
     "Damaged compiled vs file shaders\\meshVS.cvs", "shaders/meshVS.cvs"},
    {"noise_glsl_entry", true,
     [](const std::string& g) { WriteNewShaderCache(g + "/shaders/meshVS.gvs", NoiseBytes(4096, 9)); },
     "Damaged compiled GLSL file shaders\\meshVS.gvs", "shaders/meshVS.gvs"},
    {"blank_language_line", false,
     [](const std::string& g) { testsupport::WriteWholeFile(g + "/scripts/languages.txt", "\t \r\n"); }, nullptr,
     nullptr},
    {"dot_language_line", false,
     [](const std::string& g) { testsupport::WriteWholeFile(g + "/scripts/languages.txt", ". Name pic.dds x\r\n"); },
     nullptr, nullptr},
    {"folder_for_a_cache", false, [](const std::string& g) { fs::create_directory(g + "/shaders/meshVS.cvs"); },
     "CANNOT write file shaders\\meshVS.cvs", nullptr},
};

class DamagedGameFolder : public GameRun, public ::testing::WithParamInterface<strDamagedFolder> {
protected:
    std::string Logs() const { return ConsoleLog() + testsupport::ReadWholeFile(m_Game + "/!error.txt"); }
};

TEST_P(DamagedGameFolder, RunsLogsTheFileAndStartsAgain)
{
    const strDamagedFolder& c = GetParam();
    const std::vector<std::string> args = {"--frames", "30", "--size", "320x240"};
    std::string clean;
    if (c.afterACleanStart) {
        ASSERT_EQ(Start(args).exitCode, 0) << StderrText();
        if (c.rewritten)
            clean = testsupport::ReadWholeFile(m_Game + "/" + c.rewritten);
        ASSERT_FALSE(clean.empty() && c.rewritten) << c.rewritten;
    }
    c.damage(m_Game);

    const RunResult first = Start(args);
    EXPECT_EQ(first.exitCode, 0) << StderrText();
    EXPECT_LT(first.seconds, RUN_LIMIT_SECONDS);
    const std::string log = Logs();
    if (c.logged) {
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    if (c.rewritten) {
        EXPECT_EQ(testsupport::ReadWholeFile(m_Game + "/" + c.rewritten), clean);
    }

    const RunResult second = Start(args);
    EXPECT_EQ(second.exitCode, 0) << StderrText();
    if (c.rewritten) {
        EXPECT_EQ(Logs().find("amaged"), std::string::npos) << Logs();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedGameFolder, ::testing::ValuesIn(DAMAGED_FOLDERS),
                         [](const ::testing::TestParamInfo<strDamagedFolder>& info) { return info.param.what; });

TEST_F(GameRun, WithoutASoundDeviceTheGameRunsSilent)
{
    const RunResult run = Start({"--frames", "60", "--size", "320x240"}, {"ALSOFT_DRIVERS=none"});
    EXPECT_EQ(run.exitCode, 0);
    const std::string log = ConsoleLog();
    EXPECT_NE(log.find("\nSound Initialize Failed... (DirectSoundCreate8)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Corvex 7 exiting properly, good bye!"), std::string::npos);
}

// The yard's hum (a looping sound on an object of "worlds\land.w") is heard
// through OpenAL Soft's wave writer once the world's first frames are past.
TEST_F(GameRun, TheYardsHumIsHeard)
{
    const std::string heard = m_Root + "/heard.wav";
    const std::string conf = m_Root + "/alsoft.conf";
    testsupport::WriteWholeFile(conf, "[general]\nchannels=stereo\nsample-type=int16\n[wave]\nfile=" + heard + "\n");
    const RunResult run = Start({"--frames", "60", "--size", "320x240"}, {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + conf});
    ASSERT_EQ(run.exitCode, 0);
    const std::string bytes = testsupport::ReadWholeFile(heard);
    const size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    int peak = 0;
    for (size_t at = data + 8; at + 2 <= bytes.size(); at += 2) {
        int16_t sample = 0;
        std::memcpy(&sample, bytes.data() + at, 2);
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    EXPECT_GT(peak, 500) << "the recording is silent";
}

TEST_F(GameRun, BadOptionsAreRefused)
{
    EXPECT_EQ(Start({"--frames", "zero"}).exitCode, 2);
    EXPECT_EQ(Start({"--size", "12"}).exitCode, 2);
    EXPECT_FALSE(fs::exists(m_Game + "/!console.txt"));
}

} // namespace
