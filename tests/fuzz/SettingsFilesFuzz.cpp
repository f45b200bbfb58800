// The small binary settings files: "save\video.cfg" (LoadVideoConfig) and
// "save\NamePrefixes.cfg" (EEngine::LoadNamePrefixes).
#include "tests/fuzz/FuzzTarget.h"

#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "render/device/VideoConfig.h"

#include <cstdint>

namespace {

// The video levels the reader clamps to 0..2.
constexpr int kMaxLevel = 2;

} // namespace

FUZZ_TARGET(video_cfg)(const uint8_t* data, size_t size)
{
    // Copied on the first call only, before any file has been loaded, so it holds the starting
    // settings and not values from an input.
    static const strEngineSettings startSettings = g_Settings;
    fuzz::WriteGameFile(GetVideoConfigPath(), data, size);
    LoadVideoConfig();
    // The cast makes one comparison cover both ends of the range: a level of -1 becomes 4294967295
    // and fails.
    FUZZ_CHECK(static_cast<uint32_t>(g_Settings.SpareLevel1) <= kMaxLevel);
    FUZZ_CHECK(static_cast<uint32_t>(g_Settings.FieldDetailLevel) <= kMaxLevel);
    FUZZ_CHECK(static_cast<uint32_t>(g_Settings.ViewDistanceLevel) <= kMaxLevel);
    FUZZ_CHECK(static_cast<uint32_t>(g_Settings.GrassDetailLevel) <= kMaxLevel);
    FUZZ_CHECK(g_Settings.AOEnable <= kMaxLevel);
    FUZZ_CHECK(g_Settings.DrawShadows <= kMaxLevel);
    // Put back so that the next input starts from the same settings.
    g_Settings = startSettings;
}

FUZZ_TARGET(name_prefixes)(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("save\\NamePrefixes.cfg", data, size);
    Engine.LoadNamePrefixes();
    // The size comes from the array's row, as sizeof(prefix) would give only a pointer's size.
    for (const char* prefix : Engine.m_NamePrefixes)
        FUZZ_CHECK(fuzz::IsTerminated(prefix, sizeof(Engine.m_NamePrefixes[0])));
}
