// The crop models of "prefabs\plants\": per crop its four growth stages, its
// stubble and a level-of-detail model, each a few upright quads crossed
// about the plant's axis, seen from both sides and cut out by the alpha of
// the leaf texture. Crop 10's first stage is a weed.
#include "tools/models/SampleModels.h"
#include "tools/models/Shapes.h"

#include <cmath>
#include <string>

namespace xgen {
namespace {

constexpr float PI = 3.14159265f;
constexpr float STAGE_HEIGHT[4] = {0.15f, 0.4f, 0.7f, 1.0f};   // of the grown height

struct CropShape {
    const char* name;
    float height;      // grown, metres
    float width;       // of a quad, metres
    Material green;
    Material ripe;
};

Vec3 AroundY(float degrees, float length)
{
    const float a = degrees * PI / 180.0f;
    return Vec3{std::cos(a) * length, 0.0f, std::sin(a) * length};
}

// `quads` quads evenly turned about the upright axis.
XFile Crossed(const Material& material, int quads, float height, float width)
{
    Mesh mesh = NewMesh("plant", {material.name});
    for (int q = 0; q < quads; ++q)
        AddDoubleQuad(mesh, Vec3{0.0f, height * 0.5f, 0.0f}, AroundY(180.0f * q / quads, width * 0.5f),
                      Vec3{0.0f, height * 0.5f, 0.0f}, 0);
    return OneFrame({material}, {mesh});
}

Material Leaves(const char* name, float r, float g, float b)
{
    return Material{name, r, g, b, 1.0f, "hedge_leaves.dds"};
}

} // namespace

std::vector<SampleFile> BuildPlantModels()
{
    const Material green = Leaves("mat_crop_green", 1.0f, 1.0f, 1.0f);
    const Material straw = Leaves("mat_crop_straw", 1.0f, 0.85f, 0.45f);
    const Material dark = Leaves("mat_crop_dark", 0.7f, 0.9f, 0.6f);
    const CropShape crops[] = {
        {"wheat", 0.9f, 0.6f, green, straw},     {"corn", 2.2f, 0.9f, green, straw},
        {"barley", 0.8f, 0.6f, green, straw},    {"rapeseed", 1.4f, 0.7f, green, straw},
        {"sunflower", 1.8f, 0.8f, green, straw}, {"soybean", 0.8f, 0.6f, dark, straw},
        {"oats", 0.9f, 0.6f, green, straw},      {"grass", 0.5f, 0.6f, green, green},
        {"potato", 0.5f, 0.7f, dark, dark},      {"beet", 0.4f, 0.7f, dark, dark},
        {"crop10", 0.7f, 0.6f, green, straw},
    };
    std::vector<SampleFile> files;
    const std::string folder = "prefabs/plants/";
    for (const CropShape& crop : crops) {
        for (int stage = 0; stage < 4; ++stage) {
            const Material& material = stage == 3 ? crop.ripe : crop.green;
            files.push_back({folder + crop.name + "_" + std::to_string(stage) + ".x",
                             WriteXText(Crossed(material, 3, crop.height * STAGE_HEIGHT[stage], crop.width))});
        }
        files.push_back({folder + crop.name + "_cut.x", WriteXText(Crossed(straw, 2, 0.12f, crop.width))});
        files.push_back({folder + crop.name + "_lod.x", WriteXText(Crossed(crop.ripe, 2, crop.height, crop.width))});
    }
    files.push_back({folder + "weed.x", WriteXText(Crossed(dark, 3, 0.35f, 0.5f))});
    return files;
}

} // namespace xgen
