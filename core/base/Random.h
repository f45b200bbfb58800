// The game's one random-number generator: the classic 15-bit linear
// congruential generator (state = state * 214013 + 2531011, result bits
// 16..30 of the state), so sequences from a seed are the same on every
// machine. Safe to call from any thread (the state is one atomic value).
#pragma once

#include <cstdint>

constexpr int GAME_RAND_MAX = 0x7FFF;

// Starts the sequence at a seed. Ignored while a fixed seed is in force.
void GameSrand(uint32_t seed);
// The next value, 0..GAME_RAND_MAX.
int GameRand();
// The same generator on a state of the caller's own: advances it and gives
// its next value, 0..GAME_RAND_MAX.
int GameRandFrom(uint32_t* state);

// For tests and automation ("--seed N"): starts the sequence at the seed and
// keeps it there, ignoring the game's own GameSrand calls (from the clock and
// the time of day) until ReleaseFixedRandomSeed.
void FixRandomSeed(uint32_t seed);
void ReleaseFixedRandomSeed();
bool RandomSeedFixed();
