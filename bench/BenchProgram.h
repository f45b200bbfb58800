// The start and end of a benchmark program's main(): the benchmark flags
// read, the headless video driver chosen (SDL_VIDEODRIVER=offscreen unless
// set), the start folder set (a private temporary folder, empty or a copy of
// the assembled game folder, removed at the end) and the globals constructed;
// at the end the device and the window released, the globals destroyed.
// Beside it, the base of the programs' own console reporters.
#pragma once

#include "core/app/Globals.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/Device.h"
#include "platform/os/Os.h"
#include "platform/window/Window.h"
#include "tests/StartMenuSetting.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

// The benchmark's start folder, and a file written into it (its folders
// made); false when it cannot be written.
inline std::filesystem::path BenchStartFolder() { return std::filesystem::path(plat::StartFolder()); }

inline bool WriteStartFile(const char* relative, const std::string& text)
{
    const std::filesystem::path path = BenchStartFolder() / relative;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

class CBenchProgram {
public:
    enum class Folder {
        Private,   // "/tmp/<name>_XXXXXX", empty
        Game,      // the same, holding a copy of "<build>/game" beside the bench
                   // folder or of $TILLVANE_GAME_DIR: the caches and logs a run
                   // writes never reach the build's game folder; its "ar.cfg"
                   // says "StartMenu 0" (straight into the world)
    };

    CBenchProgram(int* argc, char** argv, Folder folder, const char* name = "tillvane_bench")
    {
        benchmark::Initialize(argc, argv);
        if (benchmark::ReportUnrecognizedArguments(*argc, argv))
            return;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string start = std::string("/tmp/") + name + "_XXXXXX";
        if (!mkdtemp(start.data()))
            return;
        m_Private = start;
        if (folder == Folder::Game) {
            namespace fs = std::filesystem;
            const char* env = std::getenv("TILLVANE_GAME_DIR");
            std::error_code ec;
            const fs::path game =
                env && env[0] ? fs::path(env) : fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "game";
            fs::copy(game, start, fs::copy_options::recursive, ec);
            if (ec) {
                std::fprintf(stderr, "the game folder %s could not be copied: %s\n", game.c_str(),
                             ec.message().c_str());
                return;
            }
            testsupport::WriteStartMenu(start, false);
        }
        plat::SetStartFolder(start.c_str());
        ConstructGlobals();
        m_bStarted = true;
    }

    ~CBenchProgram()
    {
        plat::gpu::ReleaseDevice(m_pDevice);
        plat::DestroyMainWindow();
        if (m_bStarted)
            DestroyGlobals();
        if (!m_Private.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_Private, ec);
        }
        benchmark::Shutdown();
    }

    CBenchProgram(const CBenchProgram&) = delete;
    CBenchProgram& operator=(const CBenchProgram&) = delete;

    // False when the flags were wrong or the folder could not be made.
    bool Started() const { return m_bStarted; }

    // A small hidden window, its back buffer and a device on it, released at
    // the end; null when any of them fails.
    plat::gpu::Device* CreateSmallDevice()
    {
        if (!m_pDevice && plat::CreateMainWindow({"Tillvane bench", 64, 64, false}) &&
            plat::gpu::CreateBackBuffer(64, 64))
            m_pDevice = plat::gpu::CreateDevice();
        return m_pDevice;
    }

private:
    std::string m_Private;
    plat::gpu::Device* m_pDevice = nullptr;
    bool m_bStarted = false;
};

// The console reporter as the library's own: coloured only on a terminal.
class CConsoleReporter : public benchmark::ConsoleReporter {
public:
    CConsoleReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
};
