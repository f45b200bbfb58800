#include "core/FileUtil.h"

#include "core/Console.h"
#include "platform/os/Os.h"

#include <cstdint>

void AppendLineToFile(const char* fileName, const char* text)
{
    // Relative game paths resolve against the start folder in the platform
    // layer, so no folder switch is needed around the write.
    FILE* file = plat::OpenFile(fileName ? fileName : "!error.txt", "a+t");
    if (!file)
        return;
    std::fprintf(file, "%s\n", text ? text : "");
    std::fclose(file);
}

void WriteLine(const char* text, FILE* file)
{
    if (!file)
        return;
    std::fprintf(file, "%.*s\n", WRITE_LINE_CHARS, text ? text : "");
}

bool FileExists(const char* path)
{
    if (!path || !path[0])
        return false;
    return plat::FileExists(path);
}

namespace {

// Last-write time in whole milliseconds: the calendar time the comparison
// works on has no finer field.
int64_t WriteTimeMs(const char* path, const char* errorText)
{
    int64_t ns = 0;
    if (!plat::GetFileWriteTime(path, &ns)) {
        Console.Print(errorText);
        return 0;
    }
    constexpr int64_t kNsPerMs = 1000000;
    return ns >= 0 ? ns / kNsPerMs : -((-ns + kNsPerMs - 1) / kNsPerMs);
}

} // namespace

bool IsFileOlder(const char* first, const char* second)
{
    if (!FileExists(first) || !FileExists(second))
        return false;
    const int64_t firstMs = WriteTimeMs(first, "Error GetFileTime1");
    const int64_t secondMs = WriteTimeMs(second, "Error GetFileTime2");
    return firstMs < secondMs;
}

bool IsValidFileName(const char* name)
{
    if (!name)
        return false;
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        const bool valid = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '!' || c == '-' || c == '.' || c == '\\' || c == '_';
        if (!valid)
            return false;
    }
    return true;
}
