// What the engine draws over the lit scene, in order: the sky and the rain,
// the skeletons (debug), the translucent subsets, the tyre tracks and the
// effects' distortion, the dust in daylight, the power lines and the lens
// flares.
#include "core/engine/Engine.h"

#include "core/console/ConsoleTargets.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "environment/Dust.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "environment/LensFlare.h"
#include "environment/PowerLines.h"
#include "environment/Rain.h"
#include "environment/Slady.h"
#include "render/Renderer.h"
#include "render/frame/PassTimes.h"
#include "render/skin/SkinMesh.h"

namespace {

constexpr float SKELETON_DISTANCE = 50.0f;
// Dust rises between these hours of the day, both included.
constexpr float DUST_FIRST_HOUR = 5.0f;
constexpr float DUST_LAST_HOUR = 20.0f;

} // namespace

void DrawObjectSkeletons(plat::gpu::Context* context)
{
    for (int32_t slot = FIRST_SKINMESH; slot < Engine.m_SkinMeshMark; ++slot) {
        strObject& object = Engine.m_hObjects[slot];
        if (object.bActive && object.bVisible && object.pSkinMesh && object.fCameraDistance <= SKELETON_DISTANCE)
            object.pSkinMesh->DrawSkeleton(context);
    }
}

void EEngine::RenderWorldEffects(plat::gpu::Context* context)
{
    TraceEngineStep("EEnv::RenderSky");
    ERenderPassTimes::Begin(ERenderPass::Sky);
    Env.RenderSky(context, 0);
    ERenderPassTimes::End(ERenderPass::Sky);
    TraceEngineStep("COpady::Render");
    Opady.Render(context);
    if (g_Settings.DrawSkeletons) {
        TraceEngineStep("DrawObjectSkeletons");
        DrawObjectSkeletons(context);
    }
    TraceEngineStep("ERenderer::RenderTransparentSubsets");
    if (Renderer.RenderTransparentSubsets(context, false)) {
        TraceEngineStep("ERenderer::RenderTransparentSubsets(1)");
        Renderer.RenderTransparentSubsets(context, true);
    }
    TraceEngineStep("CSlady::Render");
    Slady.Render(context);
    TraceEngineStep("CFX::RenderDistortion");
    FX.RenderDistortion(context);
    const float hour = ConsoleGetTarget(EConsoleTarget::Hour);
    if (CDust::s_bReady && g_Settings.DrawDust && hour >= DUST_FIRST_HOUR && hour <= DUST_LAST_HOUR) {
        TraceEngineStep("CDust::Render");
        CDust::Render(context);
    }
    TraceEngineStep("SlupMgr::Render");
    SlupMgr::Render();
    TraceEngineStep("LensFlare::Render");
    LensFlare::Render(context);
}
