// GPU timer queries for measuring the passes of a frame: a fixed bank of
// timer slots, each timed from Begin to End on the GPU's own clock (a
// timestamp query at each end, so slots may nest). Read waits for the GPU to
// finish the timed work and gives milliseconds per slot. The GL form needs a
// current context with timer queries; otherwise (and on request) the null
// form times nothing and reads 0. Nothing is issued until Begin is called, so
// a frame that times nothing costs nothing. Main thread only.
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
    // Queries issued since creation (two per timed slot).
    virtual uint64_t QueriesIssued() const = 0;
    // False for the null form.
    virtual bool Measures() const = 0;
};

// The GL form when the current context has timer queries, else the null form.
std::unique_ptr<GpuTimers> CreateGpuTimers();
std::unique_ptr<GpuTimers> CreateNullGpuTimers();

} // namespace plat::gpu
