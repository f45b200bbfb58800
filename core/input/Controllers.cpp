/*
 * Keeps the controller record in step with the hardware: start-up fills the device list, selecting
 * an entry sets up its axes and loads its effects, and the timer read copies axes and buttons into
 * the record and into the key-state table shared with the keyboard and mouse. Code that works on
 * the chosen controller finds it through SelectedJoystick, so an invalid selection makes those
 * calls do nothing. The device list has to be filled before a selection can find anything. Effects
 * are made by the selected device, so they are released before another one is chosen and before
 * the devices go.
 */
#include "core/input/Controllers.h"

#include "core/base/FileUtil.h"
#include "core/base/Random.h"
#include "core/console/Console.h"
#include "core/input/CommandMgr.h"
#include "core/input/ForceEffects.h"

#include <cstdio>
#include <cstring>

namespace {

// Set only once the platform support has started, so ReleaseDirectInput does not stop something
// that never ran.
bool s_bDirectInput = false;

// The order must match EFfGroup, because the loading loop uses the index here as the group number.
constexpr const char* FF_FILES[FF_FILE_GROUPS] = {
    "effects\\ff\\slizg.ffe", "effects\\ff\\zwir.ffe", "effects\\ff\\spring.ffe",
    "effects\\ff\\hit0.ffe",  "effects\\ff\\hit1.ffe", "effects\\ff\\hitbig.ffe",
};

void ReleaseEffects()
{
    for (auto& effect : g_Controllers.effects)
        effect.reset();
}

// The effects of a group in slot order, up to its first empty entry.
template <typename Fn>
void ForEachInGroup(int group, Fn fn)
{
    // FF_NO_EFFECT is 10, the same as MAX_FF_EFFECTS, so the range test also finds the end of a
    // group. An entry that names a released slot is passed over by the null test below.
    for (const int32_t slot : g_Controllers.groups[group]) {
        if (slot < 0 || slot >= MAX_FF_EFFECTS)
            break;
        if (plat::ForceEffect* effect = g_Controllers.effects[slot].get())
            fn(effect);
    }
}

void StartGroup(int group, uint32_t iterations)
{
    ForEachInGroup(group, [iterations](plat::ForceEffect* e) { e->Start(iterations); });
}

} // namespace

strControllers::strControllers()
{
    // Zero is a valid effect slot, so a cleared array would point every entry at effect 0.
    for (auto& group : groups)
        for (int32_t& entry : group)
            entry = FF_NO_EFFECT;
}

strJoystickDevice* SelectedJoystick()
{
    strControllers& c = g_Controllers;
    if (c.selected < 0 || c.selected >= c.deviceCount)
        return nullptr;
    strJoystickDevice* entry = &c.devices[c.selected];
    return entry->pDevice ? entry : nullptr;
}

bool GetRightStick(float* x, float* y)
{
    if (!SelectedJoystick())
        return false;
    *x = g_Controllers.axes[2];
    *y = g_Controllers.axes[3];
    return true;
}

bool DirectInputCreated() { return s_bDirectInput; }

void CreateDirectInput()
{
    if (!plat::StartJoysticks()) {
        AppendLineToFile("!error.txt", "Could not create Direct Input main object!");
        return;
    }
    s_bDirectInput = true;
    const int attached = plat::CountJoysticks();
    // An entry's index can differ from the platform's index: if controller 0 cannot be opened and
    // controller 1 can, the latter becomes entry 0.
    for (int i = 0; i < attached; ++i)
        if (!EnumJoysticksCallback(i))
            break;
}

bool EnumJoysticksCallback(int index)
{
    if (g_Controllers.deviceCount >= MAX_JOYSTICKS)
        return false;
    AddJoystick(index);
    return true;
}

bool AddJoystick(int index)
{
    return AddJoystickDevice(plat::OpenJoystick(index));
}

bool AddJoystickDevice(std::unique_ptr<plat::JoystickDevice> device)
{
    strControllers& c = g_Controllers;
    if (!device || c.deviceCount >= MAX_JOYSTICKS)
        return false;
    strJoystickDevice& entry = c.devices[c.deviceCount];
    entry.pDevice = std::move(device);
    entry.bHasSlider = 0;
    entry.szProductName[0] = 0;
    if (const char* name = entry.pDevice->ProductName())
        std::snprintf(entry.szProductName, sizeof(entry.szProductName), "%s", name);
    ++c.deviceCount;
    return true;
}

void SelectJoystick(int32_t n)
{
    strControllers& c = g_Controllers;
    // Comes first, while the device that made the effects is still the selected one.
    ReleaseEffects();
    if (strJoystickDevice* current = SelectedJoystick())
        current->pDevice->Unacquire();
    // Stored before the object loop because SetupJoystickAxis looks the device up through it. An
    // out-of-range number is kept as well and acts as no selection.
    c.selected = n;
    strJoystickDevice* entry = SelectedJoystick();
    if (!entry)
        return;
    entry->bHasSlider = 0;
    plat::JoystickDevice* device = entry->pDevice.get();
    for (int i = 0; i < device->ObjectCount(); ++i)
        if (!SetupJoystickAxis(device->Object(i)))
            break;
    Console.Print("Device set ok.");
    LoadForceFeedbackEffects();
}

bool SetupJoystickAxis(const plat::JoystickObject& object)
{
    strJoystickDevice* entry = SelectedJoystick();
    if (!entry)
        return false;
    if (object.axis && !entry->pDevice->SetAxisRange(object.id, -JOYSTICK_AXIS_RANGE, JOYSTICK_AXIS_RANGE))
        return false;
    if (object.slider)
        entry->bHasSlider = 1;
    return true;
}

void LoadForceFeedbackEffects()
{
    strControllers& c = g_Controllers;
    if (!SelectedJoystick())
        return;
    // Slot numbering restarts at 0 below, so entries left from the previous controller would
    // otherwise name the new one's effects.
    for (auto& group : c.groups)
        for (int32_t& entry : group)
            entry = FF_NO_EFFECT;
    c.effectCount = 0;
    for (int g = 0; g < FF_FILE_GROUPS; ++g) {
        // The callback is a plain function pointer without a context argument, so the target group
        // and position reach CreateFfEffect through the record and must be set before each file.
        c.loadingGroup = g;
        c.loadingPosition = 0;
        EnumForceEffectsInFile(FF_FILES[g], CreateFfEffect);
        ForEachInGroup(g, [](plat::ForceEffect* e) { e->Stop(); });
        // The spring runs for as long as the controller stays selected.
        if (g == FF_SPRING) {
            const int32_t first = c.groups[FF_SPRING][0];
            if (first >= 0 && first < MAX_FF_EFFECTS && c.effects[first])
                c.effects[first]->Start(plat::FORCE_REPEAT_ENDLESS);
        }
    }
    PlayForceFeedbackHit(false);
}

bool CreateFfEffect(const plat::ForceEffectDesc& effect)
{
    strControllers& c = g_Controllers;
    strJoystickDevice* entry = SelectedJoystick();
    // The ten effect slots are shared by all six files: if the first files use them up, the later
    // groups stay empty.
    if (!entry || c.effectCount >= MAX_FF_EFFECTS || c.loadingPosition >= FF_GROUP_SIZE)
        return false;
    std::unique_ptr<plat::ForceEffect> made = entry->pDevice->CreateEffect(effect);
    if (!made)
        return false;
    c.effects[c.effectCount] = std::move(made);
    // The group stores the slot number, not the effect. If the first file gave two effects, the
    // second file's first effect goes to slot 2 and position 0 of group 1.
    c.groups[c.loadingGroup][c.loadingPosition] = c.effectCount;
    ++c.loadingPosition;
    ++c.effectCount;
    return true;
}

void PlayForceFeedbackHit(bool big)
{
    if (!SelectedJoystick())
        return;
    if (big)
        StartGroup(FF_HITBIG, 1);
    else
        StartGroup(GameRand() % 2 == 0 ? FF_HIT0 : FF_HIT1, 1);
}

void PollJoystick()
{
    strControllers& c = g_Controllers;
    strJoystickDevice* entry = SelectedJoystick();
    if (!entry)
        return;
    plat::JoystickDevice* device = entry->pDevice.get();
    if (!device->Poll()) {
        // One acquisition a tick keeps the timer message short; the axes
        // and buttons keep their last values.
        device->Acquire();
        return;
    }
    plat::JoystickState state;
    if (!device->ReadState(&state))
        return;
    // Raw -1,000 ... 1,000 becomes -1 ... 1, so 500 reads as 0.5.
    c.axes[0] = static_cast<float>(state.x) * JOYSTICK_AXIS_SCALE;
    c.axes[1] = static_cast<float>(state.y) * JOYSTICK_AXIS_SCALE;
    // The sum is not clamped: a vertical of 600 and a slider of 700 give 1.3.
    if (entry->bHasSlider)
        c.axes[1] += static_cast<float>(state.slider) * JOYSTICK_AXIS_SCALE;
    c.axes[2] = static_cast<float>(state.rx) * JOYSTICK_AXIS_SCALE;
    c.axes[3] = static_cast<float>(state.ry) * JOYSTICK_AXIS_SCALE;
    for (int n = 0; n < plat::JOYSTICK_BUTTONS; ++n) {
        // The top bit of the byte marks a pressed button. It is reduced to exactly 1 because a
        // command counts as held only when its key state is 1; button 5, for example, lands on key
        // code 265.
        const uint8_t held = (state.buttons[n] & 0x80) ? 1 : 0;
        c.buttons[n] = held;
        CommandMgr.m_KeyStates[FIRST_JOYSTICK_KEY + n] = held;
    }
}

void ReleaseDirectInput()
{
    strControllers& c = g_Controllers;
    ReleaseEffects();
    for (strJoystickDevice& entry : c.devices) {
        entry.pDevice.reset();
        entry.bHasSlider = 0;
        entry.szProductName[0] = 0;
    }
    c.deviceCount = 0;
    c.selected = -1;
    c.effectCount = 0;
    if (s_bDirectInput)
        plat::StopJoysticks();
    s_bDirectInput = false;
}
