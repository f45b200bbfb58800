/*
 * Wraps the platform file layer and stdio for log lines, file tests and size-limited reads.
 * ReadWholeFile builds on OpenBoundedFile, which hands over an open file with its size already
 * checked; the outcome travels as an EFileRead that FileReadFailureText turns into words.
 */
#include "core/base/FileUtil.h"

#include "core/base/Log.h"
#include "platform/os/Os.h"

#include <cerrno>
#include <cstdint>
#include <new>
#include <sys/stat.h>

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
        LogLine(errorText);
        return 0;
    }
    constexpr int64_t kNsPerMs = 1000000;
    // Rounds down on both sides of zero, where plain division would round negative times up: -1 ns
    // gives -1 ms, not 0.
    return ns >= 0 ? ns / kNsPerMs : -((-ns + kNsPerMs - 1) / kNsPerMs);
}

} // namespace

bool IsFileOlder(const char* first, const char* second)
{
    // Testing both files first keeps a merely missing file from logging a time error.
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
    // The slash, the colon, blanks and bytes outside ASCII are refused, while the backslash
    // passes, so a name may contain folders.
    for (const char* p = name; *p; ++p) {
        const char c = *p;
        const bool valid = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '!' || c == '-' || c == '.' || c == '\\' || c == '_';
        if (!valid)
            return false;
    }
    return true;
}

EFileRead OpenBoundedFile(const char* path, uint64_t maxBytes, FILE** file, uint64_t* size)
{
    *file = nullptr;
    *size = 0;
    FILE* opened = path ? plat::OpenFile(path, "rb") : nullptr;
    if (!opened) {
        // errno must be read before another call can change it. ENOTDIR means a part of the path
        // is no folder, which also counts as not found.
        if (errno == ENOENT || errno == ENOTDIR)
            return EFileRead::NotFound;
        return errno == EACCES ? EFileRead::AccessDenied : EFileRead::OpenFailed;
    }
    struct stat info {};
    EFileRead result = EFileRead::Ok;
    // The size comes from the open handle, not the path, so it belongs to the very file that will
    // be read even if the path is replaced meanwhile. The file type is tested before the limit
    // because the size of a folder or device says nothing about readable bytes.
    if (fstat(fileno(opened), &info) != 0 || info.st_size < 0)
        result = EFileRead::SizeUnknown;
    else if (!S_ISREG(info.st_mode))
        result = EFileRead::OpenFailed;   // a folder or a device is no file to read
    else if (static_cast<uint64_t>(info.st_size) > maxBytes)
        result = EFileRead::TooLarge;
    if (result != EFileRead::Ok) {
        std::fclose(opened);
        return result;
    }
    *file = opened;
    *size = static_cast<uint64_t>(info.st_size);
    return EFileRead::Ok;
}

EFileRead ReadWholeFile(const char* path, uint64_t maxBytes, std::vector<uint8_t>* bytes)
{
    bytes->clear();
    FILE* file = nullptr;
    uint64_t size = 0;
    EFileRead result = OpenBoundedFile(path, maxBytes, &file, &size);
    if (result != EFileRead::Ok)
        return result;
    try {
        // The exception is turned into a result here so that the fclose below still runs.
        bytes->resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        result = EFileRead::OutOfMemory;
    }
    // An empty file compares 0 with 0 and ends as Ok with empty bytes, so callers must go by the
    // result, not by emptiness.
    if (result == EFileRead::Ok && std::fread(bytes->data(), 1, bytes->size(), file) != bytes->size())
        result = EFileRead::ShortRead;
    std::fclose(file);
    // Swapping with a fresh vector also gives the memory back, which clear() would not do.
    if (result != EFileRead::Ok)
        std::vector<uint8_t>().swap(*bytes);
    return result;
}

const char* FileReadFailureText(EFileRead result)
{
    switch (result) {
    case EFileRead::Ok: return "read";
    case EFileRead::NotFound:
    case EFileRead::AccessDenied:
    case EFileRead::OpenFailed: return "cannot open the file";
    case EFileRead::SizeUnknown: return "cannot take the file size";
    case EFileRead::TooLarge: return "file too large";
    case EFileRead::OutOfMemory: return "out of memory for the file";
    case EFileRead::ShortRead: return "short read";
    }
    return "cannot read the file";
}
