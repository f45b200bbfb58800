// Levels of detail of static meshes: the table read from
// "scripts\mesh_lods.txt" (which lower-detail files stand in for a mesh, and
// from which distance), the links a loaded mesh gets from it, and the choice
// of level by camera distance that the mesh passes make.
//
// "scripts\mesh_lods.txt", one keyword a line:
//   prefab <mesh file>          opens the next free entry for that mesh
//   LOD1 <mesh file> <metres>   first lower level of the open entry
//   LOD2 <mesh file> <metres>   second lower level of the open entry
// A level file beginning with '*' means no such level (its distance is kept).
#pragma once

#include <cstdint>

struct strMesh;

constexpr int MAX_MESH_LODS = 256;
constexpr int MESH_LOD_NAME = 256;
constexpr int32_t DEFAULT_LOD1_DISTANCE = 40;
constexpr int32_t DEFAULT_LOD2_DISTANCE = 100;
// Subset-map entry of a subset that has no counterpart at that level: any
// entry of this value or more is not drawn.
constexpr uint32_t LOD_NO_SUBSET = 256;

// One entry of the LOD table.
struct strMeshLod {
    uint8_t bUsed = 0;
    char szPrefab[MESH_LOD_NAME] = {};   // the mesh file the entry applies to
    char szLod1[MESH_LOD_NAME] = {};     // empty for none
    int32_t iLod1Distance = DEFAULT_LOD1_DISTANCE;
    char szLod2[MESH_LOD_NAME] = {};
    int32_t iLod2Distance = DEFAULT_LOD2_DISTANCE;
};

// The level an object draws: the mesh itself (no subset map) or one of its
// lower levels with the map from the mesh's subsets to the level's.
struct strMeshLevel {
    const strMesh* pMesh;
    const uint32_t* pSubsetMap;
};

// The second level when the mesh has one and `distance` exceeds its distance
// times `factor`; else the first level on the same test; else the mesh
// itself. An infinite distance gives the lowest level the mesh has.
strMeshLevel ChooseMeshLevel(const strMesh& mesh, float distance, float factor);
// The subset drawn at that level for subset `subset` of the mesh;
// LOD_NO_SUBSET (not drawn) when the level has no counterpart.
uint32_t LevelSubset(const strMeshLevel& level, uint32_t subset);
