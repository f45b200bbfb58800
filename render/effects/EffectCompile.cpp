// The compile step of an effect stage (HLSL source to SPIR-V, errors to the
// log and "!error.txt") and the step from SPIR-V to a GPU shader.
#include "render/effects/EffectMgr.h"

#include "core/base/FileUtil.h"
#include "core/console/Console.h"
#include "platform/gpu/Device.h"
#include "platform/os/Os.h"
#include "platform/shader/ShaderCompiler.h"
#include "render/effects/ShaderCache.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct strProfile {
    const char* profile;
    plat::shader::Stage stage;
};

// Names are compared whole, so "vs_4_0" matches nothing and CompileShader fails before it opens
// the source.
constexpr strProfile PROFILES[] = {
    {"vs_5_0", plat::shader::Stage::Vertex},
    {"ps_5_0", plat::shader::Stage::Pixel},
    {"hs_5_0", plat::shader::Stage::Hull},
    {"ds_5_0", plat::shader::Stage::Domain},
};

// The compiler's stage of each EEffectStage.
constexpr plat::shader::Stage EFFECT_STAGE_KIND[EFFECT_STAGES] = {
    plat::shader::Stage::Vertex, plat::shader::Stage::Pixel, plat::shader::Stage::Hull, plat::shader::Stage::Domain};

// Writes *stage only on a match; a null profile matches nothing.
bool StageFromProfile(const char* profile, plat::shader::Stage* stage)
{
    for (const strProfile& p : PROFILES)
        if (profile && std::strcmp(profile, p.profile) == 0) {
            *stage = p.stage;
            return true;
        }
    return false;
}

// Logs a multi-line text line by line.
void PrintLines(const std::string& text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Blank lines are dropped. For "a\n\nb" the first pass prints "a" and moves start to 2,
        // the second finds a newline at 2 and prints nothing, and the third prints "b" from 3.
        if (end > start)
            Console.Print(text.substr(start, end - start).c_str());
        start = end + 1;
    }
}

// An empty file counts as read, with empty text. If the file cannot be opened the old text stays;
// after a read error the text may hold only the first part, so it must not be used on false.
bool ReadTextFile(const char* path, std::string* text)
{
    FILE* file = plat::OpenFile(path, "rb");
    if (!file)
        return false;
    text->clear();
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text->append(buffer, n);
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

} // namespace

// Replaces *code only on success, so on G_FAIL the caller still has the code it passed in.
GResult EEffectMgr::CompileShader(const char* sourcePath, const char* entryPoint, const char* profile,
                                  std::vector<uint32_t>* code)
{
    plat::shader::Stage stage;
    std::string source;
    // StageFromProfile must succeed before stage is used, as it starts without a value. The file
    // is read last, after the cheap checks. Failures here add no log line of their own.
    if (!code || !entryPoint || !StageFromProfile(profile, &stage) || !ReadTextFile(sourcePath, &source))
        return G_FAIL;

    // Includes are read from the folder of the including file.
    const plat::shader::IncludeReader includes = [](const std::string& path, std::string* text) {
        return ReadTextFile(path.c_str(), text);
    };
    plat::shader::CompileResult result =
        plat::shader::CompileHlsl(source.data(), source.size(), sourcePath, stage, entryPoint, {}, includes);
    if (!result.ok) {
        if (!result.log.empty()) {
            char text[512];
            std::snprintf(text, sizeof(text), "Error compiling shader %s!", sourcePath);
            Console.Print(text);
            // The error file receives the compiler's log as one text, while the console receives
            // it line by line.
            AppendLineToFile(nullptr, text);
            AppendLineToFile(nullptr, result.log.c_str());
            PrintLines(result.log);
        }
        return G_FAIL;
    }
    *code = std::move(result.spirv);
    return G_OK;
}

namespace {

// The sampler units of a stage's texture-sampler pairs: each pair reads its
// texture slot through its sampler slot on its own unit; arrays take
// consecutive units and slots. False (logged) when there are too many.
bool MakeSamplerUnits(const std::vector<plat::shader::TextureSampler>& textureSamplers,
                      plat::gpu::SamplerUnit (&units)[plat::gpu::MAX_SHADER_SAMPLERS], int* unitCount)
{
    *unitCount = 0;
    for (const plat::shader::TextureSampler& ts : textureSamplers)
        for (uint32_t e = 0; e < ts.count; ++e) {
            // Tested before each write, so the caller's array is never overrun, even when one
            // texture array crosses the limit.
            if (*unitCount == plat::gpu::MAX_SHADER_SAMPLERS) {
                Console.Print("MAX_SHADER_SAMPLERS exceeded!");
                return false;
            }
            const int offset = static_cast<int>(e);
            // The unit and the texture slot advance with the element, but the sampler slot does
            // not. A pair with unit 4, texture register 2, sampler register 1 and count 3 gives
            // (4, 2, 1), (5, 3, 1) and (6, 4, 1).
            units[(*unitCount)++] = {static_cast<uint8_t>(ts.unit + offset),
                                     static_cast<uint8_t>(ts.textureRegister + offset),
                                     ts.samplerRegister < 0 ? plat::gpu::NO_SAMPLER_SLOT
                                                            : static_cast<uint8_t>(ts.samplerRegister)};
        }
    return true;
}

// The tessellator settings a domain stage is given: its hull stage's, when
// the hull stage named a domain.
plat::shader::TessellationModes GivenHullModes(plat::shader::Stage kind, const plat::shader::TessellationModes* hullModes)
{
    // A result with an Unknown domain means there are no hull settings to pass on. The hull stage
    // must be made before the domain stage, since making it is what fills hullModes.
    if (kind == plat::shader::Stage::Domain && hullModes && hullModes->domain != plat::shader::TessDomain::Unknown)
        return *hullModes;
    return {};
}

} // namespace

// Tries the program binary at binaryPath first and falls back to compiling the GLSL, which then
// renews the stored binary. A null binaryPath turns off both the read and the write.
plat::gpu::Shader* EEffectMgr::CreateGlslShader(int stage, const std::string& glsl,
                                                const std::vector<plat::shader::TextureSampler>& textureSamplers,
                                                const char* binaryPath)
{
    plat::gpu::SamplerUnit units[plat::gpu::MAX_SHADER_SAMPLERS];
    int unitCount = 0;
    if (!MakeSamplerUnits(textureSamplers, units, &unitCount))
        return nullptr;
    const plat::shader::Stage kind = EFFECT_STAGE_KIND[stage];
    // A plain cast, so plat::gpu::Stage and plat::shader::Stage must keep the same values for the
    // same stages.
    const plat::gpu::Stage gpuStage = static_cast<plat::gpu::Stage>(kind);
    // Ties a stored binary to the exact GLSL text: one changed character makes the entry out of
    // date.
    const uint64_t glslHash = HashBytes(glsl.data(), glsl.size());
    strProgramBinaryEntry entry;
    const EShaderCacheRead read =
        binaryPath ? ReadProgramBinaryCache(binaryPath, static_cast<int>(kind), &entry) : EShaderCacheRead::CannotOpen;
    // An entry of other GLSL, another driver or a format the driver does not
    // take is simply out of date; a current one the driver refuses is damaged.
    const bool current = read == EShaderCacheRead::Ok && entry.glslHash == glslHash &&
                         entry.driver == m_pDevice->DriverName() && m_pDevice->TakesProgramBinaryFormat(entry.format);
    if (current) {
        plat::gpu::Shader* shader = m_pDevice->CreateShaderFromBinary(gpuStage, entry.format, entry.binary.data(),
                                                                      entry.binary.size(), units, unitCount);
        if (shader) {
            ++m_StagesFromBinary;
            return shader;
        }
    }
    // Reaching this line with current set means the driver refused a binary that matched in every
    // way. A missing or outdated entry is an ordinary miss and goes on to the compile without a
    // message.
    const bool damaged = current || read == EShaderCacheRead::Damaged;
    if (damaged) {
        char text[SHADER_PATH_CHARS + 64];
        std::snprintf(text, sizeof(text), "Damaged compiled program binary file %s", binaryPath);
        Console.Print(text);
        AppendLineToFile(nullptr, text);
    }

    plat::gpu::Shader* shader = m_pDevice->CreateShader(gpuStage, glsl.c_str(), units, unitCount);
    if (shader && binaryPath) {
        strProgramBinaryEntry made;
        made.glslHash = glslHash;
        made.driver = m_pDevice->DriverName();
        // Storing the binary is optional: when the driver gives none, nothing is written and the
        // shader is still returned.
        if (m_pDevice->GetShaderBinary(shader, &made.format, &made.binary))
            WriteProgramBinaryCache(binaryPath, static_cast<int>(kind), made);
    }
    return shader;
}

// Makes a stage from stored GLSL, sparing the translation from SPIR-V. It returns null for a miss,
// an outdated entry or a damaged one, and then slot and hullModes are unchanged, so
// CreateStageShader can still be called for the same stage.
plat::gpu::Shader* EEffectMgr::CreateStageFromGlslCache(EffectSlot& slot, int stage, const char* glslPath,
                                                        const char* binaryPath,
                                                        plat::shader::TessellationModes* hullModes)
{
    if (slot.code[stage].empty() || !m_pDevice || !glslPath)
        return nullptr;
    const plat::shader::Stage kind = EFFECT_STAGE_KIND[stage];
    strGlslCacheEntry entry;
    const EShaderCacheRead read = ReadGlslCache(glslPath, static_cast<int>(kind), &entry);
    if (read == EShaderCacheRead::CannotOpen)
        return nullptr;
    // An entry of other code or other hull settings is simply out of date.
    if (read == EShaderCacheRead::Ok && (entry.codeHash != HashShaderCode(slot.code[stage]) ||
                                         !SameTessellationModes(entry.hullModes, GivenHullModes(kind, hullModes))))
        return nullptr;
    plat::gpu::Shader* shader =
        read == EShaderCacheRead::Ok ? CreateGlslShader(stage, entry.glsl, entry.textureSamplers, binaryPath) : nullptr;
    // Covers two cases: the entry could not be read properly, or it was current but its GLSL gave
    // no shader. Both are reported as a damaged file.
    if (!shader) {
        char text[SHADER_PATH_CHARS + 64];
        std::snprintf(text, sizeof(text), "Damaged compiled GLSL file %s", glslPath);
        Console.Print(text);
        AppendLineToFile(nullptr, text);
        return nullptr;
    }
    // Hands the stored tessellator settings on to the domain stage, just as a fresh translation
    // would; without this the domain stage would be given none.
    if (kind == plat::shader::Stage::Hull && hullModes)
        *hullModes = entry.tessellation;
    if (kind == plat::shader::Stage::Vertex)
        slot.vertexInputs = std::move(entry.vertexInputs);
    ++m_StagesFromGlsl;
    return shader;
}

// The full route: translates the slot's SPIR-V to GLSL, makes the shader and stores the GLSL for
// CreateStageFromGlslCache. Both routes leave the same results in hullModes and slot.vertexInputs.
plat::gpu::Shader* EEffectMgr::CreateStageShader(EffectSlot& slot, int stage,
                                                 plat::shader::TessellationModes* hullModes, const char* glslPath,
                                                 const char* binaryPath)
{
    if (slot.code[stage].empty() || !m_pDevice)
        return nullptr;
    const plat::shader::Stage kind = EFFECT_STAGE_KIND[stage];
    // The domain stage repeats the tessellator settings of its hull stage.
    const plat::shader::TessellationModes given = GivenHullModes(kind, hullModes);
    // For any stage but a domain stage with known hull settings, the translator gets a null
    // pointer instead of empty settings.
    const bool withHull = given.domain != plat::shader::TessDomain::Unknown;
    const plat::shader::GlslResult glsl = plat::shader::SpirvToGlsl(slot.code[stage], kind, withHull ? &given : nullptr);
    if (!glsl.ok) {
        PrintLines(glsl.log);
        return nullptr;
    }
    plat::gpu::Shader* shader = CreateGlslShader(stage, glsl.glsl, glsl.reflection.textureSamplers, binaryPath);
    // Leaving here keeps GLSL that gave no shader out of the cache.
    if (!shader)
        return nullptr;
    if (kind == plat::shader::Stage::Hull && hullModes)
        *hullModes = glsl.reflection.tessellation;
    if (kind == plat::shader::Stage::Vertex)
        slot.vertexInputs = glsl.reflection.vertexInputs;
    if (glslPath) {
        strGlslCacheEntry entry;
        // The code hash and the hull settings are what CreateStageFromGlslCache compares, so a
        // changed hull stage also outdates the domain stage's entry. The reflection data is stored
        // beside the GLSL because a cached load has no translation to take it from.
        entry.codeHash = HashShaderCode(slot.code[stage]);
        entry.hullModes = given;
        entry.glsl = glsl.glsl;
        entry.textureSamplers = glsl.reflection.textureSamplers;
        entry.vertexInputs = glsl.reflection.vertexInputs;
        entry.tessellation = glsl.reflection.tessellation;
        WriteGlslCache(glslPath, static_cast<int>(kind), entry);
    }
    return shader;
}
