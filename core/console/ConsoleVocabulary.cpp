// The console-variable vocabulary table.
#include "core/console/ConsoleVocabulary.h"

#include "core/base/TextCase.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Settings.h"

#include <cfloat>

namespace {

// Holds the console's vocabulary as a compile-time table and answers two questions about it: which
// row a name has, and whether a kind of row may be applied again. The macros below build the rows.
// A row's kind decides how its 16-bit target is read: as a byte offset into strEngineSettings, as
// an EConsoleTarget number, or not at all. FindVarEntry hands out pointers into the table,
// ConsoleVocabulary gives a view of it, and IsReappliedKind judges the kind found in such a row.
// Nothing here changes at run time, so no call has to come before another.
constexpr uint8_t R = VAR_REGISTERED;

// The field name is used twice: REC(DrawHUD, Switch, R) gives the string "DrawHUD" and the offset
// of that field, so renaming a field also renames its console variable. The kind must match the
// field's real type, because nothing here compares them: an Integer row on a byte field would
// reach into its neighbours. Brace initialisation rejects a constant that does not fit uint16_t,
// so an offset above 65535 stops the build instead of wrapping.
#define REC(name, kind, flags) {#name, EVarKind::kind, flags, offsetof(strEngineSettings, name), 0.0f, 0.0f}
// Fixes the kind to Clamped, so a range cannot be given to a settings row whose kind ignores it.
// MSensitivity, for example, is held to 0.01..1 and so can never be set to 0 through its row.
#define REC_CLAMPED(name, flags, lo, hi) {#name, EVarKind::Clamped, flags, offsetof(strEngineSettings, name), lo, hi}
// Takes the name as a string because it may differ from the enumerator: "Pora" sets Hour and "Day"
// sets DayOfYear. The cast is needed since a scoped enum does not convert by itself; it also
// switches off the narrowing check that REC rows get, so target numbers must stay within 16 bits.
#define TGT(name, kind, flags, target) \
    {name, EVarKind::kind, flags, static_cast<uint16_t>(EConsoleTarget::target), 0.0f, 0.0f}
// Both limits are stored, so a one-sided range needs an extreme value: FogCone uses 0..FLT_MAX,
// which leaves just the lower limit in effect, while FogMax is held to 0..1.
#define TGT_CLAMPED(name, flags, target, lo, hi) \
    {name, EVarKind::TargetClamped, flags, static_cast<uint16_t>(EConsoleTarget::target), lo, hi}
// The target is a filler 0, which is also a possible field offset. Code that reads a row must
// therefore look at the kind before it uses the target. Rows such as "year" and "numconsolelines"
// are built this way too, although they set a value: their kind alone says what they change.
#define CMD(name, kind, flags) {name, EVarKind::kind, flags, 0, 0.0f, 0.0f}

// The registered names come first, in the order the developer console lists
// them (newest registration at the head of the list); the names spelt as
// registered. The names only typed or read from scripts follow.
constexpr strVarEntry kVocabulary[] = {
    TGT("CinematicFilter", TargetNumber, R, CinematicFilter),
    TGT("CineA", TargetNumber, R, CineA),
    TGT("CineB", TargetNumber, R, CineB),
    TGT("CineC", TargetNumber, R, CineC),
    TGT("CineD", TargetNumber, R, CineD),
    TGT("CineE", TargetNumber, R, CineE),
    TGT("CineF", TargetNumber, R, CineF),
    TGT("CineLinearWhite", TargetNumber, R, CineLinearWhite),
    TGT("HDRAdd", TargetNumber, R, HDRAdd),
    TGT("AOPower", TargetNumber, R, AOPower),
    TGT("TreeNormalAdjustment", TargetNumber, R, TreeNormalAdjustment),
    REC(DrawSkeletons, Switch, R),
    REC(DrawInstances, Switch, R),
    REC(InstanceSwitchLimit, Integer, R),
    CMD("UnlockAllTractors", UnlockAllTractors, R),
    REC(DrawSubset, Integer, R),
    REC(DrawNormals, Switch, R),
    TGT("Dung", AnimalStock, R, DungStock),
    TGT("Silage", AnimalStock, R, SilageStock),
    TGT("Grass", AnimalStock, R, GrassStock),
    REC(DrawBlooms, Switch, R),
    REC(DrawHUD, Switch, R),
    TGT("Day", Day, R, DayOfYear),
    REC(RealisticRender, Switch, R),
    CMD("DumpOm", DumpOm, R),
    CMD("QuestRaport", QuestRaport, R),
    CMD("Dirty", VehicleDirt, R),
    CMD("Worn", VehicleWear, R),
    CMD("Fill", VehicleFill, R),
    CMD("Fuel", VehicleFuel, R),
    CMD("Seed", VehicleSeed, R),
    CMD("NextQuest", NextQuest, R),
    CMD("ListObjects", ListObjects, R),
    CMD("DebugWarzones", StoredOnly, R),
    CMD("DebugMeshes", DebugMeshes, R),
    REC_CLAMPED(MSensitivity, R, 0.01f, 1.0f),
    REC_CLAMPED(MSmoothness, R, 0.0f, 1.0f),
    TGT("TestWywalania", TargetSwitch, R, TestWywalania),
    TGT("PoraTimeMultiplier", TargetNumber, R, PoraTimeMultiplier),
    TGT("PoryUpdate", TargetSwitch, R, PoryUpdate),
    TGT("Pora", Hour, R, Hour),
    TGT("PoraActive", TargetSwitch, R, PoraActive),
    CMD("PorySave", StoredOnly, R),
    CMD("PoraTexture", SkyTexture, R),
    TGT("Pogoda", Rain, R, Rain),
    TGT("SunObjectMultiplier", TargetNumber, R, SunObjectMultiplier),
    TGT("SunFlareMultiplier", TargetNumber, R, SunFlareMultiplier),
    REC(DrawVPL, Switch, R),
    REC(UpdatePhysics, Switch, R),
    REC(UpdateOM, Switch, R),
    REC(UpdateMainGame, Switch, R),
    REC(UpdateEngine, Switch, R),
    TGT("SkyFogCoef", TargetNumber, R, SkyFogCoef),
    TGT("SkyFogHeight", TargetNumber, R, SkyFogHeight),
    REC(ASDist, Number, R),
    REC(ASLim, Number, R),
    REC(UseLod, Switch, R),
    REC(UseOPT, Switch, R),
    REC(UsePVS, Switch, R),
    REC(Windowed, Switch, R),
    TGT("Profiler", TargetInteger, R, Profiler),
    REC(DrawMultitextures, Switch, R),
    REC(DrawDust, Switch, R),
    REC(DrawBirds, Switch, R),
    REC(DrawWires, Switch, R),
    REC(DrawTerrain, Switch, R),
    CMD("DeleteWindows", StoredOnly, R),
    CMD("DeleteNotImportant", StoredOnly, R),
    REC(Disable, Integer, R),
    REC(Difficulty, Integer, R),
    TGT("Desaturacja", TargetNumber, R, Desaturacja),
    CMD("SectorShow", SectorShow, R),
    CMD("SectorHide", SectorHide, R),
    CMD("SectorShowAll", SectorShowAll, R),
    REC(RecalculateOccluders, Switch, R),
    REC(DrawPhysics, Switch, R),
    REC(DrawTextures, Switch, R),
    REC(AOEnable, Level, R),
    REC(HDREnable, Switch, R),
    REC(SkinmeshLightCoef, Number, R),
    REC(RaportUndefinedTextures, Switch, R),
    REC(RaportDoubleTextures, Switch, R),
    REC(DrawCharacterTextures, Switch, R),
    CMD("BezierCamera", BezierCamera, R),
    CMD("WipeOut", WipeOut, R),
    CMD("Action", Action, R),
    CMD("DeleteDead", StoredOnly, R),
    CMD("Teleport", Teleport, R),
    REC(PrintShakeScreenDistance, Switch, R),
    REC(DebugHeroLights, Switch, R),
    TGT("BloomPower", TargetNumber, R, BloomPower),
    TGT("BloomCone", TargetNumber, R, BloomCone),
    TGT("WideScreen", TargetSwitch, R, WideScreen),
    REC(RecalculateSkyLightEveryFrame, Switch, R),
    REC(DrawStickMarkers, Switch, R),
    REC(DrawDetail, Switch, R),
    REC(DrawAmbientLitObjects, Switch, R),
    REC(DrawSkylightLitObjects, Switch, R),
    CMD("CutScene", CutScene, R),
    REC(DrawNotImportant, Switch, R),
    REC(RaportVariables, Switch, R),
    REC(LoadOneLevelTextureOnly, Switch, R),
    REC(LightPowerMultiplier, Number, R),
    REC(UpdateBezier, Switch, R),
    REC(UpdateModels, Switch, R),
    REC(UpdatePMgr, Switch, R),
    REC(DrawModels, Switch, R),
    REC(UpdateObjects, Switch, R),
    REC(UpdateObjectsLoop, Switch, R),
    REC(UpdateObjectsLinked, Switch, R),
    REC(DrawWorld, Switch, R),
    REC(DrawFX, Switch, R),
    REC(UpdateFX, Switch, R),
    TGT("SkyLightPower", TargetNumber, R, SkyLightPower),
    REC(DebugPerformance, Switch, R),
    REC(DebugLights, Truncated, R),
    REC(DebugVM, Switch, R),
    REC(DebugCharacters, Switch, R),
    REC(RecalculateCamera, Switch, R),
    REC(RecalculateSkyShadow, Switch, R),
    REC(UseSkyLight, Switch, R),
    REC(NumApprovedLights, Integer, R),
    REC(God, Switch, R),
    REC(FOV, Fov, R),
    REC(SkinMeshSpeed, ShownNumber, R),
    REC(GlobalTimeSpeed, Number, R),
    REC(Invisible, ShownSwitch, R),
    REC(Mucha, Switch, R),
    TGT("FarZ", FarPlane, R, FarZ),
    TGT("FogR", Colour, R, FogR),
    TGT("FogG", Colour, R, FogG),
    TGT("FogB", Colour, R, FogB),
    TGT("FogFar", FogFar, R, FogFar),
    TGT("FogNear", FogNear, R, FogNear),
    TGT_CLAMPED("FogCone", R, FogCone, 0.0f, FLT_MAX),
    TGT_CLAMPED("FogMax", R, FogMax, 0.0f, 1.0f),
    TGT("AmbientR", Colour, R, AmbientR),
    TGT("AmbientG", Colour, R, AmbientG),
    TGT("AmbientB", Colour, R, AmbientB),
    TGT("SkyLightR", Colour, R, SkyLightR),
    TGT("SkyLightG", Colour, R, SkyLightG),
    TGT("SkyLightB", Colour, R, SkyLightB),
    REC(CorpseDisappearTime, Number, R),
    REC(EnhanceTrees, Switch, R),
    REC(DrawTransparent, Switch, R),
    REC(DrawOpaque, Switch, R),
    REC(DrawOM, Switch, R),
    REC(DrawTranslucent, Switch, R),
    REC(DrawGrass, Switch, R),
    REC(DrawCrops, Switch, R),
    REC(DrawShadows, Level, R),
    REC(DrawFields, Switch, R),
    REC(DrawCharacterPaths, Switch, R),
    REC(DrawPaths, Switch, R),
    REC(WireFrame, Switch, R),
    REC(Dither, ShownSwitch, R),
    REC(UpdateGrass, Switch, R),
    REC(DrawMainGame, Switch, R),
    REC(PrintPolygonCount, Switch, R),
    REC(DrawSprites, Switch, R),
    REC(DrawProjectors, Switch, R),
    REC(DrawLights, Switch, R),
    REC(DrawLinearLights, Switch, R),
    REC(DrawMinusLights, Switch, R),
    REC(DrawPostprocess, Switch, R),
    REC(StartMenu, Switch, R),
    REC(MuchaSpeed, Number, R),
    REC(DrawCameraCoordinates, Switch, R),
    REC(DrawCompass, Switch, R),
    REC(EnableAntialiasing, Switch, R),
    REC(Debug, Integer, R),
    REC(SystemDebug, Integer, R),

    // Not registered.
    REC(WarzywnikEnable, Switch, 0),
    REC(RepairMultiData, Switch, 0),
    REC(ForceArd, Switch, 0),
    REC(loadmodels, Switch, 0),
    REC(DrawFPS, Switch, 0),
    REC(raportsubsets, Switch, 0),
    REC(raporttextures, Switch, 0),
    REC(sound, Switch, 0),
    REC(extractusedtextures, Switch, 0),
    REC(raporttechs, Switch, 0),
    REC(developer, Developer, 0),
    CMD("numconsolelines", ConsoleLines, 0),
    TGT("Fog", ColourTriple, 0, FogR),
    TGT("ambient", ColourTriple, 0, AmbientR),
    TGT("SkyLight", ColourTriple, 0, SkyLightR),
    CMD("year", Year, 0),
    TGT("rzodkiew", Counter, 0, RzodkiewCount),
    CMD("DropDebug", DropDebug, 0),
    CMD("goto", Goto, 0),
    CMD("list", List, 0),
    CMD("runworld", RunWorld, 0),
};

#undef REC
#undef REC_CLAMPED
#undef TGT
#undef TGT_CLAMPED
#undef CMD

// The channels of a colour triple and the stock-capacity pairs are
// consecutive targets.
static_assert(static_cast<int>(EConsoleTarget::FogB) == static_cast<int>(EConsoleTarget::FogR) + 2);
// The "ambient" row names AmbientR alone; green and blue are reached as the next two targets.
// AmbientG has to stay between the two named here.
static_assert(static_cast<int>(EConsoleTarget::AmbientB) == static_cast<int>(EConsoleTarget::AmbientR) + 2);
// The same rule for the "SkyLight" row, which names SkyLightR alone.
static_assert(static_cast<int>(EConsoleTarget::SkyLightB) == static_cast<int>(EConsoleTarget::SkyLightR) + 2);
// The "Dung" row carries just the stock target, and the upper limit is read from the target after
// it. Separating the pair would hold the stock to some unrelated value.
static_assert(static_cast<int>(EConsoleTarget::DungCapacity) == static_cast<int>(EConsoleTarget::DungStock) + 1);
// The same pairing for the "Grass" row.
static_assert(static_cast<int>(EConsoleTarget::GrassCapacity) == static_cast<int>(EConsoleTarget::GrassStock) + 1);
// The same pairing for the "Silage" row.
static_assert(static_cast<int>(EConsoleTarget::SilageCapacity) == static_cast<int>(EConsoleTarget::SilageStock) + 1);

} // namespace

// The view covers a constant array with static storage, so it and the entries in it stay valid for
// the whole run. Callers that walk it meet the rows in table order, which makes that order part of
// the contract.
std::span<const strVarEntry> ConsoleVocabulary() { return kVocabulary; }

// Scans the table from the top and compares whole names, so "fogr" finds the "FogR" row, while
// "Fog" passes over it and reaches its own row further down. The first match wins: a second row
// whose name differs just in case could never be found. The result points into the table and must
// not be freed.
const strVarEntry* FindVarEntry(const char* name)
{
    // Checked before the loop so that the comparison never receives a null name; the caller gets
    // the same answer as for an unknown name.
    if (!name)
        return nullptr;
    for (const strVarEntry& e : kVocabulary)
        if (StrCmpNoCase(name, e.name) == 0)
            return &e;
    // An unknown name is an ordinary result, so callers have to test for null before reading the
    // kind.
    return nullptr;
}

// Sorts the kinds by whether a second application is harmless. A kind belongs in the true group
// when applying the same value twice leaves the state that applying it once did; kinds that add,
// trigger or disturb the running world belong in the false group.
bool IsReappliedKind(EVarKind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a kind is added and its group has not been chosen.
    switch (kind) {
    // Settings: applying the stored value again gives the same state.
    case EVarKind::Switch:
    case EVarKind::Developer:
    case EVarKind::Integer:
    case EVarKind::Truncated:
    case EVarKind::Level:
    case EVarKind::Number:
    case EVarKind::Clamped:
    case EVarKind::Fov:
    // Lives in the console object rather than the settings record, but it is a plain overwrite as
    // well.
    case EVarKind::ConsoleLines:
    case EVarKind::TargetSwitch:
    case EVarKind::TargetNumber:
    case EVarKind::TargetClamped:
    case EVarKind::Colour:
    // FogFar and FogNear are limited against each other: by the header's rule, with FogNear at 50
    // a FogFar of 20 becomes 51. Repeating the value while the other one is unchanged gives 51
    // again.
    case EVarKind::FogFar:
    case EVarKind::FogNear:
    case EVarKind::FarPlane:
        return true;
    // Names only stored: nothing to apply.
    case EVarKind::ShownSwitch:
    case EVarKind::ShownNumber:
    case EVarKind::StoredOnly:
    // The world start resets this counter just before.
    case EVarKind::TargetInteger:
    // The stored value of a colour triple is always 0 (black), not the colour.
    case EVarKind::ColourTriple:
    // Names that act on the world: weather, calendar, animals, the game record,
    // the player's vehicle.
    case EVarKind::Rain:
    case EVarKind::Hour:
    case EVarKind::SkyTexture:
    case EVarKind::Day:
    // By the header's rule this also moves the clock to hour 6, so a repeat would discard the
    // current time of day.
    case EVarKind::Year:
    case EVarKind::AnimalStock:
    // This kind adds its value instead of setting it: a stored 5 applied a second time would turn
    // a count of 5 into 10.
    case EVarKind::Counter:
    case EVarKind::VehicleDirt:
    case EVarKind::VehicleWear:
    case EVarKind::VehicleFuel:
    case EVarKind::VehicleFill:
    // A repeat would sow the field again, not just restore a number.
    case EVarKind::VehicleSeed:
    // Commands.
    case EVarKind::DropDebug:
    // Repeating any of these would run the action again, such as another report, teleport or quest
    // step, without anyone having asked for it.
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
        return false;
    }
    // Reached just for a value that matches no label above, such as a number cast to EVarKind or a
    // newly added kind. Such a kind is not reapplied until it is listed.
    return false;
}
