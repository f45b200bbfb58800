// A tipping trailer (an "attachment_trolley" line) empties its cargo by
// tilting its box, once a frame for every refreshed vehicle with a box. The
// box goes through eight states (iTrolleyState): 1 closed; 2 opening the
// hook; 3 opening the gate, the cargo flowing from here on; 4 tilting;
// 5 fully tilted; 6 lowering; 7 closing the gate; 8 closing the hook. The
// commands start the tipping (1 to 2) and the lowering (5 to 6); an open box
// closes by itself when the trailer is unhitched, its tractor is driven by
// nobody, or the trailer may no longer unload where it stands. A
// "trolley_classic" trailer has no hook and gate stages.
//
// While the gate is open and the trailer may unload, the cargo pours out at
// 1000 a second (the last frame only what is left): into the animals'
// silage store (silage within 16 of it), into the current silo (a silo's
// parking point near the pour point), or else it is sold, every frame for
// the truncated whole amount of what poured.
//
// fTrolleyValues holds the tilt, the hook's and the gate's opening, 0..1.
#include "core/base/MathUtil.h"
#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "environment/FX.h"
#include "farm/AnimalMgr.h"
#include "farm/PlantMgr.h"
#include "farm/SiloMgr.h"
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "physics/cargo/CapacityShare.h"
#include "physics/cargo/CargoAccessors.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "world/GameState.h"
#include "world/QuestSystem.h"

#include <algorithm>
#include <cmath>

namespace {

enum TippingState : int32_t {
    CLOSED = 1,
    OPENING_HOOK = 2,
    OPENING_GATE = 3,
    TILTING = 4,
    TILTED = 5,
    LOWERING = 6,
    CLOSING_GATE = 7,
    CLOSING_HOOK = 8,
};

enum TippingValue { TIP = 0, HOOK = 1, GATE = 2 };

// Rates per second of each moving state.
constexpr float HOOK_OPEN_RATE = 2.0f;
constexpr float GATE_OPEN_RATE = 0.2f;
constexpr float TILT_RATE = 0.06f;
constexpr float LOWER_RATE = 0.1f;
constexpr float GATE_CLOSE_RATE = 0.3f;
constexpr float HOOK_CLOSE_RATE = 2.0f;

constexpr float HOOK_ANGLE = -0.4f;           // radians at a fully open hook
constexpr float HALF_PI = 1.5707963f;
constexpr float RAM_UP_HEIGHT = 4.0f;         // the ram's up point above the trailer
constexpr float PISTON2_SHARE = 0.1f;         // of the way from the box to the trailer
constexpr float PISTON3_SHARE = 0.44f;
constexpr float PISTON_STRETCH = 1.2f;        // piston length: tilt x 1.2 + 0.3
constexpr float PISTON_BASE = 0.3f;
constexpr float CLASSIC_STRETCH = 1.8f;

constexpr double FLOWING_FILL = 0.001;        // below this nothing pours
constexpr double FLOW_RATE = 1000.0;          // cargo units a second
constexpr float POUR_ABOVE = 1.0f;
constexpr float SPILL_SPREAD = 2.0f;          // +-, in x and z
constexpr float SPILL_EVERY = 0.05f;
constexpr int SPILL_EFFECTS = 4;
constexpr int32_t SILAGE_KIND = 10;
constexpr float SILAGE_PLACE_RANGE = 16.0f;   // horizontal, strictly less
constexpr int32_t NO_GOODS_KIND = -1;         // the silo only answers
constexpr uint32_t WARNING_SILO_FULL = 17;
constexpr float WARNING_SECONDS = 5.0f;

// The trailer's tractor is driven: by the player, or by another player.
bool TractorDriven(const strTruck* t)
{
    const HOBJECT tractor = t->hRearPartner;
    if (!tractor)
        return false;
    return (Player.m_bJazda && Player.m_hObject == tractor) || Multi.IsDrivenByOtherPlayer(tractor);
}

void AutoClose(strTruck* t)
{
    switch (t->iTrolleyState) {
        case OPENING_HOOK: t->iTrolleyState = CLOSING_HOOK; break;
        case OPENING_GATE: t->iTrolleyState = CLOSING_GATE; break;
        case TILTING:
        case TILTED: t->iTrolleyState = LOWERING; break;
        default: break;
    }
}

// The value moves towards its end; true once it stands exactly there.
bool MoveTo(float* value, float change, float end)
{
    *value += change;
    if ((change > 0.0f && *value >= end) || (change < 0.0f && *value <= end)) {
        *value = end;
        return true;
    }
    return false;
}

// One frame of the state machine: a classic trailer passes through the hook
// and gate states at once, into the next state within the same frame.
void Advance(strTruck* t, bool classic, float dt)
{
    float* v = t->fTrolleyValues;
    if (classic && (t->iTrolleyState == OPENING_HOOK || t->iTrolleyState == OPENING_GATE))
        t->iTrolleyState = TILTING;
    if (classic && (t->iTrolleyState == CLOSING_GATE || t->iTrolleyState == CLOSING_HOOK))
        t->iTrolleyState = CLOSED;
    switch (t->iTrolleyState) {
        case OPENING_HOOK:
            if (MoveTo(&v[HOOK], HOOK_OPEN_RATE * dt, 1.0f))
                t->iTrolleyState = OPENING_GATE;
            break;
        case OPENING_GATE:
            if (MoveTo(&v[GATE], GATE_OPEN_RATE * dt, 1.0f))
                t->iTrolleyState = TILTING;
            break;
        case TILTING:
            if (MoveTo(&v[TIP], TILT_RATE * dt, 1.0f))
                t->iTrolleyState = TILTED;
            break;
        case LOWERING:
            if (MoveTo(&v[TIP], -LOWER_RATE * dt, 0.0f))
                t->iTrolleyState = classic ? CLOSED : CLOSING_GATE;
            break;
        case CLOSING_GATE:
            if (MoveTo(&v[GATE], -GATE_CLOSE_RATE * dt, 0.0f))
                t->iTrolleyState = CLOSING_HOOK;
            break;
        case CLOSING_HOOK:
            if (MoveTo(&v[HOOK], -HOOK_CLOSE_RATE * dt, 0.0f))
                t->iTrolleyState = CLOSED;
            break;
        default: break;
    }
}

bool Moving(int32_t state) { return state != CLOSED && state != TILTED; }

// The socket's pose turned about its own right (or forward) axis.
void PlaceTurned(HOBJECT part, HOBJECT on, const char* socket, bool aboutForward, float angle)
{
    vm::Float3 position{0.0f, 0.0f, 0.0f};
    strOrientation o;
    ReadSocketOrOrigin(on, socket, &position, &o);
    const vm::Float3 axis = aboutForward ? o.vForward : o.vRight;
    RotateOrientationAxis(&axis, &o, angle);
    Engine.SetObjectTransform(part, &position, &o, false, false);
}

vm::Float3 Between(const vm::Float3& from, const vm::Float3& to, float share)
{
    return {from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share, from.z + (to.z - from.z) * share};
}

// The orientation looking from origin to target, its up direction pointing
// from `upFrom` towards the target, then turned about its right axis.
strOrientation LookAlong(const vm::Float3& origin, const vm::Float3& target, const vm::Float3& upFrom, float turn)
{
    strOrientation o;
    InitOrientation(&o);
    vm::Float3 up{0.0f, 1.0f, 0.0f};
    DirectionBetween(&target, &up, &upFrom);
    OrientAlongPoints(&target, &up, &o, &origin);
    const vm::Float3 right = o.vRight;
    RotateOrientationAxis(&right, &o, turn);
    return o;
}

void ShowSiloFull()
{
    Panel.m_dwWarning = WARNING_SILO_FULL;
    Panel.m_fWarningTime = WARNING_SECONDS;
}

} // namespace

void EPhysics::UpdateTrailerUnloading(HOBJECT trailer)
{
    strTruck* t = trailer ? trailer->hTruck : nullptr;
    if (!t || !t->hTrolleyAttachment || !t->pDsc)
        return;
    const strVehicleDsc& d = *t->pDsc;
    const HOBJECT box = t->hTrolleyAttachment;
    const bool classic = d.trolley_classic != 0;
    const float dt = m_fDt;
    float* v = t->fTrolleyValues;

    // 1. The box's dirt and wear.
    CreateDirtyWornBuffer(trailer, box);

    // 2. Auto-close.
    if (!t->hRearPartner || !TractorDriven(t) || !t->MayUnload)
        AutoClose(t);

    // 3. The state machine.
    Advance(t, classic, dt);
    if (Moving(t->iTrolleyState))
        KeepMachineAwake(trailer);

    // 4. The box at its socket, tilted.
    const char* boxSocket = d.trolley_attachment >= 0 && d.trolley_attachment < TRUCK_ATTACHMENTS
                                ? t->szAttachmentSocket[d.trolley_attachment]
                                : "";
    PlaceTurned(box, trailer, boxSocket, d.trolley_side != 0, -v[TIP]);

    // 5. Hook and gate.
    if (t->hTrolleyHook) {
        CreateDirtyWornBuffer(trailer, t->hTrolleyHook);
        PlaceTurned(t->hTrolleyHook, box, "trolley_hook", false, v[HOOK] * HOOK_ANGLE);
    }
    if (t->hTrolleyGate) {
        CreateDirtyWornBuffer(trailer, t->hTrolleyGate);
        if (classic) {
            vm::Float3 position{0.0f, 0.0f, 0.0f};
            ReadSocketOrOrigin(box, "trolley_gate", &position, nullptr);
            Engine.SetObjectTransform(t->hTrolleyGate, &position, &trailer->Orientation, false, false);
        } else {
            PlaceTurned(t->hTrolleyGate, box, "trolley_gate", false, v[GATE] * HALF_PI);
        }
    }

    // 6. The pistons between gate and hook.
    if (t->hTrolleyHook && t->hTrolleyGate) {
        vm::Float3 G{0.0f, 0.0f, 0.0f};
        vm::Float3 H{0.0f, 0.0f, 0.0f};
        ReadSocketOrOrigin(t->hTrolleyGate, "trolley_piston_gate", &G, nullptr);
        ReadSocketOrOrigin(t->hTrolleyHook, "trolley_piston_hook", &H, nullptr);
        const strOrientation o = LookAlong(H, G, trailer->vPosition, -HALF_PI);
        if (t->hTrolleyGatePiston)
            Engine.SetObjectTransform(t->hTrolleyGatePiston, &G, &o, false, false);
        if (t->hTrolleyHookPiston)
            Engine.SetObjectTransform(t->hTrolleyHookPiston, &H, &o, false, false);
    }

    // 7. The tipping ram.
    if (t->hTrolleyPistons[0]) {
        vm::Float3 A{0.0f, 0.0f, 0.0f};
        vm::Float3 B{0.0f, 0.0f, 0.0f};
        ReadSocketOrOrigin(trailer, "trolley_piston1", &A, nullptr);
        ReadSocketOrOrigin(box, "trolley_piston1", &B, nullptr);
        const vm::Float3& up = trailer->Orientation.vUp;
        const vm::Float3 upPoint{trailer->vPosition.x + up.x * RAM_UP_HEIGHT,
                                 trailer->vPosition.y + up.y * RAM_UP_HEIGHT,
                                 trailer->vPosition.z + up.z * RAM_UP_HEIGHT};
        const strOrientation o = LookAlong(B, A, upPoint, HALF_PI);
        Engine.SetObjectTransform(t->hTrolleyPistons[0], &A, &o, false, false);
        const float stretch = (v[TIP] * PISTON_STRETCH + PISTON_BASE) * (classic ? CLASSIC_STRETCH : 1.0f);
        const vm::Float3 at[3] = {Between(B, A, PISTON2_SHARE), Between(B, A, PISTON3_SHARE), B};
        for (int i = 1; i < 4; ++i) {
            HOBJECT piston = t->hTrolleyPistons[i];
            if (!piston)
                continue;
            CreateDirtyWornBuffer(trailer, piston);
            if (i < 3)
                piston->vScale = vm::Float3{1.0f, stretch, 1.0f};
            Engine.SetObjectTransform(piston, &at[i - 1], &o, false, false);
        }
    }

    // 8. Unloading.
    if (!(t->CargoFill > FLOWING_FILL) || t->iTrolleyState < OPENING_GATE || !t->MayUnload)
        return;
    vm::Float3 pour{0.0f, 0.0f, 0.0f};
    if (!ReadSocketOrOrigin(trailer, "trailer", &pour, nullptr))
        ReadSocketOrOrigin(trailer, "trolley", &pour, nullptr);
    pour.y += POUR_ABOVE;
    KeepMachineAwake(trailer);

    m_fTrailerUnloadTimer -= dt;
    if (m_fTrailerUnloadTimer < 0.0f) {
        const float rx = static_cast<float>(GameRand()) / GAME_RAND_MAX;
        const float rz = static_cast<float>(GameRand()) / GAME_RAND_MAX;
        const vm::Float3 spill{pour.x + (rx * 2.0f - 1.0f) * SPILL_SPREAD, pour.y,
                               pour.z + (rz * 2.0f - 1.0f) * SPILL_SPREAD};
        for (int i = 0; i < SPILL_EFFECTS; ++i)
            FX.CreateEffect("e_belowanie", &spill);
        m_fTrailerUnloadTimer = SPILL_EVERY;
        QuestSystem::HandleSpill(&spill);
    }

    // Only what leaves the trailer is stored or sold: the last frame of a
    // tip pours the remainder, not the whole frame's flow.
    const double poured = std::min(FLOW_RATE * dt, std::max(0.0, t->CargoMass));
    t->CargoMass = std::max(0.0, t->CargoMass - poured);
    t->CargoFill = CapacityShare(t->CargoMass, d.grain_capacity);

    const int32_t kind = t->iCargoKind;
    const CAnimalMgr::strServicePlace& silage = CAnimalMgr::m_SilagePlace;
    if (kind == SILAGE_KIND && silage.bExists && HorizontalDistance(silage.vPosition, pour) < SILAGE_PLACE_RANGE) {
        CAnimalMgr::m_fSilage =
            std::min(static_cast<float>(CAnimalMgr::m_fSilage + poured), CAnimalMgr::m_fSilageCapacity);
        return;
    }
    // A kind outside the silos' goods tables (saves, the console and the
    // network set it) skips the silo and is sold, or pays nothing.
    if (kind >= 0 && kind < SILO_GOODS && SiloMgr::PourAt(pour, NO_GOODS_KIND)) {
        const uint32_t current = SiloMgr::m_dwCurrentSilo;
        if (current < SiloMgr::m_dwSilo && current < static_cast<uint32_t>(MAX_SILO)) {
            strSilo& silo = SiloMgr::m_Silos[current];
            float& contents = silo.fContents[kind];
            contents = static_cast<float>(contents + poured);
            if (contents > silo.fCapacity[kind]) {
                contents = silo.fCapacity[kind];
                ShowSiloFull();
            }
        }
        return;
    }
    if (kind >= 0 && kind < CROP_TABLE_SIZE) {
        // Truncated every frame, so small flows earn nothing (kept as the
        // game pays). The price is per second of full flow: a whole frame
        // sells dt of it, the last frame of a tip only what was left.
        const float soldTime = static_cast<float>(poured / FLOW_RATE);
        g_GameState.Money += static_cast<int32_t>(PlantMgr.m_fCropBasePrice[kind] * soldTime *
                                                  PlantMgr.m_fCropPriceFactor[kind]);
    }
}
