// The working effects of the machines.
//
// A header's bar parts: the small meshes that travel along its bar
// (HeaderBarSprayers.cpp moves them), made once when the header is built and
// deleted with it.
#include "physics/Physics.h"
#include "physics/Truck.h"
#include "physics/VehicleDsc.h"

#include "core/engine/Engine.h"
#include "core/objects/Object.h"

namespace {

constexpr uint32_t BAR_PARTS_V2 = 2;
constexpr uint32_t BAR_PARTS_V3 = 16;   // 8 on the left bar, then 8 on the right
constexpr uint32_t BAR_PART_FLAGS = 0x81;
constexpr uint32_t BAR_PART_FLAGS2 = 0x18000000;

} // namespace

void EPhysics::CreateWorkEffectObjects(HOBJECT header)
{
    strTruck* t = header ? header->hTruck : nullptr;
    if (!t || !t->heder || !t->pDsc)
        return;
    const strVehicleDsc& d = *t->pDsc;
    const uint32_t n = d.heder_V3 ? BAR_PARTS_V3 : d.heder_V2 ? BAR_PARTS_V2 : 0;
    const char* mesh = d.heder_V3 ? d.heder_V3_prefab : d.heder_V2_prefab;
    static_assert(BAR_PARTS_V3 <= static_cast<uint32_t>(TRUCK_BAR_PARTS), "the record holds every bar part");
    for (uint32_t i = 0; i < n; ++i)
        t->BarParts[i] = Engine.AddObjectFromFile(OBJECT_MESH, mesh, BAR_PART_FLAGS, BAR_PART_FLAGS2,
                                                  &header->vPosition, nullptr, &header->Orientation);
}
