// The mesh manager: meshes shared by file name, uploaded into buffers that
// draw one subset at a time, linked to their levels of detail, counted when
// drawn, refused when missing, released all together.
#include "core/console/Console.h"
#include "render/device/DeviceGlobals.h"
#include "render/meshes/MeshCache.h"
#include "render/meshes/MeshMgr.h"
#include "tests/platform/GpuTestDevice.h"
#include "tests/render/meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

namespace gpu = plat::gpu;
using meshtest::CLogMark;

// Gives -1 when the console has no variable of that name. The counting test expects 0 after an
// idle frame, so a missing variable cannot pass for a count of nothing.
float ConsoleValue(const char* name)
{
    const strConsoleVariable* variable = Console.FindVariable(name);
    return variable ? variable->value : -1.0f;
}

// Draws AR_VERTEX positions flat on the screen (x, y as clip coordinates) in red.
constexpr const char* FLAT_VS = R"(#version 450
layout(location = 0) in vec3 in_POSITION;
void main()
{
    gl_Position = vec4(in_POSITION.xy, 0.5, 1.0);
}
)";

// The same seen from above (x, z), scaled to fit the barn.
constexpr const char* TOP_VS = R"(#version 450
layout(location = 0) in vec3 in_POSITION;
void main()
{
    gl_Position = vec4(in_POSITION.x * 0.15, in_POSITION.z * 0.15, 0.5, 1.0);
}
)";

// Ignores everything but coverage and writes opaque red, so it goes with either vertex shader.
// Against a black clear, a pixel's red channel alone tells whether a triangle reached it.
constexpr const char* RED_PS = R"(#version 450
layout(location = 0) out vec4 out_Target0;
void main()
{
    out_Target0 = vec4(1.0, 0.0, 0.0, 1.0);
}
)";

// Gives each test a fresh manager on the GPU test device, with the LOD script already read. The
// manager and the fixture share the device through g_pDevice, while the draws take the fixture's
// context m_ctx as an argument.
class MeshMgrTest : public tvtest::GpuDeviceFixture {
protected:
    void SetUp() override
    {
        GpuDeviceFixture::SetUp();
        // The manager gets its device from this global, not from a parameter, so it has to be set
        // before the first GetMesh. With a null here a mesh still loads, but without buffers.
        g_pDevice = s_device;
        m_meshes = std::make_unique<EMeshMgr>();
        // Levels are linked while a mesh is being loaded, so the table must be filled before a
        // test asks for its first mesh.
        m_meshes->LoadMeshLods();
    }

    void TearDown() override
    {
        // The manager goes before the global is cleared and the base fixture is torn down, because
        // its meshes hold buffers made on that device.
        m_meshes.reset();
        g_pDevice = nullptr;
        GpuDeviceFixture::TearDown();
    }

    // Walks the manager's linked list from its head. Levels of detail loaded along with a mesh are
    // entries of their own and count too; an empty list gives 0.
    int MeshCount() const
    {
        int n = 0;
        for (const strMesh* mesh = m_meshes->m_pMeshes; mesh; mesh = mesh->pNext)
            ++n;
        return n;
    }

    // The flat red pipeline with the given vertex shader, no culling.
    void UseFlatPipeline(const char* vertexShader)
    {
        // Only the position is declared, three floats at the start of the vertex. The other fields
        // of AR_VERTEX are stepped over by the stride that is bound with the vertex buffer.
        static const gpu::InputElement position = {"POSITION", 0, gpu::Format::Rgb32F, 0, 0,
                                                   gpu::InputRate::PerVertex, 0};
        m_ctx->SetInputLayout(Keep(s_device->CreateInputLayout(&position, 1)));
        m_ctx->SetShader(gpu::Stage::Vertex, MakeShader(gpu::Stage::Vertex, vertexShader));
        m_ctx->SetShader(gpu::Stage::Pixel, MakeShader(gpu::Stage::Pixel, RED_PS));
        gpu::RasterizerDesc noCull;
        // Flattening a closed mesh onto the screen leaves some triangles facing away. They must
        // still fill their pixels, or the pictures would depend on the winding.
        noCull.cull = gpu::CullMode::None;
        m_ctx->SetRasterizerState(Keep(s_device->CreateRasterizerState(noCull)));
        m_ctx->SetTopology(gpu::Topology::TriangleList);
    }

    // Held by pointer so that SetUp can create it after the device is set and TearDown can destroy
    // it before the device goes.
    std::unique_ptr<EMeshMgr> m_meshes;
};

TEST_F(MeshMgrTest, OneEntryPerFileInAnyLetterCase)
{
    strMesh* box = m_meshes->GetMesh("models\\box.x");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(m_meshes->GetMesh("MODELS\\Box.X"), box);
    // FindMesh only searches the loaded meshes, whereas GetMesh loads a file it does not find.
    EXPECT_EQ(m_meshes->FindMesh("models\\BOX.x"), box);
    // The entry keeps the spelling of the first request; the later spellings were only compared
    // with it.
    EXPECT_STREQ(box->szName, "models\\box.x");
    strMesh* barn = m_meshes->GetMesh("models\\barn.x");
    ASSERT_NE(barn, nullptr);
    EXPECT_NE(barn, box);
    EXPECT_EQ(m_meshes->GetMesh("models\\barn.x"), barn);
    EXPECT_EQ(MeshCount(), 2);
    EXPECT_EQ(m_meshes->m_pMeshes, barn);   // newest first
    // Slots are handed out from the lowest free one, so the slot numbers rise in loading order
    // while the list runs the other way.
    EXPECT_EQ(box->dwSlot, 0u);
    EXPECT_EQ(barn->dwSlot, 1u);
    EXPECT_EQ(m_meshes->GetMesh(""), nullptr);
    EXPECT_EQ(m_meshes->GetMesh(nullptr), nullptr);
}

// The mesh holds what the loader delivered: subsets, bounds, and a collision
// copy whose indices include their subset's first vertex.
TEST_F(MeshMgrTest, TheMeshKeepsTheLoadedSubsetsAndACollisionCopy)
{
    // The same file is read a second time straight through the loader, as the reference for what
    // the manager stored.
    strMeshData data;
    ASSERT_TRUE(LoadMeshData("models\\barn.x", &data));
    strMesh* barn = m_meshes->GetMesh("models\\barn.x");
    ASSERT_NE(barn, nullptr);
    ASSERT_EQ(barn->dwNumSubsets, 2u);
    EXPECT_EQ(barn->dwNumVertices, data.dwVertices);
    // The loader's dwIndices counts triangles, not single indices: pIndices holds three entries
    // for each of them.
    EXPECT_EQ(barn->dwNumFaces, data.dwIndices);
    EXPECT_FLOAT_EQ(barn->fRadius, data.fRadius);
    EXPECT_FLOAT_EQ(barn->vBoxMax.y, data.vBoxMax.y);
    for (uint32_t s = 0; s < 2; ++s) {
        EXPECT_EQ(barn->SubsetVertexStart[s], data.SubsetVertexStart[s]);
        EXPECT_EQ(barn->SubsetFaceCount[s], data.SubsetFaceCount[s]);
        EXPECT_STREQ(barn->SubsetTextures[s], data.SubsetTextures[s]);
    }
    EXPECT_NE(barn->pVertexBuffer, nullptr);
    EXPECT_NE(barn->pIndexBuffer, nullptr);

    ASSERT_EQ(barn->dwCollisionVertices, data.dwVertices);
    ASSERT_EQ(barn->dwCollisionFaces, data.dwIndices);
    const uint32_t second = data.SubsetFaceStart[1];
    // If the second subset began at vertex 0, the check below would pass even without the offset
    // being added.
    ASSERT_GT(data.SubsetVertexStart[1], 0u);
    // The loader's indices count from their subset's first vertex, but the collision copy is one
    // vertex list for the whole mesh. With a subset start of 24, for example, index 2 has to
    // become 26. The face number times 3 gives the place of the triangle's first index.
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(barn->CollisionIndices[second * 3 + k], data.pIndices[second * 3 + k] + data.SubsetVertexStart[1]);
    // Comparing the last vertex shows that the copy runs to the end of the list.
    const AR_VERTEX& last = data.pArVertex.back();
    const strCollisionVertex& copy = barn->CollisionVertices.back();
    EXPECT_EQ(copy.x, last.x);
    EXPECT_EQ(copy.y, last.y);
    EXPECT_EQ(copy.z, last.z);
    EXPECT_EQ(copy.w, 0.0f);
}

// Meshes above 62,999 vertices get no collision copy (read from cache files
// made for the test: one subset of separate triangles).
TEST_F(MeshMgrTest, TheCollisionCopyStopsAbove62999Vertices)
{
    struct Case {
        uint32_t vertices;
        bool copied;
    };
    // The two cases sit on either side of the limit: 62,999 is the largest count still copied,
    // 63,000 the first one left out.
    const Case cases[] = {{62999, true}, {63000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertices);
        const std::string name = "models\\big_" + std::to_string(c.vertices) + ".x";
        strMeshData data;
        data.dwNumSubsets = 1;
        data.dwVertices = c.vertices;
        // Whole triangles only: 62,999 / 3 gives 20,999 faces using 62,997 vertices, so the last
        // two belong to no face but still count towards the limit.
        data.dwIndices = c.vertices / 3;
        data.SubsetVertexCount[0] = data.dwVertices;
        data.SubsetFaceCount[0] = data.dwIndices;
        data.pArVertex.resize(data.dwVertices, AR_VERTEX{});
        // Each vertex carries its own number in x, so the end of the copy can be recognised:
        // 62,998 for the smaller mesh.
        for (uint32_t i = 0; i < data.dwVertices; ++i)
            data.pArVertex[i].x = static_cast<float>(i);
        for (uint32_t i = 0; i < data.dwIndices * 3; ++i)
            data.pIndices.push_back(i);
        std::snprintf(data.SubsetTextures[0], MESH_TEXTURE_NAME, "checker.dds");
        ASSERT_TRUE(SaveMeshToOpt(data, name.c_str()));
        strMesh* mesh = m_meshes->GetMesh(name.c_str());
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->bFromCache, 1);
        // The limit concerns the collision copy alone; the larger mesh still gets its buffers for
        // drawing.
        EXPECT_NE(mesh->pVertexBuffer, nullptr);
        EXPECT_EQ(mesh->dwCollisionVertices, c.copied ? c.vertices : 0u);
        EXPECT_EQ(mesh->CollisionVertices.size(), c.copied ? c.vertices : 0u);
        if (c.copied) {
            EXPECT_EQ(mesh->CollisionVertices.back().x, static_cast<float>(c.vertices - 1));
        }
        plat::RemoveFile(GetOptFileName(name.c_str()));
    }
}

// The buffers hold the box: drawn flat it covers the middle of the screen.
TEST_F(MeshMgrTest, ASubsetDrawsFromTheMeshBuffers)
{
    strMesh* box = m_meshes->GetMesh("models\\box.x");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->dwNumSubsets, 1u);
    UseFlatPipeline(FLAT_VS);
    ClearBack(0, 0, 0, 1);

    // One past the last subset draws nothing.
    EXPECT_EQ(m_meshes->DrawSubset(1, box, m_ctx), 0u);
    // A refused draw must leave the mark unset, or CountRenderedMeshes would count a mesh that
    // drew nothing.
    EXPECT_EQ(box->bRendered, 0);
    // The return value is the number of triangles drawn, and a successful draw marks the mesh as
    // rendered.
    EXPECT_EQ(m_meshes->DrawSubset(0, box, m_ctx), box->SubsetFaceCount[0]);
    EXPECT_EQ(box->bRendered, 1);
    EXPECT_EQ(box->SubsetFaceCount[0], 12u);

    const std::vector<uint8_t> pixels = ReadBack();
    EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, WIDTH / 2, HEIGHT / 2), {255, 0, 0, 255}, 2));
    // A fifth of the screen from the centre on both axes is 0.4 in clip units, so the box must
    // reach at least that far. The two corner pixels below must keep the clear colour.
    EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, WIDTH / 2 + WIDTH / 5, HEIGHT / 2 - HEIGHT / 5), {255, 0, 0, 255}, 2));
    EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, 2, 2), {0, 0, 0, 255}, 2));
    EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, WIDTH - 3, HEIGHT - 3), {0, 0, 0, 255}, 2));
}

// Each subset of the barn draws what its own vertices and faces make: the
// picture equals that of the subset's triangles drawn from a plain list.
TEST_F(MeshMgrTest, EachSubsetDrawsAtItsOwnOffsets)
{
    strMeshData data;
    ASSERT_TRUE(LoadMeshData("models\\barn.x", &data));
    strMesh* barn = m_meshes->GetMesh("models\\barn.x");
    ASSERT_NE(barn, nullptr);
    ASSERT_EQ(barn->dwNumSubsets, 2u);
    UseFlatPipeline(TOP_VS);
    for (uint32_t s = 0; s < barn->dwNumSubsets; ++s) {
        SCOPED_TRACE(s);
        std::vector<AR_VERTEX> triangles;
        // Expands the indexed subset into separate vertices. With a face start of 10, face 2 and
        // corner 1 read index (10 + 2) * 3 + 1 = 37, and the subset's vertex start is added to the
        // value found there.
        for (uint32_t f = 0; f < data.SubsetFaceCount[s]; ++f)
            for (uint32_t k = 0; k < 3; ++k)
                triangles.push_back(
                    data.pArVertex[data.SubsetVertexStart[s] + data.pIndices[(data.SubsetFaceStart[s] + f) * 3 + k]]);
        ClearBack(0, 0, 0, 1);
        gpu::Buffer* list = MakeBuffer(gpu::BIND_VERTEX_BUFFER, triangles.data(),
                                       static_cast<uint32_t>(triangles.size() * sizeof(AR_VERTEX)));
        const uint32_t stride = sizeof(AR_VERTEX), offset = 0;
        // This list stays bound after the reference picture, so DrawSubset has to bind the mesh's
        // own buffers to draw the right thing.
        m_ctx->SetVertexBuffers(0, 1, &list, &stride, &offset);
        m_ctx->Draw(static_cast<uint32_t>(triangles.size()), 0);
        const std::vector<uint8_t> expected = ReadBack();

        // Cleared again so that the second picture holds nothing of the first; otherwise a draw
        // that did nothing would still match.
        ClearBack(0, 0, 0, 1);
        EXPECT_EQ(m_meshes->DrawSubset(s, barn, m_ctx), data.SubsetFaceCount[s]);
        const std::vector<uint8_t> drawn = ReadBack();
        int red = 0;
        // Steps through the picture by pixel, four bytes each, and looks at the red byte. Without
        // this count two black pictures would also compare as equal.
        for (size_t i = 0; i < drawn.size(); i += 4)
            red += drawn[i] > 128;
        EXPECT_GT(red, 50);
        EXPECT_TRUE(drawn == expected);
    }
}

TEST_F(MeshMgrTest, TheRenderedMeshesAreCountedOnceAFrame)
{
    strMesh* box = m_meshes->GetMesh("models\\box.x");
    strMesh* barn = m_meshes->GetMesh("models\\barn.x");
    // Loaded but not drawn, so it must not show up in the counts.
    strMesh* tree = m_meshes->GetMesh("models\\tree.x");
    ASSERT_TRUE(box && barn && tree);
    // Two objects of the barn, one of the box.
    m_meshes->DrawSubset(0, barn, m_ctx);
    m_meshes->DrawSubset(1, barn, m_ctx);
    m_meshes->DrawSubset(0, box, m_ctx);
    m_meshes->CountRenderedMeshes();
    EXPECT_EQ(ConsoleValue("NumRenderedUniqueMeshes"), 2.0f);
    // Two subsets of the barn and one of the box.
    EXPECT_EQ(ConsoleValue("NumRenderedUniqueSubsets"), 3.0f);
    EXPECT_EQ(barn->bRendered, 0);
    // Counting also cleared the marks, so a second count with no draw in between has to overwrite
    // both variables with 0 instead of leaving the old numbers.
    m_meshes->CountRenderedMeshes();
    EXPECT_EQ(ConsoleValue("NumRenderedUniqueMeshes"), 0.0f);
    EXPECT_EQ(ConsoleValue("NumRenderedUniqueSubsets"), 0.0f);
}

TEST_F(MeshMgrTest, TheSiloLinksItsLevelsThroughTheManager)
{
    strMesh* silo = m_meshes->GetMesh("models\\lod\\silo.x");
    ASSERT_NE(silo, nullptr);
    ASSERT_NE(silo->pLod1Mesh, nullptr);
    ASSERT_NE(silo->pLod2Mesh, nullptr);
    // FindMesh loads nothing, so finding the levels here proves that loading the silo brought them
    // in as ordinary shared entries.
    EXPECT_EQ(silo->pLod1Mesh, m_meshes->FindMesh("models\\lod\\silo_lod1.x"));
    EXPECT_EQ(silo->pLod2Mesh, m_meshes->FindMesh("models\\lod\\silo_lod2.x"));
    EXPECT_EQ(silo->fLod1Distance, 40.0f);
    EXPECT_EQ(silo->fLod2Distance, 100.0f);
    EXPECT_EQ(silo->Lod1SubsetMap[1], 1u);
    // The silo has only subsets 0 and 1; map entries past them hold the no-partner value.
    EXPECT_EQ(silo->Lod2SubsetMap[2], LOD_NO_SUBSET);
    EXPECT_EQ(MeshCount(), 3);
    EXPECT_NE(silo->pLod1Mesh->pVertexBuffer, nullptr);
}

// Levels naming each other stop at the mesh already loading.
TEST_F(MeshMgrTest, LevelsNamingEachOtherEnd)
{
    // The entries are filled in by hand before either mesh is loaded, because the links are made
    // during loading.
    strMeshLod* box = m_meshes->GetLodEntry("models\\box.x");
    strMeshLod* barn = m_meshes->GetLodEntry("models\\barn.x");
    ASSERT_TRUE(box && barn);
    std::snprintf(box->szLod1, sizeof(box->szLod1), "models\\barn.x");
    std::snprintf(barn->szLod1, sizeof(barn->szLod1), "models\\box.x");
    // Loading the box asks for the barn, which in turn asks for the box. The box is already in the
    // list by then, so it is returned as it is and the chain ends with two meshes.
    strMesh* mesh = m_meshes->GetMesh("models\\box.x");
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->pLod1Mesh, nullptr);
    EXPECT_EQ(mesh->pLod1Mesh->pLod1Mesh, mesh);
    EXPECT_EQ(MeshCount(), 2);
}

TEST_F(MeshMgrTest, AMissingFileIsRefusedEveryTimeAndLeavesItsSlotFree)
{
    // The whole content of the file is compared below, so lines left by earlier tests have to go
    // first.
    plat::RemoveFile("!error.txt");
    // Asked twice because a failure is not remembered: the second request tries the file again and
    // adds its own line to the log and to the error file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const CLogMark mark("missing mesh");
        EXPECT_EQ(m_meshes->GetMesh("models\\no_such_mesh.x"), nullptr);
        EXPECT_TRUE(mark.LoggedSince("*** Mesh models\\no_such_mesh.x failed!"));
    }
    EXPECT_EQ(meshtest::ReadGameFile("!error.txt"),
              "*** Mesh models\\no_such_mesh.x failed!\n*** Mesh models\\no_such_mesh.x failed!\n");
    EXPECT_EQ(m_meshes->m_pMeshes, nullptr);
    strMesh* box = m_meshes->GetMesh("models\\box.x");
    ASSERT_NE(box, nullptr);
    // Slot 0 is still free, so the failed loads used up none.
    EXPECT_EQ(box->dwSlot, 0u);
}

TEST_F(MeshMgrTest, ReleaseAllEmptiesTheListAndFreesTheSlots)
{
    for (const char* name : {"models\\box.x", "models\\barn.x", "models\\lod\\silo.x"})
        ASSERT_NE(m_meshes->GetMesh(name), nullptr) << name;
    // Box, barn, silo and the silo's two levels.
    EXPECT_EQ(MeshCount(), 5);
    m_meshes->ReleaseAll();
    EXPECT_EQ(m_meshes->m_pMeshes, nullptr);
    EXPECT_EQ(m_meshes->FindMesh("models\\box.x"), nullptr);
    for (uint32_t slot = 0; slot < MAX_MESHES; ++slot)
        ASSERT_EQ(m_meshes->m_pMeshSlots[slot], nullptr) << slot;
    // The manager stays usable after a release, and slots are given out from 0 again.
    strMesh* barn = m_meshes->GetMesh("models\\barn.x");
    ASSERT_NE(barn, nullptr);
    EXPECT_EQ(barn->dwSlot, 0u);
    EXPECT_NE(barn->pVertexBuffer, nullptr);
}

// All slots taken: the next new file is refused with its log line.
TEST_F(MeshMgrTest, The4097thMeshIsRefused)
{
    // Slot 0 is left open, so the box takes the last free place and the barn finds none.
    for (uint32_t slot = 1; slot < MAX_MESHES; ++slot)
        m_meshes->m_pMeshSlots[slot] = reinterpret_cast<strMesh*>(m_meshes.get());   // taken, never followed
    ASSERT_NE(m_meshes->GetMesh("models\\box.x"), nullptr);
    const CLogMark mark("full mesh table");
    EXPECT_EQ(m_meshes->GetMesh("models\\barn.x"), nullptr);
    EXPECT_TRUE(mark.LoggedSince("Too many different meshes!"));
    // The search by name comes before the search for a slot, so a full table does not hinder
    // meshes already loaded.
    EXPECT_NE(m_meshes->GetMesh("models\\box.x"), nullptr);   // a loaded one is still found
    // The made-up pointers are taken out before TearDown destroys the manager, since they do not
    // point to meshes.
    for (uint32_t slot = 1; slot < MAX_MESHES; ++slot)
        m_meshes->m_pMeshSlots[slot] = nullptr;
}

// Without a device the mesh loads with null buffers and draws nothing.
TEST_F(MeshMgrTest, WithoutADeviceTheMeshLoadsWithoutBuffers)
{
    // Cleared after SetUp has built the manager, which shows that the device is looked up when a
    // mesh is loaded.
    g_pDevice = nullptr;
    const CLogMark mark("no device");
    strMesh* box = m_meshes->GetMesh("models\\box.x");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(mark.LoggedSince("FAILED  to create vertex buffer for models\\box.x"));
    EXPECT_EQ(box->pVertexBuffer, nullptr);
    EXPECT_EQ(box->dwNumSubsets, 1u);
    // Subset 0 exists and the context works, so it is the missing buffers alone that make the draw
    // return 0.
    EXPECT_EQ(m_meshes->DrawSubset(0, box, m_ctx), 0u);
}

} // namespace
