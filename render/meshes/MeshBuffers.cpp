// A loaded mesh's GPU buffers, its collision copy and the drawing of one
// subset from the shared buffers.
#include "render/meshes/MeshMgr.h"

#include "core/console/Console.h"
#include "physics/Physics.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/device/DeviceGlobals.h"

namespace gpu = plat::gpu;

namespace {

// Twelve bytes a face: the index buffer's size and the byte offset of each subset in it both rest
// on this, so it must agree with the Uint32 format bound in DrawSubset.
constexpr uint32_t FACE_BYTES = 3 * sizeof(uint32_t);

// A default-usage buffer initialised from `data`; null without a device.
gpu::Buffer* CreateStaticBuffer(uint32_t bindFlags, const void* data, size_t bytes)
{
    // The size is checked here because it is narrowed to 32 bits in the buffer description below.
    if (!g_pDevice || bytes == 0 || bytes > UINT32_MAX)
        return nullptr;
    return g_pDevice->CreateBuffer({static_cast<uint32_t>(bytes), gpu::Usage::Default, bindFlags}, data);
}

// Positions with a fourth 0, and every face's indices plus the first vertex
// of the subset whose face range holds the face.
void CreateVerticesAndIndices(strMesh* mesh, const strMeshData& data)
{
    mesh->CollisionVertices.clear();
    mesh->CollisionIndices.clear();
    mesh->dwCollisionVertices = 0;
    mesh->dwCollisionFaces = 0;
    // A mesh above the limit keeps an empty collision copy with zero counts, but its GPU buffers
    // stay and it can still be drawn.
    if (data.dwVertices > MAX_COLLISION_VERTICES)
        return;
    mesh->CollisionVertices.reserve(data.dwVertices);
    for (const AR_VERTEX& v : data.pArVertex)
        mesh->CollisionVertices.push_back({v.x, v.y, v.z, 0.0f});
    mesh->CollisionIndices.resize(static_cast<size_t>(data.dwIndices) * 3);
    const auto holds = [&data](uint32_t subset, uint32_t face) {
        // The first test keeps the unsigned subtraction from wrapping, and subtracting avoids a
        // start + count that could overflow. A subset with no faces holds none.
        return face >= data.SubsetFaceStart[subset] && face - data.SubsetFaceStart[subset] < data.SubsetFaceCount[subset];
    };
    const uint32_t subsets = data.dwNumSubsets < MAX_MESH_SUBSETS ? data.dwNumSubsets : MAX_MESH_SUBSETS;
    uint32_t subset = 0;
    for (uint32_t face = 0; face < data.dwIndices; ++face) {
        // The previous face's subset is tried first, so a run of faces in one subset needs no
        // search. Otherwise the search restarts at 0, as subsets need not lie in face order.
        if (subset >= subsets || !holds(subset, face)) {
            subset = 0;
            while (subset < subsets && !holds(subset, face))
                ++subset;
        }
        if (subset >= subsets) {
            Console.Print("!!!");
            Console.Print("Alert! CreateVerticesAndIndices dwCurSubset>=p->dwNumSubsets");
            // The face is kept relative to vertex 0.
            for (uint32_t k = 0; k < 3; ++k)
                mesh->CollisionIndices[face * 3 + k] = data.pIndices[face * 3 + k];
            continue;
        }
        // Indices in the mesh data count from their subset's first vertex, while the collision
        // copy has one vertex array for all: index 5 in a subset starting at vertex 100 becomes
        // 105.
        for (uint32_t k = 0; k < 3; ++k)
            mesh->CollisionIndices[face * 3 + k] = data.pIndices[face * 3 + k] + data.SubsetVertexStart[subset];
    }
    mesh->dwCollisionVertices = data.dwVertices;
    mesh->dwCollisionFaces = data.dwIndices;
}

} // namespace

// Creates the vertex and index buffers of a just-loaded mesh, then its
// collision copy. A failed buffer is logged and left null.
void CreateVideoObjects(strMesh* mesh, const strMeshData& data)
{
    // dwIndices counts faces, not single indices, hence the factor of 3. The later steps read the
    // arrays by these counts without checking again.
    if (data.dwVertices == 0 || data.dwIndices == 0 || data.pArVertex.size() < data.dwVertices ||
        data.pIndices.size() < static_cast<size_t>(data.dwIndices) * 3) {
        LogStr2("EmeshMgr::CreateVideoObjects failed - no content for ", mesh->szName);
        return;
    }
    mesh->pVertexBuffer =
        CreateStaticBuffer(gpu::BIND_VERTEX_BUFFER, data.pArVertex.data(), data.dwVertices * sizeof(AR_VERTEX));
    if (!mesh->pVertexBuffer) {
        LogStr2("FAILED  to create vertex buffer for ", mesh->szName);
        return;
    }
    mesh->pIndexBuffer = CreateStaticBuffer(gpu::BIND_INDEX_BUFFER, data.pIndices.data(),
                                            static_cast<size_t>(data.dwIndices) * FACE_BYTES);
    // The vertex buffer made above is kept, but DrawSubset needs both buffers and so draws
    // nothing, and no collision copy is made.
    if (!mesh->pIndexBuffer) {
        LogStr2("FAILED  to create index buffer for ", mesh->szName);
        return;
    }
    CreateVerticesAndIndices(mesh, data);
}

void EMeshMgr::ReleaseMeshData(strMesh* mesh)
{
    if (!mesh)
        return;
    gpu::SafeRelease(mesh->pVertexBuffer);
    gpu::SafeRelease(mesh->pIndexBuffer);
    ReleaseMeshPhysics(mesh);
    mesh->CollisionVertices = {};
    mesh->CollisionIndices = {};
    mesh->dwCollisionVertices = 0;
    mesh->dwCollisionFaces = 0;
}

// Returns the number of faces drawn, 0 when nothing was.
uint32_t EMeshMgr::DrawSubset(uint32_t subset, strMesh* mesh, gpu::Context* context)
{
    if (!mesh || !context || subset >= mesh->dwNumSubsets || subset >= MAX_MESH_SUBSETS)
        return 0;
    const uint32_t faces = mesh->SubsetFaceCount[subset];
    if (faces == 0 || !mesh->pVertexBuffer || !mesh->pIndexBuffer)
        return 0;
    const uint32_t stride = sizeof(AR_VERTEX);
    // Binding at the subset's first vertex makes its relative indices right without a base vertex
    // in the draw call.
    const uint32_t offset = mesh->SubsetVertexStart[subset] * stride;
    context->SetVertexBuffers(0, 1, &mesh->pVertexBuffer, &stride, &offset);
    // The offset is in bytes: a subset starting at face 10 begins at byte 120. The draw below
    // therefore starts at index 0.
    context->SetIndexBuffer(mesh->pIndexBuffer, gpu::IndexFormat::Uint32, mesh->SubsetFaceStart[subset] * FACE_BYTES);
    context->DrawIndexed(faces * 3, 0, 0);
    mesh->bRendered = 1;
    return faces;
}
