// The effect definitions and their files, read from a game folder of the
// test's own: the definition's name from its file, every key line, the key
// counts and indices, the sub-effect links, the cache's limit, the folder
// listing, the two blood-drop lists and their textures, "!fx_bugs.txt", the
// world entry, and the defaults of code-built definitions.
#include "core/engine/Engine.h"
#include "environment/FX.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "tests/TestSupport.h"
#include "tests/environment/SolidTexture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::Logged;
using testsupport::LoggedCount;

// Lines joined as the sample files are written, CR LF.
std::string Lines(std::initializer_list<const char*> lines)
{
    // Every line gets its CR LF, the last one too: {"a", "b"} gives "a\r\nb\r\n". An empty list
    // gives an empty text. The one sample with bare LF endings is therefore written out by hand in
    // LineEdgeCases.
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// FX and Engine are globals shared by all tests in the program, so each test gets a temporary
// folder as its start folder and empties the effect state on both sides of its body. A test that
// changes another global has to put it back itself.
class FXDefs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old start folder has to be read before SetStartFolder replaces it, as TearDown can
        // only restore what was kept here.
        m_OldStart = plat::StartFolder();
        m_Root = testsupport::MakeTempFolder("fxdefs");
        fs::create_directories(m_Root + "/afx");
        fs::create_directories(m_Root + "/scripts");
        // From here on game paths such as "afx\\a.afx" resolve below m_Root, so Write and Exists
        // work only after this call.
        plat::SetStartFolder(m_Root.c_str());
        Forget();
    }

    void TearDown() override
    {
        Forget();
        // A failed load can ask the engine to quit. The request is withdrawn here so that it does
        // not reach the next test.
        Engine.m_bQuit = 0;
        // The start folder moves back before the tree is deleted, so it never names a folder that
        // is gone.
        plat::SetStartFolder(m_OldStart.c_str());
        testsupport::RemoveTree(m_Root);
    }

    static void Forget()
    {
        FX.RemoveAllEffects();
        FX.ClearCache();
        // The names are zeroed along with the counts, because BloodDropLists also looks at the
        // slots past the count and expects empty strings there.
        std::memset(FX.m_szBloodDrops, 0, sizeof(FX.m_szBloodDrops));
        std::memset(FX.m_szBloodDropsOF, 0, sizeof(FX.m_szBloodDropsOF));
        FX.m_dwBloodDrops = FX.m_dwBloodDropsOF = 0;
    }

    static void Write(const std::string& gamePath, const std::string& text)
    {
        testsupport::WriteWholeFile(plat::NativePath(gamePath.c_str()), text);
    }

    static bool Exists(const char* gamePath) { return fs::exists(plat::NativePath(gamePath)); }

    // The definition one file makes in an empty cache.
    static const strFXDef& ParseOne(const std::string& text, const char* name = "test")
    {
        // The path is built with the afx folder and extension, so the definition ends up called
        // exactly what the caller passed, which the log checks rely on.
        const std::string path = std::string("afx\\") + name + ".afx";
        Write(path, text);
        FX.ClearCache();
        FX.ParseAfxFile(path.c_str());
        // The reference points into the cache itself, not at a copy. The next ParseOne rewrites
        // entry 0, so a caller must finish with one result before it parses another text.
        return FX.m_FXCache[0];
    }

    static int NamedEntries()
    {
        int n = 0;
        // The whole cache is walked and not just its start, so a name left anywhere in it is
        // counted. A first character other than zero is what marks an entry as taken.
        for (const strFXDef& def : FX.m_FXCache)
            n += def.m_szName[0] ? 1 : 0;
        return n;
    }

    std::string m_Root;
    std::string m_OldStart;
};

// ---- The definition's name and the file --------------------------------------------------------

TEST_F(FXDefs, NameIsTheFileNameWithoutItsLastFourCharacters)
{
    // Besides the name, each row gives the expected fire flag. It is 1 in the two rows whose file
    // name contains "e_ogien", once in mixed case and once in lower case.
    struct strCase {
        const char* path;
        const char* name;
        uint8_t fire;
    };
    // The rule counts characters and does not look for a dot: "dym.abcde" has nine, so five stay
    // and the name is "dym.a". "abcd" has only four, and cutting them would leave no name at all.
    const strCase cases[] = {
        {"afx\\a.afx", "a", 0},
        {"afx\\dym.afx", "dym", 0},
        {"afx\\abcd", "abcd", 0},               // four characters, no extension: kept whole
        {"afx\\dym.abcde", "dym.a", 0},         // five after the dot: only the last four go
        {"afx\\big_E_Ogien_2.afx", "big_E_Ogien_2", 1},
        {"e_ogien.afx", "e_ogien", 1},          // no backslash: the whole path
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.path);
        Write(c.path, Lines({"Type Sprite"}));
        // Without this the second path would land in entry 1, while the checks below read entry 0
        // and expect a single named entry.
        FX.ClearCache();
        FX.ParseAfxFile(c.path);
        EXPECT_STREQ(FX.m_FXCache[0].m_szName, c.name);
        EXPECT_EQ(FX.m_FXCache[0].m_bFire, c.fire);
        EXPECT_EQ(FX.m_FXCache[0].m_dwTexFlags, 1u);
        EXPECT_EQ(FX.m_FXCache[0].m_dwType, FX_TYPE_SPRITE);
        EXPECT_EQ(NamedEntries(), 1);
    }

    // An empty path and a file that does not open take no entry, silently.
    FX.ClearCache();
    // The log is deleted first, so that its absence at the end shows that none of the four calls
    // wrote a message.
    plat::RemoveFile("!console.txt");
    FX.ParseAfxFile("");
    FX.ParseAfxFile(nullptr);
    FX.ParseAfxFile("afx\\missing.afx");
    FX.ParseAfxFile("afx");   // a folder
    EXPECT_EQ(NamedEntries(), 0);
    EXPECT_FALSE(Exists("!console.txt"));
}

TEST_F(FXDefs, FileDefinitionsStartAllZeroWithTextureFlagsOne)
{
    // A definition read earlier into the same entry leaves nothing behind.
    FX.ClearCache();
    // This fills the entry with the defaults of code-built definitions, such as scale 1, spinning
    // speed 90 and 64 frames, but leaves its name empty, so the entry still counts as free. Any of
    // those values seen below would mean that the parser did not clear the entry before use.
    ResetFxDefinition(&FX.m_FXCache[0]);
    FX.m_FXCache[0].m_dwAfter = 3;
    Write("afx\\bare.afx", Lines({"Gravity 2"}));
    FX.ParseAfxFile("afx\\bare.afx");
    const strFXDef& def = FX.m_FXCache[0];
    EXPECT_STREQ(def.m_szName, "bare");
    EXPECT_EQ(def.m_fGravity, 2.0f);
    EXPECT_EQ(def.m_vScale.x, 0.0f);
    EXPECT_EQ(def.m_fLifeTime, 0.0f);
    EXPECT_EQ(def.m_fSpinSpeed, 0.0f);
    EXPECT_EQ(def.m_fAnimFPS, 0.0f);
    EXPECT_EQ(def.m_dwNumFrames, 0);
    EXPECT_EQ(def.m_vColor[0].x, 0.0f);
    EXPECT_EQ(def.m_fAlpha[0], 0.0f);
    EXPECT_EQ(def.m_dwAfter, 0u);
    EXPECT_EQ(def.m_dwTexFlags, 1u);
    // The orientation is not zeroed like the rest: it starts with w 1 and a forward vector along
    // z, the same start that ClearFxDefinition gives.
    EXPECT_EQ(def.m_Orientation.qRotation.w, 1.0f);
    EXPECT_EQ(def.m_Orientation.vForward.z, 1.0f);
}

// ---- Key lines ---------------------------------------------------------------------------------

TEST_F(FXDefs, EveryValueKeySetsItsField)
{
    // The field is a pointer to member, so one loop can check any float of the definition:
    // ".*c.field" picks the member named by the row.
    struct strFloatCase {
        const char* line;
        float strFXDef::*field;
        float value;
    };
    const strFloatCase floats[] = {
        {"Life_Time 2.5", &strFXDef::m_fLifeTime, 2.5f},
        {"Life_Time_Rand 0.75", &strFXDef::m_fLifeTimeRand, 0.75f},
        {"Gravity 9.81", &strFXDef::m_fGravity, 9.81f},
        {"Grow 0.3", &strFXDef::m_fGrow, 0.3f},
        {"Disappear_Distance 120", &strFXDef::m_fDisappearDistance, 120.0f},
        {"Spinning_Speed 45", &strFXDef::m_fSpinSpeed, 45.0f},
        {"Spinning_Speed_Rand 15", &strFXDef::m_fSpinSpeedRand, 15.0f},
        {"Accelerate_After 1.25", &strFXDef::m_fAccelAfter, 1.25f},
        {"Accelerate_Coef 3", &strFXDef::m_fAccelCoef, 3.0f},
        {"Accelerate_For 0.5", &strFXDef::m_fAccelFor, 0.5f},
        {"Animated_Sprite_FPS 12", &strFXDef::m_fAnimFPS, 12.0f},
        {"Hurt_Player 4", &strFXDef::m_fHurtPlayer, 4.0f},
        {"Explosion_Power 6", &strFXDef::m_fExplosionPower, 6.0f},
        {"life_time\t7", &strFXDef::m_fLifeTime, 7.0f},   // key ignoring case, a tab as a blank
    };
    // Each line is parsed as a file of its own. Fields start at zero and no expected value is
    // zero, so a key that was skipped or stored in another field fails its row.
    for (const strFloatCase& c : floats) {
        SCOPED_TRACE(c.line);
        EXPECT_FLOAT_EQ(ParseOne(Lines({c.line})).*c.field, c.value);
    }

    struct strFlagCase {
        const char* key;
        uint8_t strFXDef::*field;
    };
    const strFlagCase flags[] = {
        {"Spinning_Sprite", &strFXDef::m_bSpinning},
        {"Spin_Left", &strFXDef::m_bSpinLeft},
        {"Spin_Random", &strFXDef::m_bSpinRandom},
        {"Rotation_From_Parent", &strFXDef::m_bRotationFromParent},
        {"Move", &strFXDef::m_bMove},
        {"Additive", &strFXDef::m_bAdditive},
        {"Multiply", &strFXDef::m_bMultiply},
        {"Light_Sprite", &strFXDef::m_bLightSprite},
        {"Use_Rotation", &strFXDef::m_bUseRotation},
        {"Flat_Rotation", &strFXDef::m_bFlatRotation},
        {"Apply_Physics_To_Mesh", &strFXDef::m_bApplyPhysics},
        {"Animated_Sprite_Texture", &strFXDef::m_bAnimated},
    };
    for (const strFlagCase& c : flags) {
        SCOPED_TRACE(c.key);
        const std::string on = std::string(c.key) + " true";
        EXPECT_EQ(ParseOne(Lines({on.c_str()})).*c.field, 1);
        // Any other word clears a flag set before.
        const std::string off = std::string(c.key) + " yes";
        // The flag is set first in the same text, because flags start at 0 and "yes" on its own
        // would pass even if the line were ignored.
        EXPECT_EQ(ParseOne(Lines({on.c_str(), off.c_str()})).*c.field, 0);
    }

    struct strVectorCase {
        const char* line;
        vm::Float3 strFXDef::*field;
        vm::Float3 value;
    };
    const strVectorCase vectors[] = {
        {"Pos 1 2 3", &strFXDef::m_vPos, {1, 2, 3}},
        {"Pos_Rand 0.5 0 -2", &strFXDef::m_vPosRand, {0.5f, 0, -2}},
        {"Scale 4 5 6", &strFXDef::m_vScale, {4, 5, 6}},
        {"Scale_Rand 1 1 0", &strFXDef::m_vScaleRand, {1, 1, 0}},
        {"Vel 0 3.5 0", &strFXDef::m_vVel, {0, 3.5f, 0}},
        {"Vel_Rand 2 2 2", &strFXDef::m_vVelRand, {2, 2, 2}},
    };
    for (const strVectorCase& c : vectors) {
        SCOPED_TRACE(c.line);
        // The vector is copied out of the cache entry, so all three components come from the same
        // parse.
        const vm::Float3 v = ParseOne(Lines({c.line})).*c.field;
        EXPECT_FLOAT_EQ(v.x, c.value.x);
        EXPECT_FLOAT_EQ(v.y, c.value.y);
        EXPECT_FLOAT_EQ(v.z, c.value.z);
    }

    // "frames" and "texts" below both refer to cache entry 0. The two frame checks must stay ahead
    // of the second ParseOne, which replaces what "frames" refers to.
    const strFXDef& frames = ParseOne(Lines({"Animated_Sprite_First_Frame 8", "Animated_Sprite_Num_Frames 16"}));
    EXPECT_EQ(frames.m_dwFirstFrame, 8);
    EXPECT_EQ(frames.m_dwNumFrames, 16);
    const strFXDef& texts = ParseOne(Lines({"Filename  spr dym.tga ", "DistortionNormal dist_n.tga"}));
    EXPECT_EQ(texts.m_dwFiles, 1u);
    EXPECT_STREQ(texts.m_szFiles[0], "spr dym.tga");   // the rest of the line, trimmed
    EXPECT_STREQ(texts.m_szDistortionNormal, "dist_n.tga");
}

TEST_F(FXDefs, LineEdgeCases)
{
    // Each row carries its own check, since the rows look at different fields. The text is a
    // std::string so that it can come from Lines or be a plain literal with other line endings.
    struct strCase {
        const char* what;
        std::string text;
        std::function<void(const strFXDef&)> check;
    };
    const strCase cases[] = {
        {"type in lower case", Lines({"Type mesh"}), [](const strFXDef& d) { EXPECT_EQ(d.m_dwType, FX_TYPE_MESH); }},
        {"each type word", Lines({"Type SPARK"}), [](const strFXDef& d) { EXPECT_EQ(d.m_dwType, FX_TYPE_SPARK); }},
        {"blood drop", Lines({"Type BloodDrop"}),
         [](const strFXDef& d) { EXPECT_EQ(d.m_dwType, FX_TYPE_BLOODDROP); }},
        {"unknown type word: an emitter", Lines({"Type Smoke"}),
         [](const strFXDef& d) { EXPECT_EQ(d.m_dwType, FX_TYPE_NONE); }},
        {"unknown type word keeps the type", Lines({"Type Sprite", "Type Smoke"}),
         [](const strFXDef& d) { EXPECT_EQ(d.m_dwType, FX_TYPE_SPRITE); }},
        {"colour key before the count", Lines({"Color 0 10 20 30", "dwColor 2"}),
         [](const strFXDef& d) {
             // The lines are taken in order: when "Color 0" is read the count is still 0, so index
             // 0 is outside and the key is dropped. The later "dwColor 2" does not bring it back.
             EXPECT_EQ(d.m_dwColors, 2u);
             EXPECT_EQ(d.m_vColor[0].x, 0.0f);
         }},
        {"colour key after the count", Lines({"dwColor 2", "Color 0 10 20 30", "Color 2 1 1 1", "Color_Time 1 0.5"}),
         [](const strFXDef& d) {
             // Colours keep the numbers of the file, 10 stays 10. The alpha rows show the same
             // with 255, so neither is scaled down to the range 0 to 1 while parsing.
             EXPECT_EQ(d.m_vColor[0].x, 10.0f);
             EXPECT_EQ(d.m_vColor[0].y, 20.0f);
             EXPECT_EQ(d.m_vColor[0].z, 30.0f);
             EXPECT_EQ(d.m_vColor[2].x, 0.0f);   // index at the count: ignored
             EXPECT_EQ(d.m_fColorTime[1], 0.5f);
         }},
        {"alpha keys", Lines({"dwAlpha 3", "Alpha 0 255", "Alpha 2 17", "Alpha_Time 2 1", "Alpha 3 9"}),
         [](const strFXDef& d) {
             EXPECT_EQ(d.m_dwAlphas, 3u);
             EXPECT_EQ(d.m_fAlpha[0], 255.0f);
             EXPECT_EQ(d.m_fAlpha[2], 17.0f);
             EXPECT_EQ(d.m_fAlphaTime[2], 1.0f);
             // With a count of 3 the valid indices are 0 to 2. Index 3 is dropped although the
             // array has room for eight keys: the limit is the count given, not the size of the
             // array.
             EXPECT_EQ(d.m_fAlpha[3], 0.0f);
         }},
        {"Move TRUE", Lines({"Move TRUE"}), [](const strFXDef& d) { EXPECT_EQ(d.m_bMove, 1); }},
        {"Move 1", Lines({"Move TRUE", "Move 1"}), [](const strFXDef& d) { EXPECT_EQ(d.m_bMove, 0); }},
        {"After time, name, random", Lines({"After 1.5 dym 0.5"}),
         [](const strFXDef& d) {
             EXPECT_EQ(d.m_dwAfter, 1u);
             EXPECT_EQ(d.m_fAfter[0], 1.5f);
             EXPECT_STREQ(d.m_szAfter[0], "dym");
             EXPECT_EQ(d.m_fAfterRand[0], 0.5f);
         }},
        {"Every time, name, random", Lines({"Every 0.25 iskra 0.1"}),
         [](const strFXDef& d) {
             EXPECT_EQ(d.m_dwEvery, 1u);
             EXPECT_EQ(d.m_fEvery[0], 0.25f);
             EXPECT_STREQ(d.m_szEvery[0], "iskra");
             EXPECT_FLOAT_EQ(d.m_fEveryRand[0], 0.1f);
         }},
        {"a ninth After is ignored",
         Lines({"After 1 a1 0", "After 1 a2 0", "After 1 a3 0", "After 1 a4 0", "After 1 a5 0", "After 1 a6 0",
                "After 1 a7 0", "After 8 a8 0", "After 9 a9 0"}),
         [](const strFXDef& d) {
             // There are eight slots. The eighth line fills index 7 with time 8 and name "a8", and
             // the ninth is dropped instead of replacing it, which the different time and name
             // make visible.
             EXPECT_EQ(d.m_dwAfter, 8u);
             EXPECT_STREQ(d.m_szAfter[7], "a8");
             EXPECT_EQ(d.m_fAfter[7], 8.0f);
         }},
        {"an eighth Filename is ignored",
         Lines({"Filename f1", "Filename f2", "Filename f3", "Filename f4", "Filename f5", "Filename f6",
                "Filename f7", "Filename f8"}),
         [](const strFXDef& d) {
             // Only seven names are taken although index 7 exists in the array. That last slot
             // must stay an empty string.
             EXPECT_EQ(d.m_dwFiles, 7u);
             EXPECT_STREQ(d.m_szFiles[6], "f7");
             EXPECT_STREQ(d.m_szFiles[7], "");
         }},
        {"other first words are skipped", Lines({"", "// Life_Time 5", "Lifetime 5", "Colors 1 2 3", "Life_Time 2"}),
         [](const strFXDef& d) {
             // The first word has to match a key as a whole. "Lifetime" lacks the underscore,
             // "Colors" is not "dwColor", and the commented line begins with "//", so only the
             // final line has an effect.
             EXPECT_EQ(d.m_fLifeTime, 2.0f);
             EXPECT_EQ(d.m_dwColors, 0u);
         }},
        {"LF-only lines", "Type Sprite\nLife_Time 3\n",
         [](const strFXDef& d) {
             EXPECT_EQ(d.m_dwType, FX_TYPE_SPRITE);
             EXPECT_EQ(d.m_fLifeTime, 3.0f);
         }},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.check(ParseOne(c.text));
    }
}

TEST_F(FXDefs, NegativeHurtAndExplosionAreLogged)
{
    // The name is given here because the messages contain it. The closing "Hurt_Player 0" tests
    // the border: zero is accepted without a message, so the count for hurt_player stays at 1.
    const strFXDef& def = ParseOne(Lines({"Hurt_Player -1", "Explosion_Power -2", "Hurt_Player 0"}), "wybuch");
    EXPECT_EQ(def.m_fHurtPlayer, 0.0f);
    // A negative value is reported but still stored as written; it is not raised to zero.
    EXPECT_EQ(def.m_fExplosionPower, -2.0f);
    EXPECT_EQ(LoggedCount("Ujemny hurt_player dla wybuch"), 1);
    EXPECT_EQ(LoggedCount("Ujemny explosion_power dla wybuch"), 1);
}

// A count above the eight keys would let the key lines write past them.
TEST_F(FXDefs, KeyCountsAboveEightAreClampedAndIndicesOutsideIgnored)
{
    // The first line lowers 12 to 8, which leaves indices 0 to 7 valid. "Color 10", "Color 8" and
    // "Color -1" are then dropped and only "Color 7 4 5 6" is stored. The alpha count of -1 also
    // ends as 8, not 0, so "Alpha 7 50" is kept.
    const strFXDef& def = ParseOne(Lines({"dwColor 12", "Color 10 1 2 3", "Color 8 1 2 3", "Color 7 4 5 6",
                                          "Color -1 7 8 9", "Color_Time 8 0.5", "Color_Time 7 0.9", "dwAlpha -1",
                                          "Alpha 8 100", "Alpha 7 50", "Alpha_Time 9 0.5", "Alpha_Time -2 0.5"}),
                                   "klucze");
    EXPECT_EQ(def.m_dwColors, 8u);
    EXPECT_EQ(def.m_dwAlphas, 8u);
    EXPECT_TRUE(Logged("dwColor 12 in klucze: at most 8 keys, 8 kept"));
    EXPECT_TRUE(Logged("dwAlpha -1 in klucze: at most 8 keys, 8 kept"));
    EXPECT_EQ(def.m_vColor[7].x, 4.0f);
    EXPECT_EQ(def.m_vColor[7].z, 6.0f);
    EXPECT_FLOAT_EQ(def.m_fColorTime[7], 0.9f);
    EXPECT_EQ(def.m_fAlpha[7], 50.0f);
    // Keys 0 to 6 were never named by a valid line. Nonzero values here would mean that an index
    // outside the range had been bent back into it.
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(def.m_vColor[k].x, 0.0f) << k;
        EXPECT_EQ(def.m_fAlpha[k], 0.0f) << k;
        EXPECT_EQ(def.m_fColorTime[k], 0.0f) << k;
        EXPECT_EQ(def.m_fAlphaTime[k], 0.0f) << k;
    }
    EXPECT_EQ(def.m_fAlphaTime[7], 0.0f);
    // What lies beside the keys is untouched.
    EXPECT_EQ(def.m_dwAlphas, 8u);
    EXPECT_EQ(def.m_Orientation.qRotation.w, 1.0f);
    EXPECT_EQ(def.m_bUseRotation, 0);

    // Eight itself is a count like any other.
    EXPECT_EQ(ParseOne(Lines({"dwColor 8"})).m_dwColors, 8u);
    EXPECT_FALSE(Logged("dwColor 8 in test: at most 8 keys, 8 kept"));
}

// ---- The folder, the links, the cache's limit -----------------------------------------------------

TEST_F(FXDefs, SubEffectCountsEndAtTheHighestNamedSlotPlusOne)
{
    // Every line takes a slot, even without a name. In "a" the first After has none and the second
    // names B, so the count stays 2. Its first Every names "brak" and the second nothing, so that
    // count drops to 1.
    Write("afx\\a.afx", Lines({"After 0.5", "After 1 B 0", "Every 2 brak 0", "Every 1"}));
    Write("afx\\b.afx", Lines({"Every 0.1 a 0", "After 1 b 0.2"}));
    Write("afx\\c.afx", Lines({"After 1", "Every 3"}));
    // "a" names "b", which is read after it, and "b" names "a" in turn. No reading order could
    // resolve both while parsing, so the names become pointers only once the whole folder is in
    // the cache.
    FX.LoadAfxFiles();
    strFXDef* a = FX.FindDef("a");
    strFXDef* b = FX.FindDef("b");
    strFXDef* c = FX.FindDef("c");
    // The table below reads through all three pointers, so a missing definition has to end the
    // test here.
    ASSERT_TRUE(a && b && c);

    struct strCase {
        const char* what;
        uint32_t count;
        uint32_t expected;
    };
    const strCase counts[] = {
        {"a After", a->m_dwAfter, 2u},   // slot 0 unnamed, slot 1 named
        {"a Every", a->m_dwEvery, 1u},   // slot 0 named but missing, slot 1 unnamed
        {"b Every", b->m_dwEvery, 1u},
        {"b After", b->m_dwAfter, 1u},
        {"c After", c->m_dwAfter, 0u},   // read one, named none
        {"c Every", c->m_dwEvery, 0u},
    };
    for (const strCase& k : counts)
        EXPECT_EQ(k.count, k.expected) << k.what;
    // Trimming removes unnamed slots only from the end. A slot below the count can still hold a
    // null link, so code that walks the links must test each one.
    EXPECT_EQ(a->m_pAfter[0], nullptr);
    EXPECT_EQ(a->m_pAfter[1], b);          // names compared ignoring case
    // The count goes by the written name, not by whether it was found: this slot is counted in
    // m_dwEvery and yet its link is null.
    EXPECT_EQ(a->m_pEvery[0], nullptr);    // no such definition
    EXPECT_EQ(b->m_pEvery[0], a);
    EXPECT_EQ(b->m_pAfter[0], b);          // itself
}

TEST_F(FXDefs, TheFolderIsListedWithoutDotNamesFoldersOrSubfolders)
{
    Write("afx\\dym.afx", Lines({"Type Sprite"}));
    Write("afx\\.ukryty.afx", Lines({"Type Sprite"}));
    Write("afx\\notatki.txt", Lines({"Type Sprite"}));
    // A folder whose name ends in ".afx" shows that the extension alone is not enough; the entry
    // must be a file.
    fs::create_directories(m_Root + "/afx/katalog.afx");
    fs::create_directories(m_Root + "/afx/sub");
    Write("afx\\sub\\w_srodku.afx", Lines({"Type Sprite"}));
    // The extension matches in any case, and the name keeps the case of the file. FindDef still
    // finds it in lower case below.
    Write("afx\\OGIEN.AFX", Lines({"Type Sprite"}));
    FX.LoadAfxFiles();
    EXPECT_EQ(NamedEntries(), 2);
    // Comparing bytes would put "OGIEN" first, since a capital O sorts before a small d. Ignoring
    // case puts "dym" first, and the cache index of each definition follows from this order.
    EXPECT_STREQ(FX.m_FXCache[0].m_szName, "dym");     // listed sorted ignoring case
    EXPECT_STREQ(FX.m_FXCache[1].m_szName, "OGIEN");
    EXPECT_EQ(FX.FindDef("ogien"), &FX.m_FXCache[1]);
    // Unused entries have an empty name, so a plain comparison would return one of them for this
    // search. The answer has to be null.
    EXPECT_EQ(FX.FindDef(""), nullptr);
    EXPECT_EQ(FX.FindDef("w_srodku"), nullptr);
}

TEST_F(FXDefs, FilesBeyondTheCacheAreLoggedAndLeftOut)
{
    // The "<=" writes one file more than the cache holds. The number is padded to three digits so
    // that sorting by name equals sorting by number, which makes "fx256" the file left out.
    for (int i = 0; i <= MAX_FXCACHE; ++i) {
        char path[32];
        std::snprintf(path, sizeof(path), "afx\\fx%03d.afx", i);
        Write(path, Lines({"Type Spark"}));
    }
    plat::RemoveFile("!console.txt");
    FX.LoadAfxFiles();
    EXPECT_EQ(NamedEntries(), MAX_FXCACHE);
    EXPECT_EQ(LoggedCount("MAX_FXCACHE exceeded!"), 1);
    EXPECT_NE(FX.FindDef("fx255"), nullptr);
    EXPECT_EQ(FX.FindDef("fx256"), nullptr);

    // A new reading starts from an empty cache.
    fs::remove_all(m_Root + "/afx");
    fs::create_directories(m_Root + "/afx");
    Write("afx\\sam.afx", Lines({"Type Spark"}));
    FX.LoadAfxFiles();
    EXPECT_EQ(NamedEntries(), 1);
    // Still 1 and not 2: the second load met a cache that had been emptied, and so added no
    // message to the log.
    EXPECT_EQ(LoggedCount("MAX_FXCACHE exceeded!"), 1);
}

// ---- Blood drops ---------------------------------------------------------------------------------

TEST_F(FXDefs, BloodDropLists)
{
    const std::string longName(70, 'k');
    std::string many;
    std::vector<std::string> first32;
    // Forty names are written, and only the first MAX_BLOOD_DROPS of them go into the expected
    // list.
    for (int i = 0; i < 40; ++i) {
        many += "krew" + std::to_string(i) + ".tga\r\n";
        if (i < MAX_BLOOD_DROPS)
            first32.push_back("krew" + std::to_string(i) + ".tga");
    }
    const char* missing = nullptr;

    // A null text and an empty one differ: null means that the file does not exist, while ""
    // writes a file with no lines in it.
    struct strCase {
        const char* what;
        const char* first;    // null: no file
        const char* second;
        std::vector<std::string> firstList;
        std::vector<std::string> secondList;
    };
    const std::string commented = Lines({"// krople krwi", "krew1.tga", "", "   ", "\t", "krew2.tga", "//", "krew3.tga"});
    const std::string cut = Lines({longName.c_str(), "b.tga"});
    const strCase cases[] = {
        {"comments and empty lines", commented.c_str(), "of1.tga\r\nof2.tga", {"krew1.tga", "krew2.tga", "krew3.tga"},
         {"of1.tga", "of2.tga"}},
        {"32 names at most", many.c_str(), "", first32, {}},
        {"names cut to 63 characters", cut.c_str(), missing, {longName.substr(0, 63), "b.tga"}, {}},
        {"no first file: the second is not read", missing, "of1.tga\r\n", {}, {}},
        {"no second file", "krew1.tga\r\n", missing, {"krew1.tga"}, {}},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        // What an earlier reading left is gone.
        std::snprintf(FX.m_szBloodDrops[5], BLOOD_DROP_NAME, "old");
        std::snprintf(FX.m_szBloodDropsOF[5], BLOOD_DROP_NAME, "old");
        FX.m_dwBloodDrops = FX.m_dwBloodDropsOF = 6;
        // Both files of the previous row are deleted, otherwise a row with a null text would read
        // the older lists.
        plat::RemoveFile("scripts\\BloodDrops.txt");
        plat::RemoveFile("scripts\\BloodDropsOF.txt");
        if (c.first)
            Write("scripts\\BloodDrops.txt", c.first);
        if (c.second)
            Write("scripts\\BloodDropsOF.txt", c.second);
        FX.LoadBloodDrops();

        const std::vector<std::string>& firstList = c.firstList;
        // The sizes are asserted before the loops compare names, so a wrong count stops the test
        // instead of giving a row of follow-up failures.
        ASSERT_EQ(FX.m_dwBloodDrops, firstList.size());
        ASSERT_EQ(FX.m_dwBloodDropsOF, c.secondList.size());
        for (size_t i = 0; i < firstList.size(); ++i)
            EXPECT_EQ(FX.m_szBloodDrops[i], firstList[i]);
        for (size_t i = 0; i < c.secondList.size(); ++i)
            EXPECT_EQ(FX.m_szBloodDropsOF[i], c.secondList[i]);
        for (size_t i = firstList.size(); i < MAX_BLOOD_DROPS; ++i)
            EXPECT_STREQ(FX.m_szBloodDrops[i], "");
        for (size_t i = c.secondList.size(); i < MAX_BLOOD_DROPS; ++i)
            EXPECT_STREQ(FX.m_szBloodDropsOF[i], "");
    }
}

TEST_F(FXDefs, BloodDropTexturesAreLoadedAndAFailedParameterBufferIsLogged)
{
    // The lists name ".tga" files while the textures on disk and in the renderer are called
    // ".dds".
    WriteSolidTexture("fxdefs_krew.dds", 200, 0, 0);
    WriteSolidTexture("fxdefs_krew_of.dds", 0, 200, 0);
    Write("scripts\\BloodDrops.txt", Lines({"fxdefs_krew.tga"}));
    Write("scripts\\BloodDropsOF.txt", Lines({"fxdefs_krew_of.tga"}));
    FX.LoadBloodDrops();

    // Without a device the buffer cannot be made: logged, the texture kept.
    plat::gpu::Device* const device = g_pDevice;
    g_pDevice = nullptr;
    plat::RemoveFile("!console.txt");
    FX.CreateTextureParams();
    // The device is put back before the first check. ASSERT_NE leaves the function when it fails,
    // and the null device would then stay in place for later tests.
    g_pDevice = device;
    EXPECT_NE(Renderer.FindTexture("fxdefs_krew.dds"), nullptr);
    // An assertion and not an expectation, as the next line reads through the pointer.
    ASSERT_NE(Renderer.FindTexture("fxdefs_krew_of.dds"), nullptr);
    EXPECT_EQ(Renderer.FindTexture("fxdefs_krew_of.dds")->pParams, nullptr);
    EXPECT_TRUE(Logged("FAILED to create CBTextureParams for fxdefs_krew_of.dds"));
    EXPECT_EQ(Engine.m_bQuit, 0);
}

// ---- "!fx_bugs.txt" ------------------------------------------------------------------------------

TEST_F(FXDefs, BugReportNamesSpriteTexturesUsedAdditiveAndNormal)
{
    struct strFile {
        const char* name;
        std::string text;
    };
    const std::string additive = Lines({"Type Sprite", "Filename dym.tga", "Additive true"});
    // The same texture in capitals, without the Additive line. It pairs with the other text only
    // if file names are compared ignoring case.
    const std::string normal = Lines({"Type Sprite", "Filename DYM.TGA"});
    struct strCase {
        const char* what;
        std::vector<strFile> files;
        const char* report;   // null: no file
    };
    // In the second row "a" is normal while "b" and "c" are additive. The header is written once,
    // with the spelling from "a", followed by the line for "a" and one for each partner. "b" and
    // "c" blend alike, so they form no pair of their own.
    const strCase cases[] = {
        {"one pair", {{"a", additive}, {"b", normal}},
         "*** tekstura dym.tga uzyta jako Additive i Normal!\nJako additive w a\nJako normal w b\n"},
        {"the header once per first entry", {{"a", normal}, {"b", additive}, {"c", additive}},
         "*** tekstura DYM.TGA uzyta jako Additive i Normal!\nJako normal w a\nJako additive w b\nJako additive w c\n"},
        {"both additive", {{"a", additive}, {"b", additive}}, nullptr},
        {"a mesh does not count", {{"a", additive}, {"b", Lines({"Type Mesh", "Filename dym.tga"})}}, nullptr},
        {"other textures", {{"a", additive}, {"b", Lines({"Type Sprite", "Filename para.tga"})}}, nullptr},
        {"only the first file counts",
         {{"a", additive}, {"b", Lines({"Type Sprite", "Filename para.tga", "Filename dym.tga"})}}, nullptr},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is rebuilt for each row, since a file "c" left from the second row would join
        // the pairs of the later ones.
        fs::remove_all(m_Root + "/afx");
        fs::create_directories(m_Root + "/afx");
        // An old report is planted first. Where there is nothing to report it must be deleted, and
        // where there is, the whole text is compared, so appending to the old one would fail.
        Write("!fx_bugs.txt", "left from before\n");
        for (const strFile& f : c.files)
            Write(std::string("afx\\") + f.name + ".afx", f.text);
        FX.LoadAfxFiles();
        FX.WriteBugReport();
        if (c.report) {
            EXPECT_EQ(testsupport::ReadWholeFile(plat::NativePath("!fx_bugs.txt")), c.report);
        } else {
            EXPECT_FALSE(Exists("!fx_bugs.txt"));
        }
    }
}

// ---- The world entry -------------------------------------------------------------------------------

TEST_F(FXDefs, WorldEntryReadsEverythingAndStartsAnEmptyTable)
{
    Write("afx\\dym.afx", Lines({"Type Sprite", "Filename dym.tga", "Every 0.5 iskra 0"}));
    Write("afx\\iskra.afx", Lines({"Type Spark", "Life_Time 1"}));
    Write("scripts\\BloodDrops.txt", Lines({"krew1.tga"}));   // the second list is missing
    Write("!fx_bugs.txt", "left from before\n");
    // What the last world left behind.
    strFXInstance& live = FX.m_Instances[5];
    live.m_bUsed = 1;
    live.m_dwSlot = 5;
    live.m_dwNumber = 77;
    std::snprintf(live.m_szName, sizeof(live.m_szName), "stary");
    // One character is enough to make entry 200 count as named, so NamedEntries would give 3
    // instead of 2 if the cache were only overwritten from its start.
    FX.m_FXCache[200].m_szName[0] = 'x';
    FX.m_dwRecyclable = FX.m_dwSpawned = FX.m_dwFromFreeList = FX.m_dwFromSearch = FX.m_dwDrawn = 9;
    FX.m_dwSparks = 7;
    // 999 is a value the reset list does not hold in its first places, where entry i is expected
    // to be i + 1: 1, 2, 3 and so on. An entry that was left alone shows up at once.
    for (uint32_t& entry : FX.m_dwFreeList)
        entry = 999;

    // The first list's texture would make the game quit when missing.
    WriteSolidTexture("krew1.dds", 1, 2, 3);
    FX.OnEnterWorld();

    EXPECT_EQ(FX.m_Instances[5].m_bUsed, 0);
    EXPECT_FALSE(CFX::IsSameEffect(&live, 77));
    EXPECT_EQ(NamedEntries(), 2);
    ASSERT_NE(FX.FindDef("dym"), nullptr);
    // This shows that the world entry also resolves the links: "dym" is read before "iskra" and
    // still points to it.
    EXPECT_EQ(FX.FindDef("dym")->m_pEvery[0], FX.FindDef("iskra"));
    EXPECT_EQ(FX.m_dwBloodDrops, 1u);
    EXPECT_EQ(FX.m_dwBloodDropsOF, 0u);
    EXPECT_FALSE(Exists("!fx_bugs.txt"));
    EXPECT_EQ(FX.m_dwRecyclable + FX.m_dwSpawned + FX.m_dwFromFreeList + FX.m_dwFromSearch + FX.m_dwDrawn, 0u);
    EXPECT_EQ(FX.m_dwSparks, 0u);
    for (uint32_t i = 0; i < FX_FREE_LIST; ++i)
        EXPECT_EQ(FX.m_dwFreeList[i], i + 1);
    EXPECT_NE(Renderer.FindTexture("krew1.dds"), nullptr);
    EXPECT_EQ(Engine.m_bQuit, 0);
}

// ---- Defaults of code-built definitions -----------------------------------------------------------

TEST_F(FXDefs, CodeBuiltDefinitionsGetTheirDefaults)
{
    strFXDef reset;
    // The memory is filled with a nonzero pattern, so a field the function forgets does not pass
    // for zero by chance. The cast to void* tells the compiler that overwriting the object's raw
    // bytes is intended.
    std::memset(static_cast<void*>(&reset), 0x5A, sizeof(reset));
    ResetFxDefinition(&reset);
    strFXDef init;
    std::memset(static_cast<void*>(&init), 0x5A, sizeof(init));
    InitFxDefinition(&init);
    strFXDef cleared;
    std::memset(static_cast<void*>(&cleared), 0x5A, sizeof(cleared));
    ClearFxDefinition(&cleared);

    // Each row gives two expected values, because Reset and Init must agree while Clear starts
    // from zero. The getter turns every field into a float, and the expected numbers are small
    // enough to be exact, so EXPECT_EQ can compare them directly.
    struct strCase {
        const char* what;
        float reset;     // ResetFxDefinition and InitFxDefinition
        float cleared;   // ClearFxDefinition: where a file's lines start
        std::function<float(const strFXDef&)> get;
    };
    // Only the texture flags and the orientation are nonzero in the cleared column. Those are the
    // values that FileDefinitionsStartAllZeroWithTextureFlagsOne finds after parsing a file with a
    // single key.
    const strCase cases[] = {
        {"Scale x", 1.0f, 0.0f, [](const strFXDef& d) { return d.m_vScale.x; }},
        {"Scale y", 1.0f, 0.0f, [](const strFXDef& d) { return d.m_vScale.y; }},
        {"Scale z", 1.0f, 0.0f, [](const strFXDef& d) { return d.m_vScale.z; }},
        {"Life_Time", 1.0f, 0.0f, [](const strFXDef& d) { return d.m_fLifeTime; }},
        {"Spinning_Speed", 90.0f, 0.0f, [](const strFXDef& d) { return d.m_fSpinSpeed; }},
        {"Animated_Sprite_FPS", 25.0f, 0.0f, [](const strFXDef& d) { return d.m_fAnimFPS; }},
        {"Animated_Sprite_Num_Frames", 64.0f, 0.0f, [](const strFXDef& d) { return float(d.m_dwNumFrames); }},
        {"colour key 0", 1.0f, 0.0f, [](const strFXDef& d) { return d.m_vColor[0].x; }},
        {"colour key 7 blue", 1.0f, 0.0f, [](const strFXDef& d) { return d.m_vColor[7].z; }},
        {"alpha key 0", 1.0f, 0.0f, [](const strFXDef& d) { return d.m_fAlpha[0]; }},
        {"alpha key 7", 1.0f, 0.0f, [](const strFXDef& d) { return d.m_fAlpha[7]; }},
        {"texture flags", 1.0f, 1.0f, [](const strFXDef& d) { return float(d.m_dwTexFlags); }},
        {"orientation w", 1.0f, 1.0f, [](const strFXDef& d) { return d.m_Orientation.qRotation.w; }},
        {"orientation forward z", 1.0f, 1.0f, [](const strFXDef& d) { return d.m_Orientation.vForward.z; }},
        {"Pos", 0.0f, 0.0f, [](const strFXDef& d) { return d.m_vPos.x; }},
        {"Life_Time_Rand", 0.0f, 0.0f, [](const strFXDef& d) { return d.m_fLifeTimeRand; }},
        {"colour time 7", 0.0f, 0.0f, [](const strFXDef& d) { return d.m_fColorTime[7]; }},
        {"key counts", 0.0f, 0.0f, [](const strFXDef& d) { return float(d.m_dwColors + d.m_dwAlphas); }},
        {"type", 0.0f, 0.0f, [](const strFXDef& d) { return float(d.m_dwType); }},
        {"blend flags", 0.0f, 0.0f, [](const strFXDef& d) { return float(d.m_dwBlendFlags); }},
        {"facing glow", 0.0f, 0.0f, [](const strFXDef& d) { return float(d.m_bFacingLight + d.m_bFacingBack); }},
        {"files and links", 0.0f, 0.0f,
         [](const strFXDef& d) { return float(d.m_dwFiles + d.m_dwAfter + d.m_dwEvery + (d.m_pAfter[0] != nullptr)); }},
        {"names", 0.0f, 0.0f, [](const strFXDef& d) { return float(d.m_szName[0] + d.m_szFiles[0][0] + d.m_szAfter[7][0]); }},
    };
    for (const strCase& c : cases) {
        EXPECT_EQ(c.get(reset), c.reset) << c.what;
        EXPECT_EQ(c.get(init), c.reset) << c.what;
        EXPECT_EQ(c.get(cleared), c.cleared) << c.what;
    }
}

} // namespace
