// Binding textures to the pixel-shader registers: by slot, by entry, and a
// material's picture with its normal map, advancing animated textures.
#include "render/textures/TextureTable.h"

#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/gpu/Context.h"

namespace gpu = plat::gpu;

namespace {

constexpr int32_t DIFFUSE_REGISTER = 0;
constexpr int32_t NORMAL_REGISTER = 1;

void BindView(gpu::Context* context, gpu::ShaderResourceView* view, int32_t reg)
{
    if (context && reg >= 0 && reg < gpu::MAX_SHADER_RESOURCE_SLOTS)
        context->SetShaderResources(gpu::Stage::Pixel, static_cast<uint32_t>(reg), 1, &view);
}

// Collecting: into MaterialViews; otherwise onto the register, a null view
// skipped.
void BindMaterialView(gpu::Context* context, gpu::ShaderResourceView* view, int32_t reg, bool collect)
{
    if (collect)
        MaterialViews[reg] = view;
    else if (view)
        BindView(context, view, reg);
}

// Frames run 0, 1, ..., frame count, 0, ...: each shows until the clock
// exceeds the frame time.
void AdvanceAnimation(strTexture* t)
{
    if (!t->described)
        return;
    t->frameClock += Engine.m_FrameTime;
    if (t->frameClock > t->frameTime) {
        ++t->currentFrame;
        t->frameClock = 0.0f;
        if (t->currentFrame > t->frameCount)
            t->currentFrame = 0;
    }
}

} // namespace

void ETextureTable::SetTexture(gpu::Context* context, TextureSlot slot, int32_t reg)
{
    const strTexture* t = TextureOfSlot(slot);
    if (!t) {
        LogUnsigned("Cannot find texture ", slot);
        return;
    }
    BindView(context, t->pView, reg);
}

void ETextureTable::BindTextureEntry(const strTexture* entry, gpu::Context* context, int32_t reg)
{
    if (entry)
        BindView(context, entry->pView, reg);
}

void ETextureTable::BindMaterial(strTexture* entry, gpu::Context* context, bool withNormal, bool collect)
{
    if (!entry)
        return;
    gpu::ShaderResourceView* white = m_pWhiteTexture ? m_pWhiteTexture->pView : nullptr;
    const strTexture* picture = entry;
    gpu::ShaderResourceView* diffuse = nullptr;
    if (entry->animated) {
        AdvanceAnimation(entry);
        // The frame is at most the frame count, which the frame table holds.
        if (entry->currentFrame > 0 && entry->currentFrame <= MAX_TEXTURE_FRAMES) {
            picture = entry->frames[entry->currentFrame - 1];
            if (!picture)
                return;
            diffuse = picture->pView;
        } else {
            diffuse = g_Settings.DrawTextures ? entry->pView : white;
        }
    } else {
        diffuse = entry->pOverrideView ? entry->pOverrideView : entry->pView;
        if (!g_Settings.DrawTextures)
            diffuse = white;
    }
    BindMaterialView(context, diffuse, DIFFUSE_REGISTER, collect);

    if (!withNormal)
        return;
    if (picture->pNormalMap) {
        BindMaterialView(context, picture->pNormalMap->pView, NORMAL_REGISTER, collect);
    } else if (!entry->additive) {
        LogStr2(entry->name, " - brak normala!");
        BindMaterialView(context, diffuse, NORMAL_REGISTER, collect);
    }
}
