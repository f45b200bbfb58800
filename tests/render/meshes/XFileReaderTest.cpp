// The .x text reader: every sample model parses into its expected subsets,
// vertex counts, bounds and textures; the grammar's edge cases; damaged
// files refused with a log line.
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "render/meshes/XFileParse.h"
#include "render/meshes/XFileReader.h"
#include "tests/render/meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using meshtest::CLogMark;
using meshtest::WriteGameFile;

// What one subset must hold after welding, so the vertex count can be lower than the number of
// face corners: 12 triangles of the box have 36 corners but keep 24 vertices.
struct strSubsetExpect {
    const char* texture;
    uint32_t vertices;
    uint32_t faces;
};

// One sample model and its expected mesh. The radius is measured from the origin and can be
// smaller than the distance to a box corner: the silo expects 6.7082, the root of 9 + 36, while
// its box corner (3.2, 6, 3.2) lies about 7.52 away. The uncentred post expects the root of 0.01 +
// 4 + 0.01, about 2.005.
struct strModelCase {
    const char* name;
    bool centred;
    std::vector<strSubsetExpect> subsets;
    vm::Float3 boxMin, boxMax;
    float radius;
};

float Length(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// The reader's tests never write cache files: the cache has tests of its own.
class XFileReader : public ::testing::Test {
protected:
    // The setting is global and shared with the other tests of the program, so its value is saved
    // before it is changed and put back in TearDown, which runs even when an assertion ended the
    // test early.
    void SetUp() override
    {
        m_SavedUseOpt = g_Settings.UseOPT;
        g_Settings.UseOPT = 0;
        m_pMesh = std::make_unique<strMeshData>();
    }
    void TearDown() override { g_Settings.UseOPT = m_SavedUseOpt; }

    // Tests read several files into this one mesh, so they also depend on each read replacing what
    // the previous one left.
    strMeshData& Mesh() { return *m_pMesh; }

private:
    uint8_t m_SavedUseOpt = 1;
    std::unique_ptr<strMeshData> m_pMesh;
};

// Properties every finished mesh has: contiguous subsets covering all
// vertices and faces, indices inside their subset, unit normals with
// tangents and binormals at right angles to them.
void ExpectWellFormed(const strMeshData& mesh, const char* name, bool unitNormals)
{
    SCOPED_TRACE(name);
    // The loops below index the lists by these counts. A failed assertion here leaves this helper
    // but not the test that called it.
    ASSERT_EQ(mesh.pArVertex.size(), mesh.dwVertices);
    // dwIndices counts triangles, not single indices: the box has 12 and its index list has 36
    // entries.
    ASSERT_EQ(mesh.pIndices.size(), static_cast<size_t>(mesh.dwIndices) * 3);
    // Running totals of the subsets seen so far. Each subset must begin where the one before
    // ended: the barn's first has 30 vertices and 14 faces, so its second must start at vertex 30
    // and face 14.
    uint32_t vertexStart = 0, faceStart = 0;
    for (uint32_t s = 0; s < mesh.dwNumSubsets; ++s) {
        EXPECT_EQ(mesh.SubsetVertexStart[s], vertexStart);
        EXPECT_EQ(mesh.SubsetFaceStart[s], faceStart);
        // Faces are numbered through the whole mesh, but their indices count from the subset's
        // first vertex, so the limit is the subset's own vertex count.
        for (uint32_t f = faceStart; f < faceStart + mesh.SubsetFaceCount[s]; ++f)
            for (int k = 0; k < 3; ++k)
                EXPECT_LT(mesh.pIndices[f * 3 + k], mesh.SubsetVertexCount[s]);
        vertexStart += mesh.SubsetVertexCount[s];
        faceStart += mesh.SubsetFaceCount[s];
    }
    // Ending exactly at the mesh totals shows that no vertex or face lies behind the last subset.
    EXPECT_EQ(vertexStart, mesh.dwVertices);
    EXPECT_EQ(faceStart, mesh.dwIndices);
    if (!unitNormals)
        return;
    // A dot product near zero means a right angle. The tangent and the binormal are each held
    // against the normal, not against each other.
    for (const AR_VERTEX& v : mesh.pArVertex) {
        EXPECT_NEAR(Length(v.nx, v.ny, v.nz), 1.0f, 1e-4f);
        EXPECT_NEAR(Length(v.tx, v.ty, v.tz), 1.0f, 1e-4f);
        EXPECT_NEAR(Length(v.bx, v.by, v.bz), 1.0f, 1e-4f);
        EXPECT_NEAR(v.nx * v.tx + v.ny * v.ty + v.nz * v.tz, 0.0f, 1e-4f);
        EXPECT_NEAR(v.nx * v.bx + v.ny * v.by + v.nz * v.bz, 0.0f, 1e-4f);
    }
}

// Compares each axis to within 0.001, which leaves room for expected values written with four
// decimals. The label tells which vector of a case failed.
void ExpectVector(const vm::Float3& actual, const vm::Float3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

TEST_F(XFileReader, SampleModelsParseIntoTheirSubsetsAndBounds)
{
    // Subsets are listed in the order the reader must produce them. The centred models expect
    // boxes symmetric about the origin, while the uncentred post keeps its y range of 0 to 2.
    const std::vector<strModelCase> cases = {
        {"models\\box.x", true, {{"checker.dds", 24, 12}}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0.8660f},
        // Roof block first in the file; subsets follow the material order.
        {"models\\barn.x", true, {{"wood_planks.dds", 30, 14}, {"wood_planks_weathered.dds", 8, 4}},
         {-3.2f, -2.3f, -4.2f}, {3.2f, 2.3f, 4.2f}, 5.5036f},
        // The cap's seam vertex welds (same place, normal and texture point).
        {"models\\tree.x", true, {{"wood_planks.dds", 27, 24}, {"hedge_leaves.dds", 24, 12}},
         {-1.6f, -2.9f, -1.3856f}, {1.6f, 2.9f, 1.3856f}, 3.3121f},
        {"models\\lod\\silo.x", true, {{"checker.dds", 75, 72}, {"bialy.dds", 49, 24}},
         {-3.2f, -6.0f, -3.2f}, {3.2f, 6.0f, 3.2f}, 6.7082f},
        {"models\\lod\\silo_lod1.x", true, {{"checker.dds", 39, 36}, {"bialy.dds", 25, 12}},
         {-3.2f, -6.0f, -3.2f}, {3.2f, 6.0f, 3.2f}, 6.7082f},
        {"models\\lod\\silo_lod2.x", true, {{"checker.dds", 21, 18}, {"bialy.dds", 13, 6}},
         {-3.2f, -6.0f, -2.7713f}, {3.2f, 6.0f, 2.7713f}, 6.7082f},
        {"models\\post_nocenter.x", false, {{"bialy.dds", 24, 12}}, {-0.1f, 0.0f, -0.1f}, {0.1f, 2.0f, 0.1f}, 2.005f},
        // Front and back of each blade weld with the grass tolerances.
        {"models\\grass\\grass_tuft.x", true, {{"hedge_leaves.dds", 12, 12}},
         {-0.25f, -0.3f, -0.2165f}, {0.25f, 0.3f, 0.2165f}, 0.3905f},
        {"models\\decl_box.x", true, {{"checker.dds", 24, 12}}, {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, 1.7321f},
        {"prefabs\\pojazdy\\palletbox\\palletbox.x", true, {{"wood_planks.dds", 120, 60}},
         {-0.6f, -0.4f, -0.5f}, {0.6f, 0.4f, 0.5f}, 0.8775f},
        {"prefabs\\pojazdy\\palletbox\\surface_cherry.x", true, {{"cherry.dds", 4, 2}},
         {-0.55f, 0.0f, -0.45f}, {0.55f, 0.0f, 0.45f}, 0.7106f},
        {"prefabs\\pojazdy\\palletbox\\surface_plums.x", true, {{"plums.dds", 4, 2}},
         {-0.55f, 0.0f, -0.45f}, {0.55f, 0.0f, 0.45f}, 0.7106f},
        {"prefabs\\pojazdy\\palletbox\\surface_apples.x", true, {{"apples.dds", 4, 2}},
         {-0.55f, 0.0f, -0.45f}, {0.55f, 0.0f, 0.45f}, 0.7106f},
        {"prefabs\\pojazdy\\palletbox\\surface_currant.x", true, {{"currant.dds", 4, 2}},
         {-0.55f, 0.0f, -0.45f}, {0.55f, 0.0f, 0.45f}, 0.7106f},
        {"prefabs\\pojazdy\\palletbox\\surface_goosberry.x", true, {{"goosberry.dds", 4, 2}},
         {-0.55f, 0.0f, -0.45f}, {0.55f, 0.0f, 0.45f}, 0.7106f},
    };
    for (const strModelCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ReadMeshFromXFile(c.name, c.centred, &Mesh()));
        strMeshData& mesh = Mesh();
        ASSERT_EQ(mesh.dwNumSubsets, c.subsets.size());
        // The mesh totals are summed from the expected subsets, so a row states each number once.
        uint32_t vertices = 0, faces = 0;
        for (size_t s = 0; s < c.subsets.size(); ++s) {
            EXPECT_STREQ(mesh.SubsetTextures[s], c.subsets[s].texture) << "subset " << s;
            EXPECT_EQ(mesh.SubsetVertexCount[s], c.subsets[s].vertices) << "subset " << s;
            EXPECT_EQ(mesh.SubsetFaceCount[s], c.subsets[s].faces) << "subset " << s;
            vertices += c.subsets[s].vertices;
            faces += c.subsets[s].faces;
        }
        EXPECT_EQ(mesh.dwVertices, vertices);
        EXPECT_EQ(mesh.dwIndices, faces);
        ExpectVector(mesh.vBoxMin, c.boxMin, "box minimum");
        ExpectVector(mesh.vBoxMax, c.boxMax, "box maximum");
        EXPECT_NEAR(mesh.fRadius, c.radius, 1e-3f);
        EXPECT_EQ(mesh.bCentred, c.centred ? 1 : 0);
        // The mesh must come from the .x text itself and not from a cache file, which is why SetUp
        // switches the option off.
        EXPECT_EQ(mesh.bFromCache, 0);
        ExpectWellFormed(mesh, c.name, true);
    }
}

TEST_F(XFileReader, TangentsAreMadeOrTakenFromDeclData)
{
    // The box has no DeclData: tangent along increasing u, binormal along
    // increasing v. The DeclData box brings the same frame and its own
    // texture coordinates; its zero MeshTextureCoords are not used.
    const struct {
        const char* name;
        vm::Float3 position;
        // Expected value of the three flags below. They tell whether DeclData supplied the
        // attribute, not whether the vertex has it: the plain box has the normal (0, 0, -1) and
        // still expects 0.
        uint8_t declared;
    } cases[] = {
        {"models\\box.x", {-0.5f, -0.5f, -0.5f}, 0},
        {"models\\decl_box.x", {-1.0f, -1.0f, -1.0f}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ReadMeshFromXFile(c.name, true, &Mesh()));
        // Both boxes must give the same frame at their first vertex, one by calculation and the
        // other from its file.
        const AR_VERTEX& v = Mesh().pArVertex[0];
        ExpectVector({v.x, v.y, v.z}, c.position, "position");
        ExpectVector({v.nx, v.ny, v.nz}, {0.0f, 0.0f, -1.0f}, "normal");
        ExpectVector({v.tx, v.ty, v.tz}, {1.0f, 0.0f, 0.0f}, "tangent");
        // The binormal points down because v grows downwards: this corner is at the bottom of the
        // box and has v = 1.
        ExpectVector({v.bx, v.by, v.bz}, {0.0f, -1.0f, 0.0f}, "binormal");
        EXPECT_FLOAT_EQ(v.u, 0.0f);
        EXPECT_FLOAT_EQ(v.v, 1.0f);
        EXPECT_EQ(Mesh().bHasTangent, c.declared);
        EXPECT_EQ(Mesh().bHasBinormal, c.declared);
        EXPECT_EQ(Mesh().bHasNormal, c.declared);
    }
}

// ---- Small hand-written files ------------------------------------------------

const char MATERIALS[] = "xof 0303txt 0032\n"
                         "Material red {\n 1.0;0.0;0.0;1.0;;\n TextureFilename {\n  \"red.dds\";\n }\n}\n"
                         "Material blue {\n 0.0;0.0;1.0;1.0;;\n TextureFilename {\n  \"blue.dds\";\n }\n}\n"
                         "Material green {\n 0.0;1.0;0.0;1.0;;\n TextureFilename {\n  \"green.dds\";\n }\n}\n";

// Sixteen values row by row, with the translation in the last row: replacing the 0,0,0 there with
// 0,5,0 moves the mesh up by 5.
const char IDENTITY_FRAME[] = "FrameTransformMatrix {\n 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n}\n";

// A material list giving every face material 0 of the list, which names `ref`.
std::string OneMaterialList(int faces, const char* ref = "{ red }")
{
    // The first number is the count of materials in the list, the second the count of entries, one
    // for each face. Two faces give "1; 2; 0; 0;" followed by the reference.
    std::string text = "MeshMaterialList {\n1;\n" + std::to_string(faces) + ";\n";
    for (int f = 0; f < faces; ++f)
        text += "0;\n";
    return text + ref + "\n}\n";
}

// One triangle at height y in its own Mesh block.
std::string TriangleBlock(float y)
{
    // The three vertices share this height, so a test can tell from y which block a vertex came
    // from.
    const std::string h = std::to_string(y);
    return "Mesh {\n3;\n0;" + h + ";0;,\n0;" + h + ";1;,\n1;" + h + ";1;;\n1;\n3;0,1,2;;\n" + OneMaterialList(1) +
           "}\n";
}

// DeclData element sizes by type (0-16: 4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4,
// 8, 4, 4, 4, 8 bytes), each element's offset the sum of the sizes before it;
// usage 3 is the normal, 5 with index 0 the texture coordinates, 6 the
// tangent, 7 the binormal.
TEST(XFileDeclData, ElementSizesAndAttributeOffsets)
{
    // The offset expected for an attribute the elements do not declare. It cannot be mistaken for
    // a real one, as eight elements of at most 16 bytes end at byte 128.
    constexpr uint32_t ABSENT = 256;
    const struct {
        const char* what;
        const char* elements;   // count, then type;method;usage;index per element
        // Bytes of one vertex, then the byte offset of each attribute. In the third row the sizes
        // 12, 8, 12 and 12 add up to 44 and put the attributes at 0, 12, 20 and 32. In the fourth,
        // the coordinates with index 1 sit at byte 20 and are passed over for those with index 0
        // at 28.
        uint32_t size, normal, texCoord, tangent, binormal;
    } cases[] = {
        {"types 0-7", "8;\n0;0;0;0;,\n1;0;0;0;,\n2;0;0;0;,\n3;0;0;0;,\n4;0;0;0;,\n5;0;0;0;,\n6;0;0;0;,\n7;0;0;0;;\n",
         60, ABSENT, ABSENT, ABSENT, ABSENT},
        {"types 8-15", "8;\n8;0;0;0;,\n9;0;0;0;,\n10;0;0;0;,\n11;0;0;0;,\n12;0;0;0;,\n13;0;0;0;,\n14;0;0;0;,\n15;0;0;0;;\n",
         40, ABSENT, ABSENT, ABSENT, ABSENT},
        {"normal, coordinates, tangent, binormal", "4;\n2;0;3;0;,\n1;0;5;0;,\n2;0;6;0;,\n2;0;7;0;;\n", 44, 0, 12, 20, 32},
        // A second set of coordinates is not the texture's; type 16 is 8 bytes.
        {"type 16 first", "4;\n16;0;0;0;,\n2;0;3;0;,\n1;0;5;1;,\n1;0;5;0;;\n", 36, 8, 28, ABSENT, ABSENT},
        {"tangent and binormal apart", "3;\n3;0;6;0;,\n0;0;0;0;,\n2;0;7;0;;\n", 32, ABSENT, ABSENT, 0, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // DeclData is counted in 4-byte words over all vertices: 44 bytes are 11 words, so three
        // vertices need 33.
        const uint32_t words = c.size / 4 * 3;
        std::string text = std::string(MATERIALS) + "Mesh {\n3;\n0;0;0;,\n0;1;0;,\n1;1;0;;\n1;\n3;0,1,2;;\n" +
                           OneMaterialList(1) + "DeclData {\n" + c.elements + std::to_string(words) + ";\n";
        // The values are all zero because the test looks at the layout and the word count, not at
        // the attributes read.
        for (uint32_t w = 0; w < words; ++w)
            text += "0,\n";
        text += "}\n}\n";
        auto data = std::make_unique<strXFileData>();
        // The text goes straight to the parser, with no file written and no mesh built, so the
        // offsets can be examined before anything uses them.
        ASSERT_TRUE(ReadXFileText(text.data(), text.size(), "models\\decl.x", data.get()));
        EXPECT_EQ(data->DeclSize, c.size);
        EXPECT_EQ(data->NormalOffset, c.normal);
        EXPECT_EQ(data->TexCoordOffset, c.texCoord);
        EXPECT_EQ(data->TangentOffset, c.tangent);
        EXPECT_EQ(data->BinormalOffset, c.binormal);
        // Each flag must agree with its offset: set when the attribute has a place in the vertex,
        // clear when it is absent.
        EXPECT_EQ(data->bHasNormal, c.normal != ABSENT);
        EXPECT_EQ(data->bHasTangent, c.tangent != ABSENT);
        EXPECT_EQ(data->bHasBinormal, c.binormal != ABSENT);
        EXPECT_EQ(data->pDeclData.size(), words);
    }
}

TEST_F(XFileReader, TwoMeshBlocksBecomeOneMesh)
{
    // Both blocks use red, so they must share a subset. Their heights differ, so no vertex of one
    // welds with the other and all six stay.
    WriteGameFile("models\\test\\two_blocks_nocenter.x",
                  std::string(MATERIALS) + IDENTITY_FRAME + TriangleBlock(1.0f) + TriangleBlock(2.0f));
    ASSERT_TRUE(ReadMeshFromXFile("models\\test\\two_blocks_nocenter.x", false, &Mesh()));
    ASSERT_EQ(Mesh().dwNumSubsets, 1u);
    EXPECT_EQ(Mesh().SubsetFaceCount[0], 2u);
    ASSERT_EQ(Mesh().dwVertices, 6u);
    // The second block's face indexes the second block's vertices.
    EXPECT_EQ(Mesh().pIndices[3], 3u);
    // The read is uncentred, so y still shows the height written in the file. A value of 1 would
    // mean that the second face was joined to the first block's vertices.
    EXPECT_FLOAT_EQ(Mesh().pArVertex[Mesh().pIndices[3]].y, 2.0f);
}

TEST_F(XFileReader, FacesSplitIntoSubsetsInMaterialOrder)
{
    // Face 0 uses blue, face 1 red, face 2 (a quad) red; green is unused.
    const std::string text = std::string(MATERIALS) + IDENTITY_FRAME +
                             "Mesh {\n4;\n0;0;0;,\n0;1;0;,\n1;1;0;,\n1;0;0;;\n3;\n"
                             "3;0,2,3;,\n3;0,1,2;,\n4;0,1,2,3;;\n"
                             "MeshMaterialList {\n3;\n3;\n1,\n0,\n0;\n{ red }\n{ blue }\n{ green }\n}\n}\n";
    WriteGameFile("models\\test\\order.x", text);
    ASSERT_TRUE(ReadMeshFromXFile("models\\test\\order.x", true, &Mesh()));
    // Red comes first although the first face is blue, because subsets follow the order of the
    // materials. Green has no faces and gets no subset.
    ASSERT_EQ(Mesh().dwNumSubsets, 2u);
    EXPECT_STREQ(Mesh().SubsetTextures[0], "red.dds");
    EXPECT_STREQ(Mesh().SubsetTextures[1], "blue.dds");
    EXPECT_EQ(Mesh().SubsetFaceCount[1], 1u);
    // The quad is fanned from its first corner: (0, 1, 2), whose corners
    // equal face 1's, and (0, 2, 3).
    EXPECT_EQ(Mesh().SubsetFaceCount[0], 3u);
    // Face 1 brings three vertices. The quad finds these again and adds one more, its last corner.
    EXPECT_EQ(Mesh().SubsetVertexCount[0], 4u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Mesh().pIndices[3 + k], Mesh().pIndices[k]);
    EXPECT_EQ(Mesh().pIndices[6], Mesh().pIndices[0]);
    EXPECT_EQ(Mesh().pIndices[7], Mesh().pIndices[2]);
    // The red subset's indices are therefore 0,1,2, then 0,1,2 and 0,2,3 from the quad, the new
    // corner being vertex 3.
    EXPECT_EQ(Mesh().pIndices[8], 3u);
}

TEST_F(XFileReader, GrassMeshesWeldCornersWithSlightlyDifferentNormals)
{
    // Two triangles meeting along an edge; the shared corners' normals
    // differ by 0.01.
    const std::string text = std::string(MATERIALS) + IDENTITY_FRAME +
                             "Mesh {\n6;\n0;0;0;,\n0;1;0;,\n1;1;0;,\n0;0;0;,\n1;1;0;,\n1;0;0;;\n2;\n"
                             "3;0,1,2;,\n3;3,4,5;;\n"
                             "MeshNormals {\n6;\n0;0;-1;,\n0;0;-1;,\n0;0;-1;,\n0.01;0;-1;,\n0.01;0;-1;,\n0.01;0;-1;;\n"
                             "2;\n3;0,1,2;,\n3;3,4,5;;\n}\n"
                             "MeshTextureCoords {\n6;\n0;1;,\n0;0;,\n1;0;,\n0;1;,\n1;0;,\n1;1;;\n}\n" +
                             OneMaterialList(2) + "}\n";
    // The same text is written under two names and read with the same arguments, so a different
    // result can come only from the name, which selects the grass tolerances.
    WriteGameFile("models\\test\\weld.x", text);
    WriteGameFile("models\\test\\weld_grass.x", text);
    ASSERT_TRUE(ReadMeshFromXFile("models\\test\\weld.x", true, &Mesh()));
    // The normals differ by more than the ordinary tolerances allow, so the doubled corners stay
    // apart.
    EXPECT_EQ(Mesh().dwVertices, 6u);
    ASSERT_TRUE(ReadMeshFromXFile("models\\test\\weld_grass.x", true, &Mesh()));
    // Vertex 3 joins vertex 0 and vertex 4 joins vertex 2, since their places and texture points
    // are equal. Vertices 0, 1, 2 and 5 remain.
    EXPECT_EQ(Mesh().dwVertices, 4u);
}

TEST_F(XFileReader, FrameTranslationMovesPositionsNotNormals)
{
    const std::string text = std::string(MATERIALS) + "FrameTransformMatrix {\n 1,0,0,0,0,1,0,0,0,0,1,0,0,5,0,1;;\n}\n" +
                             "Mesh {\n3;\n0;0;0;,\n0;1;0;,\n1;1;0;;\n1;\n3;0,1,2;;\n"
                             "MeshNormals {\n3;\n0;0;-1;,\n0;0;-1;,\n0;0;-1;;\n1;\n3;0,1,2;;\n}\n" +
                             OneMaterialList(1) + "}\n";
    WriteGameFile("models\\test\\moved_nocenter.x", text);
    // Read uncentred, because centring would take the shift out again. The file's y range of 0 to
    // 1 becomes 5 to 6.
    ASSERT_TRUE(ReadMeshFromXFile("models\\test\\moved_nocenter.x", false, &Mesh()));
    EXPECT_FLOAT_EQ(Mesh().vBoxMin.y, 5.0f);
    EXPECT_FLOAT_EQ(Mesh().vBoxMax.y, 6.0f);
    // A normal is a direction: adding the translation would turn (0, 0, -1) into (0, 5, -1) and
    // tilt the lighting.
    for (const AR_VERTEX& v : Mesh().pArVertex)
        ExpectVector({v.nx, v.ny, v.nz}, {0.0f, 0.0f, -1.0f}, "normal");
}

TEST_F(XFileReader, CountsAreFoundAfterBracesNamesAndEmptyLines)
{
    // The values of a block are read across line ends: a count after a lone
    // brace, a name or empty lines is found. A Mesh of no vertices is logged
    // and skipped.
    const std::string block = "3;\n0;0;0;,\n0;1;0;,\n1;1;0;;\n1;\n3;0,1,2;;\n" + OneMaterialList(1) + "}\n";
    // The rows differ only in what stands before the vertex count. The common text begins with
    // that count and closes the Mesh block.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"models\\test\\brace.x", std::string(MATERIALS) + "Mesh\n{\n" + block},
        {"models\\test\\far_count.x", std::string(MATERIALS) + "Mesh {\n\n\n" + block},
        {"models\\test\\named.x", std::string(MATERIALS) + "Mesh\tblock_1\n{ " + block},
        {"models\\test\\empty_block.x", std::string(MATERIALS) + "Mesh {\n0;\n0;\n}\nMesh {\n" + block},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGameFile(c.name, c.text);
        CLogMark mark(c.name);
        ASSERT_TRUE(ReadMeshFromXFile(c.name, true, &Mesh()));
        // One face in each case, so the empty block adds nothing and does not keep the block after
        // it from being read.
        EXPECT_EQ(Mesh().dwIndices, 1u);
        // An error line is expected for the file with the empty block, recognised by "empty" in
        // its path. The other spellings must be read without one.
        EXPECT_EQ(mark.LoggedSince(std::string("ERROR in ") + c.name), std::strstr(c.name, "empty") != nullptr);
    }
}

TEST_F(XFileReader, UnreadableFilesAreReportedAndGiveNoMesh)
{
    const std::string triangle = "Mesh {\n3;\n0;0;0;,\n0;1;0;,\n1;1;0;;\n";
    struct Case {
        const char* name;
        std::string text;   // empty: no file
        // Whether a mesh results despite the logged problem. Files without usable vertices or
        // faces give none. Losses after that point, in the remaining faces, the normals or the
        // materials, are logged and the mesh is built from what was read.
        bool built;
        const char* logged;
    };
    // Each row breaks off or contradicts itself at one point. The rows with huge counts must end
    // with the same message as a file cut short, so a count of 4000000000 with one vertex behind
    // it counts as a short file.
    const Case cases[] = {
        {"models\\test\\missing.x", "", false, "*** Failed to open mesh file models\\test\\missing.x"},
        {"models\\test\\cut_vertices.x", std::string(MATERIALS) + "Mesh {\n3;\n0;0;0;,\n", false,
         "ReadMeshFromXFile: File too short, not finished reading vertices!"},
        {"models\\test\\cut_faces.x", std::string(MATERIALS) + triangle + "2;\n3;0,1,2;,\n", true,
         "ReadMeshFromXFile: File too short, not finished reading indices!"},
        {"models\\test\\cut_normals.x", std::string(MATERIALS) + triangle + "1;\n3;0,1,2;;\nMeshNormals {\n3;\n0;0;1;,\n",
         true, "ReadMeshFromXFile: File too short, not finished reading pNormals!"},
        {"models\\test\\no_faces.x", std::string(MATERIALS) + triangle + "0;\n\n", false,
         "FATAL! ReadMeshFromXFile = NO vertices!"},
        {"models\\test\\no_materials.x", triangle + "1;\n3;0,1,2;;\n}\n", true,
         "ERROR! No defined materials for models\\test\\no_materials.x"},
        {"models\\test\\cut_list.x", std::string(MATERIALS) + triangle + "1;\n3;0,1,2;;\n" +
                                         "MeshMaterialList {\n2;\n1;\n0;\n{ red }\n",
         true, "FILE too short to read materials: models\\test\\cut_list.x"},
        {"models\\test\\many_vertices.x", std::string(MATERIALS) + "Mesh {\n4000000000;\n0;0;0;;\n", false,
         "ReadMeshFromXFile: File too short, not finished reading vertices!"},
        {"models\\test\\negative_faces.x", std::string(MATERIALS) + triangle + "-5;\n3;0,1,2;;\n}\n", false,
         "ReadMeshFromXFile: iIndeksowdoOdczytania == 0! Crash in 3... 2... 1... "},
        {"models\\test\\many_normals.x", std::string(MATERIALS) + triangle + "1;\n3;0,1,2;;\n" + OneMaterialList(1) +
                                             "MeshNormals {\n99999999;\n0;0;1;;\n}\n}\n",
         true, "ReadMeshFromXFile: File too short, not finished reading pNormals!"},
        {"models\\test\\binary.x", "xof 0303bin 0032" + std::string(40, '\x01'), false,
         "ReadMeshFromXFile: models\\test\\binary.x is not a text .x file (format \"bin \")"},
        {"models\\test\\unknown_ref.x", std::string(MATERIALS) + triangle + "1;\n3;0,1,2;;\n" +
                                            OneMaterialList(1, "{ purple }") + "}\n",
         true, "material purple definition not found up in file! Use PANDA to export."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row without text relies on no file of that name being in the game folder.
        if (!c.text.empty())
            WriteGameFile(c.name, c.text);
        // Set just before the read, so that a line logged for an earlier row cannot satisfy this
        // one.
        CLogMark mark(c.name);
        EXPECT_EQ(ReadMeshFromXFile(c.name, true, &Mesh()), c.built);
        EXPECT_TRUE(mark.LoggedSince(c.logged));
        if (!c.built) {
            // The mesh is shared by the rows, so this also shows that a failed read clears the
            // mesh an earlier row built: the row without faces follows one that succeeds.
            EXPECT_EQ(Mesh().dwVertices, 0u);
        }
    }
}

TEST_F(XFileReader, ImproperNameStopsTheGame)
{
    // The refusal changes the global engine object, so the quit flag is kept here and restored at
    // the end. Otherwise later tests would run with an engine that is about to quit.
    const uint8_t quit = Engine.m_bQuit;
    // The name is refused for the blank in it. The test writes no such file, yet the expected
    // message is about the name and not about a file that failed to open.
    EXPECT_FALSE(ReadMeshFromXFile("models\\bad name.x", true, &Mesh()));
    EXPECT_EQ(Engine.m_bQuit, 1);
    EXPECT_EQ(Engine.m_bExitText, 1);
    EXPECT_STREQ(Engine.m_ExitText, "ReadMeshFromXFile - improper name models\\bad name.x");
    EXPECT_NE(meshtest::ReadGameFile("!error.txt").find("models\\bad name.x"), std::string::npos);
    Engine.m_bQuit = quit;
    Engine.m_bExitText = 0;
    Engine.m_ExitText[0] = 0;
}

// ---- Lists that do not match their blocks ----------------------------------------

TEST_F(XFileReader, ListsThatDoNotMatchTheirBlocksAreReadAsWritten)
{
    // A whole triangle with its Mesh block left open, so that each row can add its lists and the
    // closing brace.
    const std::string head = std::string(MATERIALS) + "Mesh {\n3;\n0;0;0;,\n0;1;0;,\n1;1;0;;\n1;\n3;0,1,2;;\n";
    // DeclData of one float3 normal: 3 words a vertex.
    auto decl = [](int words) {
        // One element of type 2 and usage 3, then the number of words that follow. With three
        // words a vertex, 6 words cover two of the triangle's vertices and 12 would cover four.
        std::string text = "DeclData {\n1;\n2;0;3;0;;\n" + std::to_string(words) + ";\n";
        for (int w = 0; w < words; ++w)
            text += "1065353216,\n";
        return text + "}\n";
    };
    struct Case {
        const char* name;
        std::string text;
        const char* texture;   // the one subset's texture, null for none
    };
    // The global numbers follow the order of the definitions in MATERIALS: red is 0, blue 1 and
    // green 2.
    const Case cases[] = {
        // The words are taken as written; a vertex beyond them keeps no normal.
        {"words for fewer vertices", head + OneMaterialList(1) + decl(6) + "}\n", "red.dds"},
        {"words for more vertices", head + OneMaterialList(1) + decl(12) + "}\n", "red.dds"},
        // Entries beyond the block's faces, and a second list, are ignored.
        {"list longer than the faces", head + OneMaterialList(5) + "}\n", "red.dds"},
        {"second list of a block", head + OneMaterialList(1, "{ blue }") + OneMaterialList(1) + "}\n", "blue.dds"},
        // A local index beyond the list keeps its number: 2 is green, 7 is none.
        {"index beyond the list", head + "MeshMaterialList {\n1;\n1;\n2;\n{ red }\n}\n}\n", "green.dds"},
        {"index beyond every material", head + "MeshMaterialList {\n1;\n1;\n7;\n{ red }\n}\n}\n", nullptr},
        // A reference without blanks around its name.
        {"joined reference", head + OneMaterialList(1, "{blue}") + "}\n", "blue.dds"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files are numbered instead of named after their rows, because the row names contain
        // blanks and the reader refuses such file names.
        const std::string name = "models\\test\\odd" + std::to_string(n++) + ".x";
        WriteGameFile(name.c_str(), c.text);
        CLogMark mark(c.name);
        ASSERT_TRUE(ReadMeshFromXFile(name.c_str(), true, &Mesh()));
        // Refused files are logged with this word. These lists are odd but accepted, so it must
        // not appear.
        EXPECT_FALSE(mark.LoggedSince("damaged"));
        // A face whose material does not exist ends up in no subset, and the read still succeeds.
        ASSERT_EQ(Mesh().dwNumSubsets, c.texture ? 1u : 0u);
        if (c.texture) {
            EXPECT_STREQ(Mesh().SubsetTextures[0], c.texture);
            EXPECT_EQ(Mesh().SubsetFaceCount[0], 1u);
        }
    }
}

// ---- Damaged files -------------------------------------------------------------

TEST_F(XFileReader, DamagedFilesAreRefused)
{
    // Holds three vertices and stops before the face count, so that a row can supply broken faces
    // or add the valid one below.
    const std::string head = std::string(MATERIALS) + "Mesh {\n3;\n0;0;0;,\n0;1;0;,\n1;1;0;;\n";
    const std::string face = "1;\n3;0,1,2;;\n";
    // DeclData of one float3 normal: 3 words a vertex, 9 for the triangle.
    auto decl = [](const char* elements, int words) {
        // Unlike the helper of the test above, the element list, with its count, comes from the
        // row, so the declaration itself can be wrong.
        std::string text = std::string("DeclData {\n") + elements + std::to_string(words) + ";\n";
        for (int w = 0; w < words; ++w)
            text += "1065353216,\n";
        return text + "}\n";
    };
    struct Case {
        const char* name;
        std::string text;
        const char* logged;
    };
    // Most rows step just over a limit: index 3 of three vertices, nine elements where eight are
    // accepted, type 17 after the last known type 16, a normal of 12 bytes in a vertex of 4. In
    // the row with two blocks the index is held against the second block's single vertex, although
    // the first block does have a vertex 1.
    const Case cases[] = {
        {"face index beyond the vertices", head + "1;\n3;0,1,3;;\n" + OneMaterialList(1) + "}\n",
         "face index 3 of a mesh of 3 vertices"},
        {"negative face index", head + "1;\n3;0,-1,2;;\n" + OneMaterialList(1) + "}\n",
         "face index -1 of a mesh of 3 vertices"},
        {"face index of an earlier block", head + face + "}\nMesh {\n1;\n0;0;0;;\n1;\n3;0,0,1;;\n}\n",
         "face index 1 of a mesh of 1 vertices"},
        {"DeclData of nine elements", head + face + decl("9;\n", 0) + "}\n", "DeclData of 9 elements"},
        {"DeclData element of an unknown type", head + face + decl("1;\n17;0;3;0;;\n", 3) + "}\n",
         "DeclData element of type 17"},
        {"DeclData normal in a 4-byte element", head + face + decl("1;\n0;0;3;0;;\n", 3) + "}\n",
         "DeclData attribute at byte 0 does not fit a vertex of 4 bytes"},
        {"material list of 300 materials", head + face + "MeshMaterialList {\n300;\n1;\n0;\n{ red }\n}\n}\n",
         "material list of 300 materials"},
        {"face of two corners", head + "1;\n2;0,1;;\n}\n", "face of 2 corners"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "models\\test\\damaged" + std::to_string(n++) + ".x";
        WriteGameFile(name.c_str(), c.text);
        CLogMark mark(c.name);
        EXPECT_FALSE(ReadMeshFromXFile(name.c_str(), true, &Mesh()));
        // The line must name both the file and the exact reason, so a file refused for some other
        // fault does not pass.
        EXPECT_TRUE(mark.LoggedSince("ReadMeshFromXFile: damaged file " + name + ": " + c.logged));
        EXPECT_EQ(Mesh().dwVertices, 0u);
        // A refused file must leave no partly filled lists, even where its vertices had been read
        // before the damage was found.
        EXPECT_TRUE(Mesh().pArVertex.empty());
        EXPECT_TRUE(Mesh().pIndices.empty());
    }
}

} // namespace
