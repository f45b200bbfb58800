/*
 * Keeps loaded waves in a fixed table that a linear scan searches by name. LoadToCache returns
 * early for a known name; otherwise it takes the first free slot, or evicts one, and then loads.
 * The slots own their waves, and NewSound borrows them through Find.
 */
#include "audio/SoundCache.h"

#include "audio/SoundWave.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"

#include <cstdio>

strSoundCacheEntry CSoundCache::s_Slots[SOUND_CACHE_SLOTS];

namespace {

// Deletes the wave and resets every field, so the slot counts as free.
void EmptySlot(strSoundCacheEntry& slot)
{
    delete slot.pWave;
    slot = strSoundCacheEntry{};
}

} // namespace

uint8_t CSoundCache::Find(const char* file, strSoundCacheEntry** slot)
{
    if (!file)
        return 0;
    for (strSoundCacheEntry& entry : s_Slots)
        if (entry.bUsed && StrCmpNoCase(entry.szFile, file) == 0) {
            if (slot)
                *slot = &entry;
            return 1;
        }
    return 0;
}

uint8_t CSoundCache::IsCached(const char* file) { return Find(file, nullptr); }

uint8_t CSoundCache::LoadToCache(const char* file)
{
    if (!file)
        return 0;
    if (IsCached(file))
        return 1;

    strSoundCacheEntry* slot = nullptr;
    for (strSoundCacheEntry& entry : s_Slots)
        if (!entry.bUsed) {
            slot = &entry;
            break;
        }
    if (!slot) {
        // The wave loaded longest ago goes, however often it was played.
        slot = &s_Slots[0];
        // Load times of 12.0, 7.5 and 7.5 evict the second slot, as the strict comparison keeps
        // the first of equals.
        for (strSoundCacheEntry& entry : s_Slots)
            if (entry.fLoadTime < slot->fLoadTime)
                slot = &entry;
        EmptySlot(*slot);
    }

    auto* wave = new CSoundWave();
    if (!LoadWaveFromFile(file, wave)) {
        Console.Print("ERROR in CSoundCache::LoadToCache(): LoadWaveFromFile() failed...");
        Console.Print(file);
        delete wave;
        return 0;
    }
    // Filled in only after the load worked: a failed load leaves the slot free, even when a wave
    // was evicted for it.
    slot->bUsed = 1;
    std::snprintf(slot->szFile, sizeof(slot->szFile), "%s", file);
    slot->fLoadTime = Engine.m_WorldClock;
    slot->pWave = wave;
    return 1;
}

void CSoundCache::Clear()
{
    for (strSoundCacheEntry& entry : s_Slots)
        if (entry.bUsed)
            EmptySlot(entry);
}
