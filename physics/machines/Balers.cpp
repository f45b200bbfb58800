// The balers' bale output. A round baler ("prasa") drops its bale when the
// on/off command asks for it: the door opens, the bale rolls out backwards
// from the socket "hay", sinks and turns, and at progress 2.8 it becomes a
// body of its own, counted for the quests. A square baler ("kostkujaca")
// slides its chamber bale from "hay" towards "hay_out" as it fills and pushes
// a new bale out each time the fill passes 0.98. A round baler's hay load is
// removed as its bale drops.
#include "physics/Physics.h"
#include "physics/machines/MachineParts.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/FinalizeObject.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "farm/PlantMgr.h"
#include "render/Renderer.h"
#include "world/QuestCommand.h"
#include "world/QuestSystem.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t PHASE_IDLE = -1, PHASE_DOOR_OPENING = 0, PHASE_ROLLING = 1, PHASE_DOOR_CLOSING = 2;
constexpr char ROUND_BALE_FILE[] = "prefabs\\pojazdy\\baller01_A\\hay.X";
constexpr char GRASS_BALE_TEXTURE[] = "haygrass.tga";
constexpr char GRASS_BOX_TEXTURE[] = "haygrass_box.tga";
constexpr char BALER_EFFECT[] = "e_belowanie";
constexpr uint32_t BALE_FLAGS = 32;
constexpr float HALF_PI = 1.5707963f;

constexpr float DOOR_OPEN_RATE = 0.5f;
constexpr float DOOR_OPEN = 1.44f;
constexpr float DOOR_CLOSE_RATE = 0.9f;
constexpr float SQUARE_ROLL_RATE = 0.8f;
constexpr float ROUND_ROLL_SLOW = 0.6f;    // up to ROLL_SINK
constexpr float ROUND_ROLL_FAST = 1.9f;    // beyond it
constexpr float ROLL_SINK = 0.9f;          // the bale sinks beyond this progress
constexpr float MAX_SINK = 0.3f;
constexpr float SQUARE_SINK_SHARE = 0.4f;
constexpr float SQUARE_ROUNDED_BELOW = 2.0f;
constexpr float SQUARE_SET_BACK = 1.6f;
constexpr float ROUND_TURN = 1.8f;         // radians per unit of progress
constexpr float FLAP_START = 1.5f;
constexpr float FLAP_RATE = -0.3f;
constexpr float FLAP_SINK = 0.2f;
constexpr float RELEASE_PROGRESS = 2.8f;
constexpr float EFFECTS_PER_UNIT = 5.0f;

// The released bale's body and push.
constexpr int32_t ROUND_BODY_KIND = 2, SQUARE_BODY_KIND = 1;
constexpr float ROUND_BODY_MASS = 400.0f, SQUARE_BODY_MASS = 60.0f;
constexpr float ROUND_PUSH = -40.0f;
constexpr float SQUARE_PUSH = -60.0f, SQUARE_PUSH_UP = -30.0f;
// The bale quest command.
static_assert(QC_BALE == 108, "the quests wait for a bale at command 108");

// The square baler's chamber.
constexpr float EFFECT_FILL_STEP = 0.05f;
constexpr float CHAMBER_OFFSET = 0.2f;
constexpr float EJECT_FILL = 0.98f;
constexpr float CHAMBER_SHOWN_FILL = 0.1f;
constexpr int32_t EJECTED_BODY_KIND = 1;
constexpr float EJECTED_MASS = 80.0f;
constexpr float EJECTED_PUSH = -80.0f;

bool IsSquare(const strTruck* t) { return t->kostkujaca != 0; }

bool SelfLoading(const strTruck* t) { return t->pDsc && t->pDsc->samozbierajaca; }

void SetDrawable(HOBJECT object, bool shown)
{
    if (shown)
        object->dwFlags |= OBJFLAG_DRAWABLE;
    else
        object->dwFlags &= ~OBJFLAG_DRAWABLE;
}

void Place(HOBJECT object, const vm::Float3& position, const strOrientation& orientation)
{
    const vm::Float3 one{1.0f, 1.0f, 1.0f};
    SetObjectScale(&one, object);
    Engine.SetObjectTransform(object, &position, &orientation, false, false);
}

void SpawnBalerEffect(const vm::Float3& position) { FX.CreateEffect(BALER_EFFECT, &position); }

} // namespace

void EPhysics::DropBale(HOBJECT baler)
{
    strTruck* t = baler ? baler->hTruck : nullptr;
    if (!t || !t->prasa || IsSquare(t) || SelfLoading(t) || t->iBaleEjectPhase != PHASE_IDLE)
        return;
    t->BalerFill = 0.0;
    t->fBalerDoorAngle = 0.0f;
    t->fBaleProgress = 0.0f;
    t->iBaleEjectPhase = PHASE_DOOR_OPENING;
    // The hay load shown in the chamber goes with the bale; the attachment
    // update makes it anew once the chamber fills again.
    if (HOBJECT hay = t->HayObject) {
        t->HayObject = nullptr;
        Engine.DeleteObject(hay);
    }
    if (!t->hEjectedBale) {
        const vm::Float3 away{0.0f, -1000.0f, 0.0f};
        t->hEjectedBale = Engine.AddObjectFromFile(OBJECT_MESH, ROUND_BALE_FILE, BALE_FLAGS, 0, &away, nullptr, nullptr);
    }
    if (!t->hEjectedBale) {
        Console.Print("FATAL - nie moge wyrzucic beli!");
        t->iBaleEjectPhase = PHASE_IDLE;
        return;
    }
    const vm::Float3 one{1.0f, 1.0f, 1.0f};
    SetObjectScale(&one, t->hEjectedBale);
    if (t->bGrassHay)
        UseTexture(t->hEjectedBale, GRASS_BALE_TEXTURE);
    SetDrawable(t->hEjectedBale, true);
}

void EPhysics::UpdateBaler(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || t->iBaleEjectPhase == PHASE_IDLE)
        return;
    const float dt = m_fDt;
    const bool square = IsSquare(t);
    HOBJECT bale = t->hEjectedBale;

    // 1. The base pose: the socket "hay", a round bale lying on its side.
    vm::Float3 base{0.0f, 0.0f, 0.0f};
    strOrientation orientation;
    ReadSocketOrOrigin(vehicle, "hay", &base, &orientation);
    const vm::Float3 forward = orientation.vForward;
    if (!square)
        RotateOrientationAxis(&forward, &orientation, HALF_PI);

    switch (t->iBaleEjectPhase) {
    case PHASE_DOOR_OPENING:
        // 2. The door opens with the bale in place.
        if (square) {
            t->iBaleEjectPhase = PHASE_ROLLING;
            break;
        }
        if (bale)
            Place(bale, base, orientation);
        KeepMachineAwake(vehicle);
        t->fBalerDoorAngle += DOOR_OPEN_RATE * dt;
        if (t->fBalerDoorAngle > DOOR_OPEN)
            t->iBaleEjectPhase = PHASE_ROLLING;
        break;
    case PHASE_ROLLING: {
        // 3. The bale rolls out backwards, sinking behind the baler.
        const float before = t->fBaleProgress;
        const float rate = square ? SQUARE_ROLL_RATE : (before > ROLL_SINK ? ROUND_ROLL_FAST : ROUND_ROLL_SLOW);
        const float p = before + dt * rate;
        t->fBaleProgress = p;
        KeepMachineAwake(vehicle);
        const float back = square && p < SQUARE_ROUNDED_BELOW ? std::floor(p * 10.0f) / 10.0f : p;
        vm::Float3 at = Along(base, forward, -back);
        if (p > ROLL_SINK)
            at.y -= std::min(p - ROLL_SINK, MAX_SINK) * (square ? SQUARE_SINK_SHARE : 1.0f);
        if (square) {
            at = Along(at, forward, -SQUARE_SET_BACK);
        } else {
            const vm::Float3 up = orientation.vUp;
            RotateOrientationAxis(&up, &orientation, p * ROUND_TURN);
        }
        if (p > FLAP_START) {
            t->fBalerFlapAngle = (p - FLAP_START) * FLAP_RATE;
            at.y -= (p - FLAP_START) * FLAP_SINK;
        }
        if (bale) {
            Place(bale, at, orientation);
            if (std::floor(EFFECTS_PER_UNIT * p) != std::floor(EFFECTS_PER_UNIT * before))
                SpawnBalerEffect(at);
        }
        if (p <= RELEASE_PROGRESS)
            break;
        // 4. Released: a body of its own, pushed out, counted for the quests.
        t->fBalerFlapAngle = 0.0f;
        t->iBaleEjectPhase = PHASE_DOOR_CLOSING;
        ++PlantMgr.FieldStatesBlock.iCounters[FIELD_STATE_BALES];
        if (bale) {
            strObjectPhysics body;
            body.iBodyKind = square ? SQUARE_BODY_KIND : ROUND_BODY_KIND;
            body.fMass = square ? SQUARE_BODY_MASS : ROUND_BODY_MASS;
            AddPhysicsObject(bale, &body);
            const vm::Float3& f = vehicle->Orientation.vForward;
            const vm::Float3 push = square ? vm::Float3{SQUARE_PUSH * forward.x, SQUARE_PUSH_UP, SQUARE_PUSH * forward.z}
                                           : vm::Float3{ROUND_PUSH * f.x, ROUND_PUSH * f.y, ROUND_PUSH * f.z};
            BounceObject(&push, bale);
        }
        Console.Print("Wyrzucam bele z fizyka!");
        t->hEjectedBale = nullptr;
        const QuestCommand* waiting = g_QuestSystem.pCurrent;
        if (waiting && waiting->command == QC_BALE)
            QuestSystem::Execute(waiting->next);
        break;
    }
    case PHASE_DOOR_CLOSING:
        // 5. The door closes behind the bale.
        if (square) {
            t->iBaleEjectPhase = PHASE_IDLE;
            break;
        }
        t->fBalerDoorAngle -= DOOR_CLOSE_RATE * dt;
        if (t->fBalerDoorAngle <= 0.0f) {
            t->fBalerDoorAngle = 0.0f;
            t->iBaleEjectPhase = PHASE_IDLE;
        }
        break;
    default:
        break;
    }
}

void EPhysics::UpdateBalerOutput(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc)
        return;
    vm::Float3 h{0.0f, 0.0f, 0.0f}, o{0.0f, 0.0f, 0.0f};
    strOrientation orientation;
    ReadSocketOrOrigin(vehicle, "hay", &h, &orientation);
    ReadSocketOrOrigin(vehicle, "hay_out", &o, nullptr);
    const float fill = static_cast<float>(t->BalerFill);
    if (std::fabs(fill - t->fBaleEffectFill) > EFFECT_FILL_STEP) {
        SpawnBalerEffect(h);
        t->fBaleEffectFill = fill;
    }
    const float share = fill - CHAMBER_OFFSET;
    const vm::Float3 at{h.x + (o.x - h.x) * share, h.y + (o.y - h.y) * share, h.z + (o.z - h.z) * share};
    HOBJECT chamber = t->hSmallBale;   // made with the baler
    if (chamber) {
        if (t->bGrassHay)
            UseTexture(chamber, GRASS_BOX_TEXTURE);
        else
            chamber->bTextureOverride = 0;
        Place(chamber, at, orientation);
    }
    if (fill > EJECT_FILL) {
        EjectSquareBale(vehicle, &at, &orientation);
        t->BalerFill = 0.0;
    }
    if (chamber)
        SetDrawable(chamber, t->BalerFill >= CHAMBER_SHOWN_FILL);
}

void EPhysics::EjectSquareBale(HOBJECT baler, const vm::Float3* position, const strOrientation* orientation)
{
    strTruck* t = baler ? baler->hTruck : nullptr;
    if (!t || !t->pDsc || !position || !orientation || !t->prasa || !IsSquare(t) || SelfLoading(t) ||
        t->iBaleEjectPhase != PHASE_IDLE)
        return;
    const char* prefab = t->pDsc->kostkujaca_prefab;
    HOBJECT bale = Engine.AddObjectFromFile(OBJECT_MESH, prefab, OBJFLAG_DRAWABLE, 0, position, nullptr, orientation);
    if (!bale) {
        LogStr2("Failed to add hay ", prefab);
        return;
    }
    if (t->bGrassHay)
        UseTexture(bale, GRASS_BOX_TEXTURE);
    // A small bale (of grass when the hay is): goods that saved games keep.
    bale->bSmallBale = 1;
    bale->bGrass = t->bGrassHay ? 1 : 0;
    strObjectPhysics body;
    body.iBodyKind = EJECTED_BODY_KIND;
    body.fMass = EJECTED_MASS;
    SetObjectPhysics(bale, &body);
    FinalizeObject(bale);
    const vm::Float3& f = orientation->vForward;
    const vm::Float3 push{EJECTED_PUSH * f.x, EJECTED_PUSH * f.y, EJECTED_PUSH * f.z};
    PutForceToObject(bale, &push);
}
