// Small file routines shared by the engine: diagnostic-file lines, existence
// and age tests, file-name checks. Paths are game paths (see platform/os/Os.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

constexpr int WRITE_LINE_CHARS = 256;   // characters WriteLine writes at most

// Appends the text and a newline to a file in the start folder; a null file
// name means "!error.txt". A file that cannot be opened is skipped silently.
void AppendLineToFile(const char* fileName, const char* text);
// Writes at most 256 characters of the text and a newline.
void WriteLine(const char* text, FILE* file);
// False for a null or empty path; true when the file can be opened for reading.
bool FileExists(const char* path);
// True when the first file's last-write time is strictly earlier than the
// second's (to the millisecond); false when either file is missing.
bool IsFileOlder(const char* first, const char* second);
// Letters A-Z and a-z, digits and ! - . \ _ only (the empty name is valid);
// false for null.
bool IsValidFileName(const char* name);

// How OpenBoundedFile or ReadWholeFile ended.
enum class EFileRead : uint8_t {
    Ok,
    NotFound,       // no such file or folder
    AccessDenied,
    OpenFailed,     // any other reason the file does not open
    SizeUnknown,    // the size cannot be taken
    TooLarge,       // larger than the caller's limit: nothing is read
    OutOfMemory,
    ShortRead,      // fewer bytes than the size, or a read error
};

// Opens a file (a game path) for reading in binary: a plain file only, its
// size taken and checked against maxBytes. On Ok, `*file` is open (the caller
// closes it) and `*size` is its size; otherwise `*file` is null.
EFileRead OpenBoundedFile(const char* path, uint64_t maxBytes, FILE** file, uint64_t* size);
// Reads a whole file (a game path) into `bytes`, replacing what it held: one
// open, the size taken and checked against maxBytes before anything is
// allocated, one read. On failure `bytes` is empty.
EFileRead ReadWholeFile(const char* path, uint64_t maxBytes, std::vector<uint8_t>* bytes);
// A short text for the log: "cannot open the file", "short read", ...
const char* FileReadFailureText(EFileRead result);
