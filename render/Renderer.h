// The renderer: the texture table, the texture descriptions, the per-frame
// draw lists and frame constants, and the scene's mesh passes.
//
// The world is drawn texture by texture: every frame the renderer lists the
// textures at least one visible object uses (one list for static-mesh
// subsets, one for skinned-mesh materials); each pass walks a list, binds a
// texture's material once and draws every visible subset that uses it.
//
// The texture table and descriptions are ETextureTable (TextureTable.h); the
// lists, frame constants and pass order live in DrawLists.cpp and
// SceneConstants.cpp, the passes in MeshPasses.cpp, SkinPasses.cpp and
// ViewPasses.cpp. Main thread only.
#pragma once

#include "render/textures/TextureTable.h"

#include <cstdint>

constexpr int RENDER_DRAW_STATISTICS = 4;
// Entries of each draw list, the terminating null included.
constexpr int MAX_DRAW_LIST = 2048;

class ERenderer : public ETextureTable {
public:
    ERenderer();
    virtual ~ERenderer();
    ERenderer(const ERenderer&) = delete;
    ERenderer& operator=(const ERenderer&) = delete;

    // ---- Per frame (DrawLists.cpp, SceneConstants.cpp) ----
    // Engine update: frame time, the lists, the reports and the frame's
    // constant buffers.
    void Update();
    void BuildDrawLists();
    // Render sequence: drops listed textures nothing visible draws this frame.
    void PrepareDrawLists();
    // The world's scene passes (the wind advanced first).
    void Render(plat::gpu::Context* context);
    // Each channel's main phase by its speed x the frame time, its second
    // phase by half that; a phase past 2 pi turns round and draws a new speed
    // 2.7 + 4.5 r.
    void AdvanceWindPhases();
    void RenderScene(plat::gpu::Context* context);
    // Uploads CBMovementParams and CBSceneParams.
    void UpdateFrameConstants();
    // World resources: the temporary constant buffer, the wind; empties the lists.
    void Create();
    // Releases every texture and empties the lists that point at them.
    void ReleaseTextures();
    void ReleaseTempCB();
    // The four per-frame drawing statistics.
    void ClearDrawStatistics();
    // The two counters the shut-down clears.
    void ClearCounters();

    // ---- Scene passes (MeshPasses.cpp, SkinPasses.cpp) ----
    bool RenderOpaqueSubsets(plat::gpu::Context* context);
    void RenderDisplacedSubsets(plat::gpu::Context* context);
    bool RenderTreeSubsets(plat::gpu::Context* context);
    bool RenderAlphaTestedSubsets(plat::gpu::Context* context);
    void RenderDisplacedAlphaTestedSubsets(plat::gpu::Context* context);
    bool RenderTransparentSubsets(plat::gpu::Context* context, bool baleWrapPass);
    void RenderSkinMeshes(plat::gpu::Context* context);
    // ---- Simplified views (ViewPasses.cpp) ----
    void RenderMeshesForMap();
    void RenderMeshesForMirror();
    void RenderSkinMeshesForMirror();
    void RenderSkinMeshesForShadow(plat::gpu::Context* context, ERenderer* renderer);
    // Uploads the temporary shader values into m_pTempCB.
    void MapTempCB(plat::gpu::Context* context);

    // Frame flags: a mesh / a skinned mesh is visible this frame.
    uint8_t m_bMeshesVisible = 0;
    uint8_t m_bSkinMeshesVisible = 0;
    uint32_t m_DrawStatistics[RENDER_DRAW_STATISTICS] = {};
    uint32_t m_Counters[2] = {};

    // Published as "NumRenderedOpaqueSubsets", "NumRenderedTransparentSubsets"
    // and "NumRenderedNoninstancedSubsets"; reset by Render.
    int32_t m_NumOpaque = 0;
    int32_t m_NumTransparent = 0;
    int32_t m_NumNoninstanced = 0;
    // The temporary shader values: per-subset value, object value, two zeros.
    float m_TempValues[4] = {};
    // The wind: main phases, second phases, main speeds, second speeds of the
    // two channels.
    float m_WindMainPhase[2] = {};
    float m_WindSecondPhase[2] = {};
    float m_WindMainSpeed[2] = {};
    float m_WindSecondSpeed[2] = {};
    plat::gpu::Buffer* m_pTempCB = nullptr;
    // Textures drawn this frame, each list ended by a null.
    strTexture* m_MeshList[MAX_DRAW_LIST] = {};
    strTexture* m_SkinList[MAX_DRAW_LIST] = {};
    int32_t m_MeshListCount = 0;
    int32_t m_SkinListCount = 0;
    float m_fFrameTime = 0.0f;

private:
    void EmptyDrawLists();
};

extern ERenderer& Renderer;
