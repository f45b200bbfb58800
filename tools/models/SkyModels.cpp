// The sky dome: subset 0 the dome itself (a whole sphere seen from inside,
// so that its box is centred on the camera and the reader leaves it there),
// subset 1 a flattened cloud layer under it whose texture the texture
// scripts mark translucent.
// The sky draws the mesh around the camera scaled with the far distance: a
// radius of 350 comes to 0.84 of it.
#include "tools/models/SampleModels.h"
#include "tools/models/Shapes.h"

#include <cmath>

namespace xgen {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float DOME_RADIUS = 350.0f;
constexpr int DOME_SEGMENTS = 32;
constexpr int DOME_RINGS = 24;                 // from the zenith down to the nadir
constexpr float DOME_LOWEST = -90.0f;          // degrees of elevation
constexpr float CLOUD_RADIUS = 330.0f;         // across
constexpr float CLOUD_HEIGHT = 70.0f;          // at the top of the layer
constexpr float CLOUD_LOWEST = 4.0f;           // degrees of elevation of the layer's rim
constexpr int CLOUD_RINGS = 8;
constexpr float CLOUD_TILES = 3.0f;            // the cloud picture repeats across the layer

// A cap of rings of `segments` quads between the elevations (degrees) of
// each ring, on an ellipsoid of the given radius across and height; `uvOf`
// gives a vertex's texture coordinates.
template <typename UvOf>
void AddCap(Mesh& mesh, float across, float up, float top, float bottom, int rings, int segments, uint32_t material,
            UvOf uvOf)
{
    const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
    for (int r = 0; r <= rings; ++r) {
        const float elevation = (top + (bottom - top) * float(r) / float(rings)) * PI / 180.0f;
        for (int s = 0; s <= segments; ++s) {
            const float azimuth = 2.0f * PI * float(s) / float(segments);
            const Vec3 p{across * std::cos(elevation) * std::cos(azimuth), up * std::sin(elevation),
                         across * std::cos(elevation) * std::sin(azimuth)};
            AddVertex(mesh, p, Normalise(Scale(p, -1.0f)), uvOf(p, float(s) / float(segments), elevation));
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = first + uint32_t(r) * row + uint32_t(s);
            const uint32_t b = a + 1, c = a + row, d = a + row + 1;
            // Seen from the centre: the faces look inwards.
            const Vec3 facing = Scale(mesh.positions[a], -1.0f);
            // A ring at a pole is one point: its triangles there are left out.
            if (top - (top - bottom) * float(r) / float(rings) < 90.0f)
                AddFace(mesh, a, b, c, facing, material);
            if (top - (top - bottom) * float(r + 1) / float(rings) > -90.0f)
                AddFace(mesh, b, d, c, facing, material);
        }
}

XFile SkyDome()
{
    Mesh mesh = NewMesh("sky_dome", {"SkyDome", "SkyClouds"});
    AddCap(mesh, DOME_RADIUS, DOME_RADIUS, 90.0f, DOME_LOWEST, DOME_RINGS, DOME_SEGMENTS, 0,
           [](Vec3, float u, float elevation) { return Vec2{u, 0.5f - elevation / PI}; });
    AddCap(mesh, CLOUD_RADIUS, CLOUD_HEIGHT, 90.0f, CLOUD_LOWEST, CLOUD_RINGS, DOME_SEGMENTS, 1,
           [](Vec3 p, float, float) {
               return Vec2{0.5f + p.x / CLOUD_RADIUS * CLOUD_TILES * 0.5f, 0.5f + p.z / CLOUD_RADIUS * CLOUD_TILES * 0.5f};
           });
    return OneFrame({{"SkyDome", 1.0f, 1.0f, 1.0f, 1.0f, "sky_noon.tga"},
                     {"SkyClouds", 1.0f, 1.0f, 1.0f, 1.0f, "tc_clouds.tga"}},
                    {mesh});
}

} // namespace

std::vector<SampleFile> BuildSkyModels()
{
    return {{"models/sky/sky_dome.x", WriteXText(SkyDome())}};
}

} // namespace xgen
