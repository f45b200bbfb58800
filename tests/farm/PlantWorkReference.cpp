// The plant worker's pass, written step by step without shortcuts (see the
// header). Log lines are left out: they change no state.
#include "tests/farm/PlantWorkReference.h"

#include "core/engine/Settings.h"
#include "environment/Env.h"
#include "world/SaveMgr.h"

#include <algorithm>
#include <cmath>

namespace {

// One field holds the warning, so a later call replaces an earlier one and the last warning raised
// in a pass is the one that stays.
void Raise(EPlantMgr& mgr, uint32_t warning) { mgr.m_WorkerResults.dwWarning = warning; }

uint32_t Stage(uint32_t f) { return (f >> 21) & 7u; }
// Zero means no crop. Otherwise it is the crop index plus one, so crop 0 is stored as 1 and crop
// 10 as 11.
uint32_t Kind(uint32_t f) { return (f >> 8) & 15u; }
bool Bit(uint32_t f, int bit) { return (f >> bit) & 1u; }
uint32_t Clear(uint32_t f, std::initializer_list<int> bits)
{
    for (int b : bits)
        f &= ~(1u << b);
    return f;
}
constexpr uint32_t KIND_BITS = 0xFu << 8;
constexpr uint32_t DAY_BITS = 0xFFu << 12;
constexpr uint32_t STAGE_BITS = 0x7u << 21;

// Turns a cell into a freshly sown one: bit 1 on, kind, day and year parity written, stage and cut
// mark (bit 24) back to zero. The old fields must be masked out first because the new values are
// ORed in. The ground bits 2 and 3 and the treatment bits 29 and 30 survive. Crop 2 on day 100 of
// an odd year gives kind 3, day 100 and bit 20 set.
uint32_t Stamp(uint32_t f, uint32_t crop, uint32_t day, uint32_t year)
{
    f &= ~(KIND_BITS | DAY_BITS | (1u << 20) | STAGE_BITS | (1u << 24));
    f |= 1u << 1;
    f |= (crop + 1) << 8;
    f |= (day & 0xFFu) << 12;
    if (year & 1u)
        f |= 1u << 20;
    return f;
}

} // namespace

// Applies one tool stroke from a to b to the cells near it. workKind is a bit mask, and several
// kinds of work can run on a cell in the fixed order below, each seeing the flags the one before
// left. Returns true when a cell changed, or when kind 0 asked for a rebuild alone. The vector c
// may be null; a and b may not.
bool ReferenceApplyToolWork(EPlantMgr& mgr, uint8_t workKind, const vm::Float3* a, const vm::Float3* b,
                            const vm::Float3* c, uint32_t field, uint8_t crop, uint8_t notify)
{
    // 1.
    if (!a || !b || field >= 160 || field >= mgr.m_dwGrass.load())
        return false;
    strField& g = mgr.m_Grass[field];
    if (g.dwPlants == 0)
        return false;
    if (workKind == 0) {
        ReferenceRebuildFieldCells(mgr, field);
        return true;
    }
    // 2.
    const bool whole = workKind & 0x80;
    const bool sow = (workKind & 0x04) && crop <= 10;   // a crop past the table sows nothing
    const bool plough = workKind & 0x01;
    // Compared with the exact value: 0x02 alone cultivates, while 0x02 together with sowing (0x06)
    // counts as drilling, which sows and marks the cell cultivated in one go.
    const bool cultivateOnly = workKind == 0x02;
    const bool drill = (workKind & 0x02) && workKind != 0x02;
    const bool fertilise = workKind & 0x10;
    const bool clear = workKind & 0x08;
    const bool spray = workKind & 0x20;
    // 3.
    const vm::Float3 A = *a, B = *b;
    const vm::Float3 M{(A.x + B.x) * 0.5f, (A.y + B.y) * 0.5f, (A.z + B.z) * 0.5f};
    const float dx = B.x - A.x, dy = B.y - A.y, dz = B.z - A.z;
    const float L = std::sqrt(dx * dx + dz * dz);
    // A cell must pass two tests: within R of the midpoint in three dimensions, and within r of a
    // sample in x and z. With L = 10, R is 6, so on level ground the stroke reaches 1 past each
    // end although r is 1.3.
    float R = std::max(0.6f * L, 2.6f);
    float r = 1.3f;
    vm::Float3 samples[128];
    int n = 0;
    samples[n++] = A;
    // A stroke this short is covered by its two ends.
    if (L < 0.5f) {
        samples[n++] = B;
    } else {
        float len = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (len == 0.0f)
            len = 1.0f;
        const vm::Float3 s{dx / len * 0.5f, dy / len * 0.5f, dz / len * 0.5f};
        // Points every 0.5 along the stroke, measured in three dimensions but counted against the
        // horizontal length. A level stroke of 2 gives A, four steps and B, six samples in all.
        // The limit on n keeps the array from overflowing on long strokes.
        for (int k = 1; static_cast<float>(k) * 0.5f <= L && n < 128; ++k) {
            const float fk = static_cast<float>(k);
            samples[n++] = vm::Float3{A.x + s.x * fk, A.y + s.y * fk, A.z + s.z * fk};
        }
        if (n < 127)
            samples[n++] = B;
    }
    if (fertilise) {
        r = 12.0f;
        R = 15.0f;
    }
    // Comes after the fertiliser radii, so when both bits are set r is 3 while R stays 15.
    if (spray)
        r = 3.0f;
    // 4.
    if (!g.pPlants)
        return false;
    // 5.
    const FieldState& state = mgr.m_FieldState[field];
    const uint32_t day = Env.m_dwDayOfYear, year = Env.m_dwYear;
    bool changed = false;
    for (uint32_t k = 0; k < g.dwPlants; ++k) {
        strPlant& cell = g.pPlants[k];
        const float ex = cell.fX - M.x, ey = cell.fY - M.y, ez = cell.fZ - M.z;
        // Written as a negated "less than", so a distance that is not a number also skips the
        // cell.
        if (!(std::sqrt(ex * ex + ey * ey + ez * ez) < R) && !whole)
            continue;
        // There is no break after a hit: the work is repeated for each sample in reach, on the
        // flags the previous sample left.
        for (int i = 0; i < n; ++i) {
            const float hx = cell.fX - samples[i].x, hz = cell.fZ - samples[i].z;
            if (!(std::sqrt(hx * hx + hz * hz) < r) && !whole)
                continue;
            uint32_t f = PlantFlagsOf(cell);
            const uint32_t before = f;
            if (plough) {
                if (Bit(f, 1)) {
                    // Warning 4 stands for a crop destroyed while it is still uncut and below
                    // stage 6.
                    if (Stage(f) < 6 && !Bit(f, 24) && notify)
                        Raise(mgr, 4);
                    f &= ~KIND_BITS;
                }
                f = Clear(f, {1, 2, 8, 9, 10, 11, 24, 29, 30}) | (1u << 3);
            }
            // Runs after ploughing, which has already removed the crop kind. With both bits set
            // the ground marks are therefore cleared again, bit 3 included.
            if (clear && !((f & KIND_BITS) && !Bit(f, 24)))   // a standing crop keeps its ground
                f = Clear(f, {1, 2, 3, 29, 30});
            if (cultivateOnly) {
                // An unploughed cell warns only while the ploughed share of the field is 0.9 or
                // less, so a few missed cells do not raise it. Warning 4 below can still replace
                // this one.
                if (!Bit(f, 3) && notify && state.fPloughed <= 0.9f)
                    Raise(mgr, 1);
                if (Bit(f, 1)) {
                    if (Stage(f) < 6 && !Bit(f, 24) && notify)
                        Raise(mgr, 4);
                    f &= ~KIND_BITS;
                    f = Clear(f, {24});
                }
                f = Clear(f, {1, 8, 9, 10, 11, 24, 29, 30}) | (1u << 2);
            }
            // Only cells with bit 0 can be sown; ploughing and cultivating do not ask for it.
            if (sow && Bit(f, 0)) {
                if (!Bit(f, 3) && notify && state.fPloughed <= 0.9f)
                    Raise(mgr, 2);
                // Drilling is exempt because it marks the cell cultivated itself.
                if (Bit(f, 3) && !Bit(f, 2) && !drill && notify && state.fCultivated <= 0.9f)
                    Raise(mgr, 3);
                if (Bit(f, 1)) {
                    // Stage 0 is left out here, unlike in ploughing, so a cell just sown by the
                    // previous sample does not warn about its own seed.
                    if (Stage(f) >= 1 && Stage(f) <= 5 && !Bit(f, 24) && notify)
                        Raise(mgr, 4);
                    f &= ~KIND_BITS;
                }
                f = Stamp(f, crop, day, year);
                if (drill)
                    f |= 1u << 2;
                f = Clear(f, {21, 22, 23, 24});
            }
            if (fertilise || spray) {
                float vx = M.x - cell.fX, vz = M.z - cell.fZ;
                float vl = std::sqrt(vx * vx + vz * vz);
                vx = vl > 0.0f ? vx / vl : 0.0f;
                vz = vl > 0.0f ? vz / vl : 0.0f;
                float cx = c ? c->x : 0.0f, cz = c ? c->z : 0.0f;
                const float cl = std::sqrt(cx * cx + cz * cz);
                cx = cl > 0.0f ? cx / cl : 0.0f;
                cz = cl > 0.0f ? cz / cl : 0.0f;
                // True for cells behind the midpoint as seen along c. With c = (0, 0, 1) and the
                // midpoint at the origin, a cell at z = -5 gives 1 and counts, one at z = 5 gives
                // -1 and does not. A null or zero c gives 0, so then only whole-field work marks
                // cells.
                const bool behind = vx * cx + vz * cz > 0.1f;
                if (fertilise && (behind || whole))
                    f |= 1u << 29;
                if (spray && (behind || whole))
                    f |= 1u << 30;
            }
            if (f != before) {
                SetPlantFlags(cell, f);
                changed = true;
            }
        }
    }
    // 6.
    if (changed)
        ReferenceRebuildFieldCells(mgr, field);
    ReferenceUpdateFieldStats(mgr, field);
    return changed;
}

// Works the inbox in order, so a later item sees the ground an earlier one left. The count is
// zeroed only after the loop; otherwise the next pass would repeat the items.
void ReferenceDrainToolWork(EPlantMgr& mgr)
{
    for (uint32_t i = 0; i < mgr.m_dwToolInbox; ++i) {
        const ToolWorkItem& item = mgr.m_ToolInbox[i];
        if (item.byField >= mgr.m_dwGrass.load())
            continue;
        ReferenceApplyToolWork(mgr, item.WorkKind, &item.vA, &item.vB, &item.vC, item.byField, item.byCrop,
                               item.bNotify);
    }
    mgr.m_dwToolInbox = 0;
}

// Does one job on all cells of a field, without distances or warnings: 0 ploughs, 1 cultivates, 2
// to 11 sow crop job - 2, 13 harvests. Other numbers leave the flags as they are but still refresh
// the cells and statistics.
void ReferenceZlecam(EPlantMgr& mgr, int32_t job, uint32_t field)
{
    if (field >= mgr.m_dwGrass.load() || field >= 160)
        return;
    strField& g = mgr.m_Grass[field];
    if (!g.pPlants || g.dwPlants == 0)
        return;
    for (uint32_t k = 0; k < g.dwPlants; ++k) {
        strPlant& cell = g.pPlants[k];
        uint32_t f = PlantFlagsOf(cell);
        const uint32_t old = f;
        if (job == 0) {
            f = Clear(f, {1, 2, 8, 9, 10, 11, 21, 22, 23, 24}) | (1u << 3);
        } else if (job == 1) {
            f = Clear(f, {1, 8, 9, 10, 11, 24}) | (1u << 2);
        } else if (job >= 2 && job <= 11) {
            if (Bit(f, 0))
                f = Stamp(f, static_cast<uint32_t>(job - 2), Env.m_dwDayOfYear, Env.m_dwYear);
        } else if (job == 13) {
            if (Bit(f, 0) && Kind(f) != 0 && !Bit(f, 24)) {
                // Only stages 3 to 5 pay a yield. A younger or older crop is still marked cut
                // below, for nothing.
                if (Stage(old) >= 3 && Stage(old) <= 5 && Kind(old) <= 11) {
                    const int crop = static_cast<int>(Kind(old)) - 1;
                    // With a soil factor of 1 and a crop yield of 12 the cell gives 1.2. Without
                    // ploughing that halves to 0.6; with ploughing, cultivation and both
                    // treatments it rises to 1.728. The old flags are read because the ground and
                    // treatment bits are cleared afterwards.
                    float y = mgr.GetSoilYieldFactor(field) * mgr.m_fCropYield[crop] * 0.1f;
                    if (!Bit(old, 3))
                        y *= 0.5f;
                    if (!Bit(old, 2))
                        y *= 0.65f;
                    if (Bit(old, 29))
                        y *= 1.2f;
                    if (Bit(old, 30))
                        y *= 1.2f;
                    if (Env.m_dwMonth < 3)
                        y *= 1.2f;
                    // Silage counts cells, one each whatever the yield, and crop 1 is added to the
                    // harvest as well.
                    if (crop == 1)
                        mgr.m_WorkerResults.fSilage += 1.0f;
                    if (crop <= 5)
                        mgr.m_WorkerResults.fHarvest[crop] += y;
                }
                f |= 1u << 24;
            }
            // Outside the crop test, so bare cells lose their ground and treatment marks too.
            f = Clear(f, {1, 2, 3, 29, 30});
        }
        SetPlantFlags(cell, f);
    }
    ReferenceRebuildFieldCells(mgr, field);
    ReferenceUpdateFieldStats(mgr, field);
}

// Recomputes each cell's stage from its sowing date, so running it again on the same day does not
// age a crop further. It changes flags only; the vertices follow at the next rebuild.
bool ReferenceUpdateGrowth(EPlantMgr& mgr)
{
    const int32_t d = static_cast<int32_t>(Env.m_dwDayOfYear);
    const uint32_t y = Env.m_dwYear & 1u;
    bool changed = false;
    for (uint32_t field = 0; field < mgr.m_dwGrass.load() && field < 160; ++field) {
        strField& g = mgr.m_Grass[field];
        if (!g.pPlants)
            continue;
        const bool orchard = mgr.m_Orchards[field].bIsOrchard;
        for (uint32_t k = 0; k < g.dwPlants; ++k) {
            strPlant& cell = g.pPlants[k];
            uint32_t f = PlantFlagsOf(cell);
            const uint32_t old = f;
            if (!Bit(f, 0) || cell.iCellTag == -1)
                continue;
            // 1.
            if (Kind(f) == 0) {
                if (!orchard)
                    continue;
                f &= ~(KIND_BITS | DAY_BITS | (1u << 20));
                f |= 8u << 8;
                f |= (Env.m_dwDayInMonth & 0xFFu) << 12;
                f |= y << 20;
            }
            // 2.
            if (orchard && Bit(f, 20) != y) {
                f &= ~(DAY_BITS | (1u << 20) | (1u << 24));
                f |= y << 20;
            }
            // 3.
            const int32_t sown = static_cast<int32_t>((f >> 12) & 0xFFu);
            const bool sameYear = Bit(f, 20) == y;
            // Removes a crop dated later than today in a year of the same parity, and a crop of
            // stage 6 or more left from a year of the other parity. Only the parity is stored, so
            // a date two years back reads as this year.
            if ((sown > d && sameYear) || (Stage(f) >= 6 && !sameYear)) {
                f = Clear(f, {1, 2, 3, 8, 9, 10, 11, 29, 30, 20}) | (y << 20);
            } else {
                // 4.
                int32_t age = d - sown;
                if (age < 0)
                    age = 0;
                // 200 exceeds each t7 below, so a crop from the other year goes to stage 7. Sown
                // on day 250 and seen on day 20 of the next year, it becomes stage 7 now and is
                // removed by the next call.
                if (!sameYear)
                    age = 200;
                // The limits are exclusive: at age 100 the stage is still 2, at 101 it is 3 and at
                // 141 it is 7. Kind 2 reaches those stages at 155 and 187. Stages 4 to 6 are not
                // assigned here.
                int32_t t1 = 30, t2 = 60, t3 = 100, t7 = 140;
                if (Kind(f) == 2) {
                    t2 = 80;
                    t3 = 154;
                    t7 = 186;
                }
                // With -1 an orchard cell is at stage 1 from age 0 on.
                if (Kind(f) == 8 && orchard)
                    t1 = -1;
                uint32_t stage = 0;
                if (age > t7)
                    stage = 7;
                else if (age > t3)
                    stage = 3;
                else if (age > t2)
                    stage = 2;
                else if (age > t1)
                    stage = 1;
                if (stage != Stage(f))
                    f = (f & ~STAGE_BITS) | (stage << 21);
            }
            if (f != old) {
                SetPlantFlags(cell, f);
                changed = true;
            }
        }
    }
    return changed;
}

// Marks single cells as cut and takes their ground marks, keeping the crop kind unless the item
// asks to clear it. Items with a field or cell out of range are dropped, and the inbox is emptied
// either way.
bool ReferenceApplyCutItems(EPlantMgr& mgr)
{
    bool changed = false;
    for (uint32_t i = 0; i < mgr.m_dwCutInbox; ++i) {
        const CutPlantItem& item = mgr.m_CutInbox[i];
        // The sign is tested before the cast, which would turn a negative index into a huge one.
        if (item.iField < 0 || item.iField >= 160 || static_cast<uint32_t>(item.iField) >= mgr.m_dwGrass.load())
            continue;
        strField& g = mgr.m_Grass[item.iField];
        if (!g.pPlants || g.dwPlants == 0 || item.iCell < 0 || static_cast<uint32_t>(item.iCell) >= g.dwPlants)
            continue;
        uint32_t f = PlantFlagsOf(g.pPlants[item.iCell]);
        const uint32_t old = f;
        f |= 1u << 24;
        f = Clear(f, {1, 2, 3});
        if (item.bClearCrop)
            f &= ~KIND_BITS;
        SetPlantFlags(g.pPlants[item.iCell], f);
        changed = changed || f != old;
    }
    mgr.m_dwCutInbox = 0;
    return changed;
}

// Refreshes only the cut share, and only for the field the player is on; an index of 160 means
// there is none.
void ReferenceRefreshCurrentFieldCut(EPlantMgr& mgr)
{
    const uint32_t field = mgr.m_dwCurrentField;
    if (field >= 160)
        return;
    const strField& g = mgr.m_Grass[field];
    uint32_t n = 0, c = 0;
    for (uint32_t k = 0; g.pPlants && k < g.dwPlants; ++k) {
        const uint32_t f = PlantFlagsOf(g.pPlants[k]);
        if (!Bit(f, 0))
            continue;
        ++n;
        // Late cells of kind 8 do not count as cut here, whereas the full statistics leave out
        // late cells of every kind.
        if (Bit(f, 24) && !(Kind(f) == 8 && Stage(f) >= 6))
            ++c;
    }
    float cut = n ? static_cast<float>(c) / static_cast<float>(n) : 0.0f;
    if (cut > 1.0f)
        cut = 1.0f;
    mgr.m_FieldState[field].fCut = cut;
}

// Recomputes the field's shares from its cells. It also writes to cells, since late ones lose
// their treatment marks.
void ReferenceUpdateFieldStats(EPlantMgr& mgr, uint32_t field)
{
    if (field >= mgr.m_dwGrass.load() || field >= 160)
        return;
    strField& g = mgr.m_Grass[field];
    FieldState& s = mgr.m_FieldState[field];
    // 1.
    if (!g.pPlants || g.dwPlants == 0) {
        s.iGrowsCopy = g.iGrows;
        // Takes one number from the manager's generator, so the number of calls on empty fields
        // affects the later draws. A draw below 32768 gives a value from 0.05 up to 0.1.
        s.fRand1 = 0.05f + 0.05f * (static_cast<float>(mgr.NextRand()) / 32768.0f);
        s.fRand2 = s.fPloughed = s.fCultivated = s.fSown = s.fCut = s.fTreated = s.fRipe = 0.0f;
        s.fZero = 0.0f;
        for (float& crop : s.fCrop)
            crop = 0.0f;
        return;
    }
    // 2.
    uint32_t N = 0, ploughed = 0, cultivated = 0, sown = 0, treated = 0, cut = 0, ripe = 0;
    uint32_t crops[10] = {};
    for (uint32_t k = 0; k < g.dwPlants; ++k) {
        strPlant& cell = g.pPlants[k];
        uint32_t f = PlantFlagsOf(cell);
        if (!Bit(f, 0))
            continue;
        ++N;
        const bool late = Stage(f) >= 6;
        if (Bit(f, 3))
            ++ploughed;
        if (Bit(f, 2))
            ++cultivated;
        if (Bit(f, 1) && !late)
            ++sown;
        // Must come before the treated count, so that a late cell is not counted as treated.
        if (late) {
            f = Clear(f, {29, 30});
            SetPlantFlags(cell, f);
        }
        if (Bit(f, 29) || Bit(f, 30))
            ++treated;
        if (Bit(f, 24) && !late)
            ++cut;
        const uint32_t kind = Kind(f);
        // The upper limit protects the ten counters: kind 11 has no slot and is left out of the
        // ripe count too.
        if (kind >= 1 && kind <= 10 && !late && !Bit(f, 24)) {
            ++crops[kind - 1];
            if (Stage(f) >= 3 && Stage(f) <= 5)
                ++ripe;
        }
    }
    // 3.
    const float q = N ? 1.0f / static_cast<float>(N) : 1.0f;
    s.fPloughed = static_cast<float>(ploughed) * q;
    s.fCultivated = static_cast<float>(cultivated) * q;
    s.fSown = static_cast<float>(sown) * q;
    s.fCut = static_cast<float>(cut) * q;
    s.fTreated = static_cast<float>(treated) * q;
    s.fRipe = static_cast<float>(ripe) * q;
    for (int k = 0; k < 10; ++k)
        s.fCrop[k] = static_cast<float>(crops[k]) * q;
    s.fZero = 0.0f;
}

// Brings the vertex weights in line with the cell flags and then announces the new data. Without
// vertices or plants it returns before setting either signal.
void ReferenceRebuildFieldCells(EPlantMgr& mgr, uint32_t field)
{
    if (field >= mgr.m_dwGrass.load() || field >= 160)
        return;
    strField& g = mgr.m_Grass[field];
    if (!g.pVertices || !g.pPlants)
        return;
    const bool orchard = mgr.m_Orchards[field].bIsOrchard;
    for (uint32_t k = 0; k < g.dwPlants; ++k) {
        uint32_t f = PlantFlagsOf(g.pPlants[k]);
        // Orchard cells are forced to sown, cultivated and ploughed ground with kind 8 at every
        // rebuild, whatever earlier work did to them. This precedes the vertex limit, so cells
        // beyond the last vertex get it too.
        if (orchard) {
            f |= (1u << 1) | (1u << 2) | (1u << 3);
            f = (f & ~KIND_BITS) | (8u << 8);
            SetPlantFlags(g.pPlants[k], f);
        }
        if (k >= g.dwVertices)
            continue;
        strFieldVertex& v = g.pVertices[k];
        v.fGround[0] = v.fGround[1] = v.fGround[2] = v.fGround[3] = 0.0f;
        // Exactly one weight is set, the latest state of the ground winning: a cell that is
        // ploughed, cultivated and sown shows as sown only. Bare ground leaves all four at 0.
        if (orchard)
            v.fGround[3] = 1.0f;
        else if (Bit(f, 1))
            v.fGround[2] = 1.0f;
        else if (Bit(f, 2))
            v.fGround[1] = 1.0f;
        else if (Bit(f, 3))
            v.fGround[0] = 1.0f;
        v.fTreatment[0] = Bit(f, 29) ? 1.0f : 0.0f;
        v.fTreatment[1] = Bit(f, 30) ? 1.0f : 0.0f;
        v.fTreatment[2] = v.fTreatment[3] = 0.0f;
    }
    // Signalled after the vertices are written, so that a reader does not pick up half-filled
    // data.
    mgr.m_Coverings[field].bUploadPending.store(1);
    mgr.m_bFieldDataReady.store(true);
}

// Runs one whole worker pass: a field job, the tool inbox, growth, cuts, then the current field's
// cut share. If the opening test fails, jobs and inboxes stay as they are for a later pass.
void ReferencePass(EPlantMgr& mgr)
{
    if (mgr.m_dwGrass.load() == 0 || !g_Settings.UpdateGrass || !mgr.m_bCellsLoaded.load())
        return;
    for (int slot = 0; slot < 4; ++slot) {
        if (mgr.m_FieldJobs.bPending[slot].load()) {
            mgr.m_FieldJobs.bPending[slot].store(0);
            ReferenceZlecam(mgr, mgr.m_FieldJobs.iJob[slot], static_cast<uint32_t>(mgr.m_FieldJobs.iField[slot]));
            // At most one job runs per pass, from the lowest pending slot; the others wait.
            break;
        }
    }
    ReferenceDrainToolWork(mgr);
    const bool loaded = SaveMgr.m_bWorldFromSave && SaveMgr.m_FramesSinceLoad < 40;
    // Read after the jobs and tool work, whose rebuilds set the ready flag. Growth and cuts are
    // then skipped in this pass, and the cut inbox keeps its items. In the first 40 frames after
    // loading a save they run regardless.
    if (!mgr.m_bFieldDataReady.load() || loaded) {
        if (loaded)
            for (uint32_t f = 0; f < mgr.m_dwGrass.load(); ++f)
                ReferenceRebuildFieldCells(mgr, f);
        ReferenceUpdateGrowth(mgr);
        ReferenceApplyCutItems(mgr);
    }
    // Comes last so that the share includes the cuts just applied.
    ReferenceRefreshCurrentFieldCut(mgr);
}
