// One table of shader semantics and the GL locations they take: vertex
// inputs (input layouts bind by semantic) and the varyings between stages
// use the same numbers, so every stage and every layout agree.
#pragma once

#include <cstdint>

namespace plat::gpu {

constexpr int MAX_SEMANTIC_LOCATIONS = 32;

// Location of a semantic name with its index ("TEXCOORD", 3); -1 when the
// semantic has no location (system values such as SV_Position, or unknown).
// Names compare ignoring case, as HLSL does.
//   POSITION 0, NORMAL 1, TANGENT 2, BINORMAL 3, COLOR0-1 4-5,
//   BLENDINDICES 6, BLENDWEIGHT 7, TEXCOORD0-23 8-31, MTRANSFORM0-3 12-15
//   (vertex inputs only; no vertex layout uses TEXCOORD4-7 with it).
int SemanticLocation(const char* name, uint32_t index);

} // namespace plat::gpu
