// Console variables: the name-to-number list, the vocabulary that applies a
// named value to the settings record, and the script runner for "ar.cfg".
#include "core/Console.h"

#include "core/CNumber.h"
#include "core/Engine.h"
#include "core/ScriptLine.h"
#include "core/Settings.h"
#include "core/TextCase.h"
#include "core/TextMgr.h"
#include "platform/os/Os.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Tells ApplyEntry how wide the settings field is and which parsed form of the text to use. The
// kind must match the field's real type, because the write goes through a raw offset: an Integer
// row on a byte field would also overwrite the three bytes after it.
enum class VarKind : uint8_t {
    Switch,     // byte: 1 when the integer value is not 0
    Integer,    // int32: the integer value
    Truncated,  // int32: the number value truncated toward zero
    Level,      // byte: the integer value as a byte, 3 or more becomes 2
    Number,     // float: the number value
    Developer,  // switch, then a log line
};

// SetVariable scans the rows in order and stops at the first matching name, so a second row with
// the same name would never be reached.
struct VarEntry {
    const char* name;
    VarKind kind;
    size_t offset;  // into strEngineSettings
};

#define FIELD(f) offsetof(strEngineSettings, f)

// One row per console name that sets a field of the settings record.
// Names are matched ignoring the case of A-Z.
const VarEntry kSettingsVocabulary[] = {
    {"DrawInstances", VarKind::Switch, FIELD(DrawInstances)},
    {"DrawSkeletons", VarKind::Switch, FIELD(DrawSkeletons)},
    {"DrawNormals", VarKind::Switch, FIELD(DrawNormals)},
    {"WarzywnikEnable", VarKind::Switch, FIELD(WarzywnikEnable)},
    {"DrawHUD", VarKind::Switch, FIELD(DrawHUD)},
    {"RepairMultiData", VarKind::Switch, FIELD(RepairMultiData)},
    {"DrawVPL", VarKind::Switch, FIELD(DrawVPL)},
    {"UpdatePhysics", VarKind::Switch, FIELD(UpdatePhysics)},
    {"UpdateOM", VarKind::Switch, FIELD(UpdateOM)},
    {"UpdateMainGame", VarKind::Switch, FIELD(UpdateMainGame)},
    {"UpdateEngine", VarKind::Switch, FIELD(UpdateEngine)},
    {"Windowed", VarKind::Switch, FIELD(Windowed)},
    {"DrawBlooms", VarKind::Switch, FIELD(DrawBlooms)},
    {"RealisticRender", VarKind::Switch, FIELD(RealisticRender)},
    {"UseLod", VarKind::Switch, FIELD(UseLod)},
    {"UsePVS", VarKind::Switch, FIELD(UsePVS)},
    {"UseOPT", VarKind::Switch, FIELD(UseOPT)},
    {"ForceArd", VarKind::Switch, FIELD(ForceArd)},
    {"DrawMultitextures", VarKind::Switch, FIELD(DrawMultitextures)},
    {"DrawDust", VarKind::Switch, FIELD(DrawDust)},
    {"DrawBirds", VarKind::Switch, FIELD(DrawBirds)},
    {"DrawWires", VarKind::Switch, FIELD(DrawWires)},
    {"DrawTerrain", VarKind::Switch, FIELD(DrawTerrain)},
    {"DrawPhysics", VarKind::Switch, FIELD(DrawPhysics)},
    {"DrawTextures", VarKind::Switch, FIELD(DrawTextures)},
    {"RecalculateOccluders", VarKind::Switch, FIELD(RecalculateOccluders)},
    {"HDREnable", VarKind::Switch, FIELD(HDREnable)},
    {"DrawCharacterTextures", VarKind::Switch, FIELD(DrawCharacterTextures)},
    {"DrawGrass", VarKind::Switch, FIELD(DrawGrass)},
    {"DrawCrops", VarKind::Switch, FIELD(DrawCrops)},
    {"DrawFields", VarKind::Switch, FIELD(DrawFields)},
    {"DrawMainGame", VarKind::Switch, FIELD(DrawMainGame)},
    {"UpdateGrass", VarKind::Switch, FIELD(UpdateGrass)},
    {"RaportUndefinedTextures", VarKind::Switch, FIELD(RaportUndefinedTextures)},
    {"RaportDoubleTextures", VarKind::Switch, FIELD(RaportDoubleTextures)},
    {"DrawAmbientLitObjects", VarKind::Switch, FIELD(DrawAmbientLitObjects)},
    {"DrawSkylightLitObjects", VarKind::Switch, FIELD(DrawSkylightLitObjects)},
    {"PrintShakeScreenDistance", VarKind::Switch, FIELD(PrintShakeScreenDistance)},
    {"DrawStickMarkers", VarKind::Switch, FIELD(DrawStickMarkers)},
    {"DrawNotImportant", VarKind::Switch, FIELD(DrawNotImportant)},
    {"DrawDetail", VarKind::Switch, FIELD(DrawDetail)},
    {"RecalculateSkyLightEveryFrame", VarKind::Switch, FIELD(RecalculateSkyLightEveryFrame)},
    {"RaportVariables", VarKind::Switch, FIELD(RaportVariables)},
    {"LoadOneLevelTextureOnly", VarKind::Switch, FIELD(LoadOneLevelTextureOnly)},
    {"UpdateBezier", VarKind::Switch, FIELD(UpdateBezier)},
    {"UpdateModels", VarKind::Switch, FIELD(UpdateModels)},
    {"UpdatePMgr", VarKind::Switch, FIELD(UpdatePMgr)},
    {"DrawModels", VarKind::Switch, FIELD(DrawModels)},
    {"UpdateObjects", VarKind::Switch, FIELD(UpdateObjects)},
    {"UpdateObjectsLoop", VarKind::Switch, FIELD(UpdateObjectsLoop)},
    {"UpdateObjectsLinked", VarKind::Switch, FIELD(UpdateObjectsLinked)},
    {"DrawFX", VarKind::Switch, FIELD(DrawFX)},
    {"UpdateFX", VarKind::Switch, FIELD(UpdateFX)},
    {"DrawWorld", VarKind::Switch, FIELD(DrawWorld)},
    {"DebugPerformance", VarKind::Switch, FIELD(DebugPerformance)},
    {"DebugVM", VarKind::Switch, FIELD(DebugVM)},
    {"DebugCharacters", VarKind::Switch, FIELD(DebugCharacters)},
    {"DebugHeroLights", VarKind::Switch, FIELD(DebugHeroLights)},
    {"RecalculateCamera", VarKind::Switch, FIELD(RecalculateCamera)},
    {"RecalculateSkyShadow", VarKind::Switch, FIELD(RecalculateSkyShadow)},
    {"UseSkyLight", VarKind::Switch, FIELD(UseSkyLight)},
    {"God", VarKind::Switch, FIELD(God)},
    {"mucha", VarKind::Switch, FIELD(Mucha)},
    {"loadmodels", VarKind::Switch, FIELD(loadmodels)},
    {"DrawFPS", VarKind::Switch, FIELD(DrawFPS)},
    {"PrintPolygonCount", VarKind::Switch, FIELD(PrintPolygonCount)},
    {"EnhanceTrees", VarKind::Switch, FIELD(EnhanceTrees)},
    {"DrawTransparent", VarKind::Switch, FIELD(DrawTransparent)},
    {"DrawOpaque", VarKind::Switch, FIELD(DrawOpaque)},
    {"DrawOM", VarKind::Switch, FIELD(DrawOM)},
    {"DrawTranslucent", VarKind::Switch, FIELD(DrawTranslucent)},
    {"raportsubsets", VarKind::Switch, FIELD(raportsubsets)},
    {"raporttextures", VarKind::Switch, FIELD(raporttextures)},
    {"sound", VarKind::Switch, FIELD(sound)},
    {"extractusedtextures", VarKind::Switch, FIELD(extractusedtextures)},
    {"raporttechs", VarKind::Switch, FIELD(raporttechs)},
    {"DrawCharacterPaths", VarKind::Switch, FIELD(DrawCharacterPaths)},
    {"DrawPaths", VarKind::Switch, FIELD(DrawPaths)},
    {"WireFrame", VarKind::Switch, FIELD(WireFrame)},
    {"DrawSprites", VarKind::Switch, FIELD(DrawSprites)},
    {"DrawProjectors", VarKind::Switch, FIELD(DrawProjectors)},
    {"DrawLights", VarKind::Switch, FIELD(DrawLights)},
    {"DrawMinusLights", VarKind::Switch, FIELD(DrawMinusLights)},
    {"DrawLinearLights", VarKind::Switch, FIELD(DrawLinearLights)},
    {"DrawPostprocess", VarKind::Switch, FIELD(DrawPostprocess)},
    {"StartMenu", VarKind::Switch, FIELD(StartMenu)},
    {"DrawCameraCoordinates", VarKind::Switch, FIELD(DrawCameraCoordinates)},
    {"DrawCompass", VarKind::Switch, FIELD(DrawCompass)},
    {"EnableAntialiasing", VarKind::Switch, FIELD(EnableAntialiasing)},
    {"developer", VarKind::Developer, FIELD(developer)},
    {"DrawSubset", VarKind::Integer, FIELD(DrawSubset)},
    {"InstanceSwitchLimit", VarKind::Integer, FIELD(InstanceSwitchLimit)},
    {"Disable", VarKind::Integer, FIELD(Disable)},
    {"Difficulty", VarKind::Integer, FIELD(Difficulty)},
    {"NumApprovedLights", VarKind::Integer, FIELD(NumApprovedLights)},
    {"Debug", VarKind::Integer, FIELD(Debug)},
    {"SystemDebug", VarKind::Integer, FIELD(SystemDebug)},
    {"DebugLights", VarKind::Truncated, FIELD(DebugLights)},
    {"AOEnable", VarKind::Level, FIELD(AOEnable)},
    {"DrawShadows", VarKind::Level, FIELD(DrawShadows)},
    {"ASDist", VarKind::Number, FIELD(ASDist)},
    {"ASLim", VarKind::Number, FIELD(ASLim)},
    {"SkinmeshLightCoef", VarKind::Number, FIELD(SkinmeshLightCoef)},
    {"LightPowerMultiplier", VarKind::Number, FIELD(LightPowerMultiplier)},
    {"GlobalTimeSpeed", VarKind::Number, FIELD(GlobalTimeSpeed)},
    {"CorpseDisappearTime", VarKind::Number, FIELD(CorpseDisappearTime)},
    {"MuchaSpeed", VarKind::Number, FIELD(MuchaSpeed)},
};

#undef FIELD

template <typename T>
T& FieldAt(size_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(&g_Settings) + offset);
}

// Writes one value into the settings record. Number and integer come from the same text, and each
// kind uses just one of them.
void ApplyEntry(const VarEntry& e, double number, long integer)
{
    switch (e.kind) {
    case VarKind::Switch:
        FieldAt<uint8_t>(e.offset) = integer != 0 ? 1 : 0;
        break;
    case VarKind::Developer:
        FieldAt<uint8_t>(e.offset) = integer != 0 ? 1 : 0;
        // Printed on each call, even when the switch already had that value.
        Console.Print(integer != 0 ? "Developer system enabled." : "Developer system disabled.");
        break;
    case VarKind::Integer:
        FieldAt<int32_t>(e.offset) = static_cast<int32_t>(integer);
        break;
    case VarKind::Truncated:
        // The fraction is dropped, not rounded: 2.7 stores 2 and -2.7 stores -2.
        FieldAt<int32_t>(e.offset) = static_cast<int32_t>(number);
        break;
    case VarKind::Level: {
        // The cast keeps only the low eight bits before the limit applies: 7 becomes 2, -1 turns
        // into 255 and so also becomes 2, and 256 wraps to 0.
        uint8_t level = static_cast<uint8_t>(integer);
        FieldAt<uint8_t>(e.offset) = level >= 3 ? 2 : level;
        break;
    }
    case VarKind::Number:
        FieldAt<float>(e.offset) = static_cast<float>(number);
        break;
    }
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace

// Walks the list from its head, the newest entry, and gives null for a null or unknown name. The
// result is the list's own node, so writing through it changes the variable.
strConsoleVariable* EConsole::FindVariable(const char* name) const
{
    if (!name)
        return nullptr;
    for (strConsoleVariable* node = m_pVariables; node; node = node->next)
        if (StrCmpNoCase(node->name, name) == 0)
            return node;
    return nullptr;
}

// Stores a number in the list only; the settings record is SetVariable's job. A known name is
// overwritten in place, an unknown one gets a new node, and a null name gives null.
strConsoleVariable* EConsole::SetValue(const char* name, float value, uint8_t origin)
{
    if (!name)
        return nullptr;
    if (strConsoleVariable* node = FindVariable(name)) {
        // The origin stays as it was: a variable created with origin 1 keeps it even when a later
        // call passes 0.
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
    // The old head gets its back link before m_pVariables moves; afterwards this line would link
    // the new node to itself. An empty list has no head to link.
    if (m_pVariables)
        m_pVariables->prev = node;
    m_pVariables = node;
    return node;
}

// Applies one name and value given as text: the number goes into the list whatever the name is,
// then the settings vocabulary is tried, then the few names with special handling. An unknown name
// ends up in the list only, and a null name or text changes nothing.
void EConsole::SetVariable(const char* name, const char* valueText, uint8_t origin)
{
    if (!name || !valueText)
        return;

    // The integer is parsed from the text separately, so integer settings do not pass through a
    // float, which holds every whole number exactly only up to 16777216.
    const double number = CStrToDouble(valueText);
    const long integer = CStrToLong(valueText);
    // Done before any limit is applied, so the list keeps the number as given: MSensitivity 5
    // stays 5 here while the setting becomes 1.
    SetValue(name, static_cast<float>(number), origin);

    bool handled = false;
    for (const VarEntry& e : kSettingsVocabulary) {
        if (StrCmpNoCase(name, e.name) == 0) {
            ApplyEntry(e, number, integer);
            handled = true;
            break;
        }
    }

    if (!handled) {
        // This one is a member of the console, not of the settings record, so a vocabulary row,
        // which is an offset into that record, cannot reach it.
        if (StrCmpNoCase(name, "numconsolelines") == 0) {
            numconsolelines = static_cast<int32_t>(integer);
        } else if (StrCmpNoCase(name, "FOV") == 0) {
            g_Settings.FOV = static_cast<float>(number);
            g_Settings.CurrentFOV = static_cast<float>(number);
        } else if (StrCmpNoCase(name, "MSensitivity") == 0) {
            // The lower bound keeps the setting above zero: 0 or a negative value is stored as
            // 0.01. MSmoothness below may be 0.
            g_Settings.MSensitivity = Clamp(static_cast<float>(number), 0.01f, 1.0f);
        } else if (StrCmpNoCase(name, "MSmoothness") == 0) {
            g_Settings.MSmoothness = Clamp(static_cast<float>(number), 0.0f, 1.0f);
        } else if (StrCmpNoCase(name, "runworld") == 0) {
            // The world is a name, so the text itself is stored, cut to fit the field, and not the
            // parsed number.
            std::snprintf(g_Settings.runworld, sizeof(g_Settings.runworld), "%s", valueText);
            // Origin 0 also passes the name to the engine; with origin 1, which ExecFile gives to
            // ar.cfg, it is only stored. The return skips the three list writes at the end.
            if (origin == 0) {
                Engine.SetWorldToStart(g_Settings.runworld);
                return;
            }
        }
    }

    SetValue("Fog", 0.0f, 0);
    SetValue("Ambient", 0.0f, 0);
    SetValue("SkyLight", 0.0f, 0);
}

// Runs a script line by line: the first word is the variable's name, the rest its value, and each
// pair goes to SetVariable. If the file cannot be opened, nothing is set.
void EConsole::ExecFile(const char* fileName)
{
    if (!fileName)
        return;
    FILE* file = plat::OpenFile(fileName, "rt");
    if (!file)
        return;
    // Only the bare name gives origin 1; the same file named with a folder in front counts as 0,
    // and its runworld line would then reach the engine.
    const uint8_t origin = StrCmpNoCase(fileName, "ar.cfg") == 0 ? 1 : 0;

    char line[SCRIPT_LINE_CHARS + 1];
    while (!std::feof(file)) {
        ReadScriptLine(line, file, SCRIPT_LINE_CHARS);
        TrimTrailingBlanks(line);

        // As large as the line buffer, so a line that is one long word still fits with its
        // terminator.
        char name[SCRIPT_LINE_CHARS + 1];
        // The name ends at the first space or tab, or at the end of the line: for "FOV 75" n is 3.
        // memcpy adds no terminator, so it is set by hand.
        size_t n = std::strcspn(line, " \t");
        std::memcpy(name, line, n);
        name[n] = 0;
        // A line with a single word gets empty text, not null, because SetVariable ignores a null
        // value.
        const char* value = line[n] ? GetLineRest(line) : "";
        char valueCopy[SCRIPT_LINE_CHARS + 1];
        std::snprintf(valueCopy, sizeof(valueCopy), "%s", value);
        SetVariable(name, valueCopy, origin);
    }
    std::fclose(file);
}

void EConsole::ReapplyVariables()
{
    // The full re-apply rule comes with the rest of the vocabulary.
}
