// The console-variable vocabulary: one table of every name the console knows,
// with how a value applies to its target. It drives EConsole::SetVariable,
// EConsole::RegisterVariables and EConsole::ReapplyVariables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class EVarKind : uint8_t {
    // Fields of the settings record (target: the field's offset).
    Switch,        // byte: 1 when the integer value is not 0
    Developer,     // switch, then "Developer system enabled." / "... disabled."
    Integer,       // int32: the integer value
    Truncated,     // int32: the number value truncated toward zero
    Level,         // byte: the integer value as a byte, 3 or more becomes 2
    Number,        // float: the number value
    Clamped,       // float: the number value held to lo..hi
    Fov,           // FOV and CurrentFOV, then the projection is rebuilt
    ShownSwitch,   // byte field only shown by the registration; the name is only stored
    ShownNumber,   // float field only shown by the registration; the name is only stored
    // Console member.
    ConsoleLines,  // numconsolelines: the integer value
    // Values of other subsystems (target: an EConsoleTarget).
    TargetSwitch,  // 1 when the integer value is not 0
    TargetInteger, // the integer value
    TargetNumber,  // the number value
    TargetClamped, // the number value held to lo..hi
    Colour,        // one channel: the number value / 255
    ColourTriple,  // "r g b" 0-255 into the target channel and the two after it
    FogFar,        // at least 1, then at least FogNear + 1
    FogNear,       // at least 0, then at most FogFar - 1
    FarPlane,      // the number value, then the projection is rebuilt
    Rain,          // held to 0..1: current and target rain amount
    Hour,          // an integer 0-23 sets the hour; other values do nothing
    SkyTexture,    // the value text names the current hour's sky texture
    Day,           // the day of the year is the integer value - 1
    Year,          // the year counter is the integer value - 1, then hour 6
    AnimalStock,   // held to 0..capacity (the capacity is the next target)
    Counter,       // the integer value is added; below 0 becomes 0
    VehicleDirt,   // player's vehicle: held to 0..1
    VehicleWear,   // player's vehicle: held to 0..1
    VehicleFuel,   // player's vehicle: no clamp
    VehicleFill,   // player's vehicle: the load
    VehicleSeed,   // player's vehicle: the cargo kind, then the field is sown
    // Commands: the value text is the argument.
    DropDebug,          // memory report; nothing is stored
    DebugMeshes,        // mesh report, also without a value
    UnlockAllTractors,  // every shop vehicle owned, also without a value
    QuestRaport,
    NextQuest,
    DumpOm,
    ListObjects,
    Teleport,
    WipeOut,
    Goto,
    List,
    SectorShow,
    SectorHide,
    SectorShowAll,
    CutScene,
    BezierCamera,
    Action,
    RunWorld,
    StoredOnly,    // no target: only stored (and shown by the registration)
};

// Registered (with the current value) when the developer console opens.
constexpr uint8_t VAR_REGISTERED = 1;

struct strVarEntry {
    const char* name;   // matched ignoring the case of A-Z
    EVarKind kind;
    uint8_t flags;
    uint16_t target;    // field offset in strEngineSettings, or an EConsoleTarget
    float lo;           // clamp range of the clamped kinds
    float hi;
};

// The whole vocabulary: the registered names first, in registration order.
std::span<const strVarEntry> ConsoleVocabulary();
// The entry of a name, or null when the name has none.
const strVarEntry* FindVarEntry(const char* name);
// True for the entries that set a stored value (the settings), false for the
// commands and for the names that act on the world.
bool IsReappliedKind(EVarKind kind);
