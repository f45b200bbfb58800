// The static-mesh vertex and the finished mesh data that the .x reader and the
// mesh cache deliver to the mesh manager (which uploads it and keeps a copy
// for collision).
#pragma once

#include "platform/math/VMath.h"

#include <cstdint>
#include <cstring>
#include <vector>

constexpr uint32_t MAX_MESH_SUBSETS = 256;     // rows of the subset tables
constexpr uint32_t MAX_MESH_MATERIALS = 255;   // materials (and so subsets) of one file
constexpr int MESH_TEXTURE_NAME = 256;         // subset texture name, with terminator

// The vertex of every static mesh: 14 floats.
struct AR_VERTEX {
    float x, y, z;      // position
    float nx, ny, nz;   // normal
    float tx, ty, tz;   // tangent
    float bx, by, bz;   // binormal
    float u, v;         // texture coordinates
};
static_assert(sizeof(AR_VERTEX) == 56, "AR_VERTEX is 14 floats");

// One finished static mesh on the CPU side: vertices, faces split into
// subsets (one per material that has faces), and bounds. Index triples are
// relative to the first vertex of the face's subset.
struct strMeshData {
    uint32_t dwNumSubsets = 0;
    uint32_t SubsetVertexStart[MAX_MESH_SUBSETS] = {};
    uint32_t SubsetVertexCount[MAX_MESH_SUBSETS] = {};
    uint32_t SubsetFaceStart[MAX_MESH_SUBSETS] = {};
    uint32_t SubsetFaceCount[MAX_MESH_SUBSETS] = {};
    char SubsetTextures[MAX_MESH_SUBSETS][MESH_TEXTURE_NAME] = {};

    uint32_t dwVertices = 0;              // finished vertex count
    uint32_t dwIndices = 0;               // finished face count
    std::vector<AR_VERTEX> pArVertex;     // dwVertices records
    std::vector<uint32_t> pIndices;       // three per face

    vm::Float3 vBoxMin{0.0f, 0.0f, 0.0f};
    vm::Float3 vBoxMax{0.0f, 0.0f, 0.0f};
    vm::Float3 vSphereCentre{0.0f, 0.0f, 0.0f};   // always 0
    float fRadius = 0.0f;                 // largest distance of a vertex from the origin

    uint8_t bCentred = 0;                 // positions were moved to the centre of their box
    uint8_t bFromCache = 0;               // read from the mesh cache file
    uint8_t bHasTangent = 0;              // the file's DeclData declared these
    uint8_t bHasBinormal = 0;
    uint8_t bHasNormal = 0;

    // Back to the empty state (the arrays' memory is freed; the texture
    // names are emptied, not wiped).
    void Clear()
    {
        dwNumSubsets = 0;
        for (uint32_t* table : {SubsetVertexStart, SubsetVertexCount, SubsetFaceStart, SubsetFaceCount})
            std::memset(table, 0, sizeof(uint32_t) * MAX_MESH_SUBSETS);
        for (char* name : SubsetTextures)
            name[0] = 0;
        dwVertices = dwIndices = 0;
        std::vector<AR_VERTEX>().swap(pArVertex);
        std::vector<uint32_t>().swap(pIndices);
        vBoxMin = vBoxMax = vSphereCentre = vm::Float3{0.0f, 0.0f, 0.0f};
        fRadius = 0.0f;
        bCentred = bFromCache = bHasTangent = bHasBinormal = bHasNormal = 0;
    }
};
