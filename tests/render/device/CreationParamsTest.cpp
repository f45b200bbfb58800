// Creation parameters: the sample script, the matching rules (fragments
// anywhere in the name, letter case with the accented letters, the first
// entry of the file winning), the script's grammar, and a full table.
#include "core/console/Console.h"
#include "platform/os/Os.h"
#include "render/meshes/MeshMgr.h"
#include "tests/render/meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

using meshtest::CLogMark;
using meshtest::WriteGameFile;

struct Expect {
    const char* objectFile;
    const char* fragment;   // null: no parameters
    int32_t kind;
    float value;
    const char* text;
};

// Every test starts from the sample script (a test may have written its own).
class CreationParams : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteGameFile("scripts\\creation_params.txt",
                      testsupport::ReadWholeFile(testsupport::AssembledGameFolder() + "/scripts/creation_params.txt"));
    }
};

void ExpectFound(const EMeshMgr& meshes, const Expect& e)
{
    SCOPED_TRACE(e.objectFile ? e.objectFile : "(null)");
    const strCreationParams* params = meshes.FindCreationParams(e.objectFile);
    if (!e.fragment) {
        EXPECT_EQ(params, nullptr);
        return;
    }
    ASSERT_NE(params, nullptr);
    EXPECT_STREQ(params->szFragment, e.fragment);
    EXPECT_EQ(params->iPhysicsKind, e.kind);
    EXPECT_EQ(params->fPhysicsValue, e.value);
    EXPECT_STREQ(params->szPhysicsText, e.text);
}

TEST_F(CreationParams, TheSampleScript)
{
    auto meshes = std::make_unique<EMeshMgr>();
    meshes->LoadCreationParams();
    EXPECT_EQ(meshes->m_dwCreationParams, 2u);
    const Expect cases[] = {
        {"prefabs\\pojazdy\\palletbox\\palletbox.x", "palletbox.x", 1, 400.0f, "none"},
        {"models\\box.x", "models\\box.x", 1, 8.0f, "none"},
        {"models\\barn.x", nullptr, 0, 0.0f, nullptr},
        {"", nullptr, 0, 0.0f, nullptr},
        {nullptr, nullptr, 0, 0.0f, nullptr},
    };
    for (const Expect& e : cases)
        ExpectFound(*meshes, e);
}

TEST_F(CreationParams, MatchingRulesAndGrammar)
{
    WriteGameFile("scripts\\creation_params.txt",
                  "// wildcart commented 1 1 out\r\n"
                  "physics 9 9.0 before_any_entry\r\n"
                  "WILDCART Tractor\r\n"
                  "Physics 2 1500.5 tractor.bin ignored\r\n"
                  "wildcart \xA3\xD3\x44\x8F\r\n"
                  "physics 3 2 boat\r\n"
                  "wildcart trac\r\n"
                  "physics 4 4 second\r\n"
                  "wildcart bare\r\n"
                  "wildcart odd\r\n"
                  "physics 99999999999 x \r\n"
                  "wildcart last\r\n"
                  "physics 5 5.5 no_line_break");
    auto meshes = std::make_unique<EMeshMgr>();
    meshes->LoadCreationParams();
    EXPECT_EQ(meshes->m_dwCreationParams, 6u);
    const Expect cases[] = {
        // Both "Tractor" and "trac" occur: the first entry of the file wins.
        {"vehicles\\TRACTOR_big.x", "Tractor", 2, 1500.5f, "tractor.bin"},
        {"vehicles\\tracks.x", "trac", 4, 4.0f, "second"},
        // The accented capitals match their small letters.
        {"boats\\\xB3\xF3\x64\x9F.x", "\xA3\xD3\x44\x8F", 3, 2.0f, "boat"},
        // An entry without a physics line keeps its empty description.
        {"bare.x", "bare", 0, 0.0f, ""},
        // Unreadable numbers read 0; an overlong kind is held to the field.
        {"odd.x", "odd", INT32_MAX, 0.0f, ""},
        // The last line counts without a line break.
        {"the_last.x", "last", 5, 5.5f, "no_line_break"},
        // Nothing before the first entry, nothing from comment lines.
        {"before_any_entry", nullptr, 0, 0.0f, nullptr},
        {"commented.x", nullptr, 0, 0.0f, nullptr},
    };
    for (const Expect& e : cases)
        ExpectFound(*meshes, e);
}

TEST_F(CreationParams, AFullTableRefusesFurtherEntries)
{
    std::string script;
    for (int i = 0; i <= MAX_CREATION_PARAMS; ++i)
        script += "wildcart frag" + std::to_string(i) + "_\r\nphysics " + std::to_string(i) + " 1 t\r\n";
    WriteGameFile("scripts\\creation_params.txt", script);
    auto meshes = std::make_unique<EMeshMgr>();
    const CLogMark mark("full creation table");
    meshes->LoadCreationParams();
    EXPECT_TRUE(mark.LoggedSince("MAX_CREATION_PARAMS exceeded"));
    EXPECT_EQ(meshes->m_dwCreationParams, static_cast<uint32_t>(MAX_CREATION_PARAMS));
    EXPECT_EQ(meshes->m_dwCreationParams, 128u);
    const int last = MAX_CREATION_PARAMS - 1;
    const std::string lastName = "frag" + std::to_string(last) + "_";
    // The refused entry's physics line did not overwrite the last entry.
    ExpectFound(*meshes, {(lastName + ".x").c_str(), lastName.c_str(), last, 1.0f, "t"});
    ExpectFound(*meshes, {("frag" + std::to_string(MAX_CREATION_PARAMS) + "_.x").c_str(), nullptr, 0, 0.0f, nullptr});
}

TEST_F(CreationParams, AMissingScriptLeavesTheTableEmpty)
{
    plat::RemoveFile("scripts\\creation_params.txt");
    auto meshes = std::make_unique<EMeshMgr>();
    meshes->LoadCreationParams();
    EXPECT_EQ(meshes->m_dwCreationParams, 0u);
    EXPECT_EQ(meshes->FindCreationParams("models\\box.x"), nullptr);
}

} // namespace
