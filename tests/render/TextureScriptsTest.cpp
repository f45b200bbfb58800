// Texture names the game folder uses: every texture the texture scripts
// name exists (a script naming a missing texture loses the rest of its
// lines), no texture is described twice, the scripts keep their CR LF lines,
// and every texture a model names exists (a missing one ends the game).
#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> ScriptFiles()
{
    std::vector<std::string> files{"scripts\\textures.txt"};
    for (const plat::FolderEntry& e : plat::ListFolder("scripts\\textures", "*.txt"))
        if (!e.isFolder)
            files.push_back("scripts\\textures\\" + e.name);
    return files;
}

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
        EXPECT_TRUE(lf > 0 && text[lf - 1] == '\r') << gamePath << " line " << lines.size() + 1;
        lines.push_back(text.substr(start, lf - start - 1));
        start = lf + 1;
    }
    EXPECT_EQ(start, text.size()) << gamePath << ": the last line has no line end";
    return lines;
}

void FirstTwoWords(const std::string& line, std::string* keyword, std::string* value)
{
    std::istringstream words(line);
    *keyword = *value = "";
    words >> *keyword >> *value;
}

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
    static const std::set<std::string> files = [] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(plat::StartFolder()))
            if (entry.is_regular_file() && Lower(entry.path().extension().string()) == ".dds")
                found.insert(Lower(entry.path().filename().string()));
        return found;
    }();
    return files.count(Lower(name)) > 0;
}

TEST(TextureScripts, NameOnlyTexturesThatExist)
{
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
                EXPECT_TRUE(described.insert(value).second) << value << " is described twice";
            }
        }
    EXPECT_GE(textures, 20);
    EXPECT_TRUE(described.count("special_global_dirt.dds"));
    EXPECT_TRUE(described.count("fx_water.dds"));
}

TEST(TextureScripts, SubstitutesExist)
{
    int substitutes = 0;
    for (const std::string& line : Lines("scripts\\texture_substitutes.txt")) {
        std::string keyword, value;
        FirstTwoWords(line, &keyword, &value);
        if (keyword == "texture" || keyword == "substitute") {
            EXPECT_TRUE(TextureExists(value)) << line;
            substitutes += keyword == "substitute";
        }
    }
    EXPECT_GE(substitutes, 2);
}

TEST(TextureScripts, ModelsUseOnlyTexturesThatExist)
{
    // The texture table reads a name's file part, its ending replaced by ".dds".
    int names = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(plat::NativePath("models"))) {
        if (!entry.is_regular_file() || entry.path().extension() != ".x")
            continue;
        const std::string text = testsupport::ReadWholeFile(entry.path().string());
        for (size_t at = text.find("TextureFilename"); at != std::string::npos;
             at = text.find("TextureFilename", at + 1)) {
            const size_t open = text.find('"', at), close = text.find('"', open + 1);
            ASSERT_NE(close, std::string::npos) << entry.path();
            std::string name = text.substr(open + 1, close - open - 1);
            name = name.substr(name.find_last_of("\\/") + 1);
            ASSERT_GT(name.size(), 4u) << entry.path();
            name.replace(name.size() - 4, 4, ".dds");
            EXPECT_TRUE(TextureExists(name)) << entry.path() << ": " << name;
            ++names;
        }
    }
    EXPECT_GT(names, 0);
}

TEST(TextureScripts, TexturesTheEngineLoadsByNameExist)
{
    for (const char* name : {"bialy.dds", "czarne.dds", "checker.dds", "special_global_dirt.dds",
                             "special_global_dirt_normal.dds", "sys_ambient.dds", "palette_texture.dds",
                             "ter_sand_grass001.dds", "ter_sand_grass002.dds", "ter_sand001.dds", "ter_sand002.dds",
                             "ter_sand003.dds", "ter_rock001.dds", "ter_stone001.dds", "lang_en.dds"})
        EXPECT_TRUE(TextureExists(name)) << name;
}

} // namespace
