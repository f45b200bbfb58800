// Cutting and harvest on the main thread: the combines' cutting lists, their
// harvest into the tank (or the silos for hired machines) and their straw
// outlet; the mowing passes; the falling tree.
//
// Cells cut here get bit 24 at once; the lasting change goes to the plant
// worker as cut items and tool items (PlantWork.cpp).
#include "farm/PlantMgr.h"

#include "audio/SoundMgr.h"
#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/RayTest.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "environment/GroundMgr.h"
#include "farm/AnimalMgr.h"
#include "farm/RuchAI.h"
#include "farm/SiloMgr.h"
#include "farm/TreeDefs.h"
#include "multiplayer/Multi.h"
#include "physics/cargo/CapacityShare.h"
#include "physics/machines/AttachmentNumbers.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "ui/Menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Skill index passed to Player.GrowSkill by both the combine pass and the mowers, so the two kinds
// of work train the same skill by CUT_SKILL a cell.
constexpr uint32_t SKILL_CUTTING = 4;
constexpr float CUT_SKILL = 0.0002f;         // per cut cell
constexpr float WARNING_TIME = 5.0f;
// Measured from each end of the bar, not from its middle. The share must stay above one half, or
// the two circles would no longer meet and cells in front of the bar's middle would be missed. A 6
// m bar gives 4.2 m, so at the middle, 3 m from both ends, the circles still reach about 2.9 m to
// either side of the bar.
constexpr float REACH_OF_BAR = 0.7f;         // radius: this share of the cutter bar
constexpr float AHEAD_OF_BAR = 4.0f;
// With BAR_END_MARGIN this sets the samples: a 6 m bar is sampled at 0.25, 0.5 and so on up to
// 5.25, which makes 21. The step is far below SAMPLE_REACH, so neighbouring samples overlap and
// leave no gap along the bar.
constexpr float BAR_STEP = 0.25f;            // samples along the bar from its end A
constexpr float BAR_END_MARGIN = 0.5f;
constexpr float SAMPLE_REACH = 0.8f;
constexpr double STRAW_PER_CELL = 0.25;
constexpr double TANK_SHARE_FACTOR = 1.2;    // a grain tank's fill ratio
// Below this fill the tank counts as empty and takes on the kind of the next cell reached; from it
// upwards, another crop is a mismatch.
constexpr double TANK_EMPTY = 0.01;
constexpr float RAIN_SPOILS = 0.7f;
constexpr int32_t UNLOADING_HEADER_ID = 4;   // "kombajn_id" of a header that takes no straw
constexpr float STRAW_WAIT = 4.0f;
constexpr float STRAW_CLOUD_EVERY = 0.1f;
constexpr float STRAW_DROP_EVERY = 0.4f;
constexpr double STRAW_DROP = 0.5;
// Cap on the straw waiting in the combine. At STRAW_DROP a time, 3.0 lasts six drops, or roughly
// 2.4 seconds of outflow once nothing more is cut.
constexpr double STRAW_MAX = 3.0;
constexpr float STRAW_RAY = 8.0f;
constexpr uint32_t WINDROW_DECAL = 0;
constexpr uint32_t LYING_GRASS_DECAL = 5;
constexpr float MOW_EVERY = 0.1f;
constexpr float MOW_NEAR = 6.0f;
constexpr float MOW_REACH = 1.3f;
constexpr float MOW_REACH_SELF = 1.4f;
constexpr float TREE_CUT_AHEAD = 1.2f;
constexpr float TREE_CUT_REACH = 1.1f;
constexpr float SAW_RANGE = 60.0f;
constexpr float FALL_TIME = 2.0f;
constexpr float FALL_SPEED = 1.0f;           // m/s down
constexpr float FALL_TURN = 0.6f;            // radians a second

// HUD work warnings of the cutting passes.
constexpr uint32_t WW_TANK_OTHER_CROP = 0;
constexpr uint32_t WW_NOT_RIPE = 6;
constexpr uint32_t WW_WITHERED = 7;
constexpr uint32_t WW_CORN_HEADER_NEEDED = 8;
constexpr uint32_t WW_CORN_HEADER_ONLY = 9;
constexpr uint32_t WW_OTHER_MACHINE = 18;
constexpr uint32_t WW_MOWER_NOT_GRASS = 19;
constexpr uint32_t WW_GRASS_SHORT = 20;
constexpr uint32_t WW_NO_GRAIN = 21;
constexpr uint32_t WW_POTATOES_ONLY = 22;
constexpr uint32_t WW_BEETS_ONLY = 23;

constexpr int CROP_POTATOES = 8;
constexpr int CROP_BEETS = 9;
constexpr int CROP_BARLEY_WINDROW = 2;       // crop indexes 0 and 2 leave a windrow

strTruck* TruckOf(HOBJECT object) { return object ? object->hTruck : nullptr; }
const strVehicleDsc* DscOf(HOBJECT object)
{
    const strTruck* t = TruckOf(object);
    return t ? t->pDsc : nullptr;
}

// Null while the player is not driving, so the passes below treat a player on foot as having no
// vehicle.
HOBJECT PlayerVehicle() { return Player.m_bJazda ? Player.m_hObject : nullptr; }

// The machine works for the player: he drives it, or he drives what is
// hitched behind it.
bool WorksForPlayer(HOBJECT machine)
{
    const HOBJECT vehicle = PlayerVehicle();
    if (!vehicle || !machine)
        return false;
    const strTruck* t = TruckOf(machine);
    // The second case looks from the machine backwards: the player's vehicle must be the machine's
    // own rear partner. A machine hitched behind the player's vehicle does not match here.
    return machine == vehicle || (t && t->hRearPartner == vehicle);
}

void Warn(uint32_t warning)
{
    // There is a single warning slot. When several cells of one pass raise different warnings, the
    // last one stays on the panel, with its time started afresh.
    Panel.m_dwWarning = warning;
    Panel.m_fWarningTime = WARNING_TIME;
}

float Flat(const vm::Float3& a, float x, float z) { return std::hypot(a.x - x, a.z - z); }

// The horizontal distance hypot(dx, dz) against r: -1 below, 0 equal, 1
// above, exactly as std::hypot decides it. The squares (exact in double)
// settle all but the distances within a hair of r, which hypot decides
// itself: the combine pass compares thousands of cell and sample pairs a
// frame, nearly all far from the edge.
constexpr double FLAT_EDGE = 1e-6;   // relative, far above float rounding
inline int CompareFlat(float dx, float dz, float r)
{
    // hypot is never below either side, rounded or not.
    if (std::fabs(dx) > r || std::fabs(dz) > r)
        return 1;
    const double d2 = static_cast<double>(dx) * dx + static_cast<double>(dz) * dz;
    const double r2 = static_cast<double>(r) * r;
    if (r >= 0.0f) {
        if (d2 > r2 * (1.0 + FLAT_EDGE))
            return 1;
        if (d2 < r2 * (1.0 - FLAT_EDGE))
            return -1;
    }
    const float d = std::hypot(dx, dz);
    return d > r ? 1 : d < r ? -1 : 0;
}

// Whether no point of the bar from a to b lies within `reach` of (x, z),
// horizontally. The bar's samples lie on it but for the rounding of their
// sums, which the margin (a centimetre and ten parts in a million of the
// coordinates) is far above: a cell said out of reach here is beyond every
// sample. Non-finite input is never said out of reach.
class CBarBand {
public:
    CBarBand(const vm::Float3& a, const vm::Float3& b, float reach)
        : m_AX(a.x), m_AZ(a.z), m_DX(static_cast<double>(b.x) - a.x), m_DZ(static_cast<double>(b.z) - a.z)
    {
        // Squared length and squared limit are kept so that Beyond needs no square root for a
        // cell. For a 6 m bar whose largest coordinate is 500, size is 506 and a reach of 0.8
        // becomes a limit of about 0.815.
        m_Len2 = m_DX * m_DX + m_DZ * m_DZ;
        const double size = std::max({std::fabs(m_AX), std::fabs(m_AZ), std::fabs(static_cast<double>(b.x)),
                                      std::fabs(static_cast<double>(b.z))}) +
                            std::sqrt(m_Len2);
        const double limit = reach + 0.01 + 1e-5 * size;
        m_Limit2 = limit * limit;
        m_bUsable = std::isfinite(m_Len2) && std::isfinite(m_Limit2);
    }
    bool Beyond(float x, float z) const
    {
        if (!m_bUsable)
            return false;
        const double px = static_cast<double>(x) - m_AX, pz = static_cast<double>(z) - m_AZ;
        // Share of the bar at which the point's foot falls, 0 at a and 1 at b. A bar of no length
        // would divide by zero, so it is treated as the single point a; the clamp on the next line
        // makes points past an end measure to that end.
        double along = m_Len2 > 0.0 ? (px * m_DX + pz * m_DZ) / m_Len2 : 0.0;
        along = along < 0.0 ? 0.0 : along > 1.0 ? 1.0 : along;
        const double ox = px - along * m_DX, oz = pz - along * m_DZ;
        return ox * ox + oz * oz > m_Limit2;   // NaN: not beyond
    }

private:
    double m_AX, m_AZ, m_DX, m_DZ;
    double m_Len2 = 0.0, m_Limit2 = 0.0;
    bool m_bUsable = false;
};

// A listed cell (not yet taken, within the field's cells) among entries
// first..end of a cut list.
bool AnyListed(const int32_t* list, int first, int end, uint32_t cells)
{
    // An empty range, with first at or past end, gives false. HarvestCutList relies on this when
    // the field's list filled up at the very last entry.
    for (int e = first; e < end; ++e)
        if (list[e] >= 0 && static_cast<uint32_t>(list[e]) < cells)
            return true;
    return false;
}

bool Fieldworthy(const EPlantMgr& mgr, uint32_t field)
{
    // UpdateCombines depends on this test for a non-null pPlants and a non-zero dwPlants before it
    // indexes cells. A field that is not bought still passes if work on it is allowed.
    const strField& rec = mgr.m_Grass[field];
    return rec.bEnabled && rec.iEnabled && (rec.bBought || mgr.m_FieldState[field].bWorkAllowed) && rec.pPlants &&
           rec.dwPlants;
}

// The effect of a cut cell by its crop kind.
enum CutEffect { CUT_CORN, CUT_RAPE, CUT_ROOTS, CUT_GRAIN, CUT_EFFECTS };
// Indexed by CutEffect, so the names must stay in the order of the enum.
constexpr const char* CUT_EFFECT_NAMES[CUT_EFFECTS] = {"afx_koszenie_corn", "afx_koszenie_rape", "afx_koszenie_beets",
                                                       "afx_koszenie"};
CutEffect CutEffectOf(uint32_t kind)
{
    // Kinds count from 1, while the crop indexes used in HarvestCutList are kind minus 1 and count
    // from 0. Kind 2 here is therefore crop index 1.
    if (kind == 2)
        return CUT_CORN;
    if (kind == 4)
        return CUT_RAPE;
    if (kind >= PF_GRASS_KIND)
        return CUT_ROOTS;
    return CUT_GRAIN;
}

// The cut cells' effects, each looked up by name once a pass (the effect
// table does not change within it). A name the table lacks spawns by name,
// which logs it each time as before.
class CCutEffects {
public:
    void Spawn(CutEffect effect, const vm::Float3* at)
    {
        // Marked before the search, so a name that was not found is not searched for again through
        // FindDef; the null pointer then sends every later spawn of it down the by-name path.
        if (!m_bLooked[effect]) {
            m_bLooked[effect] = true;
            m_pDefs[effect] = FX.FindDef(CUT_EFFECT_NAMES[effect]);
        }
        if (m_pDefs[effect])
            FX.CreateEffectFromDef(m_pDefs[effect], at, nullptr);
        else
            FX.CreateEffect(CUT_EFFECT_NAMES[effect], at);
    }

private:
    const strFXDef* m_pDefs[CUT_EFFECTS] = {};
    bool m_bLooked[CUT_EFFECTS] = {};
};

} // namespace

// ---- Registration ---------------------------------------------------------------

void EPlantMgr::RegisterCombine(HOBJECT combine)
{
    const strTruck* t = TruckOf(combine);
    if (!t || !(t->kombajn || t->potatoes_harvester))
        return;
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    for (uint32_t f = 0; f < count; ++f) {
        strField& rec = m_Grass[f];
        // The same conditions as Fieldworthy, but judged only at the moment of the call. A field
        // that becomes workable later gets this combine only through another registration.
        if (!rec.pPlants || !rec.dwPlants || !rec.bEnabled || !rec.iEnabled ||
            !(rec.bBought || m_FieldState[f].bWorkAllowed))
            continue;
        // Makes repeated registration harmless: a combine held in two slots of one field would be
        // run twice in each combine pass.
        if (std::find(std::begin(rec.pCombines), std::end(rec.pCombines), combine) != std::end(rec.pCombines))
            continue;
        HOBJECT* slot = std::find(std::begin(rec.pCombines), std::end(rec.pCombines), nullptr);
        if (slot == std::end(rec.pCombines)) {
            LogStr2Unsigned("MAX_TNACYCH_KOMBAJNOW overflow for field #", "", f);
            return;
        }
        const size_t k = static_cast<size_t>(slot - rec.pCombines);
        *slot = combine;
        // The slot's old list, if there is one, is released before the new one is stored; each
        // slot owns its array, and deleting null does nothing.
        delete[] rec.pCutLists[k];
        rec.pCutLists[k] = new int32_t[MAX_CIETYCH_ROSLIN];
        // -1 marks an unused entry. HarvestCutList takes a negative first entry to mean that
        // nothing is listed.
        std::fill_n(rec.pCutLists[k], MAX_CIETYCH_ROSLIN, -1);
        LogStr3Int("Rejestruje ", t->szName, " w polu ", static_cast<int32_t>(f));
    }
}

void EPlantMgr::UnregisterCombine(HOBJECT combine)
{
    // The truck record is read to decide whether there is anything to do, so this has to run while
    // the object still has its hTruck. After that the call returns early and the fields would keep
    // the handle.
    const strTruck* t = TruckOf(combine);
    if (!t || !(t->kombajn || t->potatoes_harvester))
        return;
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    // Goes through the fields without asking whether they are enabled or bought, unlike
    // registration, so a combine is also removed from a field that has been switched off since.
    for (uint32_t f = 0; f < count; ++f) {
        strField& rec = m_Grass[f];
        for (int k = 0; k < MAX_TNACYCH_KOMBAJNOW; ++k) {
            if (rec.pCombines[k] != combine)
                continue;
            rec.pCombines[k] = nullptr;
            delete[] rec.pCutLists[k];
            // Null again, which the filling and the harvest both test before they touch the list.
            rec.pCutLists[k] = nullptr;
            LogStr3Int("Wyrejestrowuje ", t->szName, " z pola ", static_cast<int32_t>(f));
        }
    }
}

// ---- The combine pass ------------------------------------------------------------

void EPlantMgr::UpdateCombines()
{
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    for (uint32_t f = 0; f < count; ++f) {
        // The straw marks are cleared in a loop of their own before any field is worked. A combine
        // may be registered in several fields, and its straw timers must lose the frame time once
        // a frame. Clearing the mark inside the main loop would let a combine listed in three
        // fields run its outlet three times as fast.
        const strField& rec = m_Grass[f];
        if (!rec.bEnabled || !rec.iEnabled)
            continue;
        for (HOBJECT combine : rec.pCombines)
            if (strTruck* t = TruckOf(combine))
                t->bStrawDone = 0;
    }
    const HOBJECT vehicle = PlayerVehicle();
    for (uint32_t f = 0; f < count; ++f) {
        if (!Fieldworthy(*this, f))
            continue;
        strField& rec = m_Grass[f];
        // One list for the field, filled in turn by its combines in HarvestCutList and worked off
        // below once the last slot is done.
        rec.dwSciete = 0;
        for (uint32_t k = 0; k < static_cast<uint32_t>(MAX_TNACYCH_KOMBAJNOW); ++k) {
            const HOBJECT combine = rec.pCombines[k];
            if (!combine)
                continue;
            // Emptied before the tests below, so a combine that has stopped or is reversing does
            // not keep cells from an earlier pass.
            if (rec.pCutLists[k])
                std::fill_n(rec.pCutLists[k], MAX_CIETYCH_ROSLIN, -1);
            m_CutListFill[f][k] = 0;
            const strTruck* t = TruckOf(combine);
            if (!t)
                continue;
            // The lowering and work commands hold back only machines with kombajn set; a
            // potatoes_harvester without it cuts regardless of them.
            if (t->kombajn && (t->CmdLowerOn || !t->CmdWorkOn))
                continue;
            if (combine == vehicle && Player.m_fSpeed < 0.0f)
                continue;
            // It cuts in the world it works in; the others get the cells.
            if (!Multi.WorksHere(combine))
                continue;
            // The order matters: the harvest reads the list and count just filled, and the straw
            // step reads the straw amount and cargo kind that the harvest leaves behind.
            WypelnijScinalne(k, f);
            HarvestCutList(k, f);
            UpdateCombineStraw(f, k);
        }
        const vm::Float3 heading = Player.m_vVehicleForward;
        CCutEffects effects;
        for (uint32_t i = 0; i < rec.dwSciete; ++i) {
            const int32_t cell = rec.dwScieteList[i];
            if (cell < 0 || static_cast<uint32_t>(cell) >= rec.dwPlants)
                continue;
            strPlant& plant = rec.pPlants[cell];
            // The flags are read again from the cell, not kept from the harvest, so the soil and
            // treatment bits that HarvestCutList has just cleared stay cleared when PF_CUT is
            // added.
            uint32_t flags = PlantFlagsOf(plant) | PF_CUT;
            const uint32_t kind = CropKindOf(flags);
            // A cell at stage 0 is marked and queued without an effect, and it keeps its crop
            // bits.
            if (StageOf(flags) != 0) {
                vm::Float3 at{plant.fX, plant.fY + 0.5f, plant.fZ};
                // Shift of the effect along the heading, in metres: 1.5 forward for kind 2, none
                // for kind 4 and for kinds from PF_GRASS_KIND up, 0.9 back for the others.
                float along = 0.0f;
                if (kind == 2)
                    along = 1.5f;
                else if (kind != 4 && kind < PF_GRASS_KIND)
                    along = -0.9f;
                at = vm::Float3{at.x + heading.x * along, at.y + heading.y * along, at.z + heading.z * along};
                effects.Spawn(CutEffectOf(kind), &at);
                if (kind >= PF_GRASS_KIND)
                    flags &= ~PF_CROP_MASK;
            }
            SetPlantFlags(plant, flags);
            // kind was read before the crop bits were masked off, so the last argument is still 1
            // for kinds from PF_GRASS_KIND up.
            QueueCutPlant(static_cast<int32_t>(f), cell, kind >= PF_GRASS_KIND ? 1 : 0);
        }
    }
}

// Lists the field's cells that could come under the combine's bar this frame. It writes only the
// entries it fills, so the caller must have set the list to -1 beforehand. HarvestCutList then
// decides which of these cells the bar really takes.
void EPlantMgr::WypelnijScinalne(uint32_t slot, uint32_t field)
{
    if (slot >= static_cast<uint32_t>(MAX_TNACYCH_KOMBAJNOW) || field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    strField& rec = m_Grass[field];
    const HOBJECT combine = rec.pCombines[slot];
    const strTruck* t = TruckOf(combine);
    int32_t* list = rec.pCutLists[slot];
    // A reference to the stored count, so m_CutListFill is right on every way out: 0 after an
    // early return, the full size after an overflow.
    uint16_t& filled = m_CutListFill[field][slot];
    filled = 0;
    // While UnloadingTimer runs the list stays empty, so the combine cuts nothing.
    if (!t || !(t->kombajn || t->potatoes_harvester) || t->UnloadingTimer > 0.0f || !list)
        return;
    // The field's mesh is the bound one (its look-ups' object), not a search
    // of the object table by name.
    const HOBJECT mesh = m_FieldState[field].pFieldMesh.load();
    if (!mesh || !mesh->bActive) {
        LogStr2("Error - WypelnijScinalne nie znalazla mesha pola ", rec.szMeshes[0]);
        return;
    }
    if (mesh->ObjectType != OBJECT_MESH) {
        LogStr3("Error - pole ", rec.szMeshes[0], " nie jest meshem!");
        return;
    }
    const vm::Float3 a = t->WorkLineStart, b = t->WorkLineEnd;
    const vm::Float3& forward = combine->Orientation.vForward;
    // A point 4 m in front of the bar's middle. It lets a combine that drives in from outside
    // start listing cells before either end of its bar is over the field.
    const vm::Float3 ahead{(a.x + b.x) * 0.5f + forward.x * AHEAD_OF_BAR, (a.y + b.y) * 0.5f + forward.y * AHEAD_OF_BAR,
                           (a.z + b.z) * 0.5f + forward.z * AHEAD_OF_BAR};
    if (!IsPointOnField(field, a) && !IsPointOnField(field, b) && !IsPointOnField(field, ahead))
        return;
    const float reach = REACH_OF_BAR * vm::Distance(a, b);
    // Only the grid window around the bar's ends can hold cells in reach;
    // walked row by row it keeps the order of the whole array.
    uint32_t x0 = 0, x1 = rec.dwSzer, z0 = 0, z1 = rec.dwWys;
    const bool grid = CutWindow(field, a, b, reach, &x0, &x1, &z0, &z1);
    // Without a usable grid the whole array is walked as a single row: pitch is 0, so i equals gx
    // and runs from 0 to dwPlants.
    if (!grid) {
        x1 = rec.dwPlants;
        z1 = 1;
    }
    const uint32_t pitch = grid ? rec.dwSzer : 0;
    for (uint32_t gz = z0; gz < z1; ++gz)
        for (uint32_t gx = x0; gx < x1; ++gx) {
            const uint32_t i = gx + gz * pitch;
            const strPlant& plant = rec.pPlants[i];
            const uint32_t flags = PlantFlagsOf(plant);
            if (!(flags & PF_EXISTS) || !CropKindOf(flags) || (flags & PF_CUT) || plant.iCellTag == -1)
                continue;
            // Skipped only when outside both circles. A cell at exactly the reach counts as
            // outside.
            if (CompareFlat(a.x - plant.fX, a.z - plant.fZ, reach) >= 0 &&
                CompareFlat(b.x - plant.fX, b.z - plant.fZ, reach) >= 0)
                continue;
            // The cells first in array order are kept and the rest left out. Once listed cells
            // have been cut, PF_CUT keeps them off the list, which makes room for the others in
            // later passes.
            if (filled >= static_cast<uint32_t>(MAX_CIETYCH_ROSLIN)) {
                LogLine("MAX_CIETYCH_ROSLIN OVERFLOW!");
                return;
            }
            list[filled++] = static_cast<int32_t>(i);
        }
}

// Gives the block of columns x0 to x1 and rows z0 to z1, ends excluded, that can hold cells within
// reach of the bar. False means the field cannot be treated as a grid and the outputs are
// untouched, so the caller must walk every cell. True with four zeros means no cell is near.
bool EPlantMgr::CutWindow(uint32_t field, const vm::Float3& a, const vm::Float3& b, float reach, uint32_t* x0,
                          uint32_t* x1, uint32_t* z0, uint32_t* z1)
{
    const strField& rec = m_Grass[field];
    // The array has to be exactly dwSzer by dwWys cells, stored row by row. The product is taken
    // in 64 bits so that large sides cannot wrap round to a matching count.
    if (!rec.pPlants || !rec.dwSzer || !rec.dwWys || static_cast<uint64_t>(rec.dwSzer) * rec.dwWys != rec.dwPlants ||
        !std::isfinite(reach))
        return false;
    strCutGrid& g = m_CutGrid[field];
    // The origin and padding are measured once and kept while the array's address and count stay
    // the same. This relies on cells not being moved within an unchanged array.
    if (g.pPlants != rec.pPlants || g.dwPlants != rec.dwPlants) {
        g.pPlants = rec.pPlants;
        g.dwPlants = rec.dwPlants;
        g.fX0 = rec.pPlants[0].fX;
        g.fZ0 = rec.pPlants[0].fZ;
        // fPad becomes the largest offset, on either axis, of a cell from its ideal grid place.
        // Widening the window by it keeps displaced cells from being missed.
        g.fPad = 0.0f;
        for (uint32_t gz = 0; gz < rec.dwWys; ++gz)
            for (uint32_t gx = 0; gx < rec.dwSzer; ++gx) {
                const strPlant& p = rec.pPlants[gx + gz * rec.dwSzer];
                const float dx = std::fabs(p.fX - (g.fX0 + PLANT_CELL_SIZE * static_cast<float>(gx)));
                const float dz = std::fabs(p.fZ - (g.fZ0 + PLANT_CELL_SIZE * static_cast<float>(gz)));
                g.fPad = std::max(g.fPad, std::max(dx, dz));
            }
        // An infinite offset makes the grid useless. Forgetting the array sends the caller to the
        // full walk and has the grid measured again on the next call.
        if (!std::isfinite(g.fPad))
            g.pPlants = nullptr;
    }
    if (!g.pPlants)
        return false;
    // One more cell either way keeps the window clear of rounding.
    const float margin = reach + g.fPad + PLANT_CELL_SIZE;
    // Turns a stretch of coordinates into a first and an end index. If cells were 1 m wide with
    // the origin at 0, a bar from x = 10 to 16 with reach 4.2 and padding 0.1 has a margin of 5.3,
    // so 4.7 to 21.3 gives columns 4 up to, but not including, 22. The clamping comes before the
    // casts because converting a negative or too large float to unsigned is undefined.
    const auto range = [](float lo, float hi, float origin, uint32_t count, uint32_t* first, uint32_t* end) {
        const float f = std::floor((lo - origin) * PLANT_CELL_INVERSE);
        const float l = std::floor((hi - origin) * PLANT_CELL_INVERSE) + 1.0f;
        *first = f <= 0.0f ? 0u : f >= static_cast<float>(count) ? count : static_cast<uint32_t>(f);
        *end = l <= 0.0f ? 0u : l >= static_cast<float>(count) ? count : static_cast<uint32_t>(l);
    };
    range(std::min(a.x, b.x) - margin, std::max(a.x, b.x) + margin, g.fX0, rec.dwSzer, x0, x1);
    range(std::min(a.z, b.z) - margin, std::max(a.z, b.z) + margin, g.fZ0, rec.dwWys, z0, z1);
    if (*x0 >= *x1 || *z0 >= *z1)
        *x0 = *x1 = *z0 = *z1 = 0;
    return true;
}

// Walks the bar in samples, takes the listed cells under each one, and turns each into a refusal
// with a warning or into yield. Taken cells also go to dwScieteList, which UpdateCombines marks as
// cut afterwards. Must follow WypelnijScinalne for the same slot and field.
void EPlantMgr::HarvestCutList(uint32_t slot, uint32_t field)
{
    if (slot >= static_cast<uint32_t>(MAX_TNACYCH_KOMBAJNOW) || field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    strField& rec = m_Grass[field];
    const HOBJECT combine = rec.pCombines[slot];
    strTruck* t = TruckOf(combine);
    int32_t* list = rec.pCutLists[slot];
    if (!t || !(t->kombajn || t->potatoes_harvester) || !list || list[0] < 0)
        return;
    const vm::Float3 a = t->WorkLineStart, b = t->WorkLineEnd;
    const float length = vm::Distance(a, b);
    // Written as a negated test so that a NaN length is refused too. Bars of 0.75 m or less have
    // no sample, and the division by length below can never meet zero.
    if (!(length - BAR_END_MARGIN > BAR_STEP))
        return;
    const vm::Float3 u{(b.x - a.x) / length, (b.y - a.y) / length, (b.z - a.z) / length};
    const vm::Float3 forward = combine->Orientation.vForward;
    const strVehicleDsc* dsc = t->pDsc;
    const strVehicleDsc* header = DscOf(t->hFrontPartner);
    const bool cornHeader = header && header->corn;
    const bool potatoesOnly = dsc && dsc->potatoes_only;
    const bool beetsOnly = dsc && dsc->beets_only;
    const bool forPlayer = WorksForPlayer(combine);
    // Player and hired exclude each other. A machine that is neither still cuts its cells, but the
    // yield goes neither to the tank nor to the silos.
    const bool hired = !forPlayer && CRuchAI::IsHiredMachine(combine);
    const double capacity = dsc ? dsc->grain_capacity : 0.0;

    // Neither changes while the bar is walked.
    const int filled = std::min<int>(m_CutListFill[field][slot], MAX_CIETYCH_ROSLIN);
    const uint32_t cells = rec.dwPlants;
    // Only the entries whose cells lie within a sample's reach of the bar can
    // be taken. Walked in the list's order at every sample, they are taken
    // as a walk of all the entries takes them, in the same order.
    uint16_t nearBar[MAX_CIETYCH_ROSLIN];
    // nearBar holds positions in the cut list, not cell numbers, because a harvested entry is
    // struck out through that position. They are 16 bits wide, as is the stored fill count, which
    // limits MAX_CIETYCH_ROSLIN.
    int nearCount = 0;
    const CBarBand band(a, b, SAMPLE_REACH);
    for (int e = 0; e < filled; ++e) {
        const int32_t cell = list[e];
        // Cell numbers are checked here once, so the sampling loop below can index pPlants with
        // them directly.
        if (cell >= 0 && static_cast<uint32_t>(cell) < cells &&
            !band.Beyond(rec.pPlants[cell].fX, rec.pPlants[cell].fZ))
            nearBar[nearCount++] = static_cast<uint16_t>(e);
    }
    // Where the field's list of cut cells filled up (sample, entry): a walk of
    // all the entries ends with the log line at the next listed cell, near
    // the bar or not.
    int fullSample = -1, fullEntry = -1;
    // An earlier slot's combine may already have filled the field's list. fullEntry then stays -1,
    // and the check after the loop looks at the list from its first entry.
    if (rec.dwSciete >= static_cast<uint32_t>(MAX_SCIETYCH_ROSLIN))
        fullSample = 0;
    int sample = 0;
    for (float s = BAR_STEP; s < length - BAR_END_MARGIN; s += BAR_STEP, ++sample) {
        const float sx = a.x + u.x * s, sz = a.z + u.z * s;
        for (int k = 0; k < nearCount; ++k) {
            const int e = nearBar[k];
            const int32_t cell = list[e];
            if (cell < 0)   // taken at an earlier sample
                continue;
            if (rec.dwSciete >= static_cast<uint32_t>(MAX_SCIETYCH_ROSLIN)) {
                LogLine("p->dwSciete>=MAX_SCIETYCH_ROSLIN, wychodze");
                // Leaves the method altogether, so the check at its end cannot write the same log
                // line a second time.
                return;
            }
            strPlant& plant = rec.pPlants[cell];
            const uint32_t flags = PlantFlagsOf(plant);
            const uint32_t kind = CropKindOf(flags);
            if (!kind || CompareFlat(sx - plant.fX, sz - plant.fZ, SAMPLE_REACH) > 0)
                continue;
            const int crop = static_cast<int>(kind) - 1;
            const uint32_t stage = StageOf(flags);
            const bool root = crop == CROP_POTATOES || crop == CROP_BEETS;
            const bool grass = crop == CROP_GRASS;
            const bool notRipe = stage < 3;
            const bool withered = stage == 7;
            bool tankMismatch = false;
            // Settled before the refusals, so an almost empty tank takes on the kind of a cell
            // even if that cell is then refused.
            if (t->CargoFill >= TANK_EMPTY)
                tankMismatch = t->iCargoKind != crop;
            else
                t->iCargoKind = crop;
            // Entered before the refusals as well: a crop that is unripe, withered or wrong for
            // the machine is still cut down, it only brings no yield.
            rec.dwScieteList[rec.dwSciete++] = cell;
            if (rec.dwSciete >= static_cast<uint32_t>(MAX_SCIETYCH_ROSLIN) && fullSample < 0) {
                fullSample = sample;
                fullEntry = e;
            }
            if (forPlayer)
                Player.GrowSkill(SKILL_CUTTING, CUT_SKILL);

            // Refusals, in their order; withered grass goes silently.
            uint32_t refusal = UINT32_MAX;
            // The first match wins, so the order decides which warning is shown. If the player's
            // tank holds another crop and the cell is also unripe, he is told about the tank.
            // Hired machines skip the tank and corn header tests, but are refused unripe and
            // withered crops like the rest.
            if (root && !t->potatoes_harvester)
                refusal = WW_OTHER_MACHINE;
            else if (root && potatoesOnly && crop != CROP_POTATOES)
                refusal = WW_POTATOES_ONLY;
            else if (root && beetsOnly && crop != CROP_BEETS)
                refusal = WW_BEETS_ONLY;
            else if (!root && t->potatoes_harvester)
                refusal = WW_NO_GRAIN;
            else if (grass)
                refusal = WW_OTHER_MACHINE;
            else if (tankMismatch && !hired)
                refusal = WW_TANK_OTHER_CROP;
            else if (notRipe)
                refusal = WW_NOT_RIPE;
            else if (withered)
                refusal = WW_WITHERED;
            else if (!hired && cornHeader && crop != CROP_CORN)
                refusal = WW_CORN_HEADER_ONLY;
            else if (!hired && !cornHeader && crop == CROP_CORN)
                refusal = WW_CORN_HEADER_NEEDED;
            if (refusal != UINT32_MAX) {
                if (!(grass && withered))
                    Warn(refusal);
                continue;
            }

            // The yield, from the cell's flags before this harvest.
            t->bHarvestingNow = 1;
            // The yield is looked up by the tank's crop. For a machine that is not hired this
            // equals the cell's crop, as a mismatch was refused above; for a hired one the two may
            // differ. A kind outside the table counts as 0.1.
            const int tankCrop = t->iCargoKind;
            double y = 0.1 * GetSoilYieldFactor(field) *
                       (tankCrop >= 0 && tankCrop < FIELD_STAT_CROPS ? m_fCropYield[tankCrop] : 0.1);
            // Example with a soil factor and a crop yield of 1: the base is 0.1. Neither ploughed
            // nor cultivated leaves 0.1 * 0.5 * 0.65 = 0.0325, while a cell that is ploughed,
            // cultivated, fertilised and sprayed gives 0.1 * 1.2 * 1.2 = 0.144.
            if (!(flags & PF_PLOUGHED))
                y *= 0.5;
            if (!(flags & PF_CULTIVATED))
                y *= 0.65;
            if (!root && Env.m_fRain > RAIN_SPOILS)
                y *= 0.6;
            if (flags & PF_FERTILISED)
                y *= 1.2;
            if (flags & PF_SPRAYED)
                y *= 1.2;
            if (Env.m_dwMonth < 3)
                y *= 1.2;
            const strTruck* front = TruckOf(t->hFrontPartner);
            // Applies only with a heder on the front: V3 loses nothing, V2 keeps 92 percent and
            // any other 85. Without such a front partner there is no deduction.
            if (front && front->heder && header && !header->heder_V3)
                y *= header->heder_V2 ? 0.92 : 0.85;

            // The soil and treatment bits are used up by the harvest. This has to come after the
            // yield, which is worked out from them.
            SetPlantFlags(plant, flags & ~(PF_FERTILISED | PF_SPRAYED | PF_SOWN | PF_CULTIVATED | PF_PLOUGHED));
            QueueToolWork(WK_CLEAR, static_cast<uint8_t>(field), &a, &b, &forward, 0, 0);
            // Strikes the entry out for the samples still to come. With a step of 0.25 and a reach
            // of 0.8, a cell on the bar can lie within reach of seven samples and would otherwise
            // be paid for each time.
            list[e] = -1;

            if (forPlayer) {
                t->CargoMass += y;
            } else if (hired) {
                // Corn from a hired machine also feeds the silage, at twice the yield and only up
                // to its capacity, in addition to the full amount that goes to the silo.
                if (crop == CROP_CORN && CAnimalMgr::m_fSilage < CAnimalMgr::m_fSilageCapacity)
                    CAnimalMgr::m_fSilage =
                        std::min(CAnimalMgr::m_fSilage + static_cast<float>(2.0 * y), CAnimalMgr::m_fSilageCapacity);
                SiloMgr::AddHarvest(static_cast<float>(y), crop);
            }
            // Held to the capacity after each cell, and the fill is brought up to date with it,
            // because the next cell's tank test reads CargoFill. Without a descriptor the capacity
            // is 0 and the tank stays empty.
            t->CargoMass = std::min(t->CargoMass, capacity);
            // A tank of no capacity holds nothing and fills no share.
            t->CargoFill = t->potatoes_harvester ? CapacityShare(t->CargoMass, capacity)
                                                 : TANK_SHARE_FACTOR * CapacityShare(t->CargoMass, capacity);
            // Two harvested cells supply one straw drop of 0.5, and twelve reach STRAW_MAX. The
            // cap itself is applied in UpdateCombineStraw, so the amount may stand above it until
            // then.
            if (t->kombajn && !t->potatoes_harvester)
                t->StrawAmount += STRAW_PER_CELL;
        }
    }
    // The list filled up and no cell near the bar came after: a walk of all
    // the entries met a listed cell later in that sample, or in a later one,
    // and ended there.
    const bool laterInSample = fullSample >= 0 && AnyListed(list, fullEntry + 1, filled, cells);
    // After the loop, sample is the number of samples walked, so this asks whether at least one
    // more came after the one in which the list filled up.
    const bool laterSample = fullSample >= 0 && fullSample + 1 < sample && AnyListed(list, 0, filled, cells);
    if (laterInSample || laterSample)
        LogLine("p->dwSciete>=MAX_SCIETYCH_ROSLIN, wychodze");
}

// Takes the field first and the slot second, the reverse of WypelnijScinalne and HarvestCutList.
// Both are uint32_t, so a swapped call compiles without complaint.
void EPlantMgr::UpdateCombineStraw(uint32_t field, uint32_t slot)
{
    if (slot >= static_cast<uint32_t>(MAX_TNACYCH_KOMBAJNOW) || field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    const HOBJECT combine = m_Grass[field].pCombines[slot];
    strTruck* t = TruckOf(combine);
    if (!t || !t->kombajn || t->bStrawDone)
        return;
    t->bStrawDone = 1;
    const strVehicleDsc* header = DscOf(t->hFrontPartner);
    if (header && header->kombajn_id == UNLOADING_HEADER_ID)
        return;
    // Holds the outlet shut until there is enough straw. Below 1.0, or four cells, the timer keeps
    // being set back to 4 seconds; from 1.0 on it runs down. Once it is at 1 second or less, a
    // small amount no longer resets it, so an open outlet flows on until the straw is gone.
    if (t->StrawAmount == 0.0 || (t->StrawAmount < 1.0 && t->StrawOutletTimer > 1.0f))
        t->StrawOutletTimer = STRAW_WAIT;
    else
        t->StrawOutletTimer -= m_fFrameTime;
    if (t->StrawOutletTimer > 0.0f)
        return;
    vm::Float3 outlet{};
    if (!ReadSocketOrOrigin(combine, "wysyp", &outlet, nullptr))
        return;
    t->StrawCloudTimer -= m_fFrameTime;
    if (t->StrawCloudTimer <= 0.0f) {
        t->StrawCloudTimer = STRAW_CLOUD_EVERY;
        FX.CreateEffect("e_siano", &outlet);
    }
    t->StrawAmount = std::min(t->StrawAmount, STRAW_MAX);
    t->StrawDropTimer -= m_fFrameTime;
    if (t->StrawDropTimer > 0.0f)
        return;
    t->StrawDropTimer = STRAW_DROP_EVERY;
    // Taken off before the ray looks for ground, so the straw is used up even where no windrow can
    // be laid.
    t->StrawAmount -= STRAW_DROP;
    if (t->StrawAmount < 0.0) {
        t->StrawAmount = 0.0;
        t->StrawOutletTimer = STRAW_WAIT;
    }
    const vm::Float3 below{outlet.x, outlet.y - STRAW_RAY, outlet.z};
    strIntersectResult hit;
    InitIntersectResult(&hit);
    if (!IntersectSegmentTo(outlet, below, RayFilterGround, combine, &hit))
        return;
    // Other crops use up their straw and show the cloud, but leave nothing on the ground.
    if (t->iCargoKind == 0 || t->iCargoKind == CROP_BARLEY_WINDROW)
        g_PGroundMgr.AddEffect(combine->Orientation.vForward, hit.vPoint, WINDROW_DECAL, hit.vNormal);
}

// ---- Mowing -------------------------------------------------------------------------

namespace {

// One mowing pass of a machine over the player's current field.
void MowWith(EPlantMgr& mgr, HOBJECT machine, float reach, bool grassShortOnOrchard)
{
    // Read once, so the whole pass stays with one field even if the current field changes
    // meanwhile.
    const uint32_t field = mgr.m_dwCurrentField.load();
    if (field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    strField& rec = mgr.m_Grass[field];
    const strTruck* t = TruckOf(machine);
    if (!rec.pPlants || !rec.dwPlants || !t || !t->pDsc)
        return;
    // One timer serves every mowing call and CutOrchardTrees. Each call that gets this far adds
    // the frame time, and the one that reaches 0.1 seconds does the cutting and sets it back to
    // zero for the others.
    mgr.m_fMowTimer += mgr.m_fFrameTime;
    if (mgr.m_fMowTimer < MOW_EVERY)
        return;
    mgr.m_fMowTimer = 0.0f;
    const strVehicleDsc& d = *t->pDsc;
    const bool orchard = mgr.m_Orchards[field].bIsOrchard != 0;
    vm::Float3 sockets[DSC_WORKING_FX];
    bool present[DSC_WORKING_FX] = {};
    const uint32_t effects = std::min<uint32_t>(d.dwWorkingFX, DSC_WORKING_FX);
    for (uint32_t n = 0; n < effects; ++n) {
        HOBJECT on = ResolveAttachmentNumber(t, AttachmentNumbering::WorkingEffect, d.working_FX[n].attachment);
        // Without a resolved attachment the socket is read on the machine itself. A socket that
        // cannot be read is marked absent and cuts nothing.
        present[n] = ReadSocketOrOrigin(on ? on : machine, d.working_FX[n].socket, &sockets[n], nullptr);
    }
    for (uint32_t i = 0; i < rec.dwPlants; ++i) {
        strPlant& plant = rec.pPlants[i];
        const uint32_t flags = PlantFlagsOf(plant);
        if (!(flags & PF_EXISTS) || !CropKindOf(flags) || (flags & PF_CUT))
            continue;
        // A coarse test on the machine's own position that spares distant cells the socket loop.
        // It is also a hard limit: a socket reaching cells more than 6 m from that position does
        // not cut them.
        if (Flat(machine->vPosition, plant.fX, plant.fZ) > MOW_NEAR)
            continue;
        uint32_t n = 0;
        // Stops at the first socket that reaches the cell. n is used again at the end to choose
        // that socket's effect name.
        while (n < effects && !(present[n] && Flat(sockets[n], plant.fX, plant.fZ) <= reach))
            ++n;
        if (n == effects)
            continue;
        // Only a cell cut grows the skill and raises the mowing warnings.
        Player.GrowSkill(SKILL_CUTTING, CUT_SKILL);
        const uint32_t stage = StageOf(flags);
        // The lying grass decal appears on one cut cell in p on average: 5 for stages 2 and 3,
        // then 6, 7 and 8 for stages 4 to 6, and 15 beyond. Below stage 2 there is none.
        int p = 5;
        bool decal = true;
        // A crop other than grass is warned about but still cut. If it is also below stage 2, the
        // warning about short grass can replace this one.
        if (CropKindOf(flags) != PF_GRASS_KIND) {
            Warn(WW_MOWER_NOT_GRASS);
            decal = false;
        }
        if (stage < 2) {
            if (grassShortOnOrchard || !orchard)
                Warn(WW_GRASS_SHORT);
            decal = false;
        }
        if (stage >= 4)
            p = stage == 4 ? 6 : stage == 5 ? 7 : stage == 6 ? 8 : 15;
        SetPlantFlags(plant, flags | PF_CUT);
        mgr.QueueCutPlant(static_cast<int32_t>(field), static_cast<int32_t>(i), 0);
        float lift = 0.4f;
        if (!orchard && decal && GameRand() % p == 0) {
            const float angle = static_cast<float>(GameRand() % 360) * 0.017453292f;
            const vm::Float3 direction{std::cos(angle), 0.0f, std::sin(angle)};
            const vm::Float3 at{plant.fX, plant.fY - 0.1f, plant.fZ};
            g_PGroundMgr.AddEffect(direction, at, LYING_GRASS_DECAL, vm::Float3{0.0f, 1.0f, 0.0f});
            lift = 0.3f;
        }
        const vm::Float3 at{plant.fX, plant.fY + lift, plant.fZ};
        FX.CreateEffect(d.working_FX[n].name, &at);
    }
}

// Reads pDsc without a check, so the caller has to test it first, as the order of conditions in
// CutWithRearMachine does. Machines without rotate_cmd4 have nothing to unfold and always pass.
bool Unfolded(const strTruck* t) { return !t->pDsc->rotate_cmd4 || t->FoldState == t->FoldWorkState; }

} // namespace

void EPlantMgr::CutWithRearMachine()
{
    const HOBJECT vehicle = PlayerVehicle();
    const strTruck* tractor = TruckOf(vehicle);
    if (!tractor)
        return;
    const HOBJECT machine = tractor->hRearPartner;
    const strTruck* t = TruckOf(machine);
    // Lift 0 goes with the rear partner and lift 1 with the front one. The rear lift must be fully
    // down, whereas the front mower and the tree cutter also work while theirs is still lowering.
    if (!t || !t->pDsc || !t->CmdWorkOn || !Unfolded(t) || tractor->LiftState[0] != LIFT_LOWERED || t->pDsc->nawoz ||
        t->pDsc->sprayer)
        return;
    MowWith(*this, machine, MOW_REACH, true);
}

void EPlantMgr::CutWithFrontMachine()
{
    const HOBJECT vehicle = PlayerVehicle();
    const strTruck* tractor = TruckOf(vehicle);
    if (!tractor || (tractor->LiftState[1] != LIFT_LOWERED && tractor->LiftState[1] != LIFT_LOWERING))
        return;
    const HOBJECT machine = tractor->hFrontPartner;
    const strTruck* t = TruckOf(machine);
    if (!t || !t->kosiarka)
        return;
    MowWith(*this, machine, MOW_REACH, true);
}

void EPlantMgr::CutWithVehicle()
{
    const HOBJECT vehicle = PlayerVehicle();
    const strTruck* t = TruckOf(vehicle);
    if (!t || !t->kosiarka || !t->CmdWorkOn)
        return;
    // The vehicle's own mower reaches slightly further than a hitched one, and false keeps it from
    // warning about short grass in an orchard.
    MowWith(*this, vehicle, MOW_REACH_SELF, false);
}

void EPlantMgr::CutOrchardTrees()
{
    const strTruck* p = TruckOf(PlayerVehicle());
    if (!p || (p->LiftState[1] != LIFT_LOWERED && p->LiftState[1] != LIFT_LOWERING))
        return;
    const HOBJECT cutter = p->hFrontPartner;
    const strTruck* t = TruckOf(cutter);
    if (!t || !t->pDsc || !t->pDsc->tree_cutter)
        return;
    m_fMowTimer += m_fFrameTime;
    if (m_fMowTimer < MOW_EVERY)
        return;
    m_fMowTimer = 0.0f;
    const uint32_t field = m_dwCurrentField.load();
    if (field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    const strOrchard& orchard = m_Orchards[field];
    strDrzewko* trees = m_pOrchardTrees[field];
    if (!orchard.bIsOrchard || !trees || !orchard.dwTrees)
        return;
    const vm::Float3& forward = cutter->Orientation.vForward;
    // Trees are measured from a point 1.2 m ahead of the cutter's position, not from the position
    // itself.
    const vm::Float3 at{cutter->vPosition.x + forward.x * TREE_CUT_AHEAD, cutter->vPosition.y + forward.y * TREE_CUT_AHEAD,
                        cutter->vPosition.z + forward.z * TREE_CUT_AHEAD};
    for (uint32_t i = 0; i < orchard.dwTrees; ++i) {
        strDrzewko& tree = trees[i];
        if (tree.byKind >= TreeDefs::dwDefs || Flat(tree.vPosition, at.x, at.z) > TREE_CUT_REACH)
            continue;
        // Only one tree can be falling at a time. The previous one must be deleted before
        // StartFallingTree overwrites its handle, or nothing would remove it any more. If two
        // trees are cut in one pass, only the second is seen to fall.
        DeleteFallingTree();
        StartFallingTree(TreeObject(tree.hDrzewko));
        if (HOBJECT fruit = TreeObject(tree.hFruit))
            Engine.DeleteObject(fruit);
        // The tree object is not deleted here: m_hFallingTree now holds it and removes it after
        // the fall. Clearing the record's handles keeps the orchard from referring to objects it
        // has given up.
        tree.hDrzewko = 0;
        tree.hFruit = 0;
        tree.byKind = NO_TREE;
        char sound[64];
        std::snprintf(sound, sizeof(sound), "sounds\\saw_middle00%i.wav", GameRand() % 5 + 1);
        SoundMgr.PlaySound3DOnce(sound, &at, SAW_RANGE);
        Multi.BeginFieldCells(cutter, field);
        for (uint32_t n = 0; n < t->pDsc->dwWorkingFX; ++n)
            SpawnWorkingFX(field, cutter, n, 0, 0, 1);
        Multi.SendFieldCells();
    }
}

// ---- The falling tree ----------------------------------------------------------------

void EPlantMgr::StartFallingTree(HOBJECT tree)
{
    // Does not release a tree that is already falling, so DeleteFallingTree comes first. A null
    // tree is accepted and leaves UpdateFallingTree with nothing to do.
    m_hFallingTree = tree;
    m_fFallingTreeTime = 0.0f;
    if (!tree)
        return;
    // The pose at the start is kept because UpdateFallingTree works out each frame from it and the
    // elapsed time, so errors do not add up over the fall.
    m_vFallingTreeStart = tree->vPosition;
    m_qFallingTree = tree->Orientation.qRotation;
    UpdateObjectMatrix(tree);
}

void EPlantMgr::DeleteFallingTree()
{
    if (m_hFallingTree)
        Engine.DeleteObject(m_hFallingTree);
    m_hFallingTree = nullptr;
    m_fFallingTreeTime = 0.0f;
}

void EPlantMgr::UpdateFallingTree()
{
    const HOBJECT tree = m_hFallingTree;
    if (!tree)
        return;
    m_fFallingTreeTime += m_fFrameTime;
    // By the end the tree has sunk 2 m and turned 1.2 radians, about 69 degrees; it is then
    // removed, not left lying.
    if (m_fFallingTreeTime > FALL_TIME) {
        DeleteFallingTree();
        return;
    }
    const vm::Float3 position{m_vFallingTreeStart.x, m_vFallingTreeStart.y - FALL_SPEED * m_fFallingTreeTime,
                              m_vFallingTreeStart.z};
    SetObjectPosition(&position, tree, false);
    // Turned about the player's vehicle's right axis from its start
    // orientation.
    const HOBJECT vehicle = PlayerVehicle();
    // If the player has left his vehicle during the fall, the world's x axis takes its place.
    const vm::Float3 axis = vehicle ? vehicle->Orientation.vRight : vm::Float3{1.0f, 0.0f, 0.0f};
    strOrientation o = tree->Orientation;
    // The copy is put back to the start rotation and its axes rebuilt before turning. Without this
    // the angle, which is the total since the start, would be added to last frame's pose.
    o.qRotation = m_qFallingTree;
    UpdateOrientation(&o);
    RotateOrientationAxis(&axis, &o, FALL_TURN * m_fFallingTreeTime);
    SetObjectOrientation(tree, &o);
}
