// The stations' section of a saved game (section 15, 52 bytes: the home
// fuel, the fertiliser, the second supply and ten seed stocks, floats): a
// section either loads whole or is refused leaving the stocks as they were;
// a loaded one reads exactly 52 bytes and saves again as the same 52 bytes.
#include "tests/fuzz/FuzzTarget.h"

#include "core/base/SaveStream.h"
#include "farm/Stations.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr size_t SECTION_BYTES = 52;

// The stocks as a 52-byte image, in the section's order.
void StockImage(uint8_t* out)
{
    float values[13] = {CStations::m_fHomeFuel, CStations::m_fFertiliser, CStations::m_fSecondSupply};
    std::memcpy(values + 3, CStations::m_fSeeds, sizeof(CStations::m_fSeeds));
    std::memcpy(out, values, SECTION_BYTES);
}

} // namespace

FUZZ_TARGET(stations_section)(const uint8_t* data, size_t size)
{
    CStations::ResetStations();
    CStations::m_fFertiliser = 7.0f;
    uint8_t before[SECTION_BYTES];
    StockImage(before);

    FILE* file = fuzz::OpenInput(data, size);
    SaveBytesRead = 0;
    const bool loaded = CStations::Load(file);
    const long read = std::ftell(file);
    std::fclose(file);
    FUZZ_CHECK(loaded == (size >= SECTION_BYTES));
    uint8_t after[SECTION_BYTES];
    StockImage(after);
    if (!loaded) {
        FUZZ_CHECK(std::memcmp(before, after, SECTION_BYTES) == 0);
        return;
    }
    FUZZ_CHECK(read == static_cast<long>(SECTION_BYTES));
    FUZZ_CHECK(SaveBytesRead == SECTION_BYTES);
    FUZZ_CHECK(std::memcmp(after, data, SECTION_BYTES) == 0);

    FILE* again = std::tmpfile();
    FUZZ_CHECK(again != nullptr);
    SaveBytesWritten = 0;
    FUZZ_CHECK(CStations::Save(again));
    FUZZ_CHECK(SaveBytesWritten == SECTION_BYTES);
    FUZZ_CHECK(std::ftell(again) == static_cast<long>(SECTION_BYTES));
    uint8_t saved[SECTION_BYTES];
    std::rewind(again);
    FUZZ_CHECK(std::fread(saved, 1, SECTION_BYTES, again) == SECTION_BYTES);
    std::fclose(again);
    FUZZ_CHECK(std::memcmp(saved, data, SECTION_BYTES) == 0);
    CStations::ResetStations();
}
