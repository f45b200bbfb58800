// The world-wide keywords of a world file: fog, far plane, ambient and sky
// light, lens flare, sky mesh, terrain layers and a few render coefficients.
// They write start values; the environment's time-of-day update recomputes
// most of them once it runs.
#include "core/base/CNumber.h"
#include "core/base/MathUtil.h"
#include "core/base/Orientation.h"
#include "core/base/ScriptLine.h"
#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Settings.h"
#include "environment/Env.h"
#include "environment/Terrain.h"
#include "render/Renderer.h"
#include "render/frame/Camera.h"
#include "world/WorldReadState.h"

#include <algorithm>

namespace {

// Serves as both the buffer's size and the copy's limit, so the two can't drift apart.
constexpr int SOUND_BANK_LIMIT = 260;

// Colours stand in the file as signed integers. The cast keeps the bits, so -1 becomes 0xFFFFFFFF
// and -16777216 becomes 0xFF000000.
uint32_t WordColour(EWorldMgr& mgr, const char* line, int n)
{
    return static_cast<uint32_t>(WorldWordInt(mgr, line, n));
}

vm::Float3 Colour(uint32_t colour)
{
    vm::Float3 rgb;
    ColorToVector3(&rgb, colour);
    return rgb;
}

// A direction line: pitch w1 and rotation (yaw) w2, in degrees, go to the
// two console values; the result is the forward axis of those angles, roll 0.
vm::Float3 ReadDirection(EWorldMgr& mgr, const char* line, const char* rotationValue, const char* pitchValue)
{
    // The line gives pitch first, while SetOrientationEuler takes yaw first, so the two change
    // places below. "45 90" means pitch 45 and yaw 90, passed on as about 1.571 and 0.785 radians.
    const float pitch = WorldWordFloat(mgr, line, 1);
    const float rotation = WorldWordFloat(mgr, line, 2);
    // The console values stay in degrees as written; only the orientation gets radians.
    Console.SetValue(rotationValue, rotation, 0);
    Console.SetValue(pitchValue, pitch, 0);
    strOrientation orientation;
    SetOrientationEuler(&orientation, rotation * DEGREES_TO_RADIANS, pitch * DEGREES_TO_RADIANS, 0.0f);
    return orientation.vForward;
}

} // namespace

// IsWorldKeyword is given the manager and not the line, so the line passed in must be the one the
// manager is currently reading. Each keyword handled here also closes the open section.
void ReadWorldLookKeywords(EWorldMgr& mgr, strWorldReadState& state, const char* line)
{
    if (IsWorldKeyword(mgr, "fog0")) {
        state.bSectionOpen = false;
        const vm::Float3 fog = Colour(WordColour(mgr, line, 1));
        Env.SetFogColor(fog.x, fog.y, fog.z);
        Env.m_fFogDistanceCoef = WorldWordFloat(mgr, line, 2);
        // Kept within 0 to 1, so 1.7 in the file is stored as 1.0. The distance coefficient before
        // it is taken as read.
        Env.m_fFogMax = std::clamp(WorldWordFloat(mgr, line, 3), 0.0f, 1.0f);
    }
    if (IsWorldKeyword(mgr, "farz")) {
        state.bSectionOpen = false;
        // The projection matrix depends on the far plane, so it is rebuilt after the new distance
        // is set.
        SetFarZ(WorldRestFloat(mgr, line));
        UpdateProjectionMatrix();
    }
    if (IsWorldKeyword(mgr, "global_ambient_light")) {
        state.bSectionOpen = false;
        Env.m_vAmbient = Colour(static_cast<uint32_t>(WorldRestInt(mgr, line)));
    }
}

// Only background_color closes the open section here; the other keywords leave that state alone.
void ReadWorldSkyKeywords(EWorldMgr& mgr, strWorldReadState& state, const char* line)
{
    if (IsWorldKeyword(mgr, "background_color")) {
        state.bSectionOpen = false;
        // Stored as the packed integer, not unpacked into a vector like the ambient and sky light
        // colours.
        Env.m_BackgroundColour = WorldRestInt(mgr, line);
    }
    if (IsWorldKeyword(mgr, "lensflare_script")) {
        // Recognised and ignored.
    }
    if (IsWorldKeyword(mgr, "lens_flare_direction"))
        Env.m_vLensFlareDir = ReadDirection(mgr, line, "LensFlareRotation", "LensFlarePitch");
    if (IsWorldKeyword(mgr, "sounds_world_bank")) {
        // Read and not used.
        char bank[SOUND_BANK_LIMIT];
        safe_string_copy(mgr.GetWord(line, 1), "sounds_world_bank", SOUND_BANK_LIMIT, bank);
    }
    if (IsWorldKeyword(mgr, "sun_object_params"))
        ConsoleSetTarget(EConsoleTarget::SunObjectMultiplier, static_cast<float>(CStrToDouble(GetToken(line, 1))));
    if (IsWorldKeyword(mgr, "sky_light_use"))
        Env.m_bSkyLightUse = WorldWordInt(mgr, line, 1) != 0 ? 1 : 0;
    if (IsWorldKeyword(mgr, "sky_light_direction"))
        Env.m_vSkyLightDir = ReadDirection(mgr, line, "SkyLightRotation", "SkyLightPitch");
    if (IsWorldKeyword(mgr, "sky_light_color"))
        Env.m_vSkyLightColor = Colour(WordColour(mgr, line, 1));
    if (IsWorldKeyword(mgr, "sky_light_power"))
        Env.m_fSkyLightPower = WorldWordFloat(mgr, line, 1);
    if (IsWorldKeyword(mgr, "sky_mesh"))
        Env.SetSkyMesh(mgr.GetValue(line));
    if (IsWorldKeyword(mgr, "sky_light_projector")) {
        // Read and not used.
    }
    if (IsWorldKeyword(mgr, "skinmesh_skylight_coef"))
        g_Settings.SkinmeshLightCoef = WorldWordFloat(mgr, line, 1);
    if (IsWorldKeyword(mgr, "skinmesh_ambient_coef"))
        g_Settings.SkinmeshAmbientCoef = WorldWordFloat(mgr, line, 1);
    // The keyword must stay spelled like this: it is compared with the text of the world file.
    if (IsWorldKeyword(mgr, "Dasaturation"))
        ConsoleSetTarget(EConsoleTarget::Desaturacja, WorldWordFloat(mgr, line, 1));
}

void ReadWorldTerrainKeyword(EWorldMgr& mgr, const char* line)
{
    if (!IsWorldKeyword(mgr, "WorldTerrain"))
        return;
    // Both the renderer and the terrain get the name before the layers are loaded.
    // LoadTerrainLayers takes no argument, so it has to run after the name is set.
    const char* name = mgr.GetValue(line);
    Renderer.SetTerrainName(name);
    Terrain.SetName(name);
    Renderer.LoadTerrainLayers();
}
