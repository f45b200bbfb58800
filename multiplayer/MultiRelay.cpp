// The vehicle actions a player does, repeated in every other player's world:
// getting in and out, hitching and unhitching at the rear and at the front,
// the five machine actions and a vehicle's running values. The player and the
// machine work call a sender right after doing the action here; the listen
// server forwards the record to the others, whose receivers find the vehicle
// by its Pesel and run the same action without sending it again.
#include "multiplayer/Multi.h"

#include "core/base/Log.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "multiplayer/Messages.h"
#include "multiplayer/MultiHandlers.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"

#include <cstdio>

namespace {

// The machine actions' numbers in the action record.
enum : uint8_t {
    ACTION_LOWER_RAISE = 0,
    ACTION_PIPE = 1,
    ACTION_UNLOAD = 2,
    ACTION_ON_OFF = 3,
    ACTION_FOLD = 4,
};

bool HasClient() { return Multi.m_pGameClient != nullptr; }

// The object of a received Pesel when it is a vehicle here; otherwise the
// line for a missing object or for one without a vehicle instance, and null.
HOBJECT FindVehicle(const strPesel& pesel, const char* missing, const char* noTruck)
{
    HOBJECT object = Engine.FindObjectByPesel(&pesel);
    if (!object) {
        LogLine(missing);
        return nullptr;
    }
    if (!object->hTruck) {
        LogLine(noTruck);
        return nullptr;
    }
    return object;
}

constexpr const char* ZACZEP_NO_VEHICLE = "OnReceiveClientZaczep - nie moge znalezc docelowego pojazdu!";
constexpr const char* ZACZEP_NO_TRUCK = "OnReceiveClientZaczep - target !hTruck";
constexpr const char* ZACZEPP_NO_VEHICLE = "OnReceiveClientZaczepP - nie moge znalezc docelowego pojazdu!";
constexpr const char* ZACZEPP_NO_TRUCK = "OnReceiveClientZaczepP - target !hTruck";

// The avatar of a player slot leaves the vehicle it was recorded in.
void ForgetAvatarVehicle(strMultiAvatar& avatar)
{
    if (avatar.hVehicle)
        avatar.hVehicle->bPlayerInside = 0;
    avatar.hVehicle = nullptr;
}

// Only a tractor or a combine pulls or carries, as in the sender's world (the
// player hitches from nothing else): two towed vehicles linked to each other
// could never be parted again.
bool CanPull(HOBJECT vehicle) { return vehicle->hTruck->traktor || vehicle->hTruck->kombajn; }

// The sender's world lowers or raises only a linkage at rest; this world's
// frames may lag the sender's, so a movement still running here counts as
// done before the action runs (else it is left alone here and the two
// linkages part for good). The values go on moving from where they are.
void FinishLinkageMovement(strTruck* t)
{
    for (int32_t& state : t->LiftState) {
        if (state == LIFT_RAISING)
            state = LIFT_RAISED;
        else if (state == LIFT_LOWERING)
            state = LIFT_LOWERED;
    }
}

// The same for folds: a fold still moving here counts as done before a
// relayed fold runs, on the machine and on the partners the fold reaches.
void FinishFoldMovement(HOBJECT machine)
{
    const strTruck* t = machine->hTruck;
    for (HOBJECT vehicle : {machine, t->hRearPartner, t->hFrontPartner}) {
        if (!vehicle || !vehicle->hTruck)
            continue;
        for (int32_t* state : {&vehicle->hTruck->FoldState, &vehicle->hTruck->HeaderFoldState}) {
            if (*state == FOLD_FOLDING)
                *state = FOLD_FOLDED;
            else if (*state == FOLD_UNFOLDING)
                *state = FOLD_UNFOLDED;
        }
    }
}

} // namespace

// ---- Senders ------------------------------------------------------------------------

void CMulti::SendWsiadz(HOBJECT vehicle, int32_t)
{
    if (!HasClient() || !vehicle || !vehicle->bActive || !vehicle->hTruck)
        return;
    char line[OBJECT_NAME + 96];
    std::snprintf(line, sizeof(line), "Multi kaze wsiasc do %s, Pesel == %u, %u, %u", vehicle->szName,
                  static_cast<unsigned>(vehicle->Pesel.dwTime), static_cast<unsigned>(vehicle->Pesel.dwRand),
                  static_cast<unsigned>(vehicle->Pesel.dwSlot));
    LogLine(line);
    MsgClientWsiadz_t msg;   // the server fills in the slot
    msg.Vehicle = vehicle->Pesel;
    SendRecordToServer(msg, true);
}

void CMulti::SendWysiadz(HOBJECT vehicle)
{
    if (!HasClient() || !vehicle || !vehicle->bActive || !vehicle->hTruck)
        return;
    MsgClientWysiadz_t msg;
    msg.Vehicle = vehicle->Pesel;
    SendRecordToServer(msg, true);
}

void CMulti::SendZaczep(HOBJECT vehicle, HOBJECT towed, int32_t kind)
{
    if (!HasClient() || !vehicle || !towed)
        return;
    MsgClientZaczep_t msg;
    msg.dwSlot = OwnSlot();
    msg.Vehicle = vehicle->Pesel;
    msg.Towed = towed->Pesel;
    msg.bThreePoint = kind == 1 ? 1 : 0;
    SendRecordToServer(msg, true);
}

void CMulti::SendOdczep(HOBJECT vehicle)
{
    if (!HasClient() || !vehicle)
        return;
    MsgClientOdczep_t msg;
    msg.dwSlot = OwnSlot();
    msg.Vehicle = vehicle->Pesel;
    SendRecordToServer(msg, true);
}

void CMulti::SendZaczepP(HOBJECT implement, HOBJECT vehicle)
{
    if (!HasClient() || !implement || !vehicle)
        return;
    MsgClientZaczepP_t msg;
    msg.dwSlot = OwnSlot();
    msg.Vehicle = vehicle->Pesel;
    msg.Implement = implement->Pesel;
    SendRecordToServer(msg, true);
}

void CMulti::SendOdczepP(HOBJECT vehicle)
{
    if (!HasClient() || !vehicle)
        return;
    MsgClientOdczepP_t msg;
    msg.dwSlot = OwnSlot();
    msg.Vehicle = vehicle->Pesel;
    SendRecordToServer(msg, true);
}

void CMulti::SendImplementAction(HOBJECT vehicle, int32_t action)
{
    if (!HasClient() || !vehicle)
        return;
    MsgClientImplementAction_t msg;
    msg.dwSlot = OwnSlot();
    msg.Machine = vehicle->Pesel;
    msg.bAction = static_cast<uint8_t>(action);
    SendRecordToServer(msg, true);
}

void CMulti::SendTruckSynchroMulti(HOBJECT vehicle)
{
    if (!HasClient() || !m_bMultiOn || !vehicle || !vehicle->hTruck)
        return;
    const strSyncedState& s = vehicle->hTruck->SyncedState;
    MsgClientTruckSynchroMulti_t msg;
    msg.Vehicle = vehicle->Pesel;
    msg.fFuel = s.Fuel;
    msg.iCargoKind = s.CargoKind;
    msg.dCargo2 = s.CargoMass;
    msg.dCargo = s.CargoFill;
    msg.dBalerFill = s.BalerFill;
    msg.dTankFill = s.TankLevel;
    msg.dTankCapacity = s.TankFill;
    msg.fDirt = s.Dirt;
    msg.fWear = s.Wear;
    // Reliable: a lost record would leave the others' values behind until
    // the next change, which may never come.
    SendRecordToServer(msg, true);
}

bool CMulti::IsDrivenByOtherPlayer(HOBJECT vehicle) const { return vehicle && vehicle->bPlayerInside; }

// ---- Receivers ----------------------------------------------------------------------

void OnReceiveClientWsiadz(const MsgClientWsiadz_t& msg)
{
    if (msg.dwSlot >= MULTI_AVATARS)
        return;
    HOBJECT vehicle = Engine.FindObjectByPesel(&msg.Vehicle);
    if (!vehicle) {
        LogLine("OnReceiveClientWsiadz - nie moge znalezc docelowego pojazdu!");
        char line[64];
        std::snprintf(line, sizeof(line), "Pesel == %u, %u, %u", static_cast<unsigned>(msg.Vehicle.dwTime),
                      static_cast<unsigned>(msg.Vehicle.dwRand), static_cast<unsigned>(msg.Vehicle.dwSlot));
        LogLine(line);
        return;
    }
    if (!vehicle->hTruck) {
        LogLine("OnReceiveClientWsiadz - target !hTruck");
        return;
    }
    SeatRemotePlayer(vehicle, msg.dwSlot);
}

void OnReceiveClientWysiadz(const MsgClientWysiadz_t& msg)
{
    if (msg.dwSlot >= MULTI_AVATARS)
        return;
    HOBJECT vehicle = FindVehicle(msg.Vehicle, "OnReceiveClientWysiadz - nie moge znalezc docelowego pojazdu!",
                                  "OnReceiveClientWysiadz - target !hTruck");
    if (!vehicle)
        return;
    vehicle->bPlayerInside = 0;
    Physics.RemoveDriverFigure(vehicle);
    strMultiAvatar& avatar = Multi.m_Avatars[msg.dwSlot];
    avatar.bInVehicle = 0;
    ForgetAvatarVehicle(avatar);
}

void OnReceiveClientZaczep(const MsgClientZaczep_t& msg)
{
    HOBJECT vehicle = FindVehicle(msg.Vehicle, ZACZEP_NO_VEHICLE, ZACZEP_NO_TRUCK);
    if (!vehicle)
        return;
    HOBJECT towed = FindVehicle(msg.Towed, "OnReceiveClientZaczep - nie moge znalezc docelowej przyczepy!",
                                "OnReceiveClientZaczep - przyczepa !hTruck");
    // A vehicle is never hitched to itself, and only a puller hitches.
    if (!towed || towed == vehicle || !CanPull(vehicle))
        return;
    if (msg.bThreePoint)
        Physics.Zaczep3P(vehicle, towed);
    else
        Physics.Zaczep(vehicle, towed);
}

void OnReceiveClientOdczep(const MsgClientOdczep_t& msg)
{
    if (HOBJECT vehicle = FindVehicle(msg.Vehicle, ZACZEP_NO_VEHICLE, ZACZEP_NO_TRUCK))
        Physics.Odczep(vehicle, true);
}

void OnReceiveClientZaczepP(const MsgClientZaczepP_t& msg)
{
    HOBJECT vehicle = FindVehicle(msg.Vehicle, ZACZEPP_NO_VEHICLE, ZACZEPP_NO_TRUCK);
    if (!vehicle)
        return;
    HOBJECT implement = FindVehicle(msg.Implement, "OnReceiveClientZaczepP - nie moge znalezc docelowej przyczepy!",
                                    "OnReceiveClientZaczepP - przyczepa !hTruck");
    // The general hitch, as the player's own mount: a header or a front
    // three-point implement on a puller; never the vehicle itself.
    if (implement && implement != vehicle && CanPull(vehicle))
        Physics.Zaczep(vehicle, implement);
}

void OnReceiveClientOdczepP(const MsgClientOdczepP_t& msg)
{
    if (HOBJECT vehicle = FindVehicle(msg.Vehicle, ZACZEPP_NO_VEHICLE, ZACZEPP_NO_TRUCK))
        Physics.OdczepP(vehicle);
}

void OnReceiveClientImplementAction(const MsgClientImplementAction_t& msg)
{
    HOBJECT machine = FindVehicle(msg.Machine, ZACZEPP_NO_VEHICLE, ZACZEPP_NO_TRUCK);
    if (!machine)
        return;
    switch (msg.bAction) {
    case ACTION_LOWER_RAISE:
        FinishLinkageMovement(machine->hTruck);
        Physics.MachineCmdLowerRaise(machine, false);
        break;
    case ACTION_PIPE: Physics.MachineCmdPipe(machine, false); break;
    case ACTION_UNLOAD: Physics.MachineCmdUnload(machine, false); break;
    case ACTION_ON_OFF: Physics.MachineCmdOnOff(machine, false); break;
    case ACTION_FOLD:
        FinishFoldMovement(machine);
        Physics.MachineCmdFold(machine, false);
        break;
    default: break;
    }
}

void OnReceiveTruckSynchroMulti(const MsgClientTruckSynchroMulti_t& msg)
{
    LogLine("OnReceiveTruckSynchroMulti");
    HOBJECT vehicle = Engine.FindObjectByPesel(&msg.Vehicle);
    if (!vehicle)
        return;
    LogStr4("Update TruckSynchroMulti ", vehicle->szName, ": ", vehicle->szFileName);
    strTruck* t = vehicle->hTruck;
    if (!t)
        return;
    // The values, and the same block as the last values synchronised.
    const strSyncedState block{msg.fFuel,     msg.iCargoKind,    msg.dCargo2, msg.dCargo, msg.dBalerFill,
                               msg.dTankFill, msg.dTankCapacity, msg.fDirt,   msg.fWear};
    SetLiveSyncedState(*vehicle, block);
    t->SyncedState = block;
}

void SeatRemotePlayer(HOBJECT vehicle, uint32_t slot)
{
    vehicle->bPlayerInside = 1;
    if (vehicle->hTruck && !vehicle->hTruck->hDriver)
        Physics.AddDriverFigure(static_cast<int32_t>(slot), vehicle);
    strMultiAvatar& avatar = Multi.m_Avatars[slot];
    avatar.bInVehicle = 1;
    avatar.hVehicle = vehicle;
}

// ---- The listen server's own part of a get-in and a get-out ------------------------

void ApplyClientWsiadz(const strPesel& pesel, uint32_t slot)
{
    if (slot >= MULTI_AVATARS)
        return;
    strMultiAvatar& avatar = Multi.m_Avatars[slot];
    ForgetAvatarVehicle(avatar);
    HOBJECT vehicle = Engine.FindObjectByPesel(&pesel);
    avatar.hVehicle = vehicle;
    if (vehicle)
        SeatRemotePlayer(vehicle, slot);
}

void ApplyClientWysiadz(const strPesel&, uint32_t slot)
{
    if (slot >= MULTI_AVATARS)
        return;
    strMultiAvatar& avatar = Multi.m_Avatars[slot];
    ForgetAvatarVehicle(avatar);
    avatar.bInVehicle = 0;
}
