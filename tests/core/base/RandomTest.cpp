// The game's random generator: the classic 15-bit sequence from a seed, the
// fixed seed of tests and automation, and sharing between threads.
#include "core/base/MathUtil.h"
#include "core/base/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

class GameRandom : public ::testing::Test {
protected:
    void TearDown() override { ReleaseFixedRandomSeed(); }
};

TEST_F(GameRandom, SequencesFromKnownSeeds)
{
    // state = state * 214013 + 2531011 (mod 2^32); value = bits 16..30.
    const struct {
        uint32_t seed;
        int values[5];
    } cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238, 2437, 8855}},
        {12345, {7584, 19164, 25795, 22125, 5828}},
        {0xFFFFFFFFu, {35, 29739, 3374, 11141, 31308}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.seed);
        GameSrand(tc.seed);
        for (int expected : tc.values)
            EXPECT_EQ(GameRand(), expected);
    }
}

TEST_F(GameRandom, FixedSeedOverridesTheGamesSeeding)
{
    FixRandomSeed(1);
    EXPECT_TRUE(RandomSeedFixed());
    GameSrand(777);   // the game's own seeding from the clock is ignored
    EXPECT_EQ(GameRand(), 41);
    FixRandomSeed(1);  // fixing again restarts the sequence
    EXPECT_EQ(GameRand(), 41);

    ReleaseFixedRandomSeed();
    EXPECT_FALSE(RandomSeedFixed());
    GameSrand(0);
    EXPECT_EQ(GameRand(), 38);
}

TEST_F(GameRandom, RandomFloatUsesTheGenerator)
{
    GameSrand(1);
    EXPECT_FLOAT_EQ(RandomFloat(1.0f), 41.0f / 32768.0f);
    EXPECT_FLOAT_EQ(RandomFloat(2.0f), 18467.0f / 32768.0f * 2.0f);
    EXPECT_EQ(RandomFloat(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(RandomFloat(-4.0f), 6334.0f / 32768.0f * -4.0f);
}

TEST_F(GameRandom, ThreadsShareOneSequence)
{
    // Calls from several threads take successive steps of the one sequence:
    // together they give exactly the values a single thread would have.
    constexpr int kThreads = 4;
    constexpr int kPerThread = 5000;
    GameSrand(99);
    std::vector<int> expected;
    for (int i = 0; i < kThreads * kPerThread; ++i)
        expected.push_back(GameRand());

    GameSrand(99);
    std::vector<std::vector<int>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&got, t] {
            for (int i = 0; i < kPerThread; ++i)
                got[t].push_back(GameRand());
        });
    }
    for (std::thread& th : threads)
        th.join();
    std::vector<int> all;
    for (const auto& part : got)
        all.insert(all.end(), part.begin(), part.end());
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

} // namespace
