/*
 * Formats each message on the stack and passes it to one replaceable handler, held atomically, at
 * first the stderr writer.
 */
#include "platform/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace plat {

namespace {

void LogToStderr(const char* line)
{
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}

std::atomic<PlatformLogFn> g_logFn{&LogToStderr};

} // namespace

void SetPlatformLog(PlatformLogFn fn)
{
    // Null restores the stderr writer.
    g_logFn.store(fn ? fn : &LogToStderr);
}

void PlatformLog(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    // Cuts text past 1023 characters.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    g_logFn.load()(line);
}

} // namespace plat
