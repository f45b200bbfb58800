// What console variables reach outside the engine core. The environment's
// values live in the environment (Env), the animals' in the animal manager;
// the console's own values live in the record below. Every action is done by
// its subsystem and noted in the record's journal.
#include "core/console/ConsoleTargets.h"

#include "core/actions/BezierMovers.h"
#include "core/engine/Debug.h"
#include "core/engine/Engine.h"
#include "environment/Env.h"
#include "farm/AnimalMgr.h"
#include "farm/PlantMgr.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "render/post/PostProcess.h"
#include "ui/Panel.h"
#include "world/GameState.h"
#include "world/ObjectMgr.h"
#include "world/QuestSystem.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct strConsoleTargetRecord {
    float values[MAX_CONSOLE_TARGETS];
    strConsoleCall calls[MAX_CONSOLE_CALLS];
    int callCount;
};

// Start values as the owning subsystems construct them; 0 where they come
// from the world's own data.
constexpr strConsoleTargetRecord MakeStartRecord()
{
    strConsoleTargetRecord r{};
    auto set = [&r](EConsoleTarget t, float v) { r.values[static_cast<int>(t)] = v; };
    set(EConsoleTarget::CinematicFilter, 1.0f);
    set(EConsoleTarget::CineA, 0.35f);
    set(EConsoleTarget::CineB, 0.1f);
    set(EConsoleTarget::CineC, 0.4f);
    set(EConsoleTarget::CineD, 0.35f);
    set(EConsoleTarget::CineE, 0.01f);
    set(EConsoleTarget::CineF, 0.3f);
    set(EConsoleTarget::CineLinearWhite, 1.0f);
    set(EConsoleTarget::AOPower, 1.0f);
    set(EConsoleTarget::FarZ, 1024.0f);
    return r;
}

constinit strConsoleTargetRecord s_Targets = MakeStartRecord();

void Note(const char* action, const char* text, float number)
{
    if (s_Targets.callCount < MAX_CONSOLE_CALLS) {
        strConsoleCall& c = s_Targets.calls[s_Targets.callCount];
        c.action = action;
        std::snprintf(c.text, sizeof(c.text), "%s", text ? text : "");
        c.number = number;
    }
    ++s_Targets.callCount;
}

// The environment's float values, by target; null for the others.
float* EnvValue(EConsoleTarget target)
{
    switch (target) {
    case EConsoleTarget::HDRAdd: return &Env.m_fHDRAdd;
    case EConsoleTarget::PoraTimeMultiplier: return &Env.m_fPoraTimeMultiplier;
    case EConsoleTarget::SkyFogHeight: return &Env.m_fSkyFogHeight;
    case EConsoleTarget::SkyFogCoef: return &Env.m_fSkyFogCoef;
    case EConsoleTarget::BloomPower: return &Env.m_fBloomPower;
    case EConsoleTarget::BloomCone: return &Env.m_fBloomCone;
    case EConsoleTarget::SkyLightPower: return &Env.m_fSkyLightPower;
    case EConsoleTarget::FogR: return &Env.m_vFogColor.x;
    case EConsoleTarget::FogG: return &Env.m_vFogColor.y;
    case EConsoleTarget::FogB: return &Env.m_vFogColor.z;
    case EConsoleTarget::AmbientR: return &Env.m_vAmbient.x;
    case EConsoleTarget::AmbientG: return &Env.m_vAmbient.y;
    case EConsoleTarget::AmbientB: return &Env.m_vAmbient.z;
    case EConsoleTarget::SkyLightR: return &Env.m_vSkyLightColor.x;
    case EConsoleTarget::SkyLightG: return &Env.m_vSkyLightColor.y;
    case EConsoleTarget::SkyLightB: return &Env.m_vSkyLightColor.z;
    case EConsoleTarget::FogNear: return &Env.m_fFogNear;
    case EConsoleTarget::FogFar: return &Env.m_fFogFar;
    case EConsoleTarget::FogCone: return &Env.m_fFogCone;
    case EConsoleTarget::FogMax: return &Env.m_fFogMax;
    case EConsoleTarget::Rain: return &Env.m_fRain;
    case EConsoleTarget::Hour: return &Env.m_fPora;
    default: return nullptr;
    }
}

// The animals' stocks and capacities, by target; null for the others.
float* AnimalValue(EConsoleTarget target)
{
    switch (target) {
    case EConsoleTarget::DungStock: return &CAnimalMgr::m_fDung;
    case EConsoleTarget::DungCapacity: return &CAnimalMgr::m_fDungCapacity;
    case EConsoleTarget::GrassStock: return &CAnimalMgr::m_fGrass;
    case EConsoleTarget::GrassCapacity: return &CAnimalMgr::m_fGrassCapacity;
    case EConsoleTarget::SilageStock: return &CAnimalMgr::m_fSilage;
    case EConsoleTarget::SilageCapacity: return &CAnimalMgr::m_fSilageCapacity;
    default: return nullptr;
    }
}

} // namespace

float ConsoleGetTarget(EConsoleTarget target)
{
    const int i = static_cast<int>(target);
    if (i >= MAX_CONSOLE_TARGETS)
        return 0.0f;
    if (const float* value = EnvValue(target))
        return *value;
    if (const float* value = AnimalValue(target))
        return *value;
    switch (target) {
    case EConsoleTarget::PoryUpdate:
        return Env.m_bPoryUpdate ? 1.0f : 0.0f;
    case EConsoleTarget::PoraActive:
        return Env.m_Pory[Env.m_dwCurrentPora % MAX_PORY].m_bDefined ? 1.0f : 0.0f;
    case EConsoleTarget::DayOfYear:
        return static_cast<float>(Env.m_dwDayOfYear);
    case EConsoleTarget::TestWywalania:
        return Player.m_bCrashTest ? 1.0f : 0.0f;
    case EConsoleTarget::WideScreen:
        return Panel.m_bWideScreen ? 1.0f : 0.0f;
    case EConsoleTarget::RzodkiewCount:
        return static_cast<float>(g_GameState.RadishCount);
    default:
        return s_Targets.values[i];
    }
}

void ConsoleSetTarget(EConsoleTarget target, float value)
{
    const int i = static_cast<int>(target);
    if (i >= MAX_CONSOLE_TARGETS)
        return;
    if (float* field = EnvValue(target)) {
        *field = value;
        if (target == EConsoleTarget::Rain) {  // "pogoda": the rain fades from here to the forecast
            Env.m_fRainTarget = value;
            Env.m_dRainFade = 1.0;
        }
        return;
    }
    if (float* field = AnimalValue(target)) {
        *field = value;
        return;
    }
    switch (target) {
    case EConsoleTarget::PoryUpdate:
        Env.m_bPoryUpdate = value != 0.0f ? 1 : 0;
        return;
    case EConsoleTarget::PoraActive:
        Env.m_Pory[Env.m_dwCurrentPora % MAX_PORY].m_bDefined = value != 0.0f ? 1 : 0;
        return;
    case EConsoleTarget::DayOfYear:
        Env.m_dwDayOfYear = value > 0.0f ? static_cast<uint32_t>(value) % DAYS_IN_YEAR : 0;
        return;
    case EConsoleTarget::TestWywalania:   // the player's crash-test mode
        Player.m_bCrashTest = value != 0.0f ? 1 : 0;
        return;
    case EConsoleTarget::WideScreen:   // the HUD keeps the cut-scene flag
        Panel.m_bWideScreen = value != 0.0f ? 1 : 0;
        return;
    case EConsoleTarget::RzodkiewCount:   // the game record's counter, an int32 of 0 or more
        g_GameState.RadishCount = !(value > 0.0f) ? 0
                                  : value >= 2147483648.0f ? INT32_MAX
                                                           : static_cast<int32_t>(value);
        return;
    default:
        break;
    }
    s_Targets.values[i] = value;
    if (target == EConsoleTarget::AOPower)  // ambient occlusion: the kit gets the new strength
        PostProcess.m_bAOParamsSent = 0;
}

// Camera matrices (rendering).
void ConsoleRebuildProjection()
{
    Note("RebuildProjection", nullptr, 0.0f);
    UpdateProjectionMatrix();
}

// Environment clock and calendar (the journal notes each request too).
void ConsoleSetHour(int hour)
{
    Note("SetHour", nullptr, static_cast<float>(hour));
    Env.SetHour(static_cast<uint32_t>(hour));
}
void ConsoleSetSkyTexture(const char* name)
{
    Note("SetSkyTexture", name, 0.0f);
    Env.SetSkyTexture(name);
}
// The day is taken as an unsigned number: -1 ("day" 0) is 2^32 - 1.
void ConsoleSetDay(int dayOfYear)
{
    Note("SetDay", nullptr, static_cast<float>(dayOfYear));
    Env.SetDay(static_cast<uint32_t>(dayOfYear));
}
void ConsoleSetYearCounter(int year)
{
    Note("SetYearCounter", nullptr, static_cast<float>(year));
    Env.m_dwYear = static_cast<uint32_t>(year);
}

// The player's current vehicle (player and physics).
namespace {

// The player's current object when it is a vehicle, else null.
HOBJECT CurrentVehicle()
{
    HOBJECT object = Player.m_hObject;
    return object && object->hTruck ? object : nullptr;
}

// Dirt or wear of the vehicle and of the two partners hitched to it, then
// the machine is woken.
void SetVehicleDirtWear(float value, bool wear)
{
    HOBJECT vehicle = CurrentVehicle();
    if (!vehicle)
        return;
    for (HOBJECT object : {vehicle, vehicle->hTruck->hRearPartner, vehicle->hTruck->hFrontPartner}) {
        if (object)
            (wear ? object->fWear : object->fDirt) = value;
    }
    Physics.KeepMachineAwake(vehicle);
}

} // namespace

bool ConsoleGetVehicleWear(float* dirt, float* wear)
{
    HOBJECT vehicle = CurrentVehicle();
    if (!vehicle || !dirt || !wear)
        return false;
    *dirt = vehicle->fDirt;
    *wear = vehicle->fWear;
    return true;
}
void ConsoleSetVehicleDirt(float dirt)
{
    Note("SetVehicleDirt", nullptr, dirt);
    SetVehicleDirtWear(dirt, false);
}
void ConsoleSetVehicleWear(float wear)
{
    Note("SetVehicleWear", nullptr, wear);
    SetVehicleDirtWear(wear, true);
}
// The vehicle's fuel becomes the value, unclamped.
void ConsoleSetVehicleFuel(float fuel)
{
    Note("SetVehicleFuel", nullptr, fuel);
    if (HOBJECT vehicle = CurrentVehicle())
        vehicle->hTruck->fFuel = fuel;
}
// The load and the cargo kind (physics).
void ConsoleFill(float fraction)
{
    Note("Fill", nullptr, fraction);
    Physics.ConsoleFill(fraction);
}
void ConsoleSeed(float kind)
{
    Note("Seed", nullptr, kind);
    Physics.ConsoleSeed(kind);
}
void ConsoleUnlockAllTractors()
{
    Note("UnlockAllTractors", nullptr, 0.0f);
    Physics.UnlockAllTractors();
}

// Plant manager (fields).
void ConsoleSowField(int crop)
{
    Note("SowField", nullptr, static_cast<float>(crop));
    PlantMgr.ConsoleSowField(crop);
}

// Debug statistics.
void ConsoleMemoryReport()
{
    Note("MemoryReport", nullptr, 0.0f);
    EDebug::PrintMemoryAllocations();
}
void ConsoleMeshReport()
{
    Note("MeshReport", nullptr, 0.0f);
    EDebug::DumpMeshes();
}

// The quest system: its status, and the current command's successor runs.
void ConsoleQuestReport() { QuestSystem::PrintStatus(); }
void ConsoleNextQuest() { QuestSystem::Next(); }

// Repeated-object manager.
void ConsoleDumpOm()
{
    Note("DumpOm", nullptr, 0.0f);
    g_ObjectMgr.Dump();
}

// World changes (engine objects, bezier camera).
void ConsoleWipeOut(float distance)
{
    Note("WipeOut", nullptr, distance);
    WipeOut(&Engine, distance);
}
void ConsoleSetSectorHidden(int sector, bool hidden)
{
    Note(hidden ? "HideSector" : "ShowSector", nullptr, static_cast<float>(sector));
    SetSectorHidden(hidden, sector);
}
void ConsoleBezierCamera(const char* text)
{
    Note("BezierCamera", text, 0.0f);
    BezierCameraCommand(text);
}
void ConsoleFireAction(const char* objectName)
{
    Note("FireAction", objectName, 0.0f);
    Engine.FireAction(objectName, false);
}

int ConsoleCallCount() { return s_Targets.callCount; }

const strConsoleCall& ConsoleCall(int i)
{
    static const strConsoleCall kNone{"", "", 0.0f};
    return i >= 0 && i < s_Targets.callCount && i < MAX_CONSOLE_CALLS ? s_Targets.calls[i] : kNone;
}

bool ConsoleCalled(const char* action)
{
    for (int i = 0; i < s_Targets.callCount && i < MAX_CONSOLE_CALLS; ++i)
        if (std::strcmp(s_Targets.calls[i].action, action) == 0)
            return true;
    return false;
}

void ResetConsoleTargets()
{
    s_Targets = MakeStartRecord();
    g_GameState.RadishCount = 0;
    Env.SetLiveDefaults();
}
