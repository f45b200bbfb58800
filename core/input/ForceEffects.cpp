/*
 * Turns the lines of an effect file into effect descriptions and hands them to a callback one at a
 * time. The parser takes the kind from the line and checks ten numbers, the last four against
 * ranges that depend on that kind. The enumeration passes over lines without a kind and ends at
 * the first bad line or when the callback returns false.
 */
#include "core/input/ForceEffects.h"

#include "core/base/ScriptLine.h"
#include "platform/input/Joystick.h"
#include "platform/os/Os.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

using plat::ForceEffectKind;

constexpr int FF_FIELDS = 10;   // the numbers after the kind

struct strKindName {
    const char* name;
    ForceEffectKind kind;
};

constexpr strKindName KIND_NAMES[] = {
    {"constant", ForceEffectKind::Constant},     {"ramp", ForceEffectKind::Ramp},
    {"sine", ForceEffectKind::Sine},             {"triangle", ForceEffectKind::Triangle},
    {"sawtoothup", ForceEffectKind::SawtoothUp}, {"sawtoothdown", ForceEffectKind::SawtoothDown},
    {"spring", ForceEffectKind::Spring},         {"damper", ForceEffectKind::Damper},
    {"inertia", ForceEffectKind::Inertia},       {"friction", ForceEffectKind::Friction},
};

// Both ends are allowed values.
struct strRange {
    int32_t lo, hi;
};

constexpr strRange VALUE = {-plat::FORCE_MAX_VALUE, plat::FORCE_MAX_VALUE};
constexpr strRange LEVEL = {0, plat::FORCE_MAX_GAIN};
constexpr strRange TIME = {0, plat::FORCE_MAX_TIME_MS};
constexpr strRange PHASE = {0, plat::FORCE_MAX_PHASE};

// The ranges of v1 ... v4 by kind.
const strRange* ValueRanges(ForceEffectKind kind)
{
    // These tables are static because the caller keeps a pointer to the one returned. The kind
    // decides the meaning: a second value of 20,000 is a valid period for a sine but too large for
    // a ramp.
    static constexpr strRange PLAIN[4] = {VALUE, VALUE, VALUE, VALUE};
    static constexpr strRange PERIODIC[4] = {VALUE, TIME, VALUE, PHASE};
    static constexpr strRange CONDITION[4] = {VALUE, LEVEL, LEVEL, VALUE};
    switch (kind) {
    case ForceEffectKind::Sine:
    case ForceEffectKind::Triangle:
    case ForceEffectKind::SawtoothUp:
    case ForceEffectKind::SawtoothDown:
        return PERIODIC;
    case ForceEffectKind::Spring:
    case ForceEffectKind::Damper:
    case ForceEffectKind::Inertia:
    case ForceEffectKind::Friction:
        return CONDITION;
    default:
        return PLAIN;
    }
}

// A whole decimal number within the range.
bool ReadNumber(const char* token, strRange range, int32_t* out)
{
    // strtoll turns an empty token into 0 without an error, so a missing number would pass
    // wherever 0 is in range.
    if (!token[0])
        return false;
    // strtoll sets errno on overflow but never clears it, so an older error would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    // The wide type lets a number beyond 32 bits be compared before it is narrowed. For "12.5" the
    // conversion stops at the point, and the rest of the token refuses it.
    const long long v = std::strtoll(token, &end, 10);
    if (errno != 0 || *end != 0 || v < range.lo || v > range.hi)
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

} // namespace

EFfLine ParseForceEffectLine(const char* line, plat::ForceEffectDesc* out)
{
    const strKindName* found = nullptr;
    for (const strKindName& k : KIND_NAMES)
        if (IsKeyword(line, k.name))
            found = &k;
    if (!found)
        return EFfLine::Skip;

    // Filled locally, so the caller's description stays unchanged when a later number is bad.
    plat::ForceEffectDesc d;
    d.kind = found->kind;
    const strRange* values = ValueRanges(d.kind);
    // The duration: -1 (endless) or any length.
    const strRange FIELD_RANGES[FF_FIELDS] = {{plat::FORCE_EFFECT_ENDLESS, INT32_MAX}, LEVEL, LEVEL, TIME, LEVEL, TIME,
                                              values[0], values[1], values[2], values[3]};
    // Same order as FIELD_RANGES and as the numbers in the line; the three must change together.
    // Token 0 is the kind, so field i comes from token i + 1.
    int32_t* fields[FF_FIELDS] = {&d.durationMs,  &d.gain,      &d.attackLevel, &d.attackMs,
                                  &d.fadeLevel,   &d.fadeMs,    &d.values[0],   &d.values[1],
                                  &d.values[2],   &d.values[3]};
    for (int i = 0; i < FF_FIELDS; ++i)
        if (!ReadNumber(GetToken(line, i + 1), FIELD_RANGES[i], fields[i]))
            return EFfLine::Bad;
    *out = d;
    return EFfLine::Effect;
}

int EnumForceEffects(FILE* file, FfEffectCallback callback)
{
    int handed = 0;
    char line[SCRIPT_LINE_CHARS + 1];
    while (!std::feof(file) && !std::ferror(file)) {
        ReadScriptLine(line, file, SCRIPT_LINE_CHARS);
        TrimTrailingBlanks(line);
        plat::ForceEffectDesc effect;
        const EFfLine kind = ParseForceEffectLine(line, &effect);
        if (kind == EFfLine::Skip)
            continue;
        if (kind == EFfLine::Bad)
            break;
        // Counted before the call, so an effect the callback refuses is included: two accepted and
        // a third refused return 3.
        ++handed;
        if (!callback(effect))
            break;
    }
    return handed;
}

int EnumForceEffectsInFile(const char* fileName, FfEffectCallback callback)
{
    FILE* file = plat::OpenFile(fileName, "rt");
    if (!file)
        return 0;
    const int handed = EnumForceEffects(file, callback);
    std::fclose(file);
    return handed;
}
