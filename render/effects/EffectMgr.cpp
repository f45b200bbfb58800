// Loading effects: each stage compiled from its source or read from its
// cache file, then made into a GPU shader; binding and releasing them.
#include "render/effects/EffectMgr.h"

#include "core/base/FileUtil.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/os/Os.h"
#include "platform/shader/ShaderCompiler.h"
#include "render/effects/ShaderCache.h"

#include <cstdio>
#include <cstring>

int32_t TechniqueSwitches = 0;

namespace {

struct strStageInfo {
    const char* profile;          // the profile CompileShader takes
    const char* cacheExtension;
    const char* glslExtension;    // the stage's GLSL entry
    const char* binaryExtension;  // the stage's program binary entry
    const char* shortName;        // in "Czytam VS z glownego pliku"
    const char* lowerName;        // in "CANNOT open compiled vs file "
    const char* longName;         // in "Cannot compile vertex shader ..."
};

// In the order of EEffectStage.
constexpr strStageInfo STAGE_INFO[EFFECT_STAGES] = {
    {"vs_5_0", ".cvs", ".gvs", ".bvs", "VS", "vs", "vertex"},
    {"ps_5_0", ".cps", ".gps", ".bps", "PS", "ps", "pixel"},
    {"hs_5_0", ".chs", ".ghs", ".bhs", "HS", "hs", "hull"},
    {"ds_5_0", ".cds", ".gds", ".bds", "DS", "ds", "domain"},
};

// Logs a line and appends it to "!error.txt".
void LogError(const char* text)
{
    Console.Print(text);
    AppendLineToFile(nullptr, text);
}

// A file's last-write time in whole milliseconds, rounded down (0 when it
// cannot be taken), as IsFileOlder compares a cache with its source.
int64_t WriteTimeMs(const char* path)
{
    constexpr int64_t NS_PER_MS = 1000000;
    int64_t ns = 0;
    if (!plat::GetFileWriteTime(path, &ns))
        return 0;
    return ns >= 0 ? ns / NS_PER_MS : -((-ns + NS_PER_MS - 1) / NS_PER_MS);
}

void LogStageError(const char* format, const char* stageName, const char* entryPoint, const char* sourcePath)
{
    char text[512];
    std::snprintf(text, sizeof(text), format, stageName, entryPoint, sourcePath);
    LogError(text);
}

} // namespace

EEffectMgr::EEffectMgr()
{
    // The slots, the states and the buffers start empty (member and global
    // initialisers).
    ResetEffectIndices();
}

EEffectMgr::~EEffectMgr()
{
    // What this manager made goes with it: its effects' shaders always, and
    // the shared layouts, states and buffers when its Init made them and no
    // Release followed.
    if (m_bMadeShared)
        Release();
    else
        ReleaseEffects();
}

void EEffectMgr::ClearSlot(EffectSlot& slot)
{
    std::memset(slot.name, 0, sizeof(slot.name));
    for (int s = 0; s < EFFECT_STAGES; ++s) {
        plat::gpu::SafeRelease(slot.shaders[s]);
        slot.code[s].clear();
        slot.code[s].shrink_to_fit();
    }
    slot.vertexInputs.clear();
}

bool EEffectMgr::CompileStage(EffectSlot& slot, int stage, const char* entryPoint, const char* sourcePath,
                              const char* cachePath)
{
    const strStageInfo& info = STAGE_INFO[stage];
    char text[64];
    std::snprintf(text, sizeof(text), "Czytam %s z glownego pliku", info.shortName);
    Console.Print(text);
    if (Failed(CompileShader(sourcePath, entryPoint, info.profile, &slot.code[stage]))) {
        LogStageError("Cannot compile %s shader %s from file %s.", info.longName, entryPoint, sourcePath);
        return false;
    }
    ++m_StagesCompiled;
    if (cachePath)
        WriteShaderCache(cachePath, slot.code[stage]);
    return true;
}

bool EEffectMgr::LoadStage(EffectSlot& slot, int stage, const char* file, const char* entryPoint,
                           const char* sourcePath, bool sourceExists, int64_t sourceMs,
                           plat::shader::TessellationModes* hullModes)
{
    const strStageInfo& info = STAGE_INFO[stage];
    char cachePath[SHADER_PATH_CHARS];
    const bool havePath = MakeShaderCachePath(cachePath, sizeof(cachePath), file, entryPoint, info.cacheExtension);
    const bool cacheExists = havePath && FileExists(cachePath);
    // A damaged cache is never used: the stage is compiled again when its
    // source is there (and the cache rewritten), and fails otherwise.
    const auto logDamaged = [&]() {
        char text[SHADER_PATH_CHARS + 64];
        std::snprintf(text, sizeof(text), "Damaged compiled %s file %s", info.lowerName, cachePath);
        LogError(text);
    };

    char glslPath[SHADER_PATH_CHARS];
    const bool haveGlslPath =
        havePath && MakeShaderCachePath(glslPath, sizeof(glslPath), file, entryPoint, info.glslExtension);
    char binaryPath[SHADER_PATH_CHARS];
    const bool haveBinaryPath =
        havePath && MakeShaderCachePath(binaryPath, sizeof(binaryPath), file, entryPoint, info.binaryExtension);

    // Compiled again when the cache is older than its source.
    bool compile = sourceExists && (!cacheExists || WriteTimeMs(cachePath) < sourceMs);
    bool fromCache = false;
    if (!compile && cacheExists) {
        // Validated below unless a GLSL entry made from the same code takes it.
        const EShaderCacheRead read = ReadShaderCache(cachePath, &slot.code[stage], false);
        if (read == EShaderCacheRead::Ok) {
            fromCache = true;
        } else if (read == EShaderCacheRead::CannotOpen) {
            char text[SHADER_PATH_CHARS + 64];
            std::snprintf(text, sizeof(text), "CANNOT open compiled %s file %s", info.lowerName, cachePath);
            Console.Print(text);
            compile = sourceExists;
        } else {
            logDamaged();
            compile = sourceExists;
        }
    }
    if (compile) {
        if (!CompileStage(slot, stage, entryPoint, sourcePath, havePath ? cachePath : nullptr))
            return false;
    } else if (!cacheExists) {
        if (stage == EFFECT_VS)
            LogStr2("Brak plikow VS dla efektu ", file);
        return true;
    }

    const char* glslOut = haveGlslPath ? glslPath : nullptr;
    const char* binaryOut = haveBinaryPath ? binaryPath : nullptr;
    plat::gpu::Shader* shader =
        fromCache ? CreateStageFromGlslCache(slot, stage, glslOut, binaryOut, hullModes) : nullptr;
    if (!shader && fromCache && !plat::shader::ValidateSpirv(slot.code[stage].data(), slot.code[stage].size())) {
        logDamaged();
        fromCache = false;
        slot.code[stage].clear();
        if (sourceExists && !CompileStage(slot, stage, entryPoint, sourcePath, cachePath))
            return false;
    }
    if (!shader)
        shader = CreateStageShader(slot, stage, hullModes, glslOut, binaryOut);
    if (!shader && fromCache && sourceExists) {
        // Valid code the GLSL step or the driver still refuses.
        logDamaged();
        fromCache = false;
        if (!CompileStage(slot, stage, entryPoint, sourcePath, cachePath))
            return false;
        shader = CreateStageShader(slot, stage, hullModes, glslOut, binaryOut);
    }
    if (!shader) {
        LogStageError("Cannot create %s shader %s from file %s.", info.longName, entryPoint, sourcePath);
        return false;
    }
    if (fromCache)
        ++m_StagesFromCache;
    slot.shaders[stage] = shader;
    return true;
}

int32_t EEffectMgr::LoadEffect(const char* name, const char* file, const char* vs, const char* ps, const char* hs,
                               const char* ds)
{
    if (m_NumEffects >= MAX_EFFECTS) {
        Engine.Quit("MAX_EFFECTS exceeded!");
        return -1;
    }
    if (!file)
        return -1;

    char sourcePath[SHADER_PATH_CHARS];
    std::snprintf(sourcePath, sizeof(sourcePath), "shaders\\%s.hlsl", file);
    EffectSlot& slot = m_Effects[m_NumEffects];
    std::snprintf(slot.name, sizeof(slot.name), "%s", name ? name : "");
    const bool sourceExists = FileExists(sourcePath);
    const int64_t sourceMs = sourceExists ? WriteTimeMs(sourcePath) : 0;

    const char* entries[EFFECT_STAGES] = {vs, ps, hs, ds};
    plat::shader::TessellationModes hullModes;
    for (int stage = 0; stage < EFFECT_STAGES; ++stage) {
        if (!entries[stage])
            continue;
        if (!LoadStage(slot, stage, file, entries[stage], sourcePath, sourceExists, sourceMs, &hullModes)) {
            // The slot stays free: the next effect takes the same index.
            ClearSlot(slot);
            return -1;
        }
    }
    return m_NumEffects++;
}

void EEffectMgr::Apply(int32_t index, plat::gpu::Context* context)
{
    if (index < 0 || index >= m_NumEffects || !context)
        return;
    ++TechniqueSwitches;
    plat::gpu::Shader* const* shaders = m_Effects[index].shaders;
    context->SetShader(plat::gpu::Stage::Pixel, shaders[EFFECT_PS]);
    context->SetShader(plat::gpu::Stage::Vertex, shaders[EFFECT_VS]);
    context->SetShader(plat::gpu::Stage::Domain, shaders[EFFECT_DS]);
    context->SetShader(plat::gpu::Stage::Hull, shaders[EFFECT_HS]);
}

void EEffectMgr::ReleaseEffects()
{
    for (int32_t i = 0; i < m_NumEffects; ++i)
        ClearSlot(m_Effects[i]);
    m_NumEffects = 0;
}

void EEffectMgr::Release()
{
    m_bMadeShared = false;
    ReleaseConstantBuffers();
    ReleaseLayouts();
    ReleaseEffects();
    // Kept as the game has it: the line and instanced-mesh indices keep
    // their values until the next Init.
    ResetEffectIndices();
    ReleaseStates();
}
