// Shared helpers for tests: temporary folders and the assembled game folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under $TMPDIR (or /tmp); the caller removes it.
std::string MakeTempFolder(const char* tag);
void RemoveTree(const std::string& path);
void CopyTree(const std::string& from, const std::string& to);
// The game folder the build assembled.
std::string AssembledGameFolder();
// A private copy of it, without the diagnostic files ("!console.txt" and the
// like) and the shader and mesh caches that runs of the game may have left
// there. Its "ar.cfg" says "StartMenu 0" (the run starts straight into the
// world) unless `startMenu` asks for the front end.
void CopyGameFolder(const std::string& to, bool startMenu = false);
// Makes a private copy of the game folder the start folder, with private
// per-user ($XDG_DATA_HOME) and runtime ($XDG_RUNTIME_DIR) folders, so the
// caller's writes (caches, logs, saves, the instance lock) stay its own.
// Returns the folder that holds all three; the caller removes it.
std::string EnterPrivateGameFolder(const char* tag);
// The GL driver modules ("..._dri.so") loaded so far stay mapped until the
// process ends. The driver unloads them when its display closes otherwise,
// before the leak check runs, and their allocations would be reported without
// a module name, beyond the reach of the leak suppressions (tests/lsan.supp).
void KeepGlDriversLoaded();
// True when the text holds this whole line (lines end in "\n").
bool HasLine(const std::string& text, const std::string& line);
// True when the game's log, "!console.txt" in the start folder, holds this whole line.
bool Logged(const std::string& line);
// How many times the game's log holds this whole line.
int LoggedCount(const std::string& line);
// `count` bytes of a fixed pseudo-random sequence (every byte value, line
// ends among them), the same for the same seed on every run.
std::string NoiseBytes(size_t count, uint32_t seed);
// How many lines of the text begin with the prefix (lines end in "\n").
int LinesStarting(const std::string& text, const std::string& prefix);
// Reads a whole file; empty when missing.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
// The environment of the game started as a process: `first` (whose entries
// win), the headless drivers, the per-user and runtime folders, then this
// process's environment without the entries those replace.
std::vector<std::string> GameProcessEnvironment(std::vector<std::string> first, const std::string& userData,
                                                const std::string& runtime);
// Pointers to the strings' texts and a closing null, as exec and spawn take them.
std::vector<char*> PointerList(std::vector<std::string>& strings);
// The text `times` times over.
std::string Repeat(const std::string& text, int times);

// What a file of the game folder (a game path, e.g. "!console.txt") gained
// since the mark was taken.
class CFileMark {
public:
    explicit CFileMark(const char* gamePath);
    std::string Since() const;

private:
    std::string m_Path;
    size_t m_Size;
};

} // namespace testsupport
