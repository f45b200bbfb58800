// Run-time shader compilation: HLSL (5_0 stages) to SPIR-V, and SPIR-V to
// GLSL 4.50 for the GL device. The SPIR-V keeps the HLSL semantics, so it can
// be cached and turned into GLSL later; the GLSL step gives every stage the
// same binding scheme:
//   - vertex inputs and varyings: locations from the semantic table
//     (gpu/Semantics.h); pixel outputs SV_Target n at location n;
//   - constant buffer b of stage s: uniform-buffer binding s * 16 + b;
//   - each texture-sampler pair: the texture unit of the texture's register t;
//   - the domain stage repeats the hull shader's tessellator settings.
#pragma once

#include "platform/shader/ShaderReflection.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plat::shader {

// The numbering also orders the constant-buffer bindings (stage * 16 + b).
enum class Stage { Vertex = 0, Hull = 1, Domain = 2, Pixel = 3 };

constexpr uint32_t MAX_CBUFFER_REGISTERS = 16;   // b0..b15 per stage

constexpr uint32_t CBufferBinding(Stage stage, uint32_t reg)
{
    return static_cast<uint32_t>(stage) * MAX_CBUFFER_REGISTERS + reg;
}

// Reads an included file: `path` is the #include name joined to the folder of
// the including file (as that file was named). Returns false when it cannot.
using IncludeReader = std::function<bool(const std::string& path, std::string* text)>;

using Defines = std::vector<std::pair<std::string, std::string>>;

struct CompileResult {
    bool ok = false;
    std::vector<uint32_t> spirv;
    std::string log;   // errors and warnings, "ERROR: <file>:<line>: ..."
};

// Compiles one stage of an HLSL source (shader model 5 rules) from its entry
// point. `sourceName` names the source in messages and is the base for
// relative includes; without a reader, #include fails.
CompileResult CompileHlsl(const char* source, size_t length, const char* sourceName, Stage stage,
                          const char* entryPoint, const Defines& defines = {},
                          const IncludeReader& includeReader = {});

// True when `count` words are a valid SPIR-V module for the shader stages
// CompileHlsl makes (SPIRV-Tools' validator); otherwise *why (when given)
// says what is wrong first.
bool ValidateSpirv(const uint32_t* words, size_t count, std::string* why = nullptr);

struct GlslResult {
    bool ok = false;
    std::string glsl;   // "#version 450" core, for separable programs
    std::string log;    // why it failed, or notes (a texture read with two samplers)
    ShaderReflection reflection;
};

// Turns one stage's SPIR-V (from CompileHlsl) into GLSL with the binding
// scheme above. A domain stage takes the tessellator settings of its hull
// shader (the hull's GlslResult::reflection.tessellation), the winding
// turned into GL's terms (GL mirrors the domain: HLSL "triangle_cw" is GL's
// ccw); without them it keeps GL's defaults (equal spacing, GL's ccw).
// Each stage is meant for its own separable program: one cbuffer has a
// different binding in each stage, which a program of several stages refuses.
GlslResult SpirvToGlsl(const std::vector<uint32_t>& spirv, Stage stage,
                       const TessellationModes* hullModes = nullptr);

} // namespace plat::shader
