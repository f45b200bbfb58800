// The combine's harvest along its cutter bar written plainly, for the
// benchmarks that measure the game's combine pass and its queue against it.
#pragma once

#include "core/base/Log.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/AnimalMgr.h"
#include "farm/PlantMgr.h"
#include "farm/RuchAI.h"
#include "farm/SiloMgr.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "ui/Menu.h"

#include <algorithm>
#include <cmath>

// The harvest along the bar written plainly: every sample against all 512
// list entries, each distance by hypot, the same refusals (withered grass
// refused without a warning, on any machine), yields and store;
// each accepted cell's clearing item (notify 0, crop 0) goes to the queue
// the caller gives.
template <class Queue>
void PlainHarvestCutList(EPlantMgr& mgr, uint32_t slot, uint32_t field, Queue&& queueClearing)
{
    // Neither index is checked here: the caller must pass a valid field and slot.
    strField& rec = mgr.m_Grass[field];
    const HOBJECT combine = rec.pCombines[slot];
    strTruck* t = combine ? combine->hTruck : nullptr;
    int32_t* list = rec.pCutLists[slot];
    // A negative first entry means there is nothing to cut and ends the call, whatever the later
    // entries hold.
    if (!t || !(t->kombajn || t->potatoes_harvester) || !list || list[0] < 0)
        return;
    const vm::Float3 a = t->WorkLineStart, b = t->WorkLineEnd;
    const float length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    // The bar must be longer than 0.75 m, which also keeps the divisions below away from zero. The
    // negated test turns away a NaN length too.
    if (!(length - 0.5f > 0.25f))
        return;
    const vm::Float3 u{(b.x - a.x) / length, (b.y - a.y) / length, (b.z - a.z) / length};
    const vm::Float3 forward = combine->Orientation.vForward;
    const HOBJECT vehicle = Player.m_bJazda ? Player.m_hObject : nullptr;
    // The player counts as the driver in the combine itself or in the vehicle at its rear. A
    // machine that is neither the player's nor hired still cuts, but its yield is stored nowhere.
    const bool forPlayer = vehicle && (combine == vehicle || t->hRearPartner == vehicle);
    const bool hired = !forPlayer && CRuchAI::IsHiredMachine(combine);
    const strTruck* front = t->hFrontPartner ? t->hFrontPartner->hTruck : nullptr;
    const strVehicleDsc* header = front ? front->pDsc : nullptr;
    const bool corn = header && header->corn;
    const double capacity = t->pDsc ? t->pDsc->grain_capacity : 0.0;
    const auto warn = [](uint32_t w) {
        Panel.m_dwWarning = w;
        Panel.m_fWarningTime = 5.0f;
    };
    // Samples keep 0.25 m from the start and more than 0.5 m from the end: a 2 m bar is sampled at
    // 0.25, 0.5, 0.75, 1.0 and 1.25.
    for (float s = 0.25f; s < length - 0.5f; s += 0.25f) {
        const float sx = a.x + u.x * s, sz = a.z + u.z * s;
        for (int e = 0; e < MAX_CIETYCH_ROSLIN; ++e) {
            const int32_t cell = list[e];
            if (cell < 0 || static_cast<uint32_t>(cell) >= rec.dwPlants)
                continue;
            // A full list of cut cells ends the whole pass. The test comes before the distance
            // check, so the first valid entry triggers it even when out of reach.
            if (rec.dwSciete >= static_cast<uint32_t>(MAX_SCIETYCH_ROSLIN)) {
                LogLine("p->dwSciete>=MAX_SCIETYCH_ROSLIN, wychodze");
                return;
            }
            strPlant& p = rec.pPlants[cell];
            const uint32_t f = PlantFlagsOf(p);
            if (std::hypot(sx - p.fX, sz - p.fZ) > 0.8f || !CropKindOf(f))
                continue;
            // Kinds in the flags start at 1, with 0 for no crop; cargo and yield tables count from
            // 0, so kind 9 becomes crop 8.
            const int crop = static_cast<int>(CropKindOf(f)) - 1;
            const bool root = crop == 8 || crop == 9;
            const bool grass = crop == CROP_GRASS;
            const bool withered = StageOf(f) == 7;
            bool mismatch = false;
            // A nearly empty tank takes on this cell's crop, even if the cell is refused below.
            if (t->CargoFill >= 0.01)
                mismatch = t->iCargoKind != crop;
            else
                t->iCargoKind = crop;
            // Recorded before the refusals. A refused cell keeps its list entry, so the next
            // sample within 0.8 m records it and raises the skill again.
            rec.dwScieteList[rec.dwSciete++] = cell;
            if (forPlayer)
                Player.GrowSkill(4, 0.0002f);
            const strVehicleDsc* d = t->pDsc;
            // The first matching refusal decides the warning, and a later one in the same pass
            // overwrites it. Hired machines skip only the cargo and corn header checks.
            if (root && !t->potatoes_harvester) { warn(18); continue; }
            if (root && d && d->potatoes_only && crop != 8) { warn(22); continue; }
            if (root && d && d->beets_only && crop != 9) { warn(23); continue; }
            if (!root && t->potatoes_harvester) { if (!(grass && withered)) warn(21); continue; }
            if (grass) { if (!withered) warn(18); continue; }
            if (mismatch && !hired) { warn(0); continue; }
            if (StageOf(f) < 3) { warn(6); continue; }
            if (withered) { warn(7); continue; }
            if (!hired && corn && crop != CROP_CORN) { warn(9); continue; }
            if (!hired && !corn && crop == CROP_CORN) { warn(8); continue; }
            t->bHarvestingNow = 1;
            // The yield factor follows the tank's kind, which can differ from the crop only for a
            // hired machine.
            const int tank = t->iCargoKind;
            double y = 0.1 * mgr.GetSoilYieldFactor(field) * (tank >= 0 && tank < 10 ? mgr.m_fCropYield[tank] : 0.1);
            // With soil and crop factors of 1, an unploughed, uncultivated but fertilised cell
            // gives 0.1 x 0.5 x 0.65 x 1.2 = 0.039.
            if (!(f & PF_PLOUGHED)) y *= 0.5;
            if (!(f & PF_CULTIVATED)) y *= 0.65;
            if (!root && Env.m_fRain > 0.7f) y *= 0.6;
            if (f & PF_FERTILISED) y *= 1.2;
            if (f & PF_SPRAYED) y *= 1.2;
            if (Env.m_dwMonth < 3) y *= 1.2;
            if (front && front->heder && header && !header->heder_V3)
                y *= header->heder_V2 ? 0.92 : 0.85;
            SetPlantFlags(p, f & ~(PF_FERTILISED | PF_SPRAYED | PF_SOWN | PF_CULTIVATED | PF_PLOUGHED));
            queueClearing(WK_CLEAR, static_cast<uint8_t>(field), &a, &b, &forward);
            // Taking the cell off the list keeps the following samples from harvesting it twice.
            list[e] = -1;
            if (forPlayer) {
                t->CargoMass += y;
            } else if (hired) {
                // Hired corn counts twice: double the yield goes to silage, up to its capacity,
                // and the plain yield to the silo.
                if (crop == CROP_CORN)
                    CAnimalMgr::m_fSilage =
                        std::min(CAnimalMgr::m_fSilage + static_cast<float>(2.0 * y), CAnimalMgr::m_fSilageCapacity);
                SiloMgr::AddHarvest(static_cast<float>(y), crop);
            }
            t->CargoMass = std::min(t->CargoMass, capacity);
            const double share = capacity > 0.0 ? t->CargoMass / capacity : 0.0;
            // Except on potato harvesters the fill runs ahead of the mass: 500 of 1,000 gives 0.6,
            // and a full tank 1.2.
            t->CargoFill = t->potatoes_harvester ? share : 1.2 * share;
            if (t->kombajn && !t->potatoes_harvester)
                t->StrawAmount += 0.25;
        }
    }
}
