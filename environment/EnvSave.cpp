// The environment's section of a saved game: 185 bytes, little-endian, the
// live light and fog values, the clock, the calendar and the weather.
#include "environment/Env.h"

#include "core/base/LittleEndian.h"
#include "core/base/SaveStream.h"
#include "core/console/Console.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Takes exactly 12 bytes, x then y then z, so the next field starts at p + 12.
void PutVector(uint8_t* p, const vm::Float3& v)
{
    PutFloat(p, v.x);
    PutFloat(p + 4, v.y);
    PutFloat(p + 8, v.z);
}

vm::Float3 GetVector(const uint8_t* p) { return {GetFloat(p), GetFloat(p + 4), GetFloat(p + 8)}; }

// The low 32 bits go first and the high 32 bits four bytes later, which keeps all eight bytes
// little-endian. For 1.0 the low word is 0 and the high word is 0x3FF00000.
void PutDouble(uint8_t* p, double v)
{
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    PutU32(p, static_cast<uint32_t>(bits));
    PutU32(p + 4, static_cast<uint32_t>(bits >> 32));
}

double GetDouble(const uint8_t* p)
{
    // The high word is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
    // undefined in C++. The shift binds tighter than the or, so the two halves are joined last.
    return std::bit_cast<double>(static_cast<uint64_t>(GetU32(p)) | static_cast<uint64_t>(GetU32(p + 4)) << 32);
}

bool Finite(const vm::Float3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

// The fields are packed at fixed offsets with no padding. The single wind byte at 64 puts the
// fields after it at unaligned offsets, so the struct can't simply be copied as a block. Each
// offset is the previous one plus the size of the field before it, and DecodeEnvSection has to use
// the same table; moving a field changes the layout of existing saves.
void EncodeEnvSection(const strEnvSection& s, uint8_t out[ENV_SAVE_BYTES])
{
    PutVector(out + 0, s.vAmbient);
    PutVector(out + 12, s.vFogColor);
    PutFloat(out + 24, s.fSkyLightPower);
    PutVector(out + 28, s.vSkyLightColor);
    PutVector(out + 40, s.vSkyLightDir);
    PutVector(out + 52, s.vLensFlareDir);
    out[64] = s.bWind;
    // Eight bytes, so the calendar begins at 65 + 8 = 73.
    PutDouble(out + 65, s.dRainFade);
    PutU32(out + 73, s.dwDayOfYear);
    PutU32(out + 77, s.dwDayInMonth);
    PutU32(out + 81, s.dwMonth);
    PutU32(out + 85, s.dwYear);
    PutU32(out + 89, s.dwNextPora);
    PutU32(out + 93, s.dwCurrentPora);
    PutU32(out + 97, s.dwPoraFrames);
    PutFloat(out + 101, s.fWindSpeed[0]);
    // The fog maximum sits between the two wind speeds in the file, unlike in the struct, where
    // the speeds are adjacent.
    PutFloat(out + 105, s.fFogMax);
    PutFloat(out + 109, s.fWindSpeed[1]);
    PutFloat(out + 113, s.fRain);
    PutFloat(out + 117, s.fRainTarget);
    PutFloat(out + 121, s.fRainPrev);
    PutFloat(out + 125, s.fPora);
    PutFloat(out + 129, s.fPoraElapsed);
    PutFloat(out + 133, s.fPoraBlend);
    PutFloat(out + 137, s.fPoraSpan);
    PutFloat(out + 141, s.fPoraTimeMultiplier);
    PutFloat(out + 145, s.fSkyFogCoef);
    PutFloat(out + 149, s.fSkyFogHeight);
    PutFloat(out + 153, s.fWindReserved);
    PutI32(out + 157, s.iAmbientKind);
    PutVector(out + 161, s.vWindDir[0]);
    // The last field ends at 173 + 12 = 185, which is ENV_SAVE_BYTES.
    PutVector(out + 173, s.vWindDir[1]);
}

// Only turns bytes into values and checks nothing: out-of-range indices and NaN come through as
// they are. Pass the result to RefusedEnvSection before applying it.
void DecodeEnvSection(const uint8_t in[ENV_SAVE_BYTES], strEnvSection* s)
{
    s->vAmbient = GetVector(in + 0);
    s->vFogColor = GetVector(in + 12);
    s->fSkyLightPower = GetFloat(in + 24);
    s->vSkyLightColor = GetVector(in + 28);
    s->vSkyLightDir = GetVector(in + 40);
    s->vLensFlareDir = GetVector(in + 52);
    s->bWind = in[64];
    s->dRainFade = GetDouble(in + 65);
    s->dwDayOfYear = GetU32(in + 73);
    s->dwDayInMonth = GetU32(in + 77);
    s->dwMonth = GetU32(in + 81);
    s->dwYear = GetU32(in + 85);
    s->dwNextPora = GetU32(in + 89);
    s->dwCurrentPora = GetU32(in + 93);
    s->dwPoraFrames = GetU32(in + 97);
    s->fWindSpeed[0] = GetFloat(in + 101);
    s->fFogMax = GetFloat(in + 105);
    s->fWindSpeed[1] = GetFloat(in + 109);
    s->fRain = GetFloat(in + 113);
    s->fRainTarget = GetFloat(in + 117);
    s->fRainPrev = GetFloat(in + 121);
    s->fPora = GetFloat(in + 125);
    s->fPoraElapsed = GetFloat(in + 129);
    s->fPoraBlend = GetFloat(in + 133);
    s->fPoraSpan = GetFloat(in + 137);
    s->fPoraTimeMultiplier = GetFloat(in + 141);
    s->fSkyFogCoef = GetFloat(in + 145);
    s->fSkyFogHeight = GetFloat(in + 149);
    s->fWindReserved = GetFloat(in + 153);
    s->iAmbientKind = GetI32(in + 157);
    s->vWindDir[0] = GetVector(in + 161);
    s->vWindDir[1] = GetVector(in + 173);
}

// Returns the reason for the first check that fails, as a string literal the caller need not free.
// The order matters, because a later check uses the month as an index.
const char* RefusedEnvSection(const strEnvSection& s)
{
    // The indices are unsigned, so a negative number written into these bytes reads as a huge one
    // and is refused too.
    if (s.dwCurrentPora >= MAX_PORY || s.dwNextPora >= MAX_PORY)
        return "hour index";
    if (s.dwMonth >= MONTHS_IN_YEAR)
        return "month";
    if (s.dwDayOfYear >= DAYS_IN_YEAR)
        return "day of year";
    // Must follow the month check, since the month indexes the length table. Days count from 0:
    // month 1 has 31 days, so 30 passes and 31 is refused.
    if (s.dwDayInMonth >= EEnv::m_dwMonthLength[s.dwMonth])
        return "day in month";
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // Exactly 24.0 is accepted.
    if (!(s.fPora >= 0.0f && s.fPora <= 24.0f))
        return "hour";
    // The hour is left out because the range test above already rules out NaN and infinity for it.
    const float floats[] = {s.fSkyLightPower, s.fWindSpeed[0], s.fWindSpeed[1], s.fFogMax, s.fRain,
                            s.fRainTarget, s.fRainPrev, s.fPoraElapsed, s.fPoraBlend, s.fPoraSpan,
                            s.fPoraTimeMultiplier, s.fSkyFogCoef, s.fSkyFogHeight, s.fWindReserved};
    for (float f : floats)
        if (!std::isfinite(f))
            return "value";
    if (!std::isfinite(s.dRainFade) || !Finite(s.vAmbient) || !Finite(s.vFogColor) || !Finite(s.vSkyLightColor) ||
        !Finite(s.vSkyLightDir) || !Finite(s.vLensFlareDir) || !Finite(s.vWindDir[0]) || !Finite(s.vWindDir[1]))
        return "value";
    return nullptr;
}

// Takes a snapshot of the live values that go into a save. The hour records, the fog's near, far
// and cone values, the HDR and bloom values and the sky-light switch are not part of it, so a load
// leaves those as they are. A new saved field needs a line here, in ApplySection, in both codecs
// and in the section size.
strEnvSection EEnv::SavedSection() const
{
    strEnvSection s{};
    s.vAmbient = m_vAmbient;
    s.vFogColor = m_vFogColor;
    s.fSkyLightPower = m_fSkyLightPower;
    s.vSkyLightColor = m_vSkyLightColor;
    s.vSkyLightDir = m_vSkyLightDir;
    s.vLensFlareDir = m_vLensFlareDir;
    s.bWind = m_bWind;
    s.dRainFade = m_dRainFade;
    s.dwDayOfYear = m_dwDayOfYear;
    s.dwDayInMonth = m_dwDayInMonth;
    s.dwMonth = m_dwMonth;
    s.dwYear = m_dwYear;
    s.dwNextPora = m_dwNextPora;
    s.dwCurrentPora = m_dwCurrentPora;
    s.dwPoraFrames = m_dwPoraFrames;
    s.fWindSpeed[0] = m_fWindSpeed[0];
    s.fWindSpeed[1] = m_fWindSpeed[1];
    s.fFogMax = m_fFogMax;
    s.fRain = m_fRain;
    s.fRainTarget = m_fRainTarget;
    s.fRainPrev = m_fRainPrev;
    s.fPora = m_fPora;
    s.fPoraElapsed = m_fPoraElapsed;
    s.fPoraBlend = m_fPoraBlend;
    s.fPoraSpan = m_fPoraSpan;
    s.fPoraTimeMultiplier = m_fPoraTimeMultiplier;
    s.fSkyFogCoef = m_fSkyFogCoef;
    s.fSkyFogHeight = m_fSkyFogHeight;
    s.fWindReserved = m_fWindReserved;
    s.iAmbientKind = m_iAmbientKind;
    s.vWindDir[0] = m_vWindDir[0];
    s.vWindDir[1] = m_vWindDir[1];
    return s;
}

// Plain assignments without any checks, so the section must have passed RefusedEnvSection first.
// The current and next hour are taken as indices; the records they point to are not reloaded here.
void EEnv::ApplySection(const strEnvSection& s)
{
    m_vAmbient = s.vAmbient;
    m_vFogColor = s.vFogColor;
    m_fSkyLightPower = s.fSkyLightPower;
    m_vSkyLightColor = s.vSkyLightColor;
    m_vSkyLightDir = s.vSkyLightDir;
    m_vLensFlareDir = s.vLensFlareDir;
    m_bWind = s.bWind;
    m_dRainFade = s.dRainFade;
    m_dwDayOfYear = s.dwDayOfYear;
    m_dwDayInMonth = s.dwDayInMonth;
    m_dwMonth = s.dwMonth;
    m_dwYear = s.dwYear;
    m_dwNextPora = s.dwNextPora;
    m_dwCurrentPora = s.dwCurrentPora;
    m_dwPoraFrames = s.dwPoraFrames;
    m_fWindSpeed[0] = s.fWindSpeed[0];
    m_fWindSpeed[1] = s.fWindSpeed[1];
    m_fFogMax = s.fFogMax;
    m_fRain = s.fRain;
    m_fRainTarget = s.fRainTarget;
    m_fRainPrev = s.fRainPrev;
    m_fPora = s.fPora;
    m_fPoraElapsed = s.fPoraElapsed;
    m_fPoraBlend = s.fPoraBlend;
    m_fPoraSpan = s.fPoraSpan;
    m_fPoraTimeMultiplier = s.fPoraTimeMultiplier;
    m_fSkyFogCoef = s.fSkyFogCoef;
    m_fSkyFogHeight = s.fSkyFogHeight;
    m_fWindReserved = s.fWindReserved;
    m_iAmbientKind = s.iAmbientKind;
    m_vWindDir[0] = s.vWindDir[0];
    m_vWindDir[1] = s.vWindDir[1];
}

bool EEnv::Save(FILE* file)
{
    // No file counts as success: nothing is written and the caller carries on.
    if (!file)
        return true;
    uint8_t bytes[ENV_SAVE_BYTES];
    EncodeEnvSection(SavedSection(), bytes);
    return WriteBytes(file, bytes, sizeof(bytes));
}

bool EEnv::Load(FILE* file)
{
    // As in Save, no file is a success, and the live values stay untouched.
    if (!file)
        return true;
    uint8_t bytes[ENV_SAVE_BYTES];
    if (!ReadBytes(bytes, file, sizeof(bytes)))
        return false;
    // Decoding goes into a local copy, so a refused section never leaves the environment half
    // loaded.
    strEnvSection s{};
    DecodeEnvSection(bytes, &s);
    // A section whose indices would go outside the hour, month or day tables,
    // or with a value that is not a number, is refused; the values stay.
    if (const char* what = RefusedEnvSection(s)) {
        // Room enough: the fixed text is 33 characters and the longest reason, "day in month",
        // adds 12.
        char line[96];
        std::snprintf(line, sizeof(line), "Environment section refused: bad %s", what);
        Console.Print(line);
        return false;
    }
    ApplySection(s);
    return true;
}
