// Operating-system services: files and folders under game paths, environment,
// the single-instance lock, the monotonic clock, the quit signals and the
// message box.
//
// Game paths keep their backslash form ("worlds\\land.w") everywhere in game
// code; only this layer turns them into native paths. A relative game path
// resolves against the start folder (the process never changes its working
// folder); an absolute one (beginning with '/') is taken as it is. Every
// component is matched case-insensitively against what exists on disk, for
// reads and for creates alike, so "Save" and "save" name one folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// ---- Start folder and paths -------------------------------------------------

// Sets the folder that relative game paths resolve against. `nativeDir` may be
// relative (to the process's working folder) and is made absolute here.
void SetStartFolder(const char* nativeDir);
// Absolute native path of the start folder, without a trailing '/'.
const std::string& StartFolder();

// Native path of a game path: '\\' becomes '/', a relative path is joined to
// the start folder, and each existing component is spelled as on disk (the
// first case-insensitive match in sorted order when the exact spelling is
// missing). Components that do not exist keep the spelling given.
std::string NativePath(const char* gamePath);

// fopen on the native path. The stdio mode letters are kept; a "t" (text
// mode) is dropped, since text and binary are the same here. A path that
// names a folder opens nothing (errno EISDIR).
FILE* OpenFile(const char* gamePath, const char* mode);

bool FileExists(const char* gamePath);    // a regular file that can be read
bool FolderExists(const char* gamePath);
bool RemoveFile(const char* gamePath);    // true when a file was deleted
// Replaces the target through a temporary file beside it (the old target stays
// whole on failure); the copy keeps the source's last-write time.
bool CopyFile(const char* fromGamePath, const char* toGamePath);
bool RenameFile(const char* fromGamePath, const char* toGamePath); // atomic replace

enum class FolderResult { Created, AlreadyExists, Failed };
FolderResult CreateFolder(const char* gamePath);

// Last-write time in nanoseconds since the epoch; false when the file is missing.
bool GetFileWriteTime(const char* gamePath, int64_t* nanoseconds);

struct FolderEntry {
    std::string name;   // the entry's name as on disk, no folder part
    bool isFolder = false;
};
// Entries of a folder whose names match a wildcard pattern ('*' and '?',
// compared ignoring case; a pattern ending in ".*" also matches names without
// an extension, so "*.*" matches every name), "." and ".." excluded, links not
// followed (a link is listed as neither file nor folder and skipped, as are
// devices, pipes and sockets). Sorted ignoring case (a-z folded to A-Z, so '_'
// comes after the letters), ties by byte order, so every run sees the same
// order.
std::vector<FolderEntry> ListFolder(const char* gamePath, const char* pattern = "*");

// ---- Environment ------------------------------------------------------------

// The value of an environment variable; null when it is not set.
const char* GetEnv(const char* name);
// The per-user data folder: $XDG_DATA_HOME, else $HOME/.local/share; empty
// when neither is known. Empty or relative values count as unset (the XDG
// rule); a trailing '/' is dropped.
std::string UserDataFolder();
// Folder for the single-instance lock: $XDG_RUNTIME_DIR, else the per-user
// data folder.
std::string RuntimeFolder();

// ---- Single instance -------------------------------------------------------

// Takes an advisory lock on a file named after `title` in RuntimeFolder() and
// holds it until ReleaseInstanceLock or the end of the process. Returns false
// when another process holds it. Characters of the title that cannot stand in
// a file name ('/' and control characters) become '_'. Missing folders of
// RuntimeFolder() are created; when no lock file can be made at all, the
// reason goes to stderr and the result is true (nothing shows a second
// instance, so the game runs).
bool AcquireInstanceLock(const char* title);
void ReleaseInstanceLock();

// ---- Clock -----------------------------------------------------------------

// The high-resolution counter: nanoseconds of a monotonic clock, or what a
// test installed with SetCounterSource.
int64_t CounterNow();
constexpr int64_t CounterFrequency() { return 1000000000; }
// Milliseconds and seconds of the same counter.
uint64_t TickMs();
double Seconds();
// Replaces the counter (tests); null restores the monotonic clock.
using CounterSource = int64_t (*)();
void SetCounterSource(CounterSource source);

struct LocalTime {
    int year, month, day, hour, minute, second, millisecond;
};
LocalTime GetLocalTime();
// Replaces the local calendar time (tests); null restores the system's.
using LocalTimeSource = LocalTime (*)();
void SetLocalTimeSource(LocalTimeSource source);

void SleepMs(uint32_t milliseconds);

// ---- Random ------------------------------------------------------------------

// Bytes from the kernel's random source (getrandom); false when it fails.
// Not the game's generator: for identities and nonces.
bool GetRandomBytes(void* out, size_t size);
// A non-zero random u64; 0 only when the random source fails.
uint64_t RandomNonZeroU64();

// ---- Quit signals ------------------------------------------------------------

// While watched (the window watches from its creation to its end), SIGTERM
// and SIGINT do not end the process at once: they are noted, the window's
// next event is a Quit, and work that runs no frames (a world's load) asks
// QuitSignalled at its steps and stops early.
void WatchQuitSignals();
// The handlers from before WatchQuitSignals again; the note is cleared.
void UnwatchQuitSignals();
bool QuitSignalled();

// ---- Message box -------------------------------------------------------------

// A modal message box with an OK button (SDL's); when no display can show
// one, the caption and text go to stderr instead.
void ShowMessageBox(const char* caption, const char* text);

} // namespace plat
