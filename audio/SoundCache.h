// The wave cache: up to 550 waves loaded ahead of use, found by file name
// ignoring case. Waves enter only through LoadToCache; a full cache evicts the
// wave loaded longest ago in this world. Emptied at every world start and
// exit and at shut-down. Main thread only.
#pragma once

#include <cstdint>

class CSoundWave;

constexpr int SOUND_CACHE_SLOTS = 550;

struct strSoundCacheEntry {
    uint8_t bUsed = 0;
    char szFile[256] = {};
    double fLoadTime = 0.0;   // the world clock when the wave was loaded
    CSoundWave* pWave = nullptr;
};

class CSoundCache {
public:
    // 1 when the wave is cached (already or now); 0 for a null name or a failed load.
    static uint8_t LoadToCache(const char* file);
    static uint8_t IsCached(const char* file);
    // The first used slot of that name.
    static uint8_t Find(const char* file, strSoundCacheEntry** slot);
    static void Clear();

    static strSoundCacheEntry s_Slots[SOUND_CACHE_SLOTS];
};
