// GPU timers for measuring the passes of a frame: a fixed bank of timer
// slots, each timed from Begin to End (slots may nest). On a GPU each end is
// a timestamp query on the GPU's own clock, and Read waits for the results.
// A software rasteriser stamps a query when it bins the command, not when it
// draws it, so there each end waits for the work queued so far (glFinish)
// and reads the monotonic clock: exact per pass, at the price of the
// rasteriser's overlap between passes while timing. The GL forms need a
// current context; without timer queries the null form times nothing and
// reads 0. Nothing is issued until Begin is called, so a frame that times
// nothing costs nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace plat::gpu {

constexpr int GPU_TIMER_SLOTS = 32;

class GpuTimers {
public:
    virtual ~GpuTimers() = default;
    // Slots outside 0..GPU_TIMER_SLOTS-1 do nothing. A Begin without an End
    // (or the other way round) leaves the slot untimed for this round.
    virtual void Begin(int slot) = 0;
    virtual void End(int slot) = 0;
    // ms[i] := the time of slot i begun and ended since the last Read, 0 for
    // a slot not timed; then every slot is free again. Waits for the GPU.
    virtual void Read(double* ms, int count) = 0;
    // Queries or waits issued since creation (two per timed slot).
    virtual uint64_t QueriesIssued() const = 0;
    // False for the null form.
    virtual bool Measures() const = 0;
};

// The form for the current context: the waiting form on a software
// rasteriser, else the query form when it has timer queries, else null.
std::unique_ptr<GpuTimers> CreateGpuTimers();
// The query form whatever the renderer (null without timer queries).
std::unique_ptr<GpuTimers> CreateQueryGpuTimers();
std::unique_ptr<GpuTimers> CreateNullGpuTimers();

} // namespace plat::gpu
