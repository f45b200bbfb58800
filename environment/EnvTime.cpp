// The time of day: the hour records of "scripts\pory.txt", the clock, and the
// live light and fog values interpolated between the current defined hour
// and the next one.
#include "environment/Env.h"

#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Debug.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "environment/LensFlare.h"
#include "farm/AnimalMgr.h"
#include "farm/FBMgr.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/Renderer.h"
#include "ui/Menu.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* PORY_FILE = "scripts\\pory.txt";
// Any value from MAX_PORY up would do, since ReadPory skips lines while its hour fails that test.
constexpr uint32_t NO_HOUR = 99;               // before the first "pora" line
constexpr uint32_t START_HOUR = 12;
constexpr uint32_t MORNING_HOUR = 6;            // the sleep ends and the daily steps run
// Lower limit for m_fPoraSpan, which Update divides by to get the blend.
constexpr float MIN_SPAN = 0.01f;
constexpr float SLEEP_FACTOR = 0.5f;            // game hours per real second per multiplier unit
constexpr float HOUR_FACTOR = 1.0f / 3600.0f;
constexpr float MENU_FACTOR = 1.0f / 36000.0f;  // ten times slower behind the menu
constexpr float REALISTIC_DESATURATION = 0.05f;
constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.0f;

// The float keys of an hour record and their fields.
struct strPoraKey {
    const char* key;
    // Byte offset inside strPora. It must belong to a float member, because FloatField casts the
    // address without a check.
    size_t offset;
};
// An entry here only gets a key read from the file. Interpolate and StoreLiveValuesInRecord name
// their fields themselves, so a new value needs lines there too.
constexpr strPoraKey kFloatKeys[] = {
    {"skylight_power", offsetof(strPora, m_fSkyLightPower)},
    {"skylight_pitch", offsetof(strPora, m_fSkyLightPitch)},
    {"skylight_rotation", offsetof(strPora, m_fSkyLightRotation)},
    {"fog_distance_coef", offsetof(strPora, m_fFogDistanceCoef)},
    {"fog_cone", offsetof(strPora, m_fFogCone)},
    {"fog_max_overlay", offsetof(strPora, m_fFogMaxOverlay)},
    {"fog_near", offsetof(strPora, m_fFogNear)},
    {"fog_far", offsetof(strPora, m_fFogFar)},
    {"desaturate", offsetof(strPora, m_fDesaturate)},
    {"sky_fog_height", offsetof(strPora, m_fSkyFogHeight)},
    {"sky_fog_coef", offsetof(strPora, m_fSkyFogCoef)},
    {"bloom_power", offsetof(strPora, m_fBloomPower)},
    {"bloom_cone", offsetof(strPora, m_fBloomCone)},
    {"sun_flare_multiplier", offsetof(strPora, m_fSunFlareMultiplier)},
    {"ao_power", offsetof(strPora, m_fAOPower)},
    {"tree_normal_adjustment", offsetof(strPora, m_fTreeNormalAdjustment)},
    {"HDR_Add", offsetof(strPora, m_fHDRAdd)},
};

float& FloatField(strPora& pora, size_t offset)
{
    return *reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(&pora) + offset);
}

// A colour value as the file gives it: below 0 is 0, above 1 a 0-255 value.
float ColourValue(const char* token)
{
    // Text that is not a number gives 0. Exactly 1 stays 1, full strength, while 128 becomes about
    // 0.502, so both notations can appear in the same file.
    const float v = static_cast<float>(std::atof(token));
    if (v < 0.0f)
        return 0.0f;
    return v > 1.0f ? v / 255.0f : v;
}

vm::Float3 ColourTokens(const char* line)
{
    return {ColourValue(GetToken(line, 1)), ColourValue(GetToken(line, 2)), ColourValue(GetToken(line, 3))};
}

void CopyText(char* out, const char* text)
{
    // Longer text is cut to fit and still terminated, so the target must hold PORA_TEXT_CHARS
    // characters.
    std::snprintf(out, PORA_TEXT_CHARS, "%s", text);
}

// The texture table's view of a sky texture; false (logged) when the table
// cannot give it.
bool LookUpSkyTexture(const char* file, plat::gpu::ShaderResourceView** view)
{
    const TextureSlot slot = Renderer.GetTexture(file, false);
    // Slot 0 and slots outside the table count as failure. The caller's view is then left as it
    // was, not set to null.
    const strTexture* entry = slot >= 1 && slot < MAX_TEXTURES ? Renderer.TextureOfSlot(slot) : nullptr;
    if (!entry) {
        char line[PORA_TEXT_CHARS + 32];
        std::snprintf(line, sizeof(line), "%s%s", "Env NIE stworzyl tekstury ", file);
        Console.Print(line);
        return false;
    }
    *view = entry->pView;
    return true;
}

// t is not limited here. Interpolate passes m_fPoraBlend, which Update keeps within 0 to 1.
float Lerp(float a, float b, float t) { return a + (b - a) * t; }


// A console value only when it changed (setting the ambient-occlusion power
// sends the kit its parameters again).
void SetTargetIfChanged(EConsoleTarget target, float value)
{
    if (ConsoleGetTarget(target) != value)
        ConsoleSetTarget(target, value);
}

// The clock at the start of an hour with that hour's record current (also
// when it is not defined), the blend started again.
void StartAtHour(EEnv& env, uint32_t hour)
{
    // m_dwNextPora is not touched and the span of 1 is provisional, so callers follow up with
    // FindNextDefinedHour. The frame count of 0 makes the next Update interpolate even while the
    // clock stands.
    env.m_dwCurrentPora = hour;
    env.m_fPora = static_cast<float>(hour);
    env.m_fPoraSpan = 1.0f;
    env.m_dwPoraFrames = 0;
    env.m_fPoraElapsed = 0.0f;
    env.m_fPoraBlend = 0.0f;
}

float PublishedValue(const char* name)
{
    const strConsoleVariable* variable = Console.FindVariable(name);
    return variable ? variable->value : 0.0f;
}

} // namespace

// Takes angles in degrees, turns each pair into a rotation without roll, and blends the two
// rotations on the sphere instead of blending the angles. The result is a unit vector: the rotated
// z axis, read from the third row of the matrix.
vm::Float3 SkyLightDirection(float pitch0, float rotation0, float pitch1, float rotation1, float t)
{
    const vm::Vector q0 =
        vm::QuaternionRotationRollPitchYaw(pitch0 * DEGREES_TO_RADIANS, rotation0 * DEGREES_TO_RADIANS, 0.0f);
    const vm::Vector q1 =
        vm::QuaternionRotationRollPitchYaw(pitch1 * DEGREES_TO_RADIANS, rotation1 * DEGREES_TO_RADIANS, 0.0f);
    const vm::Matrix m = vm::MatrixRotationQuaternion(vm::QuaternionNormalize(vm::QuaternionSlerp(q0, q1, t)));
    vm::Float3 forward;
    vm::StoreFloat3(forward, vm::Vector3Normalize(vm::Vector{m.r[2].x, m.r[2].y, m.r[2].z, 0.0f}));
    return forward;
}

// Works as a small state machine: a "pora" line selects a record and the lines after it fill that
// record. An hour that appears twice keeps its earlier values except where later lines replace
// them. Unknown keywords are skipped silently.
void EEnv::ReadPory(FILE* file)
{
    uint32_t hour = NO_HOUR;
    char line[SCRIPT_LINE_CHARS + 1];
    while (ReadNextScriptLine(line, file, SCRIPT_LINE_CHARS)) {
        if (IsKeyword(line, "pora")) {
            // An hour outside 0-23 makes every line up to the next "pora" be ignored.
            const long n = std::strtol(GetToken(line, 1), nullptr, 10);
            hour = n >= 0 && n < MAX_PORY ? static_cast<uint32_t>(n) : NO_HOUR;
            if (hour < MAX_PORY)
                m_Pory[hour].m_bDefined = 1;
            continue;
        }
        if (hour >= MAX_PORY)
            continue;
        strPora& pora = m_Pory[hour];
        if (IsKeyword(line, "texture")) {
            CopyText(pora.m_szTexture, GetToken(line, 1));
        } else if (IsKeyword(line, "lens_flare")) {
            CopyText(pora.m_szLensFlare, GetToken(line, 1));
        } else if (IsKeyword(line, "ambient")) {
            pora.m_vAmbient = ColourTokens(line);
        } else if (IsKeyword(line, "skylight")) {
            pora.m_vSkyLight = ColourTokens(line);
        } else if (IsKeyword(line, "fog")) {
            pora.m_vFog = ColourTokens(line);
        } else {
            for (const strPoraKey& k : kFloatKeys)
                if (IsKeyword(line, k.key)) {
                    FloatField(pora, k.offset) = static_cast<float>(std::atof(GetToken(line, 1)));
                    break;
                }
        }
    }
}

// Without the file the records stay as ClearHourRecords left them, none defined. Textures are
// looked up only after the whole file is read, so just the last name given for an hour counts.
void EEnv::LoadPory()
{
    FILE* file = plat::OpenFile(PORY_FILE, "rt");
    if (!file)
        return;
    ReadPory(file);
    std::fclose(file);
    for (strPora& pora : m_Pory)
        if (pora.m_szTexture[0])
            LookUpSkyTexture(pora.m_szTexture, &pora.m_pTexture);
}

void EEnv::LoadHourRecords()
{
    // The order matters: ReadPory writes only the fields it finds, so old values must go first,
    // and FindNextDefinedHour searches from the hour that StartAtHour sets, among records already
    // loaded.
    ClearHourRecords();
    LoadPory();
    StartAtHour(*this, START_HOUR);
    m_bPoryUpdate = 1;
    FindNextDefinedHour();
    // The sky's two cloud textures; one that cannot be had keeps the old value.
    const TextureSlot cloudy = Renderer.GetTexture("sky_cloudy.tga", false);
    if (const strTexture* entry = Renderer.TextureOfSlot(cloudy))
        m_pCloudTexture = entry->pView;
    const TextureSlot night = Renderer.GetTexture("sky_cloudy_night.tga", false);
    if (const strTexture* entry = Renderer.TextureOfSlot(night))
        m_pCloudNightTexture = entry->pView;
}

void EEnv::ClearHourRecords()
{
    for (strPora& pora : m_Pory)
        pora = strPora{};
}

// Searches forward from the current hour, wrapping at midnight, and counts the hours passed as the
// blend's length. With 22 current and 3 the next one defined, it steps through 23, 0, 1 and 2 and
// ends with a span of 5. If no other hour is defined, it comes back to the current hour with a
// span of 24, so the values blend with themselves.
void EEnv::FindNextDefinedHour()
{
    uint32_t next = (m_dwCurrentPora + 1) % MAX_PORY;
    float span = 1.0f;
    for (int steps = 0; !m_Pory[next].m_bDefined && steps < MAX_PORY - 1; ++steps) {
        next = (next + 1) % MAX_PORY;
        span += 1.0f;
    }
    m_dwNextPora = next;
    m_fPoraSpan = span;
    m_fPoraElapsed = 0.0f;
}

float EEnv::EffectiveTimeMultiplier() const
{
    // A multiplayer game runs its clock at 1.0 without touching the player's
    // own setting, which later single-player days and saves keep.
    return Multi.m_bMultiOn ? 1.0f : m_fPoraTimeMultiplier;
}

// Called by Update when the clock passes 24.0. Whatever lay beyond 24.0 is dropped, but
// m_fPoraElapsed is left alone, so a blend from 22 to 3 runs on across midnight.
void EEnv::NewDay()
{
    EDebug::PrintMemoryAllocations();
    ++m_dwDayOfYear;
    m_fPora = 0.0f;
    // The month is kept from before UpdateMonth so that OnNewMonth runs only on a real change.
    const uint32_t month = m_dwMonth;
    UpdateMonth();
    if (m_dwMonth != month)
        OnNewMonth();
    AdvanceWeatherForecast();
}

// Runs once per Update in which the whole hour differs, with the hour landed on. Hours jumped over
// within one long step get no call of their own.
void EEnv::OnHourChanged(uint32_t hour, bool wasAsleep)
{
    char line[64];
    std::snprintf(line, sizeof(line), "Dzien #%i, godzina %i", static_cast<int>(m_dwDayOfYear),
                  static_cast<int>(hour));
    Console.Print(line);
    // The hour 24.0 itself (before it rolls over) has no record.
    if (hour < MAX_PORY)
        LensFlare::Load(m_Pory[hour].m_szLensFlare);
    if (hour != MORNING_HOUR)
        return;
    // The player's sleep flag is cleared just below, so the caller passes the state it read before
    // the step.
    if (wasAsleep)
        Multi.SendServerInfoToAll();
    // The clock ends the sleep here and nowhere else in Update, which is why a sleeping step must
    // not jump over this hour.
    Player.m_bSleeping = 0;
    CAnimalMgr::HandleNowyDzien(1);
    g_FBMgr.ProcessFruitDaily();
    PlantMgr.m_bRefreshOrchards = 1;
}

// Moves the clock, switches the current record when a defined hour is reached, then derives the
// blend and the live values from it. With m_bPoryUpdate off, no force and nobody asleep, the clock
// stands and the live values are written back to the record instead.
void EEnv::Update(uint8_t force)
{
    if (m_fPoraTimeMultiplier < 0.0f)
        m_fPoraTimeMultiplier = 0.0f;

    const bool asleep = Player.m_bSleeping != 0;
    if (m_bPoryUpdate || force || asleep) {
        const uint32_t before = static_cast<uint32_t>(m_fPora);
        const float factor = asleep ? SLEEP_FACTOR : (Menu.m_bOn ? MENU_FACTOR : HOUR_FACTOR);
        // With a multiplier of 60 and the menu closed, a frame of 0.02 seconds adds 0.02 * 60 /
        // 3600, about 0.00033 hours, so a game hour lasts one real minute.
        float step = Engine.m_FrameTime * EffectiveTimeMultiplier() * factor;
        // Asleep, a step that would pass 6:00 from before it ends there, so
        // the morning's steps run and the sleep ends however long the frame.
        if (asleep && m_fPora < static_cast<float>(MORNING_HOUR) && m_fPora + step > MORNING_HOUR)
            step = static_cast<float>(MORNING_HOUR) - m_fPora;
        m_fPora += step;
        m_fPoraElapsed += step;
        if (m_fPora > 24.0f)
            NewDay();
        const uint32_t now = static_cast<uint32_t>(m_fPora);
        if (now != before)
            OnHourChanged(now, asleep);
        // At an undefined hour the old pair of records stays in use and the blend simply goes on.
        // FindNextDefinedHour also resets the elapsed time, so the new blend starts from 0.
        if (now != m_dwCurrentPora && now < MAX_PORY && m_Pory[now].m_bDefined) {
            m_dwCurrentPora = now;
            m_dwPoraFrames = 0;
            FindNextDefinedHour();
        }
    }

    m_fPoraSpan = std::max(m_fPoraSpan, MIN_SPAN);
    // If a long step jumps over the next defined hour, the blend holds at 1, that hour's values,
    // until the clock enters a defined hour.
    m_fPoraElapsed = std::clamp(m_fPoraElapsed, 0.0f, m_fPoraSpan);
    m_fPoraBlend = m_fPoraElapsed / m_fPoraSpan;

    // Frame 0 interpolates even with the clock stopped. This must come before the write-back
    // below, or a newly chosen record would be overwritten with the values of the previous one.
    if (m_bPoryUpdate || m_dwPoraFrames == 0 || force)
        Interpolate();
    ++m_dwPoraFrames;
    // While the clock stands, interpolation is skipped after the first frame, so changes made to
    // the live values survive and end up in the current record.
    if (!m_bPoryUpdate && !force)
        StoreLiveValuesInRecord();
    UpdateAmbientSound();
}

void EEnv::Interpolate()
{
    // The modulus keeps the index inside the table even if SetHour was given too large an hour.
    const strPora& c = m_Pory[m_dwCurrentPora % MAX_PORY];
    const strPora& n = m_Pory[m_dwNextPora % MAX_PORY];
    const float t = m_fPoraBlend;

    m_vAmbient = Lerp(c.m_vAmbient, n.m_vAmbient, t);
    m_vSkyLightColor = Lerp(c.m_vSkyLight, n.m_vSkyLight, t);
    m_fSkyLightPower = Lerp(c.m_fSkyLightPower, n.m_fSkyLightPower, t);

    // The rotation turns forward through 360 (350 towards 370, not back to 10).
    const float r0 = c.m_fSkyLightRotation;
    float r1 = n.m_fSkyLightRotation;
    if (r0 > r1)
        r1 += 360.0f;
    // The result may exceed 360: from 350 to 10 at a blend of 0.75 it is 365.
    const float rotation = Lerp(r0, r1, t);
    const float pitch = Lerp(c.m_fSkyLightPitch, n.m_fSkyLightPitch, t);
    Console.SetValue("SkyLightPitch", pitch, 0);
    Console.SetValue("SkyLightRotation", rotation, 0);
    SetTargetIfChanged(EConsoleTarget::AOPower, Lerp(c.m_fAOPower, n.m_fAOPower, t));
    SetTargetIfChanged(EConsoleTarget::TreeNormalAdjustment,
                       Lerp(c.m_fTreeNormalAdjustment, n.m_fTreeNormalAdjustment, t));
    m_vSkyLightDir =
        SkyLightDirection(c.m_fSkyLightPitch, c.m_fSkyLightRotation, n.m_fSkyLightPitch, n.m_fSkyLightRotation, t);

    m_vFogColor = Lerp(c.m_vFog, n.m_vFog, t);
    m_fFogMax = std::clamp(Lerp(c.m_fFogMaxOverlay, n.m_fFogMaxOverlay, t), 0.0f, 1.0f);
    const float previousFar = m_fFogFar;
    // Near is held 1 below the far value of the previous call, and far is then kept at least 1
    // beyond near. With a previous far of 200, a near of 300 becomes 199 in this call and can
    // reach 300 in the next one, once far has grown to 500.
    m_fFogNear = std::min(std::max(Lerp(c.m_fFogNear, n.m_fFogNear, t), 0.0f), previousFar - 1.0f);
    m_fFogFar = std::max(std::max(Lerp(c.m_fFogFar, n.m_fFogFar, t), 1.0f), m_fFogNear + 1.0f);
    m_fFogCone = std::max(Lerp(c.m_fFogCone, n.m_fFogCone, t), 0.0f);
    m_fFogDistanceCoef = Lerp(c.m_fFogDistanceCoef, n.m_fFogDistanceCoef, t);
    ConsoleSetTarget(EConsoleTarget::Desaturacja,
                     g_Settings.RealisticRender ? REALISTIC_DESATURATION
                                                : Lerp(c.m_fDesaturate, n.m_fDesaturate, t));
    ConsoleSetTarget(EConsoleTarget::SunFlareMultiplier,
                     Lerp(c.m_fSunFlareMultiplier, n.m_fSunFlareMultiplier, t));
    m_fHDRAdd = 0.0f;   // the records' HDR_Add values are not applied
    m_fBloomPower = Lerp(c.m_fBloomPower, n.m_fBloomPower, t);
    m_fBloomCone = Lerp(c.m_fBloomCone, n.m_fBloomCone, t);
    m_fSkyFogHeight = Lerp(c.m_fSkyFogHeight, n.m_fSkyFogHeight, t);
    m_fSkyFogCoef = Lerp(c.m_fSkyFogCoef, n.m_fSkyFogCoef, t);
}

// Copies back only part of the record: bloom, ambient occlusion, tree normals, sun flare and the
// texture names keep what they had.
void EEnv::StoreLiveValuesInRecord()
{
    strPora& c = m_Pory[m_dwCurrentPora % MAX_PORY];
    c.m_vAmbient = m_vAmbient;
    c.m_vSkyLight = m_vSkyLightColor;
    c.m_fSkyLightPower = m_fSkyLightPower;
    // Interpolate publishes the two angles as console variables and keeps no member for them, so
    // they are read back from there.
    c.m_fSkyLightRotation = PublishedValue("SkyLightRotation");
    c.m_fSkyLightPitch = PublishedValue("SkyLightPitch");
    c.m_vFog = m_vFogColor;
    c.m_fDesaturate = ConsoleGetTarget(EConsoleTarget::Desaturacja);
    c.m_fFogMaxOverlay = m_fFogMax;
    c.m_fFogNear = m_fFogNear;
    c.m_fFogFar = m_fFogFar;
    c.m_fFogCone = m_fFogCone;
    c.m_fFogDistanceCoef = m_fFogDistanceCoef;
    c.m_fSkyFogHeight = m_fSkyFogHeight;
    c.m_fSkyFogCoef = m_fSkyFogCoef;
    c.m_fHDRAdd = m_fHDRAdd;
}

// The jump itself does not count as a change of hour in Update, so the lens flare is loaded here,
// and jumping to 6 does not run the morning's steps.
void EEnv::SetHour(uint32_t hour)
{
    StartAtHour(*this, hour);
    // Every caller passes 0-23; a larger hour has no record to read.
    if (hour < MAX_PORY)
        LensFlare::Load(m_Pory[hour].m_szLensFlare);
    FindNextDefinedHour();
    Console.SetValue("PoraActive", m_Pory[m_dwCurrentPora % MAX_PORY].m_bDefined ? 1.0f : 0.0f, 0);
    // Forced, so the values are interpolated at once and the write-back to the record is skipped,
    // even with the clock stopped.
    Update(1);
    if (Console.m_bOpen)
        Console.Close();
}

void EEnv::SetSkyTexture(const char* name)
{
    if (!name || !name[0])
        return;
    struct strSkyName {
        const char* name;
        const char* file;
    };
    static constexpr strSkyName kSkies[] = {
        {"cloudy", "sky_cloudy.tga"}, {"evening", "sky_evening.tga"}, {"morning", "sky_morning.tga"},
        {"night", "sky_night.tga"},   {"noon", "sky_noon.tga"},       {"storm", "sky_storm.tga"},
        {"zachodzace", "zachodzace.tga"},
    };
    for (const strSkyName& sky : kSkies) {
        if (StrCmpNoCase(name, sky.name) != 0)
            continue;
        // This is the record in use, which can belong to an earlier hour than the clock shows if
        // the present hour is not defined.
        strPora& pora = m_Pory[m_dwCurrentPora % MAX_PORY];
        CopyText(pora.m_szTexture, sky.file);
        LookUpSkyTexture(pora.m_szTexture, &pora.m_pTexture);
        return;
    }
    Console.Print("Unknown sky texture!");
}
