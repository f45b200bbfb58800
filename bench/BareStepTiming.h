// Times a frame of the game's physics against the bare Bullet step of the
// same world, in turn within one benchmark so that both see the same load on
// the machine; the benchmark's time is one of each.
#pragma once

#include "core/engine/Engine.h"
#include "physics/Physics.h"

#include <benchmark/benchmark.h>

#include <chrono>

// frame() runs one game frame of `step` seconds; the averages in
// microseconds go to *frameUs and *bareUs and into the benchmark's counters.
template <typename Frame>
void TimeAgainstBareStep(benchmark::State& state, float step, Frame frame, double* frameUs, double* bareUs)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration framed{}, bare{};
    int64_t rounds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        Engine.m_FrameTime = step;
        frame();
        const Clock::time_point between = Clock::now();
        Physics.StepWorld(step);
        bare += Clock::now() - between;
        framed += between - start;
        ++rounds;
    }
    if (rounds == 0)
        return;
    *frameUs = std::chrono::duration<double, std::micro>(framed).count() / static_cast<double>(rounds);
    *bareUs = std::chrono::duration<double, std::micro>(bare).count() / static_cast<double>(rounds);
    state.counters["update_us"] = *frameUs;
    state.counters["bare_step_us"] = *bareUs;
    if (*bareUs > 0.0)
        state.counters["ratio"] = *frameUs / *bareUs;
}
