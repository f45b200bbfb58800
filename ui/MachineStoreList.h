// The machine store's categories: which vehicle descriptions each of the
// nine category buttons offers, in the order the store lists them. A pure
// function over the descriptions in read order; the store's entry rules
// (season, price, fruit world) are applied by the store afterwards.
#pragma once

#include <cstdint>
#include <vector>

struct strVehicleDsc;

// The category values of the store's nine buttons; any other value lists
// the rest (STORE_OTHER).
enum StoreCategory : int32_t {
    STORE_TRACTORS = 1,
    STORE_COMBINES = 2,
    STORE_TRAILERS = 4,
    STORE_SOIL = 8,
    STORE_SEEDERS = 16,
    STORE_SPRAYERS = 32,
    STORE_HARVESTERS = 64,
    STORE_ORCHARD = 128,
    STORE_OTHER = 256,
};

// The descriptions the category offers, each once, in listing order: within
// a pass in read order; a combine is followed by the headers whose
// "kombajn_id" equals its own (a header matching two combines comes after
// the first of them).
std::vector<const strVehicleDsc*> StoreCategoryOffers(int32_t category, const strVehicleDsc* dscs, uint32_t count);
