// make_field_cells <game folder> <data folder>: writes the sample world's
// starting field cells, "worlds\land.w.grs", into the game folder. The
// fields come from the field script of "scripts\grass\" whose "world" line
// names "worlds\land.w", their squares from that world file (both read from
// the data folder), the cells' heights from the terrain that make_terrain
// writes for the world (tgen::LandGrid), taken on the triangles the ground's
// collision mesh uses, so each cell lies where a ray finds the ground.
#include "tools/fields/FieldCells.h"
#include "tools/terrain/GroundHeight.h"
#include "tools/terrain/TerrainWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <string>

namespace {

constexpr const char* WORLD = "worlds\\land.w";
constexpr const char* SQUARE_MESH = "models\\fields\\field_square.x";
// The fields whose cells start ploughed.
const std::vector<std::string> PLOUGHED = {"field02"};

bool SameText(std::string a, std::string b)
{
    const auto lower = [](std::string& s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
    };
    lower(a);
    lower(b);
    return a == b;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_field_cells <game folder> <data folder>\n");
        return 2;
    }
    const std::filesystem::path game = argv[1], data = argv[2];

    // The field script of the world, as the game chooses it: the first file
    // (by name) whose "world" line names it.
    std::vector<std::filesystem::path> scripts;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(data / "scripts" / "grass", ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    std::string script;
    for (const auto& path : scripts) {
        const std::string text = fgen::ReadAll(path);
        if (SameText(fgen::ScriptWorld(text), WORLD)) {
            script = text;
            break;
        }
    }
    if (script.empty()) {
        std::fprintf(stderr, "make_field_cells: no field script names %s\n", WORLD);
        return 1;
    }

    std::vector<fgen::Square> squares;
    std::string error;
    if (!fgen::ReadWorldSquares(data, WORLD, SQUARE_MESH, &squares, &error)) {
        std::fprintf(stderr, "make_field_cells: %s: %s\n", WORLD, error.c_str());
        return 1;
    }
    const tgen::GroundHeight ground(tgen::LandGrid());
    std::vector<uint8_t> bytes;
    if (!fgen::BuildGrs(fgen::ReadFieldScript(script), squares, PLOUGHED,
                        [&](float x, float z) { return ground(x, z); }, &bytes, &error)) {
        std::fprintf(stderr, "make_field_cells: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path out = game / (fgen::Native(WORLD) + ".grs");
    std::filesystem::create_directories(out.parent_path(), ec);
    if (!tgen::SaveBytes(out.string(), bytes)) {
        std::fprintf(stderr, "make_field_cells: cannot write %s\n", out.string().c_str());
        return 1;
    }
    std::printf("make_field_cells: %zu bytes written to %s\n", bytes.size(), out.string().c_str());
    return 0;
}
