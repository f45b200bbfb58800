// The crop models of "prefabs\plants\": per crop its four growth stages and
// its stubble, each with a lighter level-of-detail model of its own, each a
// few upright quads crossed about the plant's axis, seen from both sides and
// cut out by the alpha of the leaf texture. Crop 10's first stage is a weed.
//
// A field cell shows model 0 and 1 while it grows, model 2 while it is ripe
// and model 3 once it withered: the ripe colour is on model 2.
#include "tools/models/SampleModels.h"
#include "tools/models/Shapes.h"

#include <cmath>
#include <string>

namespace xgen {
namespace {

constexpr float PI = 3.14159265f;
constexpr float STAGE_HEIGHT[4] = {0.3f, 0.65f, 1.0f, 0.85f};   // of the grown height; withered ones sag

struct CropShape {
    const char* name;
    float height;      // grown, metres
    float width;       // of a quad, metres
    Material green;
    Material ripe;
    Material withered;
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

Material Leaves(const char* name, const char* texture)
{
    return Material{name, 1.0f, 1.0f, 1.0f, 1.0f, texture};
}

} // namespace

std::vector<SampleFile> BuildPlantModels()
{
    // The colour is the leaves' picture's: one picture a look.
    const Material green = Leaves("mat_crop_green", "crop_green.dds");
    const Material straw = Leaves("mat_crop_straw", "crop_ripe.dds");
    const Material dark = Leaves("mat_crop_dark", "crop_dark.dds");
    const Material withered = Leaves("mat_crop_withered", "crop_withered.dds");
    const CropShape crops[] = {
        {"wheat", 0.9f, 0.6f, green, straw, withered},     {"corn", 2.2f, 0.9f, green, straw, withered},
        {"barley", 0.8f, 0.6f, green, straw, withered},    {"rapeseed", 1.4f, 0.7f, green, straw, withered},
        {"sunflower", 1.8f, 0.8f, green, straw, withered}, {"soybean", 0.8f, 0.6f, dark, straw, withered},
        {"oats", 0.9f, 0.6f, green, straw, withered},      {"grass", 0.5f, 0.6f, green, green, withered},
        {"potato", 0.5f, 0.7f, dark, dark, withered},      {"beet", 0.4f, 0.7f, dark, dark, withered},
        {"crop10", 0.7f, 0.6f, green, straw, withered},
    };
    std::vector<SampleFile> files;
    const std::string folder = "prefabs/plants/";
    for (const CropShape& crop : crops) {
        const Material* stages[4] = {&crop.green, &crop.green, &crop.ripe, &crop.withered};
        for (int stage = 0; stage < 4; ++stage) {
            const std::string name = folder + crop.name + "_" + std::to_string(stage);
            const float height = crop.height * STAGE_HEIGHT[stage];
            files.push_back({name + ".x", WriteXText(Crossed(*stages[stage], 3, height, crop.width))});
            files.push_back({name + "_lod.x", WriteXText(Crossed(*stages[stage], 2, height, crop.width))});
        }
        files.push_back({folder + crop.name + "_cut.x", WriteXText(Crossed(straw, 2, 0.12f, crop.width))});
        files.push_back({folder + crop.name + "_cut_lod.x", WriteXText(Crossed(straw, 1, 0.12f, crop.width))});
    }
    files.push_back({folder + "weed.x", WriteXText(Crossed(dark, 3, 0.35f, 0.5f))});
    files.push_back({folder + "weed_lod.x", WriteXText(Crossed(dark, 2, 0.35f, 0.5f))});
    return files;
}

} // namespace xgen
