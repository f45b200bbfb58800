// The environment: time of day, calendar, weather, sky, light and fog.
//
// Stand-in until the environment is built (environment and world effects):
// time does not pass and the weather does not change; only the value the
// engine clears every frame is kept. The environment subsystem replaces this
// unit.
#pragma once

#include "core/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>

namespace plat::gpu { class Context; }

class EEnv {
public:
    EEnv();
    virtual ~EEnv();
    EEnv(const EEnv&) = delete;
    EEnv& operator=(const EEnv&) = delete;

    // The time of day of a frame; the engine passes 0.
    void Update(int mode);
    void UpdateWeather();
    // The sky around the camera on the context's current target; with
    // `reflection` set (the water's reflection) without its translucent subsets.
    void RenderSky(plat::gpu::Context* context, uint8_t reflection);

    // The fog colour (0xRRGGBB) into the fog console values and the
    // background colour.
    void SetFogColor(uint32_t colour);
    // Deletes the previous sky mesh object and makes one from the file
    // ("Failed adding sky mesh " and the file when it cannot).
    void SetSkyMesh(const char* file);
    // World leave: the hour records 0-23 (24 of the 25) are cleared.
    void ClearHourRecords();
    // World entry: the environment's set-up for the new world.
    void OnEnterWorld();
    // The environment (time, calendar, weather) section of a saved game (stand-in: moves no bytes until the
    // environment subsystem adds its section); false when it cannot be read.
    bool Save(FILE* file);
    bool Load(FILE* file);

    // The calendar: jumps to the first day of the next month / to a day of
    // the year (stand-ins: the calendar does not exist yet; the requests are
    // counted).
    void NextMonth();
    void SetDay(int dayOfYear);
    int32_t m_MonthsAdvanced = 0;
    int32_t m_LastDaySet = -1;
    // The wind switch (saved with the environment; quests calm the wind).
    uint8_t m_bWind = 1;

    // Cleared by the engine every frame and by the wind randomiser; saved
    // with the environment.
    float m_fWindValue = 0.0f;

    // Start values the world file writes and the renderer reads each frame
    // (the time-of-day update recomputes them once the environment exists).
    // Colours, fog limits, strengths, the rain amount and the hour are
    // console values (ConsoleTargets.h: FogR.., FogNear, FogFar, FogMax,
    // FogCone, AmbientR.., SkyLightR.., SkyLightPower, BloomPower,
    // BloomCone, HDRAdd, Rain, Hour).
    vm::Float3 m_vSkyLightDir{0.4f, -0.8f, 0.45f};   // unit; from the sun into the scene
    vm::Float3 m_vLensFlareDir{0.0f, 0.0f, 1.0f};    // unit
    uint8_t m_bSkyLight = 1;
    float m_fFogDistanceCoef = 0.0f;
    int32_t m_BackgroundColour = 0;
    HOBJECT m_hSkyObject = nullptr;
    // The sky object's identity (`Pesel`): the handle is deleted only while
    // its slot still holds that object, not another one made in it since.
    uint32_t m_SkyObjectPesel[3] = {};
};

extern EEnv& Env;

// The object's colour (red, green, blue), then its matrices are rebuilt;
// nothing for a null object.
void SetObjectDiffuse(const vm::Float3* colour, HOBJECT object);
