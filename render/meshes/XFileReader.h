// The engine's own reader of DirectX .x model files in text form (our
// exporter's layout and those of other common .x writers), turned into one
// finished static mesh (welded vertices, tangents, subsets per material,
// bounds).
#pragma once

#include "render/meshes/MeshFormat.h"

// Parses the file `name` (a game path) into `mesh`: all Mesh blocks merged,
// one subset per material that has faces, duplicate vertices welded inside
// each subset, tangents and binormals made when the file has none, and with
// `centred` the positions moved to the centre of their box. With "UseOPT" on
// the mesh cache file is written. True when the mesh was built; on false the
// mesh is left empty. A name with characters outside letters, digits and
// ! - . \ _ is fatal: the engine is asked to quit with an exit text.
bool ReadMeshFromXFile(const char* name, bool centred, strMeshData* mesh);

// Minimum and maximum of the positions; zero for no vertices.
void ComputeVertexBounds(const AR_VERTEX* vertices, uint32_t count, vm::Float3* minimum, vm::Float3* maximum);
