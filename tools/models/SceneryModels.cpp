// The repeated scenery of the sample world ("worlds\land.w.om"): a pine of
// three needle tiers on a trunk, a leafy bush of crossed leaf cards and a
// fence post. Each stands on its origin; the reader centres it on its box.
// The shapes' sizes are also the proportions the billboard atlas
// "multiple_objects.dds" draws them with (tools/scenery/SceneryShapes.h).
#include "tools/models/SampleModels.h"
#include "tools/models/Shapes.h"
#include "tools/scenery/SceneryShapes.h"

#include <cmath>

namespace xgen {
namespace {

constexpr float PI = 3.14159265f;

Vec3 AroundY(float degrees, float length)
{
    const float a = degrees * PI / 180.0f;
    return Vec3{std::cos(a) * length, 0.0f, std::sin(a) * length};
}

// A flat round disc facing down (the underside of a needle tier).
void AddUnderside(Mesh& mesh, Vec3 centre, float radius, int segments, uint32_t material)
{
    const Vec3 down{0.0f, -1.0f, 0.0f};
    const uint32_t middle = AddVertex(mesh, centre, down, Vec2{0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * PI * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2.0f * PI * static_cast<float>(i + 1) / static_cast<float>(segments);
        const uint32_t p0 = AddVertex(mesh, Add(centre, Vec3{std::cos(a0) * radius, 0.0f, std::sin(a0) * radius}),
                                      down, Vec2{0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)});
        const uint32_t p1 = AddVertex(mesh, Add(centre, Vec3{std::cos(a1) * radius, 0.0f, std::sin(a1) * radius}),
                                      down, Vec2{0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1)});
        AddFace(mesh, middle, p0, p1, down, material);
    }
}

XFile Pine()
{
    using namespace scenery;
    Mesh mesh = NewMesh("pine", {"mat_pine_bark", "mat_pine_needles"});
    AddCylinder(mesh, Vec3{0.0f, 0.0f, 0.0f}, PINE_TRUNK_RADIUS, PINE_TRUNK_HEIGHT, 8, 0);
    for (const PineTier& tier : PINE_TIERS) {
        AddCone(mesh, Vec3{0.0f, tier.base, 0.0f}, tier.radius, tier.height, 12, 1);
        AddUnderside(mesh, Vec3{0.0f, tier.base, 0.0f}, tier.radius, 12, 1);
    }
    return OneFrame({Textured("mat_pine_bark", "pine_bark.dds"), Textured("mat_pine_needles", "pine_needles.dds")},
                    {mesh});
}

XFile Bush()
{
    using namespace scenery;
    Mesh mesh = NewMesh("bush", {"mat_bush_leaves"});
    for (float angle : {0.0f, 45.0f, 90.0f, 135.0f})
        AddDoubleQuad(mesh, Vec3{0.0f, BUSH_HEIGHT * 0.5f, 0.0f}, AroundY(angle, BUSH_WIDTH * 0.5f),
                      Vec3{0.0f, BUSH_HEIGHT * 0.5f, 0.0f}, 0);
    return OneFrame({Textured("mat_bush_leaves", "hedge_leaves.dds")}, {mesh});
}

XFile FencePost()
{
    using namespace scenery;
    Mesh mesh = NewMesh("fence_post", {"mat_post"});
    AddBox(mesh, Vec3{0.0f, POST_HEIGHT * 0.5f, 0.0f}, Vec3{POST_WIDTH, POST_HEIGHT, POST_WIDTH}, 0);
    return OneFrame({Textured("mat_post", "fence_wood.dds")}, {mesh});
}

} // namespace

std::vector<SampleFile> BuildSceneryModels()
{
    return {
        {"prefabs/trees/pine01.x", WriteXText(Pine())},
        {"prefabs/trees/bush01.x", WriteXText(Bush())},
        {"prefabs/fences/fence_post01.x", WriteXText(FencePost())},
    };
}

} // namespace xgen
