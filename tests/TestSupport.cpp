/*
 * Gives a test a throwaway copy of the assembled game folder and reads back what a run left in it.
 * EnterPrivateGameFolder makes a temp root, copies the game into it, points the per-user variables
 * there and only then sets the start folder; the root it returns is the caller's to delete with
 * RemoveTree. The log checks resolve "!console.txt" through plat::NativePath at each call. For a
 * child process, GameProcessEnvironment builds the strings and PointerList turns them into a
 * null-ended array.
 */
#include "tests/TestSupport.h"

#include "tests/StartMenuSetting.h"

#include "platform/os/Os.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <dlfcn.h>
#include <link.h>

extern char** environ;

namespace fs = std::filesystem;

namespace testsupport {

std::string MakeTempFolder(const char* tag)
{
    const char* base = std::getenv("TMPDIR");
    // mkdtemp overwrites the six X's in place, so after the call pattern holds the real path. A
    // TMPDIR that is set but empty counts as unset.
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/tillvane-" + tag + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void KeepGlDriversLoaded()
{
    // RTLD_NOLOAD makes dlopen act only on a library already in the process, and RTLD_NODELETE
    // then keeps it mapped whatever is closed later. Returning 0 continues the walk to the next
    // library.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.size() > 7 && name.compare(name.size() - 7, 7, "_dri.so") == 0)
                dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);   // a reference never dropped
            return 0;
        },
        nullptr);
}

void RemoveTree(const std::string& path)
{
    // With an error code remove_all doesn't throw, so a failed cleanup leaves files behind without
    // failing the run.
    std::error_code ec;
    fs::remove_all(path, ec);
}

void CopyTree(const std::string& from, const std::string& to)
{
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string AssembledGameFolder() { return TILLVANE_GAME_DIR; }

void CopyGameFolder(const std::string& to, bool startMenu)
{
    CopyTree(AssembledGameFolder(), to);
    WriteStartMenu(to, startMenu);
    // Top-level files starting with '!' go, "!console.txt" among them, so a log from the assembled
    // folder can't satisfy Logged here.
    for (const auto& entry : fs::directory_iterator(to)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && !name.empty() && name[0] == '!')
            fs::remove(entry.path());
    }
    // The caches a game run writes into its folder (shaders and meshes),
    // should the README's run command have played in the assembled folder.
    static constexpr const char* CACHE_ENDINGS[] = {".cvs", ".cps", ".chs", ".cds", "vx.ard"};
    // Paths are collected first and removed afterwards, because deleting entries during a
    // recursive walk leaves it unspecified what the iterator still visits.
    std::vector<fs::path> caches;
    for (const auto& entry : fs::recursive_directory_iterator(to)) {
        const std::string name = entry.path().filename().string();
        for (const char* ending : CACHE_ENDINGS)
            if (entry.is_regular_file() && name.size() >= std::strlen(ending) &&
                name.compare(name.size() - std::strlen(ending), std::string::npos, ending) == 0)
                caches.push_back(entry.path());
    }
    for (const fs::path& cache : caches)
        fs::remove(cache);
}

std::string EnterPrivateGameFolder(const char* tag)
{
    const std::string root = MakeTempFolder(tag);
    const std::string game = root + "/game";
    CopyGameFolder(game);
    setenv("XDG_DATA_HOME", (root + "/userdata").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    fs::create_directories(root + "/userdata");
    fs::create_directories(root + "/runtime");
    plat::SetStartFolder(game.c_str());
    return root;
}

bool HasLine(const std::string& text, const std::string& line)
{
    // The added newline lets the first line match like the others. A last line without its newline
    // doesn't count: in "ab\ncd", "ab" is found and "cd" is not.
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

bool Logged(const std::string& line) { return HasLine(ReadWholeFile(plat::NativePath("!console.txt")), line); }

int LoggedCount(const std::string& line)
{
    const std::string log = "\n" + ReadWholeFile(plat::NativePath("!console.txt"));
    const std::string whole = "\n" + line + "\n";
    int count = 0;
    // The search resumes one character on, not past the match, since neighbouring lines share a
    // newline: "\na\na\n" matches at 0 and 2, giving 2.
    for (size_t at = log.find(whole); at != std::string::npos; at = log.find(whole, at + 1))
        ++count;
    return count;
}

std::string NoiseBytes(size_t count, uint32_t seed)
{
    std::string bytes(count, '\0');
    uint32_t state = seed;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly; the
        // lowest just alternates. Equal seeds give equal bytes.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

int LinesStarting(const std::string& text, const std::string& prefix)
{
    const std::string lines = "\n" + text;
    const std::string start = "\n" + prefix;
    int count = 0;
    for (size_t at = lines.find(start); at != std::string::npos; at = lines.find(start, at + 1))
        ++count;
    return count;
}

std::vector<std::string> GameProcessEnvironment(std::vector<std::string> first, const std::string& userData,
                                                const std::string& runtime)
{
    std::vector<std::string> env = std::move(first);
    for (const char* entry : {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null"})
        env.push_back(entry);
    env.push_back("XDG_DATA_HOME=" + userData);
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    // Inherited XDG_, ALSOFT_ and video driver entries are dropped so they can't compete with
    // those set above. Other names are not checked against the caller's own entries, which stand
    // earlier in the list.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_", 0) != 0 && entry.rfind("SDL_VIDEODRIVER=", 0) != 0 && entry.rfind("ALSOFT_", 0) != 0)
            env.push_back(entry);
    }
    return env;
}

// The pointers borrow the strings' buffers: the vector must outlive them and stay unchanged.
std::vector<char*> PointerList(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A file that is missing or can't be opened reads as an empty string, the same as an empty file.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Repeat(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// m_Size is read through m_Path, so the class must declare m_Path first. A file not there yet
// marks 0, and Since then returns all of it.
CFileMark::CFileMark(const char* gamePath) : m_Path(plat::NativePath(gamePath)), m_Size(ReadWholeFile(m_Path).size()) {}

std::string CFileMark::Since() const
{
    const std::string text = ReadWholeFile(m_Path);
    // A file of the marked length or shorter yields nothing; one marked at 100 bytes and now 130
    // yields the last 30.
    return text.size() > m_Size ? text.substr(m_Size) : std::string();
}

} // namespace testsupport
