// OpenAL for the sound layer's own files.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

namespace plat {

// Logs a pending OpenAL error with the call site; true when there was none.
bool CheckAl(const char* where);
// A game vector (left-handed) as OpenAL's (right-handed): z negated.
void ToAl(const float* game, float* al);

} // namespace plat
