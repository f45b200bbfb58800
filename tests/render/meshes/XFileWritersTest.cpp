// One small model written the way different .x writers write it (our own
// exporter's layout, one-line blocks, four-line matrices, quads, unnamed
// materials inside the material list, templates at the top, CR LF and LF
// line ends, comments) reads into the same triangles, subsets and textures;
// and a file the model importer's exporter wrote at build time from an OBJ
// file reads into the OBJ's triangles and areas.
#include "core/engine/Settings.h"
#include "render/meshes/XFileReader.h"
#include "tests/render/meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- The model: a quad and a triangle in "red", a triangle in "blue", moved up by 2 ----

const char TEMPLATES[] =
    "template Mesh {\n <3D82AB44-62DA-11cf-AB39-0020AF71E433>\n DWORD nVertices;\n"
    " array Vector vertices[nVertices];\n DWORD nFaces;\n array MeshFace faces[nFaces];\n [...]\n}\n"
    "template Material {\n <3D82AB4D-62DA-11cf-AB39-0020AF71E433>\n ColorRGBA faceColor;\n FLOAT power;\n"
    " ColorRGB specularColor;\n ColorRGB emissiveColor;\n [...]\n}\n"
    "template MeshMaterialList {\n <F6F23F42-7686-11cf-8F52-0040333594A3>\n DWORD nMaterials;\n"
    " DWORD nFaceIndexes;\n array DWORD faceIndexes[nFaceIndexes];\n [Material <3D82AB4D-62DA-11cf-AB39-0020AF71E433>]\n}\n";

// Our exporter's layout: one item a line, triangles only, CR LF.
const char OWN_LAYOUT[] =
    "xof 0303txt 0032\r\n"
    "Material red {\r\n 1.000000;0.000000;0.000000;1.000000;;\r\n 0.000000;\r\n 0.000000;0.000000;0.000000;;\r\n"
    " 0.000000;0.000000;0.000000;;\r\n TextureFilename {\r\n  \"red.dds\";\r\n }\r\n}\r\n"
    "Material blue {\r\n 0.000000;0.000000;1.000000;1.000000;;\r\n 0.000000;\r\n 0.000000;0.000000;0.000000;;\r\n"
    " 0.000000;0.000000;0.000000;;\r\n TextureFilename {\r\n  \"blue.dds\";\r\n }\r\n}\r\n"
    "Frame root {\r\n FrameTransformMatrix {\r\n"
    "  1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,0.000000,0.000000,0.000000,0.000000,1.000000,"
    "0.000000,0.000000,2.000000,0.000000,1.000000;;\r\n }\r\n"
    " Mesh shape {\r\n  5;\r\n  0.000000;0.000000;0.000000;,\r\n  0.000000;1.000000;0.000000;,\r\n"
    "  1.000000;1.000000;0.000000;,\r\n  1.000000;0.000000;0.000000;,\r\n  2.000000;0.000000;0.000000;;\r\n"
    "  4;\r\n  3;0,1,2;,\r\n  3;0,2,3;,\r\n  3;3,2,4;,\r\n  3;0,2,3;;\r\n"
    "  MeshNormals {\r\n   5;\r\n   0.000000;0.000000;-1.000000;,\r\n   0.000000;0.000000;-1.000000;,\r\n"
    "   0.000000;0.000000;-1.000000;,\r\n   0.000000;0.000000;-1.000000;,\r\n   0.000000;0.000000;-1.000000;;\r\n"
    "   4;\r\n   3;0,1,2;,\r\n   3;0,2,3;,\r\n   3;3,2,4;,\r\n   3;0,2,3;;\r\n  }\r\n"
    "  MeshTextureCoords {\r\n   5;\r\n   0.000000;1.000000;,\r\n   0.000000;0.000000;,\r\n   1.000000;0.000000;,\r\n"
    "   1.000000;1.000000;,\r\n   2.000000;1.000000;;\r\n  }\r\n"
    "  MeshMaterialList {\r\n   2;\r\n   4;\r\n   0,\r\n   0,\r\n   1,\r\n   0;\r\n   { red }\r\n   { blue }\r\n  }\r\n"
    " }\r\n}\r\n";

// The same model with a quad, blocks on one line each, LF.
const char ONE_LINE_BLOCKS[] =
    "xof 0303txt 0032\n"
    "Material red { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"red.dds\"; } }\n"
    "Material blue { 0.0;0.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"blue.dds\"; } }\n"
    "Frame root { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,2,0,1;; }\n"
    "Mesh shape { 5; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;, 2;0;0;; 3; 4;0,1,2,3;, 3;3,2,4;, 3;0,2,3;;\n"
    "MeshNormals { 5; 0;0;-1;, 0;0;-1;, 0;0;-1;, 0;0;-1;, 0;0;-1;; 3; 4;0,1,2,3;, 3;3,2,4;, 3;0,2,3;; }\n"
    "MeshTextureCoords { 5; 0;1;, 0;0;, 1;0;, 1;1;, 2;1;; }\n"
    "MeshMaterialList { 2; 3; 0, 1, 0;; { red } { blue } } } }\n";

// Templates at the top, the matrix over four lines, comments of both kinds,
// the texture name on the line after its keyword.
const std::string FOUR_LINE_MATRIX = std::string("xof 0303txt 0032\n") + TEMPLATES +
    "// materials first\n"
    "Material red {\n 1.0;0.0;0.0;1.0;;\n 0.0;\n 0.0;0.0;0.0;;\n 0.0;0.0;0.0;;\n TextureFilename {\n"
    "  \"red.dds\";\n }\n}\n"
    "# the second one\n"
    "Material blue {\n 0.0;0.0;1.0;1.0;;\n 0.0;\n 0.0;0.0;0.0;;\n 0.0;0.0;0.0;;\n TextureFilename\n {\n"
    "  \"blue.dds\";\n }\n}\n"
    "Frame root {\n FrameTransformMatrix {\n  1.0, 0.0, 0.0, 0.0,\n  0.0, 1.0, 0.0, 0.0,\n  0.0, 0.0, 1.0, 0.0,\n"
    "  0.0, 2.0, 0.0, 1.0;;\n }\n"
    " Mesh shape {\n  5;  // vertices\n  0;0;0;,\n  0;1;0;,\n  1;1;0;,\n  1;0;0;,\n  2;0;0;;\n"
    "  3;\n  4;0,1,2,3;,  # a quad\n  3;3,2,4;,\n  3;0,2,3;;\n"
    "  MeshNormals {\n   5;\n   0;0;-1;,\n   0;0;-1;,\n   0;0;-1;,\n   0;0;-1;,\n   0;0;-1;;\n"
    "   3;\n   4;0,1,2,3;,\n   3;3,2,4;,\n   3;0,2,3;;\n  }\n"
    "  MeshTextureCoords {\n   5;\n   0;1;,\n   0;0;,\n   1;0;,\n   1;1;,\n   2;1;;\n  }\n"
    "  MeshMaterialList {\n   2;\n   3;\n   0,\n   1,\n   0;\n   {red}\n   {blue}\n  }\n }\n}\n";

// Unnamed materials inside the material list, each its own material, as the
// model importer's exporter writes them; the vertex block and the faces with
// several items a line; CR LF.
const char INLINE_MATERIALS[] =
    "xof 0303txt 0032\r\n"
    "Frame root {\r\n FrameTransformMatrix {\r\n  1.000000000, 0.000000000, 0.000000000, 0.000000000,\r\n"
    "  0.000000000, 1.000000000, 0.000000000, 0.000000000,\r\n  0.000000000, 0.000000000, 1.000000000, 0.000000000,\r\n"
    "  0.000000000, 2.000000000, 0.000000000, 1.000000000;;\r\n }\r\n"
    " Mesh{\r\n  5;\r\n  0;0;0;, 0;1;0;, 1;1;0;,\r\n  1;0;0;, 2;0;0;;\r\n  3;\r\n  4;0,1,2,3;, 3;3,2,4;, 3;0,2,3;;\r\n"
    "  MeshMaterialList {\r\n   2;\r\n   3;\r\n   0, 1, 0;\r\n"
    "   Material {\r\n    1.0; 0.0; 0.0; 1.000000;;\r\n    1.000000;\r\n    0.000000; 0.000000; 0.000000;;\r\n"
    "    0.000000; 0.000000; 0.000000;;\r\n    TextureFilename { \"red.dds\"; }\r\n   }\r\n"
    "   Material {\r\n    0.0; 0.0; 1.0; 1.000000;;\r\n    1.000000;\r\n    0.000000; 0.000000; 0.000000;;\r\n"
    "    0.000000; 0.000000; 0.000000;;\r\n    TextureFilename { \"blue.dds\"; }\r\n   }\r\n  }\r\n"
    "  MeshNormals {\r\n  5;\r\n  0;0;-1;, 0;0;-1;, 0;0;-1;, 0;0;-1;, 0;0;-1;;\r\n  3;\r\n"
    "  4;0,1,2,3;, 3;3,2,4;, 3;0,2,3;;\r\n  }\r\n"
    "  MeshTextureCoords {\r\n  5;\r\n  0;1;, 0;0;, 1;0;, 1;1;, 2;1;;\r\n  }\r\n }\r\n}\r\n";

// A style's name serves twice: Read builds the model's file name from it and the loop reports it
// on a failure. It must therefore be unique among the styles and valid in a file name. The text is
// a std::string because two of the layouts are derived at run time.
struct strWriterStyle {
    const char* name;
    std::string text;
};

// Each test runs with UseOPT at 0, so that a mesh comes from parsing the text just written and not
// from a cache file. Read does the writing and the parsing; the tests only compare its results.
class XFileWriters : public ::testing::Test {
protected:
    // The setting is global to the whole test program, so the old value is taken before it is
    // overwritten. TearDown puts it back even when an ASSERT ends a test early.
    void SetUp() override
    {
        m_SavedUseOpt = g_Settings.UseOPT;
        g_Settings.UseOPT = 0;
    }
    void TearDown() override { g_Settings.UseOPT = m_SavedUseOpt; }

    // Reads the text as a model whose positions stay where the file puts them.
    static std::unique_ptr<strMeshData> Read(const std::string& file, const std::string& text)
    {
        // The suffix and the false passed below agree, the same pairing XFileSamplesTest derives
        // from the name. "own_layout" becomes models\test\own_layout_nocenter.x.
        const std::string name = "models\\test\\" + file + "_nocenter.x";
        meshtest::WriteGameFile(name.c_str(), text);
        auto mesh = std::make_unique<strMeshData>();
        // An ASSERT cannot be used here, since it returns without a value. After a failed read the
        // test goes on with whatever the mesh holds; the pointer itself is never null.
        EXPECT_TRUE(ReadMeshFromXFile(name.c_str(), false, mesh.get())) << name;
        return mesh;
    }

private:
    uint8_t m_SavedUseOpt = 1;
};

TEST_F(XFileWriters, EveryWriterStyleReadsIntoTheSameMesh)
{
    // This mesh is the yardstick for all the styles, so it is first checked against literal
    // numbers. Comparing the styles only with each other would let an error common to all of them
    // pass.
    const std::unique_ptr<strMeshData> own = Read("own_layout", OWN_LAYOUT);
    // The model itself: red holds the quad's two triangles and the last one.
    ASSERT_EQ(own->dwNumSubsets, 2u);
    // Subsets follow the order of the material list, where red is 0 and blue is 1.
    EXPECT_STREQ(own->SubsetTextures[0], "red.dds");
    EXPECT_STREQ(own->SubsetTextures[1], "blue.dds");
    // The list gives the four triangles the materials 0, 0, 1, 0: three red, one blue. The layouts
    // with a quad list only three faces, 0, 1, 0, and reach the same counts once the quad has
    // become two triangles.
    EXPECT_EQ(own->SubsetFaceCount[0], 3u);
    EXPECT_EQ(own->SubsetFaceCount[1], 1u);
    // Vertices are counted per subset. Red uses corners 0 to 3, blue uses 3, 2 and 4, so the
    // shared corners 2 and 3 count in both: 4 + 3 from the file's five.
    EXPECT_EQ(own->SubsetVertexCount[0], 4u);
    EXPECT_EQ(own->SubsetVertexCount[1], 3u);
    // The file's y runs from 0 to 1 and the frame matrix adds 2, giving 2 to 3, while x keeps its
    // 0 to 2. A reader that skipped the matrix or centred the model would fail here.
    EXPECT_FLOAT_EQ(own->vBoxMin.y, 2.0f);
    EXPECT_FLOAT_EQ(own->vBoxMax.y, 3.0f);
    EXPECT_FLOAT_EQ(own->vBoxMax.x, 2.0f);

    // Dropping each CR leaves bare LF line ends and changes nothing else, so a difference from the
    // own layout can only come from the line ends.
    std::string lfLayout = OWN_LAYOUT;
    for (size_t at; (at = lfLayout.find('\r')) != std::string::npos;)
        lfLayout.erase(at, 1);
    // Each line end becomes a space, not nothing, so that the words on both sides stay apart; even
    // the header then shares its line with the first material. This works only for a text without
    // comments, as a // would swallow the rest of the file.
    std::string oneLineFile = ONE_LINE_BLOCKS;
    for (char& c : oneLineFile)
        c = c == '\n' ? ' ' : c;
    const strWriterStyle styles[] = {
        {"own_layout_lf", lfLayout},
        {"one_line_blocks", ONE_LINE_BLOCKS},
        {"one_line_file", oneLineFile},
        {"four_line_matrix", FOUR_LINE_MATRIX},
        {"inline_materials", INLINE_MATERIALS},
    };
    for (const strWriterStyle& style : styles) {
        SCOPED_TRACE(style.name);
        const std::unique_ptr<strMeshData> mesh = Read(style.name, style.text);
        // Stops here on a mismatch, because the loop below indexes this mesh's subset arrays with
        // the other mesh's count.
        ASSERT_EQ(mesh->dwNumSubsets, own->dwNumSubsets);
        for (uint32_t s = 0; s < own->dwNumSubsets; ++s) {
            EXPECT_STREQ(mesh->SubsetTextures[s], own->SubsetTextures[s]);
            EXPECT_EQ(mesh->SubsetFaceCount[s], own->SubsetFaceCount[s]);
            EXPECT_EQ(mesh->SubsetVertexCount[s], own->SubsetVertexCount[s]);
        }
        // Equal indices pin down how the quad is split: 0,1,2,3 must give 0,1,2 and then 0,2,3, as
        // the own layout spells out. Cutting along the other diagonal would cover the same area
        // and still fail.
        ASSERT_EQ(mesh->pIndices, own->pIndices);
        // The memcmp below reads the same number of bytes from both arrays, so their sizes must
        // agree first.
        ASSERT_EQ(mesh->pArVertex.size(), own->pArVertex.size());
        // Bytes are compared, with no tolerance: 0, 0.0 and 0.000000 must parse to the same float,
        // and normals and texture coordinates must land on the same vertices although the inline
        // layout puts its material list before them.
        EXPECT_EQ(std::memcmp(mesh->pArVertex.data(), own->pArVertex.data(), own->pArVertex.size() * sizeof(AR_VERTEX)),
                  0);
    }
}

// ---- The model importer's export of an OBJ file ----------------------------------

struct strMaterialArea {
    // Starts at zero because the maps create an entry on first use and the loops add straight onto
    // it.
    uint32_t triangles = 0;
    double area = 0.0;
};

// Half the length of the cross product of two edges. For (0,0,0), (0,1,0), (1,1,0) the product is
// (0,0,-1) and the area 0.5. Reversing the corners only flips the sign of the product, so winding
// does not matter. Each pointer must lead to three floats in a row.
double TriangleArea(const float* a, const float* b, const float* c)
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

// Triangles and area of each texture in an OBJ file, its faces fanned; the
// texture of a material is its "map_Kd" in the material file beside it.
std::map<std::string, strMaterialArea> ObjAreas(const std::string& objPath)
{
    std::map<std::string, std::string> textures;
    // Swaps the last four characters, so the path must end in a three-letter extension such as
    // .obj.
    std::ifstream mtl(objPath.substr(0, objPath.size() - 4) + ".mtl");
    std::string current;
    for (std::string line; std::getline(mtl, line);) {
        std::istringstream in(line);
        // Only the first word after the key is kept: names must have no spaces, and a map_Kd line
        // no options before its file name.
        std::string key, value;
        in >> key >> value;
        // A map_Kd belongs to the newmtl above it, so the order of the lines matters.
        if (key == "newmtl")
            current = value;
        else if (key == "map_Kd")
            textures[current] = value;
    }
    std::map<std::string, strMaterialArea> areas;
    std::vector<std::array<float, 3>> positions;
    std::ifstream obj(objPath);
    for (std::string line; std::getline(obj, line);) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        // The whole word is compared, so "vt" and "vn" lines do not get in among the positions and
        // upset the numbering.
        if (key == "v") {
            std::array<float, 3> p{};
            in >> p[0] >> p[1] >> p[2];
            positions.push_back(p);
        } else if (key == "usemtl") {
            in >> current;
        } else if (key == "f") {
            std::vector<int> corners;
            // stoi stops at the first slash, so "3/1/2" gives 3, and the subtraction turns OBJ's
            // count from 1 into index 2. Relative (negative) indices are not handled.
            for (std::string corner; in >> corner;)
                corners.push_back(std::stoi(corner) - 1);
            // Keyed by texture, not by material: two materials with one texture share an entry,
            // just as the subsets are gathered in the test below.
            strMaterialArea& a = areas[textures[current]];
            // Every triangle starts at the first corner: a quad gives 0,1,2 and 0,2,3, and n
            // corners give n - 2 triangles.
            for (size_t k = 2; k < corners.size(); ++k) {
                ++a.triangles;
                a.area += TriangleArea(positions[corners[0]].data(), positions[corners[k - 1]].data(),
                                       positions[corners[k]].data());
            }
        }
    }
    return areas;
}

// Compares totals per texture instead of vertices, because an exporter may reorder or split
// vertices. Triangle counts and areas survive that, as well as a shift or a mirrored axis, but not
// a lost face, a change of scale or a swapped material.
TEST_F(XFileWriters, TheModelImportersExportReadsIntoTheObjTriangles)
{
    const std::string exported = testsupport::ReadWholeFile(TILLVANE_X_FIXTURE_DIR "/two_materials.x");
    ASSERT_FALSE(exported.empty());
    const std::map<std::string, strMaterialArea> expected = ObjAreas(TILLVANE_X_FIXTURE_DIR "/two_materials.obj");
    // Guards the fixture itself: if either the OBJ or its material file could not be opened, there
    // would be no two textures here, and the comparison below would prove little.
    ASSERT_EQ(expected.size(), 2u);

    const std::unique_ptr<strMeshData> mesh = Read("exported", exported);
    std::map<std::string, strMaterialArea> read;
    for (uint32_t s = 0; s < mesh->dwNumSubsets; ++s) {
        // Adds up over subsets, so the totals hold even if one texture is spread over several of
        // them.
        strMaterialArea& a = read[mesh->SubsetTextures[s]];
        for (uint32_t f = mesh->SubsetFaceStart[s]; f < mesh->SubsetFaceStart[s] + mesh->SubsetFaceCount[s]; ++f) {
            // A subset's indices count from its own first vertex, so the base pointer moves with
            // the subset; index 0 is the vertex at SubsetVertexStart.
            const AR_VERTEX* v = &mesh->pArVertex[mesh->SubsetVertexStart[s]];
            // Face starts and counts are in triangles, three indices each: face 2 begins at index
            // 6.
            const uint32_t* i = &mesh->pIndices[f * 3];
            ++a.triangles;
            // Passing the address of x relies on y and z following it directly in AR_VERTEX.
            a.area += TriangleArea(&v[i[0]].x, &v[i[1]].x, &v[i[2]].x);
        }
    }
    // Checked before the loop, whose read[texture] would add an entry for a missing texture. With
    // equal sizes and every expected texture found, no extra one can be left over.
    ASSERT_EQ(read.size(), expected.size());
    for (const auto& [texture, area] : expected) {
        SCOPED_TRACE(texture);
        EXPECT_EQ(read[texture].triangles, area.triangles);
        // The tolerance takes up the rounding of coordinates written as decimal text and read back
        // as floats.
        EXPECT_NEAR(read[texture].area, area.area, 1e-4);
    }
}

} // namespace
