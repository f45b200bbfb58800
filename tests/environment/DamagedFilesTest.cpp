// Damaged and outsized environment files: an effect file, "scripts\windmill.txt"
// and a power-line script cut in the middle, made of random bytes, or holding
// absurd values (more entries than the tables hold, negative numbers, names
// longer than a line) leave one line naming the file in "!console.txt"; whole
// files leave none. A missing texture asked for by an effect ends the game
// with an exit text naming the effect file.
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "environment/FX.h"
#include "environment/PowerLines.h"
#include "environment/Windmills.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "ui/Menu.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using testsupport::Repeat;

const std::string LONG_NAME(300, 'n');   // longer than a script line
constexpr const char* SLUP_SCRIPT = "scripts\\slupy\\dmgtest.txt";

struct strReader {
    const char* path;
    void (*read)();
    std::string whole;       // empty: the game's own file
    std::string hugeCount;
    std::string negative;    // empty: the reader takes any sign
    std::string overlong;
};

const strReader READERS[] = {
    {"afx\\afx_hedge.afx",
     [] {
         FX.ClearCache();
         FX.ParseAfxFile("afx\\afx_hedge.afx");
     },
     "", Repeat("Filename f.dds\n", 20), "dwAlpha -3\n", "Filename " + LONG_NAME + "\n"},
    {"scripts\\windmill.txt", [] { CWindmillMgr::LoadDescriptions(); }, "",
     Repeat("windmill w.x\nrotor r.x hub\n", 12), "", "windmill " + LONG_NAME + "\nrotor r.x hub\n"},
    {SLUP_SCRIPT,
     [] {
         SlupMgr::ReadScript(SLUP_SCRIPT);
         SlupMgr::Clear();
     },
     "world worlds\\dmgtest.w\r\n// one line of two wires\r\nlinia\r\ngrubosc_kabla 0.04\r\nsocket kabel1\r\n"
     "socket kabel2\r\n",
     "linia\n" + Repeat("socket s\n", 20), "linia\ngrubosc_kabla -0.04\n", "linia\nsocket " + LONG_NAME + "\n"},
};

class DamagedEnvironmentFiles : public ::testing::Test {
protected:
    void TearDown() override
    {
        FX.RemoveAllEffects();
        FX.ClearCache();
        FX.RebuildFreeList();
        Engine.m_bQuit = 0;
        Engine.m_bExitText = 0;
        CWindmillMgr::Construct();
        Renderer.ReleaseTextures();
    }
};

TEST_F(DamagedEnvironmentFiles, EachDamagedFileIsNamedOnce)
{
    plat::CreateFolder("scripts\\slupy");
    for (const strReader& r : READERS) {
        const std::string native = plat::NativePath(r.path);
        const std::string kept = testsupport::ReadWholeFile(native);
        const std::string whole = r.whole.empty() ? kept : r.whole;
        ASSERT_FALSE(whole.empty()) << r.path;
        const struct {
            const char* name;
            std::string text;
        } variants[] = {
            {"whole", whole},
            {"cut in the middle", whole.substr(0, whole.size() / 2)},
            {"random bytes", testsupport::NoiseBytes(2048, 7)},
            {"a huge count", r.hugeCount},
            {"a negative number", r.negative},
            {"an overlong name", r.overlong},
        };
        for (const auto& v : variants) {
            if (v.text.empty())
                continue;
            SCOPED_TRACE(std::string(r.path) + ", " + v.name);
            testsupport::WriteWholeFile(native, v.text);
            const testsupport::CFileMark log("!console.txt");
            r.read();
            const std::string since = log.Since();
            const int expected = v.text == whole ? 0 : 1;
            EXPECT_EQ(testsupport::LinesStarting(since, std::string(r.path) + ": "), expected) << since;
        }
        if (kept.empty())
            plat::RemoveFile(r.path);
        else
            testsupport::WriteWholeFile(native, kept);
    }
}

// The texture table ends the game on a missing texture; an effect that asked
// for it is named in the exit text: its file, or the effect built by code.
TEST_F(DamagedEnvironmentFiles, MissingEffectTextureNamesTheEffectInTheExitText)
{
    g_Settings.UpdateFX = 1;
    Menu.m_bOn = 0;
    FX.RemoveAllEffects();
    FX.RebuildFreeList();
    testsupport::WriteWholeFile(plat::NativePath("afx\\dmg_missing.afx"),
                                "Type Sprite\r\nFilename dmg_no_such_picture.tga\r\nLife_Time 1\r\n");
    FX.ClearCache();
    FX.ParseAfxFile("afx\\dmg_missing.afx");
    plat::RemoveFile("afx\\dmg_missing.afx");
    const vm::Float3 at{0.0f, 0.0f, 0.0f};
    FX.CreateEffect("dmg_missing", &at);
    ASSERT_TRUE(Engine.m_bQuit && Engine.m_bExitText);
    EXPECT_STREQ(Engine.m_ExitText, "Missing texture: dmg_no_such_picture.dds (asked for by afx\\dmg_missing.afx)");

    Engine.m_bQuit = Engine.m_bExitText = 0;
    strFXDef glow;
    ResetFxDefinition(&glow);
    std::snprintf(glow.m_szName, sizeof(glow.m_szName), "%s", "dmg_glow");
    glow.m_dwType = FX_TYPE_SPRITE;
    std::snprintf(glow.m_szFiles[0], sizeof(glow.m_szFiles[0]), "%s", "dmg_no_glow.tga");
    glow.m_dwFiles = 1;
    FX.AddEffect(&glow, nullptr, nullptr, 0);
    ASSERT_TRUE(Engine.m_bQuit && Engine.m_bExitText);
    EXPECT_STREQ(Engine.m_ExitText, "Missing texture: dmg_no_glow.dds (asked for by the effect dmg_glow)");
}

} // namespace
