// The leaf grid's cache "<world>.dst": a cache is taken only when its counts
// are above 0, its points no more than 1,000,000 and its length exactly
// 8 + 12 x points; anything else leaves no grid behind.
#include "tests/fuzz/FuzzTarget.h"

#include "environment/Dust.h"

FUZZ_TARGET(dust_cache)(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("fuzz.w.dst", data, size);
    CDust::Release();
    const bool loaded = CDust::LoadGrid("fuzz.w.dst");
    if (loaded) {
        FUZZ_CHECK(CDust::m_iSzer > 0 && CDust::m_iDl > 0);
        const int64_t points = static_cast<int64_t>(CDust::m_iSzer) * CDust::m_iDl;
        FUZZ_CHECK(points <= DUST_MAX_POINTS);
        FUZZ_CHECK(static_cast<uint64_t>(size) == DUST_CACHE_HEADER + 12u * static_cast<uint64_t>(points));
        FUZZ_CHECK(CDust::m_pvCoords != nullptr);
        // Every point lies inside the input.
        volatile float sum = 0.0f;
        for (int64_t i = 0; i < points; ++i)
            sum = sum + CDust::m_pvCoords[i].x + CDust::m_pvCoords[i].y + CDust::m_pvCoords[i].z;
    } else {
        FUZZ_CHECK(CDust::m_pvCoords == nullptr && CDust::m_iSzer == 0 && CDust::m_iDl == 0);
    }
    CDust::Release();
}
