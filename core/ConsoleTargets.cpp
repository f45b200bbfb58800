// Stand-ins for what console variables reach outside the engine core. Each
// entry names the subsystem that takes it over; until then the values live in
// the record below and actions are only noted.
#include "core/ConsoleTargets.h"

#include "core/BezierMovers.h"
#include "core/Debug.h"
#include "core/Engine.h"
#include "physics/Physics.h"
#include "physics/Truck.h"
#include "player/Player.h"
#include "render/Camera.h"
#include "render/PostProcess.h"
#include "world/QuestSystem.h"

#include <cstdio>
#include <cstring>

namespace {

struct strConsoleTargetRecord {
    float values[MAX_CONSOLE_TARGETS];
    float rainTarget;         // environment: the rain amount the weather moves to
    double rainProgress;      // environment: progress of the rain change, 1 when complete
    int yearCounter;          // environment calendar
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
    set(EConsoleTarget::PoraTimeMultiplier, 6.0f);
    set(EConsoleTarget::SkyFogCoef, 0.8f);
    set(EConsoleTarget::SkyFogHeight, 1.0f);
    set(EConsoleTarget::FogNear, 10.0f);
    set(EConsoleTarget::FogFar, 1000.0f);
    set(EConsoleTarget::FogCone, 1.0f);
    set(EConsoleTarget::FogMax, 0.8f);
    set(EConsoleTarget::FarZ, 1024.0f);
    r.rainProgress = 1.0;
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

} // namespace

float ConsoleGetTarget(EConsoleTarget target)
{
    const int i = static_cast<int>(target);
    return i < MAX_CONSOLE_TARGETS ? s_Targets.values[i] : 0.0f;
}

void ConsoleSetTarget(EConsoleTarget target, float value)
{
    const int i = static_cast<int>(target);
    if (i >= MAX_CONSOLE_TARGETS)
        return;
    s_Targets.values[i] = value;
    switch (target) {
    case EConsoleTarget::AOPower:  // ambient occlusion: the kit gets the new strength
        PostProcess.m_bAOParamsSent = 0;
        break;
    case EConsoleTarget::Rain:  // environment weather
        s_Targets.rainTarget = value;
        s_Targets.rainProgress = 1.0;
        break;
    default:
        break;
    }
}

// Camera matrices (rendering).
void ConsoleRebuildProjection()
{
    Note("RebuildProjection", nullptr, 0.0f);
    UpdateProjectionMatrix();
}

// Environment calendar.
void ConsoleSetHour(int hour)
{
    s_Targets.values[static_cast<int>(EConsoleTarget::Hour)] = static_cast<float>(hour);
    Note("SetHour", nullptr, static_cast<float>(hour));
}
void ConsoleSetSkyTexture(const char* name) { Note("SetSkyTexture", name, 0.0f); }
void ConsoleSetDay(int dayOfYear)
{
    s_Targets.values[static_cast<int>(EConsoleTarget::DayOfYear)] = static_cast<float>(dayOfYear);
    Note("SetDay", nullptr, static_cast<float>(dayOfYear));
}
void ConsoleSetYearCounter(int year)
{
    s_Targets.yearCounter = year;
    Note("SetYearCounter", nullptr, static_cast<float>(year));
}

// The player's current vehicle (player and physics).
namespace {

// The player's current object when it is a vehicle, else null.
HOBJECT CurrentVehicle()
{
    HOBJECT object = Player.m_hCurrentObject;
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
void ConsoleSetVehicleFuel(float fuel) { Note("SetVehicleFuel", nullptr, fuel); }
void ConsoleFill(float fraction) { Note("Fill", nullptr, fraction); }
void ConsoleSeed(float kind) { Note("Seed", nullptr, kind); }
void ConsoleUnlockAllTractors()
{
    Note("UnlockAllTractors", nullptr, 0.0f);
    Physics.UnlockAllTractors();
}

// Plant manager (fields).
void ConsoleSowField(int crop) { Note("SowField", nullptr, static_cast<float>(crop)); }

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
void ConsoleDumpOm() { Note("DumpOm", nullptr, 0.0f); }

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

void ResetConsoleTargets() { s_Targets = MakeStartRecord(); }
