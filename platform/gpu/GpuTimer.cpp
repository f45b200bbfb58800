/*
 * Offers three interchangeable ways to time slots, and factories that choose one from the loaded
 * GL functions and the renderer. In both measuring forms Begin arms a slot and End completes it,
 * so an End without a Begin is ignored. Read reports milliseconds and then resets the whole bank,
 * so slots at or past count lose their times unread. The factories fall back from the finish form
 * to queries to the null form.
 */
#include "platform/gpu/GpuTimer.h"

#include "platform/gpu/GlFunctions.h"
#include "platform/gpu/GpuObjects.h"

#include <chrono>

namespace plat::gpu {

namespace {

class CNullGpuTimers final : public GpuTimers {
public:
    void Begin(int) override {}
    void End(int) override {}
    void Read(double* ms, int count) override
    {
        for (int i = 0; i < count; ++i)
            ms[i] = 0.0;
    }
    uint64_t QueriesIssued() const override { return 0; }
    bool Measures() const override { return false; }
};

class CGlGpuTimers final : public GpuTimers {
public:
    // Slot s owns two neighbouring queries, 2s for its begin and 2s + 1 for its end: slot 3 uses 6
    // and 7. CreateQueryGpuTimers checks the entry points before constructing this.
    CGlGpuTimers() { gl::CreateQueries(GL_TIMESTAMP, 2 * GPU_TIMER_SLOTS, m_Queries); }
    ~CGlGpuTimers() override
    {
        if (gl::DeleteQueries)
            gl::DeleteQueries(2 * GPU_TIMER_SLOTS, m_Queries);
    }
    CGlGpuTimers(const CGlGpuTimers&) = delete;
    CGlGpuTimers& operator=(const CGlGpuTimers&) = delete;

    void Begin(int slot) override
    {
        if (slot < 0 || slot >= GPU_TIMER_SLOTS)
            return;
        gl::QueryCounter(m_Queries[2 * slot], GL_TIMESTAMP);
        m_State[slot] = BEGUN;
        ++m_Issued;
    }
    void End(int slot) override
    {
        if (slot < 0 || slot >= GPU_TIMER_SLOTS || m_State[slot] != BEGUN)
            return;
        gl::QueryCounter(m_Queries[2 * slot + 1], GL_TIMESTAMP);
        m_State[slot] = ENDED;
        ++m_Issued;
    }
    void Read(double* ms, int count) override
    {
        for (int i = 0; i < count; ++i) {
            ms[i] = 0.0;
            // A slot begun but not ended is skipped, because its end query holds no stamp from
            // this round.
            if (i >= GPU_TIMER_SLOTS || m_State[i] != ENDED)
                continue;
            GLuint64 begin = 0, end = 0;
            gl::GetQueryObjectui64v(m_Queries[2 * i], GL_QUERY_RESULT, &begin);
            gl::GetQueryObjectui64v(m_Queries[2 * i + 1], GL_QUERY_RESULT, &end);
            // Timestamps are unsigned nanoseconds, so without this test a reversed pair would wrap
            // to a huge time; a difference of 2,500,000 gives 2.5 ms.
            if (end > begin)
                ms[i] = static_cast<double>(end - begin) * 1e-6;
        }
        for (uint8_t& state : m_State)
            state = FREE;
    }
    uint64_t QueriesIssued() const override { return m_Issued; }
    bool Measures() const override { return true; }

private:
    enum : uint8_t { FREE, BEGUN, ENDED };
    GLuint m_Queries[2 * GPU_TIMER_SLOTS] = {};
    uint8_t m_State[GPU_TIMER_SLOTS] = {};
    uint64_t m_Issued = 0;
};

// The software rasteriser's form: the work queued so far finished at each end.
class CFinishGpuTimers final : public GpuTimers {
public:
    void Begin(int slot) override
    {
        if (slot < 0 || slot >= GPU_TIMER_SLOTS)
            return;
        m_Begin[slot] = FinishedNow();
        m_bBegun[slot] = true;
        // Drops the time of an earlier pair, so a slot begun again but not ended reads 0.
        m_Ms[slot] = 0.0;
    }
    void End(int slot) override
    {
        if (slot < 0 || slot >= GPU_TIMER_SLOTS || !m_bBegun[slot])
            return;
        // FinishedNow returns seconds: a difference of 0.004 becomes 4 ms.
        m_Ms[slot] = (FinishedNow() - m_Begin[slot]) * 1e3;
        m_bBegun[slot] = false;
    }
    void Read(double* ms, int count) override
    {
        for (int i = 0; i < count; ++i)
            ms[i] = i < GPU_TIMER_SLOTS ? m_Ms[i] : 0.0;
        for (int i = 0; i < GPU_TIMER_SLOTS; ++i) {
            m_Ms[i] = 0.0;
            m_bBegun[i] = false;
        }
    }
    uint64_t QueriesIssued() const override { return m_Issued; }
    bool Measures() const override { return true; }

private:
    double FinishedNow()
    {
        // The wait must precede the clock read, or work still queued would fall outside the slot.
        gl::Finish();
        ++m_Issued;
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    double m_Begin[GPU_TIMER_SLOTS] = {};
    double m_Ms[GPU_TIMER_SLOTS] = {};
    bool m_bBegun[GPU_TIMER_SLOTS] = {};
    uint64_t m_Issued = 0;
};

} // namespace

std::unique_ptr<GpuTimers> CreateGpuTimers()
{
    // FunctionsLoaded is tested first because IsSoftwareRenderer calls GL and keeps its first
    // answer for the process.
    if (gl::FunctionsLoaded() && gl::Finish && IsSoftwareRenderer())
        return std::make_unique<CFinishGpuTimers>();
    return CreateQueryGpuTimers();
}

std::unique_ptr<GpuTimers> CreateQueryGpuTimers()
{
    if (gl::FunctionsLoaded() && gl::CreateQueries && gl::DeleteQueries && gl::QueryCounter &&
        gl::GetQueryObjectui64v) {
        return std::make_unique<CGlGpuTimers>();
    }
    return CreateNullGpuTimers();
}

std::unique_ptr<GpuTimers> CreateNullGpuTimers()
{
    return std::make_unique<CNullGpuTimers>();
}

} // namespace plat::gpu
