// The sample effects of the assembled game folder, read as text: every
// effect the game's code and the sample worlds spawn by name has its file in
// "afx", and so has every sub-effect a file names; the files keep CR LF line
// ends and their key counts ahead of the keys they govern; every texture and
// model they name exists, and no sprite texture serves both added and blended
// sprites; both blood-drop lists name textures that exist; the farm yard has
// smoke on the house's chimney and a fire in view of the start point, with
// the fire's crackle.
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The reader keeps 256 definitions and reads 256 characters a line.
constexpr size_t MAX_FXCACHE = 256;
constexpr size_t MAX_LINE = 255;
constexpr int MAX_KEYS = 8;
constexpr int MAX_FILES = 7;
constexpr int MAX_SUB_EFFECTS = 8;
constexpr size_t BLOOD_DROP_NAME = 63;
constexpr int BLOOD_DROPS_PER_LIST = 2;
constexpr double PI = 3.14159265358979;

// Every effect the game's code spawns by name: the work effects the player
// makes at world entry, the exhaust, the hedge, the loader's dung, the crash
// test camera's, and the effects of the machines, rain, info points, lamps
// and the tree planter.
const char* const CODE_EFFECTS[] = {
    "afx_plusk", "belowanie", "dymek_rura", "e_belowanie", "afx_koszenie", "e_oranie", "e_siano",
    "fx_plusk_poziom", "fx_water_ripple", "fx_water_ripple_small", "oranie", "siano", "wysyp", "wysyp_klosy",
    "wysyp_siano", "afx_fertilizer", "afx_hedge", "wsyp_dung", "wysyp_dung", "afx_info", "wysyp_potatoes",
    "wysyp_beets", "afx_manure", "afx_koszenie_corn", "afx_koszenie_rape", "afx_koszenie_beets", "afx_spray",
    "afx_mower", "zwir", "afx_treeplant_near", "afx_treeplant_far", "afx_wheel_front", "afx_wheel_rear",
    "afx_wheel_front_field", "afx_wheel_rear_field", "afx_lamp_glow", "afx_blink", "e_ogien"};

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool KeyIs(const std::string& word, const char* key) { return Lower(word) == Lower(key); }

std::string Game() { return testsupport::AssembledGameFolder(); }

// A game path ("afx\a.afx") in the assembled folder.
fs::path GamePath(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return fs::path(Game()) / path;
}

// The text's lines without their ends; *crlf is cleared when a line ends in
// a bare line feed or the text does not end with one.
std::vector<std::string> Lines(const std::string& text, bool* crlf)
{
    std::vector<std::string> lines;
    *crlf = !text.empty() && text.back() == '\n';
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.empty() || line.back() != '\r')
            *crlf = false;
        else
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> Words(const std::string& line)
{
    std::string spaced = line;
    for (char& c : spaced)
        if (c == '\t')
            c = ' ';
    std::istringstream in(spaced);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// What the rest of the line after the first word holds, leading blanks off.
std::string Rest(const std::string& line)
{
    size_t p = line.find_first_not_of(" \t");
    p = line.find_first_of(" \t", p);
    if (p == std::string::npos)
        return "";
    p = line.find_first_not_of(" \t", p);
    std::string rest = p == std::string::npos ? "" : line.substr(p);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.pop_back();
    return rest;
}

// One effect file as the lines that matter here.
struct strAfx {
    std::string name;   // file name without ".afx", lower case
    std::string text;
    std::vector<std::string> lines;
    bool crlf = false;
    std::string type;   // the "Type" word, lower case; empty for an emitter
    std::vector<std::string> files;
    std::string distortion;
    bool additive = false;
    std::vector<std::string> subEffects;   // "After" and "Every" names
    std::set<std::string> keys;            // lower case
};

std::map<std::string, strAfx> ReadAfxFolder()
{
    std::map<std::string, strAfx> all;
    const fs::path folder = GamePath("afx");
    if (!fs::is_directory(folder))
        return all;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        if (file.empty() || file[0] == '.' || !entry.is_regular_file() || file.size() <= 4 ||
            Lower(file.substr(file.size() - 4)) != ".afx")
            continue;
        strAfx afx;
        afx.name = Lower(file.substr(0, file.size() - 4));
        afx.text = testsupport::ReadWholeFile(entry.path().string());
        afx.lines = Lines(afx.text, &afx.crlf);
        for (const std::string& line : afx.lines) {
            const std::vector<std::string> w = Words(line);
            if (w.empty())
                continue;
            const std::string key = Lower(w[0]);
            afx.keys.insert(key);
            if (key == "type" && w.size() > 1)
                afx.type = Lower(w[1]);
            else if (key == "filename")
                afx.files.push_back(Rest(line));
            else if (key == "distortionnormal")
                afx.distortion = Rest(line);
            else if (key == "additive" && w.size() > 1)
                afx.additive = Lower(w[1]) == "true";
            else if ((key == "after" || key == "every") && w.size() > 2)
                afx.subEffects.push_back(Lower(w[2]));
        }
        all[afx.name] = afx;
    }
    return all;
}

// Every ".dds" of the game folder by its lower-case base name (the renderer
// finds textures by name anywhere below the folder).
std::set<std::string> TextureNames()
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Game()))
        if (entry.is_regular_file() && Lower(entry.path().extension().string()) == ".dds")
            names.insert(Lower(entry.path().filename().string()));
    return names;
}

bool TextureExists(const std::set<std::string>& textures, std::string name)
{
    const size_t slash = name.find_last_of('\\');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    name = Lower(name);
    if (name.size() > 4 && name[name.size() - 4] == '.')
        name = name.substr(0, name.size() - 4);
    return textures.count(name + ".dds") != 0;
}

// The objects of a world file: each "mesh" line starts one; the lines that
// follow give its values (first word, rest of the line).
struct strWorldObject {
    std::string mesh;
    std::map<std::string, std::string> values;
};

std::vector<strWorldObject> WorldObjects(const std::vector<std::string>& lines)
{
    std::vector<strWorldObject> objects;
    for (const std::string& line : lines) {
        const std::vector<std::string> w = Words(line);
        if (w.empty() || w[0].rfind("//", 0) == 0)
            continue;
        if (KeyIs(w[0], "mesh")) {
            objects.push_back({Rest(line), {}});
            continue;
        }
        if (!objects.empty() && !objects.back().values.count(Lower(w[0])))
            objects.back().values[Lower(w[0])] = Rest(line);
    }
    return objects;
}

const strWorldObject* NamedObject(const std::vector<strWorldObject>& objects, const char* name)
{
    for (const strWorldObject& o : objects) {
        auto it = o.values.find("name");
        if (it != o.values.end() && it->second == name)
            return &o;
    }
    return nullptr;
}

double Value(const strWorldObject& o, const char* key, int word = 0)
{
    auto it = o.values.find(key);
    if (it == o.values.end())
        return 0.0;
    const std::vector<std::string> w = Words(it->second);
    return word < static_cast<int>(w.size()) ? std::atof(w[word].c_str()) : 0.0;
}

std::vector<fs::path> WorldFiles()
{
    std::vector<fs::path> worlds;
    for (const fs::directory_entry& entry : fs::directory_iterator(GamePath("worlds")))
        if (entry.is_regular_file() && Lower(entry.path().extension().string()) == ".w")
            worlds.push_back(entry.path());
    return worlds;
}

TEST(SampleEffects, EveryEffectNamedByTheCodeTheWorldsAndTheFilesHasItsFile)
{
    const std::map<std::string, strAfx> afx = ReadAfxFolder();
    ASSERT_FALSE(afx.empty()) << "no afx folder in " << Game();
    EXPECT_LE(afx.size(), MAX_FXCACHE) << "files beyond the cache are not read";

    for (const char* name : CODE_EFFECTS)
        EXPECT_TRUE(afx.count(Lower(name))) << "afx\\" << name << ".afx is missing";

    // "set_fx" lines of objects and "action_default_set_fx" lines of actions.
    int worldEffects = 0;
    for (const fs::path& world : WorldFiles()) {
        bool crlf = false;
        for (const std::string& line : Lines(testsupport::ReadWholeFile(world.string()), &crlf)) {
            const std::vector<std::string> w = Words(line);
            if (w.size() < 2 || !(KeyIs(w[0], "set_fx") || KeyIs(w[0], "action_default_set_fx")))
                continue;
            ++worldEffects;
            EXPECT_TRUE(afx.count(Lower(w[1]))) << world.filename() << " names " << w[1] << ", which has no file";
        }
    }
    EXPECT_GE(worldEffects, 2);

    for (const auto& [name, def] : afx)
        for (const std::string& sub : def.subEffects) {
            EXPECT_TRUE(afx.count(sub)) << name << " spawns " << sub << ", which has no file";
            // A fire's sub-effect named like a fire would start a crackle of its own.
            if (name.find("e_ogien") != std::string::npos) {
                EXPECT_EQ(sub.find("e_ogien"), std::string::npos) << name << " spawns the fire " << sub;
            }
        }
}

TEST(SampleEffects, FilesKeepCrLfAndTheirCountsAheadOfTheirKeys)
{
    const std::map<std::string, strAfx> afx = ReadAfxFolder();
    ASSERT_FALSE(afx.empty());
    for (const auto& [name, def] : afx) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(def.crlf) << "every line ends in CR LF";
        int colours = 0, alphas = 0, files = 0, after = 0, every = 0;
        bool colourCount = false, alphaCount = false;
        for (const std::string& line : def.lines) {
            EXPECT_LE(line.size(), MAX_LINE) << line;
            const std::vector<std::string> w = Words(line);
            if (w.empty())
                continue;
            const int index = w.size() > 1 ? std::atoi(w[1].c_str()) : -1;
            if (KeyIs(w[0], "dwColor")) {
                colours = index;
                colourCount = true;
                EXPECT_GE(colours, 1);
                EXPECT_LE(colours, MAX_KEYS);
            } else if (KeyIs(w[0], "dwAlpha")) {
                alphas = index;
                alphaCount = true;
                EXPECT_GE(alphas, 1);
                EXPECT_LE(alphas, MAX_KEYS);
            } else if (KeyIs(w[0], "Color") || KeyIs(w[0], "Color_Time")) {
                EXPECT_TRUE(colourCount) << "\"dwColor\" must come before: " << line;
                EXPECT_GE(index, 0) << line;
                EXPECT_LT(index, colours) << line;
            } else if (KeyIs(w[0], "Alpha") || KeyIs(w[0], "Alpha_Time")) {
                EXPECT_TRUE(alphaCount) << "\"dwAlpha\" must come before: " << line;
                EXPECT_GE(index, 0) << line;
                EXPECT_LT(index, alphas) << line;
            } else if (KeyIs(w[0], "Filename")) {
                ++files;
            } else if (KeyIs(w[0], "After")) {
                ++after;
                EXPECT_EQ(w.size(), 4u) << "time, name, random: " << line;
            } else if (KeyIs(w[0], "Every")) {
                ++every;
                EXPECT_EQ(w.size(), 4u) << "interval, name, random: " << line;
                EXPECT_GT(std::atof(w[1].c_str()), 0.0) << line;
            }
        }
        EXPECT_LE(files, MAX_FILES);
        EXPECT_LE(after, MAX_SUB_EFFECTS);
        EXPECT_LE(every, MAX_SUB_EFFECTS);

        // A visible sprite starts all zero: it needs its size, life, colour
        // and alpha; an emitter without a type needs a life.
        EXPECT_TRUE(def.keys.count("life_time"));
        if (def.type == "sprite" || def.type == "blooddrop") {
            for (const char* key : {"scale", "dwcolor", "color", "dwalpha", "alpha"})
                EXPECT_TRUE(def.keys.count(key)) << "a sprite without \"" << key << "\"";
        } else if (def.type.empty()) {
            EXPECT_FALSE(def.subEffects.empty()) << "an emitter that spawns nothing";
        } else {
            EXPECT_TRUE(def.type == "mesh" || def.type == "spark") << def.type;
        }
    }
}

TEST(SampleEffects, FilesNameTexturesAndModelsThatExistAndNoTextureIsAddedAndBlended)
{
    const std::map<std::string, strAfx> afx = ReadAfxFolder();
    const std::set<std::string> textures = TextureNames();
    ASSERT_FALSE(afx.empty());
    std::map<std::string, std::pair<bool, std::string>> blendOfTexture;   // first file -> additive, by whom
    for (const auto& [name, def] : afx) {
        SCOPED_TRACE(name);
        if (def.type == "sprite" || def.type == "blooddrop") {
            ASSERT_FALSE(def.files.empty()) << "a sprite without a texture spawns nothing";
            for (const std::string& file : def.files)
                EXPECT_TRUE(TextureExists(textures, file)) << "missing texture " << file;
        }
        if (def.type == "mesh") {
            ASSERT_FALSE(def.files.empty());
            for (const std::string& file : def.files)
                EXPECT_TRUE(fs::is_regular_file(GamePath(file))) << "missing model " << file;
        }
        if (!def.distortion.empty()) {
            EXPECT_TRUE(TextureExists(textures, def.distortion)) << "missing texture " << def.distortion;
        }

        if (def.type != "sprite")
            continue;
        const std::string first = Lower(def.files[0]);
        auto [it, fresh] = blendOfTexture.insert({first, {def.additive, name}});
        if (!fresh) {
            EXPECT_EQ(it->second.first, def.additive)
                << first << " is additive in one of " << it->second.second << " and " << name << " only";
        }
    }
}

TEST(SampleEffects, BothBloodDropListsNameTwoTexturesThatExist)
{
    const std::set<std::string> textures = TextureNames();
    for (const char* list : {"scripts\\BloodDrops.txt", "scripts\\BloodDropsOF.txt"}) {
        SCOPED_TRACE(list);
        const std::string text = testsupport::ReadWholeFile(GamePath(list).string());
        ASSERT_FALSE(text.empty());
        bool crlf = false;
        int names = 0;
        for (const std::string& line : Lines(text, &crlf)) {
            const std::vector<std::string> w = Words(line);
            if (w.empty() || w[0] == "//")
                continue;
            ++names;
            EXPECT_LE(line.size(), BLOOD_DROP_NAME) << line;
            EXPECT_TRUE(TextureExists(textures, line)) << "missing texture " << line;
        }
        EXPECT_TRUE(crlf);
        EXPECT_EQ(names, BLOOD_DROPS_PER_LIST);
    }
}

TEST(SampleEffects, TheYardHasChimneySmokeAndAFireInViewOfTheStartPoint)
{
    bool crlf = false;
    const std::vector<strWorldObject> objects =
        WorldObjects(Lines(testsupport::ReadWholeFile(GamePath("worlds\\land.w").string()), &crlf));
    const strWorldObject* house = NamedObject(objects, "house");
    const strWorldObject* start = NamedObject(objects, "game_start_point");
    ASSERT_NE(house, nullptr);
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(house->values.count("set_fx"));
    const std::string smoke = Lower(house->values.at("set_fx"));
    const std::map<std::string, strAfx> afx = ReadAfxFolder();
    ASSERT_TRUE(afx.count(smoke));
    // The smoke rises from above the house's centre (its chimney), for ever.
    const std::string& smokeText = afx.at(smoke).text;
    EXPECT_NE(Lower(smokeText).find("life_time -1"), std::string::npos);

    const strWorldObject* fire = nullptr;
    for (const strWorldObject& o : objects)
        if (o.values.count("set_fx") && Lower(o.values.at("set_fx")) == "e_ogien")
            fire = &o;
    ASSERT_NE(fire, nullptr) << "no object burns \"e_ogien\"";

    // The start point looks along its turn about the vertical axis (0: north,
    // +z; negative: towards the west, -x). The fire stands within 30 degrees
    // of that line, less than 30 m ahead.
    const double yaw = Value(*start, "rotation_angles", 1) * PI / 180.0;
    const double dx = Value(*fire, "xpos") - Value(*start, "xpos");
    const double dz = Value(*fire, "zpos") - Value(*start, "zpos");
    const double distance = std::hypot(dx, dz);
    ASSERT_GT(distance, 2.0);
    EXPECT_LT(distance, 30.0);
    const double cosine = (dx * std::sin(yaw) + dz * std::cos(yaw)) / distance;
    EXPECT_GT(cosine, std::cos(30.0 * PI / 180.0));

    // The fire's crackle: a RIFF wave with sound in it.
    const std::string wave = testsupport::ReadWholeFile(GamePath("sounds\\special\\ogien.wav").string());
    ASSERT_GT(wave.size(), 44u);
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(wave.substr(8, 4), "WAVE");
}

} // namespace
