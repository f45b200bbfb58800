/*
 * Builds cache paths for shader stages and moves SPIR-V between memory and disk. Reading runs from
 * cheap checks to costly ones, first the stored size, then the header, then the validator, and the
 * caller's vector is replaced only after the last. Writing fills and closes a temporary file
 * before renaming it, so the old cache stays until the new one is complete.
 */
#include "render/ShaderCache.h"

#include "core/Console.h"
#include "core/SaveStream.h"
#include "platform/os/Os.h"
#include "platform/shader/ShaderCompiler.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char TEMP_SUFFIX[] = ".tmp";

// Bytes from the current position to the end of the file; -1 when unknown.
long RemainingBytes(FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(file);
    if (end < 0 || std::fseek(file, here, SEEK_SET) != 0)
        return -1;
    return end - here;
}

} // namespace

bool MakeShaderCachePath(char* path, size_t capacity, const char* file, const char* entryPoint,
                         const char* extension)
{
    // snprintf returns the length it wanted, so a 260-character path needs a capacity of 261; a
    // cut path returns false.
    const int n = std::snprintf(path, capacity, "shaders\\%s%s%s", file, entryPoint, extension);
    return n > 0 && static_cast<size_t>(n) < capacity;
}

bool IsSpirvCode(const uint32_t* words, size_t bytes)
{
    // The null and size tests come first, so words[0] is read only when at least 5 * 4 = 20 bytes
    // exist.
    return words && bytes % sizeof(uint32_t) == 0 && bytes >= SPIRV_HEADER_WORDS * sizeof(uint32_t) &&
           words[0] == SPIRV_MAGIC;
}

EShaderCacheRead ReadShaderCache(const char* path, std::vector<uint32_t>* code)
{
    FILE* file = plat::OpenFile(path, "rb");
    if (!file)
        return EShaderCacheRead::CannotOpen;

    int32_t size = 0;
    const bool haveSize = ReadInt32(&size, file);
    // An unknown length gives -1, which is below every positive size and therefore ends as
    // Damaged.
    const long remaining = RemainingBytes(file);
    // The stored size is checked before anything is allocated or read for it.
    if (!haveSize || size <= 0 || size > MAX_SHADER_CODE_BYTES || remaining < size ||
        size % static_cast<int32_t>(sizeof(uint32_t)) != 0) {
        std::fclose(file);
        return EShaderCacheRead::Damaged;
    }
    std::vector<uint32_t> words(static_cast<size_t>(size) / sizeof(uint32_t));
    const bool read = ReadBytes(words.data(), file, static_cast<size_t>(size));
    std::fclose(file);
    // A module SPIRV-Tools' validator refuses is damage too: the GLSL step
    // would read outside the code or fail.
    if (!read || !IsSpirvCode(words.data(), static_cast<size_t>(size)) ||
        !plat::shader::ValidateSpirv(words.data(), words.size()))
        return EShaderCacheRead::Damaged;
    *code = std::move(words);
    return EShaderCacheRead::Ok;
}

bool WriteShaderCache(const char* path, const std::vector<uint32_t>& code)
{
    char tempPath[SHADER_PATH_CHARS + sizeof(TEMP_SUFFIX)];
    std::snprintf(tempPath, sizeof(tempPath), "%s%s", path, TEMP_SUFFIX);

    FILE* file = plat::OpenFile(tempPath, "wb");
    if (!file) {
        LogStr2("CANNOT write file ", path);
        return false;
    }
    const size_t bytes = code.size() * sizeof(uint32_t);
    // Empty code writes just a zero size, which ReadShaderCache reports as Damaged.
    const bool written = WriteInt32(file, static_cast<int32_t>(bytes)) &&
                         (bytes == 0 || std::fwrite(code.data(), 1, bytes, file) == bytes);
    SaveBytesWritten += static_cast<uint32_t>(bytes);
    // fclose flushes buffered data, so a full disk may show only here; it must precede the rename.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || !plat::RenameFile(tempPath, path)) {
        plat::RemoveFile(tempPath);
        LogStr2("CANNOT write file ", path);
        return false;
    }
    return true;
}
