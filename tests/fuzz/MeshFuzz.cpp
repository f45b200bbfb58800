// The static-mesh readers: the .x text reader (ReadMeshFromXFile) and the
// mesh cache (ReadMeshFromYFile). Both promise the same finished mesh: a
// subset table within its rows, every subset's vertices and faces within the
// arrays, every index within its subset, terminated texture names.
#include "tests/fuzz/FuzzTarget.h"

#include "core/engine/Settings.h"
#include "render/meshes/MeshCache.h"
#include "render/meshes/XFileReader.h"

#include <cstring>
#include <memory>

namespace {

void CheckMesh(const strMeshData& mesh)
{
    FUZZ_CHECK(mesh.dwNumSubsets <= MAX_MESH_SUBSETS);
    FUZZ_CHECK(mesh.pArVertex.size() == mesh.dwVertices);
    FUZZ_CHECK(mesh.pIndices.size() == static_cast<size_t>(mesh.dwIndices) * 3);
    for (uint32_t s = 0; s < mesh.dwNumSubsets; ++s) {
        const uint64_t vertexEnd = static_cast<uint64_t>(mesh.SubsetVertexStart[s]) + mesh.SubsetVertexCount[s];
        const uint64_t faceEnd = static_cast<uint64_t>(mesh.SubsetFaceStart[s]) + mesh.SubsetFaceCount[s];
        FUZZ_CHECK(vertexEnd <= mesh.dwVertices);
        FUZZ_CHECK(faceEnd <= mesh.dwIndices);
        for (uint64_t f = mesh.SubsetFaceStart[s]; f < faceEnd; ++f)
            for (int k = 0; k < 3; ++k)
                FUZZ_CHECK(mesh.pIndices[f * 3 + k] < mesh.SubsetVertexCount[s]);
        FUZZ_CHECK(fuzz::IsTerminated(mesh.SubsetTextures[s], MESH_TEXTURE_NAME));
    }
}

} // namespace

FUZZ_TARGET(xfile)(const uint8_t* data, size_t size)
{
    // The first byte chooses centring; the cache is never written.
    const bool centred = size > 0 && (data[0] & 1);
    if (size > 0) {
        ++data;
        --size;
    }
    fuzz::WriteGameFile("models\\fuzz.x", data, size);
    const uint8_t useOpt = g_Settings.UseOPT;
    g_Settings.UseOPT = 0;
    auto mesh = std::make_unique<strMeshData>();
    if (ReadMeshFromXFile("models\\fuzz.x", centred, mesh.get()))
        CheckMesh(*mesh);
    else
        FUZZ_CHECK(mesh->dwNumSubsets == 0 && mesh->pArVertex.empty());
    g_Settings.UseOPT = useOpt;
}

FUZZ_TARGET(mesh_cache)(const uint8_t* data, size_t size)
{
    const char* path = GetOptFileName("models\\fuzz.x");
    FUZZ_CHECK(path[0]);
    fuzz::WriteGameFile(path, data, size);
    auto mesh = std::make_unique<strMeshData>();
    if (ReadMeshFromYFile("models\\fuzz.x", mesh.get())) {
        FUZZ_CHECK(mesh->bFromCache);
        CheckMesh(*mesh);
    } else {
        FUZZ_CHECK(mesh->dwNumSubsets == 0 && mesh->pArVertex.empty());
    }
}
