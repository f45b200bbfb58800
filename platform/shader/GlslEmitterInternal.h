// The SPIR-V to GLSL step's shared pieces. Only platform/shader .cpp files
// include this: it pulls in SPIRV-Cross.
#pragma once

#include "platform/shader/ShaderCompiler.h"

#include <spirv_cross/spirv_glsl.hpp>

#include <string>

namespace plat::shader {

// SPIRV-Cross's GLSL compiler with access to its buffer-layout check, so a
// constant buffer GLSL cannot express is named before compiling.
class CGlslEmitter : public spirv_cross::CompilerGLSL {
public:
    using CompilerGLSL::CompilerGLSL;

    // True when std140 (with explicit offsets where needed) gives every member
    // of the block its offset; otherwise *failedMember is the first that fails.
    bool IsStd140(const spirv_cross::SPIRType& block, uint32_t* failedMember)
    {
        *failedMember = 0;
        return buffer_is_packing_standard(block, spirv_cross::BufferPackingStd140, failedMember) ||
               buffer_is_packing_standard(block, spirv_cross::BufferPackingStd140EnhancedLayout);
    }
};

// Appends one "ERROR: ..." or "WARNING: ..." line to a result's log.
void LogError(std::string* log, const std::string& text);
void LogWarning(std::string* log, const std::string& text);

// Locations of the stage's user inputs and outputs from the semantic table;
// the vertex stage's inputs are listed in `reflection`. False (logged) when a
// semantic has no location.
bool AssignLocations(CGlslEmitter& compiler, Stage stage, ShaderReflection* reflection, std::string* log);

// Uniform-buffer bindings (stage * 16 + b), with each buffer's layout checked
// and listed in `reflection`. False (logged) when a buffer cannot be kept.
bool MapConstantBuffers(CGlslEmitter& compiler, Stage stage, ShaderReflection* reflection, std::string* log);

// Combines the separate textures and samplers and gives each pair the unit of
// its texture register, listed in `reflection`.
bool MapTextureSamplers(CGlslEmitter& compiler, ShaderReflection* reflection, std::string* log);

} // namespace plat::shader
