#include "platform/gpu/Device.h"
#include "platform/gpu/GlFunctions.h"
#include "platform/gpu/GpuObjects.h"
#include "platform/Log.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plat::gpu {

namespace {

// Mesa's tessellator grows and frees its buffers tens of thousands of times a
// frame; with glibc's own thresholds each free gives the memory back to the
// system and the next frame asks for it again. (Older glibc versions refuse an
// mmap threshold above 32 MiB; the log line then says so.)
constexpr int HEAP_TRIM_THRESHOLD = 256 * 1024 * 1024;
constexpr int HEAP_MMAP_THRESHOLD = 64 * 1024 * 1024;

SoftwareDefaults& Mode()
{
    static SoftwareDefaults mode = SoftwareDefaults::ByRenderer;
    return mode;
}

} // namespace

void SetSoftwareDefaults(SoftwareDefaults mode)
{
    Mode() = mode;
}

bool UsesSoftwareDefaults()
{
    switch (Mode()) {
    case SoftwareDefaults::Off: return false;
    case SoftwareDefaults::On: return true;
    case SoftwareDefaults::ByRenderer: break;
    }
    // Before a context exists nothing is known: real-GPU defaults.
    return gl::FunctionsLoaded() && IsSoftwareRenderer();
}

void TuneHeapForRenderer()
{
    static bool s_Tuned = false;
    if (s_Tuned || !UsesSoftwareDefaults())
        return;
    s_Tuned = true;
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // (The sanitizer runtimes bring their own allocator; glibc's settings would not reach it.)
    const bool trim = mallopt(M_TRIM_THRESHOLD, HEAP_TRIM_THRESHOLD) == 1;
    const bool mmap = mallopt(M_MMAP_THRESHOLD, HEAP_MMAP_THRESHOLD) == 1;
    if (trim && mmap)
        PlatformLog("Software rasteriser: heap trim threshold %d MiB, mmap threshold %d MiB (freed memory is kept "
                    "for the next frame)",
                    HEAP_TRIM_THRESHOLD >> 20, HEAP_MMAP_THRESHOLD >> 20);
    else
        PlatformLog("Software rasteriser: the C library refused the heap thresholds (trim %s, mmap %s)",
                    trim ? "set" : "refused", mmap ? "set" : "refused");
#endif
}

} // namespace plat::gpu
