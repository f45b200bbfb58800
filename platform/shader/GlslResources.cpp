// Bindings of a stage's constant buffers and texture-sampler pairs.
//   Constant buffer b of stage s -> uniform-buffer binding s * 16 + b, so the
//   four stages' b registers never share a GL binding. Its layout must be
//   std140's: the offsets in the SPIR-V follow HLSL's packing, and GL reads
//   the block with std140, so a buffer where they differ is refused.
//   Texture t read through sampler s -> one combined sampler at texture unit
//   t; the device binds the sampler object of s to that unit.

#include "platform/shader/GlslEmitterInternal.h"
#include "platform/shader/SpirvRegisters.h"

#include <algorithm>

namespace plat::shader {

namespace {

using spirv_cross::SPIRType;

bool IsScalarOrVector(const SPIRType& t)
{
    return t.basetype != SPIRType::Struct && t.columns == 1;
}

// HLSL packs a scalar or vector after an array of scalars or vectors into the
// unused end of the array's last 16-byte register ("float a[3]; float b;"
// puts b at 36); std140 rounds the array up to whole registers (b at 48), and
// glslang follows std140 there. Such a buffer would read other bytes than the
// game writes; returns the member that moved, or -1.
int HlslArrayTailMismatch(const CGlslEmitter& compiler, const SPIRType& block, uint32_t* hlslOffset)
{
    for (uint32_t i = 0; i + 1 < block.member_types.size(); ++i) {
        const SPIRType& array = compiler.get_type(block.member_types[i]);
        const SPIRType& next = compiler.get_type(block.member_types[i + 1]);
        if (array.array.size() != 1 || !array.array_size_literal[0] || array.array[0] == 0 ||
            !IsScalarOrVector(array) || !next.array.empty() || !IsScalarOrVector(next))
            continue;
        const uint32_t stride = compiler.type_struct_member_array_stride(block, i);
        const uint32_t end = compiler.type_struct_member_offset(block, i) + stride * (array.array[0] - 1) +
                             array.width / 8 * array.vecsize;
        const uint32_t nextSize = next.width / 8 * next.vecsize;
        uint32_t packed = end;
        if (packed % 16 + nextSize > 16)
            packed = (packed + 15) & ~15u;
        if (packed != compiler.type_struct_member_offset(block, i + 1)) {
            *hlslOffset = packed;
            return static_cast<int>(i + 1);
        }
    }
    return -1;
}

bool CheckLayout(CGlslEmitter& compiler, const SPIRType& block, const std::string& name, std::string* log)
{
    uint32_t failed = 0;
    if (!compiler.IsStd140(block, &failed)) {
        LogError(log, "constant buffer '" + name + "' is not std140-compatible: member '" +
                          compiler.get_member_name(block.self, failed) + "' at offset " +
                          std::to_string(compiler.type_struct_member_offset(block, failed)) +
                          " (std140 aligns a float2 to 8 bytes, a float3 or float4 to 16: pad before it)");
        return false;
    }
    uint32_t hlslOffset = 0;
    const int moved = HlslArrayTailMismatch(compiler, block, &hlslOffset);
    if (moved >= 0) {
        const uint32_t m = static_cast<uint32_t>(moved);
        LogError(log, "constant buffer '" + name + "' is not std140-compatible: member '" +
                          compiler.get_member_name(block.self, m) + "' follows an array; HLSL puts it at offset " +
                          std::to_string(hlslOffset) + ", std140 at " +
                          std::to_string(compiler.type_struct_member_offset(block, m)) +
                          " (start it on a new 16-byte register)");
        return false;
    }
    return true;
}

// The register number of a resource whose SPIR-V binding lies in the range
// starting at `base`, or -1.
int RegisterOf(const CGlslEmitter& compiler, spirv_cross::ID id, uint32_t base)
{
    if (!compiler.has_decoration(id, spv::DecorationBinding))
        return -1;
    const uint32_t binding = compiler.get_decoration(id, spv::DecorationBinding);
    if (binding < base || binding >= base + SPIRV_REGISTER_RANGE)
        return -1;
    return static_cast<int>(binding - base);
}

} // namespace

bool MapConstantBuffers(CGlslEmitter& compiler, Stage stage, ShaderReflection* reflection, std::string* log)
{
    bool ok = true;
    for (const spirv_cross::Resource& r : compiler.get_shader_resources().uniform_buffers) {
        const SPIRType& block = compiler.get_type(r.base_type_id);
        const std::string name = compiler.get_name(r.base_type_id);
        const int reg = RegisterOf(compiler, r.id, SPIRV_CBUFFER_BINDING_BASE);
        if (reg < 0 || static_cast<uint32_t>(reg) >= MAX_CBUFFER_REGISTERS) {
            LogError(log, "constant buffer '" + name + "' is not in registers b0-b" +
                              std::to_string(MAX_CBUFFER_REGISTERS - 1));
            ok = false;
            continue;
        }
        if (!CheckLayout(compiler, block, name, log)) {
            ok = false;
            continue;
        }
        CBufferInfo info{name, static_cast<uint32_t>(reg), CBufferBinding(stage, static_cast<uint32_t>(reg)),
                         static_cast<uint32_t>(compiler.get_declared_struct_size(block)), {}};
        for (uint32_t i = 0; i < block.member_types.size(); ++i)
            info.members.push_back({compiler.get_member_name(block.self, i),
                                    compiler.type_struct_member_offset(block, i),
                                    static_cast<uint32_t>(compiler.get_declared_struct_member_size(block, i))});
        compiler.set_decoration(r.id, spv::DecorationBinding, info.binding);
        reflection->cbuffers.push_back(std::move(info));
    }
    std::sort(reflection->cbuffers.begin(), reflection->cbuffers.end(),
              [](const CBufferInfo& a, const CBufferInfo& b) { return a.binding < b.binding; });
    return ok;
}

bool MapTextureSamplers(CGlslEmitter& compiler, ShaderReflection* reflection, std::string* log)
{
    // Textures only loaded from (Load, operator[]) get a stand-in sampler,
    // since GLSL reads every texture through a sampler.
    const spirv_cross::VariableID loadOnly = compiler.build_dummy_sampler_for_combined_images();
    compiler.build_combined_image_samplers();

    bool ok = true;
    std::vector<TextureSampler>& list = reflection->textureSamplers;
    for (const spirv_cross::CombinedImageSampler& c : compiler.get_combined_image_samplers()) {
        const std::string texture = compiler.get_name(c.image_id);
        const int t = RegisterOf(compiler, c.image_id, SPIRV_TEXTURE_BINDING_BASE);
        const int s = c.sampler_id == loadOnly ? -1 : RegisterOf(compiler, c.sampler_id, SPIRV_SAMPLER_BINDING_BASE);
        if (t < 0 || (s < 0 && c.sampler_id != loadOnly)) {
            LogError(log, "texture '" + texture + "' or its sampler has no register");
            ok = false;
            continue;
        }
        compiler.set_decoration(c.combined_id, spv::DecorationBinding, static_cast<uint32_t>(t));
        auto same =
            std::find_if(list.begin(), list.end(), [t](const TextureSampler& e) { return e.textureRegister == t; });
        if (same == list.end()) {
            const SPIRType& type = compiler.get_type_from_variable(c.combined_id);
            uint32_t count = 1;
            for (size_t i = 0; i < type.array.size(); ++i)
                count *= type.array_size_literal[i] ? std::max(type.array[i], 1u) : 1u;
            list.push_back({t, s, t, count});
        } else if (same->samplerRegister < 0) {
            same->samplerRegister = s;
        } else if (s >= 0 && s != same->samplerRegister) {
            // One unit holds one sampler object: the first pairing in the code wins.
            LogWarning(log, "texture '" + texture + "' (t" + std::to_string(t) + ") is read through samplers s" +
                                std::to_string(same->samplerRegister) + " and s" + std::to_string(s) + "; unit " +
                                std::to_string(t) + " uses s" + std::to_string(same->samplerRegister) + " for both");
        }
    }
    std::sort(list.begin(), list.end(),
              [](const TextureSampler& a, const TextureSampler& b) { return a.unit < b.unit; });
    return ok;
}

} // namespace plat::shader
