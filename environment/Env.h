// The environment of the world: the clock and its hour records read from
// "scripts\pory.txt", the live light and fog values derived from them every
// frame, the calendar, the weather with its rain forecast and wind, the sky's
// fields, and the environment's section of a saved game.
//
// One instance for the whole process (Env). Main thread only.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>

namespace plat::gpu {
class Context;
struct Buffer;
struct ShaderResourceView;
} // namespace plat::gpu

constexpr int MAX_PORY = 24;                 // hour records, one per hour 0-23
constexpr int PORA_TEXT_CHARS = 256;
constexpr int MONTHS_IN_YEAR = 6;
constexpr uint32_t DAYS_IN_YEAR = 183;
constexpr uint32_t ENV_SAVE_BYTES = 185;     // the environment's saved-game section

// One hour record of "scripts\pory.txt". A key the file does not give for an
// hour is 0 for that hour.
struct strPora {
    uint8_t m_bDefined;                      // "pora"
    char m_szTexture[PORA_TEXT_CHARS];       // "texture": sky texture file
    char m_szLensFlare[PORA_TEXT_CHARS];     // "lens_flare": lens-flare script
    plat::gpu::ShaderResourceView* m_pTexture;  // the sky texture's view, null when none
    vm::Float3 m_vAmbient;                   // "ambient", 0..1
    vm::Float3 m_vSkyLight;                  // "skylight", 0..1
    float m_fSkyLightPower;                  // "skylight_power"
    float m_fSkyLightPitch;                  // "skylight_pitch", degrees
    float m_fSkyLightRotation;               // "skylight_rotation", degrees
    vm::Float3 m_vFog;                       // "fog", 0..1
    float m_fFogDistanceCoef;                // "fog_distance_coef"
    float m_fFogCone;                        // "fog_cone"
    float m_fFogMaxOverlay;                  // "fog_max_overlay"
    float m_fFogNear;                        // "fog_near"
    float m_fFogFar;                         // "fog_far"
    float m_fDesaturate;                     // "desaturate"
    float m_fSkyFogHeight;                   // "sky_fog_height"
    float m_fSkyFogCoef;                     // "sky_fog_coef"
    float m_fBloomPower;                     // "bloom_power"
    float m_fBloomCone;                      // "bloom_cone"
    float m_fSunFlareMultiplier;             // "sun_flare_multiplier"
    float m_fAOPower;                        // "ao_power"
    float m_fTreeNormalAdjustment;           // "tree_normal_adjustment"
    float m_fHDRAdd;                         // "HDR_Add"
};

// The environment's saved-game section as read, before it is taken.
struct strEnvSection {
    vm::Float3 vAmbient, vFogColor;
    float fSkyLightPower;
    vm::Float3 vSkyLightColor, vSkyLightDir, vLensFlareDir;
    uint8_t bWind;
    double dRainFade;
    uint32_t dwDayOfYear, dwDayInMonth, dwMonth, dwYear, dwNextPora, dwCurrentPora, dwPoraFrames;
    float fWindSpeed[2];
    float fFogMax, fRain, fRainTarget, fRainPrev;
    float fPora, fPoraElapsed, fPoraBlend, fPoraSpan, fPoraTimeMultiplier;
    float fSkyFogCoef, fSkyFogHeight, fWindReserved;
    int32_t iAmbientKind;
    vm::Float3 vWindDir[2];
};

class EEnv {
public:
    EEnv();
    virtual ~EEnv();
    EEnv(const EEnv&) = delete;
    EEnv& operator=(const EEnv&) = delete;

    // The live light, fog, clock and rain values back to their start values
    // (construction; tests).
    void SetLiveDefaults();

    // ---- Time of day ----
    // The clock and the interpolation of a frame; the engine passes 0,
    // SetHour 1.
    void Update(uint8_t force);
    // World entry: wind, hour records, forecast, sky buffers.
    void OnEnterWorld();
    // The 24 records cleared, the hour records of "scripts\pory.txt" read, the
    // clock at 12:00 with record 12 current, the two cloud textures loaded.
    void LoadHourRecords();
    // The reader of "scripts\pory.txt"; a missing file leaves every record empty.
    void LoadPory();
    // The reader on an open file (LoadPory's body; tests and fuzzing).
    void ReadPory(FILE* file);
    // The next defined hour after the current one and the span to it.
    void FindNextDefinedHour();
    // World leave: the 24 hour records are cleared.
    void ClearHourRecords();
    // Jumps to the hour (0-23) of the same day.
    void SetHour(uint32_t hour);
    // The console's "poratexture": a short name selects the current hour's
    // sky texture.
    void SetSkyTexture(const char* name);
    // The live fog colour (0..1 each), published as "FogR", "FogG", "FogB".
    void SetFogColor(float r, float g, float b);
    // Steps of Update: the clock's multiplier (1.0 while a multiplayer game
    // runs, the player's own otherwise), the day's roll-over at 24:00, a new
    // truncated hour (with the 6:00 steps), the interpolation, and the live
    // values written back into the current record while "PoryUpdate" is off.
    float EffectiveTimeMultiplier() const;
    void NewDay();
    void OnHourChanged(uint32_t hour, bool wasAsleep);
    void Interpolate();
    void StoreLiveValuesInRecord();

    // ---- Calendar ----
    void UpdateMonth();
    void OnNewMonth();
    void NextMonth();
    void SetDay(uint32_t day);
    static const char* GetMonthName(uint32_t month);
    void DeleteObjectsAwayFromHome();

    // ---- Weather ----
    // World entry: the three forecast days drawn, the first one dry, the rain
    // off and fading towards a light drizzle.
    void StartWeather();
    void AdvanceWeatherForecast();
    void UpdateWeather();
    void UpdateAmbientSound();
    void RandomizeWind();

    // ---- Sky ----
    // Deletes the previous sky mesh object and makes one from the file
    // ("Failed adding sky mesh " and the file when it cannot).
    void SetSkyMesh(const char* file);
    // The sky around the camera on the context's current target; with
    // `reflection` set (the water's reflection) without its translucent subsets.
    void RenderSky(plat::gpu::Context* context, uint8_t reflection);
    // World entry: the sky's two constant buffers (an earlier world's are
    // released first; "FAILED  to create EEnv RenderParams PS buffer!" and
    // "... VS buffer!" when they cannot be made).
    void CreateSkyBuffers();
    // The device's release: the two constant buffers go with it (a device
    // made later gets new ones at the next world entry).
    void ReleaseSkyBuffers();
    // World leave: the sky mesh object deleted (only while its slot still
    // holds it), the two cloud textures forgotten.
    void ReleaseSky();

    // ---- Saved game ----
    // The 185-byte section; false on a failed write, a short read or a
    // refused section (the values then stay as they were).
    bool Save(FILE* file);
    bool Load(FILE* file);
    strEnvSection SavedSection() const;
    void ApplySection(const strEnvSection& section);

    // ---- Hour records ----
    strPora m_Pory[MAX_PORY];

    // ---- Time of day: live state ----
    float m_fPora = 0.0f;                    // hour of day 0..24 ("Pora"); 12 once the records are read
    uint32_t m_dwCurrentPora = 0;            // index of the current hour record
    uint32_t m_dwNextPora = 0;               // index of the next defined hour record
    float m_fPoraSpan = 1.0f;                // hours from the current record to the next one
    float m_fPoraElapsed = 0.0f;             // game hours since the current record became current
    float m_fPoraBlend = 0.0f;               // elapsed / span
    uint32_t m_dwPoraFrames = 0;             // interpolation passes since then
    uint8_t m_bPoryUpdate = 1;               // clock and interpolation on ("PoryUpdate")
    float m_fPoraTimeMultiplier = 6.0f;      // game hours per real hour ("PoraTimeMultiplier")
    vm::Float3 m_vAmbient{0.0f, 0.0f, 0.0f};
    vm::Float3 m_vSkyLightColor{0.0f, 0.0f, 0.0f};
    float m_fSkyLightPower = 1.0f;           // "SkyLightPower"
    vm::Float3 m_vSkyLightDir{-1.0f, -0.5f, 0.5f};   // the sky light's (sun's) direction
    uint8_t m_bSkyLightUse = 1;              // sky-light shadows on (world key "sky_light_use")
    vm::Float3 m_vFogColor{0.0f, 0.0f, 0.0f};
    float m_fFogMax = 0.8f;                  // "FogMax"
    float m_fFogNear = 10.0f;                // "FogNear"
    float m_fFogFar = 1000.0f;               // "FogFar"
    float m_fFogCone = 1.0f;                 // "FogCone"
    float m_fSkyFogHeight = 1.0f;            // "SkyFogHeight"
    float m_fSkyFogCoef = 0.8f;              // "SkyFogCoef"
    float m_fHDRAdd = 0.0f;                  // "HDRAdd"
    float m_fBloomPower = 0.0f;              // "BloomPower"
    float m_fBloomCone = 0.0f;               // "BloomCone"
    vm::Float3 m_vLensFlareDir{-1.0f, -0.5f, 0.5f};  // world key "lens_flare_direction"; kept and saved
    // The renderer's fog distance coefficient (world key "fog0", the
    // interpolation) and the world's background colour ("background_color").
    float m_fFogDistanceCoef = 0.0f;
    int32_t m_BackgroundColour = 0;

    // ---- Calendar ----
    static constexpr uint32_t m_dwMonthLength[MONTHS_IN_YEAR] = {30, 31, 30, 31, 31, 30};
    static constexpr uint32_t m_dwMonthStart[MONTHS_IN_YEAR] = {0, 30, 61, 91, 122, 153};
    static constexpr uint32_t m_dwDaysInYear = DAYS_IN_YEAR;
    uint32_t m_dwDayOfYear = 0;              // 0..182 ("Day" shows it plus one)
    uint32_t m_dwDayInMonth = 0;
    uint32_t m_dwMonth = 0;                  // 0..5; season = month / 2
    uint32_t m_dwYear = 0;                   // years completed

    // ---- Weather ----
    float m_fRain = 0.0f;                    // rain amount 0..1 ("Pogoda")
    float m_fRainTarget = 0.0f;              // amount the rain fades to
    float m_fRainPrev = 0.0f;                // amount the rain fades from
    double m_dRainFade = 0.0;                // fade progress; a fade lasts until it passes 1
    int32_t m_iAmbientKind = -1;             // ambient loop playing: 0 day, 1 night, 2 light rain, 3 heavy rain
    vm::Float3 m_vWindDir[2] = {};           // two unit wind directions, y = 0
    float m_fWindSpeed[2] = {};              // 0.1 .. 1.0
    uint8_t m_bWind = 0;                     // set at world entry; "wind_calm" / "wind_normal"
    float m_fWindReserved = 0.0f;            // always 0 (the engine clears it every frame)

    // ---- Sky ----
    HOBJECT m_hSkyMesh = nullptr;            // the sky mesh object, null until the world file names one
    // The sky object's identity (`Pesel`): the handle is deleted only while
    // its slot still holds that object, not another one made in it since.
    uint32_t m_SkyObjectPesel[3] = {};
    plat::gpu::ShaderResourceView* m_pCloudTexture = nullptr;       // "sky_cloudy.tga"
    plat::gpu::ShaderResourceView* m_pCloudNightTexture = nullptr;  // "sky_cloudy_night.tga"
    plat::gpu::Buffer* m_pRenderParamsVS = nullptr;   // 64 bytes, vertex register 0
    plat::gpu::Buffer* m_pRenderParamsPS = nullptr;   // 80 bytes, pixel register 1
    float m_SkyVSData[16] = {};
    float m_SkyPSData[20] = {};
};

extern EEnv& Env;

// The unit sky-light direction between two hours' pitch and rotation
// (degrees) at weight t: both orientations (pitch about x, then yaw about y)
// interpolated spherically, and the forward axis of the result.
vm::Float3 SkyLightDirection(float pitch0, float rotation0, float pitch1, float rotation1, float t);
// One day of the rain forecast: 0 (dry) with probability 0.7, 1 with 0.1,
// otherwise a uniform amount.
float DrawForecastDay();
// The ambient loop's kind for an hour and a rain amount (0 day, 1 night,
// 2 light rain, 3 heavy rain).
int32_t AmbientKind(float hour, float rain);
// The saved-game section as bytes and back; the reason a read section is
// refused, or null when it can be taken.
void EncodeEnvSection(const strEnvSection& section, uint8_t out[ENV_SAVE_BYTES]);
void DecodeEnvSection(const uint8_t in[ENV_SAVE_BYTES], strEnvSection* section);
const char* RefusedEnvSection(const strEnvSection& section);

// The object's colour (red, green, blue), then its matrices are rebuilt;
// nothing for a null object.
void SetObjectDiffuse(const vm::Float3* colour, HOBJECT object);
