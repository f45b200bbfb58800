// Pieces the mesh passes share: the frame's constant buffers and samplers at
// their registers, a texture's material gathered into MaterialViews and bound,
// and an object's constant buffers. Used by MeshPasses.cpp, SkinPasses.cpp
// and ViewPasses.cpp only.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/gpu/GpuTypes.h"

#include <cstdint>

class ETextureTable;
struct strTexture;
namespace plat::gpu { class Context; }

namespace meshpass {

// Constant-buffer registers of the passes.
constexpr uint32_t CB_MATRICES = 0;
constexpr uint32_t CB_SCENE = 1;
constexpr uint32_t CB_TEXTURE = 2;
constexpr uint32_t CB_MOVEMENT = 3;
constexpr uint32_t CB_WORLD = 4;
constexpr uint32_t CB_MACHINE = 5;
constexpr uint32_t CB_TEMP = 6;
// Shader-resource registers beyond the material's.
constexpr uint32_t SR_PASS_VIEW = 4;
constexpr uint32_t SR_GLOBAL_DIRT = 5;
constexpr uint32_t SR_GLOBAL_DIRT_NORMAL = 6;
constexpr uint32_t SR_WEAR = 7;
constexpr uint32_t SR_WEAR_NORMAL = 8;
constexpr uint32_t SR_DIRT_LAYER = 9;
// The stencil reference every pass draws with.
constexpr uint32_t STENCIL_REF = 1;
// Material views bound: picture, normal, environment, detail (and the pass view).
constexpr uint32_t MATERIAL_VIEWS = 4;
constexpr uint32_t MATERIAL_VIEWS_WITH_PASS_VIEW = 5;

// The pass's context: the one given, else the immediate context.
plat::gpu::Context* PassContext(plat::gpu::Context* context);

// Samplers 0 linear, 1 anisotropic and 3 comparison of a stage.
void SetPassSamplers(plat::gpu::Context* context, plat::gpu::Stage stage);
void SetConstantBuffer(plat::gpu::Context* context, plat::gpu::Stage stage, uint32_t reg, plat::gpu::Buffer* buffer);
// `matrices` (CBMatrices) to the vertex and pixel stages, CBSceneParams to
// the pixel stage.
void BindFrameBuffers(plat::gpu::Context* context, plat::gpu::Buffer* matrices);
void SetView(plat::gpu::Context* context, plat::gpu::Stage stage, uint32_t reg, plat::gpu::ShaderResourceView* view);

// What goes into MaterialViews element 2.
enum class EEnvironmentView : uint8_t {
    Cube,     // the environment entry's cube view
    Plain,    // its 2D view (a cube entry has none: the tree and alpha-tested passes)
};

// Gathers a material into MaterialViews 0-3: the picture and normal map of
// `picture` (ETextureTable::BindMaterial collecting, which advances its
// animation), the environment and detail map of the list texture `texture`.
void CollectMaterial(ETextureTable& table, strTexture* texture, strTexture* picture, bool withNormal,
                     EEnvironmentView environment);
// MaterialViews[0..count) to a stage's registers 0..count-1.
void BindMaterialViews(plat::gpu::Context* context, plat::gpu::Stage stage, uint32_t count);
// The texture's CBTextureParams to pixel register 2.
void BindTextureParams(plat::gpu::Context* context, const strTexture* texture);

// The effect a pass draws the texture with: `plain` (the pass's form
// without the detail map and environment reads) when the texture has
// neither and that form loaded, else `full`.
int32_t EffectForTexture(const strTexture& texture, int32_t full, int32_t plain);

// Applies a pass's effect, switching only when it differs from the one
// applied last.
class CEffectSwitch {
public:
    // `current`: the effect the pass applied before its walk.
    CEffectSwitch(plat::gpu::Context* context, int32_t current) : m_pContext(context), m_Current(current) {}
    void To(int32_t effect);

private:
    plat::gpu::Context* m_pContext;
    int32_t m_Current;
};

} // namespace meshpass
