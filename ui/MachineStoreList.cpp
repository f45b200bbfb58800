/*
 * Turns a category value into a list of pointers to the matching descriptions. Combines have a
 * nested loop of their own, because headers must follow their combine; the other categories run
 * their passes one by one over the whole array, so the first pass's machines all stand before the
 * second's. Both ways add through Offer, which drops repeats. The pointers lead into the caller's
 * array and hold only while it stays in place.
 */
#include "ui/MachineStoreList.h"

#include "physics/vehicles/VehicleDsc.h"

#include <algorithm>

namespace {

using Pass = bool (*)(const strVehicleDsc&);

// A machine of the other categories: no plain tractor (an old car or a
// truck-only tractor counts here) and no kind the other buttons list.
bool IsOther(const strVehicleDsc& d)
{
    // Old cars and truck-only tractors go on to the flags below and can still fail there. A
    // trailer with none of those flags is listed here, since przyczepa itself is not tested.
    if (d.traktor && !d.old_car && !d.truck_only)
        return false;
    return !(d.kombajn || d.heder || d.grain || d.bale || d.samozbierajaca || d.prasa || d.plug || d.kultywator ||
             d.siewnik || d.sadzarka || d.orchard || d.nawoz || d.sprayer || d.potatoes_harvester || d.traffic);
}

// The passes of each category, run one after the other.
std::vector<Pass> PassesOf(int32_t category)
{
    switch (category) {
    case STORE_TRACTORS:
        return {[](const strVehicleDsc& d) {
            return d.traktor && !d.old_car && !d.sprayer && !d.orchard && !d.truck_only;
        }};
    case STORE_TRAILERS:
        return {[](const strVehicleDsc& d) { return d.przyczepa && d.grain && !d.orchard; },
                [](const strVehicleDsc& d) {
                    return d.przyczepa && (d.bale || d.samozbierajaca || d.prasa) && !d.orchard;
                }};
    case STORE_SOIL:
        return {[](const strVehicleDsc& d) { return d.przyczepa && d.plug && !d.orchard; },
                [](const strVehicleDsc& d) { return d.przyczepa && d.kultywator && !d.orchard; }};
    case STORE_SEEDERS:
        return {[](const strVehicleDsc& d) { return d.przyczepa && d.siewnik && !d.orchard; },
                [](const strVehicleDsc& d) { return d.przyczepa && d.sadzarka && !d.orchard; }};
    case STORE_SPRAYERS:
        return {[](const strVehicleDsc& d) { return d.nawoz && !d.orchard; },
                [](const strVehicleDsc& d) { return d.sprayer && !d.orchard; }};
    case STORE_HARVESTERS:
        return {[](const strVehicleDsc& d) { return d.potatoes_harvester && !d.orchard; }};
    case STORE_ORCHARD:
        return {[](const strVehicleDsc& d) { return d.orchard != 0; }};
    default:
        return {IsOther};
    }
}

void Offer(std::vector<const strVehicleDsc*>& offers, const strVehicleDsc& d)
{
    // Compares addresses, not contents. A trailer with both grain and bale set matches both
    // trailer passes but keeps only its place from the first.
    if (std::find(offers.begin(), offers.end(), &d) == offers.end())
        offers.push_back(&d);
}

} // namespace

std::vector<const strVehicleDsc*> StoreCategoryOffers(int32_t category, const strVehicleDsc* dscs, uint32_t count)
{
    std::vector<const strVehicleDsc*> offers;
    if (!dscs)
        return offers;
    if (category == STORE_COMBINES) {
        for (uint32_t i = 0; i < count; ++i) {
            const strVehicleDsc& combine = dscs[i];
            if (!combine.kombajn || combine.orchard)
                continue;
            Offer(offers, combine);
            // Searches from the start, so a header read before its combine is found as well.
            // Header H, then combines A and B, all with the same kombajn_id, are listed as A, H,
            // B.
            for (uint32_t j = 0; j < count; ++j)
                if (dscs[j].heder && dscs[j].kombajn_id == combine.kombajn_id)
                    Offer(offers, dscs[j]);
        }
        return offers;
    }
    for (Pass pass : PassesOf(category))
        for (uint32_t i = 0; i < count; ++i)
            if (pass(dscs[i]))
                Offer(offers, dscs[i]);
    return offers;
}
