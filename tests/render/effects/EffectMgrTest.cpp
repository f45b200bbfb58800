// The effect manager over the headless GPU device: loading the game's
// effects from their sources and from the stage caches, the cache rules
// (age, damage, missing source), failures and the index table.
#include "tests/render/effects/EffectTestSupport.h"

#include "platform/shader/ShaderCompiler.h"
#include "render/effects/ShaderCache.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using tvtest::GameFile;
using tvtest::HasLine;

// The list positions of the effects whose sources are line, mesh, skinmesh
// and Rect.
const int OUR_EFFECTS[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 25, 26, 27, 28, 29, 30, 31};

class EffectMgrTest : public tvtest::EffectFixture {
protected:
    // A fresh manager has its own slots and its counters at zero, so tests can expect exact
    // indices and counts. The device and the cache files on disk are still shared, which lets a
    // second manager load what a first one wrote.
    std::unique_ptr<EEffectMgr> LocalMgr()
    {
        auto mgr = std::make_unique<EEffectMgr>();
        mgr->SetDevice(s_device);
        return mgr;
    }

    // Where the driver offers program binaries (Mesa's software rasteriser does).
    static bool DriverKeepsBinaries()
    {
        std::vector<uint8_t> binary;
        uint32_t format = 0;
        plat::gpu::Shader* shader =
            s_device->CreateShader(plat::gpu::Stage::Pixel, "#version 450\nvoid main() {}\n", nullptr, 0);
        const bool kept = s_device->GetShaderBinary(shader, &format, &binary);
        plat::gpu::Release(shader);
        return kept;
    }
};

TEST_F(EffectMgrTest, InitCompilesEachStageOnceThenLoadsEverythingFromTheCache)
{
    // Leftover caches would be read instead of compiled, and the first Init has to start cold.
    tvtest::RemoveShaderCaches();
    // The global manager's counters are running totals that other tests may have raised, so the
    // differences are compared.
    const uint32_t compiled0 = EffectMgr.m_StagesCompiled, cached0 = EffectMgr.m_StagesFromCache;
    EffectMgr.Init();
    const uint32_t compiled = EffectMgr.m_StagesCompiled - compiled0;
    const uint32_t cached = EffectMgr.m_StagesFromCache - cached0;

    for (int position : OUR_EFFECTS) {
        const strEffectListEntry& entry = g_EffectList[position];
        // An index of -1 marks an effect that did not load. The check is fatal because Slot is
        // called with that index next, and the error file is printed to show the reason.
        ASSERT_NE(*entry.index, -1) << entry.name << " " << entry.stages[EFFECT_PS] << "\n" << GameFile("!error.txt");
        EXPECT_STREQ(EffectMgr.Slot(*entry.index).name, entry.name);
    }
    // Indices are handed out in list order, so with no failure before them they equal the list
    // positions: skinmesh is the ninth row and gets 8.
    EXPECT_EQ(g_iLineEffect, 0);
    EXPECT_EQ(g_iMeshEffect, 1);
    EXPECT_EQ(g_iSkinMeshEffect, 8);
    EXPECT_EQ(Engine.m_bQuit, 0) << Engine.m_ExitText;
    for (plat::gpu::InputLayout* layout : {g_pLineVertexLayout, g_pArVertexLayout, g_pArInstancedVertexLayout,
                                           g_pSkinmeshVertexLayout, g_pSpriteVertexLayout})
        EXPECT_NE(layout, nullptr);
    // The casts give the different object types one common pointer type, which a braced list in a
    // range loop needs.
    for (const void* object : {static_cast<const void*>(g_pRasterizerCullNone), (const void*)g_pRasterizerCullBack,
                               (const void*)g_pBlendOpaque, (const void*)g_pBlendAlpha2D, (const void*)g_pBlendAlpha,
                               (const void*)g_pBlendAdditive, (const void*)g_pBlendMultiply,
                               (const void*)g_pDepthDefault, (const void*)g_pDepthNoWrite,
                               (const void*)g_pDepthOffLights, (const void*)g_pDepthInsideLights, (const void*)g_pDepthOff, (const void*)g_pCBMatrices,
                               (const void*)g_pCBMatricesSimple, (const void*)g_pCBSceneParams,
                               (const void*)g_pCBMovementParams})
        EXPECT_NE(object, nullptr);

    // Every stage compiled once wrote its cache; effects sharing a stage read it.
    EXPECT_EQ(static_cast<int>(compiled), tvtest::CountShaderCaches());
    EXPECT_GT(cached, 0u);
    // Saved now because Release sets the index variables back to -1.
    std::vector<int32_t> indices;
    for (const strEffectListEntry& entry : g_EffectList)
        indices.push_back(*entry.index);

    // Release clears the slots as well as the global indices, layouts and states, so the next Init
    // has to build everything anew.
    EffectMgr.Release();
    EXPECT_EQ(g_iMeshEffect, -1);
    EXPECT_EQ(g_pArVertexLayout, nullptr);
    EXPECT_EQ(g_pBlendAlpha, nullptr);
    EXPECT_EQ(EffectMgr.Count(), 0);

    const uint32_t compiled1 = EffectMgr.m_StagesCompiled, cached1 = EffectMgr.m_StagesFromCache;
    EffectMgr.Init();
    EXPECT_EQ(EffectMgr.m_StagesCompiled - compiled1, 0u);
    // The second Init asks for the same stages, and those compiled before are now read as well. If
    // the first one compiled 60 stages and read 40, this one reads 100.
    EXPECT_EQ(EffectMgr.m_StagesFromCache - cached1, compiled + cached);
    // Loading from the cache must not change the order, or an index variable would name another
    // effect than before.
    for (size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(*g_EffectList[i].index, indices[i]) << g_EffectList[i].name;
}

TEST_F(EffectMgrTest, ASourceNewerThanItsCacheIsCompiledAgain)
{
    tvtest::RemoveShaderCaches();
    auto mgr = LocalMgr();
    // The first effect compiles "VS" and writes its cache; the second, with
    // the same file and entry point, finds the cache not older and reads it.
    EXPECT_EQ(mgr->LoadEffect("mesh", "mesh", "VS", "PS", nullptr, nullptr), 0);
    EXPECT_EQ(mgr->LoadEffect("mesh", "mesh", "VS", "PSSimple", nullptr, nullptr), 1);
    // Two stages compiled for the first effect and PSSimple for the second make 3; the shared VS
    // is the one read from the cache.
    EXPECT_EQ(mgr->m_StagesCompiled, 3u);
    EXPECT_EQ(mgr->m_StagesFromCache, 1u);

    // A negative age puts the file an hour into the past, which makes the cache older than its
    // source.
    tvtest::SetFileAge("shaders\\meshVS.cvs", -3600);
    const std::string before = GameFile("shaders\\meshVS.cvs");
    EXPECT_EQ(mgr->LoadEffect("mesh", "mesh", "VS", "PS", nullptr, nullptr), 2);
    // Of the third load's two stages just the vertex one is out of date: compiled goes from 3 to
    // 4, and the pixel stage raises the cache count from 1 to 2.
    EXPECT_EQ(mgr->m_StagesCompiled, 4u);
    EXPECT_EQ(mgr->m_StagesFromCache, 2u);
    EXPECT_EQ(GameFile("shaders\\meshVS.cvs"), before);   // rewritten with the same code
    // The rewritten cache must not be older than the source, otherwise each later load would
    // compile it again.
    int64_t cacheTime = 0, sourceTime = 0;
    ASSERT_TRUE(plat::GetFileWriteTime("shaders\\meshVS.cvs", &cacheTime));
    ASSERT_TRUE(plat::GetFileWriteTime("shaders\\mesh.hlsl", &sourceTime));
    EXPECT_GE(cacheTime, sourceTime);
}

TEST_F(EffectMgrTest, ACacheWithoutItsSourceIsUsedAsItIs)
{
    tvtest::RemoveShaderCaches();
    auto mgr = LocalMgr();
    ASSERT_EQ(mgr->LoadEffect("line", "line", "VS", "PS", nullptr, nullptr), 0);
    // A cache's name is the source name, the entry point and an extension for the stage. The
    // copies therefore belong to a source called shipped, which has no .hlsl file to compare ages
    // with or compile from.
    ASSERT_TRUE(plat::CopyFile("shaders\\lineVS.cvs", "shaders\\shippedVS.cvs"));
    ASSERT_TRUE(plat::CopyFile("shaders\\linePS.cps", "shaders\\shippedPS.cps"));
    EXPECT_EQ(mgr->LoadEffect("shipped", "shipped", "VS", "PS", nullptr, nullptr), 1);
    // The line effect compiled its two stages, so both reads counted here come from the copied
    // files.
    EXPECT_EQ(mgr->m_StagesFromCache, 2u);
    EXPECT_NE(mgr->Slot(1).shaders[EFFECT_VS], nullptr);
    EXPECT_NE(mgr->Slot(1).shaders[EFFECT_PS], nullptr);
}

// One way a stage cache can be spoiled, given as the whole content of the file: a 4-byte size
// followed by that many bytes of code.
struct strDamage {
    const char* what;
    std::string bytes;
};

// The four bytes are copied in the machine's own order, the form in which the size stands at the
// head of a cache file.
std::string SizeField(int32_t size)
{
    return std::string(reinterpret_cast<const char*>(&size), 4);
}

// Each row is meant to fail for one reason. In the row of size 22 the 4 + 18 bytes that follow do
// match the size, so the multiple of 4 is what breaks. The explicit lengths matter because a
// string built from a plain literal would stop at its first zero byte.
const strDamage DAMAGES[] = {
    {"size larger than the file", SizeField(1 << 20) + std::string(64, '\x03')},
    {"size not a multiple of 4", SizeField(22) + std::string("\x03\x02\x23\x07", 4) + std::string(18, '\0')},
    {"bad magic number", SizeField(24) + std::string(24, '\x55')},
    {"truncated", std::string("\x10", 1)},
    // A valid header with bound 1, then an OpTypeVoid of id 1000000: SPIRV-Cross crashed on it.
    {"id beyond the bound", SizeField(28) + std::string("\x03\x02\x23\x07\x00\x00\x01\x00\x00\x00\x00\x00"
                                                        "\x01\x00\x00\x00\x00\x00\x00\x00\x13\x00\x02\x00"
                                                        "\x40\x42\x0f\x00",
                                                        28)},
    {"header then noise", SizeField(84) + std::string("\x03\x02\x23\x07\x00\x00\x01\x00\x00\x00\x00\x00"
                                                      "\x20\x00\x00\x00\x00\x00\x00\x00",
                                                      20) +
                              std::string(64, '\x5a')},
};

// Each damage is tried twice, once with a source to fall back on and once without.
class DamagedEffectCache : public EffectMgrTest, public ::testing::WithParamInterface<strDamage> {};

TEST_P(DamagedEffectCache, IsCompiledFromTheSourceAndRewritten)
{
    tvtest::RemoveShaderCaches();
    // The file is written before the manager loads, so the first thing the vertex stage meets is
    // the damaged cache.
    testsupport::WriteWholeFile(plat::NativePath("shaders\\lineVS.cvs"), GetParam().bytes);
    tvtest::SetFileAge("shaders\\lineVS.cvs", 3600);   // newer than the source: it would be used
    auto mgr = LocalMgr();
    // With just a vertex stage named, the counters below speak for that stage alone.
    EXPECT_EQ(mgr->LoadEffect("line", "line", "VS", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(mgr->m_StagesCompiled, 1u);
    // A cache that is opened but rejected does not count as a read, so the stage appears in one
    // counter, not in both.
    EXPECT_EQ(mgr->m_StagesFromCache, 0u);
    EXPECT_TRUE(HasLine(GameFile("!error.txt"), "Damaged compiled vs file shaders\\lineVS.cvs"));
    std::vector<uint32_t> code;
    // Reading the file back shows that the damaged cache was replaced with a valid one, holding
    // the same code that the slot keeps for the stage.
    EXPECT_EQ(ReadShaderCache("shaders\\lineVS.cvs", &code), EShaderCacheRead::Ok);
    EXPECT_EQ(code, mgr->Slot(0).code[EFFECT_VS]);
}

// With no orphan.hlsl to compile, the damaged cache leaves nothing to build from: the load returns
// -1 and takes no slot. This differs from an effect that has neither source nor cache, which is
// still counted.
TEST_P(DamagedEffectCache, WithoutTheSourceFailsTheEffect)
{
    testsupport::WriteWholeFile(plat::NativePath("shaders\\orphanVS.cvs"), GetParam().bytes);
    auto mgr = LocalMgr();
    EXPECT_EQ(mgr->LoadEffect("orphan", "orphan", "VS", nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(mgr->Count(), 0);
    EXPECT_TRUE(HasLine(GameFile("!error.txt"), "Cannot create vertex shader VS from file shaders\\orphan.hlsl."));
    // Removed so that this stray cache does not stay behind in the shared shader directory.
    plat::RemoveFile("shaders\\orphanVS.cvs");
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedEffectCache, ::testing::ValuesIn(DAMAGES));

// Well-formed code is not enough: a cache must also hold code for the stage it is loaded as.
// Otherwise a pixel shader would be handed to the device as a vertex shader.
TEST_F(EffectMgrTest, ValidCodeOfAnotherStageIsADamagedCache)
{
    tvtest::RemoveShaderCaches();
    auto mgr = LocalMgr();
    ASSERT_EQ(mgr->LoadEffect("line", "line", "VS", "PS", nullptr, nullptr), 0);
    // Kept to compare with at the end, since the next step overwrites the file.
    const std::string vertexCache = GameFile("shaders\\lineVS.cvs");
    // The pixel stage's cache, valid SPIR-V, where the vertex stage's should be.
    ASSERT_TRUE(plat::CopyFile("shaders\\linePS.cps", "shaders\\lineVS.cvs"));
    // Made newer than the source, so that its age gives no reason to compile again and the wrong
    // stage has to be noticed.
    tvtest::SetFileAge("shaders\\lineVS.cvs", 3600);
    EXPECT_EQ(mgr->LoadEffect("line", "line", "VS", nullptr, nullptr, nullptr), 1);
    EXPECT_NE(mgr->Slot(1).shaders[EFFECT_VS], nullptr);
    // Two stages from the first load and the vertex stage compiled again.
    EXPECT_EQ(mgr->m_StagesCompiled, 3u);
    EXPECT_TRUE(HasLine(GameFile("!error.txt"), "Damaged compiled vs file shaders\\lineVS.cvs"));
    // Compiling the unchanged source again gives the same bytes, so the cache ends as it was
    // before the copy.
    EXPECT_EQ(GameFile("shaders\\lineVS.cvs"), vertexCache);
}

// Beside its code cache each stage has a GLSL entry, which saves translating the code again. A
// cold load writes the entries and a second manager must make its stages from them.
TEST_F(EffectMgrTest, AWarmLoadMakesStagesFromTheirGlslEntries)
{
    tvtest::RemoveShaderCaches();
    auto cold = LocalMgr();
    ASSERT_EQ(cold->LoadEffect("mesh", "mesh", "VST", "PS", "HST", "DST"), 0);
    // The cold load made its GLSL itself, so nothing counts as taken from an entry.
    EXPECT_EQ(cold->m_StagesFromGlsl, 0u);
    for (const char* path : {"shaders\\meshVST.gvs", "shaders\\meshPS.gps", "shaders\\meshHST.ghs", "shaders\\meshDST.gds"})
        EXPECT_TRUE(plat::FileExists(path)) << path;

    auto warm = LocalMgr();
    ASSERT_EQ(warm->LoadEffect("mesh", "mesh", "VST", "PS", "HST", "DST"), 0);
    EXPECT_EQ(warm->m_StagesCompiled, 0u);
    EXPECT_EQ(warm->m_StagesFromCache, 4u);
    // The same four stages are counted twice, once for the code cache and once for the GLSL entry;
    // the two counters do not exclude each other.
    EXPECT_EQ(warm->m_StagesFromGlsl, 4u);
    for (int stage = 0; stage < EFFECT_STAGES; ++stage)
        EXPECT_NE(warm->Slot(0).shaders[stage], nullptr) << stage;
    // The vertex inputs are what a layout is checked against when it is created, so a warm load
    // must recover the same semantics and locations as a cold one.
    ASSERT_EQ(warm->Slot(0).vertexInputs.size(), cold->Slot(0).vertexInputs.size());
    for (size_t i = 0; i < warm->Slot(0).vertexInputs.size(); ++i) {
        EXPECT_EQ(warm->Slot(0).vertexInputs[i].semantic, cold->Slot(0).vertexInputs[i].semantic);
        EXPECT_EQ(warm->Slot(0).vertexInputs[i].location, cold->Slot(0).vertexInputs[i].location);
    }
}

// Damage done to the vertex stage's GLSL entry of a warm "line" effect.
struct strGlslDamage {
    const char* what;
    // Turns the clean entry into the damaged one. It is a function and not fixed bytes because the
    // entry exists only after the test's first load; one row also reads the pixel stage's entry at
    // that moment.
    std::function<std::string(const std::string& entry)> damage;
    bool logged;   // false: an entry that is only out of date
    bool driverRefuses = false;   // the device logs why it does not compile
};

// Text that does not contain the searched part comes back unchanged. The entry would then be
// intact, and the test would notice because both stages would come from GLSL.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The rows that cut at 44 and 48 or at 12 and 16 overwrite four bytes in place, so the entry keeps
// its length and the changed field alone is wrong. The last row is well formed but belongs to
// other stage code, so it is replaced without a log line.
const strGlslDamage GLSL_DAMAGES[] = {
    {"noise", [](const std::string& e) { return std::string(e.size(), '\x5a'); }, true},
    {"cut short", [](const std::string& e) { return e.substr(0, e.size() - 9); }, true},
    {"one byte more", [](const std::string& e) { return e + "x"; }, true},
    {"another stage's entry", [](const std::string&) { return GameFile("shaders\\linePS.gps"); }, true},
    {"no version line", [](const std::string& e) { return ReplaceFirst(e, "#version 450", "#version 999"); }, true},
    {"GLSL the driver refuses", [](const std::string& e) { return ReplaceFirst(e, "void main()", "void main(}"); },
     true, true},
    {"a huge count", [](const std::string& e) { return e.substr(0, 44) + std::string("\xff\xff\xff\x7f", 4) + e.substr(48); },
     true},
    {"made from other code", [](const std::string& e) { return e.substr(0, 12) + "\x01\x02\x03\x04" + e.substr(16); },
     false},
};

class DamagedGlslEntry : public EffectMgrTest, public ::testing::WithParamInterface<strGlslDamage> {};

// The first load writes good caches, then one entry is damaged and the same effect is loaded
// again. The stage must still be made, from the intact code cache, and the entry written anew.
TEST_P(DamagedGlslEntry, IsMadeAgainFromTheStageCode)
{
    tvtest::RemoveShaderCaches();
    auto mgr = LocalMgr();
    ASSERT_EQ(mgr->LoadEffect("line", "line", "VS", "PS", nullptr, nullptr), 0);
    const std::string clean = GameFile("shaders\\lineVS.gvs");
    testsupport::WriteWholeFile(plat::NativePath("shaders\\lineVS.gvs"), GetParam().damage(clean));
    // Starts the error file afresh, so a line found later comes from the second load.
    plat::RemoveFile("!error.txt");

    ASSERT_EQ(mgr->LoadEffect("line", "line", "VS", "PS", nullptr, nullptr), 1);
    EXPECT_NE(mgr->Slot(1).shaders[EFFECT_VS], nullptr);
    // Still the 2 of the first load: a bad GLSL entry is repaired from the stage code without
    // compiling the HLSL.
    EXPECT_EQ(mgr->m_StagesCompiled, 2u);
    EXPECT_EQ(mgr->m_StagesFromCache, 2u);
    EXPECT_EQ(mgr->m_StagesFromGlsl, 1u);   // the pixel stage's
    // Compared with the flag, so an entry that is merely out of date must not be reported as
    // damaged.
    EXPECT_EQ(HasLine(GameFile("!error.txt"), "Damaged compiled GLSL file shaders\\lineVS.gvs"), GetParam().logged)
        << GameFile("!error.txt");
    EXPECT_EQ(GameFile("shaders\\lineVS.gvs"), clean);
    if (GetParam().driverRefuses) {
        EXPECT_NE(tvtest::JoinedLogLines().find("does not compile"), std::string::npos) << tvtest::JoinedLogLines();
        // These lines were expected, so they are taken out of the log list instead of being left
        // for later checks.
        tvtest::PlatformLogLines().clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedGlslEntry, ::testing::ValuesIn(GLSL_DAMAGES),
                         [](const ::testing::TestParamInfo<strGlslDamage>& info) {
                             // Googletest accepts letters, digits and underscores in a parameter
                             // name, so the rest is replaced: "another stage's entry" becomes
                             // another_stage_s_entry. The results must stay different from each
                             // other.
                             std::string name = info.param.what;
                             // The cast below is needed because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The third cache level keeps the driver's own linked program for each stage. It depends on the
// driver, so the test is skipped where none is offered.
TEST_F(EffectMgrTest, AWarmLoadMakesStagesFromProgramBinaries)
{
    if (!DriverKeepsBinaries())
        GTEST_SKIP() << "the driver offers no program binaries";
    tvtest::RemoveShaderCaches();
    auto cold = LocalMgr();
    ASSERT_EQ(cold->LoadEffect("mesh", "mesh", "VST", "PS", "HST", "DST"), 0);
    // Nothing could be read on the cold load, but it must leave one binary entry per stage for the
    // next manager.
    EXPECT_EQ(cold->m_StagesFromBinary, 0u);
    for (const char* path : {"shaders\\meshVST.bvs", "shaders\\meshPS.bps", "shaders\\meshHST.bhs", "shaders\\meshDST.bds"})
        EXPECT_TRUE(plat::FileExists(path)) << path;

    auto warm = LocalMgr();
    ASSERT_EQ(warm->LoadEffect("mesh", "mesh", "VST", "PS", "HST", "DST"), 0);
    EXPECT_EQ(warm->m_StagesCompiled, 0u);
    EXPECT_EQ(warm->m_StagesFromGlsl, 4u);
    // A stage made from its binary counts for the GLSL entry too, so both counters reach 4 for the
    // same four stages.
    EXPECT_EQ(warm->m_StagesFromBinary, 4u);
    for (int stage = 0; stage < EFFECT_STAGES; ++stage)
        EXPECT_NE(warm->Slot(0).shaders[stage], nullptr) << stage;
    EXPECT_EQ(warm->Slot(0).vertexInputs.size(), cold->Slot(0).vertexInputs.size());
    // The good entry must not have been reported as damaged on the way.
    EXPECT_FALSE(HasLine(GameFile("!error.txt"), "Damaged compiled program binary file shaders\\meshVST.bvs"));
}

// Damage done to the vertex stage's program binary entry of a warm "line"
// effect. An entry holds: magic, version, stage (4 bytes each), the GLSL's
// hash (8), the driver's name (4-byte length, the text), the format (4), the
// binary (4-byte length, the bytes).
struct strBinaryDamage {
    const char* what;
    // Works on the entry written by the test's first load, since the length of the driver's name,
    // and with it the later offsets, is known only then.
    std::function<std::string(const std::string& entry)> damage;
    bool logged;   // false: an entry that is only out of date
};

// Gives the offset of the binary's first byte. The fixed fields take 20 bytes and the name's
// length 4, then come the name, the format and the binary's length. With a name of 10 characters
// that is 24 + 10 + 8 = 42, with the format at 34 and the length at 38. The entry must be at least
// 24 bytes long.
size_t BinaryStart(const std::string& e)
{
    uint32_t nameLength = 0;
    // Copied out byte by byte because a character buffer gives no promise of alignment for a
    // 4-byte read.
    std::memcpy(&nameLength, e.data() + 20, 4);
    return 24 + nameLength + 8;
}

// Rows that break the structure, or that the driver rejects, are logged. The last three are intact
// entries made for other GLSL, another driver or another format, so they are replaced silently.
const strBinaryDamage BINARY_DAMAGES[] = {
    {"noise", [](const std::string& e) { return std::string(e.size(), '\x5a'); }, true},
    {"cut short", [](const std::string& e) { return e.substr(0, e.size() - 9); }, true},
    {"one byte more", [](const std::string& e) { return e + "x"; }, true},
    {"another stage's entry", [](const std::string&) { return GameFile("shaders\\linePS.bps"); }, true},
    {"a huge binary length",
     [](const std::string& e) {
         // Steps back over the length field just before the binary. The four bytes are replaced in
         // place, so the claimed length runs far past the end of the file.
         const size_t at = BinaryStart(e) - 4;
         return e.substr(0, at) + std::string("\xff\xff\xff\x7f", 4) + e.substr(at + 4);
     },
     true},
    {"a binary the driver refuses",
     [](const std::string& e) {
         std::string damaged = e;
         // Starting at the binary leaves the header and the length valid, so the fault shows up
         // when the driver is given the bytes. Changing each seventh byte spreads the damage over
         // the whole binary.
         for (size_t i = BinaryStart(e); i < damaged.size(); i += 7)
             damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
         return damaged;
     },
     true},
    {"linked from other GLSL", [](const std::string& e) { return e.substr(0, 12) + "\x01\x02\x03\x04" + e.substr(16); },
     false},
    {"another driver's", [](const std::string& e) { return e.substr(0, 24) + "#" + e.substr(25); }, false},
    {"a format the driver does not take",
     [](const std::string& e) {
         // The format stands eight bytes before the binary, ahead of its length.
         const size_t at = BinaryStart(e) - 8;
         return e.substr(0, at) + std::string("\x01\x02\x03\x04", 4) + e.substr(at + 4);
     },
     false},
};

class DamagedBinaryEntry : public EffectMgrTest, public ::testing::WithParamInterface<strBinaryDamage> {};

// Follows the same steps as the GLSL test, one level higher: the vertex stage falls back to its
// GLSL entry, is linked again and gets a new binary entry.
TEST_P(DamagedBinaryEntry, IsLinkedAgainFromTheGlsl)
{
    if (!DriverKeepsBinaries())
        GTEST_SKIP() << "the driver offers no program binaries";
    tvtest::RemoveShaderCaches();
    auto mgr = LocalMgr();
    ASSERT_EQ(mgr->LoadEffect("line", "line", "VS", "PS", nullptr, nullptr), 0);
    const std::string clean = GameFile("shaders\\lineVS.bvs");
    testsupport::WriteWholeFile(plat::NativePath("shaders\\lineVS.bvs"), GetParam().damage(clean));
    plat::RemoveFile("!error.txt");

    ASSERT_EQ(mgr->LoadEffect("line", "line", "VS", "PS", nullptr, nullptr), 1);
    EXPECT_NE(mgr->Slot(1).shaders[EFFECT_VS], nullptr);
    EXPECT_EQ(mgr->m_StagesCompiled, 2u);
    // Both stages of the second load use their GLSL entries, the vertex one included, since just
    // its binary was damaged.
    EXPECT_EQ(mgr->m_StagesFromGlsl, 2u);
    EXPECT_EQ(mgr->m_StagesFromBinary, 1u);   // the pixel stage's
    EXPECT_EQ(HasLine(GameFile("!error.txt"), "Damaged compiled program binary file shaders\\lineVS.bvs"),
              GetParam().logged)
        << GameFile("!error.txt");
    strProgramBinaryEntry entry;
    // The new entry is checked by reading it back, not by comparing its bytes with the clean one.
    EXPECT_EQ(ReadProgramBinaryCache("shaders\\lineVS.bvs", 0, &entry), EShaderCacheRead::Ok);

    // The rewritten entry serves the next load.
    ASSERT_EQ(mgr->LoadEffect("line", "line", "VS", "PS", nullptr, nullptr), 2);
    // The second load took one stage from its binary and the third takes both: 1 + 2 = 3.
    EXPECT_EQ(mgr->m_StagesFromBinary, 3u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedBinaryEntry, ::testing::ValuesIn(BINARY_DAMAGES),
                         [](const ::testing::TestParamInfo<strBinaryDamage>& info) {
                             // The same rule for names as above: "another driver's" becomes
                             // another_driver_s.
                             std::string name = info.param.what;
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// With neither source nor cache for the vertex stage, the effect still takes slot 0 with a null
// shader. The notice goes to the console file, and the load is not treated as a failure.
TEST_F(EffectMgrTest, AnEffectWithoutVertexFilesIsStillCounted)
{
    auto mgr = LocalMgr();
    EXPECT_EQ(mgr->LoadEffect("ghost", "ghost", "VS", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(mgr->Count(), 1);
    EXPECT_EQ(mgr->Slot(0).shaders[EFFECT_VS], nullptr);
    EXPECT_TRUE(HasLine(GameFile("!console.txt"), "Brak plikow VS dla efektu ghost"));
}

// The vertex stage is fine, but line.hlsl has no entry point NoSuchPS. One failed stage fails the
// whole effect.
TEST_F(EffectMgrTest, ACompileErrorLeavesTheSlotFree)
{
    auto mgr = LocalMgr();
    EXPECT_EQ(mgr->LoadEffect("broken", "line", "VS", "NoSuchPS", nullptr, nullptr), -1);
    const std::string errors = GameFile("!error.txt");
    EXPECT_TRUE(HasLine(errors, "Error compiling shader shaders\\line.hlsl!")) << errors;
    // The compiler's own message must reach the error file too, standing between the general line
    // and the one that names the stage.
    EXPECT_NE(errors.find("NoSuchPS"), std::string::npos) << errors;
    EXPECT_TRUE(HasLine(errors, "Cannot compile pixel shader NoSuchPS from file shaders\\line.hlsl.")) << errors;
    EXPECT_EQ(mgr->Count(), 0);
    // The failed load used no index, so the next effect gets 0.
    EXPECT_EQ(mgr->LoadEffect("line", "line", "VS", "PS", nullptr, nullptr), 0);
}

TEST_F(EffectMgrTest, ApplyBindsAndCountsOnlyLoadedEffects)
{
    auto mgr = LocalMgr();
    ASSERT_EQ(mgr->LoadEffect("line", "line", "VS", "PS", nullptr, nullptr), 0);
    // An arbitrary start value, so that a reset to zero would be noticed as well as a wrong
    // increase.
    TechniqueSwitches = 5;
    mgr->Apply(-1, m_ctx);
    // Just past the one loaded effect: like -1 it must be ignored and not counted as a switch.
    mgr->Apply(1, m_ctx);
    EXPECT_EQ(TechniqueSwitches, 5);
    mgr->Apply(0, m_ctx);
    EXPECT_EQ(TechniqueSwitches, 6);
}

TEST_F(EffectMgrTest, ALayoutMissingAnInputOfItsEffectIsRefused)
{
    auto mgr = LocalMgr();
    ASSERT_EQ(mgr->LoadEffect("mesh", "mesh", "VS", "PS", nullptr, nullptr), 0);
    // The offsets follow from 12 bytes for each three-float element. The texture coordinates,
    // which the mesh vertex stage reads, are left out.
    const plat::gpu::InputElement noTexcoord[] = {
        {"POSITION", 0, plat::gpu::Format::Rgb32F, 0, 0, plat::gpu::InputRate::PerVertex, 0},
        {"NORMAL", 0, plat::gpu::Format::Rgb32F, 0, 12, plat::gpu::InputRate::PerVertex, 0},
        {"TANGENT", 0, plat::gpu::Format::Rgb32F, 0, 24, plat::gpu::InputRate::PerVertex, 0},
        {"BINORMAL", 0, plat::gpu::Format::Rgb32F, 0, 36, plat::gpu::InputRate::PerVertex, 0},
    };
    // The count must match the array above. The last argument is the name the error line reports.
    EXPECT_EQ(mgr->CreateInputLayout(0, noTexcoord, 4, "g_pArVertexLayout"), nullptr);
    EXPECT_TRUE(HasLine(GameFile("!error.txt"), "FAILED to CreateInputLayout(g_pArVertexLayout)"));
}

TEST_F(EffectMgrTest, ARequiredEffectThatFailsStopsTheProgram)
{
    // Kept in memory because the test overwrites the real source file, which other tests load as
    // well.
    const std::string source = GameFile("shaders\\line.hlsl");
    // The name x is not declared, so the vertex stage cannot compile.
    testsupport::WriteWholeFile(plat::NativePath("shaders\\line.hlsl"), "float4 VS() : SV_Position { return x; }\n");
    // A cache that still counted as current would be loaded in place of the broken source, and the
    // failure would not happen.
    plat::RemoveFile("shaders\\lineVS.cvs");
    plat::RemoveFile("shaders\\linePS.cps");
    EffectMgr.Init();
    // Put back right after Init and before the checks, so a failing expectation cannot leave the
    // broken source behind.
    testsupport::WriteWholeFile(plat::NativePath("shaders\\line.hlsl"), source);

    EXPECT_EQ(g_iLineEffect, -1);
    EXPECT_EQ(g_iMeshEffect, 0);   // the failed effect's slot went to the next one
    // The failure asks the program to stop, yet Init goes on loading: the mesh effect and its
    // layout below exist.
    EXPECT_EQ(Engine.m_bQuit, 1);
    EXPECT_STREQ(Engine.m_ExitText, "Line effect creation FAILED. \nMake sure you have proper video hardware, "
                                    "Windows 7/8 or better\n and latest drivers and DirectX installed!");
    // No layout is made from an effect that did not load.
    EXPECT_EQ(g_pLineVertexLayout, nullptr);
    EXPECT_FALSE(HasLine(GameFile("!error.txt"), "FAILED to CreateInputLayout(g_pLineVertexLayout)"));
    EXPECT_NE(g_pArVertexLayout, nullptr);
}

// Each stage of the game's own line, mesh, skinned-mesh and rectangle
// effects compiles without a warning.
TEST(EffectSources, OurStagesCompileWithoutWarnings)
{
    // Supplies the text of included files. An empty result counts as not found, so a missing
    // include fails the compile.
    const plat::shader::IncludeReader reader = [](const std::string& path, std::string* text) {
        *text = GameFile(path.c_str());
        return !text->empty();
    };
    // The order has to match the stages in an effect list entry: vertex, pixel, hull, domain.
    const plat::shader::Stage stages[EFFECT_STAGES] = {plat::shader::Stage::Vertex, plat::shader::Stage::Pixel,
                                                       plat::shader::Stage::Hull, plat::shader::Stage::Domain};
    std::set<std::string> done;
    for (int position : OUR_EFFECTS) {
        const strEffectListEntry& entry = g_EffectList[position];
        const std::string path = std::string("shaders\\") + entry.file + ".hlsl";
        const std::string source = GameFile(path.c_str());
        for (int s = 0; s < EFFECT_STAGES; ++s) {
            // Entry points shared by several effects are compiled once: the VS of mesh.hlsl gives
            // the key "shaders\mesh.hlslVS0" for each of them, and the second insert fails. The
            // digit keeps stages apart if they use the same entry name. A null entry means the
            // effect has no such stage.
            if (!entry.stages[s] || !done.insert(path + entry.stages[s] + char('0' + s)).second)
                continue;
            const plat::shader::CompileResult r = plat::shader::CompileHlsl(
                source.data(), source.size(), path.c_str(), stages[s], entry.stages[s], {}, reader);
            EXPECT_TRUE(r.ok) << path << " " << entry.stages[s] << "\n" << r.log;
            // A warning leaves ok set, so the log has to be empty as well.
            EXPECT_EQ(r.log, "") << path << " " << entry.stages[s];
        }
    }
}

// The effect list row by row, in load order (the position is the effect's
// index): name, file, vertex, pixel, hull and domain entry points, and the
// index variable that keeps it.
TEST(EffectMgrLimits, TheEffectListInLoadOrder)
{
    // Written out in full so that a change of the list shows up here. Names repeat, as "mesh"
    // does, so the index variable is what tells such rows apart. A row inserted in the middle also
    // moves the positions in OUR_EFFECTS.
    const strEffectListEntry expected[] = {
        {"line", "line", {"VS", "PS", nullptr, nullptr}, &g_iLineEffect},
        {"mesh", "mesh", {"VS", "PS", nullptr, nullptr}, &g_iMeshEffect},
        {"mesh", "mesh", {"VS", "PSMachine", nullptr, nullptr}, &g_iMeshMachineEffect},
        {"mesh", "mesh", {"VS", "PSSimple", nullptr, nullptr}, &g_iMeshSimpleEffect},
        {"mesh", "mesh", {"VSSimplest", "PSSimplest", nullptr, nullptr}, &g_iMeshSimplestEffect},
        {"mesh", "mesh", {"VST", "PS", "HST", "DST"}, &g_iMeshTessEffect},
        {"mesh", "mesh", {"VST", "TransparentPS", "HST", "DST"}, &g_iMeshTessTransparentEffect},
        {"instancedmesh", "mesh", {"VS_I", "PS", nullptr, nullptr}, &g_iInstancedMeshEffect},
        {"skinmesh", "skinmesh", {"VS", "PS", nullptr, nullptr}, &g_iSkinMeshEffect},
        {"skinmesh", "skinmesh", {"VS", "PSMirror", nullptr, nullptr}, &g_iSkinMeshMirrorEffect},
        {"skinmesh", "skinmesh", {"VSShadow", "PSShadow", nullptr, nullptr}, &g_iSkinMeshShadowEffect},
        {"Rect", "Rect", {"VS", "PS", nullptr, nullptr}, &g_iRectEffect},
        {"CinematicRect", "Rect", {"VS", "CinematicPS", nullptr, nullptr}, &g_iCinematicRectEffect},
        {"Terrain", "terrain", {"VS", "PS", nullptr, nullptr}, &g_iTerrainEffect},
        {"Terrain", "terrain", {"SimpleVS", "SimplePS", nullptr, nullptr}, &g_iTerrainSimpleEffect},
        {"Terrain", "terrain", {"SimpleVS", "SimplePadPS", nullptr, nullptr}, &g_iTerrainSimplePadEffect},
        {"TerrainT", "terrain", {"VST", "PST", "HST", "DST"}, &g_iTerrainTessEffect},
        {"Sky", "Sky", {"VS", "PS", nullptr, nullptr}, &g_iSkyEffect},
        {"Plant", "Plant", {"VS", "PlantPS", nullptr, nullptr}, &g_iPlantEffect},
        {"Plant", "Plant", {"VS", "CropsPS", nullptr, nullptr}, &g_iCropsEffect},
        {"Field", "Plant", {"FieldVS", "FieldPS", "FieldHS", "FieldDS"}, &g_iFieldEffect},
        {"FieldSimple", "Plant", {"FieldSimpleVS", "FieldSimplePS", nullptr, nullptr}, &g_iFieldSimpleEffect},
        {"Field", "Plant", {"GroundOpaqueVS", "GroundOpaquePS", nullptr, nullptr}, &g_iGroundOpaqueEffect},
        {"FieldSimple", "Plant", {"GroundOpaqueVS", "GroundOpaqueSimplePS", nullptr, nullptr}, &g_iGroundOpaqueSimpleEffect},
        {"OM", "Plant", {"OMVS", "OMPS", nullptr, nullptr}, &g_iOMEffect},
        {"meshTree", "mesh", {"TreeVS", "TreePS", nullptr, nullptr}, &g_iTreeEffect},
        {"InstancedMeshTree", "mesh", {"TreeVS_I", "TreePS", nullptr, nullptr}, &g_iInstancedTreeEffect},
        {"meshPGrass", "mesh", {"PGrassVS", "PGrassPS", nullptr, nullptr}, &g_iPGrassEffect},
        {"meshTransparent", "mesh", {"VS", "TransparentPS", nullptr, nullptr}, &g_iMeshTransparentEffect},
        {"meshTranslucent", "mesh", {"VS", "TranslucentPS", nullptr, nullptr}, &g_iMeshTranslucentEffect},
        {"meshTranslucentBaleWrap", "mesh", {"VSBaleWrap", "TranslucentPS", nullptr, nullptr}, &g_iBaleWrapEffect},
        {"meshTransparent", "mesh", {"VSPGround", "TransparentPS", nullptr, nullptr}, &g_iPGroundEffect},
        // The water's two effects have a source file of their own.
        {"Water", "Water", {"MeshVS", "WaterPS", nullptr, nullptr}, &g_iWaterEffect},
        {"Water", "Water", {"MeshVS", "WaterSimplePS", nullptr, nullptr}, &g_iWaterSimpleEffect},
        {"ShadowMap", "Depth", {"ShadowMapVS", "ShadowMapPS", nullptr, nullptr}, &g_iShadowMapEffect},
        {"ShadowMap", "Depth", {"ShadowMapTerrainVS", "ShadowMapPS", nullptr, nullptr}, &g_iShadowMapTerrainEffect},
        {"ShadowMapTree", "Depth", {"ShadowMapTreeVS", "ShadowMapTreePS", nullptr, nullptr}, &g_iShadowMapTreeEffect},
        {"Sprite", "Sprite", {"VS", "PS", nullptr, nullptr}, &g_iSpriteEffect},
        {"SpriteNoLight", "Sprite", {"VS", "PSNoLight", nullptr, nullptr}, &g_iSpriteNoLightEffect},
        {"LensFlare", "Sprite", {"VS", "LensFlarePS", nullptr, nullptr}, &g_iLensFlareEffect},
        {"Cable", "Sprite", {"CableVS", "CablePS", nullptr, nullptr}, &g_iCableEffect},
        {"Spark", "Sprite", {"VS", "SparkPS", nullptr, nullptr}, &g_iSparkEffect},
        {"PostProcessAA", "PostProcessAA", {"VS", "PS", nullptr, nullptr}, &g_iPostProcessAAEffect},
        {"DeferredLight", "PostProcess", {"LightVS", "LightPS", nullptr, nullptr}, &g_iDeferredLightEffect},
        {"DeferredMinusLight", "PostProcess", {"LightVS", "MinusLightPS", nullptr, nullptr}, &g_iDeferredMinusLightEffect},
        {"DeferredProjector", "PostProcess", {"LightVS", "ProjectorPS", nullptr, nullptr}, &g_iDeferredProjectorEffect},
        {"Field", "Plant", {"FieldSimpleVS", "FieldPS", nullptr, nullptr}, &g_iFieldFlatEffect},
        {"Sky", "Sky", {"VS", "DomeClearPS", nullptr, nullptr}, &g_iSkyDomeClearEffect},
        {"Sky", "Sky", {"VS", "DomeDayPS", nullptr, nullptr}, &g_iSkyDomeDayEffect},
        {"Sky", "Sky", {"VS", "LayerPS", nullptr, nullptr}, &g_iSkyLayerEffect},
        {"Rain", "Sprite", {"VS", "RainPS", nullptr, nullptr}, &g_iRainEffect},
        {"Terrain", "terrain", {"VS", "PSGroup1", nullptr, nullptr}, &g_iTerrainGroupEffects[0]},
        {"Terrain", "terrain", {"VS", "PSGroup2", nullptr, nullptr}, &g_iTerrainGroupEffects[1]},
        {"Terrain", "terrain", {"VS", "PSGroup3", nullptr, nullptr}, &g_iTerrainGroupEffects[2]},
        {"Terrain", "terrain", {"VS", "PSGroup4", nullptr, nullptr}, &g_iTerrainGroupEffects[3]},
        {"Terrain", "terrain", {"VS", "PSGroup5", nullptr, nullptr}, &g_iTerrainGroupEffects[4]},
        {"Terrain", "terrain", {"VS", "PSGroup6", nullptr, nullptr}, &g_iTerrainGroupEffects[5]},
        {"Terrain", "terrain", {"VS", "PSGroup7", nullptr, nullptr}, &g_iTerrainGroupEffects[6]},
        {"Sky", "Sky", {"VS", "DomeClearOneHourPS", nullptr, nullptr}, &g_iSkyDomeClearOneHourEffect},
        {"Sky", "Sky", {"VS", "DomeDayOneHourPS", nullptr, nullptr}, &g_iSkyDomeDayOneHourEffect},
        {"mesh", "mesh", {"VS", "PSPlain", nullptr, nullptr}, &g_iMeshPlainEffect},
        {"mesh", "mesh", {"VS", "PSMachinePlain", nullptr, nullptr}, &g_iMeshMachinePlainEffect},
        {"mesh", "mesh", {"VST", "PSPlain", "HST", "DST"}, &g_iMeshTessPlainEffect},
        {"mesh", "mesh", {"VST", "TransparentPlainPS", "HST", "DST"}, &g_iMeshTessTransparentPlainEffect},
        {"meshTree", "mesh", {"TreeVS", "TreePlainPS", nullptr, nullptr}, &g_iTreePlainEffect},
        {"meshTransparent", "mesh", {"VS", "TransparentPlainPS", nullptr, nullptr}, &g_iMeshTransparentPlainEffect},
        {"meshTranslucent", "mesh", {"VS", "TranslucentPlainPS", nullptr, nullptr}, &g_iMeshTranslucentPlainEffect},
    };
    // Fatal, because the loop below indexes both tables with the same size.
    ASSERT_EQ(std::size(expected), size_t{EFFECT_LIST_SIZE});
    // An absent stage is a null pointer, which strcmp must not be given. Two nulls count as equal;
    // a null and a text do not.
    const auto same = [](const char* a, const char* b) { return a && b ? std::strcmp(a, b) == 0 : a == b; };
    for (int i = 0; i < EFFECT_LIST_SIZE; ++i) {
        SCOPED_TRACE(i);
        const strEffectListEntry& have = g_EffectList[i];
        EXPECT_STREQ(have.name, expected[i].name);
        EXPECT_STREQ(have.file, expected[i].file);
        for (int s = 0; s < EFFECT_STAGES; ++s)
            EXPECT_TRUE(same(have.stages[s], expected[i].stages[s])) << "stage " << s;
        // Compares the addresses of the variables, not their values, so nothing has to be loaded.
        EXPECT_EQ(have.index, expected[i].index);
    }
    // 96 effects fit in the table.
    EXPECT_EQ(MAX_EFFECTS, 96);
}

TEST(EffectMgrLimits, The97thEffectStopsTheProgram)
{
    // No device is set: effects without stages create nothing on it, yet each takes a slot.
    auto mgr = std::make_unique<EEffectMgr>();
    // Fills slots 0 to 95, with the return value checked each time, so the table is exactly full
    // afterwards.
    for (int i = 0; i < MAX_EFFECTS; ++i)
        ASSERT_EQ(mgr->LoadEffect("empty", "empty", nullptr, nullptr, nullptr, nullptr), i);
    EXPECT_EQ(Engine.m_bQuit, 0);
    // The full table returns -1 and, unlike a failed compile of an ordinary effect, also asks the
    // program to stop.
    EXPECT_EQ(mgr->LoadEffect("empty", "empty", nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(Engine.m_bQuit, 1);
    EXPECT_STREQ(Engine.m_ExitText, "MAX_EFFECTS exceeded!");
    // Engine is global, so the stop request and its text are cleared again; other tests expect
    // m_bQuit to be 0.
    Engine.m_bQuit = 0;
    Engine.m_bExitText = 0;
    Engine.m_ExitText[0] = 0;
}

} // namespace
