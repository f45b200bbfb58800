// The sample world's country road and the civilian car that drives it.
//
// The road "models\road\road_loop01_nocenter.x": an asphalt strip along the
// loop "ruch001" (tools/terrain/SampleRoad.h), 2 x ROAD_HALF_WIDTH wide, its
// vertices a little above the terrain that make_terrain writes (the band
// there lies flat at the road's height). Its points are in world
// coordinates ("_nocenter": the reader keeps the origin), so the world file
// places it at the origin. Texture u runs across the road, v along it, one
// repeat every ASPHALT_REPEAT metres.
//
// The pickup "prefabs\pojazdy\cars\pickup01\pickup01_nocenter.x": a body
// standing on its origin with its front towards +z, its four wheels meshes
// of their own on the sockets "wheel_fl", "wheel_fr", "wheel_rl" and
// "wheel_rr", lights on "light_fl", "light_fr", "light_rl", "light_rr" and
// the exhaust's end on "rura".
#include "tools/models/SampleModels.h"

#include "tools/models/Shapes.h"
#include "tools/terrain/GroundHeight.h"
#include "tools/terrain/SampleRoad.h"

#include <algorithm>
#include <cmath>

namespace xgen {

namespace {

// ---- Road ---------------------------------------------------------------------

constexpr float ROAD_LIFT = 0.10f;          // metres above the terrain
constexpr float ROAD_STEP = 2.0f;           // metres between cross sections
constexpr int ROAD_ACROSS = 4;              // quads across the road
constexpr float ASPHALT_REPEAT = 6.0f;      // metres along the road per texture repeat

XFile RoadLoop()
{
    const tgen::GroundHeight ground(tgen::LandGrid());
    const std::vector<tgen::Vec3> line = tgen::RoadPolyline();

    // Cross sections at even steps along the closed centre line.
    std::vector<float> along(line.size() + 1, 0.0f);
    for (size_t i = 0; i < line.size(); ++i) {
        const tgen::Vec3& a = line[i];
        const tgen::Vec3& b = line[(i + 1) % line.size()];
        along[i + 1] = along[i] + std::hypot(b.x - a.x, b.z - a.z);
    }
    const float total = along.back();
    const int sections = static_cast<int>(std::lround(total / ROAD_STEP));
    const float step = total / static_cast<float>(sections);

    const Material asphalt = Textured("mat_asphalt", "asphalt_road.dds");
    Mesh mesh = NewMesh("road_loop01", {asphalt.name});
    size_t segment = 0;
    for (int s = 0; s <= sections; ++s) {
        // The last section repeats the first one's points with v running on,
        // so the texture does not jump where the loop closes.
        const float at = s == sections ? 0.0f : step * static_cast<float>(s);
        while (segment + 1 < line.size() && along[segment + 1] < at)
            ++segment;
        if (s == sections)
            segment = 0;
        const tgen::Vec3& a = line[segment];
        const tgen::Vec3& b = line[(segment + 1) % line.size()];
        const float length = along[segment + 1] - along[segment];
        const float t = length > 0.0f ? (at - along[segment]) / length : 0.0f;
        const float cx = a.x + t * (b.x - a.x), cz = a.z + t * (b.z - a.z);
        const float dl = std::hypot(b.x - a.x, b.z - a.z);
        // Right of the direction of travel, seen from above (x east, z north).
        const float rx = dl > 0.0f ? (b.z - a.z) / dl : 1.0f, rz = dl > 0.0f ? -(b.x - a.x) / dl : 0.0f;
        for (int k = 0; k <= ROAD_ACROSS; ++k) {
            const float u = static_cast<float>(k) / static_cast<float>(ROAD_ACROSS);
            const float offset = (2.0f * u - 1.0f) * tgen::ROAD_HALF_WIDTH;
            const float x = cx + rx * offset, z = cz + rz * offset;
            // The normal of the ground there, from its slopes half a metre each way.
            const float sx = ground(x + 0.5f, z) - ground(x - 0.5f, z);
            const float sz = ground(x, z + 0.5f) - ground(x, z - 0.5f);
            AddVertex(mesh, Vec3{x, ground(x, z) + ROAD_LIFT, z}, Normalise(Vec3{-sx, 1.0f, -sz}),
                      Vec2{u, step * static_cast<float>(s) / ASPHALT_REPEAT});
        }
    }
    const uint32_t row = ROAD_ACROSS + 1;
    for (uint32_t s = 0; s < static_cast<uint32_t>(sections); ++s)
        for (uint32_t k = 0; k < ROAD_ACROSS; ++k) {
            const uint32_t a = s * row + k, b = a + 1, c = a + row, d = c + 1;
            AddFace(mesh, a, b, d, Vec3{0.0f, 1.0f, 0.0f}, 0);
            AddFace(mesh, a, d, c, Vec3{0.0f, 1.0f, 0.0f}, 0);
        }
    return OneFrame({asphalt}, {mesh});
}

// ---- Pickup -------------------------------------------------------------------

constexpr float PICKUP_WHEEL_RADIUS = 0.36f;
constexpr float PICKUP_WHEEL_WIDTH = 0.24f;
constexpr float PICKUP_TRACK = 0.82f;      // half the distance between the wheels' middles
constexpr float PICKUP_FRONT_AXLE = 1.6f;
constexpr float PICKUP_REAR_AXLE = -1.5f;
constexpr float PICKUP_FRONT = 2.55f;      // the bumper's face
constexpr float PICKUP_BACK = -2.45f;      // the tailgate's face

XFile PickupWheel()
{
    Mesh mesh = NewMesh("pickup_wheel", {"mat_tyre", "mat_rim"});
    AddClosedCylinderX(mesh, Vec3{0.0f, 0.0f, 0.0f}, PICKUP_WHEEL_RADIUS, PICKUP_WHEEL_WIDTH, 24, 0);
    AddClosedCylinderX(mesh, Vec3{0.0f, 0.0f, 0.0f}, PICKUP_WHEEL_RADIUS * 0.6f, PICKUP_WHEEL_WIDTH + 0.02f, 12, 1);
    return OneFrame({Textured("mat_tyre", "czarne.dds"), Painted("mat_rim", samplepaint::STEEL)}, {mesh});
}

XFile PickupBody()
{
    Mesh mesh = NewMesh("pickup01", {"mat_paint", "mat_dark", "mat_glass", "mat_lamp"});
    const float length = PICKUP_FRONT - PICKUP_BACK, middle = 0.5f * (PICKUP_FRONT + PICKUP_BACK);
    AddBox(mesh, Vec3{0.0f, 0.8f, middle}, Vec3{1.7f, 0.56f, length}, 0);                    // lower body and bonnet
    AddBox(mesh, Vec3{0.0f, 0.42f, middle}, Vec3{1.2f, 0.2f, length - 0.6f}, 1);             // frame under it
    AddBox(mesh, Vec3{0.0f, 1.58f, 0.45f}, Vec3{1.6f, 1.0f, 1.7f}, 0);                       // cab
    // The windscreen and the back window: one pane each, seen through once
    // from either side.
    AddQuad(mesh, Vec3{0.0f, 1.58f, 1.31f}, Vec3{0.72f, 0.0f, 0.0f}, Vec3{0.0f, 0.36f, 0.0f}, 2);
    AddQuad(mesh, Vec3{0.0f, 1.62f, -0.41f}, Vec3{0.65f, 0.0f, 0.0f}, Vec3{0.0f, 0.26f, 0.0f}, 2);
    for (float x : {-0.82f, 0.82f})
        AddBox(mesh, Vec3{x, 1.28f, -1.42f}, Vec3{0.06f, 0.4f, 2.06f}, 0);                   // bed sides
    AddBox(mesh, Vec3{0.0f, 1.28f, PICKUP_BACK + 0.03f}, Vec3{1.7f, 0.4f, 0.06f}, 0);        // tailgate
    AddBox(mesh, Vec3{0.0f, 0.6f, PICKUP_FRONT - 0.05f}, Vec3{1.74f, 0.16f, 0.14f}, 1);     // front bumper
    AddBox(mesh, Vec3{0.0f, 0.6f, PICKUP_BACK - 0.02f}, Vec3{1.74f, 0.14f, 0.1f}, 1);       // rear bumper
    for (float x : {-0.6f, 0.6f})
        AddBox(mesh, Vec3{x, 0.92f, PICKUP_FRONT + 0.005f}, Vec3{0.3f, 0.14f, 0.02f}, 3);     // headlamps
    for (float x : {-0.75f, 0.75f})
        AddBox(mesh, Vec3{x, 1.0f, PICKUP_BACK - 0.005f}, Vec3{0.14f, 0.2f, 0.02f}, 3);       // tail lamps
    AddBox(mesh, Vec3{0.45f, 0.32f, PICKUP_BACK - 0.05f}, Vec3{0.07f, 0.07f, 0.3f}, 1);     // exhaust pipe
    return OneFrame({Painted("mat_paint", samplepaint::BLUE), Painted("mat_dark", samplepaint::DARK),
                     Textured("mat_glass", "glass_pane.dds"), Textured("mat_lamp", "bialy.dds")},
                    {mesh});
}

std::vector<Socket> PickupSockets()
{
    return {
        {"wheel_fl", {-PICKUP_TRACK, PICKUP_WHEEL_RADIUS, PICKUP_FRONT_AXLE}},
        {"wheel_fr", {PICKUP_TRACK, PICKUP_WHEEL_RADIUS, PICKUP_FRONT_AXLE}},
        {"wheel_rl", {-PICKUP_TRACK, PICKUP_WHEEL_RADIUS, PICKUP_REAR_AXLE}},
        {"wheel_rr", {PICKUP_TRACK, PICKUP_WHEEL_RADIUS, PICKUP_REAR_AXLE}},
        // The seated driver figure stands on its origin, its hips 0.85 to
        // 1.05 m up, its eyes 1.62 m and its head's top 1.74 m: on the cab's
        // floor (1.08 m) with its head under the roof (2.08 m), the eyes at
        // the camera.
        {"kierowca", {-0.4f, 0.23f, 0.4f}},
        {"kamera", {-0.4f, 1.85f, 0.3f}},
        {"in_out", {-1.4f, 0.0f, 0.4f}},
        // The exhaust's open end, behind the rear bumper on the right.
        {"rura", {0.45f, 0.32f, PICKUP_BACK - 0.2f}},
        {"light_fl", {-0.6f, 0.92f, PICKUP_FRONT + 0.02f}},
        {"light_fr", {0.6f, 0.92f, PICKUP_FRONT + 0.02f}},
        {"light_rl", {-0.75f, 1.0f, PICKUP_BACK - 0.02f}},
        {"light_rr", {0.75f, 1.0f, PICKUP_BACK - 0.02f}},
    };
}

} // namespace

std::vector<SampleFile> BuildRoadModels()
{
    std::vector<SampleFile> files = {
        {"models/road/road_loop01_nocenter.x", WriteXText(RoadLoop())},
        {"prefabs/pojazdy/cars/pickup01/wheel.x", WriteXText(PickupWheel())},
    };
    for (SampleFile& f : BodyFiles("prefabs\\pojazdy\\cars\\pickup01\\pickup01_nocenter.x", PickupBody(),
                                   "pickup01.txt", PickupSockets()))
        files.push_back(std::move(f));
    return files;
}

} // namespace xgen
