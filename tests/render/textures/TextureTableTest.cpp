// The texture table over the game folder's sample textures on a headless GPU
// device: sharing by name, slots and their limit, CBTextureParams, seasonal
// files, normal maps and the other companions, animation, binding, the
// per-world defaults, terrain layers, substitutes and release.
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "platform/gpu/GlFunctions.h"
#include "platform/gpu/GpuObjects.h"
#include "platform/os/Os.h"
#include "render/textures/DdsReader.h"
#include "render/device/DeviceGlobals.h"
#include "render/Renderer.h"
#include "render/skin/SkinMesh.h"
#include "render/textures/TextureScan.h"
#include "render/textures/TextureScripts.h"
#include "tests/platform/GpuTestDevice.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace gpu = plat::gpu;

// Takes a path in the game's own form, with backslashes, and turns it native first, so the tests
// can write paths just as the table stores and logs them.
std::string GameFile(const char* gamePath) { return testsupport::ReadWholeFile(plat::NativePath(gamePath)); }

// Makes the parent folders before writing, so a test may place a file in a folder the game folder
// does not have yet, such as scripts\terrain. The file stays until the test removes it.
void WriteGameFile(const std::string& gamePath, const std::string& bytes)
{
    const std::string native = plat::NativePath(gamePath.c_str());
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    testsupport::WriteWholeFile(native, bytes);
}

using testsupport::Logged;

// Gives the text the game would end with, but only when both the quit flag and the text flag are
// set; otherwise an empty string. Both flags are cleared, so a second call gives "". A test that
// provokes an exit has to take its text here, or the check in TearDown fails.
std::string TakeExitText()
{
    const std::string text = Engine.m_bQuit && Engine.m_bExitText ? Engine.m_ExitText : "";
    Engine.m_bQuit = 0;
    Engine.m_bExitText = 0;
    return text;
}

// The bytes of level 0 of a texture file as the reader lays them out.
std::vector<uint8_t> FileLevel0(const char* path)
{
    strDdsFile file;
    strDdsTexture t;
    EXPECT_EQ(ReadDDSTexture(path, &file, &t), G_OK) << path;
    // EXPECT_EQ lets the function go on after a failed read, so this check keeps the index below
    // off an empty list.
    if (t.subresources.empty())
        return {};
    const strDdsSubresource& s = t.subresources[0];
    // A subresource's offset counts from the start of the pixel data, not from the start of the
    // file.
    const uint8_t* p = DDSPixels(file, t) + s.offset;
    // The bytes are copied out because the file they lie in ends with this function.
    return {p, p + s.size};
}

// A renderer whose table knows the game folder's textures and scripts, on
// the headless device.
class TextureTableTest : public tvtest::GpuDeviceFixture {
protected:
    void SetUp() override
    {
        GpuDeviceFixture::SetUp();
        // The table makes its GPU buffers with this global device; with it null, a texture gets no
        // CBTextureParams buffer.
        g_pDevice = s_device;
        m_r = std::make_unique<ERenderer>();
        // The scan makes the files known by name and the scripts add the descriptions. Both come
        // before the first request, since a file written later has to be added with
        // AddTextureFile.
        m_r->ScanTextureFolder(".");
        m_r->ReadTextureScripts();
        // The logs are deleted last, after the scan and the scripts, so that tests comparing a
        // whole log see only the lines they caused themselves.
        plat::RemoveFile("!console.txt");
        plat::RemoveFile("!error.txt");
    }

    // Undoes SetUp in reverse: the textures go while the renderer and the device are still set.
    // The settings return to their defaults and the random seed is freed, because both are global
    // and would reach into the next test.
    void TearDown() override
    {
        m_r->ReleaseTextures();
        m_r.reset();
        g_pDevice = nullptr;
        g_Settings = strEngineSettings();
        ReleaseFixedRandomSeed();
        // Each test on this fixture thus also checks that nothing ended the game without the test
        // expecting it.
        EXPECT_EQ(TakeExitText(), "");
        GpuDeviceFixture::TearDown();
    }

    strTexture* Entry(TextureSlot slot) { return m_r->TextureOfSlot(slot); }

    // Level 0 of the texture a view shows, read back from the GPU.
    std::vector<uint8_t> ViewLevel0(gpu::ShaderResourceView* view)
    {
        // Read back in the same layout as FileLevel0, so the two can be compared byte for byte to
        // tell which file a view was made from.
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(m_ctx->ReadTexture(gpu::ViewTexture(view), 0, 0, &bytes));
        return bytes;
    }

    std::unique_ptr<ERenderer> m_r;
};

TEST_F(TextureTableTest, ATextureIsSharedByItsName)
{
    // With this set, each newly loaded texture adds a line to !textures.txt. The five requests
    // below load two textures, so two lines are expected at the end.
    g_Settings.raporttextures = 1;
    const TextureSlot slot = m_r->GetTexture("bialy.tga", false);
    // Slots are given out from 1, as 0 stands for no texture.
    EXPECT_EQ(slot, 1u);
    // The folder and the ending do not matter; the first character is compared exactly.
    EXPECT_EQ(m_r->GetTexture("bialy.dds", false), slot);
    EXPECT_EQ(m_r->GetTexture("models\\barn\\bialy.xyz", false), slot);
    EXPECT_EQ(m_r->GetTexture("bIALY.TGA", false), slot);
    const TextureSlot other = m_r->GetTexture("Bialy.tga", false);
    EXPECT_EQ(other, 2u);

    const strTexture* t = Entry(slot);
    ASSERT_NE(t, nullptr);
    // The entry keeps two names: the one asked for, ending included, and the one of the file,
    // where .tga has become .dds.
    EXPECT_STREQ(t->name, "bialy.dds");
    EXPECT_STREQ(t->matchName, "bialy.tga");
    EXPECT_STREQ(t->file, ".\\textures\\bialy.dds");
    EXPECT_NE(t->pView, nullptr);
    EXPECT_NE(t->pParams, nullptr);
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->height, 64);
    EXPECT_TRUE(t->described);
    EXPECT_TRUE(t->noShadow);
    // FindTexture follows the same rule as GetTexture: the capital B leads to the second entry,
    // whatever the case of the letters after it.
    EXPECT_EQ(m_r->FindTexture("BIALY.dds"), Entry(other));
    EXPECT_EQ(m_r->FindTexture("bialy.tga"), t);
    EXPECT_EQ(GameFile("!textures.txt"), "texture bialy.dds\ntexture Bialy.dds\n");

    // An empty or null name gives slot 0 and loads nothing; it is no missing texture, so no exit
    // text is left for TearDown to find.
    EXPECT_EQ(m_r->GetTexture("", false), 0u);
    EXPECT_EQ(m_r->GetTexture(nullptr, false), 0u);
}

TEST_F(TextureTableTest, AMissingTextureKeepsItsSlotWithoutAViewAndEndsTheGame)
{
    const TextureSlot slot = m_r->GetTexture("models\\no_such_wall.tga", false);
    // The entry exists although the file does not, so callers get a usable slot and must check
    // pView instead.
    ASSERT_NE(slot, 0u);
    EXPECT_EQ(Entry(slot)->pView, nullptr);
    // The exit text keeps the folder of the request, while !error.txt names only the file; both
    // show the ending already changed to .dds.
    EXPECT_EQ(TakeExitText(), "Missing texture: models\\no_such_wall.dds");
    EXPECT_EQ(GameFile("!error.txt"), "no_such_wall.dds\nTexture does not exist!\n");
    // Names of three characters are never found: each request loads anew.
    const TextureSlot a = m_r->GetTexture("abc", false), b = m_r->GetTexture("abc", false);
    EXPECT_NE(a, b);
    // A name this short has no ending to change, so the text shows it as it was asked for.
    EXPECT_EQ(TakeExitText(), "Missing texture: abc");
}

TEST_F(TextureTableTest, ADamagedTextureIsLoggedOnce)
{
    // The reader only answers; the table logs the refusal, once.
    WriteGameFile("textures\\damaged_wall.dds", std::string("DDS ") + std::string(200, '\x7f'));
    // SetUp scanned the folder before this file existed, so the table has to be told of it.
    m_r->AddTextureFile(".\\textures\\damaged_wall.dds");
    const TextureSlot slot = m_r->GetTexture("damaged_wall.tga", false);
    // Removed straight after the load and before the first ASSERT, which could leave the test
    // early and let a later scan find the damaged file.
    plat::RemoveFile("textures\\damaged_wall.dds");
    ASSERT_NE(slot, 0u);
    EXPECT_EQ(Entry(slot)->pView, nullptr);
    // The whole log is compared, so a second line would fail. TearDown adds the other half: unlike
    // a missing file, a damaged one leaves no exit text.
    EXPECT_EQ(GameFile("!console.txt"), "Failed to create texture .\\textures\\damaged_wall.dds\n");
}

TEST_F(TextureTableTest, TheParametersFollowTheDescription)
{
    const strTexture* planks = Entry(m_r->GetTexture("wood_planks.tga", false));
    ASSERT_NE(planks, nullptr);
    EXPECT_NE(planks->pParams, nullptr);
    strTextureParams p = TextureParamsOf(*planks);
    EXPECT_EQ(p.specular, 1.0f);
    EXPECT_EQ(p.specularPower, 16.0f);
    EXPECT_EQ(p.detailDensity, 16.0f);
    EXPECT_EQ(p.unused, 0.0f);
    EXPECT_EQ(p.hasEnvironment, 0);
    EXPECT_EQ(p.hasDetail, 0);
    EXPECT_EQ(p.detailAsNormal, 0);
    EXPECT_EQ(p.normalDensity, 1.0f);

    // An entry outside the table, all zero but for the fields set below, shows that the parameters
    // are worked out from the entry's fields alone.
    strTexture entry{};
    strTexture cube{}, detail{};
    entry.normalDensity = 1.5f;
    entry.specularPower = 9.0f;   // not specular: the power reads 1
    entry.pEnvironment = &cube;
    entry.pDetailMap = &detail;
    entry.detailAsNormal = 1;
    p = TextureParamsOf(entry);
    EXPECT_EQ(p.specular, 0.0f);
    EXPECT_EQ(p.specularPower, 1.0f);
    EXPECT_EQ(p.hasEnvironment, 1);
    EXPECT_EQ(p.hasDetail, 1);
    EXPECT_EQ(p.detailAsNormal, 1);
    EXPECT_EQ(p.normalDensity, 1.5f);

    // Without a device the buffer cannot be made: logged, no buffer.
    strTexture* black = Entry(m_r->GetTexture("czarne.tga", false));
    // The device is away for this one call only and is back before any check, since TearDown
    // releases the textures with it.
    g_pDevice = nullptr;
    m_r->RebuildTextureParams(black);
    g_pDevice = s_device;
    // A failed rebuild leaves null in the entry, not an older buffer with values that no longer
    // hold.
    EXPECT_EQ(black->pParams, nullptr);
    EXPECT_TRUE(Logged("FAILED to create CBTextureParams for czarne.dds"));
}

// Asking for a texture again keeps its CBTextureParams buffer while the
// values stay the same, and makes it anew with the new values once they
// change. The buffer is marked behind the table's back to tell them apart.
TEST_F(TextureTableTest, AskingAgainKeepsTheParametersBufferUntilItsValuesChange)
{
    strTexture* planks = Entry(m_r->GetTexture("wood_planks.tga", false));
    ASSERT_NE(planks, nullptr);
    ASSERT_NE(planks->pParams, nullptr);
    // Reads the bytes from GL itself. The buffer is looked up through the entry at each call, so
    // after a rebuild this reads the new one.
    const auto held = [&] {
        strTextureParams p{};
        plat::gl::GetNamedBufferSubData(planks->pParams->name, 0, sizeof(p), &p);
        return p;
    };
    // The mark goes into the field that TextureParamsOf leaves at 0 for this texture, so any
    // rebuild or rewrite by the table would wipe the 77.
    strTextureParams mark = TextureParamsOf(*planks);
    mark.unused = 77.0f;
    m_ctx->UpdateSubresource(planks->pParams, &mark);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(m_r->GetTexture("wood_planks.tga", false), static_cast<TextureSlot>(planks->slot));
    EXPECT_EQ(held().unused, 77.0f);

    // The description gave 16, so the next request finds values that differ from those last
    // written and makes the buffer anew; the mark is gone and specularPower keeps its 16.
    planks->detailDensity = 4.0f;
    m_r->GetTexture("wood_planks.tga", false);
    const strTextureParams now = held();
    EXPECT_EQ(now.unused, 0.0f);
    EXPECT_EQ(now.detailDensity, 4.0f);
    EXPECT_EQ(now.specularPower, 16.0f);
}

TEST_F(TextureTableTest, SeasonalFilesFollowTheMonth)
{
    // The season is set before the first load, so the result does not depend on the month the test
    // runs in.
    m_r->SetSeasonIndex(0);
    strTexture* grass = Entry(m_r->GetTexture("ter_sand_grass001.tga", false));
    strTexture* white = Entry(m_r->GetTexture("bialy.tga", false));
    ASSERT_NE(grass, nullptr);
    ASSERT_NE(white, nullptr);
    EXPECT_STREQ(grass->springFile, ".\\textures\\ter_sand_grass001_spring.dds");
    EXPECT_STREQ(grass->autumnFile, ".\\textures\\ter_sand_grass001_autumn.dds");
    EXPECT_EQ(white->springFile[0], 0);
    // Kept to show that season changes leave this texture's view alone.
    const gpu::ShaderResourceView* whiteView = white->pView;

    struct strSeason {
        int32_t month;
        int32_t variant;
        const char* file;
    };
    // The index runs from 0 to 5 and two neighbours share a variant: 0 and 1 spring, 2 and 3
    // normal, 4 and 5 autumn. The order is mixed so that each row asks for another variant than
    // the row before it and the picture has to change.
    const strSeason seasons[] = {
        {0, SEASON_SPRING, ".\\textures\\ter_sand_grass001_spring.dds"},
        {4, SEASON_AUTUMN, ".\\textures\\ter_sand_grass001_autumn.dds"},
        {2, SEASON_NORMAL, ".\\textures\\ter_sand_grass001.dds"},
        {1, SEASON_SPRING, ".\\textures\\ter_sand_grass001_spring.dds"},
        {5, SEASON_AUTUMN, ".\\textures\\ter_sand_grass001_autumn.dds"},
        {3, SEASON_NORMAL, ".\\textures\\ter_sand_grass001.dds"},
    };
    for (const strSeason& s : seasons) {
        SCOPED_TRACE(s.month);
        m_r->SetSeasonIndex(s.month);
        // Setting the index is followed by this call, which brings the textures already loaded to
        // the new variant.
        m_r->ApplySeasonTextures();
        EXPECT_EQ(grass->seasonVariant, s.variant);
        ASSERT_NE(grass->pView, nullptr);
        // The pixels are compared, not the pointers, to show that the view really holds the
        // season's file.
        EXPECT_EQ(ViewLevel0(grass->pView), FileLevel0(s.file));
        // A texture without seasonal files is never loaded again.
        EXPECT_EQ(white->pView, whiteView);
    }
}

TEST_F(TextureTableTest, NormalMapsAndCompanionsAreFoundByName)
{
    // Named by the script.
    strTexture* planks = m_r->LoadTexture("wood_planks.tga", false, true);
    ASSERT_NE(planks, nullptr);
    ASSERT_NE(planks->pNormalMap, nullptr);
    EXPECT_STREQ(planks->pNormalMap->name, "wood_planks_normal.dds");
    EXPECT_TRUE(planks->pNormalMap->notMaterial);
    EXPECT_NE(planks->pNormalMap->pView, nullptr);
    EXPECT_FALSE(planks->notMaterial);

    // Without scripts, the name with "_normal" put in.
    auto bare = std::make_unique<ERenderer>();
    // Only the folder is scanned and no scripts are read, so a normal map can be found by its file
    // name alone.
    bare->ScanTextureFolder(".");
    strTexture* rock = bare->LoadTexture("ter_rock001.tga", false, true);
    ASSERT_NE(rock, nullptr);
    ASSERT_NE(rock->pNormalMap, nullptr);
    EXPECT_STREQ(rock->pNormalMap->name, "ter_rock001_normal.dds");
    // A texture without such a file has none.
    EXPECT_EQ(bare->LoadTexture("ter_sand001.tga", false, true)->pNormalMap, nullptr);
    // TearDown releases only m_r's textures, so this second table is released here.
    bare->ReleaseTextures();

    // An animated texture's first user loads its frames, each with the
    // description's normal map.
    const TextureSlot slot = m_r->LoadSubsetTexture("models\\pond\\fx_water.tga", nullptr, 0);
    strTexture* water = Entry(slot);
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(water->animated && water->described);
    ASSERT_EQ(water->frameCount, 4);
    EXPECT_FLOAT_EQ(water->frameTime, 0.15f);
    ASSERT_NE(water->pNormalMap, nullptr);
    EXPECT_STREQ(water->pNormalMap->name, "fx_water_normal.dds");
    EXPECT_NE(water->pParams, nullptr);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const strTexture* frame = water->frames[i];
        ASSERT_NE(frame, nullptr);
        // File numbers start at 1 and the array at 0: frames[0] is fx_water_frame01.dds.
        EXPECT_EQ(std::string(frame->name), "fx_water_frame0" + std::to_string(i + 1) + ".dds");
        EXPECT_TRUE(frame->notMaterial);
        // The frames point to the same normal map entry as the texture itself; there is one copy
        // for all four.
        EXPECT_EQ(frame->pNormalMap, water->pNormalMap);
        EXPECT_NE(frame->pView, nullptr);
    }
    // The place after the last frame stays null.
    EXPECT_EQ(water->frames[4], nullptr);
}

TEST_F(TextureTableTest, UsersAreRecordedAndForgotten)
{
    auto barn = std::make_unique<strObject>();
    auto shed = std::make_unique<strObject>();
    const TextureSlot slot = m_r->LoadSubsetTexture("apples.tga", barn.get(), 0);
    ASSERT_NE(slot, 0u);
    EXPECT_EQ(m_r->LoadSubsetTexture("apples.tga", shed.get(), 2), slot);
    EXPECT_EQ(m_r->LoadSubsetTexture("apples.tga", barn.get(), 1), slot);
    strTexture* apples = Entry(slot);
    ASSERT_NE(apples->pNormalMap, nullptr);
    EXPECT_STREQ(apples->pNormalMap->name, "apples_normal.dds");
    int users = 0;
    for (const strTextureUserNode* n = apples->pUsers; n; n = n->next)
        ++users;
    // Each use is recorded on its own, so the barn counts twice, for subsets 0 and 1. New records
    // go to the front: barn 1, shed 2, barn 0.
    EXPECT_EQ(users, 3);
    EXPECT_EQ(apples->pUsers->hObject, barn.get());
    EXPECT_EQ(apples->pUsers->subset, 1);

    // Takes out all the barn's records, the first and the last of the list, and leaves the shed's
    // in the middle.
    m_r->RemoveObjectFromTextures(barn.get());
    ASSERT_NE(apples->pUsers, nullptr);
    EXPECT_EQ(apples->pUsers->hObject, shed.get());
    EXPECT_EQ(apples->pUsers->subsetAgain, 2);
    EXPECT_EQ(apples->pUsers->next, nullptr);
    // Skinned-mesh objects leave by their instance.
    shed->ObjectType = OBJECT_SKINMESH;
    m_r->RemoveObjectFromTextures(shed.get());
    // The shed's record is still there: once its type says skinned mesh, this call passes it by.
    EXPECT_NE(apples->pUsers, nullptr);

    ESkinMesh farmer;
    farmer.m_hObject = shed.get();
    const TextureSlot plums = m_r->LoadSkinMeshTexture("characters\\plums.tga", &farmer, 3);
    // The same mesh with the same key adds no second record, even under another path and ending;
    // key 4 does. The list then reads 4, 3.
    EXPECT_EQ(m_r->LoadSkinMeshTexture("plums.dds", &farmer, 3), plums);
    EXPECT_EQ(m_r->LoadSkinMeshTexture("plums.dds", &farmer, 4), plums);
    const strTexture* t = Entry(plums);
    ASSERT_NE(t->pSkinUsers, nullptr);
    EXPECT_EQ(t->pSkinUsers->key, 4);
    ASSERT_NE(t->pSkinUsers->next, nullptr);
    EXPECT_EQ(t->pSkinUsers->next->next, nullptr);
    EXPECT_EQ(t->pSkinUsers->hObject, shed.get());
    ASSERT_NE(t->pNormalMap, nullptr);
    EXPECT_STREQ(t->pNormalMap->name, "plums_normal.dds");
    ESkinMesh loose;
    // A mesh without an object is logged but recorded all the same, as the check after the removal
    // shows.
    m_r->LoadSkinMeshTexture("plums.dds", &loose, 0);
    EXPECT_TRUE(Logged("No skinmesh m_hObject!"));
    m_r->RemoveSkinMeshFromTextures(&farmer);
    ASSERT_NE(t->pSkinUsers, nullptr);
    EXPECT_EQ(t->pSkinUsers->pSkinMesh, &loose);
    EXPECT_EQ(t->pSkinUsers->next, nullptr);
}

TEST_F(TextureTableTest, SubstitutesReplaceALoadedTextureAtRandom)
{
    // A fixed seed makes the 40 draws below come out the same on every run; TearDown frees it.
    FixRandomSeed(7);
    const TextureSlot planks = m_r->LoadSubsetTexture("wood_planks.tga", nullptr, 0);
    const TextureSlot weathered = m_r->GetTexture("wood_planks_weathered.tga", false);
    std::set<TextureSlot> given;
    for (int i = 0; i < 40; ++i)
        given.insert(m_r->LoadSubsetTexture("wood_planks.tga", nullptr, 0));
    // The draws must have given both slots and no third one.
    EXPECT_EQ(given, (std::set<TextureSlot>{planks, weathered}));

    // With one substitute the texture asked for is always given.
    strTextureSubstitutes* list = m_r->FindTextureSubstitutes("wood_planks.dds");
    ASSERT_NE(list, nullptr);
    // The list is changed in place in the table, so the next requests already follow it.
    list->count = 1;
    std::snprintf(list->substitutes[0], SUBSTITUTE_NAME_CHARS, "%s", "wood_planks_weathered.dds");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(m_r->LoadSubsetTexture("wood_planks.tga", nullptr, 0), planks);

    g_Settings.LoadOneLevelTextureOnly = 1;
    // With this setting a subset gets the checker picture whatever name it asks for.
    EXPECT_STREQ(Entry(m_r->LoadSubsetTexture("apples.tga", nullptr, 0))->name, "checker.dds");
}

TEST_F(TextureTableTest, MaterialsBindTheirPictureNormalMapAndAnimationFrames)
{
    m_r->LoadDefaultTextures();
    ASSERT_NE(m_r->m_pWhiteTexture, nullptr);
    strTexture* water = Entry(m_r->LoadSubsetTexture("fx_water.tga", nullptr, 0));
    ASSERT_NE(water, nullptr);
    // Place 0 is the texture's own picture and 1 to 4 are its frames, in the order the animation
    // runs through them.
    gpu::ShaderResourceView* frames[5] = {water->pView};
    for (int i = 0; i < 4; ++i)
        frames[i + 1] = water->frames[i]->pView;

    // 0.1 s a frame against a frame time of 0.15 s: each picture shows for
    // two frames (the clock must exceed the frame time), 0, 1, 2, 3, 4, 0.
    Engine.m_FrameTime = 0.1f;
    // Each bind adds the frame time to the clock, and a step starts it from 0 again: 0.1 stays,
    // 0.2 exceeds 0.15 and moves on, 0.1 stays. The twelfth bind therefore ends on picture 1 with
    // the clock at 0, which the checks further down build on.
    const int expected[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 0, 0, 1};
    for (int i = 0; i < 12; ++i) {
        m_r->BindMaterial(water, m_ctx, true, true);
        EXPECT_EQ(MaterialViews[0], frames[expected[i]]) << i;
        EXPECT_EQ(MaterialViews[1], water->pNormalMap->pView) << i;
    }

    // "DrawTextures" 0: the white picture for the texture itself, the frames
    // keep their own.
    g_Settings.DrawTextures = 0;
    strTexture* planks = Entry(m_r->GetTexture("wood_planks.tga", true));
    m_r->BindMaterial(planks, m_ctx, false, true);
    EXPECT_EQ(MaterialViews[0], m_r->m_pWhiteTexture->pView);
    // Now 0.2 s exceeds the frame time at each bind, so each one moves on by a picture: from 1 to
    // 2 here, then 3, 4 and 0 in the loop below. Picture 0 is the texture itself, so it shows
    // white.
    Engine.m_FrameTime = 0.2f;
    m_r->BindMaterial(water, m_ctx, false, true);
    EXPECT_EQ(MaterialViews[0], frames[2]);
    for (int i = 0; i < 3; ++i)
        m_r->BindMaterial(water, m_ctx, false, true);
    EXPECT_EQ(MaterialViews[0], m_r->m_pWhiteTexture->pView);
    g_Settings.DrawTextures = 1;

    // Another subsystem's picture stands in for the file.
    gpu::ShaderResourceView* own = m_r->m_pWhiteTexture->pView;
    planks->pOverrideView = own;
    m_r->BindMaterial(planks, m_ctx, true, true);
    EXPECT_EQ(MaterialViews[0], own);
    // Only the picture is replaced; the normal map is still the texture's own.
    EXPECT_EQ(MaterialViews[1], planks->pNormalMap->pView);
    // The view belongs to the white texture, so the entry lets go of it before the release.
    planks->pOverrideView = nullptr;

    // Without a normal map the picture stands in for it, with a log line.
    strTexture* sand = Entry(m_r->GetTexture("ter_sand001.tga", true));
    m_r->BindMaterial(sand, m_ctx, true, true);
    EXPECT_EQ(MaterialViews[1], sand->pView);
    EXPECT_TRUE(Logged("ter_sand001.dds - brak normala!"));
    // Bound to the context too.
    m_r->BindMaterial(sand, m_ctx, true, false);
    // No check follows: the call only has to return when there is no texture.
    m_r->BindMaterial(nullptr, m_ctx, true, false);
}

TEST_F(TextureTableTest, SetTextureLogsAnEmptySlot)
{
    const TextureSlot slot = m_r->GetTexture("checker.tga", false);
    m_r->SetTexture(m_ctx, slot, 0);
    m_r->BindTextureEntry(Entry(slot), m_ctx, 1);
    // Binding a filled slot, by number or by entry, writes nothing to the log.
    EXPECT_EQ(GameFile("!console.txt"), "");
    // Slot 5 lies inside the table but is empty, while 5000 lies beyond its 2048 places; both are
    // answered with a log line.
    m_r->SetTexture(m_ctx, 5, 0);
    m_r->SetTexture(m_ctx, 5000, 0);
    EXPECT_TRUE(Logged("Cannot find texture 5"));
    EXPECT_TRUE(Logged("Cannot find texture 5000"));
}

TEST_F(TextureTableTest, DefaultsAndTerrainLayersLoadAndReleaseEmptiesTheTable)
{
    m_r->LoadDefaultTextures();
    ASSERT_NE(m_r->m_pWhiteTexture, nullptr);
    EXPECT_STREQ(m_r->m_pWhiteTexture->name, "bialy.dds");
    ASSERT_NE(m_r->m_pDirtTexture, nullptr);
    ASSERT_NE(m_r->m_pDirtTexture->pNormalMap, nullptr);
    EXPECT_STREQ(m_r->m_pDirtTexture->pNormalMap->name, "special_global_dirt_normal.dds");
    ASSERT_NE(m_r->m_hAmbient, nullptr);
    EXPECT_EQ(gpu::GetDesc(gpu::ViewTexture(m_r->m_hAmbient)).kind, gpu::TextureKind::Cube);
    const strTexture* ambient = m_r->FindTexture("sys_ambient.dds");
    ASSERT_NE(ambient, nullptr);
    EXPECT_TRUE(ambient->cube);
    // The cube's view is held by m_hAmbient alone; the entry stays in the table without one.
    EXPECT_EQ(ambient->pView, nullptr);

    // Five lines: the last two layers have no texture.
    WriteGameFile("scripts\\terrain\\test_fields.txt",
                  "ter_sand_grass002.tga 12\r\nter_rock001.tga 8.5\r\nter_sand001.tga 20\r\nter_sand002.tga\r\n"
                  "ter_stone001.tga 3\r\n");
    // The name picks the file under scripts\terrain, so it is set before the layers are loaded.
    m_r->SetTerrainName("test_fields");
    m_r->LoadTerrainLayers();
    // A reference, so the check after the release sees the emptied layers and not a copy.
    const strTerrainLayers& layers = m_r->m_TerrainLayers;
    ASSERT_NE(layers.pLayers[1], nullptr);
    EXPECT_STREQ(layers.pLayers[1]->name, "ter_rock001.dds");
    ASSERT_NE(layers.pLayers[1]->pNormalMap, nullptr);
    EXPECT_NE(layers.pLayers[1]->pParams, nullptr);
    EXPECT_FLOAT_EQ(layers.detailDensity[0], 12.0f);
    EXPECT_FLOAT_EQ(layers.detailDensity[1], 8.5f);
    // The fourth line gives no number, which reads as 0.
    EXPECT_FLOAT_EQ(layers.detailDensity[3], 0.0f);
    EXPECT_NE(layers.pLayers[4], nullptr);
    EXPECT_EQ(layers.pLayers[5], nullptr);
    EXPECT_EQ(layers.names[6][0], 0);

    // Something has to be bound first, or the null after the release would prove nothing.
    m_r->BindMaterial(m_r->m_pWhiteTexture, m_ctx, false, true);
    ASSERT_NE(MaterialViews[0], nullptr);
    m_r->ReleaseTextures();
    EXPECT_EQ(m_r->m_pTextures, nullptr);
    EXPECT_EQ(MaterialViews[0], nullptr);
    // Checks slot 0 too, which never holds a texture.
    for (uint32_t slot = 0; slot < MAX_TEXTURES; ++slot)
        ASSERT_EQ(m_r->TextureOfSlot(slot), nullptr) << slot;
    EXPECT_EQ(m_r->m_pWhiteTexture, nullptr);
    EXPECT_EQ(m_r->m_pDirtTexture, nullptr);
    EXPECT_EQ(m_r->m_hAmbient, nullptr);
    EXPECT_EQ(layers.pLayers[1], nullptr);
    EXPECT_EQ(m_r->FindTexture("bialy.tga"), nullptr);
    // The descriptions stay; slot 1 is given out again.
    EXPECT_NE(m_r->FindTextureDescription("bialy.dds"), nullptr);
    EXPECT_EQ(m_r->GetTexture("czarne.tga", false), 1u);
}

TEST_F(TextureTableTest, UsedTexturesAreCopiedWhenAsked)
{
    plat::CreateFolder("!textures");
    // The copy is made while the texture loads, so both the folder and the setting come before the
    // request.
    g_Settings.extractusedtextures = 1;
    m_r->GetTexture("soil_ploughed.tga", false);
    EXPECT_EQ(GameFile("!textures\\soil_ploughed.dds"), GameFile("textures\\soil_ploughed.dds"));
}

// The table's limit, without a device: 2047 textures fit, the 2048th does not.
TEST(TextureTableLimits, TheTableHoldsMaxTexturesLessOne)
{
    auto r = std::make_unique<ERenderer>();
    char name[32];
    // Slots are given out in order, so the number in each name is also its slot: t0005.dds has
    // slot 5.
    for (uint32_t i = 1; i < MAX_TEXTURES; ++i) {
        std::snprintf(name, sizeof(name), "t%04u.dds", i);
        const strTexture* t = r->LoadTexture(name, false, false);
        ASSERT_NE(t, nullptr) << i;
        ASSERT_EQ(t->slot, static_cast<int32_t>(i));
    }
    // Slots 1 to 2047.
    EXPECT_NE(r->FindTexture("t2047.dds"), nullptr);
    EXPECT_EQ(r->FindTexture("t2048.dds"), nullptr);
    // Clears what the loop logged, so the message checked below comes from the three refused
    // requests.
    plat::RemoveFile("!console.txt");
    // A full table refuses in two ways: the calls that return a slot give 0, the one that returns
    // an entry gives null.
    EXPECT_EQ(r->GetTexture("one_more.dds", false), 0u);
    EXPECT_EQ(r->LoadTexture("one_more.dds", false, false), nullptr);
    EXPECT_EQ(r->LoadSubsetTexture("one_more.dds", nullptr, 0), 0u);
    EXPECT_TRUE(Logged("MAX_TEXTURES hit!"));
    // Found by name still.
    EXPECT_EQ(r->GetTexture("t0005.tga", false), 5u);
    r->ReleaseTextures();
    // After a release the numbering starts over, so this name, slot 2 before, now gets 1.
    EXPECT_EQ(r->GetTexture("t0002.dds", false), 1u);
    r->ReleaseTextures();
    // This test has no fixture to tidy up after it. Engine is global, so an exit text left here
    // would fail the TearDown of a later test.
    TakeExitText();
    plat::RemoveFile("!error.txt");
}

} // namespace
