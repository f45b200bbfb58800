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

#include <cstddef>
#include <cstdint>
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
// added to SaveBytesRead.
EShaderCacheRead ReadShaderCache(const char* path, std::vector<uint32_t>* code);

// Writes one cache file through a temporary file in the same folder renamed
// over the old one, so a failed write never leaves a damaged cache. Logs
// "CANNOT write file " and the path and returns false when it cannot. The
// bytes written are added to SaveBytesWritten.
bool WriteShaderCache(const char* path, const std::vector<uint32_t>& code);
