// The mesh cache: one binary file per mesh in the folder "!ard\" holding the
// finished vertices, faces, subsets and bounds of a parsed .x file, so later
// loads skip parsing, welding and tangent generation. The game never creates
// the folder; without it the meshes load from their .x files every time.
//
// File layout (little-endian, no padding), version 10:
//   u32 version, u32 subset count S,
//   S texture names (int32 length L <= 255, then L characters, no terminator),
//   u8 centred, 4 tables of 256 u32 (vertex starts, vertex counts, face
//   starts, face counts), u32 vertex count V, V vertices of 14 floats,
//   u32 face count F, F faces of 3 u32 (relative to the subset's first
//   vertex), box minimum, box maximum, sphere centre (3 floats each), radius.
#pragma once

#include "render/meshes/MeshFormat.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t MESH_CACHE_VERSION = 10;
constexpr int OPT_FILE_NAME = 512;

// Sizes of the file's records.
constexpr size_t MESH_CACHE_VERTEX_BYTES = 14 * 4;
constexpr size_t MESH_CACHE_FACE_BYTES = 3 * 4;
constexpr size_t MESH_CACHE_TABLE_BYTES = MAX_MESH_SUBSETS * 4;
// Everything but the names, vertices and faces.
constexpr size_t MESH_CACHE_FIXED_BYTES = 4 + 4 + 1 + 4 * MESH_CACHE_TABLE_BYTES + 4 + 4 + 3 * 12 + 4;
static_assert(MESH_CACHE_VERTEX_BYTES == sizeof(AR_VERTEX), "a cached vertex is one AR_VERTEX");
static_assert(MESH_CACHE_TABLE_BYTES == 1024, "subset tables of 256 entries");
static_assert(MESH_CACHE_FIXED_BYTES == 4153, "fixed part of a mesh cache file");

// The cache file of a mesh: "!ard\" and the mesh name with every '\' turned
// into '_', then "vx.ard" ("models\barns\shed.x" gives
// "!ard\models_barns_shed.xvx.ard"). Empty (no cache) for names shorter than
// 2 characters or too long for a path. The text lives until the next call.
const char* GetOptFileName(const char* meshName);

// Writes the cache file of a just-parsed mesh. Nothing is written, and true
// returned, with "UseOPT" off. The file is written beside the old one and
// renamed over it, so a failed write leaves the previous file whole.
bool SaveMeshToOpt(const strMeshData& mesh, const char* meshName);

// Reads the cache file of a mesh into `mesh` (its from-cache flag set). A
// file of another version, or a damaged one (cut short, counts beyond the
// file or the tables, an index outside its subset), is refused with a log
// line and the mesh left empty. An improper name is fatal, as for the .x
// reader.
bool ReadMeshFromYFile(const char* meshName, strMeshData* mesh);

// Loads a mesh from its cache or its .x file: with "ForceArd" the cache is
// used whenever it reads; otherwise only with "UseOPT" on and when it is not
// older than the .x file. Anything else parses the .x file (which writes a
// fresh cache). Names containing "_nocenter" keep their positions.
bool LoadMeshData(const char* meshName, strMeshData* mesh);
