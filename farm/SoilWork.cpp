// The soil work passes of the player's rear implement (drill, cultivator,
// plough) and the windrow pick-up of balers and self-loading wagons.
//
// The soil passes queue a tool item every frame while they work (the queue
// drops an item equal to the last one queued).
#include "farm/PlantMgr.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/objects/Object.h"
#include "environment/FX.h"
#include "environment/GroundMgr.h"
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "physics/cargo/CapacityShare.h"
#include "physics/machines/MachineParts.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "ui/Menu.h"

#include <algorithm>
#include <cmath>

namespace {

// Selects, within the one shared pass, the tool that must be hitched, the work points, the queued
// work, the skill and the strip step.
enum class Soil { Sow, Cultivate, Plough };

constexpr uint32_t WW_DRILL_EMPTY = 11;
constexpr uint32_t WW_NOT_ON_ORCHARD = 28;
constexpr float WARNING_TIME = 5.0f;
constexpr float EFFECT_EVERY = 0.04f;
constexpr float EFFECT_SPEED = 1.0f;
constexpr uint8_t EMPTY_DRILL_CROP = 10;
constexpr double SEED_PER_METRE = 0.075;
constexpr double PLANTER_SEED_FACTOR = 4.0;
constexpr int SKILL_SOIL = 1;
constexpr int SKILL_SOWING = 2;
constexpr int SKILL_ROOT_SOWING = 5;
// 0.002 in all: at speed 5 a frame of 0.02 s grows the skill by 5 x 0.002 x 0.02 = 0.0002.
constexpr float SOIL_SKILL = 0.02f * 0.1f;   // per m/s and second
constexpr float STRIP_LIFT = 0.05f;
// The drill's and the cultivator's points: ahead along the implement, out
// along its right axis.
constexpr float DRILL_AHEAD = 1.6f, DRILL_OUT = 0.4f;
constexpr float CULTIVATOR_AHEAD = 0.6f, CULTIVATOR_OUT = 0.2f;
// How far an end of the furrow strip moves before the strip advances.
constexpr float STRIP_STEP_PLOUGH = 0.6f, STRIP_STEP_DRILL = 1.6f, STRIP_STEP_CULTIVATOR = 0.4f;

strTruck* TruckOf(HOBJECT object) { return object ? object->hTruck : nullptr; }

// The plough's work points, from its furrow attachment when it has one.
bool PloughPoints(HOBJECT plough, const strTruck* t, vm::Float3* a, vm::Float3* b)
{
    // With a furrow attachment both sockets come from it; a failed read there ends the pass and
    // does not fall back to the plough itself.
    const HOBJECT on = t->hFurrowAttachment ? t->hFurrowAttachment : plough;
    const char* from = t->hFurrowAttachment ? "Can't read socket \"%s\" from FurrowAttachment " : "Can't read socket \"%s\" from ";
    const char* names[2] = {"plow0", "plow1"};
    vm::Float3* points[2] = {a, b};
    for (int i = 0; i < 2; ++i)
        if (!ReadSocketOrOrigin(on, names[i], points[i], nullptr)) {
            char line[128];
            std::snprintf(line, sizeof(line), from, names[i]);
            LogStr2(line, on->szName);
            return false;
        }
    return true;
}

// "s0" and "s1" moved ahead along the implement and out to either side.
bool SeedPoints(HOBJECT implement, float ahead, float out, vm::Float3* a, vm::Float3* b)
{
    const char* names[2] = {"s0", "s1"};
    vm::Float3* points[2] = {a, b};
    for (int i = 0; i < 2; ++i)
        if (!ReadSocketOrOrigin(implement, names[i], points[i], nullptr)) {
            char line[128];
            std::snprintf(line, sizeof(line), "Can't read socket \"%s\" from ", names[i]);
            LogStr2(line, implement->szName);
            return false;
        }
    // Both sockets are read before either point moves. For the drill, a goes 1.6 ahead and 0.4
    // against vRight, b 1.6 ahead and 0.4 along it, so with s0 on the left the line grows by 0.8,
    // and the seed used grows with it.
    const strOrientation& o = implement->Orientation;
    *a = Along(Along(*a, o.vForward, ahead), o.vRight, -out);
    *b = Along(Along(*b, o.vForward, ahead), o.vRight, out);
    return true;
}

// Runs the checks, effects, queueing, skill and strip for one tool, in that order; a failed check
// returns before anything is queued. Two state records are in play: p is the driven vehicle, whose
// LiftState[0] tells whether the linkage is down, and t is the implement, which holds cargo,
// timers and strip.
void SoilPass(EPlantMgr& mgr, Soil kind)
{
    const HOBJECT vehicle = Player.m_bJazda ? Player.m_hObject : nullptr;
    strTruck* p = TruckOf(vehicle);
    if (!p)
        return;
    const HOBJECT implement = GetRearHitchedObject(p);
    strTruck* t = TruckOf(implement);
    if (!t || !t->pDsc)
        return;
    const strVehicleDsc& d = *t->pDsc;

    // A strip ends when the linkage leaves its working state.
    if (t->bStripActive && p->LiftState[0] != LIFT_LOWERED)
        t->bStripActive = 0;

    // 1. The implement's kind and its working state. The vehicle byte that
    // would suspend ploughing has no writer: ploughing is never suspended.
    switch (kind) {
    case Soil::Sow:
        if (!t->siewnik && !t->sadzarka)
            return;
        break;
    case Soil::Cultivate:
        if (!t->kultywator)
            return;
        break;
    case Soil::Plough:
        // Only the two end positions, 1 and -1, plough; the sign later picks the effects for that
        // side.
        if (!t->plug || std::abs(t->PloughSide) != 1)
            return;
        break;
    }
    // The drill and the cultivator need a lowered linkage and, unless plant_on_unfold is set, an
    // even FoldState. The plough is exempt from both tests.
    if (kind != Soil::Plough &&
        (p->LiftState[0] != LIFT_LOWERED || (!d.plant_on_unfold && t->FoldState % 2 != 0)))
        return;

    // 2., 3. The field.
    const uint32_t field = mgr.m_dwCurrentField.load();
    // The field number was loaded once, so this check and all the indexing below use the same
    // value even if the current field changes meanwhile.
    if (field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    // Tested before ownership, so an orchard refuses all three tools even when the player owns it.
    if (mgr.m_Orchards[field].bIsOrchard) {
        Panel.m_dwWarning = WW_NOT_ON_ORCHARD;
        Panel.m_fWarningTime = WARNING_TIME;
        return;
    }
    const bool owned = mgr.m_Grass[field].bBought || mgr.m_FieldState[field].bWorkAllowed;
    // The plough is left out here and tested again after its points are read, so it warns only
    // once a point is really on the field.
    if (kind != Soil::Plough && !owned) {
        Panel.m_fFieldWarningTime = WARNING_TIME;
        return;
    }

    // 4., 5. The work points, one of them on the field.
    vm::Float3 a{}, b{};
    const bool read = kind == Soil::Plough ? PloughPoints(implement, t, &a, &b)
                      : kind == Soil::Sow  ? SeedPoints(implement, DRILL_AHEAD, DRILL_OUT, &a, &b)
                                           : SeedPoints(implement, CULTIVATOR_AHEAD, CULTIVATOR_OUT, &a, &b);
    if (!read)
        return;
    const bool onA = mgr.IsOnCurrentField(&a);
    const bool onB = mgr.IsOnCurrentField(&b);
    // One end on the field is enough to work. With both off, the strip ends, so coming back starts
    // a new one instead of measuring from the old place.
    if (!onA && !onB) {
        t->bStripActive = 0;
        return;
    }
    if (kind == Soil::Plough && !owned) {
        Panel.m_fFieldWarningTime = WARNING_TIME;
        return;
    }

    // 6. Working effects.
    const float speed = Player.m_fSpeed;
    // Speed is compared with its sign, so driving backwards gives no effects, while the skill
    // below takes the absolute speed.
    if (p->LiftState[0] == LIFT_LOWERED && speed > EFFECT_SPEED && !Player.m_bSleeping) {
        t->WorkEffectTimer += mgr.m_fFrameTime;
        if (t->WorkEffectTimer >= EFFECT_EVERY) {
            // Reset to zero, not reduced by the interval: with frames of 0.03 s the effects come
            // every second frame, 0.06 s apart.
            t->WorkEffectTimer = 0.0f;
            Multi.BeginFieldCells(implement, field);
            // The cap keeps n below DSC_WORKING_FX whatever count the description gives.
            const uint32_t effects = std::min<uint32_t>(d.dwWorkingFX, DSC_WORKING_FX);
            for (uint32_t n = 0; n < effects; ++n) {
                uint8_t reverse = 0;
                if (kind == Soil::Plough) {
                    // Side 1 uses the effects with a nonzero flag, side -1 those with zero. With
                    // invert_groove 0, reverse is 1 on side 1 and 0 on side -1; a set
                    // invert_groove swaps them.
                    const bool right = t->PloughSide > 0;
                    if ((d.working_FX[n].flag != 0) != right)
                        continue;
                    reverse = right ? !d.invert_groove : d.invert_groove;
                }
                mgr.SpawnWorkingFX(field, implement, n, 1, reverse, 1);
            }
            Multi.SendFieldCells();
        }
    }

    // 7. The work.
    const vm::Float3 forward = vehicle->Orientation.vForward;
    const auto f = static_cast<uint8_t>(field);
    if (kind == Soil::Plough) {
        mgr.QueueToolWork(WK_PLOUGH, f, &a, &b, &forward, 0, 1);
    } else if (kind == Soil::Cultivate) {
        mgr.QueueToolWork(WK_CULTIVATE, f, &a, &b, &forward, 0, 1);
    } else {
        const uint8_t work = d.cultivate_as_well ? WK_SOW | WK_CULTIVATE : WK_SOW;
        // The warning is renewed each frame while the drill is empty. A drill that also cultivates
        // still queues its combined item, with EMPTY_DRILL_CROP in place of the cargo kind; a
        // plain one queues nothing.
        if (t->CargoFill <= 0.0) {
            Panel.m_dwWarning = WW_DRILL_EMPTY;
            Panel.m_fWarningTime = WARNING_TIME;
            if (d.cultivate_as_well)
                mgr.QueueToolWork(work, f, &a, &b, &forward, EMPTY_DRILL_CROP, 1);
        } else {
            mgr.QueueToolWork(work, f, &a, &b, &forward, static_cast<uint8_t>(t->iCargoKind), 1);
        }
    }
    p->bToolInGround = 1;

    // 8. Skill.
    int skill = SKILL_SOIL;
    if (kind == Soil::Sow)
        skill = (t->iCargoKind == 8 || t->iCargoKind == 9) ? SKILL_ROOT_SOWING : SKILL_SOWING;
    Player.GrowSkill(static_cast<uint32_t>(skill), std::fabs(speed) * SOIL_SKILL * mgr.m_fFrameTime);

    // 9. The furrow strip.
    if (!t->bStripActive) {
        // The first frame of a strip just records both ends and returns, so no seed is used yet.
        // The lift is drawn once per strip, from 0.1 to just under 0.15, and stays the same until
        // the strip ends.
        t->bStripActive = 1;
        t->iStripField = static_cast<int32_t>(field);
        t->StripLift = STRIP_LIFT + 0.05f + 0.05f * static_cast<float>(GameRand() % 1000) / 1000.0f;
        t->StripStart[0] = t->StripNow[0] = vm::Float3{a.x, a.y + t->StripLift, a.z};
        t->StripStart[1] = t->StripNow[1] = vm::Float3{b.x, b.y + t->StripLift, b.z};
        return;
    }
    t->StripNow[0] = vm::Float3{a.x, a.y + t->StripLift, a.z};
    t->StripNow[1] = vm::Float3{b.x, b.y + t->StripLift, b.z};
    const float step = kind == Soil::Sow ? STRIP_STEP_DRILL : kind == Soil::Cultivate ? STRIP_STEP_CULTIVATOR
                                                                                      : STRIP_STEP_PLOUGH;
    // The strip advances as soon as either end has moved more than the step, so it also advances
    // in a tight turn where the inner end hardly moves.
    if (Distance(t->StripNow[0], t->StripStart[0]) <= step && Distance(t->StripNow[1], t->StripStart[1]) <= step)
        return;
    t->StripStart[0] = t->StripNow[0];
    t->StripStart[1] = t->StripNow[1];
    if (kind == Soil::Sow) {
        // Charged per strip advance, by the width between the points and not by the distance
        // driven: points 3 apart use 0.075 x 3 = 0.225, a planter four times that, 0.9.
        double used = SEED_PER_METRE * Distance(a, b);
        if (t->sadzarka)
            used *= PLANTER_SEED_FACTOR;
        t->CargoMass = std::max(t->CargoMass - used, 0.0);
        // The fill is derived again from the mass, so the empty test above sees the change on the
        // next frame.
        t->CargoFill = CapacityShare(t->CargoMass, d.grain_capacity);
    }
}

// ---- Pick-up ---------------------------------------------------------------------------

constexpr float PICK_NEAR = 10.0f;
constexpr float PICK_END_REACH = 1.0f;
constexpr float PICK_CENTRE_REACH = 2.0f;
constexpr uint32_t WINDROW_DECAL = 0;
constexpr uint32_t LYING_GRASS_DECAL = 5;

// Height is ignored, so slopes do not shorten the pick-up's reach.
float Flat(const vm::Float3& a, const vm::Float3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Takes the decals of a kind along the pick-up line; per decal taken the
// fill grows by `fill`.
void PickUp(HOBJECT implement, strTruck* t, uint32_t decalKind, double fill, bool baler)
{
    // The pointer and count are read once, although decals are removed inside the loop; the loop
    // relies on entries keeping their index.
    const strGroundEffect* decals = g_PGroundMgr.Effects(decalKind);
    const uint32_t count = g_PGroundMgr.EffectCount(decalKind);
    if (!decals)
        return;
    // Without a spinning attachment the line is centred on the implement with a half length of 1;
    // otherwise the first spinning one gives the centre, and its x scale the half length.
    vm::Float3 centre = implement->vPosition;
    float half = 1.0f;
    for (int j = 0; j < TRUCK_ATTACHMENTS; ++j) {
        const HOBJECT part = t->hSkinAttachments[j];
        if (part && t->SpinSpeed[j] != 0.0f) {
            centre = part->vPosition;
            half = part->vScale.x;
            break;
        }
    }
    const vm::Float3& right = implement->Orientation.vRight;
    const vm::Float3 left{centre.x - right.x * half, centre.y, centre.z - right.z * half};
    const vm::Float3 rightEnd{centre.x + right.x * half, centre.y, centre.z + right.z * half};
    for (uint32_t i = 0; i < count; ++i) {
        const strGroundEffect& decal = decals[i];
        if (decal.bRemoved || Flat(decal.vCenter, centre) > PICK_NEAR)
            continue;
        // A decal is taken within 1 of either end or 2 of the centre. The ends add reach only when
        // half exceeds 1; up to then their circles lie inside the centre's.
        if (Flat(decal.vCenter, left) > PICK_END_REACH && Flat(decal.vCenter, rightEnd) > PICK_END_REACH &&
            Flat(decal.vCenter, centre) > PICK_CENTRE_REACH)
            continue;
        FX.CreateEffect("e_belowanie", &decal.vCenter);
        // Not capped here: fullness is tested before a pick-up starts, so several decals in one go
        // can carry the fill past 1.
        t->BalerFill += fill;
        if (baler) {
            t->BalerFillSpeed += 0.55f;
            t->bGrassHay = decalKind == LYING_GRASS_DECAL ? 1 : 0;
        }
        // Comes last because decal refers to the entry being removed and its centre is needed for
        // the effect.
        g_PGroundMgr.RemoveEffect(i, decalKind);
    }
}

// The player's lowered baler behind his vehicle, with or without
// "samozbierajaca"; null when there is none or it is full.
HOBJECT LoweredBaler(bool selfLoading, strTruck** record)
{
    if (!Player.m_bJazda)
        return nullptr;
    strTruck* p = TruckOf(Player.m_hObject);
    const HOBJECT implement = p ? GetRearHitchedObject(p) : nullptr;
    strTruck* t = TruckOf(implement);
    // The samozbierajaca flag must match exactly, so an implement is served by one of the two
    // pick-ups and never by both. Here lowering is read from the implement's own CmdLowerOn, not
    // from the vehicle's linkage. The record is written only on success.
    if (!t || !t->pDsc || !t->prasa || !t->CmdLowerOn || (t->pDsc->samozbierajaca != 0) != selfLoading ||
        t->BalerFill >= 1.0)
        return nullptr;
    *record = t;
    return implement;
}

} // namespace

void EPlantMgr::SowPass() { SoilPass(*this, Soil::Sow); }
void EPlantMgr::CultivatePass() { SoilPass(*this, Soil::Cultivate); }
void EPlantMgr::PloughPass() { SoilPass(*this, Soil::Plough); }

void EPlantMgr::BalerPickUp()
{
    strTruck* t = nullptr;
    const HOBJECT baler = LoweredBaler(false, &t);
    if (!baler)
        return;
    // The timer runs only while a lowered baler with room is found, and is then redrawn between
    // 0.05 and 0.1 s whether or not anything was picked up.
    m_fBalerTimer -= m_fFrameTime;
    if (m_fBalerTimer > 0.0f)
        return;
    m_fBalerTimer = 0.05f + 0.05f * static_cast<float>(GameRand() % 1000) / 1000.0f;
    // With a multiplier of 1 about 50 decals fill the baler; with 2, about 25.
    const double fill = 0.02 * t->pDsc->mnoznik_napelniania;
    PickUp(baler, t, WINDROW_DECAL, fill, true);
    // Runs second, so when both kinds are taken in one go bGrassHay ends as 1.
    PickUp(baler, t, LYING_GRASS_DECAL, fill, true);
}

// Has no timer, so it collects on each call, and takes lying grass alone. At 0.001 per decal a
// full load needs about 1000; the baler's fill speed and grass flag stay untouched.
void EPlantMgr::LoaderWagonPickUp()
{
    strTruck* t = nullptr;
    const HOBJECT wagon = LoweredBaler(true, &t);
    if (wagon)
        PickUp(wagon, t, LYING_GRASS_DECAL, 0.001, false);
}
