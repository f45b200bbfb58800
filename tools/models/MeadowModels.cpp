// The meadow "models\meadow\meadow01.x": a square of grass 66 x 66 m lying
// 12 cm over the sample terrain south of field01, its middle at x -4, z -130
// (where the world file's object "grass" stands), in 22 x 22 squares whose
// corners follow the ground. The model is centred on its box in height, so
// the object's y is the middle of the ground's rise across the meadow
// (2.728); the leaves' grid is laid over its box.
#include "tools/models/SampleModels.h"
#include "tools/models/Shapes.h"
#include "tools/terrain/GroundHeight.h"

#include <algorithm>
#include <cmath>

namespace xgen {
namespace {

constexpr float CENTRE_X = -4.0f, CENTRE_Z = -130.0f;
constexpr float SIDE = 66.0f;
constexpr int CELLS = 22;
constexpr float LIFT = 0.12f;      // over the ground
constexpr float TILE = 6.0f;       // metres per texture repeat

} // namespace

std::vector<SampleFile> BuildMeadowModels()
{
    const tgen::GroundHeight ground(tgen::LandGrid());
    const float step = SIDE / CELLS;
    const int n = CELLS + 1;
    std::vector<float> heights(static_cast<size_t>(n * n));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            heights[static_cast<size_t>(r * n + c)] =
                ground(CENTRE_X - SIDE / 2 + step * c, CENTRE_Z - SIDE / 2 + step * r) + LIFT;
    const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
    const float middle = (*low + *high) / 2.0f;

    Material grass = Textured("mat_meadow", "ter_sand_grass001.dds");
    grass.r = 0.85f;
    grass.g = 1.0f;
    grass.b = 0.7f;
    Mesh mesh = NewMesh("meadow", {grass.name});
    const auto height = [&](int r, int c) {
        return heights[static_cast<size_t>(std::clamp(r, 0, n - 1) * n + std::clamp(c, 0, n - 1))];
    };
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const float x = -SIDE / 2 + step * c, z = -SIDE / 2 + step * r;
            const Vec3 normal = Normalise(Vec3{height(r, c - 1) - height(r, c + 1), 2.0f * step,
                                               height(r - 1, c) - height(r + 1, c)});
            AddVertex(mesh, Vec3{x, height(r, c) - middle, z}, normal, Vec2{x / TILE, z / TILE});
        }
    const Vec3 up{0.0f, 1.0f, 0.0f};
    for (int r = 0; r < CELLS; ++r)
        for (int c = 0; c < CELLS; ++c) {
            const uint32_t a = static_cast<uint32_t>(r * n + c), b = a + 1, d = a + static_cast<uint32_t>(n),
                           e = d + 1;
            AddFace(mesh, a, b, e, up, 0);
            AddFace(mesh, a, e, d, up, 0);
        }
    return {{"models/meadow/meadow01.x", WriteXText(OneFrame({grass}, {mesh}))}};
}

} // namespace xgen
