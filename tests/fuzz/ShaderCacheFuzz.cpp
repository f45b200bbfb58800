// The effect caches: a stage's SPIR-V cache file (read, validated, turned into
// GLSL), its GLSL entry and its program binary entry. The first byte chooses
// the stage and the kind of file. Promises: code that reads as Ok is valid
// SPIR-V the GLSL step takes without crashing; an entry that reads as Ok has
// its counts, registers, lengths and "#version 450" line within their limits.
#include "tests/fuzz/FuzzTarget.h"

#include "platform/shader/ShaderCompiler.h"
#include "render/effects/ShaderCache.h"

#include <string>
#include <vector>

FUZZ_TARGET(shader_cache)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return;
    const int stage = data[0] & 3;
    const bool glslEntry = (data[0] & 4) != 0;
    const bool binaryEntry = (data[0] & 8) != 0;
    ++data;
    --size;
    const char* path =
        binaryEntry ? "shaders\\fuzzVS.bvs" : glslEntry ? "shaders\\fuzzVS.gvs" : "shaders\\fuzzVS.cvs";
    fuzz::WriteGameFile(path, data, size);

    if (binaryEntry) {
        strProgramBinaryEntry entry;
        if (ReadProgramBinaryCache(path, stage, &entry) != EShaderCacheRead::Ok)
            return;
        FUZZ_CHECK(!entry.binary.empty() && entry.binary.size() <= static_cast<size_t>(MAX_PROGRAM_BINARY_BYTES));
        FUZZ_CHECK(entry.driver.size() <= static_cast<size_t>(MAX_DRIVER_NAME_CHARS));
        FUZZ_CHECK(entry.driver.find('\0') == std::string::npos);
        // What was read is written back the same.
        FUZZ_CHECK(WriteProgramBinaryCache("shaders\\fuzzVS2.bvs", stage, entry));
        strProgramBinaryEntry again;
        FUZZ_CHECK(ReadProgramBinaryCache("shaders\\fuzzVS2.bvs", stage, &again) == EShaderCacheRead::Ok);
        FUZZ_CHECK(again.glslHash == entry.glslHash && again.driver == entry.driver && again.format == entry.format &&
                   again.binary == entry.binary);
        return;
    }

    if (!glslEntry) {
        std::vector<uint32_t> code;
        if (ReadShaderCache(path, &code) != EShaderCacheRead::Ok)
            return;
        FUZZ_CHECK(plat::shader::ValidateSpirv(code.data(), code.size()));
        const plat::shader::GlslResult glsl = plat::shader::SpirvToGlsl(code, static_cast<plat::shader::Stage>(stage));
        FUZZ_CHECK(!glsl.ok || glsl.glsl.rfind("#version 450", 0) == 0);
        return;
    }
    strGlslCacheEntry entry;
    if (ReadGlslCache(path, stage, &entry) != EShaderCacheRead::Ok)
        return;
    FUZZ_CHECK(entry.glsl.rfind("#version 450", 0) == 0);
    FUZZ_CHECK(entry.glsl.size() <= static_cast<size_t>(MAX_GLSL_CACHE_BYTES));
    FUZZ_CHECK(entry.textureSamplers.size() <= static_cast<size_t>(MAX_GLSL_CACHE_ITEMS));
    FUZZ_CHECK(entry.vertexInputs.size() <= static_cast<size_t>(MAX_GLSL_CACHE_ITEMS));
    for (const plat::shader::TextureSampler& ts : entry.textureSamplers)
        FUZZ_CHECK(ts.textureRegister >= 0 && ts.unit >= 0 && ts.samplerRegister >= -1 && ts.count >= 1);
    for (const plat::shader::VertexInput& input : entry.vertexInputs)
        FUZZ_CHECK(input.semantic.size() <= static_cast<size_t>(MAX_GLSL_SEMANTIC_CHARS) && input.location >= 0);
}
