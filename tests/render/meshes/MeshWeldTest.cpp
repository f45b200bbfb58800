// Welding against a plain scan: every corner takes the lowest-numbered vertex
// of its subset within the tolerances, or is appended. Random meshes with
// shared file vertices, near and far duplicates, undefined coordinates,
// unknown materials and the grass tolerances.
#include "render/meshes/MeshWeld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace {

// The welding as the tolerances define it, scanning each subset whole.
void ScanWeld(const strWeldInput& in, strMeshData* mesh)
{
    // The subset count is reset here, but vertices and indices are appended to whatever the mesh
    // holds, so the caller passes a mesh with empty lists.
    mesh->dwNumSubsets = 0;
    for (uint32_t m = 0; m < in.dwMaterials; ++m) {
        const uint32_t s = mesh->dwNumSubsets;
        const size_t start = mesh->pArVertex.size();
        const size_t firstFace = mesh->pIndices.size() / 3;
        // Faces are taken in file order for one material at a time. A face whose material is not
        // below dwMaterials, such as the 255 the test hands out, matches no pass and leaves
        // neither vertices nor indices.
        for (uint32_t f = 0; f < in.dwFaces; ++f) {
            if (in.pFaceMaterials[f] != m)
                continue;
            for (int c = 0; c < 3; ++c) {
                const AR_VERTEX& v = in.pVertices[in.pIndices[f * 3 + c]];
                // The search begins at the subset's own first vertex, so subsets share no
                // vertices, and it stops at the first match. The order matters because closeness
                // within a tolerance does not carry over: a corner can be near two kept vertices
                // that are not near each other.
                size_t i = start;
                while (i < mesh->pArVertex.size() && !WeldEqual(mesh->pArVertex[i], v, in.bGrass))
                    ++i;
                if (i == mesh->pArVertex.size())
                    mesh->pArVertex.push_back(v);
                // Indices count from the subset's first vertex: with start 10, a corner that takes
                // vertex 12 stores 2.
                mesh->pIndices.push_back(static_cast<uint32_t>(i - start));
            }
        }
        // A material without faces uses up no subset number. It has pushed no vertices either, so
        // the next material starts at the same place.
        if (mesh->pIndices.size() / 3 == firstFace)
            continue;
        mesh->SubsetVertexStart[s] = static_cast<uint32_t>(start);
        mesh->SubsetVertexCount[s] = static_cast<uint32_t>(mesh->pArVertex.size() - start);
        mesh->SubsetFaceStart[s] = static_cast<uint32_t>(firstFace);
        mesh->SubsetFaceCount[s] = static_cast<uint32_t>(mesh->pIndices.size() / 3 - firstFace);
        ++mesh->dwNumSubsets;
    }
}

TEST(MeshWeld, RandomMeshesWeldAsAScanOfTheWholeSubset)
{
    // The fixed seed gives the same meshes on every run, so a failing round number can be run
    // again.
    std::mt19937 random(7);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Rounds 2, 5, 8 and so on use the grass tolerances, 20 of the 60.
        const bool grass = round % 3 == 2;
        // A few base vertices, each copied with offsets below, at and above
        // the tolerances; some file vertices repeat exactly.
        std::vector<AR_VERTEX> vertices;
        // Gives 4 to 10 bases. They are drawn from a few values of x, y and u, so two bases may
        // fall on the same place and weld across groups.
        const int bases = 4 + round % 7;
        for (int b = 0; b < bases; ++b) {
            AR_VERTEX base{};
            base.x = static_cast<float>(random() % 5) * 0.0015f;
            base.y = static_cast<float>(random() % 3);
            base.nz = 1.0f;
            base.u = static_cast<float>(random() % 4) * 0.25f;
            for (int k = 0; k < 6; ++k) {
                AR_VERTEX v = base;
                const float step[] = {0.0f, 0.0004f, 0.0009f, 0.0011f, -0.0006f, 0.0f};
                v.x += step[random() % 6];
                v.z += step[random() % 6];
                // Offsets are scaled to the tolerances in use: a step of 0.0004 moves ny by 0.6
                // for grass and by 0.0004 otherwise, and a step of 0.0009 moves v by 0.09 or by
                // 0.00018.
                v.ny += step[random() % 6] * (grass ? 1500.0f : 1.0f);
                v.v += step[random() % 6] * (grass ? 100.0f : 0.2f);
                if (random() % 40 == 0)
                    v.y = nan;
                if (random() % 40 == 0)
                    v.nx = nan;
                vertices.push_back(v);
                if (random() % 3 == 0)
                    vertices.push_back(v);
            }
        }
        // Gives 20 to 219 faces with random corners, so vertices are reused between faces and may
        // even repeat within one face.
        const uint32_t faces = 20 + static_cast<uint32_t>(random() % 200);
        std::vector<uint32_t> indices;
        std::vector<uint8_t> materials;
        for (uint32_t f = 0; f < faces; ++f) {
            for (int c = 0; c < 3; ++c)
                indices.push_back(static_cast<uint32_t>(random() % vertices.size()));
            materials.push_back(random() % 10 == 0 ? 255 : static_cast<uint8_t>(random() % 3));
        }
        static const char TEXTURES[3][MESH_TEXTURE_NAME] = {"a.dds", "b.dds", "c.dds"};
        strWeldInput in;
        in.pVertices = vertices.data();
        in.dwVertices = static_cast<uint32_t>(vertices.size());
        in.pIndices = indices.data();
        in.pFaceMaterials = materials.data();
        in.dwFaces = faces;
        in.dwMaterials = 3;
        in.pMaterialTextures = TEXTURES;
        in.bGrass = grass;

        auto welded = std::make_unique<strMeshData>();
        auto scanned = std::make_unique<strMeshData>();
        WeldSubsets(in, welded.get());
        ScanWeld(in, scanned.get());
        // The loop below reads both meshes up to this count, so a difference ends the test here.
        ASSERT_EQ(welded->dwNumSubsets, scanned->dwNumSubsets);
        for (uint32_t s = 0; s < welded->dwNumSubsets; ++s) {
            EXPECT_EQ(welded->SubsetVertexStart[s], scanned->SubsetVertexStart[s]);
            EXPECT_EQ(welded->SubsetVertexCount[s], scanned->SubsetVertexCount[s]);
            EXPECT_EQ(welded->SubsetFaceStart[s], scanned->SubsetFaceStart[s]);
            EXPECT_EQ(welded->SubsetFaceCount[s], scanned->SubsetFaceCount[s]);
        }
        ASSERT_EQ(welded->pIndices, scanned->pIndices);
        ASSERT_EQ(welded->pArVertex.size(), scanned->pArVertex.size());
        // Bytes are compared because a NaN is not equal to itself: comparing the floats would
        // report a difference between two identical copies.
        EXPECT_EQ(std::memcmp(welded->pArVertex.data(), scanned->pArVertex.data(),
                              welded->pArVertex.size() * sizeof(AR_VERTEX)),
                  0);
    }
}

} // namespace
