// Fuzz targets: one per reader of files or network input. A target takes one
// input, hands it to its reader (usually as a file of the private game folder
// the target runs in) and checks the reader's own promises with FUZZ_CHECK.
// See cmake/TillvaneFuzz.cmake for how a target is declared and run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace fuzz {

using TargetFunction = void (*)(const uint8_t* data, size_t size);

// Registers a target under its name (FUZZ_TARGET does this).
struct TargetRegistration {
    TargetRegistration(const char* name, TargetFunction run);
};
// The registered target of that name; null when none.
TargetFunction FindTarget(const char* name);

// Builds the target's world once per process: a private copy of the assembled
// game folder as the start folder, its own per-user and runtime folders, the
// global objects built as the game builds them. Removed at exit.
void EnterFixture();
// Called after every input: keeps the diagnostic files the readers append to
// from growing without end over millions of inputs.
void AfterInput();

// Writes the input as a file of the game folder (a game path, "worlds\\x.w").
void WriteGameFile(const char* gamePath, const uint8_t* data, size_t size);
// The input as an open stream, for readers that take one (no file written);
// the caller closes it.
FILE* OpenInput(const uint8_t* data, size_t size);
// The input as text; stops at nothing (zero bytes included).
inline std::string AsText(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// A broken promise: prints where and what, then aborts (a crash to the fuzzer
// and a failed test to the replay).
[[noreturn]] void Fail(const char* file, int line, const char* what);

// True when `text` holds a terminating zero within `capacity` bytes.
bool IsTerminated(const char* text, size_t capacity);

// Gives each mesh "models\<mesh>.x" of the list the same socket lines (a
// socket file "scripts\mesh_sockets\fuzz_<mesh>.txt"), then loads every
// socket file.
void WriteMeshSockets(std::initializer_list<const char*> meshes, const char* sockets);

// Writes the vehicle script as "scripts\vehicles\<name>", makes the physics
// world and reads the script as its only vehicle descriptions; gives how many
// it read.
uint32_t LoadVehicleScript(const char* name, std::string_view script);

} // namespace fuzz

#define FUZZ_CHECK(condition) ((condition) ? (void)0 : ::fuzz::Fail(__FILE__, __LINE__, #condition))

// FUZZ_TARGET(name)(const uint8_t* data, size_t size) { ... }
#define FUZZ_TARGET(name)                                                                                  \
    static void FuzzTarget_##name(const uint8_t* data, size_t size);                                      \
    static const ::fuzz::TargetRegistration s_FuzzRegistration_##name(#name, FuzzTarget_##name);          \
    static void FuzzTarget_##name
