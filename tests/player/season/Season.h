// A season on the sample farm played through the game's own window, input
// and device by keys and mouse alone: the front end, the field ploughed and
// sown, the crop ripened, harvested and sold, the game saved and continued.
// Each step is a function of its own, run in order by the season's test; a
// step may read any state to choose its next key and to check what it did,
// and touches the game only through keys, the mouse and the automation
// options.
#pragma once

#include "tests/player/PlayTestSupport.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace season {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr uint32_t SEED = 11;

// What the steps hand on to each other.
struct Journey {
    int32_t moneyAtStart = 0;
    int32_t moneyBeforeHarvestSale = 0;
    double fieldPloughedShare = 0.0;   // of field01's cells, after step 2
};
Journey& Trip();

// The sample yard's south fence, and the middle of its gate.
constexpr float YARD_FENCE_Z = -14.0f, GATE_X = -3.75f;

// A point on the ground.
inline vm::Float3 At(float x, float z) { return vm::Float3{x, 0.0f, z}; }

// The vehicle of that name in the world; a failed check and null when there
// is none.
HOBJECT Vehicle(const char* name);

// The tractor's hook and the trailer's drawbar eye (its hook socket when it
// has no drawbar), in the world.
vm::Float3 HookPoint(HOBJECT tractor);
vm::Float3 DrawbarEye(HOBJECT trailer);

// A line of the run's progress, out at once.
void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A picture of the whole frame with the HUD at the step, written as
// "season-<step>-<what>.png" into the output folder.
void ShootStep(int step, const char* what);

// The driver: the vehicle the player sits in steered to the point by W, S,
// A and D from its position and heading, at most `maxSpeed` m/s, until its
// centre is within `within` metres (reversing when `reverse`). False past
// the frame limit.
bool DriveTo(const vm::Float3& point, float within, float maxSpeed, bool reverse = false, int frameLimit = 300 * SECOND);
// The driven vehicle along the line from `from` to `to` (the vehicle's
// centre kept on it, looking a few metres ahead), at most `maxSpeed` m/s,
// until its centre passes the line's end or `done` holds; it does not stop
// there. False past the frame limit.
bool DriveAlong(const vm::Float3& from, const vm::Float3& to, float maxSpeed, bool reverse = false,
                int frameLimit = 300 * SECOND, const std::function<bool()>& done = {});
// Through the points in turn by DriveTo, each reached within `within`.
void DriveThrough(std::initializer_list<vm::Float3> points, float within, float speed);
// S held until the driven vehicle stands; false past the frame limit.
bool StopVehicle(int frameLimit = 10 * SECOND);
// The driven vehicle stopped and Z tapped until it drives the way asked.
bool SetDirection(bool reverse);
// The implement on the linkage of the tractor the player drives: stopped,
// lowered and Q; it stays where it stands.
void SetDownImplement();
// The hero on foot walked to the point by W, S, A and D (and the mouse's
// look). False past the frame limit.
bool WalkTo(const vm::Float3& point, float within, int frameLimit = 120 * SECOND);
// Out of the vehicle the player drives, if any: stopped, E.
void GetOut();
// The hero walked to the vehicle's door (its left, or its right when the
// left is taken), through the yard's gate and round the vehicle's front or
// back as needed; looking at it, E held until he sits in it; then two
// seconds at the wheel, before which no key acts.
void WalkInto(HOBJECT vehicle, bool fromRight = false);

// The steps, in the order the test runs them.
void StartNewGameFromFrontEnd();   // 1
void PloughField();                // 2
void BuySeedAndSow();              // 3
void WaitForRipeCrop();            // 4
void HarvestAndSell();             // 5
void SaveQuitAndContinue();        // 6

} // namespace season
