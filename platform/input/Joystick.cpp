/*
 * Presents SDL's game controllers and joysticks as `JoystickDevice` objects with two sticks,
 * buttons and optional force feedback. `StartJoysticks` must succeed before devices can be counted
 * or opened; `OpenJoystick` then prefers SDL's mapped controller view and falls back to the raw
 * joystick. Whether `m_Controller` is set decides how a device is read and closed. Reading needs
 * an acquisition, which ends with the window's focus through the loss count kept by the input
 * code. Force effects are converted to SDL's units and uploaded to the device, and each effect
 * object borrows the joystick's haptic handle, so it has to be destroyed before the joystick.
 */
#include "platform/input/Joystick.h"

#include "platform/Log.h"
#include "platform/input/InputInternal.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace plat {

namespace {

constexpr int STICK_AXES = 4;
// SDL's axis values: -32768 ... 32767.
constexpr int32_t SDL_AXIS_MIN = -32768;
constexpr int32_t SDL_AXIS_SPAN = 65535;
constexpr int32_t SDL_FORCE_MAX = 32767;
// The axes of a joystick without a mapping that make its two sticks.
constexpr int PLAIN_STICK_AXES[STICK_AXES] = {0, 1, 3, 4};

// Force feedback is tracked separately because joysticks work without it.
bool g_JoysticksStarted = false;
bool g_HapticStarted = false;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi)
{
    return std::min(std::max(v, lo), hi);
}

// A value of +-10,000 at the effect's gain, on SDL's +-32,767 scale.
int16_t Force(int32_t value, int32_t gain)
{
    // The product is formed in 64 bits, as it would not fit in 32. Full value at half the maximum
    // gain gives 32767 / 2 = 16383, the fraction being cut off; results stay within -32767 ...
    // 32767, so the cast loses nothing.
    const int64_t v = static_cast<int64_t>(Clamp(value, -FORCE_MAX_VALUE, FORCE_MAX_VALUE)) *
                      Clamp(gain, 0, FORCE_MAX_GAIN) * SDL_FORCE_MAX /
                      (static_cast<int64_t>(FORCE_MAX_VALUE) * FORCE_MAX_GAIN);
    return static_cast<int16_t>(v);
}

// For SDL fields that take no sign: a negative value becomes 0 instead of wrapping to a large
// number in the cast.
uint16_t Level(int32_t value, int32_t gain)
{
    return static_cast<uint16_t>(Force(Clamp(value, 0, FORCE_MAX_VALUE), gain));
}

// Clamped before the cast to 16 bits, so a negative time becomes 0 rather than a long one.
uint16_t Time(int32_t ms)
{
    return static_cast<uint16_t>(Clamp(ms, 0, FORCE_MAX_TIME_MS));
}

// Any negative duration means an effect without end.
uint32_t Length(int32_t ms)
{
    return ms < 0 ? SDL_HAPTIC_INFINITY : static_cast<uint32_t>(ms);
}

// Length and envelope of a constant, ramp or periodic effect.
template <typename Effect>
void SetTimeAndEnvelope(const ForceEffectDesc& d, Effect* e)
{
    e->length = Length(d.durationMs);
    e->attack_level = Level(d.attackLevel, d.gain);
    e->attack_length = Time(d.attackMs);
    e->fade_level = Level(d.fadeLevel, d.gain);
    e->fade_length = Time(d.fadeMs);
}

// The SDL form of an effect; false for a kind SDL has no type for.
bool ToSdlEffect(const ForceEffectDesc& d, SDL_HapticEffect* e)
{
    // `SDL_HapticEffect` is a union, so it is cleared whole before the member that fits the kind
    // is filled in; fields not set below, such as delay and trigger button, stay 0.
    std::memset(e, 0, sizeof(*e));
    SDL_HapticDirection direction;
    std::memset(&direction, 0, sizeof(direction));
    direction.type = SDL_HAPTIC_CARTESIAN;
    // A Cartesian direction along the first axis. The constant, ramp and periodic kinds share it,
    // and the sign of their force picks the side.
    direction.dir[0] = 1;
    switch (d.kind) {
    // The meaning of `values` depends on the kind; here only the first is used, as the signed
    // level.
    case ForceEffectKind::Constant:
        e->type = SDL_HAPTIC_CONSTANT;
        e->constant.direction = direction;
        SetTimeAndEnvelope(d, &e->constant);
        e->constant.level = Force(d.values[0], d.gain);
        return true;
    // `values` holds the force at the start and at the end.
    case ForceEffectKind::Ramp:
        e->type = SDL_HAPTIC_RAMP;
        e->ramp.direction = direction;
        SetTimeAndEnvelope(d, &e->ramp);
        e->ramp.start = Force(d.values[0], d.gain);
        e->ramp.end = Force(d.values[1], d.gain);
        return true;
    case ForceEffectKind::Sine:
    case ForceEffectKind::Triangle:
    case ForceEffectKind::SawtoothUp:
    case ForceEffectKind::SawtoothDown: {
        // Indexed by the distance from Sine, so the order here must match the order of the
        // enumerators: Sine gives 0 and picks `SDL_HAPTIC_SINE`.
        static constexpr uint16_t TYPES[] = {SDL_HAPTIC_SINE, SDL_HAPTIC_TRIANGLE, SDL_HAPTIC_SAWTOOTHUP,
                                             SDL_HAPTIC_SAWTOOTHDOWN};
        e->type = TYPES[static_cast<int>(d.kind) - static_cast<int>(ForceEffectKind::Sine)];
        e->periodic.direction = direction;
        SetTimeAndEnvelope(d, &e->periodic);
        // `values` holds magnitude, period, offset and phase. The gain scales the two forces but
        // not the period or the phase.
        e->periodic.magnitude = Force(d.values[0], d.gain);
        e->periodic.period = Time(d.values[1]);
        e->periodic.offset = Force(d.values[2], d.gain);
        e->periodic.phase = static_cast<uint16_t>(Clamp(d.values[3], 0, FORCE_MAX_PHASE));
        return true;
    }
    case ForceEffectKind::Spring:
    case ForceEffectKind::Damper:
    case ForceEffectKind::Inertia:
    case ForceEffectKind::Friction: {
        // Same scheme, counted from Spring.
        static constexpr uint16_t TYPES[] = {SDL_HAPTIC_SPRING, SDL_HAPTIC_DAMPER, SDL_HAPTIC_INERTIA,
                                             SDL_HAPTIC_FRICTION};
        e->type = TYPES[static_cast<int>(d.kind) - static_cast<int>(ForceEffectKind::Spring)];
        e->condition.length = Length(d.durationMs);
        // SDL keeps three entries for each of these fields, one per axis. All get the same values,
        // and both sides of the centre react alike.
        for (int axis = 0; axis < 3; ++axis) {
            e->condition.right_coeff[axis] = Force(d.values[0], d.gain);
            e->condition.left_coeff[axis] = Force(d.values[0], d.gain);
            e->condition.right_sat[axis] = Level(d.values[1], d.gain);
            e->condition.left_sat[axis] = Level(d.values[1], d.gain);
            // Dead band and centre are positions, not forces, so they are converted at full gain:
            // a weaker effect keeps its shape.
            e->condition.deadband[axis] = Level(d.values[2], FORCE_MAX_GAIN);
            e->condition.center[axis] = Force(d.values[3], FORCE_MAX_GAIN);
        }
        return true;
    }
    }
    return false;
}

// Owns one effect uploaded to the device, but not the haptic handle. Copying is barred because two
// owners would destroy the same id twice.
class SdlForceEffect final : public ForceEffect {
public:
    SdlForceEffect(SDL_Haptic* haptic, int id) : m_Haptic(haptic), m_Id(id) {}
    ~SdlForceEffect() override { SDL_HapticDestroyEffect(m_Haptic, m_Id); }
    SdlForceEffect(const SdlForceEffect&) = delete;
    SdlForceEffect& operator=(const SdlForceEffect&) = delete;

    bool Start(uint32_t iterations) override
    {
        // The endless marker is translated to SDL's own; other counts pass unchanged.
        const Uint32 n = iterations == FORCE_REPEAT_ENDLESS ? SDL_HAPTIC_INFINITY : iterations;
        return SDL_HapticRunEffect(m_Haptic, m_Id, n) == 0;
    }
    void Stop() override { SDL_HapticStopEffect(m_Haptic, m_Id); }

private:
    SDL_Haptic* m_Haptic;
    int m_Id;
};

// The default is SDL's own range, -32768 ... 32767, with which `Scale` returns raw values as they
// are.
struct strAxisRange {
    int32_t minimum = SDL_AXIS_MIN;
    int32_t maximum = SDL_AXIS_MIN + SDL_AXIS_SPAN;
};

class SdlJoystick final : public JoystickDevice {
public:
    // Takes over the handles and lists the objects the device has. `controller` is null for a
    // joystick without a mapping.
    SdlJoystick(SDL_Joystick* joystick, SDL_GameController* controller)
        : m_Joystick(joystick), m_Controller(controller)
    {
        const char* name = controller ? SDL_GameControllerName(controller) : SDL_JoystickName(joystick);
        if (name)
            std::snprintf(m_Name, sizeof(m_Name), "%s", name);
        m_bNamed = name != nullptr;
        for (int i = 0; i < STICK_AXES; ++i) {
            // Objects are numbered by stick axis, not by SDL's raw axis. A plain joystick with two
            // axes passes for 0 and 1 but not for 3 and 4, so it lists only objects 0 and 1.
            const int axis = controller ? i : PLAIN_STICK_AXES[i];
            if (controller || axis < SDL_JoystickNumAxes(joystick))
                m_Objects[m_ObjectCount++] = {static_cast<uint32_t>(i), true, false};
        }
        m_Buttons = controller ? SDL_CONTROLLER_BUTTON_MAX : std::min(SDL_JoystickNumButtons(joystick), JOYSTICK_BUTTONS);
        // Button ids start at 5, after the axis ids 0 ... 3 and an unused 4, while `buttons` in
        // the state is indexed from 0.
        for (int b = 0; b < m_Buttons; ++b)
            m_Objects[m_ObjectCount++] = {static_cast<uint32_t>(STICK_AXES + 1 + b), false, false};
        // A device that has no force feedback, or whose haptic part fails to open, still works;
        // `m_Haptic` stays null and `CreateEffect` returns null.
        if (g_HapticStarted && SDL_JoystickIsHaptic(joystick) == SDL_TRUE) {
            m_Haptic = SDL_HapticOpenFromJoystick(joystick);
            if (m_Haptic)
                SDL_HapticSetAutocenter(m_Haptic, 0);
        }
    }
    ~SdlJoystick() override
    {
        // The haptic part was opened from the joystick, so it is closed first. A controller closes
        // the joystick it opened itself, hence only one of the two is closed here.
        if (m_Haptic)
            SDL_HapticClose(m_Haptic);
        if (m_Controller)
            SDL_GameControllerClose(m_Controller);
        else
            SDL_JoystickClose(m_Joystick);
    }
    SdlJoystick(const SdlJoystick&) = delete;
    SdlJoystick& operator=(const SdlJoystick&) = delete;

    const char* ProductName() const override { return m_bNamed ? m_Name : nullptr; }
    int ObjectCount() const override { return m_ObjectCount; }
    JoystickObject Object(int index) const override
    {
        return index >= 0 && index < m_ObjectCount ? m_Objects[index] : JoystickObject{0, false, false};
    }

    // Refuses an empty or reversed range, and an axis the device did not list. The range takes
    // effect from the next `ReadState`.
    bool SetAxisRange(uint32_t id, int32_t minimum, int32_t maximum) override
    {
        if (id >= STICK_AXES || minimum >= maximum)
            return false;
        for (int i = 0; i < m_ObjectCount; ++i) {
            if (m_Objects[i].axis && m_Objects[i].id == id) {
                m_Ranges[id] = {minimum, maximum};
                return true;
            }
        }
        return false;
    }

    // Fails without the focus. The stamp ties the acquisition to the present focus period, so it
    // must be taken again after each loss.
    bool Acquire() override
    {
        if (!input::HasFocus())
            return false;
        m_bAcquired = true;
        m_AcquiredAt = input::FocusLosses();
        return true;
    }
    void Unacquire() override { m_bAcquired = false; }

    bool Poll() override
    {
        // An unplugged device fails here even though its acquisition still stands.
        if (!Acquired() || SDL_JoystickGetAttached(m_Joystick) != SDL_TRUE)
            return false;
        // Refreshes the values SDL holds; `ReadState` itself only picks up what was stored last.
        SDL_JoystickUpdate();
        return true;
    }

    bool ReadState(JoystickState* state) override
    {
        if (!Acquired())
            return false;
        JoystickState s;
        // The order matches SDL's controller axes 0 ... 3: left x, left y, right x, right y.
        int32_t* axes[STICK_AXES] = {&s.x, &s.y, &s.rx, &s.ry};
        for (int i = 0; i < STICK_AXES; ++i) {
            // An axis the joystick lacks keeps raw 0 and so reads as the middle of its range.
            int32_t raw = 0;
            if (m_Controller)
                raw = SDL_GameControllerGetAxis(m_Controller, static_cast<SDL_GameControllerAxis>(i));
            else if (PLAIN_STICK_AXES[i] < SDL_JoystickNumAxes(m_Joystick))
                raw = SDL_JoystickGetAxis(m_Joystick, PLAIN_STICK_AXES[i]);
            *axes[i] = Scale(raw, m_Ranges[i]);
        }
        for (int b = 0; b < m_Buttons; ++b) {
            const bool held = m_Controller
                                  ? SDL_GameControllerGetButton(m_Controller, static_cast<SDL_GameControllerButton>(b)) != 0
                                  : SDL_JoystickGetButton(m_Joystick, b) != 0;
            s.buttons[b] = held ? 0x80 : 0;
        }
        *state = s;
        return true;
    }

    std::unique_ptr<ForceEffect> CreateEffect(const ForceEffectDesc& desc) override
    {
        if (!m_Haptic)
            return nullptr;
        SDL_HapticEffect effect;
        if (!ToSdlEffect(desc, &effect))
            return nullptr;
        const int id = SDL_HapticNewEffect(m_Haptic, &effect);
        if (id < 0)
            return nullptr;
        return std::make_unique<SdlForceEffect>(m_Haptic, id);
    }

private:
    // Checked on every use, so no focus event has to be delivered to each joystick.
    bool Acquired() const { return m_bAcquired && input::HasFocus() && m_AcquiredAt == input::FocusLosses(); }

    static int32_t Scale(int32_t raw, const strAxisRange& range)
    {
        // Worked in 64 bits, since the range may span all of int32. For -1000 ... 1000, raw 0 has
        // offset 32768 and span 2000: (131,072,000 + 65,535) / 131,070 = 1000, and -1000 + 1000 =
        // 0. Raw -32768 and 32767 give exactly the two ends.
        const int64_t span = static_cast<int64_t>(range.maximum) - range.minimum;
        const int64_t offset = static_cast<int64_t>(raw) - SDL_AXIS_MIN;
        // Rounded to the nearest value of the range.
        return static_cast<int32_t>(range.minimum + (offset * span * 2 + SDL_AXIS_SPAN) / (2 * SDL_AXIS_SPAN));
    }

    // With a controller this handle belongs to it and is only borrowed; otherwise it is owned
    // here.
    SDL_Joystick* m_Joystick;
    SDL_GameController* m_Controller;
    SDL_Haptic* m_Haptic = nullptr;
    char m_Name[260] = {};
    // Tells a device without a name, reported as null, from one whose name is empty.
    bool m_bNamed = false;
    JoystickObject m_Objects[STICK_AXES + JOYSTICK_BUTTONS] = {};
    int m_ObjectCount = 0;
    int m_Buttons = 0;
    strAxisRange m_Ranges[STICK_AXES];
    bool m_bAcquired = false;
    uint32_t m_AcquiredAt = 0;
};

} // namespace

bool StartJoysticks()
{
    if (g_JoysticksStarted)
        return true;
    // Input reaches the game only while its window has the focus, which the
    // devices' acquisition already decides: SDL need not hold events back.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        PlatformLog("Starting the game controllers failed: %s", SDL_GetError());
        // SDL is shut down entirely only when no other subsystem, such as the window's video, is
        // running.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
        return false;
    }
    g_JoysticksStarted = true;
    // A failure here is logged but does not fail the start.
    g_HapticStarted = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    if (!g_HapticStarted)
        PlatformLog("Starting force feedback failed: %s", SDL_GetError());
    return true;
}

// Undoes `StartJoysticks` and does nothing without it. Open devices must be released before, as
// their destructors still call SDL.
void StopJoysticks()
{
    if (!g_JoysticksStarted)
        return;
    if (g_HapticStarted)
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    g_JoysticksStarted = false;
    g_HapticStarted = false;
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

int CountJoysticks()
{
    if (!g_JoysticksStarted)
        return 0;
    // SDL reports an error as a negative number, which counts as no devices.
    return std::max(SDL_NumJoysticks(), 0);
}

std::unique_ptr<JoystickDevice> OpenJoystick(int index)
{
    if (!g_JoysticksStarted || index < 0 || index >= CountJoysticks())
        return nullptr;
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
    if (SDL_IsGameController(index) == SDL_TRUE) {
        controller = SDL_GameControllerOpen(index);
        if (controller)
            joystick = SDL_GameControllerGetJoystick(controller);
        // A controller without a joystick behind it is dropped, so that the plain open below is
        // not paired with a foreign controller.
        if (controller && !joystick) {
            SDL_GameControllerClose(controller);
            controller = nullptr;
        }
    }
    if (!joystick)
        joystick = SDL_JoystickOpen(index);
    if (!joystick) {
        PlatformLog("Opening game controller %d failed: %s", index, SDL_GetError());
        return nullptr;
    }
    // Both handles now belong to the new object, which closes them in its destructor.
    return std::make_unique<SdlJoystick>(joystick, controller);
}

} // namespace plat
