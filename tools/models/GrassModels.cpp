// The wild grass tufts of "prefabs\grass\": three tufts of crossed upright
// quads seen from both sides, cut out by the alpha of the blade texture, and
// for each a level-of-detail model of two quads.
#include "tools/models/SampleModels.h"
#include "tools/models/Shapes.h"

#include <cmath>
#include <string>

namespace xgen {
namespace {

constexpr float PI = 3.14159265f;

struct TuftShape {
    const char* name;
    int quads;         // crossed about the upright axis
    float height;      // metres
    float width;       // of a quad, metres
    float r, g, b;     // the material's tint
};

// `quads` quads turned evenly about the upright axis, starting at `turn`
// degrees, each leaning slightly outwards.
XFile Tuft(const Material& material, int quads, float height, float width, float turn)
{
    Mesh mesh = NewMesh("tuft", {material.name});
    for (int q = 0; q < quads; ++q) {
        const float a = (turn + 180.0f * static_cast<float>(q) / static_cast<float>(quads)) * PI / 180.0f;
        const Vec3 right{std::cos(a) * width * 0.5f, 0.0f, std::sin(a) * width * 0.5f};
        AddDoubleQuad(mesh, Vec3{0.0f, height * 0.5f, 0.0f}, right, Vec3{0.0f, height * 0.5f, 0.0f}, 0);
    }
    return OneFrame({material}, {mesh});
}

} // namespace

std::vector<SampleFile> BuildGrassModels()
{
    static constexpr TuftShape TUFTS[] = {
        {"tuft_short", 3, 0.35f, 0.55f, 0.95f, 1.0f, 0.9f},
        {"tuft_tall", 3, 0.65f, 0.6f, 0.9f, 1.0f, 0.8f},
        {"tuft_dry", 4, 0.45f, 0.7f, 1.0f, 0.92f, 0.62f},
    };
    std::vector<SampleFile> files;
    const std::string folder = "prefabs/grass/";
    for (const TuftShape& tuft : TUFTS) {
        const Material material{std::string("mat_") + tuft.name, tuft.r, tuft.g, tuft.b, 1.0f, "grass_tuft.dds"};
        files.push_back({folder + tuft.name + ".x",
                         WriteXText(Tuft(material, tuft.quads, tuft.height, tuft.width, 15.0f))});
        files.push_back({folder + tuft.name + "_lod.x",
                         WriteXText(Tuft(material, 2, tuft.height, tuft.width * 1.1f, 45.0f))});
    }
    return files;
}

} // namespace xgen
