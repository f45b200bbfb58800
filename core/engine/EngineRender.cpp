// The engine's drawing of the 3D world: the static-mesh input layout and the
// two samplers the scene passes expect, then the renderer's scene passes.
#include "core/engine/Engine.h"

#include "core/console/Console.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "ui/Menu.h"
#include "world/Dialogs.h"

void EEngine::Render()
{
    if (!pImmediateContext)
        return;
    pImmediateContext->SetInputLayout(g_pArVertexLayout);
    plat::gpu::Sampler* const samplers[2] = {g_pLinearSampler, g_pAnisotropicSampler};
    pImmediateContext->SetSamplers(plat::gpu::Stage::Pixel, 0, 2, samplers);

    // No world is drawn during a world start's dialogue phase.
    if (!(Menu.m_bOn || m_bWorldLoaded) || !m_bInitialised || g_DialogState.bPhaseActive)
        return;
    if (g_Settings.Debug)
        Console.Print("Engine::Render");
    TraceEngineStep("ERenderer::Render");
    Renderer.Render(pImmediateContext);
    if (g_Settings.Debug)
        Console.Print("exit Engine::Render");
}
