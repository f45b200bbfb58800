// make_grass <game folder> <data folder>: writes the sample world's grass
// placement, "worlds\land.w.pgr", into the game folder: a 1.7 m grid over
// 400 x 400 m centred on the farm yard, grass on every point outside the
// yard and the fields (the field squares read from "worlds\land.w" in the
// data folder, each kept bare over its whole world box, where its cells
// lie) and the country road's asphalt (with a tuft's reach), each point on
// the terrain that make_terrain writes (tgen::LandGrid).
#include "tools/fields/FieldCells.h"
#include "tools/grass/GrassPoints.h"
#include "tools/terrain/GroundHeight.h"
#include "tools/terrain/SampleRoad.h"
#include "tools/terrain/TerrainWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr const char* WORLD = "worlds\\land.w";
constexpr const char* SQUARE_MESH = "models\\fields\\field_square.x";
constexpr float PI = 3.14159265f;

// The yard (its fence line) and its centre, around which the grid lies.
constexpr ggen::Area YARD{-25.0f, 25.0f, -14.0f, 26.0f};
constexpr float CENTRE_X = 0.0f, CENTRE_Z = 6.0f;
constexpr float SPAN = 400.0f;                  // metres each way
constexpr float MARGIN = 0.5f;                  // bare ground kept round the yard and each field
constexpr float SINK = 0.03f;                   // tufts stand a little into the ground on slopes
constexpr float TUFT_REACH = 0.25f;             // a tuft reaches this far out from where it stands
// Prefab numbers of scripts\grass\land.txt's "prefab" lines: 1 short, 2 tall,
// 3 dry tufts, 5 the short tuft again by another spelling (4 is reserved).
const std::vector<ggen::Tuft> TUFTS = {{1, 0.3f}, {5, 0.15f}, {2, 0.3f}, {3, 0.25f}};

// The world box of a field square grown by the margin: its corners placed as
// the engine places objects (left-handed, a positive yaw takes local +x
// towards world -z).
ggen::Area BareAround(const fgen::Square& q)
{
    const float a = q.yawDegrees * PI / 180.0f, c = std::cos(a), s = std::sin(a);
    ggen::Area box{1e9f, -1e9f, 1e9f, -1e9f};
    for (const float lx : {-0.5f, 0.5f})
        for (const float lz : {-0.5f, 0.5f}) {
            const float u = lx * q.scaleX, v = lz * q.scaleZ;
            const float x = q.x + u * c + v * s, z = q.z - u * s + v * c;
            box = {std::min(box.minX, x), std::max(box.maxX, x), std::min(box.minZ, z), std::max(box.maxZ, z)};
        }
    return {box.minX - MARGIN, box.maxX + MARGIN, box.minZ - MARGIN, box.maxZ + MARGIN};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_grass <game folder> <data folder>\n");
        return 2;
    }
    const std::filesystem::path game = argv[1], data = argv[2];

    std::vector<fgen::Square> squares;
    std::string error;
    if (!fgen::ReadWorldSquares(data, WORLD, SQUARE_MESH, &squares, &error)) {
        std::fprintf(stderr, "make_grass: %s: %s\n", WORLD, error.c_str());
        return 1;
    }
    std::vector<ggen::Area> bare{{YARD.minX - MARGIN, YARD.maxX + MARGIN, YARD.minZ - MARGIN, YARD.maxZ + MARGIN}};
    for (const fgen::Square& q : squares)
        bare.push_back(BareAround(q));

    ggen::GrassGrid grid;
    grid.columns = grid.rows = static_cast<uint32_t>(std::ceil(SPAN / ggen::GRID_PITCH));
    grid.minX = CENTRE_X - static_cast<float>(grid.columns / 2) * ggen::GRID_PITCH;
    grid.minZ = CENTRE_Z - static_cast<float>(grid.rows / 2) * ggen::GRID_PITCH;
    const tgen::GroundHeight ground(tgen::LandGrid());
    const std::vector<tgen::Vec3> road = tgen::RoadPolyline();
    const float roadReach = tgen::ROAD_HALF_WIDTH + TUFT_REACH;
    ggen::Area roadBox{1e9f, -1e9f, 1e9f, -1e9f};
    for (const tgen::Vec3& p : road)
        roadBox = {std::min(roadBox.minX, p.x - roadReach), std::max(roadBox.maxX, p.x + roadReach),
                   std::min(roadBox.minZ, p.z - roadReach), std::max(roadBox.maxZ, p.z + roadReach)};
    const auto onRoad = [&](float x, float z) {
        return roadBox.Contains(x, z) && tgen::NearestOnRoad(road, x, z).distance < roadReach;
    };
    const std::vector<uint8_t> bytes =
        ggen::BuildPgr(grid, bare, TUFTS, [&](float x, float z) { return ground(x, z); }, SINK, onRoad);

    const std::filesystem::path out = game / (fgen::Native(WORLD) + ".pgr");
    std::error_code ec;
    std::filesystem::create_directories(out.parent_path(), ec);
    if (!tgen::SaveBytes(out.string(), bytes)) {
        std::fprintf(stderr, "make_grass: cannot write %s\n", out.string().c_str());
        return 1;
    }
    std::printf("make_grass: %u x %u grass points (%zu bytes) written to %s\n", grid.columns, grid.rows,
                bytes.size(), out.string().c_str());
    return 0;
}
