// The force-feedback effect files ("effects\ff\*.ffe"): our own text format,
// one effect a line in the script-line grammar:
//
//   kind ms gain attack-level attack-ms fade-level fade-ms v1 v2 v3 v4
//
// kind: constant, ramp, sine, triangle, sawtoothup, sawtoothdown, spring,
// damper, inertia or friction (any case); ms: the duration, -1 endless; gain
// and the envelope levels 0-10,000; the envelope times 0-65,535 ms; the four
// values as plat::ForceEffectDesc gives them per kind (magnitudes and
// coefficients within +-10,000, saturation and dead band 0-10,000, period
// 0-65,535 ms, phase 0-35,999). Lines whose first word is not a kind (empty
// lines, comments) are skipped; a line of a kind that cannot be read (a
// value missing, not a whole number or out of its range) ends the file, as
// an effect the device cannot play would.
#pragma once

#include <cstdio>

namespace plat { struct ForceEffectDesc; }

enum class EFfLine { Skip, Effect, Bad };

EFfLine ParseForceEffectLine(const char* line, plat::ForceEffectDesc* out);

// Called for each effect in file order; false stops the enumeration.
using FfEffectCallback = bool (*)(const plat::ForceEffectDesc& effect);

// Enumerates the effects of an open file; returns how many were handed over.
int EnumForceEffects(FILE* file, FfEffectCallback callback);
// The same for a game file; a missing file has no effects.
int EnumForceEffectsInFile(const char* fileName, FfEffectCallback callback);
