// The static sample meshes. Texture names are those of the sample textures:
// "checker.dds", "bialy.dds", "wood_planks.dds", "wood_planks_weathered.dds",
// "hedge_leaves.dds" (alpha-tested, two-sided) and the fruit surfaces
// "cherry.dds", "plums.dds", "apples.dds", "currant.dds", "goosberry.dds".
#include "tools/models/SampleModels.h"
#include "tools/models/Shapes.h"

#include <bit>
#include <cmath>

namespace xgen {

namespace {

constexpr float PI = 3.14159265f;

Vec3 AroundY(float degrees, float length)
{
    const float a = degrees * PI / 180.0f;
    return Vec3{std::cos(a) * length, 0.0f, std::sin(a) * length};
}

XFile Box()
{
    Mesh mesh = NewMesh("box", {"mat_checker"});
    AddBox(mesh, Vec3{0.0f, 0.5f, 0.0f}, Vec3{1.0f, 1.0f, 1.0f}, 0);
    return OneFrame({{"mat_checker", 1, 1, 1, 1, "checker.dds"}}, {mesh});
}

// Two Mesh blocks, the roof first: the subsets still follow the material
// order (walls, then roof).
XFile Barn()
{
    Mesh roof = NewMesh("roof", {"mat_roof"});
    AddQuad(roof, Vec3{-1.6f, 3.8f, 0.0f}, Vec3{0.0f, 0.0f, -4.2f}, Vec3{1.6f, 0.8f, 0.0f}, 0);
    AddQuad(roof, Vec3{1.6f, 3.8f, 0.0f}, Vec3{0.0f, 0.0f, 4.2f}, Vec3{-1.6f, 0.8f, 0.0f}, 0);

    Mesh walls = NewMesh("walls", {"mat_wood"});
    AddBox(walls, Vec3{0.0f, 1.5f, 0.0f}, Vec3{6.0f, 3.0f, 8.0f}, 0);
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 n{0.0f, 0.0f, side};
        const uint32_t a = AddVertex(walls, Vec3{-3.0f, 3.0f, 4.0f * side}, n, Vec2{0.0f, 1.0f});
        const uint32_t b = AddVertex(walls, Vec3{3.0f, 3.0f, 4.0f * side}, n, Vec2{1.0f, 1.0f});
        const uint32_t c = AddVertex(walls, Vec3{0.0f, 4.6f, 4.0f * side}, n, Vec2{0.5f, 0.0f});
        AddFace(walls, a, b, c, n, 0);
    }
    return OneFrame({{"mat_wood", 1, 1, 1, 1, "wood_planks.dds"}, {"mat_roof", 1, 1, 1, 1, "wood_planks_weathered.dds"}},
                    {roof, walls});
}

XFile Tree()
{
    Mesh mesh = NewMesh("tree", {"mat_bark", "mat_leaves"});
    AddCylinder(mesh, Vec3{0.0f, 0.0f, 0.0f}, 0.25f, 3.0f, 8, 0);
    for (float angle : {0.0f, 60.0f, 120.0f})
        AddDoubleQuad(mesh, Vec3{0.0f, 4.2f, 0.0f}, AroundY(angle, 1.6f), Vec3{0.0f, 1.6f, 0.0f}, 1);
    return OneFrame({{"mat_bark", 1, 1, 1, 1, "wood_planks.dds"}, {"mat_leaves", 1, 1, 1, 1, "hedge_leaves.dds"}},
                    {mesh});
}

XFile Silo(int segments)
{
    Mesh mesh = NewMesh("silo", {"mat_walls", "mat_roof"});
    AddCylinder(mesh, Vec3{0.0f, 0.0f, 0.0f}, 3.0f, 10.0f, segments, 0);
    AddCone(mesh, Vec3{0.0f, 10.0f, 0.0f}, 3.2f, 2.0f, segments, 1);
    return OneFrame({{"mat_walls", 1, 1, 1, 1, "checker.dds"}, {"mat_roof", 1, 1, 1, 1, "bialy.dds"}}, {mesh});
}

// A post standing on its origin: the reader keeps its positions.
XFile PostNoCenter()
{
    Mesh mesh = NewMesh("post", {"mat_white"});
    AddBox(mesh, Vec3{0.0f, 1.0f, 0.0f}, Vec3{0.2f, 2.0f, 0.2f}, 0);
    return OneFrame({{"mat_white", 1, 1, 1, 1, "bialy.dds"}}, {mesh});
}

// Three blades seen from both sides: the back of a blade repeats the front's
// positions and texture coordinates, which the grass welding merges.
XFile GrassTuft()
{
    Mesh mesh = NewMesh("tuft", {"mat_grass"});
    for (float angle : {0.0f, 60.0f, 120.0f})
        AddDoubleQuad(mesh, Vec3{0.0f, 0.3f, 0.0f}, AroundY(angle, 0.25f), Vec3{0.0f, 0.3f, 0.0f}, 0);
    return OneFrame({{"mat_grass", 1, 1, 1, 1, "hedge_leaves.dds"}}, {mesh});
}

// A box whose normals, texture coordinates, tangents and binormals come in a
// DeclData block; its MeshTextureCoords are zeros that the reader ignores.
XFile DeclBox()
{
    Mesh mesh = NewMesh("declbox", {"mat_checker"});
    AddBox(mesh, Vec3{0.0f, 0.0f, 0.0f}, Vec3{2.0f, 2.0f, 2.0f}, 0);
    // normal (float3, usage 3), texture coordinate 0 (float2, usage 5),
    // tangent (float3, usage 6), binormal (float3, usage 7): 11 words a vertex.
    mesh.declElements = {{2, 0, 3, 0}, {1, 0, 5, 0}, {2, 0, 6, 0}, {2, 0, 7, 0}};
    for (size_t quad = 0; quad < mesh.positions.size(); quad += 4) {
        // AddQuad's corners: bottom-left, top-left, top-right, bottom-right.
        const Vec3 tangent = Normalise(Sub(mesh.positions[quad + 2], mesh.positions[quad + 1]));
        const Vec3 binormal = Normalise(Sub(mesh.positions[quad], mesh.positions[quad + 1]));
        for (size_t k = quad; k < quad + 4; ++k) {
            const Vec3& n = mesh.normals[k];
            for (float f : {n.x, n.y, n.z, mesh.uvs[k].u, mesh.uvs[k].v, tangent.x, tangent.y, tangent.z, binormal.x,
                            binormal.y, binormal.z})
                mesh.declWords.push_back(std::bit_cast<uint32_t>(f + 0.0f));   // no -0
        }
    }
    mesh.normals.clear();
    for (Vec2& uv : mesh.uvs)
        uv = Vec2{0.0f, 0.0f};
    return OneFrame({{"mat_checker", 1, 1, 1, 1, "checker.dds"}}, {mesh});
}

// An open crate: its floor, whose top the "loading" socket marks, and four walls.
XFile PalletBox()
{
    Mesh mesh = NewMesh("palletbox", {"mat_wood"});
    AddBox(mesh, Vec3{0.0f, 0.05f, 0.0f}, Vec3{1.2f, 0.1f, 1.0f}, 0);
    AddBox(mesh, Vec3{0.0f, 0.45f, 0.475f}, Vec3{1.2f, 0.7f, 0.05f}, 0);
    AddBox(mesh, Vec3{0.0f, 0.45f, -0.475f}, Vec3{1.2f, 0.7f, 0.05f}, 0);
    AddBox(mesh, Vec3{0.575f, 0.45f, 0.0f}, Vec3{0.05f, 0.7f, 0.9f}, 0);
    AddBox(mesh, Vec3{-0.575f, 0.45f, 0.0f}, Vec3{0.05f, 0.7f, 0.9f}, 0);
    return OneFrame({{"mat_wood", 1, 1, 1, 1, "wood_planks.dds"}}, {mesh});
}

// The fruit level inside a pallet box: one flat quad facing up.
XFile FruitSurface(const std::string& texture)
{
    Mesh mesh = NewMesh("surface", {"mat_fruit"});
    AddQuad(mesh, Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.55f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, 0.45f}, 0);
    return OneFrame({{"mat_fruit", 1, 1, 1, 1, texture}}, {mesh});
}

// A round bale lying on its side, 1.2 across and 1.2 wide, its axis along x:
// a closed cylinder turned down onto its side. The physics builds the bale's
// hull from the coarser one of the same size.
XFile Bale(int segments)
{
    Mesh mesh = NewMesh("bale", {"mat_hay"});
    AddClosedCylinderX(mesh, Vec3{0.0f, 0.0f, 0.0f}, 0.6f, 1.2f, segments, 0);
    return OneFrame({{"mat_hay", 1, 1, 1, 1, "ter_sand001.dds"}}, {mesh});
}

} // namespace

std::vector<SampleFile> BuildStaticModels()
{
    std::vector<SampleFile> files = {
        {"models/box.x", WriteXText(Box())},
        {"models/barn.x", WriteXText(Barn())},
        {"models/tree.x", WriteXText(Tree())},
        {"models/lod/silo.x", WriteXText(Silo(24))},
        {"models/lod/silo_lod1.x", WriteXText(Silo(12))},
        {"models/lod/silo_lod2.x", WriteXText(Silo(6))},
        {"models/post_nocenter.x", WriteXText(PostNoCenter())},
        {"models/grass/grass_tuft.x", WriteXText(GrassTuft())},
        {"models/decl_box.x", WriteXText(DeclBox())},
        {"prefabs/pojazdy/palletbox/palletbox.x", WriteXText(PalletBox())},
        {"prefabs/pojazdy/baller01_A/hay.X", WriteXText(Bale(24))},
        {"prefabs/pojazdy/baller01_A/hay_physics.x", WriteXText(Bale(12))},
    };
    for (const char* fruit : {"cherry", "plums", "apples", "currant", "goosberry"})
        files.push_back({std::string("prefabs/pojazdy/palletbox/surface_") + fruit + ".x",
                         WriteXText(FruitSurface(std::string(fruit) + ".dds"))});
    return files;
}

} // namespace xgen
