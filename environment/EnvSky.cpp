// The sky: the mesh the world file names, its two constant buffers, and
// its draw around the camera.
#include "environment/Env.h"

#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "environment/SkyBlock.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "render/meshes/MeshMgr.h"

#include <cstdio>
#include <cstring>

namespace gpu = plat::gpu;

namespace {

constexpr uint32_t SKY_MESH_FLAGS = 0x80;
// Scale given to the object itself. RenderSky doesn't use it; the drawn size comes from
// SKY_SCALE_PER_FAR_Z.
constexpr float SKY_MESH_SCALE = 100.0f;
// Where the sky mesh object stands: so far away that the object passes never
// show it (the sky draws it around the camera itself).
constexpr vm::Float3 SKY_MESH_POSITION{1e11f, 1e11f, 1e11f};
// The dome's scale: this share of the far distance per mesh unit.
constexpr float SKY_SCALE_PER_FAR_Z = 0.002f * 1.2f;
constexpr const char* STARS_TEXTURE = "sky_stars.dds";
constexpr uint32_t SKY_VS_REGISTER = 0;
constexpr uint32_t SKY_PS_REGISTER = 1;
constexpr uint32_t DOME_RESOURCES = 5;

// False for a null handle, so callers can pass m_hSkyMesh unchecked. All three identity parts must
// equal those SetSkyMesh stored.
bool IsSkyObject(const EEnv& env, HOBJECT object)
{
    return object && object->bActive && object->Pesel.dwTime == env.m_SkyObjectPesel[0] &&
           object->Pesel.dwRand == env.m_SkyObjectPesel[1] && object->Pesel.dwSlot == env.m_SkyObjectPesel[2];
}

// The table entry of a slot, or null for a slot outside 1..2047 or an empty entry.
const strTexture* TextureEntry(TextureSlot slot)
{
    if (slot == 0 || slot >= MAX_TEXTURES)
        return nullptr;
    return Renderer.TextureOfSlot(slot);
}

// Null when the name yields no usable slot or entry; the caller binds that null as it is.
gpu::ShaderResourceView* TextureView(const char* name)
{
    const strTexture* entry = TextureEntry(Renderer.GetTexture(name, false));
    return entry ? entry->pView : nullptr;
}

// Gathers what the pixel constants are computed from. Everything comes from the environment's live
// values except the sun object multiplier, which is a console target.
strSkyInputs SkyInputs(const EEnv& env)
{
    strSkyInputs in;
    in.vSkyLight = env.m_vSkyLightColor;
    in.vAmbient = env.m_vAmbient;
    in.vFog = env.m_vFogColor;
    in.fSkyLightPower = env.m_fSkyLightPower;
    in.fRain = env.m_fRain;
    in.fHour = env.m_fPora;
    in.fHourBlend = env.m_fPoraBlend;
    in.fSkyFogHeight = env.m_fSkyFogHeight;
    in.fSkyFogCoef = env.m_fSkyFogCoef;
    in.fSunObjectMultiplier = ConsoleGetTarget(EConsoleTarget::SunObjectMultiplier);
    return in;
}

// Transposed world x view x projection: the world scales the mesh with the
// far distance and stands it at the camera.
void FillSkyMatrix(float out[SKY_VS_FLOATS])
{
    // With a far distance of 5000 the scale is 5000 * 0.0024 = 12, so a vertex 100 units from the
    // mesh origin lands 1200 from the camera. The dome thus keeps the same share of the view range
    // when the far distance changes.
    const float s = GetFarZ() * SKY_SCALE_PER_FAR_Z;
    const vm::Float3& eye = g_Camera.vPosition;
    // Scaling comes before the translation; the other way round the camera position would be
    // scaled as well and the dome would drift off the eye.
    const vm::Matrix world = vm::MatrixMultiply(vm::MatrixScaling(s, s, s), vm::MatrixTranslation(eye.x, eye.y, eye.z));
    const vm::Matrix viewProj = CameraViewProj();
    vm::Float4x4 result;
    vm::StoreFloat4x4(result, vm::MatrixTranspose(vm::MatrixMultiply(world, viewProj)));
    std::memcpy(out, &result, sizeof(float) * SKY_VS_FLOATS);
}

} // namespace

// Replaces the sky object. When the new one can't be made the handle is null, the previous sky is
// already gone, and RenderSky draws nothing.
void EEnv::SetSkyMesh(const char* file)
{
    if (IsSkyObject(*this, m_hSkyMesh))
        Engine.DeleteObject(m_hSkyMesh);
    m_hSkyMesh = Engine.AddObjectFromFile(OBJECT_MESH, file, SKY_MESH_FLAGS, 0, &SKY_MESH_POSITION, nullptr, nullptr);
    if (!m_hSkyMesh) {
        char line[320];
        std::snprintf(line, sizeof(line), "%s%s", "Failed adding sky mesh ", file ? file : "");
        Console.Print(line);
        return;
    }
    // The identity is recorded right after creation, because every later deletion depends on it
    // matching.
    m_SkyObjectPesel[0] = m_hSkyMesh->Pesel.dwTime;
    m_SkyObjectPesel[1] = m_hSkyMesh->Pesel.dwRand;
    m_SkyObjectPesel[2] = m_hSkyMesh->Pesel.dwSlot;
    const vm::Float3 scale{SKY_MESH_SCALE, SKY_MESH_SCALE, SKY_MESH_SCALE};
    SetObjectScale(&scale, m_hSkyMesh);
}

void EEnv::CreateSkyBuffers()
{
    // The buffers of an earlier world are released before new ones are made.
    ReleaseSkyBuffers();
    if (!g_pDevice)
        return;
    // Dynamic, because RenderSky maps and rewrites it for each subset it draws.
    m_pRenderParamsPS = g_pDevice->CreateBuffer(
        {SKY_PS_FLOATS * sizeof(float), gpu::Usage::Dynamic, gpu::BIND_CONSTANT_BUFFER}, nullptr);
    if (!m_pRenderParamsPS) {
        Console.Print("FAILED  to create EEnv RenderParams PS buffer!");
        return;
    }
    // Default usage, because the matrix is the same for the whole sky and is uploaded once per
    // RenderSky call.
    m_pRenderParamsVS = g_pDevice->CreateBuffer(
        {SKY_VS_FLOATS * sizeof(float), gpu::Usage::Default, gpu::BIND_CONSTANT_BUFFER}, nullptr);
    if (!m_pRenderParamsVS)
        Console.Print("FAILED  to create EEnv RenderParams VS buffer!");
}

void EEnv::ReleaseSkyBuffers()
{
    gpu::SafeRelease(m_pRenderParamsPS);
    gpu::SafeRelease(m_pRenderParamsVS);
}

// The handle is cleared even when its slot now holds another object, which is left alone. The
// cloud texture pointers are only dropped, not released, and the constant buffers are left to
// ReleaseSkyBuffers.
void EEnv::ReleaseSky()
{
    if (IsSkyObject(*this, m_hSkyMesh))
        Engine.DeleteObject(m_hSkyMesh);
    m_hSkyMesh = nullptr;
    m_pCloudTexture = nullptr;
    m_pCloudNightTexture = nullptr;
}

// Runs in four steps: the checks, the states and shared constants, one draw per textured subset,
// and the states put back. The checks all come before the first context call, so an early return
// leaves the context unchanged.
void EEnv::RenderSky(gpu::Context* context, uint8_t reflection)
{
    if (!Engine.m_bWorldReady || !context)
        return;
    if (!m_hSkyMesh) {
        Console.Print("Nie ma mesha");
        return;
    }
    strMesh* mesh = m_hSkyMesh->pStrMesh;
    if (!mesh) {
        Console.Print("!m_hSkyMesh->pStrMesh");
        return;
    }
    if (!m_pRenderParamsPS) {
        Console.Print("!m_pRenderParamsPS");
        return;
    }
    if (!m_pRenderParamsVS) {
        Console.Print("!m_pRenderParamsVS");
        return;
    }

    context->SetTopology(gpu::Topology::TriangleList);
    context->SetInputLayout(g_pArVertexLayout);
    EffectMgr.Apply(g_iSkyEffect, context);
    context->SetBlendState(g_pBlendOpaque);
    // Culling is off because the camera stands inside the dome and sees its inner faces.
    context->SetRasterizerState(g_pRasterizerCullNone);
    context->SetDepthStencilState(g_pDepthNoWrite, 0);

    // Filled once per call; the loop below then changes only the subset float before each upload.
    FillSkyPixelData(SkyInputs(*this), m_SkyPSData);
    FillSkyMatrix(m_SkyVSData);
    context->UpdateSubresource(m_pRenderParamsVS, m_SkyVSData);
    context->SetConstantBuffers(gpu::Stage::Vertex, SKY_VS_REGISTER, 1, &m_pRenderParamsVS);
    context->SetConstantBuffers(gpu::Stage::Pixel, SKY_PS_REGISTER, 1, &m_pRenderParamsPS);
    gpu::Sampler* samplers[2] = {g_pLinearSampler, g_pAnisotropicSampler};
    context->SetSamplers(gpu::Stage::Pixel, 0, 2, samplers);

    gpu::ShaderResourceView* stars = TextureView(STARS_TEXTURE);
    // In wireframe mode no subset is drawn, yet the states are still put back at the end.
    if (!g_Settings.WireFrame) {
        // An index outside the 24 records falls back to record 0 instead of reading past the
        // array.
        const uint32_t now = m_dwCurrentPora < MAX_PORY ? m_dwCurrentPora : 0;
        const uint32_t next = m_dwNextPora < MAX_PORY ? m_dwNextPora : 0;
        // Compares view pointers, so two hours without a texture also count as sharing one. The
        // result helps choose the effect for each subset.
        const bool hoursShareAPicture = m_Pory[now].m_pTexture == m_Pory[next].m_pTexture;
        for (uint32_t i = 0; i < mesh->dwNumSubsets && i < MAX_MESH_SUBSETS; ++i) {
            // A subset without a table entry is skipped. This goes for subset 0 too, although its
            // pictures come from the hour records and not from this entry.
            const strTexture* texture = TextureEntry(mesh->SubsetTexture[i]);
            if (!texture)
                continue;
            // Subset 0 is the dome: it gets both hours' pictures, the stars and the two cloud
            // textures, with the subset float at 0. Later subsets set the float to 1 and use their
            // own texture at 0 and 1.
            if (i == 0) {
                m_SkyPSData[SKY_PS_SUBSET_FLOAT] = 0.0f;
                gpu::ShaderResourceView* views[DOME_RESOURCES] = {m_Pory[now].m_pTexture, m_Pory[next].m_pTexture,
                                                                  stars, m_pCloudTexture, m_pCloudNightTexture};
                context->SetShaderResources(gpu::Stage::Pixel, 0, DOME_RESOURCES, views);
            } else {
                m_SkyPSData[SKY_PS_SUBSET_FLOAT] = 1.0f;
                Renderer.SetTexture(context, mesh->SubsetTexture[i], 0);
                Renderer.SetTexture(context, mesh->SubsetTexture[i], 1);
            }
            // Both flags use alpha blending; they differ only in that translucent subsets are left
            // out of the reflection while transparent ones stay.
            if (texture->translucent) {
                if (reflection)
                    continue;
                context->SetBlendState(g_pBlendAlpha);
            } else if (texture->transparent) {
                context->SetBlendState(g_pBlendAlpha);
            } else {
                context->SetBlendState(g_pBlendOpaque);
            }
            // The whole array is copied each time, since a discarding map doesn't keep the old
            // contents. It must come after the subset float is set and before the draw.
            if (void* data = context->MapDiscard(m_pRenderParamsPS)) {
                std::memcpy(data, m_SkyPSData, sizeof(m_SkyPSData));
                context->Unmap(m_pRenderParamsPS);
            }
            context->SetConstantBuffers(gpu::Stage::Pixel, SKY_PS_REGISTER, 1, &m_pRenderParamsPS);
            // Chosen per subset, so it replaces the effect applied before the loop.
            EffectMgr.Apply(SkyEffectFor(i, m_SkyPSData, hoursShareAPicture), context);
            MeshMgr.DrawSubset(i, mesh, context);
        }
    }

    // Blend, culling and depth go back to the usual states for whatever is drawn next. Topology,
    // layout, samplers and bound textures are left as the sky set them.
    context->SetBlendState(g_pBlendOpaque);
    context->SetRasterizerState(g_pRasterizerCullBack);
    context->SetDepthStencilState(g_pDepthDefault, 0);
}
