// How HLSL registers are numbered in the SPIR-V this layer produces (and
// caches): each register class gets its own range of binding numbers, so the
// GLSL step can tell b3, t3 and s3 apart and resources without a register
// are given the first free register of their own class.
#pragma once

#include <cstdint>

namespace plat::shader {

constexpr uint32_t SPIRV_CBUFFER_BINDING_BASE = 0;      // b registers
constexpr uint32_t SPIRV_TEXTURE_BINDING_BASE = 1024;   // t registers
constexpr uint32_t SPIRV_SAMPLER_BINDING_BASE = 2048;   // s registers
constexpr uint32_t SPIRV_UAV_BINDING_BASE = 3072;       // u registers
constexpr uint32_t SPIRV_REGISTER_RANGE = 1024;

} // namespace plat::shader
