// Game controllers and force feedback: the list of attached controllers (at
// most 8, built once at start-up), the one the player selected, its four
// axes and 128 buttons read on the window timer (buttons are also the key
// codes 260-387 of the key bindings), and its force-feedback effects loaded
// from the effect files and played on collisions.
//
// A selection outside 0 ... device count - 1 means no controller to every
// reader, whatever value it keeps. Main thread only.
#pragma once

#include "platform/input/Joystick.h"

#include <cstdint>
#include <memory>

constexpr int MAX_JOYSTICKS = 8;
constexpr int JOYSTICK_PRODUCT_NAME = 260;   // names up to 259 characters
constexpr int MAX_FF_EFFECTS = 10;
constexpr int FF_GROUPS = 10;
constexpr int FF_GROUP_SIZE = 10;
constexpr int32_t FF_NO_EFFECT = 10;          // an empty group entry
constexpr int32_t JOYSTICK_AXIS_RANGE = 1000; // axes report -1,000 ... 1,000
constexpr float JOYSTICK_AXIS_SCALE = 0.001f;

// The effect groups, named after their files.
enum EFfGroup : int32_t { FF_SLIZG, FF_ZWIR, FF_SPRING, FF_HIT0, FF_HIT1, FF_HITBIG, FF_FILE_GROUPS };

// One attached controller.
struct strJoystickDevice {
    std::unique_ptr<plat::JoystickDevice> pDevice;
    uint8_t bHasSlider = 0;
    char szProductName[JOYSTICK_PRODUCT_NAME] = {};
};

// The controller record.
struct strControllers {
    uint8_t buttons[plat::JOYSTICK_BUTTONS] = {};
    std::unique_ptr<plat::ForceEffect> effects[MAX_FF_EFFECTS];
    int32_t effectCount = 0;
    int32_t groups[FF_GROUPS][FF_GROUP_SIZE];
    int32_t loadingGroup = 0;
    int32_t loadingPosition = 0;
    strJoystickDevice devices[MAX_JOYSTICKS];
    int32_t selected = -1;
    // Main horizontal, main vertical (plus the slider when there is one),
    // right horizontal, right vertical.
    float axes[4] = {};
    int32_t deviceCount = 0;

    strControllers();
};

extern strControllers& g_Controllers;

// Start-up: the controller support and the list of attached controllers. On
// failure "!error.txt" is told and the game runs without controllers (the
// keyboard and the mouse belong to the window and work on).
void CreateDirectInput();
// Whether CreateDirectInput started the controller support.
bool DirectInputCreated();
// One attached controller of the enumeration: false stops it (8 listed).
bool EnumJoysticksCallback(int index);
// Opens controller `index` into the next entry (left out when it cannot).
bool AddJoystick(int index);
// The second half of AddJoystick: lists an opened device (tests hand in
// devices of their own). Null is left out.
bool AddJoystickDevice(std::unique_ptr<plat::JoystickDevice> device);
// Makes controller n the selected one (-1: none) and loads its effects.
void SelectJoystick(int32_t n);
// The object enumeration of the selected controller: sets each axis to
// +-1,000 and notes a slider; false stops it.
bool SetupJoystickAxis(const plat::JoystickObject& object);
// The six effect groups of the selected controller.
void LoadForceFeedbackEffects();
// The effect-file enumeration's callback: one effect into the next slot.
bool CreateFfEffect(const plat::ForceEffectDesc& effect);
// A collision: "hitbig" when big, else "hit0" or "hit1" by a random number.
void PlayForceFeedbackHit(bool big);
// The window timer's controller read (after the keyboard).
void PollJoystick();
// Shut-down: effects, devices, the controller support.
void ReleaseDirectInput();

// The selected controller's entry, or null when no valid one is selected.
strJoystickDevice* SelectedJoystick();
// The right stick of the selected controller; false when none is selected.
bool GetRightStick(float* x, float* y);
