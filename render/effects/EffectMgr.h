// The shader-effect manager: effects (up to four stages from one HLSL source
// under "shaders\") compiled at run time or read from their stage caches,
// kept in a fixed table and bound by index; the input layouts made from the
// vertex stages of a few effects; the shared rasterizer, blend and
// depth-stencil states and the four shared constant buffers.
//
// Stage code is SPIR-V (the cache files hold it); each stage becomes a GPU
// shader through the GLSL step of the shader compiler. Sources may include
// other files of their folder ("common.hlsli").
#pragma once

#include "core/base/Result.h"
#include "platform/shader/ShaderReflection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat::gpu {
class Device;
class Context;
struct Shader;
struct InputLayout;
struct RasterizerState;
struct BlendState;
struct DepthStencilState;
struct Buffer;
struct InputElement;
} // namespace plat::gpu

constexpr int MAX_EFFECTS = 96;
constexpr int EFFECT_NAME_CHARS = 64;

// The stages of an effect, in the order they are loaded.
enum EEffectStage { EFFECT_VS = 0, EFFECT_PS = 1, EFFECT_HS = 2, EFFECT_DS = 3, EFFECT_STAGES = 4 };

struct EffectSlot {
    char name[EFFECT_NAME_CHARS] = {};
    // Compiled code of each stage (SPIR-V words); empty when the stage is
    // absent. The vertex code stays for the life of the effect: input layouts
    // are checked against it.
    std::vector<uint32_t> code[EFFECT_STAGES];
    plat::gpu::Shader* shaders[EFFECT_STAGES] = {};
    // The vertex stage's inputs (semantic and index), from its code.
    std::vector<plat::shader::VertexInput> vertexInputs;
};

class EEffectMgr {
public:
    EEffectMgr();
    virtual ~EEffectMgr();
    EEffectMgr(const EEffectMgr&) = delete;
    EEffectMgr& operator=(const EEffectMgr&) = delete;

    // The device effects, layouts, states and buffers are made on; Init takes
    // g_pDevice when none was set. Without a device Init loads nothing.
    void SetDevice(plat::gpu::Device* device) { m_pDevice = device; }
    plat::gpu::Device* GetDevice() const { return m_pDevice; }

    // Engine start-up: the effect list with its layouts, then the states and
    // constant buffers.
    void Init();
    // Engine shut-down.
    void Release();

    // Loads one effect into the next free slot. Null entry points mark absent
    // stages. Returns the effect's index, or -1.
    int32_t LoadEffect(const char* name, const char* file, const char* vs, const char* ps, const char* hs,
                       const char* ds);
    // Binds the effect's pixel, vertex, domain and hull shaders (a missing
    // stage unbinds that stage) and counts one technique switch. An index
    // outside the table binds and counts nothing.
    void Apply(int32_t index, plat::gpu::Context* context);
    // Empties the whole table.
    void ReleaseEffects();
    // Sets every effect index to -1 (except the line and instanced-mesh
    // effects, which only Init sets).
    static void ResetEffectIndices();

    // Compiles one stage of a source file ("vs_5_0", "ps_5_0", "hs_5_0",
    // "ds_5_0") into SPIR-V. Errors go to the log and to "!error.txt".
    GResult CompileShader(const char* sourcePath, const char* entryPoint, const char* profile,
                          std::vector<uint32_t>* code);

    // Creates the input layout from an effect's vertex stage: every input the
    // vertex stage reads must be among the elements. Null (logging
    // "FAILED to CreateInputLayout(<name>)" and appending it to "!error.txt")
    // when it cannot.
    plat::gpu::InputLayout* CreateInputLayout(int32_t effect, const plat::gpu::InputElement* elements, int count,
                                              const char* layoutName);

    int32_t Count() const { return m_NumEffects; }
    const EffectSlot& Slot(int32_t index) const { return m_Effects[index]; }

    // Stages compiled from source and stages read from cache files since the
    // manager was built (load statistics).
    uint32_t m_StagesCompiled = 0;
    uint32_t m_StagesFromCache = 0;
    // Stages made from their GLSL entries (no SPIR-V to GLSL step), and
    // stages made from program binary entries (no GLSL compile either).
    uint32_t m_StagesFromGlsl = 0;
    uint32_t m_StagesFromBinary = 0;

private:
    // `sourceMs`: the source's last-write time in milliseconds (when it exists).
    bool LoadStage(EffectSlot& slot, int stage, const char* file, const char* entryPoint, const char* sourcePath,
                   bool sourceExists, int64_t sourceMs, plat::shader::TessellationModes* hullModes);
    // Compiles a stage from its source into slot.code, writing its cache
    // file when `cachePath` is given; false (logged) when it does not compile.
    bool CompileStage(EffectSlot& slot, int stage, const char* entryPoint, const char* sourcePath,
                      const char* cachePath);
    // The GPU shader of a stage from its code (SPIR-V to GLSL); null when it
    // cannot be made. With `glslPath` the GLSL entry is written there; with
    // `binaryPath` the program binary entry is used or written there.
    plat::gpu::Shader* CreateStageShader(EffectSlot& slot, int stage, plat::shader::TessellationModes* hullModes,
                                         const char* glslPath = nullptr, const char* binaryPath = nullptr);
    // The GPU shader of a stage from the GLSL entry at `glslPath` made from
    // the stage's code; null when there is none, it is out of date, or it is
    // damaged (logged "Damaged compiled GLSL file ...").
    plat::gpu::Shader* CreateStageFromGlslCache(EffectSlot& slot, int stage, const char* glslPath,
                                                const char* binaryPath, plat::shader::TessellationModes* hullModes);
    // The GPU shader of a stage's GLSL: from the program binary entry at
    // `binaryPath` when it was linked from the same GLSL by this driver (a
    // damaged entry or one the driver refuses is logged "Damaged compiled
    // program binary file ..."), else compiled, and its binary written there
    // where the driver gives one.
    plat::gpu::Shader* CreateGlslShader(int stage, const std::string& glsl,
                                        const std::vector<plat::shader::TextureSampler>& textureSamplers,
                                        const char* binaryPath);
    static void ClearSlot(EffectSlot& slot);
    void CreateLayouts(int32_t loadedIndex);
    void CreateStates();
    void CreateConstantBuffers();
    static void ReleaseLayouts();
    static void ReleaseStates();
    static void ReleaseConstantBuffers();

    plat::gpu::Device* m_pDevice = nullptr;
    bool m_bMadeShared = false;   // Init made the layouts, states and buffers
    EffectSlot m_Effects[MAX_EFFECTS];
    int32_t m_NumEffects = 0;
};

extern EEffectMgr& EffectMgr;

// Calls of EEffectMgr::Apply that bound an effect (reset by the scene each
// frame); drawing code that sets shaders directly adds to it too.
extern int32_t TechniqueSwitches;

// ---- Effect indices (-1 until loaded) ----
extern int32_t g_iLineEffect;
extern int32_t g_iMeshEffect;
extern int32_t g_iMeshMachineEffect;
extern int32_t g_iMeshSimpleEffect;
extern int32_t g_iMeshSimplestEffect;
extern int32_t g_iMeshTessEffect;
extern int32_t g_iMeshTessTransparentEffect;
extern int32_t g_iInstancedMeshEffect;
extern int32_t g_iSkinMeshEffect;
extern int32_t g_iSkinMeshMirrorEffect;
extern int32_t g_iSkinMeshShadowEffect;
extern int32_t g_iRectEffect;
extern int32_t g_iCinematicRectEffect;
extern int32_t g_iTerrainEffect;
extern int32_t g_iTerrainSimpleEffect;
extern int32_t g_iTerrainSimplePadEffect;
extern int32_t g_iTerrainTessEffect;
extern int32_t g_iSkyEffect;
extern int32_t g_iPlantEffect;
extern int32_t g_iCropsEffect;
extern int32_t g_iFieldEffect;
extern int32_t g_iFieldSimpleEffect;
extern int32_t g_iFieldFlatEffect;
extern int32_t g_iSkyDomeClearEffect;
extern int32_t g_iSkyDomeDayEffect;
extern int32_t g_iSkyLayerEffect;
extern int32_t g_iSkyDomeClearOneHourEffect;
extern int32_t g_iSkyDomeDayOneHourEffect;
extern int32_t g_iGroundOpaqueEffect;
extern int32_t g_iGroundOpaqueSimpleEffect;
extern int32_t g_iOMEffect;
extern int32_t g_iTreeEffect;
extern int32_t g_iInstancedTreeEffect;
extern int32_t g_iPGrassEffect;
extern int32_t g_iMeshTransparentEffect;
extern int32_t g_iMeshTranslucentEffect;
extern int32_t g_iBaleWrapEffect;
extern int32_t g_iPGroundEffect;
extern int32_t g_iWaterEffect;
extern int32_t g_iWaterSimpleEffect;
extern int32_t g_iShadowMapEffect;
extern int32_t g_iShadowMapTerrainEffect;
extern int32_t g_iShadowMapTreeEffect;
extern int32_t g_iSpriteEffect;
extern int32_t g_iSpriteNoLightEffect;
extern int32_t g_iLensFlareEffect;
extern int32_t g_iCableEffect;
extern int32_t g_iSparkEffect;
extern int32_t g_iPostProcessAAEffect;
extern int32_t g_iDeferredLightEffect;
extern int32_t g_iDeferredMinusLightEffect;
extern int32_t g_iDeferredProjectorEffect;
extern int32_t g_iRainEffect;
// The mesh effects' forms for textures without a detail map and an
// environment picture (the same picture without those reads).
extern int32_t g_iMeshPlainEffect;
extern int32_t g_iMeshMachinePlainEffect;
extern int32_t g_iMeshTessPlainEffect;
extern int32_t g_iMeshTessTransparentPlainEffect;
extern int32_t g_iTreePlainEffect;
extern int32_t g_iMeshTransparentPlainEffect;
extern int32_t g_iMeshTranslucentPlainEffect;
// The terrain's plain draw of a group of quads weighing 1..7 layers:
// g_iTerrainGroupEffects[n - 1] reads n layers.
constexpr int TERRAIN_GROUP_EFFECTS = 7;
extern int32_t g_iTerrainGroupEffects[TERRAIN_GROUP_EFFECTS];

// ---- The effect list (EffectList.cpp) ----
struct strEffectListEntry {
    const char* name;
    const char* file;
    const char* stages[EFFECT_STAGES];   // vertex, pixel, hull, domain entry points; null: absent
    int32_t* index;                      // the effect's index variable
};
constexpr int EFFECT_LIST_SIZE = 67;
extern const strEffectListEntry g_EffectList[EFFECT_LIST_SIZE];

// ---- Input layouts (InputLayouts.cpp) ----
extern plat::gpu::InputLayout* g_pLineVertexLayout;
extern plat::gpu::InputLayout* g_pArVertexLayout;
extern plat::gpu::InputLayout* g_pArInstancedVertexLayout;
extern plat::gpu::InputLayout* g_pSkinmeshVertexLayout;
extern plat::gpu::InputLayout* g_pSpriteVertexLayout;
extern plat::gpu::InputLayout* g_pTerrainVertexLayout;
extern plat::gpu::InputLayout* g_pFieldVertexLayout;

// ---- Shared states and constant buffers (RenderStates.cpp) ----
extern plat::gpu::RasterizerState* g_pRasterizerCullNone;
extern plat::gpu::RasterizerState* g_pRasterizerCullBack;
extern plat::gpu::BlendState* g_pBlendOpaque;
extern plat::gpu::BlendState* g_pBlendAlpha2D;
extern plat::gpu::BlendState* g_pBlendAlpha;
extern plat::gpu::BlendState* g_pBlendAdditive;
extern plat::gpu::BlendState* g_pBlendMultiply;
extern plat::gpu::DepthStencilState* g_pDepthDefault;
extern plat::gpu::DepthStencilState* g_pDepthNoWrite;
extern plat::gpu::DepthStencilState* g_pDepthOffLights;
// Test on (greater or equal), write off: the inner faces of a light volume
// the camera is in, drawn where the scene lies inside the volume.
extern plat::gpu::DepthStencilState* g_pDepthInsideLights;
extern plat::gpu::DepthStencilState* g_pDepthOff;
// The frame's shared constant buffers (structs in FrameConstants.h).
extern plat::gpu::Buffer* g_pCBMatrices;
extern plat::gpu::Buffer* g_pCBMatricesSimple;
extern plat::gpu::Buffer* g_pCBSceneParams;
extern plat::gpu::Buffer* g_pCBMovementParams;
