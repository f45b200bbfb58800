// What console variables and commands reach outside the engine core: values
// and actions of the environment, calendar, post-processing, ambient
// occlusion, camera, animals, the player's vehicle and the quest system. (The
// commands on the object table are the engine's own: ConsoleObjects.h.)
//
// Most of the environment's values (tuning values, colours, fog ranges,
// switches, rain, hour, day) are the environment's own fields (Env), the
// animals' stocks the animal manager's; the others (the cinematic curve, the
// ambient-occlusion power, the tree normals, the sun and flare multipliers,
// the desaturation, the far plane, the profiler counter)
// live in a small record here that their readers read through
// ConsoleGetTarget. "WideScreen" is the HUD panel's flag (Panel.m_bWideScreen).
// Each action is done by its subsystem and noted in a
// journal that tests read.
// Main thread only.
#pragma once

#include <cstdint>

// Values the console sets and shows by name.
enum class EConsoleTarget : uint8_t {
    // Post-processing: the final pass's cinematic curve.
    CinematicFilter, CineA, CineB, CineC, CineD, CineE, CineF, CineLinearWhite,
    // Ambient occlusion: setting the power sends the parameters to the kit again.
    AOPower,
    // Renderer.
    TreeNormalAdjustment,
    // Environment: tuning values.
    HDRAdd, PoraTimeMultiplier, SunObjectMultiplier, SunFlareMultiplier, SkyFogHeight, SkyFogCoef,
    Desaturacja, BloomPower, BloomCone, SkyLightPower,
    // Environment: colours, 0-1 per channel.
    FogR, FogG, FogB, AmbientR, AmbientG, AmbientB, SkyLightR, SkyLightG, SkyLightB,
    // Environment: fog ranges.
    FogNear, FogFar, FogCone, FogMax,
    // Environment: switches and state. Setting Rain sets the current and the
    // target amount, and the rain then fades from there to the forecast.
    PoryUpdate, PoraActive, Rain, Hour, DayOfYear,
    // Camera: far plane; the cut-scene flag (the HUD panel keeps it).
    FarZ, WideScreen,
    // Player.
    TestWywalania,
    // Engine: the world start's counter.
    Profiler,
    // Animals: stocks and their capacities.
    DungStock, DungCapacity, GrassStock, GrassCapacity, SilageStock, SilageCapacity,
    // Game record: the radish counter (saved with the record).
    RzodkiewCount,
    Count
};
constexpr int MAX_CONSOLE_TARGETS = static_cast<int>(EConsoleTarget::Count);

float ConsoleGetTarget(EConsoleTarget target);
void ConsoleSetTarget(EConsoleTarget target, float value);

// ---- Actions ----
// Camera: rebuild the projection after the field of view or far plane changed.
void ConsoleRebuildProjection();
// Calendar: the hour 0-23, the current hour's sky texture by short name, the
// day of the year (0-based, taken as unsigned), the year counter. Each is
// noted in the journal below and done by the environment.
void ConsoleSetHour(int hour);
void ConsoleSetSkyTexture(const char* name);
void ConsoleSetDay(int dayOfYear);
void ConsoleSetYearCounter(int year);
// The vehicle of the player's current object. Dirt and wear (0-1) are copied
// to the vehicle's two linked objects and wake the machine. The getter is
// false when the player has no current object with a vehicle.
bool ConsoleGetVehicleWear(float* dirt, float* wear);
void ConsoleSetVehicleDirt(float dirt);
void ConsoleSetVehicleWear(float wear);
void ConsoleSetVehicleFuel(float fuel);
void ConsoleFill(float fraction);
void ConsoleSeed(float kind);
// Sows the field under the camera with a crop.
void ConsoleSowField(int crop);
void ConsoleUnlockAllTractors();
// Reports of the debug statistics and of the quest system.
void ConsoleMemoryReport();
void ConsoleMeshReport();
void ConsoleQuestReport();
// Commands.
void ConsoleNextQuest();
void ConsoleDumpOm();
void ConsoleWipeOut(float distance);
void ConsoleSetSectorHidden(int sector, bool hidden);
void ConsoleBezierCamera(const char* text);
void ConsoleFireAction(const char* objectName);

// ---- The action journal (read by tests) ----
constexpr int MAX_CONSOLE_CALLS = 64;
constexpr int CONSOLE_CALL_TEXT = 128;

// One action asked for: the action's name and its argument.
struct strConsoleCall {
    const char* action;
    char text[CONSOLE_CALL_TEXT];
    float number;
};

// Number of actions asked for since the last reset; the first
// MAX_CONSOLE_CALLS are kept.
int ConsoleCallCount();
const strConsoleCall& ConsoleCall(int i);
// True when an action of that name was asked for since the last reset.
bool ConsoleCalled(const char* action);
// Back to the start values, no actions noted.
void ResetConsoleTargets();
