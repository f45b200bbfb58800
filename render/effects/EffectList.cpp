// The game's effect list in load order (its position gives each effect's
// index), the index variables, and the start-up that loads them.
#include "render/effects/EffectMgr.h"

#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "render/device/DeviceGlobals.h"

#include <cstdio>

int32_t g_iLineEffect = -1;
int32_t g_iMeshEffect = -1;
int32_t g_iMeshMachineEffect = -1;
int32_t g_iMeshSimpleEffect = -1;
int32_t g_iMeshSimplestEffect = -1;
int32_t g_iMeshTessEffect = -1;
int32_t g_iMeshTessTransparentEffect = -1;
int32_t g_iInstancedMeshEffect = -1;
int32_t g_iSkinMeshEffect = -1;
int32_t g_iSkinMeshMirrorEffect = -1;
int32_t g_iSkinMeshShadowEffect = -1;
int32_t g_iRectEffect = -1;
int32_t g_iCinematicRectEffect = -1;
int32_t g_iTerrainEffect = -1;
int32_t g_iTerrainSimpleEffect = -1;
int32_t g_iTerrainSimplePadEffect = -1;
int32_t g_iTerrainTessEffect = -1;
int32_t g_iSkyEffect = -1;
int32_t g_iPlantEffect = -1;
int32_t g_iCropsEffect = -1;
int32_t g_iFieldEffect = -1;
int32_t g_iFieldSimpleEffect = -1;
int32_t g_iFieldFlatEffect = -1;
int32_t g_iSkyDomeClearEffect = -1;
int32_t g_iSkyDomeDayEffect = -1;
int32_t g_iSkyLayerEffect = -1;
int32_t g_iGroundOpaqueEffect = -1;
int32_t g_iGroundOpaqueSimpleEffect = -1;
int32_t g_iOMEffect = -1;
int32_t g_iTreeEffect = -1;
int32_t g_iInstancedTreeEffect = -1;
int32_t g_iPGrassEffect = -1;
int32_t g_iMeshTransparentEffect = -1;
int32_t g_iMeshTranslucentEffect = -1;
int32_t g_iBaleWrapEffect = -1;
int32_t g_iPGroundEffect = -1;
int32_t g_iWaterEffect = -1;
int32_t g_iWaterSimpleEffect = -1;
int32_t g_iShadowMapEffect = -1;
int32_t g_iShadowMapTerrainEffect = -1;
int32_t g_iShadowMapTreeEffect = -1;
int32_t g_iSpriteEffect = -1;
int32_t g_iSpriteNoLightEffect = -1;
int32_t g_iLensFlareEffect = -1;
int32_t g_iCableEffect = -1;
int32_t g_iSparkEffect = -1;
int32_t g_iPostProcessAAEffect = -1;
int32_t g_iDeferredLightEffect = -1;
int32_t g_iDeferredMinusLightEffect = -1;
int32_t g_iDeferredProjectorEffect = -1;
int32_t g_iRainEffect = -1;
int32_t g_iSkyDomeClearOneHourEffect = -1;
int32_t g_iSkyDomeDayOneHourEffect = -1;
int32_t g_iMeshPlainEffect = -1;
int32_t g_iMeshMachinePlainEffect = -1;
int32_t g_iMeshTessPlainEffect = -1;
int32_t g_iMeshTessTransparentPlainEffect = -1;
int32_t g_iTreePlainEffect = -1;
int32_t g_iMeshTransparentPlainEffect = -1;
int32_t g_iMeshTranslucentPlainEffect = -1;
int32_t g_iTerrainGroupEffects[TERRAIN_GROUP_EFFECTS] = {-1, -1, -1, -1, -1, -1, -1};

const strEffectListEntry g_EffectList[EFFECT_LIST_SIZE] = {
    {"line", "line", {"VS", "PS", nullptr, nullptr}, &g_iLineEffect},
    {"mesh", "mesh", {"VS", "PS", nullptr, nullptr}, &g_iMeshEffect},
    {"mesh", "mesh", {"VS", "PSMachine", nullptr, nullptr}, &g_iMeshMachineEffect},
    {"mesh", "mesh", {"VS", "PSSimple", nullptr, nullptr}, &g_iMeshSimpleEffect},
    {"mesh", "mesh", {"VSSimplest", "PSSimplest", nullptr, nullptr}, &g_iMeshSimplestEffect},
    {"mesh", "mesh", {"VST", "PS", "HST", "DST"}, &g_iMeshTessEffect},
    {"mesh", "mesh", {"VST", "TransparentPS", "HST", "DST"}, &g_iMeshTessTransparentEffect},
    {"instancedmesh", "mesh", {"VS_I", "PS", nullptr, nullptr}, &g_iInstancedMeshEffect},
    {"skinmesh", "skinmesh", {"VS", "PS", nullptr, nullptr}, &g_iSkinMeshEffect},
    {"skinmesh", "skinmesh", {"VS", "PSMirror", nullptr, nullptr}, &g_iSkinMeshMirrorEffect},
    {"skinmesh", "skinmesh", {"VSShadow", "PSShadow", nullptr, nullptr}, &g_iSkinMeshShadowEffect},
    {"Rect", "Rect", {"VS", "PS", nullptr, nullptr}, &g_iRectEffect},
    {"CinematicRect", "Rect", {"VS", "CinematicPS", nullptr, nullptr}, &g_iCinematicRectEffect},
    {"Terrain", "terrain", {"VS", "PS", nullptr, nullptr}, &g_iTerrainEffect},
    {"Terrain", "terrain", {"SimpleVS", "SimplePS", nullptr, nullptr}, &g_iTerrainSimpleEffect},
    {"Terrain", "terrain", {"SimpleVS", "SimplePadPS", nullptr, nullptr}, &g_iTerrainSimplePadEffect},
    {"TerrainT", "terrain", {"VST", "PST", "HST", "DST"}, &g_iTerrainTessEffect},
    {"Sky", "Sky", {"VS", "PS", nullptr, nullptr}, &g_iSkyEffect},
    {"Plant", "Plant", {"VS", "PlantPS", nullptr, nullptr}, &g_iPlantEffect},
    {"Plant", "Plant", {"VS", "CropsPS", nullptr, nullptr}, &g_iCropsEffect},
    {"Field", "Plant", {"FieldVS", "FieldPS", "FieldHS", "FieldDS"}, &g_iFieldEffect},
    {"FieldSimple", "Plant", {"FieldSimpleVS", "FieldSimplePS", nullptr, nullptr}, &g_iFieldSimpleEffect},
    {"Field", "Plant", {"GroundOpaqueVS", "GroundOpaquePS", nullptr, nullptr}, &g_iGroundOpaqueEffect},
    {"FieldSimple", "Plant", {"GroundOpaqueVS", "GroundOpaqueSimplePS", nullptr, nullptr},
     &g_iGroundOpaqueSimpleEffect},
    {"OM", "Plant", {"OMVS", "OMPS", nullptr, nullptr}, &g_iOMEffect},
    {"meshTree", "mesh", {"TreeVS", "TreePS", nullptr, nullptr}, &g_iTreeEffect},
    {"InstancedMeshTree", "mesh", {"TreeVS_I", "TreePS", nullptr, nullptr}, &g_iInstancedTreeEffect},
    {"meshPGrass", "mesh", {"PGrassVS", "PGrassPS", nullptr, nullptr}, &g_iPGrassEffect},
    {"meshTransparent", "mesh", {"VS", "TransparentPS", nullptr, nullptr}, &g_iMeshTransparentEffect},
    {"meshTranslucent", "mesh", {"VS", "TranslucentPS", nullptr, nullptr}, &g_iMeshTranslucentEffect},
    {"meshTranslucentBaleWrap", "mesh", {"VSBaleWrap", "TranslucentPS", nullptr, nullptr}, &g_iBaleWrapEffect},
    {"meshTransparent", "mesh", {"VSPGround", "TransparentPS", nullptr, nullptr}, &g_iPGroundEffect},
    {"Water", "Water", {"MeshVS", "WaterPS", nullptr, nullptr}, &g_iWaterEffect},
    {"Water", "Water", {"MeshVS", "WaterSimplePS", nullptr, nullptr}, &g_iWaterSimpleEffect},
    {"ShadowMap", "Depth", {"ShadowMapVS", "ShadowMapPS", nullptr, nullptr}, &g_iShadowMapEffect},
    {"ShadowMap", "Depth", {"ShadowMapTerrainVS", "ShadowMapPS", nullptr, nullptr}, &g_iShadowMapTerrainEffect},
    {"ShadowMapTree", "Depth", {"ShadowMapTreeVS", "ShadowMapTreePS", nullptr, nullptr}, &g_iShadowMapTreeEffect},
    {"Sprite", "Sprite", {"VS", "PS", nullptr, nullptr}, &g_iSpriteEffect},
    {"SpriteNoLight", "Sprite", {"VS", "PSNoLight", nullptr, nullptr}, &g_iSpriteNoLightEffect},
    {"LensFlare", "Sprite", {"VS", "LensFlarePS", nullptr, nullptr}, &g_iLensFlareEffect},
    {"Cable", "Sprite", {"CableVS", "CablePS", nullptr, nullptr}, &g_iCableEffect},
    {"Spark", "Sprite", {"VS", "SparkPS", nullptr, nullptr}, &g_iSparkEffect},
    {"PostProcessAA", "PostProcessAA", {"VS", "PS", nullptr, nullptr}, &g_iPostProcessAAEffect},
    {"DeferredLight", "PostProcess", {"LightVS", "LightPS", nullptr, nullptr}, &g_iDeferredLightEffect},
    {"DeferredMinusLight", "PostProcess", {"LightVS", "MinusLightPS", nullptr, nullptr}, &g_iDeferredMinusLightEffect},
    {"DeferredProjector", "PostProcess", {"LightVS", "ProjectorPS", nullptr, nullptr}, &g_iDeferredProjectorEffect},
    // The field ground without tessellation, for fields whose patches the
    // hull stage would leave whole (nothing ploughed, or all beyond the
    // level's far distance): the same picture without the tessellator.
    {"Field", "Plant", {"FieldSimpleVS", "FieldPS", nullptr, nullptr}, &g_iFieldFlatEffect},
    // The sky's dome without the cloudy skies (no rain), also without the
    // stars (by day), and its further subsets alone: the sky's pictures
    // without the reads whose weight is 0.
    {"Sky", "Sky", {"VS", "DomeClearPS", nullptr, nullptr}, &g_iSkyDomeClearEffect},
    {"Sky", "Sky", {"VS", "DomeDayPS", nullptr, nullptr}, &g_iSkyDomeDayEffect},
    {"Sky", "Sky", {"VS", "LayerPS", nullptr, nullptr}, &g_iSkyLayerEffect},
    // The rain's lines and sheets: the sprite lit also by the lamps near it.
    {"Rain", "Sprite", {"VS", "RainPS", nullptr, nullptr}, &g_iRainEffect},
    // The terrain's plain draw of a group of quads that weigh only some of
    // the layers: the same picture without the reads of the others.
    {"Terrain", "terrain", {"VS", "PSGroup1", nullptr, nullptr}, &g_iTerrainGroupEffects[0]},
    {"Terrain", "terrain", {"VS", "PSGroup2", nullptr, nullptr}, &g_iTerrainGroupEffects[1]},
    {"Terrain", "terrain", {"VS", "PSGroup3", nullptr, nullptr}, &g_iTerrainGroupEffects[2]},
    {"Terrain", "terrain", {"VS", "PSGroup4", nullptr, nullptr}, &g_iTerrainGroupEffects[3]},
    {"Terrain", "terrain", {"VS", "PSGroup5", nullptr, nullptr}, &g_iTerrainGroupEffects[4]},
    {"Terrain", "terrain", {"VS", "PSGroup6", nullptr, nullptr}, &g_iTerrainGroupEffects[5]},
    {"Terrain", "terrain", {"VS", "PSGroup7", nullptr, nullptr}, &g_iTerrainGroupEffects[6]},
    // The sky's dome without the cloudy skies, with and without the stars,
    // while the next hour's picture adds nothing (the same as the current
    // one's, or weighing 0): one picture read fewer.
    {"Sky", "Sky", {"VS", "DomeClearOneHourPS", nullptr, nullptr}, &g_iSkyDomeClearOneHourEffect},
    {"Sky", "Sky", {"VS", "DomeDayOneHourPS", nullptr, nullptr}, &g_iSkyDomeDayOneHourEffect},
    // The mesh passes' effects for the textures without a detail map and an
    // environment picture: the same picture without the reads of those (the
    // software rasteriser reads behind a branch not taken too).
    {"mesh", "mesh", {"VS", "PSPlain", nullptr, nullptr}, &g_iMeshPlainEffect},
    {"mesh", "mesh", {"VS", "PSMachinePlain", nullptr, nullptr}, &g_iMeshMachinePlainEffect},
    {"mesh", "mesh", {"VST", "PSPlain", "HST", "DST"}, &g_iMeshTessPlainEffect},
    {"mesh", "mesh", {"VST", "TransparentPlainPS", "HST", "DST"}, &g_iMeshTessTransparentPlainEffect},
    {"meshTree", "mesh", {"TreeVS", "TreePlainPS", nullptr, nullptr}, &g_iTreePlainEffect},
    {"meshTransparent", "mesh", {"VS", "TransparentPlainPS", nullptr, nullptr}, &g_iMeshTransparentPlainEffect},
    {"meshTranslucent", "mesh", {"VS", "TranslucentPlainPS", nullptr, nullptr}, &g_iMeshTranslucentPlainEffect},
};

namespace {

constexpr const char* HARDWARE_ADVICE =
    " effect creation FAILED. \nMake sure you have proper video hardware, Windows 7/8 or better\n and latest "
    "drivers and DirectX installed!";

// The effects the game cannot run without: a failed load ends the program
// with the exit text "<what> effect creation FAILED. ...".
struct strRequiredEffect {
    const int32_t* index;
    const char* what;
};
constexpr strRequiredEffect REQUIRED_EFFECTS[] = {
    {&g_iLineEffect, "Line"},
    {&g_iMeshEffect, "Mesh"},
    {&g_iInstancedMeshEffect, "Instanced mesh"},
    {&g_iSkinMeshEffect, "Skinmesh"},
};

void CheckRequired(const int32_t* index)
{
    for (const strRequiredEffect& required : REQUIRED_EFFECTS)
        if (required.index == index && *index == -1) {
            char text[ENGINE_EXIT_TEXT];
            std::snprintf(text, sizeof(text), "%s%s", required.what, HARDWARE_ADVICE);
            Engine.Quit(text);
        }
}

} // namespace

void EEffectMgr::ResetEffectIndices()
{
    for (const strEffectListEntry& entry : g_EffectList)
        if (entry.index != &g_iLineEffect && entry.index != &g_iInstancedMeshEffect)
            *entry.index = -1;
}

void EEffectMgr::Init()
{
    Console.Print("EEffectMgr::Init");
    if (!m_pDevice)
        m_pDevice = g_pDevice;
    if (!m_pDevice) {
        Console.Print("EEffectMgr::Init: no device, no effects loaded");
        return;
    }
    for (const strEffectListEntry& entry : g_EffectList) {
        *entry.index = LoadEffect(entry.name, entry.file, entry.stages[EFFECT_VS], entry.stages[EFFECT_PS],
                                  entry.stages[EFFECT_HS], entry.stages[EFFECT_DS]);
        CheckRequired(entry.index);
        CreateLayouts(static_cast<int32_t>(&entry - g_EffectList));
    }
    CreateStates();
    CreateConstantBuffers();
    m_bMadeShared = true;
    Console.Print("exit EEffectMgr::Init");
}
