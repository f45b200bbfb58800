// The texture descriptions and scripts. First the game folder's own data:
// every texture the texture scripts name exists (a script naming a missing
// texture loses the rest of its lines), no texture is described twice, the
// scripts keep their CR LF lines, and every texture a model names exists (a
// missing one ends the game). Then the folder walk, the script grammar, the
// substitutes and the two reports, on the game folder and on small folders
// and scripts made for the purpose.
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/textures/TextureScan.h"
#include "render/textures/TextureScripts.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Game paths of the main script and of each .txt file directly in the scripts\textures folder.
// ListFolder's names carry no folder, so it is put back in front; a folder that happens to match
// the pattern is left out.
std::vector<std::string> ScriptFiles()
{
    std::vector<std::string> files{"scripts\\textures.txt"};
    for (const plat::FolderEntry& e : plat::ListFolder("scripts\\textures", "*.txt"))
        if (!e.isFolder)
            files.push_back("scripts\\textures\\" + e.name);
    return files;
}

// Takes a game path with backslashes. NativePath must turn it into the host's form before the file
// is opened.
std::string ReadScript(const std::string& gamePath)
{
    return testsupport::ReadWholeFile(plat::NativePath(gamePath.c_str()));
}

// The lines of a CR LF file, without their ends; fails the test on a bare LF.
std::vector<std::string> Lines(const std::string& gamePath)
{
    const std::string text = ReadScript(gamePath);
    EXPECT_FALSE(text.empty()) << gamePath;
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
        // The line number is the count of lines already stored plus one, so a failure names the
        // line as an editor would.
        EXPECT_TRUE(lf > 0 && text[lf - 1] == '\r') << gamePath << " line " << lines.size() + 1;
        // The length is one short of the LF, which drops the CR. For "a\r\nb\r\n" the first LF is
        // at 2, so one character from 0 gives "a"; the next is at 5, so one character from 3 gives
        // "b".
        lines.push_back(text.substr(start, lf - start - 1));
        start = lf + 1;
    }
    // `start` stands just past the last LF, so it equals the text's size only when nothing follows
    // that LF. The game's texture scripts need this, because their reader does not use an
    // unfinished last line.
    EXPECT_EQ(start, text.size()) << gamePath << ": the last line has no line end";
    return lines;
}

// Splits at blanks and tabs and drops any further words: "specular 1 32" gives "specular" and "1".
// Both outputs are cleared first, so a blank line gives two empty strings and not the words of the
// line before.
void FirstTwoWords(const std::string& line, std::string* keyword, std::string* value)
{
    std::istringstream words(line);
    *keyword = *value = "";
    words >> *keyword >> *value;
}

// Changes only A to Z; other bytes, such as accented letters, pass through unchanged whatever the
// locale.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Whether a ".dds" file of this name lies anywhere below the game folder, as
// the texture table looks for it (the name compared ignoring case).
bool TextureExists(const std::string& name)
{
    // The folder tree is walked once, on the first call, and the set is kept for the rest of the
    // run. Files that a test creates after that call are not found here.
    static const std::set<std::string> files = [] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(plat::StartFolder()))
            if (entry.is_regular_file() && Lower(entry.path().extension().string()) == ".dds")
                found.insert(Lower(entry.path().filename().string()));
        return found;
    }();
    return files.count(Lower(name)) > 0;
}

// Checks the keywords whose value is a texture file. Other lines, such as densities, switches and
// remarks, are passed over. A `texture` line opens a description, so those names must also be
// unique across all the scripts together, not just within one.
TEST(TextureScripts, NameOnlyTexturesThatExist)
{
    // A new script keyword that takes a texture name must be added here, or its names go
    // unchecked.
    const std::set<std::string> NAMES = {"texture", "normal", "detail", "environmental", "add_water",
                                         "animation_frame"};
    std::set<std::string> described;
    int textures = 0;
    for (const std::string& script : ScriptFiles())
        for (const std::string& line : Lines(script)) {
            std::string keyword, value;
            FirstTwoWords(line, &keyword, &value);
            if (!NAMES.count(keyword))
                continue;
            EXPECT_TRUE(TextureExists(value)) << script << ": " << line;
            if (keyword == "texture") {
                ++textures;
                // insert() reports false in `second` when the name is already in the set, which
                // makes the second description fail.
                EXPECT_TRUE(described.insert(value).second) << value << " is described twice";
            }
        }
    // Without a lower bound the test would pass when the loops met no `texture` line at all.
    EXPECT_GE(textures, 20);
    EXPECT_TRUE(described.count("special_global_dirt.dds"));
    EXPECT_TRUE(described.count("fx_water.dds"));
}

// Both sides of each substitution must exist: the texture that is replaced and the file offered
// for it. Lines() also holds this script to CR LF ends.
TEST(TextureScripts, SubstitutesExist)
{
    int substitutes = 0;
    for (const std::string& line : Lines("scripts\\texture_substitutes.txt")) {
        std::string keyword, value;
        FirstTwoWords(line, &keyword, &value);
        if (keyword == "texture" || keyword == "substitute") {
            EXPECT_TRUE(TextureExists(value)) << line;
            // The comparison counts as 1 or 0, so only `substitute` lines raise the total.
            substitutes += keyword == "substitute";
        }
    }
    EXPECT_GE(substitutes, 2);
}

// Searches each .x model as plain text for the word TextureFilename and takes the next quoted
// string as the name.
TEST(TextureScripts, ModelsUseOnlyTexturesThatExist)
{
    // The texture table reads a name's file part, its ending replaced by ".dds".
    int names = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(plat::NativePath("models"))) {
        if (!entry.is_regular_file() || entry.path().extension() != ".x")
            continue;
        // Other tests write deliberately broken models under models\test.
        if (entry.path().string().find("/models/test/") != std::string::npos)
            continue;
        const std::string text = testsupport::ReadWholeFile(entry.path().string());
        for (size_t at = text.find("TextureFilename"); at != std::string::npos;
             at = text.find("TextureFilename", at + 1)) {
            const size_t open = text.find('"', at), close = text.find('"', open + 1);
            // The name is cut out by the position of its closing quote, so without one the test
            // has to stop here.
            ASSERT_NE(close, std::string::npos) << entry.path();
            std::string name = text.substr(open + 1, close - open - 1);
            // Keeps what follows the last slash of either kind. With no slash, find_last_of gives
            // npos, and npos + 1 wraps to 0, so the whole name stays.
            name = name.substr(name.find_last_of("\\/") + 1);
            // The next line subtracts 4 from the size, which would wrap for a shorter name.
            ASSERT_GT(name.size(), 4u) << entry.path();
            // Assumes an ending of three letters and a dot: "wall.tga" has 8 characters, so the 4
            // from position 4 are replaced, giving "wall.dds".
            name.replace(name.size() - 4, 4, ".dds");
            EXPECT_TRUE(TextureExists(name)) << entry.path() << ": " << name;
            ++names;
        }
    }
    EXPECT_GT(names, 0);
}

// The list is kept by hand. A texture newly loaded by name in the engine is covered only once it
// is added here.
TEST(TextureScripts, TexturesTheEngineLoadsByNameExist)
{
    for (const char* name : {"bialy.dds", "czarne.dds", "checker.dds", "special_global_dirt.dds",
                             "special_global_dirt_normal.dds", "sys_ambient.dds", "palette_texture.dds",
                             "ter_sand_grass001.dds", "ter_sand_grass002.dds", "ter_sand001.dds", "ter_sand002.dds",
                             "ter_sand003.dds", "ter_rock001.dds", "ter_stone001.dds", "lang_en.dds"})
        EXPECT_TRUE(TextureExists(name)) << name;
}

// ---- The folder walk, the scripts, the substitutes and the reports --------------------

std::string GameFile(const std::string& gamePath) { return ReadScript(gamePath); }

// Creates the parent folders first, so tests can name paths that do not exist yet. Many callers
// pass no bytes, because the folder walk needs only the file's name. An existing file is replaced.
void WriteGameFile(const std::string& gamePath, const std::string& bytes)
{
    const std::string native = plat::NativePath(gamePath.c_str());
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    testsupport::WriteWholeFile(native, bytes);
}

std::string ConsoleLog() { return GameFile("!console.txt"); }

// Has to run before the step whose messages a test examines, otherwise lines from earlier tests
// would be taken for its own.
void ClearLogs()
{
    plat::RemoveFile("!console.txt");
    plat::RemoveFile("!error.txt");
}

using testsupport::Logged;

// The engine's quit request, read and withdrawn.
std::string TakeExitText()
{
    // Yields the text only when both flags are set, and an empty string otherwise.
    const std::string text = Engine.m_bQuit && Engine.m_bExitText ? Engine.m_ExitText : "";
    // Both flags are cleared so that an expected quit in one test does not show up in the next
    // one.
    Engine.m_bQuit = 0;
    Engine.m_bExitText = 0;
    return text;
}

// A game file put back as it was when the test ends.
class SavedFile {
public:
    // Reads the file's bytes at once, so the object must be created before the test overwrites the
    // file.
    explicit SavedFile(std::string gamePath) : m_Path(std::move(gamePath)), m_Bytes(GameFile(m_Path)) {}
    // Runs on every return from the test, including the early one of a failed ASSERT, so the
    // game's own file comes back then too.
    ~SavedFile() { WriteGameFile(m_Path, m_Bytes); }
    // A copy would write the file a second time when it was destroyed.
    SavedFile(const SavedFile&) = delete;
    SavedFile& operator=(const SavedFile&) = delete;

private:
    // Must stay declared before m_Bytes. Members are initialised in this order, and the bytes are
    // read through m_Path.
    std::string m_Path;
    std::string m_Bytes;
};

// Gives each caller a renderer of its own that has walked just the one folder. Scripts are not
// read here, so the descriptions start out undefined.
std::unique_ptr<ERenderer> ScannedRenderer(const char* folder)
{
    auto renderer = std::make_unique<ERenderer>();
    renderer->ScanTextureFolder(folder);
    return renderer;
}

TEST(TextureDescriptions, EverySampleTextureIsDescribedAndTheScriptsGiveTheirAttributes)
{
    ClearLogs();
    auto r = ScannedRenderer(".");
    r->ReadTextureScripts();
    r->ShareTextureDescriptions();
    EXPECT_EQ(TakeExitText(), "");

    const std::vector<plat::FolderEntry> files = plat::ListFolder("textures", "*.dds");
    // Guards the loop below, which would pass without checking anything if the listing came back
    // empty.
    EXPECT_GE(files.size(), 49u);
    for (const plat::FolderEntry& f : files) {
        const strTextureDesc* d = r->FindTextureDescription(f.name.c_str());
        ASSERT_NE(d, nullptr) << f.name;
        // The path starts with the folder given to the walk, here ".", so the result is
        // ".\textures\" and the file name.
        EXPECT_EQ(std::string(d->path), ".\\textures\\" + f.name);
        EXPECT_EQ(std::string(d->fileName), f.name);
    }
    // No script names a missing texture or one described elsewhere.
    EXPECT_EQ(ConsoleLog().find("tekstury nie ma"), std::string::npos) << ConsoleLog();
    // The console text for a second entry of the same texture; the one above it reports an entry
    // whose texture is missing.
    EXPECT_EQ(ConsoleLog().find("Kolejny wpis"), std::string::npos) << ConsoleLog();

    // A ".tga" name finds the ".dds" description of the same name.
    const strTextureDesc* planks = r->FindTextureDescription("wood_planks.tga");
    ASSERT_NE(planks, nullptr);
    EXPECT_TRUE(planks->defined);
    EXPECT_TRUE(planks->specular);
    EXPECT_FLOAT_EQ(planks->specularPower, 16.0f);
    EXPECT_STREQ(planks->normal, "wood_planks_normal.dds");

    // Asked for in capitals to show that the lookup ignores case.
    const strTextureDesc* water = r->FindTextureDescription("FX_WATER.dds");
    ASSERT_NE(water, nullptr);
    // Asserted, not just expected, because the next line reads the fourth frame.
    ASSERT_EQ(water->frameCount, 4);
    EXPECT_STREQ(water->pAnimationFrames->names[3], "fx_water_frame04.dds");
    EXPECT_FLOAT_EQ(water->animationSpeed, 0.15f);
    EXPECT_TRUE(water->translucent);
    EXPECT_FLOAT_EQ(water->specularPower, 48.0f);

    const strTextureDesc* leaves = r->FindTextureDescription("hedge_leaves.dds");
    ASSERT_NE(leaves, nullptr);
    EXPECT_TRUE(leaves->transparent && leaves->twoSided);
    EXPECT_FLOAT_EQ(r->FindTextureDescription("soil_ploughed.dds")->normalDensity, 1.5f);

    // Described by a script of the folder (terrain.txt) with the defaults.
    const strTextureDesc* sand = r->FindTextureDescription("ter_sand002.dds");
    ASSERT_NE(sand, nullptr);
    EXPECT_TRUE(sand->defined);
    EXPECT_FLOAT_EQ(sand->detailDensity, 16.0f);
    EXPECT_FLOAT_EQ(sand->specularPower, 24.0f);
    EXPECT_FLOAT_EQ(sand->addWaterHeight, 1.0f);
    EXPECT_FLOAT_EQ(sand->addWaterDensity, 1.0f);
    EXPECT_FLOAT_EQ(sand->normalDensity, 1.0f);
    EXPECT_FLOAT_EQ(sand->animationSpeed, 1.0f);
    EXPECT_FLOAT_EQ(sand->appearDistance, 0.0f);
    EXPECT_FALSE(sand->specular);
    // The walk alone creates this description. `defined` stays false because no script has a
    // `texture` line for it.
    EXPECT_FALSE(r->FindTextureDescription("checker_normal.dds")->defined);
    EXPECT_EQ(r->FindTextureDescription("abc"), nullptr);
}

// Of the six files only roof.dds and Wall.DDS should be registered. The others fail by ending
// (readme.txt), by a leading dot in the file or folder name, or by lying beside the walked folder.
TEST(TextureDescriptions, TheWalkRegistersDdsFilesBelowTheFolderOnly)
{
    for (const char* file : {"scan_tests\\walk\\roof.dds", "scan_tests\\walk\\deep\\deeper\\Wall.DDS",
                             "scan_tests\\walk\\readme.txt", "scan_tests\\walk\\.hidden.dds",
                             "scan_tests\\walk\\.git\\inside.dds", "scan_tests\\outside.dds"})
        WriteGameFile(file, "");
    // A link to a folder outside is not followed.
    std::error_code ec;
    // Removes the link a previous run may have left, since creating it again would fail. An error
    // here does not matter: the next call sets `ec` anew.
    std::filesystem::remove(plat::NativePath("scan_tests\\walk") + "/link", ec);
    // The link leads to the parent of the walked folder. Following it would register outside.dds
    // and then lead back into the walk itself.
    std::filesystem::create_directory_symlink(plat::NativePath("scan_tests"),
                                              plat::NativePath("scan_tests\\walk") + "/link", ec);
    ASSERT_FALSE(ec) << ec.message();

    auto r = ScannedRenderer("scan_tests\\walk");
    EXPECT_EQ(TakeExitText(), "");
    int count = 0;
    // Counts the whole list, so an unexpected extra file fails the test even when no check below
    // names it.
    for (const strTextureDesc* d = r->m_pTextureDescs; d; d = d->next)
        ++count;
    EXPECT_EQ(count, 2);
    ASSERT_NE(r->FindTextureDescription("wall.dds"), nullptr);
    // The path keeps the case found on disk, although the lookup by "wall.dds" ignores it.
    EXPECT_STREQ(r->FindTextureDescription("wall.dds")->path, "scan_tests\\walk\\deep\\deeper\\Wall.DDS");
    EXPECT_STREQ(r->FindTextureDescription("wall.dds")->baseName, "Wall");
    EXPECT_NE(r->FindTextureDescription("roof.tga"), nullptr);
    EXPECT_EQ(r->FindTextureDescription("outside.dds"), nullptr);
    EXPECT_EQ(r->FindTextureDescription("inside.dds"), nullptr);

    // Folders longer than 768 characters are not walked.
    r->ScanTextureFolder(std::string(769, 'a').c_str());
    r->ScanTextureFolder("");
    r->ScanTextureFolder(nullptr);
}

// The "+" in old+barn.dds makes the name invalid. The quit text and the error log must both give
// its full path, and the file gets no description, while good_barn.dds in the same tree is still
// registered.
TEST(TextureDescriptions, ATextureFileWithAWrongNameEndsTheGame)
{
    WriteGameFile("scan_tests\\wrong\\sub\\old+barn.dds", "");
    WriteGameFile("scan_tests\\wrong\\good_barn.dds", "");
    ClearLogs();
    auto r = ScannedRenderer("scan_tests\\wrong");
    // TakeExitText also withdraws the quit request, which would otherwise stay set for the tests
    // that follow.
    EXPECT_EQ(TakeExitText(), "Wrong texture name: scan_tests\\wrong\\sub\\old+barn.dds");
    EXPECT_EQ(GameFile("!error.txt"), "scan_tests\\wrong\\sub\\old+barn.dds\n");
    EXPECT_EQ(r->FindTextureDescription("old+barn.dds"), nullptr);
    EXPECT_NE(r->FindTextureDescription("good_barn.dds"), nullptr);
    // Later walks of the game folder in this run must not meet it.
    testsupport::RemoveTree(plat::NativePath("scan_tests\\wrong"));
}

// ---- Script grammar ----

class TextureScriptGrammar : public ::testing::Test {
protected:
    // Runs before each test of the group, giving it a fresh renderer that knows exactly roof, wall
    // and gate, all undefined. The logs are cleared after the walk, so what they hold later comes
    // from reading scripts.
    void SetUp() override
    {
        for (const char* file : {"scan_tests\\grammar\\roof.dds", "scan_tests\\grammar\\wall.dds",
                                 "scan_tests\\grammar\\gate.dds"})
            WriteGameFile(file, "");
        m_r = ScannedRenderer("scan_tests\\grammar");
        ClearLogs();
    }

    // Writes the script (lines as given, CR LF between them) and reads it.
    void Read(const std::string& name, const std::string& text)
    {
        const std::string path = "script_tests\\" + name;
        WriteGameFile(path, text);
        m_r->ReadTextureScript(path.c_str());
    }

    // Dereferences the result of the lookup directly, so the name must be one that SetUp
    // registered.
    const strTextureDesc& Desc(const char* name) { return *m_r->FindTextureDescription(name); }

    std::unique_ptr<ERenderer> m_r;
};

TEST_F(TextureScriptGrammar, KeywordsSetTheirFieldsAndTheLastLineNeedsALineEnd)
{
    // Each attribute line applies to the last `texture` line above it, so the script fills roof
    // first and then wall. The do_not_render line ends in a bare LF on purpose: it and the line
    // after it must both still be read.
    Read("a.txt",
         "transparent\r\n"                        // before any texture line: skipped
         "texture roof.dds\r\n"
         "NORMAL\troof_n.dds\r\n"                  // any case; a tab reads as a blank
         "detail  roof_detail.dds  \r\n"
         "detail_density 4.5\r\n"
         "detail_as_normal\r\n"
         "environmental sys_ambient.dds\r\n"
         "add_water puddle.dds\r\n"
         "add_water_height 2\r\n"
         "add_water_density 3\r\n"
         "normal_density 0.25\r\n"
         "appear_distance 120\r\n"
         "ray_of_light\r\n"
         "bdisplace\r\n"
         "fully_bright_in_normal_mask\r\n"
         "2_sided\r\n"
         "additive\r\n"
         "specular_in_detail_mask\r\n"
         "do_not_render\n"
         "do_not_cast_shadow\r\n"
         "shiny 5\r\n"                             // no keyword: skipped
         "specular 1 32\r\n"
         "texture wall.tga\r\n"
         "2sided\r\n"
         "add_water_param 7\r\n"
         "specular 32\r\n"
         "translucent\r\n"
         "transparent");                           // no line end: not used
    const strTextureDesc& roof = Desc("roof.dds");
    EXPECT_TRUE(roof.defined);
    EXPECT_STREQ(roof.normal, "roof_n.dds");
    EXPECT_STREQ(roof.detail, "roof_detail.dds");
    EXPECT_FLOAT_EQ(roof.detailDensity, 4.5f);
    EXPECT_TRUE(roof.detailAsNormal);
    EXPECT_STREQ(roof.environmental, "sys_ambient.dds");
    EXPECT_STREQ(roof.addWater, "puddle.dds");
    EXPECT_FLOAT_EQ(roof.addWaterHeight, 2.0f);
    EXPECT_FLOAT_EQ(roof.addWaterDensity, 3.0f);
    EXPECT_FLOAT_EQ(roof.normalDensity, 0.25f);
    EXPECT_FLOAT_EQ(roof.appearDistance, 120.0f);
    EXPECT_TRUE(roof.rayOfLight && roof.bdisplace && roof.fullyBrightInNormalMask && roof.twoSided &&
                roof.additive && roof.specularInDetailMask && roof.doNotRender && roof.doNotCastShadow);
    // The only `transparent` lines stand before the first texture and after wall's, so neither may
    // reach roof.
    EXPECT_FALSE(roof.transparent);
    EXPECT_TRUE(roof.specular);
    // With two values, "specular 1 32", the first is the switch and the second the power.
    EXPECT_FLOAT_EQ(roof.specularPower, 32.0f);

    const strTextureDesc& wall = Desc("wall.dds");
    EXPECT_TRUE(wall.defined && wall.twoSided && wall.translucent);
    // add_water_param sets the same field as add_water_height. The entry was opened as wall.tga,
    // yet it fills the description of wall.dds.
    EXPECT_FLOAT_EQ(wall.addWaterHeight, 7.0f);
    // One value after "specular": on, the power stays.
    EXPECT_TRUE(wall.specular);
    EXPECT_FLOAT_EQ(wall.specularPower, 24.0f);
    EXPECT_FALSE(wall.transparent);
    EXPECT_FALSE(Desc("gate.dds").defined);
    // Skipped lines, an unknown keyword and the unfinished last line leave no message in the
    // console log.
    EXPECT_EQ(ConsoleLog(), "");
}

// The second script adds to roof, then names barn.dds, which the walk never saw. From there on
// nothing in that file counts, not even the entry for wall, which does exist.
TEST_F(TextureScriptGrammar, AMissingTextureStopsTheScriptAndASecondEntryMerges)
{
    Read("first.txt", "texture roof.dds\r\ntransparent\r\nspecular 1 10\r\n");
    Read("second.txt",
         "texture roof.dds\r\n"
         "additive\r\n"
         "texture barn.dds\r\n"
         "translucent\r\n"
         "texture wall.dds\r\n"
         "transparent\r\n");
    EXPECT_TRUE(Logged("roof.dds - Kolejny wpis (script_tests\\second.txt)")) << ConsoleLog();
    EXPECT_TRUE(Logged("barn.dds - tekstury nie ma, a jest opis!")) << ConsoleLog();
    const strTextureDesc& roof = Desc("roof.dds");
    EXPECT_TRUE(roof.transparent && roof.additive && roof.specular);
    // Set by the first script and not mentioned by the second: a repeated entry keeps earlier
    // values and does not go back to the defaults.
    EXPECT_FLOAT_EQ(roof.specularPower, 10.0f);
    // The `translucent` line under the missing barn.dds must not fall to roof, the last texture
    // that was found.
    EXPECT_FALSE(roof.translucent);
    EXPECT_FALSE(Desc("wall.dds").defined);
    EXPECT_FALSE(Desc("wall.dds").transparent);
}

TEST_F(TextureScriptGrammar, LongNamesAreCutAndFramesBeyondTheTableIgnored)
{
    std::string script = "texture gate.dds\r\n";
    // Names one frame more than the table takes. The lines after the loop show that reading goes
    // on normally once it is full.
    for (int i = 1; i <= 128; ++i)
        script += "animation_frame frame" + std::to_string(i) + ".dds\r\n";
    script += "normal gate_normal.dds\r\n";
    script += "animation_speed 0.5\r\n";
    // 256 characters fill a line; the rest of the physical line is the next one.
    script += "// " + std::string(253, '-') + "transparent\r\n";
    Read("long.txt", script);

    const strTextureDesc& gate = Desc("gate.dds");
    // Frame 127 is at index 126 and slot 127 stays empty, so the 128th name was dropped and did
    // not overwrite anything.
    ASSERT_EQ(gate.frameCount, MAX_DESC_ANIMATION_FRAMES);
    EXPECT_STREQ(gate.pAnimationFrames->names[126], "frame127.dds");
    EXPECT_EQ(gate.pAnimationFrames->names[127][0], 0);
    EXPECT_STREQ(gate.normal, "gate_normal.dds");
    EXPECT_FLOAT_EQ(gate.animationSpeed, 0.5f);
    // Proves the split of the long line: the only `transparent` in this script is the tail behind
    // the dashes.
    EXPECT_TRUE(gate.transparent);

    // Names longer than their fields are cut to fit; a cut frame still counts.
    // A 300-character name runs past the 256-character line: the line holds
    // its first 249 characters, and the rest is a line of its own, skipped.
    const std::string name300 = std::string(150, 'a') + std::string(150, 'b');
    Read("cut.txt", "texture roof.dds\r\n"
                    "detail " + name300 + "\r\n"
                    "animation_frame " + std::string(200, 'f') + "\r\n"
                    "animation_frame roof_2.dds\r\n");
    const strTextureDesc& roof = Desc("roof.dds");
    // The 7 is the length of "detail " with its blank: 256 - 7 leaves the 249 characters of the
    // name that fit on the line.
    EXPECT_EQ(std::string(roof.detail), name300.substr(0, TEXTURE_SCRIPT_LINE_CHARS - 7));
    ASSERT_EQ(roof.frameCount, 2);
    // One character fewer than the field's size, which leaves room for the closing zero.
    EXPECT_EQ(std::string(roof.pAnimationFrames->names[0]), std::string(ANIMATION_FRAME_CHARS - 1, 'f'));
    EXPECT_STREQ(roof.pAnimationFrames->names[1], "roof_2.dds");
    EXPECT_EQ(ConsoleLog().find("refused"), std::string::npos) << ConsoleLog();
}

// Builds one script that meets each limit of the substitutes reader, then checks the entries by
// lookup and finally the links of the list. Unlike the texture scripts, this one may end without a
// line end, and its names need not belong to existing textures.
TEST_F(TextureScriptGrammar, SubstitutesAreReadWithTheirLimits)
{
    const std::string long70 = std::string(70, 'x');
    const std::string long100 = std::string(100, 's');
    std::string script = "substitute orphan.dds\r\n"           // before any texture: ignored
                         "texture roof.dds\r\n"
                         "substitute roof_b.dds\r\n"
                         "texture " + long70 + ".dds\r\n"      // its name cut to 63: the list still starts
                         "substitute " + long100 + "\r\n"      // cut to 63
                         "TEXTURE Wall.tga\r\n";
    for (int i = 1; i <= 32; ++i)                              // the 32nd is ignored
        script += "substitute wall_" + std::to_string(i) + ".dds\r\n";
    script += "texture gate.dds\r\nsubstitute\tgate_b.dds";    // the last line counts without a line end
    // Must come before the next line, which overwrites the game's own script; the destructor puts
    // it back when the test ends.
    const SavedFile saved("scripts\\texture_substitutes.txt");
    WriteGameFile("scripts\\texture_substitutes.txt", script);
    // The links checked at the end need a list that holds only the entries of this script, so it
    // is emptied before reading.
    m_r->FreeTextureSubstitutes();
    m_r->ReadTextureSubstitutes();

    // Entries are stored without their ending, so "roof.tga" finds the one written as roof.dds.
    const strTextureSubstitutes* roof = m_r->FindTextureSubstitutes("roof.tga");
    ASSERT_NE(roof, nullptr);
    EXPECT_STREQ(roof->name, "roof");
    ASSERT_EQ(roof->count, 1);
    // Also shows that the `substitute` line before the first `texture` was dropped: orphan.dds is
    // not in roof's list.
    EXPECT_STREQ(roof->substitutes[0], "roof_b.dds");

    // New entries go to the front, so the one before roof is the one read right after it. The cut
    // name is reached through this link and not by a lookup.
    const strTextureSubstitutes* cut = roof->prev;
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::string(cut->name), long70.substr(0, SUBSTITUTE_NAME_CHARS - 1));
    ASSERT_EQ(cut->count, 1);
    EXPECT_EQ(std::string(cut->substitutes[0]), long100.substr(0, SUBSTITUTE_NAME_CHARS - 1));

    const strTextureSubstitutes* wall = m_r->FindTextureSubstitutes("wall.dds");
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(wall->count, MAX_TEXTURE_SUBSTITUTES);
    // Index 30 holds the 31st name and slot 31 stays empty, although the script gave 32.
    EXPECT_STREQ(wall->substitutes[30], "wall_31.dds");
    EXPECT_EQ(wall->substitutes[31][0], 0);

    const strTextureSubstitutes* gate = m_r->FindTextureSubstitutes("gate.dds");
    ASSERT_NE(gate, nullptr);
    ASSERT_EQ(gate->count, 1);
    EXPECT_STREQ(gate->substitutes[0], "gate_b.dds");
    // The start of a stored name is not enough for a match; "gat" must not find "gate".
    EXPECT_EQ(m_r->FindTextureSubstitutes("gat"), nullptr);

    // Newest first: gate, wall, the cut name, roof.
    EXPECT_EQ(m_r->m_pSubstitutes, gate);
    EXPECT_EQ(gate->next, wall);
    EXPECT_EQ(wall->next, cut);
    EXPECT_EQ(cut->next, roof);
    EXPECT_EQ(roof->next, nullptr);
    EXPECT_EQ(ConsoleLog().find("refused"), std::string::npos) << ConsoleLog();
}

// ---- Reports ----

TEST(TextureReports, WrittenWhenTheirSwitchesAreOn)
{
    WriteGameFile("scan_tests\\double\\a\\wall.dds", "");
    WriteGameFile("scan_tests\\double\\b\\Wall.dds", "");
    WriteGameFile("scan_tests\\double\\b\\roof.dds", "");
    auto r = ScannedRenderer("scan_tests\\double");
    WriteGameFile("script_tests\\double.txt", "texture roof.dds\r\n");
    r->ReadTextureScript("script_tests\\double.txt");
    // The file the walk found later is the one used.
    EXPECT_STREQ(r->FindTextureDescription("wall.dds")->path, "scan_tests\\double\\b\\Wall.dds");

    // Reports left by an earlier run would make the checks for missing files fail.
    plat::RemoveFile("UndefinedTextures.txt");
    plat::RemoveFile("DoubleTextures.txt");
    // First called with the switches still off, so it must write neither file. This relies on no
    // earlier test having left them on.
    r->UpdateTextureReports();
    EXPECT_FALSE(plat::FileExists("UndefinedTextures.txt"));
    EXPECT_FALSE(plat::FileExists("DoubleTextures.txt"));

    g_Settings.RaportUndefinedTextures = 1;
    g_Settings.RaportDoubleTextures = 1;
    r->UpdateTextureReports();
    // The call clears both switches, so setting one asks for a single report and not for a new one
    // on each update.
    EXPECT_EQ(g_Settings.RaportUndefinedTextures, 0);
    EXPECT_EQ(g_Settings.RaportDoubleTextures, 0);
    // Newest first: b\Wall, b\roof, a\wall.
    EXPECT_EQ(GameFile("UndefinedTextures.txt"),
              "Textures not defined in scripts:\n \nscan_tests\\double\\b\\Wall.dds\nscan_tests\\double\\a\\wall.dds\n");
    // Each group has a numbered heading, counted from 0, with its files below it. roof exists once
    // and so forms no group.
    EXPECT_EQ(GameFile("DoubleTextures.txt"), "Duplicated textures:\n \n \n0: Found duplicated texture:\n"
                                              "scan_tests\\double\\b\\Wall.dds\nscan_tests\\double\\a\\wall.dds\n");
}

TEST(TextureReports, TheGameFolderReportsItsUndefinedTextures)
{
    auto r = ScannedRenderer(".");
    // The scripts must be read before the report; otherwise each texture would still be undefined
    // and wood_planks.dds would be listed too.
    r->ReadTextureScripts();
    r->ReportUndefinedTextures();
    const std::string report = GameFile("UndefinedTextures.txt");
    // rfind with position 0 can match only at the very start, so this tests that the report begins
    // with the heading.
    EXPECT_EQ(report.rfind("Textures not defined in scripts:\n \n", 0), 0u);
    // The line end in the search text makes it match up to the end of a report line, so a longer
    // file name cannot pass for this one.
    EXPECT_NE(report.find(".\\textures\\checker_normal.dds\n"), std::string::npos);
    EXPECT_NE(report.find(".\\textures\\fx_water_frame01.dds\n"), std::string::npos);
    EXPECT_EQ(report.find(".\\textures\\wood_planks.dds\n"), std::string::npos);
    EXPECT_EQ(report.find(".\\textures\\ter_sand003.dds\n"), std::string::npos);
}

} // namespace
