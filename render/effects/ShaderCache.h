// Compiled shader stages cached next to their source: "shaders\<file><entry>"
// with ".cvs", ".cps", ".chs" or ".cds" for the vertex, pixel, hull and domain
// stage. A cache file holds the code size as an int32 and then the code (the
// stage's SPIR-V), written through the save-stream primitives.
//
// A cache file is only trusted after its size has been checked against the
// file's length, the code looks like SPIR-V (whole 32-bit words, the magic
// number first) and SPIRV-Tools' validator passes it; anything else reads as
// damaged, and the caller compiles the stage from its source again.
#pragma once

#include "platform/shader/ShaderReflection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t SPIRV_MAGIC = 0x07230203;
constexpr uint32_t SPIRV_HEADER_WORDS = 5;
// The largest stage a cache file may hold; a larger size is damage.
constexpr int32_t MAX_SHADER_CODE_BYTES = 16 * 1024 * 1024;
constexpr int SHADER_PATH_CHARS = 260;

enum class EShaderCacheRead { Ok, CannotOpen, Damaged };

// The cache file name of one stage: "shaders\%s%s" + extension (".cvs" ...).
// False when it does not fit `capacity`.
bool MakeShaderCachePath(char* path, size_t capacity, const char* file, const char* entryPoint,
                         const char* extension);

// True when `bytes` bytes of code are whole words starting with a SPIR-V header.
bool IsSpirvCode(const uint32_t* words, size_t bytes);

// Reads one cache file into `code` (untouched unless Ok). The bytes read are
// added to SaveBytesRead. `validate` false leaves out the validator: for a
// caller that checks the code against a GLSL entry made from valid code.
EShaderCacheRead ReadShaderCache(const char* path, std::vector<uint32_t>* code, bool validate = true);

// Writes one cache file through a temporary file in the same folder renamed
// over the old one, so a failed write never leaves a damaged cache. Logs
// "CANNOT write file " and the path and returns false when it cannot. The
// bytes written are added to SaveBytesWritten.
bool WriteShaderCache(const char* path, const std::vector<uint32_t>& code);

// ---- GLSL entries ----
// Beside each stage cache, the GLSL the stage's SPIR-V became, so a warm start
// skips the validator and the SPIR-V to GLSL step: "shaders\<file><entry>"
// with ".gvs", ".gps", ".ghs" or ".gds". An entry holds the hash of the
// SPIR-V it was made from, the hull stage's tessellator settings a domain
// stage was given, the GLSL and what the device needs of the reflection; it
// is used only when the hash and the settings match. Every count, register,
// length and the GLSL's "#version 450" are checked when read; anything else
// reads as damaged.

constexpr int32_t MAX_GLSL_CACHE_BYTES = 1024 * 1024;
constexpr int32_t MAX_GLSL_CACHE_ITEMS = 64;
constexpr int32_t MAX_GLSL_SEMANTIC_CHARS = 64;

struct strGlslCacheEntry {
    uint64_t codeHash = 0;                        // of the SPIR-V it was made from
    plat::shader::TessellationModes hullModes;    // given to a domain stage (else unknown)
    std::string glsl;
    std::vector<plat::shader::TextureSampler> textureSamplers;
    std::vector<plat::shader::VertexInput> vertexInputs;   // vertex stage
    plat::shader::TessellationModes tessellation;          // hull stage
};

// FNV-1a over bytes, and over the code's bytes.
uint64_t HashBytes(const void* data, size_t size);
uint64_t HashShaderCode(const std::vector<uint32_t>& code);
bool SameTessellationModes(const plat::shader::TessellationModes& a, const plat::shader::TessellationModes& b);

// `stage` is the entry's stage (0 vertex, 1 hull, 2 domain, 3 pixel); an
// entry of another stage is damaged. `entry` is untouched unless Ok.
EShaderCacheRead ReadGlslCache(const char* path, int stage, strGlslCacheEntry* entry);
// Written like the stage cache, through a temporary file renamed over the old one.
bool WriteGlslCache(const char* path, int stage, const strGlslCacheEntry& entry);

// ---- Program binaries ----
// Beside each GLSL entry, where the driver offers program binaries, the
// program the driver linked from that GLSL: "shaders\<file><entry>" with
// ".bvs", ".bps", ".bhs" or ".bds". An entry holds its stage, the hash of the
// GLSL it was made from, the driver's name, the binary's format and the
// binary. It is used only when the stage, the hash and the name match and
// the driver takes the format; a binary the driver refuses is made again from
// the GLSL. Counts and lengths are checked when read; anything else reads as
// damaged.

constexpr int32_t MAX_PROGRAM_BINARY_BYTES = 16 * 1024 * 1024;
constexpr int32_t MAX_DRIVER_NAME_CHARS = 512;

struct strProgramBinaryEntry {
    uint64_t glslHash = 0;   // HashBytes of the GLSL it was linked from
    std::string driver;      // the driver's name (vendor, renderer, version)
    uint32_t format = 0;     // the driver's binary format
    std::vector<uint8_t> binary;
};

// `stage` as for ReadGlslCache; `entry` is untouched unless Ok.
EShaderCacheRead ReadProgramBinaryCache(const char* path, int stage, strProgramBinaryEntry* entry);
// Written like the stage cache; false, writing nothing, for an empty binary
// or one over the limits.
bool WriteProgramBinaryCache(const char* path, int stage, const strProgramBinaryEntry& entry);
