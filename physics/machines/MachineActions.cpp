// The five machine actions: lower or raise, swing the unloading pipe, unload,
// switch on or off, fold or unfold. Every source of a command (keys, hired
// workers, hitching, getting in and out, the HUD, traffic, the network) comes
// through here; the action first repeats itself to the other players when
// asked to, then keeps the machine awake, then dispatches on the kind bytes
// of the vehicle and of its partners and changes their work state. There is
// no class per machine kind: each step tests the bytes directly.
#include "physics/Physics.h"
#include "physics/cargo/CargoAccessors.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "core/base/Log.h"
#include "core/objects/ObjectOps.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"

#include <cstdlib>

namespace {

constexpr char SPRAYING_SOUND[] = "sounds\\spraying.wav";
constexpr char MOWER_SOUND[] = "sounds\\rotary_lawn_mower.wav";
constexpr char BUSH_SOUND[] = "sounds\\tractor_mowing.wav";
// The value a work sound starts with, and the ones its removal passes.
constexpr float SOUND_ON_VALUE = 180.0f;
constexpr float SOUND_OFF_VALUE = 80.0f;
constexpr float SPREADER_SOUND_OFF_VALUE = 0.0f;
// A round baler's chamber above this may drop its bale early.
constexpr double BALE_READY = 0.9;
// The combine that pulls a tipping trailer instead of unloading by pipe.
constexpr int32_t TIPPING_COMBINE_ID = 4;
// Plough side states.
constexpr int32_t PLOUGH_RAISED = 4, PLOUGH_TURNING = 5;
constexpr int32_t BALE_EJECT_IDLE = -1;
// Tipping: closed at rest -> opening; the other command state -> its next.
constexpr int32_t TIPPING_CLOSED = 1, TIPPING_OPENING = 2, TIPPING_OPEN = 5, TIPPING_CLOSING = 6;

strTruck* Record(HOBJECT object) { return object ? object->hTruck : nullptr; }

// A flag only the description keeps (clear without a description).
bool DscFlag(const strTruck* t, uint8_t strVehicleDsc::*flag) { return t && t->pDsc && t->pDsc->*flag; }
int32_t CombineId(const strTruck* t) { return t && t->pDsc ? t->pDsc->kombajn_id : 0; }
// Foldable: some attachment of the description turns on command 4.
bool Foldable(const strTruck* t) { return DscFlag(t, &strVehicleDsc::rotate_cmd4); }
bool HasThreePointHitch(const strTruck* t) { return t->zaczep3p || DscFlag(t, &strVehicleDsc::zaczep_front3p); }

void Toggle(uint8_t& flag) { flag = flag ? 0 : 1; }

// An end state starts moving; a moving one is left alone.
void AdvanceFold(int32_t& state)
{
    if (state == FOLD_UNFOLDED)
        state = FOLD_FOLDING;
    else if (state == FOLD_FOLDED)
        state = FOLD_UNFOLDING;
}

void SetWorkSound(HOBJECT object, bool on, const char* file)
{
    if (on)
        SetObjectSound(object, file, SOUND_ON_VALUE, nullptr);
    else
        SetObjectSound(object, "", SOUND_OFF_VALUE, nullptr);
}

void LogSwitched(const char* name, bool on) { LogStr2(name, on ? " - wlaczono ON!" : " - wylaczono OFF"); }

// A sprayer sprays only with liquid in its tank and, unless it has no
// booms, unfolded.
void SwitchSprayer(HOBJECT object, strTruck* t, const char* logName)
{
    Toggle(t->CmdWorkOn);
    if (t->dTankContent <= 0.0)
        t->CmdWorkOn = 0;
    if (t->FoldState != t->FoldWorkState && !DscFlag(t, &strVehicleDsc::bez_spryskiwaczy))
        t->CmdWorkOn = 0;
    SetWorkSound(object, t->CmdWorkOn, SPRAYING_SOUND);
    LogSwitched(logName, t->CmdWorkOn);
}

void SwitchMower(HOBJECT object, strTruck* t)
{
    Toggle(t->CmdWorkOn);
    SetWorkSound(object, t->CmdWorkOn, MOWER_SOUND);
    LogSwitched(t->szName, t->CmdWorkOn);
}

void SwitchSpreader(HOBJECT object, strTruck* t)
{
    Toggle(t->CmdWorkOn);
    if (t->dTankContent <= 0.0)
        t->CmdWorkOn = 0;
    SetWorkSound(object, t->CmdWorkOn, MOWER_SOUND);
    LogSwitched(t->szName, t->CmdWorkOn);
}

// A tipping trailer's box opens where it may unload, or goes on from its
// open state.
void CommandTipping(HOBJECT trailerObject)
{
    strTruck* trailer = Record(trailerObject);
    if (!trailer || !trailer->hTrolleyAttachment)
        return;
    if (trailer->iTrolleyState == TIPPING_CLOSED) {
        if (MayUnload(trailerObject))
            trailer->iTrolleyState = TIPPING_OPENING;
    } else if (trailer->iTrolleyState == TIPPING_OPEN) {
        trailer->iTrolleyState = TIPPING_CLOSING;
    }
}

// What every action does first: repeat it to the others, keep it awake.
void BeginAction(EPhysics& physics, HOBJECT vehicle, bool send, int32_t action)
{
    if (send)
        Multi.SendImplementAction(vehicle, action);
    physics.KeepMachineAwake(vehicle);
}

} // namespace

void EPhysics::MachineCmdLowerRaise(HOBJECT vehicle, bool send)
{
    strTruck* t = Record(vehicle);
    if (!t)
        return;
    BeginAction(*this, vehicle, send, MACHINE_CMD_LOWER_RAISE);
    HOBJECT rearObject = t->hRearPartner;
    strTruck* rear = Record(rearObject);

    // 1. A combine's or potato harvester's header: 0 down (cutting), 1 up.
    if (t->kombajn || t->potatoes_harvester) {
        if (t->CmdLowerOn) {
            t->CmdLowerOn = 0;
            PlantMgr.RegisterCombine(vehicle);
        } else {
            t->CmdLowerOn = 1;
            StopCombineMowingSound(vehicle);
            PlantMgr.UnregisterCombine(vehicle);
        }
    }
    // 2. A bush harvester, 3. a baler behind: lowered means working.
    if (t->bush_harvester) {
        Toggle(t->CmdLowerOn);
        SetWorkSound(vehicle, t->CmdLowerOn, BUSH_SOUND);
    }
    if (rear && rear->prasa) {
        Toggle(rear->CmdLowerOn);
        SetWorkSound(rearObject, rear->CmdLowerOn, BUSH_SOUND);
    }

    // 4. The rest is a tractor's.
    if (!t->traktor)
        return;
    if (HasThreePointHitch(t)) {
        // 5. The linkage; a moving one is left alone, and a plough turning
        // over refuses the lowering.
        const int32_t state = t->LiftState[0];
        if (state == LIFT_UNTOUCHED || state == LIFT_LOWERED) {
            t->LiftState[0] = t->LiftState[1] = LIFT_RAISING;
        } else if (state == LIFT_RAISED) {
            const bool turning = rear && rear->plug && std::abs(rear->PloughSide) == PLOUGH_TURNING;
            if (!turning)
                t->LiftState[0] = t->LiftState[1] = LIFT_LOWERING;
        }
        // 6. The implement behind follows the linkage's state.
        if (rear) {
            if (rear->plug) {
                if (t->LiftState[0] == LIFT_RAISING)
                    PlayPloughAnimation(rearObject, true, false, false);
                else if (t->LiftState[0] == LIFT_LOWERING)
                    PlayPloughAnimation(rearObject, false, false, false);
            }
            if (rear->nawoz) {
                rear->CmdWorkOn = 0;
                SetObjectSound(rearObject, nullptr, SPREADER_SOUND_OFF_VALUE, nullptr);
            }
        }
    }
    // 7. A tipping trailer behind.
    CommandTipping(rearObject);
}

void EPhysics::MachineCmdPipe(HOBJECT vehicle, bool send)
{
    strTruck* t = Record(vehicle);
    if (!t)
        return;
    BeginAction(*this, vehicle, send, MACHINE_CMD_PIPE);
    if (!t->kombajn || t->staly)
        return;
    // Swinging the pipe out does not start unloading; swinging it in stops it.
    if (t->CmdPipeOn) {
        t->CmdPipeOn = 0;
        SetCmdCtrl2On(vehicle, false);
    } else {
        t->CmdPipeOn = 1;
    }
}

void EPhysics::MachineCmdUnload(HOBJECT vehicle, bool send)
{
    if (!vehicle)
        return;
    BeginAction(*this, vehicle, send, MACHINE_CMD_UNLOAD);
    strTruck* t = Record(vehicle);
    if (!t)
        return;
    HOBJECT rearObject = t->hRearPartner;
    strTruck* rear = Record(rearObject);
    const bool tippingCombine = t->kombajn && CombineId(t) == TIPPING_COMBINE_ID;
    if ((t->kombajn || t->potatoes_harvester) && !tippingCombine)
        SetCmdCtrl2On(vehicle, !t->CmdCtrl2On);
    if (rear && rear->potatoes_harvester) {
        SetCmdCtrl2On(rearObject, !t->CmdCtrl2On);
        t->CmdCtrl2On = rear->CmdCtrl2On;
    }
    if (tippingCombine)
        CommandTipping(rearObject);
}

void EPhysics::MachineCmdOnOff(HOBJECT vehicle, bool send)
{
    if (!vehicle)
        return;
    BeginAction(*this, vehicle, send, MACHINE_CMD_ON_OFF);
    strTruck* t = Record(vehicle);
    if (!t)
        return;
    // The vehicle itself, when it is a sprayer or a mower.
    if (DscFlag(t, &strVehicleDsc::sprayer)) {
        SwitchSprayer(vehicle, t, t->szName);
        return;
    }
    if (t->kosiarka) {
        SwitchMower(vehicle, t);
        return;
    }
    // Otherwise the header of a combine, the implement behind anything else.
    HOBJECT partnerObject = t->kombajn ? t->hFrontPartner : t->hRearPartner;
    strTruck* p = Record(partnerObject);
    if (!p)
        return;
    if (DscFlag(p, &strVehicleDsc::sprayer)) {
        SwitchSprayer(partnerObject, p, partnerObject->szName);
        return;
    }
    if (p->kosiarka) {
        SwitchMower(partnerObject, p);
        return;
    }
    if (p->nawoz) {
        SwitchSpreader(partnerObject, p);
        return;
    }
    if (p->plug && t->LiftState[0] == LIFT_RAISED && std::abs(p->PloughSide) == PLOUGH_RAISED &&
        !DscFlag(p, &strVehicleDsc::do_not_rotate) && !DscFlag(p, &strVehicleDsc::rotate_plough_on_lift))
        TurnPlough(partnerObject);
    if (p->prasa && !DscFlag(p, &strVehicleDsc::samozbierajaca) && !p->kostkujaca && p->BalerFill > BALE_READY &&
        p->iBaleEjectPhase == BALE_EJECT_IDLE)
        DropBale(partnerObject);
    if (p->potatoes_harvester) {
        Toggle(t->CmdWorkOn);
        if (t->CmdWorkOn) {
            LogLine("Potatoes harvester ON");
            PlayCombineMowingSound(partnerObject);
            PlantMgr.RegisterCombine(partnerObject);
        } else {
            LogLine("Potatoes harvester OFF");
            PlantMgr.UnregisterCombine(partnerObject);
            StopCombineMowingSound(partnerObject);
        }
        p->CmdWorkOn = t->CmdWorkOn;
    }
    if (p->heder) {
        // The sound plays at the header; the combine cuts.
        Toggle(t->CmdWorkOn);
        if (t->CmdWorkOn) {
            PlayCombineMowingSound(partnerObject);
            PlantMgr.RegisterCombine(vehicle);
        } else {
            PlantMgr.UnregisterCombine(vehicle);
            StopCombineMowingSound(partnerObject);
        }
    }
}

void EPhysics::MachineCmdFold(HOBJECT vehicle, bool send)
{
    if (!vehicle)
        return;
    BeginAction(*this, vehicle, send, MACHINE_CMD_FOLD);
    strTruck* t = Record(vehicle);
    if (!t)
        return;
    strTruck* rear = Record(t->hRearPartner);
    strTruck* front = Record(t->hFrontPartner);
    // A wrapper holding a bale for wrapping does not fold.
    if (rear && rear->bale_wrapper && Foldable(rear) && WrapperBale(t->hRearPartner))
        return;
    if (t->kombajn) {
        if (rear)
            AdvanceFold(rear->HeaderFoldState);
        if (front)
            AdvanceFold(front->HeaderFoldState);
    }
    if (rear && Foldable(rear))
        AdvanceFold(rear->FoldState);
    if (Foldable(t)) {
        AdvanceFold(t->FoldState);
        // A folding machine stops working; a towed potato harvester runs on.
        if (t->CmdWorkOn && !(t->potatoes_harvester && t->przyczepa))
            MachineCmdOnOff(vehicle, false);
    }
}

void EPhysics::SetCmdCtrl2On(HOBJECT vehicle, bool on)
{
    strTruck* t = Record(vehicle);
    if (!t || !(t->kombajn || t->potatoes_harvester))
        return;
    t->CmdCtrl2On = on ? 1 : 0;
    LogStr2("CmdCtrl2On set to ", on ? "true" : "false");
}
