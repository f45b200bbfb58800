// The settings record as constructed: every field's type and default value,
// written out from the record's table of defaults.
#include "core/engine/Settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// Compares a newly constructed strEngineSettings with a table of expected types and values. Macros
// turn each table row into a Default entry that holds what the record really has next to what is
// expected, and one loop compares the two halves. Types are compared as well as values, because a
// field that changes from a byte to an int could keep its value and go unnoticed. The text field
// runworld does not fit the numeric table and is checked on its own after the loop.
enum class EKind { Byte, Int, Float, Unsigned };

// Maps a field's type to its EKind at compile time. A type outside the four stops the build at the
// static_assert, which depends on T and is therefore only checked when the other branches do not
// match.
template <typename T>
constexpr EKind KindOf()
{
    if constexpr (std::is_same_v<T, uint8_t>)
        return EKind::Byte;
    else if constexpr (std::is_same_v<T, int32_t>)
        return EKind::Int;
    else if constexpr (std::is_same_v<T, float>)
        return EKind::Float;
    else
        static_assert(std::is_same_v<T, uint32_t>, "settings fields are bytes, int32, float or uint32");
    // Reached only for uint32_t, as the other accepted types have returned in their own branch.
    return EKind::Unsigned;
}

// One row of the table. A double holds every uint8_t, int32_t, uint32_t and float value exactly,
// so a single value type serves all fields and nothing is rounded on the way.
struct Default {
    const char* name;
    EKind kind;       // the field's type
    double value;     // the field's value in a new record
    // The expected half of the row, taken from the macro letter and the number written in the
    // table.
    EKind expectedKind;
    double expected;
};

TEST(EngineSettings, DefaultsOfANewRecord)
{
    const strEngineSettings s;
// Reads type and value from the record by the field's name and puts the same name into the row for
// messages. The expected number is converted to double from the type it is written in, so
// fractions of float fields need the f suffix: 0.8f matches a float field holding 0.8f, while a
// plain 0.8 is a different double and would fail. Whole numbers such as 20 or 300 are exact either
// way.
#define FIELD(kind, name, value) \
    Default{#name, KindOf<std::remove_cv_t<decltype(s.name)>>(), static_cast<double>(s.name), EKind::kind, \
            static_cast<double>(value)}
// The letter states the expected type: B(UseSkyLight, 1) demands a uint8_t holding 1, and
// I(WorldIndex, -1) an int32_t holding -1.
#define B(name, value) FIELD(Byte, name, value)
#define I(name, value) FIELD(Int, name, value)
#define F(name, value) FIELD(Float, name, value)
#define U(name, value) FIELD(Unsigned, name, value)
    // A field is only checked if it has a row here, so a new setting needs its own row with the
    // letter of its type.
    const Default defaults[] = {
        B(GameActive, 0), B(Windowed, 0), B(WarzywnikEnable, 0), I(WorldIndex, -1), B(FruitWorldStarted, 0),
        B(FruitWorldPresent, 0), I(Difficulty, 1), B(LoadOneLevelTextureOnly, 0), B(UseSkyLight, 1), B(sound, 1),
        F(SoundVolume, 0.8f), B(MusicEnabled, 1), F(MusicVolume, 0.65f), B(KeysOption1, 1), B(KeysOption2, 1),
        I(Debug, 0), I(SystemDebug, 0), B(PrintPolygonCount, 0), B(DrawCharacterPaths, 0), B(DrawPaths, 0),
        B(DrawFPS, 0), B(DrawCameraCoordinates, 0), B(DebugHeroLights, 0), I(DebugLights, 0), B(DebugVM, 0),
        B(DebugCharacters, 0), B(DebugPerformance, 0), B(Invisible, 0), B(God, 0), B(Mucha, 0), F(MuchaSpeed, 20),
        B(DrawCompass, 0), F(CorpseDisappearTime, 300), B(StartMenu, 0), B(LowSpecMode, 0), B(AOEnable, 1),
        B(HDREnable, 1), B(SunFlareEnabled, 1), B(DrawBlooms, 1), B(FXAAEnabled, 1), B(MirrorsEnabled, 0),
        B(DrawNotImportant, 1), B(ReservedVideoFlag, 1), B(RealisticRender, 0), B(DrawPhysics, 0),
        B(DrawTextures, 1), B(SpareVideoSwitch, 0), B(DrawVPL, 1), I(SpareLevel1, 0), I(RepeatedObjectsLevel, 0),
        I(TextureQuality, 0), I(CharacterTextureQuality, 0), I(SpareLevel2, 0), I(FieldDetailLevel, 2),
        I(ViewDistanceLevel, 2), I(GrassDetailLevel, 2), F(Brightness, 0.5f), B(DrawInstances, 1), I(DrawSubset, -1),
        B(RepairMultiData, 0), B(DrawShadows, 1), B(DrawSkeletons, 0), I(SelectedJoystick, 0), B(developer, 0),
        B(UseOPT, 1), B(ForceArd, 0), B(UsePVS, 1), B(UseLod, 1), B(DrawAmbientLitObjects, 1),
        B(DrawSkylightLitObjects, 1), B(DrawCharacterTextures, 1), B(DrawMultitextures, 1), B(DrawHUD, 1),
        F(SkinmeshLightCoef, 1.0f), B(UpdatePhysics, 1), B(PrintShakeScreenDistance, 0),
        B(RecalculateSkyLightEveryFrame, 0), B(UpdateBezier, 1), B(DrawStickMarkers, 0), B(loadmodels, 1),
        B(UpdateModels, 1), B(UpdatePMgr, 1), B(raporttechs, 0), B(extractusedtextures, 0), B(UpdateObjects, 1),
        B(UpdateObjectsLoop, 1), B(UpdateObjectsLinked, 1), I(Disable, 0), B(UpdateFX, 1), B(DrawFX, 1),
        B(UpdateOM, 1), B(UpdateMainGame, 1), B(UpdateEngine, 1), F(ASDist, 5.0f), F(ASLim, 0.8f), B(DrawWorld, 0),
        B(RecalculateCamera, 1), B(RecalculateOccluders, 1), B(RecalculateSkyShadow, 1), I(NumApprovedLights, 30),
        F(LightPowerMultiplier, 1.0f), F(MSmoothness, 0), F(MSensitivity, 0.4f), B(MouseFlag, 0),
        F(KeysFactor, 1.0f), B(WireFrame, 0), B(DrawTerrain, 1), B(UpdateGrass, 1), B(DrawGrass, 1),
        B(EnhanceTrees, 0), B(DrawCrops, 1), B(DrawFields, 1), B(DrawBirds, 1), B(DrawWires, 1), B(DrawDust, 1),
        B(DrawSprites, 1), B(DrawModels, 1), B(DrawProjectors, 1), B(DrawLights, 1), B(DrawLinearLights, 1),
        B(DrawMinusLights, 1), B(DrawPostprocess, 1), B(EnableAntialiasing, 0), B(DrawDetail, 1),
        B(DrawTransparent, 1), B(DrawTranslucent, 1), B(DrawOM, 1), B(DrawOpaque, 1), B(raportsubsets, 0),
        B(raporttextures, 0), B(Dither, 0), B(RaportVariables, 0), F(FOV, 1.05f), F(CurrentFOV, 1.05f),
        U(ScreenHeight, 480), U(ScreenWidth, 640), F(UIScaleX, 0.625f), F(UIScaleY, 0.625f), F(SkinMeshSpeed, 1.0f),
        F(GlobalTimeSpeed, 1.0f), B(RaportUndefinedTextures, 0), B(RaportDoubleTextures, 0), B(DrawMainGame, 1),
        B(DrawNormals, 0), I(InstanceSwitchLimit, 100),
    };
#undef B
#undef I
#undef F
#undef U
#undef FIELD
    // EXPECT lets the loop go on after a mismatch, so one run reports all wrong fields, each under
    // its name.
    for (const Default& d : defaults) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.kind, d.expectedKind);
        // Exact comparison is right here, since both sides came to double without rounding.
        EXPECT_EQ(d.value, d.expected);
    }
    EXPECT_STREQ(s.runworld, "worlds\\test.w");
    // Room for a path of 79 characters and the terminating zero.
    EXPECT_EQ(sizeof(s.runworld), 80u);
}

} // namespace
