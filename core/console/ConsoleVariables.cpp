// Console variables: the name-to-number list, applying a named value through
// the vocabulary (ConsoleVocabulary.cpp) to the settings record, to the
// targets of other subsystems (ConsoleTargets.h) or as a command, the script
// runner for "ar.cfg", and the re-apply at every world start.
#include "core/console/Console.h"

#include "core/base/CNumber.h"
#include "core/base/NumberText.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/base/TextMgr.h"
#include "core/console/ConsoleObjects.h"
#include "core/console/ConsoleTargets.h"
#include "core/console/ConsoleVocabulary.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/math/VMath.h"
#include "platform/os/Os.h"

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstring>

namespace {

constexpr int MAX_SECTOR = 255;  // sectors are numbered 1-255

// Reaches a member of g_Settings by its byte offset, which settings entries carry in their target
// number. T has to be the member's real type: nothing here checks it, and a wrong one would read
// or overwrite neighbouring bytes.
template <typename T>
T& Field(uint16_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(&g_Settings) + offset);
}

// The lower bound is tested first. A NaN fails both comparisons and comes back unchanged.
float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The number truncated toward zero; out of range gives INT32_MIN, as the
// processor's conversion does.
int32_t TruncateToInt(double number)
{
    // The limits lie one outside the int32 range because the fraction is dropped: 2147483647.9
    // still becomes 2147483647. The test is written as a negation so that a NaN also lands in the
    // INT32_MIN branch, and it must come before the cast, which is undefined out of range.
    if (!(number > -2147483649.0 && number < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(number);
}

// The same number is a settings offset for some kinds and an EConsoleTarget for others, so the
// result means something only for the target kinds.
EConsoleTarget TargetOf(const strVarEntry& e) { return static_cast<EConsoleTarget>(e.target); }
// Relies on the order of EConsoleTarget: red, green and blue stand next to each other, and each
// animal stock is followed directly by its capacity. Reordering the enum would break ColourTriple
// and AnimalStock.
EConsoleTarget NextTarget(EConsoleTarget t, int n) { return static_cast<EConsoleTarget>(static_cast<int>(t) + n); }

// Applies one entry to its target. False when the entry ends the call.
bool ApplyEntry(EConsole& console, const strVarEntry& e, const char* text, double number, int32_t integer,
                uint8_t origin)
{
    const float value = static_cast<float>(number);
    const EConsoleTarget target = TargetOf(e);
    char line[CONSOLE_VARIABLE_NAME + 64];
    switch (e.kind) {
    case EVarKind::Switch:
        Field<uint8_t>(e.target) = integer != 0 ? 1 : 0;
        break;
    case EVarKind::Developer:
        Field<uint8_t>(e.target) = integer != 0 ? 1 : 0;
        console.Print(integer != 0 ? "Developer system enabled." : "Developer system disabled.");
        break;
    case EVarKind::Integer:
        Field<int32_t>(e.target) = integer;
        break;
    // Unlike Integer, this converts the decimal reading of the text, so 2.9 gives 2 and -2.9 gives
    // -2.
    case EVarKind::Truncated:
        Field<int32_t>(e.target) = TruncateToInt(number);
        break;
    case EVarKind::Level: {
        // Narrowed to a byte before the limit is applied, so -1 becomes 255 and ends as 2, while
        // 256 wraps to 0. The stored level is 0, 1 or 2.
        const uint8_t level = static_cast<uint8_t>(integer);
        Field<uint8_t>(e.target) = level >= 3 ? 2 : level;
        break;
    }
    case EVarKind::Number:
        Field<float>(e.target) = value;
        break;
    case EVarKind::Clamped:
        Field<float>(e.target) = Clamp(value, e.lo, e.hi);
        break;
    case EVarKind::Fov:
        // Both fields take the new angle before the projection is rebuilt; a rebuild placed
        // earlier would run with the old one.
        g_Settings.FOV = value;
        g_Settings.CurrentFOV = value;
        ConsoleRebuildProjection();
        break;
    // Nothing to apply: SetVariable has already put the number in the variable list, and these
    // kinds leave the settings alone.
    case EVarKind::ShownSwitch:
    case EVarKind::ShownNumber:
    case EVarKind::StoredOnly:
        break;
    case EVarKind::ConsoleLines:
        console.numconsolelines = integer;
        break;
    case EVarKind::TargetSwitch:
        ConsoleSetTarget(target, integer != 0 ? 1.0f : 0.0f);
        break;
    case EVarKind::TargetInteger:
        ConsoleSetTarget(target, static_cast<float>(integer));
        break;
    case EVarKind::TargetNumber:
        ConsoleSetTarget(target, value);
        break;
    case EVarKind::TargetClamped:
        ConsoleSetTarget(target, Clamp(value, e.lo, e.hi));
        break;
    case EVarKind::Colour:
        // Colours are typed as 0-255 and kept as 0-1, so 51 becomes 0.2. The result is not
        // clamped.
        ConsoleSetTarget(target, value * (1.0f / 255.0f));
        break;
    case EVarKind::ColourTriple: {
        // Starts as black so that a channel the parser leaves unwritten still has a defined value.
        vm::Float3 rgb{0.0f, 0.0f, 0.0f};
        ParseVector3(text, &rgb);
        ConsoleSetTarget(target, rgb.x * (1.0f / 255.0f));
        ConsoleSetTarget(NextTarget(target, 1), rgb.y * (1.0f / 255.0f));
        ConsoleSetTarget(NextTarget(target, 2), rgb.z * (1.0f / 255.0f));
        break;
    }
    case EVarKind::FogFar: {
        float v = value < 1.0f ? 1.0f : value;
        // Far stays at least 1 above near: with near at 50, typing 30 gives 51. Each of the two
        // fog ranges is limited by the other's current value, so order matters when moving both.
        // Going from 10-100 to 200-300 needs far first; near first would stop at 99.
        const float least = ConsoleGetTarget(EConsoleTarget::FogNear) + 1.0f;
        ConsoleSetTarget(target, v < least ? least : v);
        break;
    }
    case EVarKind::FogNear: {
        float v = value < 0.0f ? 0.0f : value;
        // The mirror of FogFar: with far at 200, typing 250 gives 199. The upper limit is applied
        // last and so wins over the floor of 0.
        const float most = ConsoleGetTarget(EConsoleTarget::FogFar) - 1.0f;
        ConsoleSetTarget(target, v > most ? most : v);
        break;
    }
    case EVarKind::FarPlane:
        ConsoleSetTarget(target, value);
        ConsoleRebuildProjection();
        break;
    case EVarKind::Rain:
        ConsoleSetTarget(target, Clamp(value, 0.0f, 1.0f));
        break;
    case EVarKind::Hour:
        // An hour outside 0-23 is ignored, not clamped, though the typed number is already in the
        // variable list.
        if (integer >= 0 && integer <= 23)
            ConsoleSetHour(integer);
        break;
    case EVarKind::SkyTexture:
        ConsoleSetSkyTexture(text);
        break;
    case EVarKind::Day:
        // The console counts days from 1 and the calendar from 0, so 1 becomes 0. Subtracting in
        // 64 bits avoids signed overflow when the integer is INT32_MIN.
        ConsoleSetDay(static_cast<int>(static_cast<int64_t>(integer) - 1));
        break;
    case EVarKind::Year:
        // The year counter is also one less than the typed year, and a new year starts at 6
        // o'clock.
        ConsoleSetYearCounter(static_cast<int>(static_cast<int64_t>(integer) - 1));
        ConsoleSetHour(6);
        break;
    case EVarKind::AnimalStock: {
        // The capacity is the target right after the stock. With a capacity of 500, typing 800
        // stores 500 and typing -5 stores 0.
        const float capacity = ConsoleGetTarget(NextTarget(target, 1));
        float v = value < 0.0f ? 0.0f : value;
        ConsoleSetTarget(target, v > capacity ? capacity : v);
        break;
    }
    case EVarKind::Counter: {
        // Adds to the counter instead of replacing it: 5 with a typed 3 gives 8, and 5 with -8
        // stops at 0. The 64-bit sum cannot overflow on a large typed number.
        const int64_t sum = static_cast<int64_t>(ConsoleGetTarget(target)) + integer;
        ConsoleSetTarget(target, sum < 0 ? 0.0f : static_cast<float>(sum));
        break;
    }
    case EVarKind::VehicleDirt:
        ConsoleSetVehicleDirt(Clamp(value, 0.0f, 1.0f));
        break;
    case EVarKind::VehicleWear:
        ConsoleSetVehicleWear(Clamp(value, 0.0f, 1.0f));
        break;
    case EVarKind::VehicleFuel:
        ConsoleSetVehicleFuel(value);
        break;
    case EVarKind::VehicleFill:
        ConsoleFill(value);
        break;
    case EVarKind::VehicleSeed:
        // One typed number serves twice: its decimal reading is the cargo kind, its integer
        // reading the crop to sow.
        ConsoleSeed(value);
        ConsoleSowField(integer);
        break;
    case EVarKind::DropDebug:
    case EVarKind::DebugMeshes:
    case EVarKind::UnlockAllTractors:
        break;  // ran before the value was looked at
    case EVarKind::QuestRaport:
        ConsoleQuestReport();
        break;
    case EVarKind::NextQuest:
        ConsoleNextQuest();
        break;
    case EVarKind::DumpOm:
        ConsoleDumpOm();
        break;
    case EVarKind::ListObjects:
        ConsoleListObjects(console, value);
        break;
    case EVarKind::Teleport:
        ConsoleTeleport(text);
        break;
    case EVarKind::WipeOut:
        ConsoleWipeOut(value);
        // Returning false makes SetVariable stop before it adds the completion names; the typed
        // value has already been stored.
        return false;
    case EVarKind::Goto:
        // Both refusals end the call, while a successful jump lets SetVariable finish normally.
        if (!g_Settings.Mucha) {
            console.Print("Works only in NoClip mode!");
            return false;
        }
        if (!ConsoleGoto(text)) {
            std::snprintf(line, sizeof(line), "Object \"%s\" not found", text);
            console.Print(line);
            return false;
        }
        break;
    case EVarKind::List:
        if (!text[0]) {
            console.Print("Use parametr as a name mask to shorten list, example: \"list road\"");
            return false;
        }
        std::snprintf(line, sizeof(line), "Objects with \"%s\":", text);
        console.Print(line);
        ConsoleListObjectsWithMask(console, text);
        break;
    case EVarKind::SectorShow:
    case EVarKind::SectorHide:
        // Sector numbering starts at 1, so 0 is ignored.
        if (integer != 0)
            ConsoleSetSectorHidden(integer, e.kind == EVarKind::SectorHide);
        break;
    case EVarKind::SectorShowAll:
        for (int sector = 1; sector <= MAX_SECTOR; ++sector)
            ConsoleSetSectorHidden(sector, false);
        break;
    case EVarKind::CutScene:
        return false;
    case EVarKind::BezierCamera:
        ConsoleBezierCamera(text);
        break;
    case EVarKind::Action:
        ConsoleFireAction(text);
        return false;
    case EVarKind::RunWorld:
        // Copied first because the engine is handed the settings' copy, which outlives the call;
        // the text may be a local buffer of ExecFile. A longer name is cut to the field.
        std::snprintf(g_Settings.runworld, sizeof(g_Settings.runworld), "%s", text);
        // Typed or from another script: start it. "ar.cfg" only names it.
        if (origin == 0) {
            Engine.SetWorldToStart(g_Settings.runworld);
            return false;
        }
        break;
    }
    return true;
}

// The value the developer console shows for an entry: false when the entry
// has nothing to show now.
bool CurrentValue(const EConsole& console, const strVarEntry& e, float* out)
{
    // The reverse of ApplyEntry's conversions, so a shown value can be typed back for most
    // settings. It reads the live value, not the list, except for StoredOnly.
    const EConsoleTarget target = TargetOf(e);
    float dirt = 0.0f, wear = 0.0f;
    switch (e.kind) {
    case EVarKind::Switch:
    case EVarKind::Developer:
    case EVarKind::ShownSwitch:
        *out = Field<uint8_t>(e.target) != 0 ? 1.0f : 0.0f;
        return true;
    case EVarKind::Level:
        *out = static_cast<float>(Field<uint8_t>(e.target));
        return true;
    case EVarKind::Integer:
    case EVarKind::Truncated:
        *out = static_cast<float>(Field<int32_t>(e.target));
        return true;
    case EVarKind::Number:
    case EVarKind::Clamped:
    case EVarKind::Fov:
    case EVarKind::ShownNumber:
        *out = Field<float>(e.target);
        return true;
    case EVarKind::ConsoleLines:
        *out = static_cast<float>(console.numconsolelines);
        return true;
    case EVarKind::TargetSwitch:
        *out = ConsoleGetTarget(target) != 0.0f ? 1.0f : 0.0f;
        return true;
    case EVarKind::TargetInteger:
    case EVarKind::TargetNumber:
    case EVarKind::TargetClamped:
    case EVarKind::FogFar:
    case EVarKind::FogNear:
    case EVarKind::FarPlane:
    case EVarKind::Rain:
    case EVarKind::Hour:
    case EVarKind::AnimalStock:
    case EVarKind::Counter:
        *out = ConsoleGetTarget(target);
        return true;
    // Back to the typed 0-255 scale, 0.2 showing as 51. A triple shows only its first channel, as
    // there is room for one number.
    case EVarKind::Colour:
    case EVarKind::ColourTriple:
        *out = ConsoleGetTarget(target) * 255.0f;
        return true;
    case EVarKind::Day:
        *out = ConsoleGetTarget(target) + 1.0f;
        return true;
    case EVarKind::VehicleDirt:
    case EVarKind::VehicleWear:
        // Without a current vehicle there is nothing to show, and RegisterVariables then leaves
        // the list as it is.
        if (!ConsoleGetVehicleWear(&dirt, &wear))
            return false;
        *out = e.kind == EVarKind::VehicleDirt ? dirt : wear;
        return true;
    case EVarKind::StoredOnly:
        // The list is the only home of these values, so the stored number is handed back;
        // returning 0 would make RegisterVariables wipe it.
        if (const strConsoleVariable* node = console.FindVariable(e.name)) {
            *out = node->value;
            return true;
        }
        *out = 0.0f;
        return true;
    // RegisterVariables writes the 0 below over a stored number when an entry of these kinds is
    // registered.
    case EVarKind::SkyTexture:
    case EVarKind::Year:
    case EVarKind::VehicleFuel:
    case EVarKind::VehicleFill:
    case EVarKind::VehicleSeed:
    case EVarKind::DropDebug:
    case EVarKind::DebugMeshes:
    case EVarKind::UnlockAllTractors:
    case EVarKind::QuestRaport:
    case EVarKind::NextQuest:
    case EVarKind::DumpOm:
    case EVarKind::ListObjects:
    case EVarKind::Teleport:
    case EVarKind::WipeOut:
    case EVarKind::Goto:
    case EVarKind::List:
    case EVarKind::SectorShow:
    case EVarKind::SectorHide:
    case EVarKind::SectorShowAll:
    case EVarKind::CutScene:
    case EVarKind::BezierCamera:
    case EVarKind::Action:
    case EVarKind::RunWorld:
        *out = 0.0f;  // commands show 0
        return true;
    }
    return false;
}

} // namespace

// Walks the list from its head and ignores case, so "rain" and "Rain" are one variable.
strConsoleVariable* EConsole::FindVariable(const char* name) const
{
    if (!name)
        return nullptr;
    for (strConsoleVariable* node = m_pVariables; node; node = node->next)
        if (StrCmpNoCase(node->name, name) == 0)
            return node;
    return nullptr;
}

// Changes the list only and applies nothing. An existing variable keeps its place and its first
// origin; a new one is created at the head.
strConsoleVariable* EConsole::SetValue(const char* name, float value, uint8_t origin)
{
    if (!name)
        return nullptr;
    if (strConsoleVariable* node = FindVariable(name)) {
        node->value = value;
        return node;
    }
    auto* node = new strConsoleVariable{};
    // A name longer than the field is cut to 127 characters.
    std::snprintf(node->name, sizeof(node->name), "%s", name);
    node->value = value;
    node->origin = origin;
    node->next = m_pVariables;
    node->prev = nullptr;
    // The old head must be linked back to the new node before m_pVariables moves on, or the old
    // head could no longer be reached here.
    if (m_pVariables)
        m_pVariables->prev = node;
    m_pVariables = node;
    return node;
}

// Runs the commands that need no value, then parses the text, stores the number and applies it
// through ApplyEntry. A name without an entry is still stored.
void EConsole::SetVariable(const char* name, const char* valueText, uint8_t origin)
{
    if (!name)
        return;
    const strVarEntry* entry = FindVarEntry(name);

    // Commands that run without a value.
    if (entry && entry->kind == EVarKind::DropDebug) {
        Print("............");
        ConsoleMemoryReport();
        // The memory report ends here even when a value was given, so it never enters the list by
        // this path. The mesh report and the unlock go on and are stored if there is a value.
        return;
    }
    if (entry && entry->kind == EVarKind::DebugMeshes) {
        Print("................");
        ConsoleMeshReport();
    }
    if (entry && entry->kind == EVarKind::UnlockAllTractors)
        ConsoleUnlockAllTractors();

    // Null means no value at all. An empty string goes on, which is how ExecFile runs a command
    // that stands alone on its line.
    if (!valueText)
        return;
    const double number = CStrToDouble(valueText);
    const int32_t integer = static_cast<int32_t>(CStrToLong(valueText));
    // Stored before applying and without limits: typing 5 for a Rain entry keeps 5 in the list
    // while the environment gets 1.
    SetValue(name, static_cast<float>(number), origin);

    if (entry && !ApplyEntry(*this, *entry, valueText, number, integer, origin))
        return;

    // Always known to the console's name completion.
    SetValue("Fog", 0.0f, 0);
    SetValue("Ambient", 0.0f, 0);
    SetValue("SkyLight", 0.0f, 0);
}

// Runs each line of a script as a name and a value through SetVariable. A file that cannot be
// opened is passed over without a message.
void EConsole::ExecFile(const char* fileName)
{
    if (!fileName)
        return;
    CScriptFile file;
    if (!file.Open(fileName))
        return;
    // Origin 1 makes a RunWorld entry only record the world's name; other scripts get 0 and start
    // it. The whole name is compared, so "ar.cfg" with a folder in front counts as another script.
    const uint8_t origin = StrCmpNoCase(fileName, "ar.cfg") == 0 ? 1 : 0;

    char line[SCRIPT_LINE_CHARS + 1];
    while (!file.AtEnd()) {
        file.ReadLine(line, SCRIPT_LINE_CHARS);
        TrimTrailingBlanks(line);

        char name[SCRIPT_LINE_CHARS + 1];
        // The name ends at the first space or tab. It is never longer than the line, so it fits
        // the equally large buffer with its terminator.
        size_t n = std::strcspn(line, " \t");
        std::memcpy(name, line, n);
        name[n] = 0;
        const char* value = line[n] ? GetLineRest(line) : "";
        char valueCopy[SCRIPT_LINE_CHARS + 1];
        std::snprintf(valueCopy, sizeof(valueCopy), "%s", value);
        SetVariable(name, valueCopy, origin);
    }
}

void EConsole::ReapplyVariables()
{
    // SetVariable may change the list during this walk. That works because existing nodes are
    // updated in place and new ones go in at the head, behind the current node, so they are not
    // visited.
    for (strConsoleVariable* node = m_pVariables; node; node = node->next) {
        // Applying a RunWorld entry with origin 0 would request another world start from within a
        // world start.
        if (StrCmpNoCase(node->name, "runworld") == 0 || StrCmpNoCase(node->name, "world") == 0)
            continue;
        // Only settings are applied again. Commands and the names that act on
        // the world would act again at every world start ("WipeOut" with its
        // stored 0 would delete nearly the whole world just loaded), and names
        // without an entry have nothing to apply.
        const strVarEntry* entry = FindVarEntry(node->name);
        if (!entry || !IsReappliedKind(entry->kind))
            continue;
        char value[64];
        // SetVariable takes text, and it writes the number parsed from this text back into the
        // node, so the list keeps only the precision the text has.
        std::snprintf(value, sizeof(value), "%s", FormatTwoDecimals(node->value));
        SetVariable(node->name, value, 0);
    }
}

// Fills the list with the current values of the entries flagged VAR_REGISTERED. It uses SetValue,
// not SetVariable, so no setting is changed and no command runs.
void EConsole::RegisterVariables()
{
    // Names already in the list keep their place; new ones go to the head, so
    // the list shows the newest registrations first.
    for (const strVarEntry& e : ConsoleVocabulary()) {
        if (!(e.flags & VAR_REGISTERED))
            continue;
        float value = 0.0f;
        if (CurrentValue(*this, e, &value))
            SetValue(e.name, value, 0);
    }
}

// Takes the same path as a typed line, so the list and the value behind the entry change together.
void ResetAntialiasingVariable() { Console.SetVariable("EnableAntialiasing", "0", 0); }
