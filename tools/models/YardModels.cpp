// The farm-yard models. Each is built standing on its origin with its front
// towards -z; the reader moves every mesh to the centre of its box (no file
// name here says "_nocenter"), so a world file places them by that centre.
// Surfaces repeat their texture every TILE metres instead of stretching it.
// Texture names: "yard_grass.dds", "house_wall.dds", "roof_tiles.dds",
// "house_window.dds", "shed_planks.dds", "fence_wood.dds" and the sample
// textures "wood_planks.dds", "wood_planks_weathered.dds", "bialy.dds",
// "czarne.dds".
#include "tools/models/YardModels.h"

#include "tools/models/Shapes.h"

#include <cmath>

namespace xgen {

namespace {


float Length(Vec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// The quads added from vertex `first` on (four vertices each, in AddQuad's
// order bottom-left, top-left, top-right, bottom-right) repeat their texture
// every `tile` metres.
void TileUvs(Mesh& mesh, size_t first, float tile)
{
    for (size_t q = first; q + 4 <= mesh.positions.size(); q += 4) {
        const float width = Length(Sub(mesh.positions[q + 2], mesh.positions[q + 1])) / tile;
        const float height = Length(Sub(mesh.positions[q], mesh.positions[q + 1])) / tile;
        for (size_t k = q; k < q + 4; ++k)
            mesh.uvs[k] = Vec2{mesh.uvs[k].u * width, mesh.uvs[k].v * height};
    }
}

void TiledBox(Mesh& mesh, Vec3 centre, Vec3 size, uint32_t material, float tile)
{
    const size_t first = mesh.positions.size();
    AddBox(mesh, centre, size, material);
    TileUvs(mesh, first, tile);
}

void TiledQuad(Mesh& mesh, Vec3 centre, Vec3 right, Vec3 up, uint32_t material, float tile)
{
    const size_t first = mesh.positions.size();
    AddQuad(mesh, centre, right, up, material);
    TileUvs(mesh, first, tile);
}

void TiledDoubleQuad(Mesh& mesh, Vec3 centre, Vec3 right, Vec3 up, uint32_t material, float tile)
{
    const size_t first = mesh.positions.size();
    AddDoubleQuad(mesh, centre, right, up, material);
    TileUvs(mesh, first, tile);
}

// A wall triangle in the plane x = `x`, facing `side` (+1 or -1) along x,
// its texture continuing that of the wall below: u along the wall as seen
// from outside, v down from `top`.
void WallTriangle(Mesh& mesh, float x, float side, const Vec3 (&corners)[3], float top, uint32_t material, float tile)
{
    const Vec3 n{side, 0.0f, 0.0f};
    uint32_t v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = AddVertex(mesh, Vec3{x, corners[k].y, corners[k].z}, n,
                         Vec2{side * corners[k].z / tile, (top - corners[k].y) / tile});
    AddFace(mesh, v[0], v[1], v[2], n, material);
}

// A flat grass square, 1000 m across, the grass repeating every 5 m.
XFile Ground()
{
    constexpr int CELLS = 20;
    constexpr float SIZE = 1000.0f, TILE = 5.0f;
    Mesh mesh = NewMesh("ground", {"mat_grass"});
    AddGrid(mesh, CELLS, SIZE, 0);
    for (Vec2& uv : mesh.uvs)
        uv = Vec2{uv.u * SIZE / TILE, uv.v * SIZE / TILE};
    return OneFrame({Textured("mat_grass", "yard_grass.dds")}, {mesh});
}

// A two-storey farm house, 9 x 7 m, plastered, with a tiled gable roof whose
// ridge runs along x, a chimney, a door and windows at the front.
XFile House()
{
    constexpr float W = 9.0f, D = 7.0f, H = 5.5f, RIDGE = 8.3f, OVERHANG = 0.5f, TILE = 2.0f;
    enum : uint32_t { WALL, ROOF, WINDOW, DOOR };
    Mesh mesh = NewMesh("house", {"mat_wall", "mat_roof", "mat_window", "mat_door"});

    TiledBox(mesh, Vec3{0.0f, H * 0.5f, 0.0f}, Vec3{W, H, D}, WALL, TILE);
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 gable[3] = {{0.0f, H, -D * 0.5f}, {0.0f, H, D * 0.5f}, {0.0f, RIDGE, 0.0f}};
        WallTriangle(mesh, side * W * 0.5f, side, gable, H, WALL, TILE);
    }
    TiledBox(mesh, Vec3{2.6f, 7.9f, 0.9f}, Vec3{0.7f, 2.4f, 0.7f}, WALL, TILE);   // chimney

    // The roof slopes, seen from both sides so the eaves show from below.
    const float slope = (RIDGE - H) / (D * 0.5f);
    const float eaveZ = D * 0.5f + OVERHANG, eaveY = H - OVERHANG * slope;
    for (float side : {-1.0f, 1.0f})
        TiledDoubleQuad(mesh, Vec3{0.0f, (eaveY + RIDGE) * 0.5f, side * eaveZ * 0.5f},
                        Vec3{-side * (W * 0.5f + 0.4f), 0.0f, 0.0f},
                        Vec3{0.0f, (RIDGE - eaveY) * 0.5f, -side * eaveZ * 0.5f}, ROOF, TILE);

    // Door and windows a little in front of the walls.
    constexpr float OUT = 0.02f;
    const Vec3 windowHalf{0.55f, 0.65f, 0.0f};
    AddQuad(mesh, Vec3{1.2f, 1.1f, -D * 0.5f - OUT}, Vec3{0.55f, 0.0f, 0.0f}, Vec3{0.0f, 1.1f, 0.0f}, DOOR);
    const float frontWindows[][2] = {{-2.6f, 1.7f}, {-2.6f, 4.1f}, {1.2f, 4.1f}, {3.3f, 1.7f}, {3.3f, 4.1f}};
    for (const auto& w : frontWindows)
        AddQuad(mesh, Vec3{w[0], w[1], -D * 0.5f - OUT}, Vec3{windowHalf.x, 0.0f, 0.0f},
                Vec3{0.0f, windowHalf.y, 0.0f}, WINDOW);
    for (float x : {-2.0f, 2.0f})
        AddQuad(mesh, Vec3{x, 4.1f, D * 0.5f + OUT}, Vec3{-windowHalf.x, 0.0f, 0.0f},
                Vec3{0.0f, windowHalf.y, 0.0f}, WINDOW);
    for (float side : {-1.0f, 1.0f})
        for (float y : {1.7f, 4.1f})
            AddQuad(mesh, Vec3{side * (W * 0.5f + OUT), y, 0.0f}, Vec3{0.0f, 0.0f, side * windowHalf.x},
                    Vec3{0.0f, windowHalf.y, 0.0f}, WINDOW);

    return OneFrame({Textured("mat_wall", "house_wall.dds"), Textured("mat_roof", "roof_tiles.dds"),
                     Textured("mat_window", "house_window.dds"), Textured("mat_door", "wood_planks.dds")},
                    {mesh});
}

// A board shed, 4 x 3 m, its roof falling from the front (2.8 m) to the back
// (2.1 m), with a plank door.
XFile Shed()
{
    constexpr float W = 4.0f, D = 3.0f, FRONT = 2.8f, BACK = 2.1f, OVERHANG = 0.3f, TILE = 2.0f;
    enum : uint32_t { BOARDS, ROOF, DOOR };
    Mesh mesh = NewMesh("shed", {"mat_boards", "mat_roof", "mat_door"});

    TiledQuad(mesh, Vec3{0.0f, FRONT * 0.5f, -D * 0.5f}, Vec3{W * 0.5f, 0.0f, 0.0f}, Vec3{0.0f, FRONT * 0.5f, 0.0f},
              BOARDS, TILE);
    TiledQuad(mesh, Vec3{0.0f, BACK * 0.5f, D * 0.5f}, Vec3{-W * 0.5f, 0.0f, 0.0f}, Vec3{0.0f, BACK * 0.5f, 0.0f},
              BOARDS, TILE);
    for (float side : {-1.0f, 1.0f}) {
        TiledQuad(mesh, Vec3{side * W * 0.5f, BACK * 0.5f, 0.0f}, Vec3{0.0f, 0.0f, side * D * 0.5f},
                  Vec3{0.0f, BACK * 0.5f, 0.0f}, BOARDS, TILE);
        const Vec3 top[3] = {{0.0f, BACK, -D * 0.5f}, {0.0f, BACK, D * 0.5f}, {0.0f, FRONT, -D * 0.5f}};
        WallTriangle(mesh, side * W * 0.5f, side, top, BACK, BOARDS, TILE);
    }

    // The roof lies on the wall tops and reaches past them on every side.
    const float slope = (FRONT - BACK) / D;
    const float mid = (FRONT + BACK) * 0.5f, halfZ = D * 0.5f + OVERHANG;
    TiledDoubleQuad(mesh, Vec3{0.0f, mid, 0.0f}, Vec3{-(W * 0.5f + OVERHANG), 0.0f, 0.0f},
                    Vec3{0.0f, halfZ * slope, -halfZ}, ROOF, TILE);

    AddQuad(mesh, Vec3{0.7f, 1.0f, -D * 0.5f - 0.02f}, Vec3{0.5f, 0.0f, 0.0f}, Vec3{0.0f, 1.0f, 0.0f}, DOOR);

    return OneFrame({Textured("mat_boards", "shed_planks.dds"), Textured("mat_roof", "wood_planks_weathered.dds"),
                     Textured("mat_door", "wood_planks.dds")},
                    {mesh});
}

// One 2.5 m length of post-and-rail fence along x, a post at each end:
// placed end to end, neighbours share their posts.
XFile FenceSegment()
{
    constexpr float LENGTH = 2.5f, POST = 0.12f, TILE = 1.0f;
    Mesh mesh = NewMesh("fence", {"mat_fence"});
    for (float side : {-1.0f, 1.0f})
        TiledBox(mesh, Vec3{side * LENGTH * 0.5f, 0.65f, 0.0f}, Vec3{POST, 1.3f, POST}, 0, TILE);
    for (float y : {0.45f, 0.95f})
        TiledBox(mesh, Vec3{0.0f, y, -0.08f}, Vec3{LENGTH + POST, 0.12f, 0.04f}, 0, TILE);
    return OneFrame({Textured("mat_fence", "fence_wood.dds")}, {mesh});
}

// A glass panel in a wooden frame standing on its foot: 2.4 m wide, 1.6 m of
// glass seen from both sides, its lower edge 0.3 m above the ground.
XFile GlassPane()
{
    constexpr float WIDTH = 2.4f, GLASS = 1.6f, FOOT = 0.3f, FRAME = 0.1f;
    Mesh glass = NewMesh("glass", {"mat_glass"});
    AddDoubleQuad(glass, Vec3{0.0f, FOOT + GLASS * 0.5f, 0.0f}, Vec3{WIDTH * 0.5f, 0.0f, 0.0f},
                  Vec3{0.0f, GLASS * 0.5f, 0.0f}, 0);
    Mesh frame = NewMesh("frame", {"mat_wood"});
    const float top = FOOT + GLASS, side = (WIDTH + FRAME) * 0.5f;
    TiledBox(frame, Vec3{0.0f, top + FRAME * 0.5f, 0.0f}, Vec3{WIDTH + 2.0f * FRAME, FRAME, FRAME}, 0, 1.0f);
    TiledBox(frame, Vec3{0.0f, FOOT - FRAME * 0.5f, 0.0f}, Vec3{WIDTH + 2.0f * FRAME, FRAME, FRAME}, 0, 1.0f);
    for (float x : {-side, side})
        TiledBox(frame, Vec3{x, (top + FRAME) * 0.5f, 0.0f}, Vec3{FRAME, top + FRAME, FRAME * 3.0f}, 0, 1.0f);
    return OneFrame({Textured("mat_glass", "glass_pane.dds"), Textured("mat_wood", "wood_planks.dds")},
                    {glass, frame});
}

// A closed 1 m board crate with battens along its twelve edges.
XFile Crate()
{
    constexpr float SIZE = 1.0f, BATTEN = 0.08f, TILE = 1.0f;
    Mesh mesh = NewMesh("crate", {"mat_wood"});
    const float h = SIZE * 0.5f, in = h - BATTEN * 0.5f, body = SIZE - 0.02f;
    TiledBox(mesh, Vec3{0.0f, h, 0.0f}, Vec3{body, body, body}, 0, TILE);
    for (float a : {-in, in})
        for (float b : {-in, in}) {
            TiledBox(mesh, Vec3{a, h, b}, Vec3{BATTEN, SIZE, BATTEN}, 0, TILE);                 // upright
            TiledBox(mesh, Vec3{0.0f, h + a, b}, Vec3{SIZE, BATTEN, BATTEN}, 0, TILE);          // along x
            TiledBox(mesh, Vec3{a, h + b, 0.0f}, Vec3{BATTEN, BATTEN, SIZE - 2.0f * BATTEN}, 0, TILE);   // along z
        }
    return OneFrame({Textured("mat_wood", "wood_planks.dds")}, {mesh});
}

// A wooden pole with an arm towards +z and a lamp hanging from its end; the
// lamp's light source is 4.8 m up and 1.05 m out along the arm.
constexpr float LAMP_POLE = 0.18f, LAMP_POLE_HEIGHT = 5.2f;
constexpr Vec3 LAMP_HEAD{0.0f, 4.89f, 1.05f}, LAMP_HEAD_SIZE{0.45f, 0.14f, 0.45f};
constexpr Vec3 LAMP_LIGHT{0.0f, 4.8f, 1.05f};

XFile LampPost()
{
    constexpr float TILE = 1.0f;
    Mesh mesh = NewMesh("lamp_post", {"mat_pole", "mat_lamp"});
    TiledBox(mesh, Vec3{0.0f, LAMP_POLE_HEIGHT * 0.5f, 0.0f}, Vec3{LAMP_POLE, LAMP_POLE_HEIGHT, LAMP_POLE}, 0, TILE);
    TiledBox(mesh, Vec3{0.0f, 5.0f, 0.55f}, Vec3{0.08f, 0.08f, 1.1f}, 0, TILE);
    AddBox(mesh, LAMP_HEAD, LAMP_HEAD_SIZE, 1);
    return OneFrame({Textured("mat_pole", "fence_wood.dds"), Textured("mat_lamp", "bialy.dds")}, {mesh});
}

// The lamp post's sockets: "light", the light source under the lamp's head
// (where the lamps of "scripts\lamps.txt" put the light, the projector and
// the glow). The reader centres the mesh on its box, so the socket is given
// from that centre: the box runs from the pole's back to the head's front
// and from the ground to the pole's top, and the head is widest across.
std::string LampPostSockets()
{
    const Vec3 boxMin{-LAMP_HEAD_SIZE.x * 0.5f, 0.0f, -LAMP_POLE * 0.5f};
    const Vec3 boxMax{LAMP_HEAD_SIZE.x * 0.5f, LAMP_POLE_HEIGHT, LAMP_HEAD.z + LAMP_HEAD_SIZE.z * 0.5f};
    const Vec3 centre = Scale(Add(boxMin, boxMax), 0.5f);
    return SocketFile("models\\yard\\lamp_post.x", {{"light", Sub(LAMP_LIGHT, centre)}});
}

// A cylinder of `width` along x centred on `centre`, capped at both ends: two
// upright halves turned over onto the x axis, one each way.
void AddAxle(Mesh& mesh, Vec3 centre, float radius, float width, uint32_t material)
{
    for (float side : {1.0f, -1.0f}) {
        const size_t first = mesh.positions.size();
        AddCylinder(mesh, Vec3{0.0f, 0.0f, 0.0f}, radius, width * 0.5f, 24, material);
        // A quarter turn about z takes the cylinder's axis (y) onto +x or -x.
        for (size_t k = first; k < mesh.positions.size(); ++k) {
            const Vec3 p = mesh.positions[k], n = mesh.normals[k];
            mesh.positions[k] = Add(centre, Vec3{side * p.y, -side * p.x, p.z});
            mesh.normals[k] = Vec3{side * n.y, -side * n.x, n.z};
        }
    }
}

// A two-wheeled hand cart, 1.7 m long with its shafts, 1.3 m across the
// wheels and 1.1 m high: a plank box on an axle, the shafts towards +z (the
// way it is pulled).
XFile Cart()
{
    constexpr float WHEEL = 0.45f, TILE = 1.0f;
    enum : uint32_t { WOOD, WHEELS };
    Mesh mesh = NewMesh("cart", {"mat_wood", "mat_wheel"});
    TiledBox(mesh, Vec3{0.0f, 0.62f, 0.0f}, Vec3{1.0f, 0.06f, 1.3f}, WOOD, TILE);   // floor
    for (float side : {-1.0f, 1.0f}) {
        TiledBox(mesh, Vec3{side * 0.48f, 0.85f, 0.0f}, Vec3{0.04f, 0.4f, 1.3f}, WOOD, TILE);    // sides
        TiledBox(mesh, Vec3{0.0f, 0.85f, side * 0.63f}, Vec3{0.92f, 0.4f, 0.04f}, WOOD, TILE);   // ends
        TiledBox(mesh, Vec3{side * 0.3f, 0.6f, 1.0f}, Vec3{0.06f, 0.06f, 0.8f}, WOOD, TILE);     // shafts
        AddAxle(mesh, Vec3{side * 0.6f, WHEEL, 0.0f}, WHEEL, 0.08f, WHEELS);
    }
    AddAxle(mesh, Vec3{0.0f, WHEEL, 0.0f}, 0.04f, 1.2f, WOOD);
    TiledBox(mesh, Vec3{0.0f, 0.27f, 0.5f}, Vec3{0.06f, 0.54f, 0.06f}, WOOD, TILE);   // the leg it rests on
    return OneFrame({Textured("mat_wood", "wood_planks.dds"), Textured("mat_wheel", "wood_planks_weathered.dds")},
                    {mesh});
}

// A yard bell: a post with a yoke and the bell hanging under it, 2.4 m high.
XFile Bell()
{
    constexpr float TILE = 1.0f;
    enum : uint32_t { WOOD, METAL };
    Mesh mesh = NewMesh("bell", {"mat_wood", "mat_bell"});
    TiledBox(mesh, Vec3{0.0f, 1.2f, 0.0f}, Vec3{0.14f, 2.4f, 0.14f}, WOOD, TILE);
    TiledBox(mesh, Vec3{0.0f, 2.3f, 0.3f}, Vec3{0.08f, 0.08f, 0.6f}, WOOD, TILE);
    AddCone(mesh, Vec3{0.0f, 1.85f, 0.5f}, 0.2f, 0.4f, 20, METAL);
    AddCylinder(mesh, Vec3{0.0f, 2.2f, 0.5f}, 0.03f, 0.06f, 8, METAL);
    return OneFrame({Textured("mat_wood", "fence_wood.dds"), Textured("mat_bell", "czarne.dds")}, {mesh});
}

// A small cube with a pointer along +z: marks a place and a direction
// (world markers such as "home", camera markers).
XFile Marker()
{
    Mesh mesh = NewMesh("marker", {"mat_marker"});
    AddBox(mesh, Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.25f, 0.25f, 0.25f}, 0);
    AddBox(mesh, Vec3{0.0f, 0.0f, 0.3f}, Vec3{0.06f, 0.06f, 0.36f}, 0);
    return OneFrame({Textured("mat_marker", "bialy.dds")}, {mesh});
}

// A small sphere of radius 0.5 (rings of latitude, segments of longitude),
// each face turned outwards: the GPS map's marker object.
XFile SphereMarker()
{
    constexpr int RINGS = 8, SEGMENTS = 12;
    constexpr float RADIUS = 0.5f, PI = 3.14159265f;
    Mesh mesh = NewMesh("marker_sphere", {"mat_marker"});
    const auto point = [&](int ring, int segment) {
        const float polar = PI * static_cast<float>(ring) / RINGS;
        const float around = 2.0f * PI * static_cast<float>(segment) / SEGMENTS;
        return Vec3{std::sin(polar) * std::cos(around), std::cos(polar), std::sin(polar) * std::sin(around)};
    };
    for (int ring = 0; ring < RINGS; ++ring)
        for (int segment = 0; segment < SEGMENTS; ++segment) {
            const Vec3 n[4] = {point(ring, segment), point(ring + 1, segment), point(ring + 1, segment + 1),
                               point(ring, segment + 1)};
            uint32_t v[4];
            for (int i = 0; i < 4; ++i)
                v[i] = AddVertex(mesh, Scale(n[i], RADIUS), n[i],
                                 Vec2{static_cast<float>(segment + (i >= 2)) / SEGMENTS,
                                      static_cast<float>(ring + (i == 1 || i == 2)) / RINGS});
            const Vec3 out = Normalise(Add(Add(n[0], n[1]), Add(n[2], n[3])));
            // The poles' rings have one triangle a segment.
            if (ring < RINGS - 1)
                AddFace(mesh, v[0], v[1], v[2], out, 0);
            if (ring > 0)
                AddFace(mesh, v[0], v[2], v[3], out, 0);
        }
    return OneFrame({Textured("mat_marker", "bialy.dds")}, {mesh});
}

} // namespace

std::vector<SampleFile> BuildYardModels()
{
    return {
        {"models/yard/ground.x", WriteXText(Ground())},
        {"models/yard/house.x", WriteXText(House())},
        {"models/yard/shed.x", WriteXText(Shed())},
        {"models/yard/fence.x", WriteXText(FenceSegment())},
        {"models/yard/crate.x", WriteXText(Crate())},
        {"models/yard/lamp_post.x", WriteXText(LampPost())},
        // Named to sort after the test fixtures' socket files ("f000"...).
        {"scripts/mesh_sockets/yard_lamp_post.txt", LampPostSockets()},
        {"models/yard/cart.x", WriteXText(Cart())},
        {"models/yard/bell.x", WriteXText(Bell())},
        {"models/yard/glass_pane.x", WriteXText(GlassPane())},
        {"prefabs/special/marker.x", WriteXText(Marker())},
        {"prefabs/special/marker_sferyczny.x", WriteXText(SphereMarker())},
    };
}

} // namespace xgen
