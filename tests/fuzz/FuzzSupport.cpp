/*
 * Keeps the list of fuzz targets, builds the private game folder they run in and gives them
 * helpers for files and failed checks. Registration objects fill the list during static
 * initialisation, and FindTarget searches it afterwards. EnterFixture must run before the helpers
 * that write game files, so that these land in the private folder. A helper that cannot do its
 * work ends in Fail, which aborts the process, so callers need no error handling.
 */
#include "tests/fuzz/FuzzTarget.h"

#include "core/app/Globals.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "render/meshes/MeshSockets.h"
#include "tests/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

namespace {

// The name is kept as a pointer, so it must live as long as the program; FUZZ_TARGET passes a
// string literal.
struct strTarget {
    const char* name;
    TargetFunction run;
};

// A local static is built on first use. Registrations in other source files may run before this
// file's own globals exist.
std::vector<strTarget>& Targets()
{
    static std::vector<strTarget> targets;
    return targets;
}

// Empty until EnterFixture has run, which is how a second call is recognised.
std::string& FixtureRoot()
{
    static std::string root;
    return root;
}

void LeaveFixture()
{
    if (!FixtureRoot().empty())
        testsupport::RemoveTree(FixtureRoot());
}

// Inputs between two clean-ups of the diagnostic files.
constexpr unsigned kInputsPerCleanUp = 256;

} // namespace

TargetRegistration::TargetRegistration(const char* name, TargetFunction run)
{
    Targets().push_back({name, run});
}

// Null matches no target, and of two equal names the first registered wins.
TargetFunction FindTarget(const char* name)
{
    for (const strTarget& t : Targets())
        if (name && std::strcmp(t.name, name) == 0)
            return t.run;
    return nullptr;
}

void EnterFixture()
{
    if (!FixtureRoot().empty())
        return;
    FixtureRoot() = testsupport::EnterPrivateGameFolder("fuzz");
    // The last argument 0 keeps a value already set in the environment. Both are set before
    // ConstructGlobals, so that whatever it starts sees them.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    ConstructGlobals();
    std::atexit(LeaveFixture);
}

void AfterInput()
{
    static unsigned inputs = 0;
    // Cleans up on inputs 256, 512 and so on, and returns at once on the others.
    if (++inputs % kInputsPerCleanUp != 0)
        return;
    plat::RemoveFile("!console.txt");
    plat::RemoveFile("!error.txt");
}

void WriteGameFile(const char* gamePath, const uint8_t* data, size_t size)
{
    FILE* file = plat::OpenFile(gamePath, "wb");
    if (!file)
        Fail(__FILE__, __LINE__, gamePath);
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        Fail(__FILE__, __LINE__, gamePath);
    // Buffered bytes may reach the disk only here, so a failed close counts as a failed write.
    if (std::fclose(file) != 0)
        Fail(__FILE__, __LINE__, gamePath);
}

FILE* OpenInput(const uint8_t* data, size_t size)
{
    // A memory stream cannot be empty: an empty input reads from an empty file.
    FILE* file = nullptr;
    if (size > 0) {
        // The stream reads the caller's bytes in place, so they must outlive it. Mode "rb" never
        // writes, which makes the const_cast harmless.
        file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    } else {
        WriteGameFile("fuzz_input.bin", data, size);
        file = plat::OpenFile("fuzz_input.bin", "rb");
    }
    if (!file)
        Fail(__FILE__, __LINE__, "cannot open the input as a stream");
    return file;
}

void Fail(const char* file, int line, const char* what)
{
    std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

bool IsTerminated(const char* text, size_t capacity)
{
    return text && std::memchr(text, 0, capacity) != nullptr;
}

void WriteMeshSockets(std::initializer_list<const char*> meshes, const char* sockets)
{
    for (const char* mesh : meshes) {
        const std::string path = std::string("scripts\\mesh_sockets\\fuzz_") + mesh + ".txt";
        const std::string text = std::string("mesh_filename models\\") + mesh + ".x\r\n" + sockets;
        WriteGameFile(path.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }
    MeshSocketsMgr::LoadAll();
}

uint32_t LoadVehicleScript(const char* name, std::string_view script)
{
    const std::string path = std::string("scripts\\vehicles\\") + name;
    WriteGameFile(path.c_str(), reinterpret_cast<const uint8_t*>(script.data()), script.size());
    Physics.Create();
    // Set to zero so that the returned count covers this script alone.
    Physics.m_dwVehicleDsc = 0;
    Physics.ReadVehicleScript(path.c_str(), name);
    return Physics.m_dwVehicleDsc;
}

} // namespace fuzz
