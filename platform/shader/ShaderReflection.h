// What a compiled shader stage exposes to the device: its constant buffers
// with their member offsets, its texture-sampler pairs with the texture unit
// each one reads, its vertex inputs and, for hull shaders, the tessellator
// settings the domain stage must repeat.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::shader {

struct CBufferMember {
    std::string name;
    uint32_t offset;   // bytes from the start of the buffer
    uint32_t size;     // bytes the member occupies (arrays: all elements)
};

struct CBufferInfo {
    std::string name;       // the cbuffer's name in HLSL ("$Global" for loose uniforms)
    uint32_t reg;           // register b
    uint32_t binding;       // GL uniform-buffer binding: stage * 16 + reg
    uint32_t size;          // bytes
    std::vector<CBufferMember> members;
};

// One texture the shader reads, with the sampler it reads it through. The
// texture is bound to unit `unit` and the sampler object of register
// `samplerRegister` to the same unit (-1: the texture is only loaded from,
// no sampler). A texture read through two samplers keeps the first one. An
// array of `count` textures takes registers and units on from the first.
struct TextureSampler {
    int textureRegister;
    int samplerRegister;
    int unit;
    uint32_t count;
};

struct VertexInput {
    std::string semantic;   // upper case, without the index ("TEXCOORD")
    uint32_t index;
    int location;           // first location (matrices take one per row)
};

enum class TessSpacing { Unknown, Equal, FractionalEven, FractionalOdd };
enum class TessWinding { Unknown, Cw, Ccw };
enum class TessDomain { Unknown, Triangles, Quads, Isolines };

// The tessellator settings of a hull shader, as HLSL states them (HLSL puts
// them on the hull stage, GL on the evaluation stage, so the domain stage is
// given them).
struct TessellationModes {
    TessSpacing spacing = TessSpacing::Unknown;
    TessWinding winding = TessWinding::Unknown;
    TessDomain domain = TessDomain::Unknown;
    bool pointMode = false;
};

struct ShaderReflection {
    std::vector<CBufferInfo> cbuffers;
    std::vector<TextureSampler> textureSamplers;
    std::vector<VertexInput> vertexInputs;   // vertex stage only
    TessellationModes tessellation;          // hull stage only
};

} // namespace plat::shader
