// Times two pieces of work in turn within one benchmark, so that both see the
// same load on the machine; the benchmark's time is one of each. Above all a
// frame of the game's physics against the bare Bullet step of the same world.
#pragma once

#include "core/engine/Engine.h"
#include "physics/Physics.h"

#include <benchmark/benchmark.h>

#include <chrono>

// first() then second() once an iteration; the averages in microseconds go
// to *firstUs and *secondUs. False when the loop ran no iteration.
template <typename First, typename Second>
bool TimeInTurn(benchmark::State& state, First first, Second second, double* firstUs, double* secondUs)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration a{}, b{};
    int64_t rounds = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        first();
        const Clock::time_point between = Clock::now();
        second();
        b += Clock::now() - between;
        a += between - start;
        ++rounds;
    }
    if (rounds == 0)
        return false;
    *firstUs = std::chrono::duration<double, std::micro>(a).count() / static_cast<double>(rounds);
    *secondUs = std::chrono::duration<double, std::micro>(b).count() / static_cast<double>(rounds);
    return true;
}

// frame() runs one game frame of `step` seconds; the averages in
// microseconds go to *frameUs and *bareUs and into the benchmark's counters.
template <typename Frame>
void TimeAgainstBareStep(benchmark::State& state, float step, Frame frame, double* frameUs, double* bareUs)
{
    const auto framed = [&] {
        Engine.m_FrameTime = step;
        frame();
    };
    if (!TimeInTurn(state, framed, [step] { Physics.StepWorld(step); }, frameUs, bareUs))
        return;
    state.counters["update_us"] = *frameUs;
    state.counters["bare_step_us"] = *bareUs;
    if (*bareUs > 0.0)
        state.counters["ratio"] = *frameUs / *bareUs;
}
