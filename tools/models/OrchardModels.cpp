// The orchard models of "prefabs\orchard\": an apple tree and a blackcurrant
// bush, each as a seedling, a small and a grown plant, and the three fruit
// stages that hang on the grown one (placed at the plant's own origin and
// yaw, so they sit in its crown).
#include "tools/models/SampleModels.h"
#include "tools/models/Shapes.h"

#include <cmath>
#include <string>

namespace xgen {
namespace {

constexpr float PI = 3.14159265f;
constexpr int FRUIT_STAGES = 3;
constexpr int FRUIT_PER_STAGE[FRUIT_STAGES] = {6, 14, 24};

Vec3 AroundY(float degrees, float length)
{
    const float a = degrees * PI / 180.0f;
    return Vec3{std::cos(a) * length, 0.0f, std::sin(a) * length};
}

Material Bark() { return Material{"mat_bark", 1.0f, 1.0f, 1.0f, 1.0f, "wood_planks.dds"}; }
Material Leaves() { return Material{"mat_leaves", 1.0f, 1.0f, 1.0f, 1.0f, "hedge_leaves.dds"}; }

// A trunk of the height and radius under a crown of three crossed leaf
// quads centred at crownY with the half size.
XFile TreeShape(float trunkHeight, float trunkRadius, float crownY, float crownHalf)
{
    Mesh mesh = NewMesh("tree", {"mat_bark", "mat_leaves"});
    AddCylinder(mesh, Vec3{0.0f, 0.0f, 0.0f}, trunkRadius, trunkHeight, 8, 0);
    for (float angle : {0.0f, 60.0f, 120.0f})
        AddDoubleQuad(mesh, Vec3{0.0f, crownY, 0.0f}, AroundY(angle, crownHalf), Vec3{0.0f, crownHalf, 0.0f}, 1);
    return OneFrame({Bark(), Leaves()}, {mesh});
}

// A bush: crossed leaf quads standing on the ground.
XFile BushShape(float height, float width)
{
    Mesh mesh = NewMesh("bush", {"mat_leaves"});
    for (float angle : {0.0f, 45.0f, 90.0f, 135.0f})
        AddDoubleQuad(mesh, Vec3{0.0f, height * 0.5f, 0.0f}, AroundY(angle, width * 0.5f),
                      Vec3{0.0f, height * 0.5f, 0.0f}, 0);
    return OneFrame({Leaves()}, {mesh});
}

// `count` small fruit boxes spread on a spiral round the crown (centre y,
// radius r, height span h).
XFile Fruit(const samplepaint::Paint& paint, int count, float y, float r, float h, float size)
{
    Mesh mesh = NewMesh("fruit", {"mat_fruit"});
    for (int i = 0; i < count; ++i) {
        const float share = (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        const Vec3 at = AroundY(137.5f * static_cast<float>(i), r * (0.55f + 0.45f * std::sin(share * PI)));
        AddBox(mesh, Vec3{at.x, y + (share - 0.5f) * h, at.z}, Vec3{size, size, size}, 0);
    }
    return OneFrame({Painted("mat_fruit", paint)}, {mesh});
}

} // namespace

std::vector<SampleFile> BuildOrchardModels()
{
    const std::string folder = "prefabs/orchard/";
    std::vector<SampleFile> files = {
        {folder + "apple_seedling.x", WriteXText(TreeShape(0.6f, 0.03f, 0.7f, 0.25f))},
        {folder + "apple_small.x", WriteXText(TreeShape(1.2f, 0.08f, 1.6f, 0.7f))},
        {folder + "apple_grown.x", WriteXText(TreeShape(2.0f, 0.18f, 3.2f, 1.6f))},
        {folder + "currant_seedling.x", WriteXText(BushShape(0.3f, 0.3f))},
        {folder + "currant_small.x", WriteXText(BushShape(0.7f, 0.6f))},
        {folder + "currant_grown.x", WriteXText(BushShape(1.3f, 1.2f))},
    };
    for (int stage = 0; stage < FRUIT_STAGES; ++stage) {
        const int count = FRUIT_PER_STAGE[stage];
        files.push_back({folder + "apple_fruit" + std::to_string(stage) + ".x",
                         WriteXText(Fruit(samplepaint::RED, count, 3.2f, 1.3f, 1.6f, 0.12f))});
        files.push_back({folder + "currant_fruit" + std::to_string(stage) + ".x",
                         WriteXText(Fruit(samplepaint::DARK, count, 0.75f, 0.5f, 0.8f, 0.05f))});
    }
    return files;
}

} // namespace xgen
