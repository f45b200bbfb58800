// Helpers of the mesh reader tests: files in the private game folder the
// test program runs in, and the log lines a call left in "!console.txt".
#pragma once

#include "core/console/Console.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <filesystem>
#include <string>

namespace meshtest {

// Native path of a game path ("models\box.x").
inline std::string Native(const char* gamePath) { return plat::NativePath(gamePath); }

// Writes a file of the game folder, creating its folders.
inline void WriteGameFile(const char* gamePath, const std::string& bytes)
{
    const std::filesystem::path path(Native(gamePath));
    std::filesystem::create_directories(path.parent_path());
    testsupport::WriteWholeFile(path.string(), bytes);
}

inline std::string ReadGameFile(const char* gamePath) { return testsupport::ReadWholeFile(Native(gamePath)); }

// Marks the log; LoggedSince then looks only at what came after the mark.
class CLogMark {
public:
    explicit CLogMark(const std::string& what) : m_Mark("--- test mark: " + what + " " + std::to_string(++s_Count))
    {
        Console.Print(m_Mark.c_str());
    }
    bool LoggedSince(const std::string& text) const
    {
        const std::string log = testsupport::ReadWholeFile(Native("!console.txt"));
        const size_t at = log.rfind(m_Mark);
        return at != std::string::npos && log.find(text, at + m_Mark.size()) != std::string::npos;
    }

private:
    static inline int s_Count = 0;
    std::string m_Mark;
};

} // namespace meshtest
