/*
 * Holds one shared atomic state that GameRand advances and the seeding calls overwrite, while a
 * separate flag decides whether GameSrand may still do so.
 */
#include "core/base/Random.h"

#include <atomic>

namespace {
std::atomic<uint32_t> g_RandState{1};   // the generator's state before any seed is 1
std::atomic<bool> g_RandSeedFixed{false};

constexpr uint32_t Step(uint32_t state)
{
    // Unsigned wrap-around supplies the modulus 2^32: state 1 becomes 2745024, from which GameRand
    // returns 41.
    return state * 214013u + 2531011u;
}
} // namespace

void GameSrand(uint32_t seed)
{
    if (g_RandSeedFixed.load(std::memory_order_relaxed))
        return;
    g_RandState.store(seed, std::memory_order_relaxed);
}

int GameRand()
{
    uint32_t state = g_RandState.load(std::memory_order_relaxed);
    uint32_t next = Step(state);
    // A failed exchange reloads state with the value now stored, so next must be recomputed from
    // it.
    while (!g_RandState.compare_exchange_weak(state, next, std::memory_order_relaxed))
        next = Step(state);
    return static_cast<int>((next >> 16) & 0x7FFFu);
}

int GameRandFrom(uint32_t* state)
{
    *state = Step(*state);
    return static_cast<int>((*state >> 16) & 0x7FFFu);
}

void FixRandomSeed(uint32_t seed)
{
    g_RandSeedFixed.store(true, std::memory_order_relaxed);
    g_RandState.store(seed, std::memory_order_relaxed);
}

void ReleaseFixedRandomSeed()
{
    g_RandSeedFixed.store(false, std::memory_order_relaxed);
}

bool RandomSeedFixed()
{
    return g_RandSeedFixed.load(std::memory_order_relaxed);
}
