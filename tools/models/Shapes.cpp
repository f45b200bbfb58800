/*
 * Builds meshes by appending to them: each shape adds its vertices through AddVertex, then its
 * triangles through AddFace, which reads the corner positions back to settle the winding, so
 * vertices must exist before their faces. Indices count from the start of the mesh, and so several
 * shapes can be put into one mesh one after another. NewMesh starts such a mesh and OneFrame wraps
 * finished meshes and their materials into an XFile. BodyFiles turns that into text and pairs it
 * with the socket file.
 */
#include "tools/models/Shapes.h"

#include <cmath>
#include <cstdio>

namespace xgen {

namespace {
constexpr float PI = 3.14159265f;
}

Vec3 Add(Vec3 a, Vec3 b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(Vec3 a, Vec3 b) { return Vec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(Vec3 a, float s) { return Vec3{a.x * s, a.y * s, a.z * s}; }
Vec3 Cross(Vec3 a, Vec3 b) { return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Vec3 Normalise(Vec3 a)
{
    const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    // A zero-length vector comes back unchanged, which avoids a division by zero.
    return length > 0.0f ? Scale(a, 1.0f / length) : a;
}

uint32_t AddVertex(Mesh& mesh, Vec3 position, Vec3 normal, Vec2 uv)
{
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    mesh.uvs.push_back(uv);
    // The three arrays grow together, so this one index addresses position, normal and texture
    // coordinates alike.
    return static_cast<uint32_t>(mesh.positions.size() - 1);
}

void AddFace(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, Vec3 facing, uint32_t material)
{
    // With the game's left-handed, clockwise convention the front normal of
    // (a, b, c) is (b - a) x (c - a).
    const Vec3 n = Cross(Sub(mesh.positions[b], mesh.positions[a]), Sub(mesh.positions[c], mesh.positions[a]));
    // A negative dot product means the corners run the wrong way for the wanted side, and swapping
    // b and c turns the triangle over. For (0,0,0), (0,0,1), (1,0,1) the cross product is (0,1,0):
    // facing up keeps the order, facing down swaps it. Callers therefore need not care about
    // winding, only about a sensible facing.
    if (n.x * facing.x + n.y * facing.y + n.z * facing.z < 0.0f)
        mesh.faces.push_back({a, c, b});
    else
        mesh.faces.push_back({a, b, c});
    // One entry per face, in step with the faces array.
    mesh.faceMaterials.push_back(material);
}

void AddQuad(Mesh& mesh, Vec3 centre, Vec3 right, Vec3 up, uint32_t material)
{
    // With right (1,0,0) and up (0,1,0) the cross product is (0,0,1), so the front normal becomes
    // (0,0,-1). Exchanging right and up would turn the quad to face the other way.
    const Vec3 n = Normalise(Scale(Cross(right, up), -1.0f));
    const uint32_t bl = AddVertex(mesh, Sub(Sub(centre, right), up), n, Vec2{0.0f, 1.0f});
    const uint32_t tl = AddVertex(mesh, Add(Sub(centre, right), up), n, Vec2{0.0f, 0.0f});
    const uint32_t tr = AddVertex(mesh, Add(Add(centre, right), up), n, Vec2{1.0f, 0.0f});
    const uint32_t br = AddVertex(mesh, Sub(Add(centre, right), up), n, Vec2{1.0f, 1.0f});
    // Both triangles share the diagonal from bottom left to top right.
    AddFace(mesh, bl, tl, tr, n, material);
    AddFace(mesh, bl, tr, br, n, material);
}

void AddDoubleQuad(Mesh& mesh, Vec3 centre, Vec3 right, Vec3 up, uint32_t material)
{
    AddQuad(mesh, centre, right, up, material);
    // The four vertices AddQuad has just appended; this must be taken before the back's vertices
    // make the array longer.
    const size_t front = mesh.positions.size() - 4;
    uint32_t back[4];
    for (int k = 0; k < 4; ++k) {
        // The back needs vertices of its own because a vertex carries a single normal.
        const Vec3 n = mesh.normals[front + k];
        back[k] = AddVertex(mesh, mesh.positions[front + k], Scale(n, -1.0f), mesh.uvs[front + k]);
    }
    const Vec3 facing = Scale(mesh.normals[front], -1.0f);
    AddFace(mesh, back[0], back[1], back[2], facing, material);
    AddFace(mesh, back[0], back[2], back[3], facing, material);
}

void AddBox(Mesh& mesh, Vec3 centre, Vec3 size, uint32_t material)
{
    const float hx = size.x * 0.5f, hy = size.y * 0.5f, hz = size.z * 0.5f;
    // In each row the normal equals minus right x up, the rule AddQuad uses, so every side faces
    // outwards.
    const struct {
        Vec3 normal, right, up;
    } sides[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    // Each axis in the table has one non-zero component, so this gives the half extent along it:
    // for a size of (2, 6, 4) the normal (0,1,0) becomes (0,3,0), the offset from the centre to
    // the top side.
    auto half = [&](Vec3 axis) { return Vec3{axis.x * hx, axis.y * hy, axis.z * hz}; };
    for (const auto& s : sides)
        AddQuad(mesh, Add(centre, half(s.normal)), half(s.right), half(s.up), material);
}

void AddCylinder(Mesh& mesh, Vec3 base, float radius, float height, int segments, uint32_t material)
{
    const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
    // One column more than there are segments: the last repeats the first position with u = 1, so
    // the texture does not run backwards across the closing side. Eight segments give nine
    // columns.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(segments);
        const Vec3 n{std::cos(a), 0.0f, std::sin(a)};
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        AddVertex(mesh, Add(base, Scale(n, radius)), n, Vec2{u, 1.0f});
        AddVertex(mesh, Add(base, Vec3{n.x * radius, height, n.z * radius}), n, Vec2{u, 0.0f});
    }
    for (int i = 0; i < segments; ++i) {
        // Columns are stored as base and top pairs, so with first = 0 side 2 uses vertices 4, 5, 6
        // and 7.
        const uint32_t b0 = first + 2 * i, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        // The direction through the middle of the side, used only to choose its winding.
        const float a = 2.0f * PI * (static_cast<float>(i) + 0.5f) / static_cast<float>(segments);
        const Vec3 out{std::cos(a), 0.0f, std::sin(a)};
        AddFace(mesh, b0, t0, t1, out, material);
        AddFace(mesh, b0, t1, b1, out, material);
    }
    const Vec3 up{0.0f, 1.0f, 0.0f};
    // The cap has its own rim vertices because those of the wall have normals pointing outwards.
    // The base is left open.
    const uint32_t centre = AddVertex(mesh, Add(base, Vec3{0.0f, height, 0.0f}), up, Vec2{0.5f, 0.5f});
    const uint32_t ring = static_cast<uint32_t>(mesh.positions.size());
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(segments);
        AddVertex(mesh, Add(base, Vec3{std::cos(a) * radius, height, std::sin(a) * radius}), up,
                  Vec2{0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i)
        AddFace(mesh, centre, ring + i, ring + i + 1, up, material);
}

void AddCone(Mesh& mesh, Vec3 base, float radius, float height, int segments, uint32_t material)
{
    // The upward part of the side normal, which makes it perpendicular to the slant. With radius 2
    // and height 4 it is 0.5, and (1, 0.5) dot (-2, 4) is 0. The height must not be zero.
    const float slope = radius / height;
    for (int i = 0; i < segments; ++i) {
        const float a0 = 2.0f * PI * static_cast<float>(i) / static_cast<float>(segments);
        const float a1 = 2.0f * PI * static_cast<float>(i + 1) / static_cast<float>(segments);
        const float am = (a0 + a1) * 0.5f;
        const Vec3 n0 = Normalise(Vec3{std::cos(a0), slope, std::sin(a0)});
        const Vec3 n1 = Normalise(Vec3{std::cos(a1), slope, std::sin(a1)});
        const Vec3 nm = Normalise(Vec3{std::cos(am), slope, std::sin(am)});
        const uint32_t p0 = AddVertex(mesh, Add(base, Vec3{std::cos(a0) * radius, 0.0f, std::sin(a0) * radius}), n0,
                                      Vec2{static_cast<float>(i) / static_cast<float>(segments), 1.0f});
        const uint32_t p1 = AddVertex(mesh, Add(base, Vec3{std::cos(a1) * radius, 0.0f, std::sin(a1) * radius}), n1,
                                      Vec2{static_cast<float>(i + 1) / static_cast<float>(segments), 1.0f});
        // Each segment has its own tip vertex, since the normal there differs from side to side.
        // No base disc is added.
        const uint32_t top = AddVertex(mesh, Add(base, Vec3{0.0f, height, 0.0f}), nm,
                                       Vec2{(static_cast<float>(i) + 0.5f) / static_cast<float>(segments), 0.0f});
        AddFace(mesh, p0, top, p1, nm, material);
    }
}

void AddGrid(Mesh& mesh, int cells, float size, uint32_t material)
{
    const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
    const Vec3 up{0.0f, 1.0f, 0.0f};
    const float step = size / static_cast<float>(cells);
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i)
            AddVertex(mesh, Vec3{i * step - size * 0.5f, 0.0f, j * step - size * 0.5f}, up,
                      Vec2{static_cast<float>(i) / static_cast<float>(cells),
                           static_cast<float>(j) / static_cast<float>(cells)});
    const uint32_t row = static_cast<uint32_t>(cells + 1);
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // Vertices lie row by row along x, so adding row moves one step along z. With 2 cells
            // a row holds 3 vertices, and cell (1, 1) starts at first + 4.
            const uint32_t a = first + j * row + i;
            AddFace(mesh, a, a + row, a + row + 1, up, material);
            AddFace(mesh, a, a + row + 1, a + 1, up, material);
        }
}

Material Painted(const char* name, const samplepaint::Paint& paint) { return Material{name, 1, 1, 1, 1, paint.texture}; }
Material Textured(const char* name, const char* texture) { return Material{name, 1, 1, 1, 1, texture}; }

XFile OneFrame(std::vector<Material> materials, std::vector<Mesh> meshes)
{
    XFile file;
    file.materials = std::move(materials);
    Frame frame;
    frame.name = "Scene_Root";
    frame.meshes = std::move(meshes);
    file.frames.push_back(std::move(frame));
    return file;
}

Mesh NewMesh(const char* name, std::vector<std::string> refs)
{
    Mesh mesh;
    mesh.name = name;
    mesh.materialRefs = std::move(refs);
    return mesh;
}

void AddClosedCylinderX(Mesh& mesh, Vec3 centre, float radius, float width, int segments, uint32_t material)
{
    // Marks where this shape begins, so that the turn at the end leaves earlier shapes in the mesh
    // alone.
    const size_t first = mesh.positions.size();
    // Built upright and centred on the origin, so that the turn keeps it centred and the move to
    // the centre can come last.
    AddCylinder(mesh, Vec3{0.0f, -0.5f * width, 0.0f}, radius, width, segments, material);
    const Vec3 down{0.0f, -1.0f, 0.0f};
    // Closes the base that AddCylinder leaves open. It is added before the turn, while down is
    // still the direction this end faces.
    const uint32_t middle = AddVertex(mesh, Vec3{0.0f, -0.5f * width, 0.0f}, down, Vec2{0.5f, 0.5f});
    const uint32_t ring = static_cast<uint32_t>(mesh.positions.size());
    for (int i = 0; i <= segments; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(segments);
        AddVertex(mesh, Vec3{std::cos(a) * radius, -0.5f * width, std::sin(a) * radius}, down,
                  Vec2{0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i)
        AddFace(mesh, middle, ring + i + 1, ring + i, down, material);
    // Onto its side: y becomes x (a quarter turn about z), then to the centre.
    for (size_t k = first; k < mesh.positions.size(); ++k) {
        // The turn is a pure rotation without mirroring, so the windings chosen earlier stay
        // right. The top cap at y = width / 2 ends at x = width / 2. Normals are turned too but
        // not moved by the centre.
        const Vec3 p = mesh.positions[k];
        const Vec3 n = mesh.normals[k];
        mesh.positions[k] = Add(Vec3{p.y, -p.x, p.z}, centre);
        mesh.normals[k] = Vec3{n.y, -n.x, n.z};
    }
}

std::string SocketFile(const char* meshFile, const std::vector<Socket>& sockets)
{
    std::string text = std::string("mesh_filename ") + meshFile + "\r\n";
    for (const Socket& s : sockets) {
        char line[160];
        // The height goes last: a socket at x 8.5, y 4, z 0 is written as 8.500 0.000 4.000.
        std::snprintf(line, sizeof(line), "socket %s %.3f %.3f %.3f\r\n", s.name, s.at.x, s.at.z, s.at.y);
        text += line;
    }
    return text;
}

std::vector<SampleFile> BodyFiles(const char* meshFile, const XFile& body, const char* socketFile,
                                  const std::vector<Socket>& sockets)
{
    // Only the output path gets forward slashes; the socket file's text keeps the mesh name as it
    // was given.
    std::string path = meshFile;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return {{path, WriteXText(body)},
            {std::string("scripts/mesh_sockets/") + socketFile, SocketFile(meshFile, sockets)}};
}

} // namespace xgen
