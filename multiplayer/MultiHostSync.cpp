// The host's sync of a joining player and the guest's side of it. Once a
// guest has announced its name, the host sends it the game state (calendar,
// clock, silo, fruit buildings, animals, who drives what), after 60 frames of
// its avatar the field list, then every owned vehicle with what hangs on it,
// one set per 0.1-0.3 s, and finally its own seat and the game state to all.
// The guest queues the vehicle sets and builds one per frame; a set's build
// is the host's state copied, never an action of this player, so it sends
// nothing.
#include "multiplayer/Multi.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/objects/FinalizeObject.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/AnimalMgr.h"
#include "farm/FBMgr.h"
#include "farm/PlantMgr.h"
#include "farm/SiloMgr.h"
#include "multiplayer/Messages.h"
#include "multiplayer/MultiHandlers.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "platform/os/Os.h"
#include "player/Player.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t FIELD_LIST_FRAMES = 60;       // frames of the avatar before its field list
constexpr int32_t VEHICLE_COUNTDOWN = 20;        // pacing ticks from the last vehicle set to the seat
constexpr float PACING_MIN = 0.1f;               // seconds between two vehicle sets: 0.1 ...
constexpr float PACING_SPREAD = 0.2f;            // ... to 0.3
constexpr double SLOW_BUILD_SECONDS = 0.01;      // a build this long is logged
constexpr uint32_t FRUIT_KIND_NONE = 8;          // the fruit building kind the game state leaves alone
constexpr uint32_t SILO_BINS_SENT = 6;
constexpr uint32_t SILO_GOODS_SENT = 10;
constexpr uint32_t FRUIT_KINDS_SENT = 13;

// The host's driven vehicle, when it has a vehicle record.
HOBJECT HostVehicle() { return Player.m_hObject && Player.m_hObject->hTruck ? Player.m_hObject : nullptr; }

// A vehicle set's hitched object, when present with a vehicle record.
HOBJECT Partner(HOBJECT object) { return object && object->hTruck ? object : nullptr; }

// A vehicle that moves by itself (a combine or a machine the player drives).
bool SelfPropelled(const strTruck& t) { return t.kombajn || t.player_can_drive; }

// One part of a set, as the host has it: its mesh file, name and Pesel into
// the part's own fields, its values into the part's row k.
template <size_t MESH, size_t NAME>
void PutPart(MsgServerInfoPojazdu& m, int k, HOBJECT object, char (&mesh)[MESH], char (&name)[NAME], strPesel& pesel)
{
    std::snprintf(mesh, MESH, "%s", object->szFileName);
    std::snprintf(name, NAME, "%s", object->szName);
    pesel = object->Pesel;
    const strTruck& t = *object->hTruck;
    m.bOwned[k] = t.bOwned;
    m.vPosition[k] = object->vPosition;
    m.qRotation[k] = object->Orientation.qRotation;
    m.fFuel[k] = t.fFuel;
    m.fDirt[k] = object->fDirt;
    m.fWear[k] = object->fWear;
    m.dTankFill[k] = t.dTankContent;
    m.dTankCapacity[k] = t.dFillFactor;
    m.dBalerFill[k] = t.BalerFill;
    m.dCargo2[k] = t.CargoMass;
    m.dCargo[k] = t.CargoFill;
    m.iLift[k] = t.LiftState[0];
    m.iPloughSide[k] = t.PloughSide;
    m.iTipping[k] = t.iTrolleyState;
    m.iCargoKind[k] = t.iCargoKind;
    // Machine state word 1 carries the front linkage's lift state.
    m.iState1[k] = t.LiftState[1];
}

// The part's values from the set, on the part just built.
void TakePart(const MsgServerInfoPojazdu& m, int k, HOBJECT object)
{
    strTruck& t = *object->hTruck;
    object->fDirt = m.fDirt[k];
    object->fWear = m.fWear[k];
    t.fFuel = m.fFuel[k];
    t.dTankContent = m.dTankFill[k];
    t.dFillFactor = m.dTankCapacity[k];
    t.BalerFill = m.dBalerFill[k];
    t.CargoMass = m.dCargo2[k];
    t.CargoFill = m.dCargo[k];
    t.LiftState[0] = m.iLift[k];
    t.LiftState[1] = m.iState1[k];
    t.PloughSide = m.iPloughSide[k];
    t.iTrolleyState = m.iTipping[k];
    t.iCargoKind = m.iCargoKind[k];
    t.bOwned = m.bOwned[k];
}

// The lift states of the set written again (hitching moves them), and the
// values last sent seeded from the set, so the part's machine-state check
// finds nothing new to send.
void SettlePart(const MsgServerInfoPojazdu& m, int k, HOBJECT object)
{
    if (!object || !object->hTruck)
        return;
    strTruck& t = *object->hTruck;
    t.LiftState[0] = m.iLift[k];
    t.LiftState[1] = m.iState1[k];
    t.SyncedState = LiveSyncedState(*object);
}

// A mesh file name off the network is used only when it ended within its
// field (the reader cuts an unterminated one at the field's last byte, so a
// name reaching it is refused) and is a vehicle description's prefab, which
// also keeps out "..", absolute and unknown names.
bool UsableMesh(const char* file, size_t field)
{
    return strnlen(file, field) < field - 1 && FindVehicleDsc(file);
}

// Creates one part of a set: the object at the set's pose with its name and
// Pesel, finished (which builds its vehicle record), then the set's lights
// and values. Null, with the part's line, when it cannot be made.
HOBJECT BuildPart(const MsgServerInfoPojazdu& m, int k, const char* file, const char* name, const strPesel& pesel,
                  const char* cannotCreate, const char* noTruck)
{
    strOrientation orientation;
    InitOrientation(&orientation);
    orientation.qRotation = m.qRotation[k];
    UpdateOrientation(&orientation);
    const vm::Float3 one{1.0f, 1.0f, 1.0f};
    HOBJECT object = nullptr;
    if (UsableMesh(file, MSG_MESH_NAME))
        object = Engine.AddObjectFromFile(OBJECT_MESH, file, OBJECT_DEFAULT_FLAGS, 0, &m.vPosition[k], &one, &orientation);
    if (!object) {
        LogStr2(cannotCreate, file);
        return nullptr;
    }
    object->Pesel = pesel;
    std::snprintf(object->szName, OBJECT_NAME, "%s", name);
    if (!object->szName[0])
        Engine.MakeObjectName(object, object->iSlot);
    Engine.SetObjectTransform(object, &m.vPosition[k], &orientation, false, false);
    SetObjectScale(&one, object);
    UpdateObjectMatrix(object);
    FinalizeObject(object);
    if (!object->hTruck) {
        LogStr2(noTruck, file);
        return nullptr;
    }
    if (m.bBackLights)
        Physics.ReverseLightsOn(object);
    if (m.bFrontLights)
        Physics.FrontLightsOn(object);
    if (m.bRearLights)
        Physics.RearLightsOn(object);
    TakePart(m, k, object);
    return object;
}

// The vehicle's work bytes from the set: each that differs after hitching
// runs its action here only (the host's own press was sent already).
void TakeWorkBytes(const MsgServerInfoPojazdu& m, HOBJECT vehicle)
{
    const strTruck& t = *vehicle->hTruck;
    if (t.CmdLowerOn != m.bWorking)
        Physics.MachineCmdLowerRaise(vehicle, false);
    if (t.CmdPipeOn != m.bPipeOut)
        Physics.MachineCmdPipe(vehicle, false);
    if (t.CmdCtrl2On != m.bUnloading)
        Physics.MachineCmdUnload(vehicle, false);
    if (t.CmdWorkOn != m.bOnOff)
        Physics.MachineCmdOnOff(vehicle, false);
}

// The calendar and clock of a game state, when they fit this game's tables.
const char* RefusedClock(const MsgServerInfo_t& msg)
{
    strEnvSection s = Env.SavedSection();
    s.dwDayOfYear = msg.dwDayOfYear;
    s.dwDayInMonth = msg.dwDayOfMonth;
    s.dwMonth = msg.dwMonth;
    s.dwCurrentPora = msg.dwCurrentPora;
    s.fPora = msg.fPora;
    return RefusedEnvSection(s);
}

} // namespace

void ClearSentToSlot(uint32_t slot)
{
    if (slot >= MULTI_AVATARS)
        return;
    for (int32_t i = 0; i < END_MESHES; ++i)
        Engine.m_hObjects[i].bSentToSlot[slot] = 0;
}

// ---- Host -------------------------------------------------------------------------

void CMulti::UpdateHostSync()
{
    for (uint32_t i = 1; i < MULTI_AVATARS; ++i) {
        strMultiAvatar& a = m_Avatars[i];
        m_fVehiclePacing[i] -= Engine.m_FrameTime;
        if (!a.bActive) {
            if (a.bServerInfoSent || a.bFieldListSent) {
                LogUnsigned("Czyszcze info wyslania dla avatara ", i);
                ClearSentToSlot(i);
                a.bServerInfoSent = 0;
                a.bFieldListSent = 0;
            }
            continue;
        }
        if (!a.bRegistered)
            continue;
        if (!a.bServerInfoSent) {
            LogUnsigned("Wysylam synch dla ", i);
            SendServerInfo(i);
        } else if (!a.bFieldListSent) {
            if (a.dwFrames > FIELD_LIST_FRAMES) {
                LogUnsigned("Wysylam info pol dla ", i);
                SendServerInfoPol(i);
                // The seat follows 20 pacing ticks after the last set, or
                // after the field list when no vehicle is owned.
                a.iVehicleCountdown = VEHICLE_COUNTDOWN;
            }
        } else if (m_fVehiclePacing[i] <= 0.0f) {
            const float r = static_cast<float>(GameRand() & GAME_RAND_MAX) / static_cast<float>(GAME_RAND_MAX);
            m_fVehiclePacing[i] = PACING_MIN + PACING_SPREAD * r;
            HOBJECT next = nullptr;
            for (int32_t s = 0; s < END_MESHES && !next; ++s) {
                strObject& o = Engine.m_hObjects[s];
                if (o.bActive && o.hTruck && o.hTruck->bOwned && !o.bSentToSlot[i])
                    next = &o;
            }
            if (next) {
                SendServerInfoPojazdu(i, next);
                a.iVehicleCountdown = VEHICLE_COUNTDOWN;
            } else if (!a.bSeatAnnounced) {
                if (a.iVehicleCountdown > 0)
                    --a.iVehicleCountdown;
                if (a.iVehicleCountdown == 0) {
                    if (HOBJECT vehicle = HostVehicle())
                        SendWsiadz(vehicle, m_iLocalPlayer);
                    SendServerInfoToAll();
                    a.bSeatAnnounced = 1;
                }
            }
        }
    }
}

void CMulti::SendServerInfo(uint32_t slot)
{
    if (slot >= MULTI_AVATARS || !HasListenServer())
        return;
    MsgServerInfo_t msg;
    msg.dwDayOfYear = Env.m_dwDayOfYear;
    msg.dwDayOfMonth = Env.m_dwDayInMonth;
    msg.dwMonth = Env.m_dwMonth;
    msg.dwYear = Env.m_dwYear;
    msg.dwCurrentPora = Env.m_dwCurrentPora;
    msg.fPora = Env.m_fPora;
    msg.fPoraElapsed = Env.m_fPoraElapsed;
    msg.fPoraBlend = Env.m_fPoraBlend;
    msg.fPoraTimeMultiplier = Env.m_fPoraTimeMultiplier;
    const strSilo silo = SiloMgr::m_dwCurrentSilo < static_cast<uint32_t>(MAX_SILO)
                             ? SiloMgr::m_Silos[SiloMgr::m_dwCurrentSilo]
                             : strSilo{};
    std::copy_n(silo.iLevel, SILO_BINS_SENT, msg.iSiloBins);
    std::copy_n(silo.fContents, SILO_GOODS_SENT, msg.fSiloGoods);
    std::copy_n(g_FBMgr.m_UpgradeLevels, FRUIT_KINDS_SENT, msg.iFruitUpgrades);
    std::copy_n(CAnimalMgr::m_iCount, ANIMAL_SPECIES, msg.iAnimals);
    msg.fDung = CAnimalMgr::m_fDung;
    msg.fAnimalStock = CAnimalMgr::m_fPoultryFeed;
    msg.fManure = CAnimalMgr::m_fManure;
    msg.fGrass = CAnimalMgr::m_fGrass;
    msg.fSilage = CAnimalMgr::m_fSilage;
    if (HOBJECT vehicle = HostVehicle()) {
        LogInt("Wysylam info o jezdzie dla avatara #", 0);
        msg.DrivenVehicles[0] = vehicle->Pesel;
    }
    for (uint32_t j = 1; j < MULTI_AVATARS; ++j) {
        const strMultiAvatar& other = m_Avatars[j];
        if (j == slot || !other.bActive || !other.bInVehicle || !other.hVehicle)
            continue;
        LogInt("Wysylam info o jezdzie dla avatara #", static_cast<int32_t>(j));
        msg.DrivenVehicles[j] = other.hVehicle->Pesel;
    }
    SendRecordToSlot(slot, msg, true);
    m_Avatars[slot].bServerInfoSent = 1;
}

void CMulti::SendServerInfoToAll()
{
    if (!m_bMultiOn || !m_bHost || !HasListenServer())
        return;
    for (uint32_t s = 1; s < MULTI_AVATARS; ++s)
        if (m_Avatars[s].bActive)
            SendServerInfo(s);
}

void CMulti::SendServerInfoPol(uint32_t slot)
{
    if (slot >= MULTI_AVATARS || !HasListenServer())
        return;
    MsgServerInfoPol_t msg;
    const uint32_t fields = std::min<uint32_t>(PlantMgr.m_dwGrass.load(), MSG_FIELD_PAIRS);
    for (uint32_t f = 0; f < fields; ++f) {
        msg.bBought[f] = PlantMgr.m_Grass[f].bBought;
        msg.bOrchard[f] = PlantMgr.m_Orchards[f].bIsOrchard;
    }
    m_Avatars[slot].bFieldListSent = 1;
    LogUnsigned("Wysylam info pol dla ", slot);
    SendRecordToSlot(slot, msg, true);
}

void CMulti::SendServerInfoPojazdu(uint32_t slot, HOBJECT vehicle)
{
    if (slot >= MULTI_AVATARS || !vehicle || !vehicle->hTruck)
        return;
    const strTruck& t = *vehicle->hTruck;
    HOBJECT rear = Partner(t.hRearPartner);
    HOBJECT front = Partner(t.hFrontPartner);
    // An implement or trailer that carries something goes with its carrier.
    if (!SelfPropelled(t) && (rear || front)) {
        vehicle->bSentToSlot[slot] = 1;
        return;
    }
    MsgServerInfoPojazdu m;
    PutPart(m, 0, vehicle, m.szMesh, m.szName, m.Pesel);
    if (rear) {
        m.bRear = 1;
        m.bRearThreePoint = rear->hTruck->zaczep3p;
        PutPart(m, 1, rear, m.szRearMesh, m.szRearName, m.RearPesel);
    }
    if (front) {
        m.bFront = 1;
        PutPart(m, 2, front, m.szFrontMesh, m.szFrontName, m.FrontPesel);
    }
    m.bWorking = t.CmdLowerOn;
    m.bPipeOut = t.CmdPipeOn;
    m.bUnloading = t.CmdCtrl2On;
    m.bOnOff = t.CmdWorkOn;
    m.bRearLights = t.bRearLightsOn;
    m.bFrontLights = t.FrontLightLevel != 0;
    m.bBackLights = t.bReverseLightsOn;

    LogStr3Int("Wysylam info pojazdu ", m.szMesh, " do klienta #", static_cast<int32_t>(slot));
    SendRecordToSlot(slot, m, true);
    vehicle->bSentToSlot[slot] = 1;
    if (rear)
        rear->bSentToSlot[slot] = 1;
    if (front)
        front->bSentToSlot[slot] = 1;
}

// ---- Guest: vehicle sets -----------------------------------------------------------

void CMulti::QueueInfoPojazdu(const MsgServerInfoPojazdu& msg)
{
    if (m_bHost)
        return;
    if (m_dwInfoPojazdow >= MAX_MULTI_INFO_POJAZDOW) {
        LogLine("MAX_MULTI_INFO_POJAZDOW EXCEEDED!");
        return;
    }
    if (!m_pInfoPojazdow)
        m_pInfoPojazdow = std::make_unique<strMultiInfoPojazdu[]>(MAX_MULTI_INFO_POJAZDOW);
    strMultiInfoPojazdu& entry = m_pInfoPojazdow[m_dwInfoPojazdow++];
    entry.Msg = msg;
    entry.bUsed = 1;
}

void CMulti::UpdateInfoPojazdow()
{
    if (!m_pInfoPojazdow)
        return;
    const uint32_t filled = std::min(m_dwInfoPojazdow, MAX_MULTI_INFO_POJAZDOW);
    for (uint32_t i = 0; i < filled; ++i) {
        if (!m_pInfoPojazdow[i].bUsed)
            continue;
        const int64_t start = plat::CounterNow();
        OnReceiveServerInfoPojazdu(i);
        m_pInfoPojazdow[i].bUsed = 0;
        const double seconds =
            static_cast<double>(plat::CounterNow() - start) / static_cast<double>(plat::CounterFrequency());
        if (seconds >= SLOW_BUILD_SECONDS)
            LogFloatB("Czas UpdateInfoPojazdow: ", seconds);
        return;
    }
}

void CMulti::OnReceiveServerInfoPojazdu(uint32_t index)
{
    if (index >= MAX_MULTI_INFO_POJAZDOW || !m_pInfoPojazdow || !m_pInfoPojazdow[index].bUsed)
        return;
    const MsgServerInfoPojazdu& m = m_pInfoPojazdow[index].Msg;
    LogStr3Int("Odtwarzam pojazd: ", m.szMesh, ", idx == ", static_cast<int32_t>(index));
    HOBJECT vehicle = BuildPart(m, 0, m.szMesh, m.szName, m.Pesel, "odtwarzanie pojazdu: - cannot create ",
                                "odtwarzanie pojazdu - no HTRUCK for ");
    if (!vehicle)
        return;
    HOBJECT rear = nullptr;
    HOBJECT front = nullptr;
    bool built = true;
    if (m.bRear) {
        rear = BuildPart(m, 1, m.szRearMesh, m.szRearName, m.RearPesel, "odtwarzanie przyczepy - cannot create ",
                         "OnReceiveServerInfoPojazdu - no HTRUCK for ");
        built = rear != nullptr;
        if (rear && m.bRearThreePoint)
            Physics.Zaczep3P(vehicle, rear);
        else if (rear)
            Physics.Zaczep(vehicle, rear);
    }
    if (built && m.bFront) {
        front = BuildPart(m, 2, m.szFrontMesh, m.szFrontName, m.FrontPesel, "odtwarzanie hedera - cannot create ",
                          "OnReceiveServerInfoPojazdu - no HTRUCK for ");
        if (front && front->hTruck->heder)
            Physics.ZaczepHeder(vehicle, front);
        else if (front)
            Physics.ZaczepP(front, vehicle);
    }
    TakeWorkBytes(m, vehicle);
    SettlePart(m, 0, vehicle);
    SettlePart(m, 1, rear);
    SettlePart(m, 2, front);
}

void CMulti::ClearVehicleInfoQueue()
{
    m_dwInfoPojazdow = 0;
    if (m_pInfoPojazdow)
        for (uint32_t i = 0; i < MAX_MULTI_INFO_POJAZDOW; ++i)
            m_pInfoPojazdow[i].bUsed = 0;
}

uint32_t CMulti::QueuedInfoPojazdow() const
{
    uint32_t used = 0;
    if (m_pInfoPojazdow)
        for (uint32_t i = 0; i < MAX_MULTI_INFO_POJAZDOW; ++i)
            used += m_pInfoPojazdow[i].bUsed;
    return used;
}

void QueueInfoPojazdu(const MsgServerInfoPojazdu& msg) { Multi.QueueInfoPojazdu(msg); }

// ---- Guest: game state and field list ------------------------------------------------

void OnReceiveServerInfo(const MsgServerInfo_t& msg)
{
    // 1. Calendar and clock, unless they fall outside this game's tables.
    if (const char* refused = RefusedClock(msg)) {
        LogStr2("OnReceiveServerInfo - calendar and clock kept, bad ", refused);
    } else {
        Env.m_dwDayOfYear = msg.dwDayOfYear;
        Env.m_dwDayInMonth = msg.dwDayOfMonth;
        Env.m_dwMonth = msg.dwMonth;
        Env.m_dwYear = msg.dwYear;
        Env.m_dwCurrentPora = msg.dwCurrentPora;
        Env.m_fPora = msg.fPora;
        Env.m_fPoraElapsed = msg.fPoraElapsed;
        Env.m_fPoraBlend = msg.fPoraBlend;
        Env.m_fPoraTimeMultiplier = msg.fPoraTimeMultiplier;
    }
    // 2. The current silo: its bins bought up to the host's levels (Dokup
    // refuses a level it has no upgrade for), its contents.
    if (SiloMgr::m_dwCurrentSilo < static_cast<uint32_t>(MAX_SILO)) {
        strSilo& silo = SiloMgr::m_Silos[SiloMgr::m_dwCurrentSilo];
        for (uint32_t bin = 0; bin < SILO_BINS_SENT; ++bin)
            if (msg.iSiloBins[bin] != silo.iLevel[bin])
                SiloMgr::Dokup(silo.hSilo, static_cast<int32_t>(bin), msg.iSiloBins[bin]);
        std::copy_n(msg.fSiloGoods, SILO_GOODS_SENT, silo.fContents);
    }
    // 3. The fruit buildings.
    for (uint32_t kind = 0; kind < FRUIT_KINDS_SENT; ++kind)
        if (kind != FRUIT_KIND_NONE && msg.iFruitUpgrades[kind] != g_FBMgr.m_UpgradeLevels[kind])
            g_FBMgr.SetUpgradeLevel(static_cast<int32_t>(kind), msg.iFruitUpgrades[kind]);
    // 4. The animals, no more of a species than its herd table holds.
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        CAnimalMgr::m_iCount[s] = std::clamp(msg.iAnimals[s], 0, CAnimalMgr::TableSize(s));
    CAnimalMgr::m_fDung = msg.fDung;
    CAnimalMgr::m_fPoultryFeed = msg.fAnimalStock;
    CAnimalMgr::m_fManure = msg.fManure;
    CAnimalMgr::m_fGrass = msg.fGrass;
    CAnimalMgr::m_fSilage = msg.fSilage;
    // 5. The vehicles the other players drive.
    const uint32_t own = Multi.OwnSlot();
    for (uint32_t b = 0; b < MULTI_AVATARS; ++b) {
        if (b == own)
            continue;
        LogInt("Stan avatara #", static_cast<int32_t>(b));
        const strPesel& pesel = msg.DrivenVehicles[b];
        HOBJECT vehicle = pesel == strPesel{} ? nullptr : Engine.FindObjectByPesel(&pesel);
        if (!vehicle) {
            LogLine("Stoi!");
            continue;
        }
        LogStr2("Jedzie ", vehicle->szName);
        SeatRemotePlayer(vehicle, b);
    }
    LogLine("OnReceiveServerInfo ok.");
    MultiConsole("OnReceiveServerInfo ok.");
}

void OnReceiveServerInfoPol(const MsgServerInfoPol_t& msg)
{
    const uint32_t fields = std::min<uint32_t>(PlantMgr.m_dwGrass.load(), MSG_FIELD_PAIRS);
    for (uint32_t f = 0; f < fields; ++f) {
        PlantMgr.m_Grass[f].bBought = msg.bBought[f];
        if (PlantMgr.m_Orchards[f].bIsOrchard && !msg.bOrchard[f]) {
            LogLine("Synch z multi - zamieniam sad na pole");
            PlantMgr.ConvertOrchardToField(f);
        }
        if (!PlantMgr.m_Orchards[f].bIsOrchard && msg.bOrchard[f]) {
            LogLine("Synch z multi - zamieniam pole na sad");
            PlantMgr.ZamienPoleNaSad(f);
        }
    }
    LogLine("OnReceiveServerInfoPol ok.");
    MultiConsole("OnReceiveServerInfoPol ok.");
    // Every field covering is painted again.
    for (uint32_t f = 0; f < fields; ++f) {
        PlantMgr.m_Coverings[f].bPainted = 0;
        PlantMgr.m_fPaintProgress[f] = 0.0f;
    }
}

void OnReceiveServerInfoPola(const MsgServerInfoPola_t&)
{
    LogLine("OnReceiveServerInfoPola ok.");
    MultiConsole("OnReceiveServerInfoPola ok.");
}
