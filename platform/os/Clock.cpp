// The monotonic nanosecond counter, the tick and seconds read from it, the
// local calendar time and sleeping.

#include "platform/os/Os.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace plat {

namespace {

// While a source is null, the system clock is used. The release store in the setters pairs with
// the acquire load in the readers, so a thread that sees a new source also sees what was written
// before it was set.
std::atomic<CounterSource> g_counterSource{nullptr};
std::atomic<LocalTimeSource> g_localTimeSource{nullptr};

int64_t MonotonicNow()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened first so that the product is computed in 64 bits.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

int64_t CounterNow()
{
    const CounterSource source = g_counterSource.load(std::memory_order_acquire);
    return source ? source() : MonotonicNow();
}

uint64_t TickMs()
{
    // Division drops the fraction: 1,999,999 ns is still tick 1.
    return static_cast<uint64_t>(CounterNow() / 1000000);
}

double Seconds()
{
    return static_cast<double>(CounterNow()) / static_cast<double>(CounterFrequency());
}

void SetCounterSource(CounterSource source)
{
    g_counterSource.store(source, std::memory_order_release);
}

void SetLocalTimeSource(LocalTimeSource source)
{
    g_localTimeSource.store(source, std::memory_order_release);
}

LocalTime GetLocalTime()
{
    if (const LocalTimeSource source = g_localTimeSource.load(std::memory_order_acquire))
        return source();
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0, hence the two corrections.
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 1000000)};
}

void SleepMs(uint32_t milliseconds)
{
    // tv_nsec must stay below one second, so 1500 ms becomes 1 s and 500,000,000 ns.
    timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    // When a signal interrupts the sleep, nanosleep stores the time left in `wait`, so the loop
    // sleeps only the remainder.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

} // namespace plat
