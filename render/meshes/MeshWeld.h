// Splitting a parsed mesh into one subset per material and welding duplicate
// vertices inside each subset.
#pragma once

#include "render/meshes/MeshFormat.h"

#include <cstdint>

struct strWeldInput {
    const AR_VERTEX* pVertices = nullptr;       // every vertex read, indexed by the faces
    uint32_t dwVertices = 0;
    const uint32_t* pIndices = nullptr;         // three per face, absolute
    const uint8_t* pFaceMaterials = nullptr;    // one per face
    uint32_t dwFaces = 0;
    uint32_t dwMaterials = 0;                   // registered materials, at most 255
    const char (*pMaterialTextures)[MESH_TEXTURE_NAME] = nullptr;
    bool bGrass = false;                        // looser normal and texture tolerances
    const char* pName = "";                     // for the log
};

// For each material in order, its faces in file order become one subset
// (none for a material without faces; faces of an unknown material are
// dropped). A corner reuses the subset's lowest-numbered vertex that is
// within the tolerances (position closer than 0.001, normal closer than 0.001
// or 2.001 for grass, u and v each within 0.0001 or 0.1 for grass), otherwise
// its vertex is appended. Fills the subset tables and texture names, the
// vertices and the indices (relative to the subset's first vertex) of `mesh`.
void WeldSubsets(const strWeldInput& input, strMeshData* mesh);

// True when two vertices are one for the welding.
bool WeldEqual(const AR_VERTEX& a, const AR_VERTEX& b, bool grass);
