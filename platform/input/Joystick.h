// Game controllers and their force-feedback effects.
//
// A controller is a JoystickDevice: a product name, a list of objects (axes
// and buttons) whose axis ranges can be set, an acquisition (only while the
// main window has the focus, dropped when it loses it), a poll and a state
// read, and force-feedback effects made from ForceEffectDesc. The layer's own
// devices come from SDL: a mapped game controller reports its two sticks and
// its buttons in SDL's order, any other joystick its axes 0, 1, 3 and 4 and
// its first 128 buttons; neither names a slider. Tests hand the engine
// devices of their own through the same interface. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace plat {

constexpr int JOYSTICK_BUTTONS = 128;

// ---- Force-feedback effects ----------------------------------------------------

enum class ForceEffectKind : uint8_t {
    Constant, Ramp, Sine, Triangle, SawtoothUp, SawtoothDown, Spring, Damper, Inertia, Friction
};
constexpr int FORCE_EFFECT_KINDS = 10;

constexpr int32_t FORCE_EFFECT_ENDLESS = -1;       // a duration without end
constexpr int32_t FORCE_MAX_GAIN = 10000;          // gain and envelope levels 0 ... this
constexpr int32_t FORCE_MAX_VALUE = 10000;         // magnitudes and coefficients within +- this
constexpr int32_t FORCE_MAX_PHASE = 35999;         // hundredths of a degree
constexpr int32_t FORCE_MAX_TIME_MS = 65535;       // periods and envelope times
constexpr uint32_t FORCE_REPEAT_ENDLESS = 0xFFFFFFFFu;

// One effect. The four values by kind: Constant: magnitude; Ramp: start,
// end; Sine ... SawtoothDown (periodic): magnitude, period in ms, offset,
// phase; Spring ... Friction (conditions): coefficient, saturation, dead
// band, centre.
struct ForceEffectDesc {
    ForceEffectKind kind = ForceEffectKind::Constant;
    int32_t durationMs = 0;   // FORCE_EFFECT_ENDLESS: until stopped
    int32_t gain = FORCE_MAX_GAIN;
    int32_t attackLevel = 0, attackMs = 0, fadeLevel = 0, fadeMs = 0;
    int32_t values[4] = {};
};

// An effect made on a device. Destroying it releases it there.
class ForceEffect {
public:
    virtual ~ForceEffect() = default;
    // Plays it `iterations` times (FORCE_REPEAT_ENDLESS: until stopped).
    virtual bool Start(uint32_t iterations) = 0;
    virtual void Stop() = 0;
};

// ---- Controllers ---------------------------------------------------------------

// An object of a controller. Axes have ids 0 (main horizontal), 1 (main
// vertical), 2 (right horizontal), 3 (right vertical) and 4 (slider).
struct JoystickObject {
    uint32_t id;
    bool axis;
    bool slider;
};

struct JoystickState {
    int32_t x = 0, y = 0, rx = 0, ry = 0, slider = 0;   // each in its axis range
    uint8_t buttons[JOYSTICK_BUTTONS] = {};              // 0x80 while held
};

class JoystickDevice {
public:
    virtual ~JoystickDevice() = default;
    // Null when the device cannot say.
    virtual const char* ProductName() const = 0;
    virtual int ObjectCount() const = 0;
    virtual JoystickObject Object(int index) const = 0;
    // The values an axis reports from now on; false for an unknown axis or
    // an empty range.
    virtual bool SetAxisRange(uint32_t id, int32_t minimum, int32_t maximum) = 0;
    virtual bool Acquire() = 0;
    virtual void Unacquire() = 0;
    // Refreshes the state; false when not acquired or the device is gone.
    virtual bool Poll() = 0;
    virtual bool ReadState(JoystickState* state) = 0;
    // Null when the device cannot play the effect (or has no force feedback).
    virtual std::unique_ptr<ForceEffect> CreateEffect(const ForceEffectDesc& desc) = 0;
};

// Starts the joystick and game-controller support; false, logged, when it
// cannot start. Force feedback is started too; when only that fails it is
// logged once and no effect can be made.
bool StartJoysticks();
void StopJoysticks();
// Controllers attached now; 0 when not started.
int CountJoysticks();
// Opens controller `index`; null (logged) when it cannot be opened.
std::unique_ptr<JoystickDevice> OpenJoystick(int index);

} // namespace plat
