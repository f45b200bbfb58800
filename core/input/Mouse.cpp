/*
 * Turns buffered device events and the right stick into movement totals, running look angles and
 * button states, all kept in one state record. Create gets the device and starts the timer; each
 * Poll then reads one batch and passes it to ApplyEvents, which sums the movement first and adds
 * it to yaw, pitch and wheel once at the end. Release undoes Create and is also its first step, so
 * a repeated Create begins without a device. The two block functions only convert the state record
 * to and from its byte layout.
 */
#include "core/input/Mouse.h"

#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/input/Controllers.h"
#include "platform/input/Input.h"
#include "platform/window/Window.h"
#include "ui/Menu.h"
#include "world/Dialogs.h"

#include <cmath>
#include <cstring>

namespace {

// The start yaw: pi as the single-precision value.
constexpr double START_YAW = static_cast<double>(3.14159265358979323846f);
// Radians per count at sensitivity 1: a movement of 100 counts turns the look by 100 * 1 * 0.01 =
// 1 radian.
constexpr double LOOK_SCALE = 0.01;
constexpr double MENU_VERTICAL_FACTOR = 2.0;
constexpr float STICK_DEAD_ZONE = 0.2f;
constexpr double STICK_COUNTS = 10.0;
constexpr size_t MOUSE_BLOCK_VALUES = 8;   // where the six doubles begin

// The shifts put the lowest byte first whatever the host's byte order. 1.0 has the bits
// 0x3FF0000000000000 and is stored as six zero bytes, then F0 and 3F.
void PutDouble(uint8_t* out, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

double GetDouble(const uint8_t* in)
{
    uint64_t bits = 0;
    // Each byte is widened to 64 bits before its shift; as a plain int, a shift of 32 or more
    // would be undefined.
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(in[i]) << (8 * i);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void ClearLook(strMouseState* s, double yaw)
{
    *s = strMouseState{};
    s->yaw = yaw;
}

} // namespace

void WriteMouseBlock(const strMouseState& state, uint8_t out[MOUSE_BLOCK_BYTES])
{
    // Bytes 4-7 and 56-79 are written by nothing below, so without this they would keep the
    // caller's old buffer contents.
    std::memset(out, 0, MOUSE_BLOCK_BYTES);
    std::memcpy(out, state.buttons, MOUSE_BUTTONS);
    const double values[] = {state.yaw, state.pitch, state.wheel, state.moveX, state.moveY, state.moveWheel};
    for (size_t i = 0; i < std::size(values); ++i)
        PutDouble(out + MOUSE_BLOCK_VALUES + 8 * i, values[i]);
}

void ReadMouseBlock(const uint8_t in[MOUSE_BLOCK_BYTES], strMouseState* state)
{
    std::memcpy(state->buttons, in, MOUSE_BUTTONS);
    // Must list the fields in the same order as WriteMouseBlock, since only the position tells the
    // values apart.
    double* values[] = {&state->yaw, &state->pitch, &state->wheel, &state->moveX, &state->moveY, &state->moveWheel};
    for (size_t i = 0; i < std::size(values); ++i)
        *values[i] = GetDouble(in + MOUSE_BLOCK_VALUES + 8 * i);
}

EMouse::~EMouse() = default;

void EMouse::Create()
{
    ClearLook(&m_State, START_YAW);
    // Kept as the game does it: the release clears these start values
    // again, so the look starts from yaw 0 (the player's camera sets its own
    // direction when a world starts).
    Release();
    // The mouse belongs to the window: without one there is nothing to read.
    if (!plat::HasMainWindow() || !plat::CreateMouseDevice(MOUSE_EVENT_BUFFER))
        return;
    m_bDevice = 1;
    // Without the focus the acquisition fails; the polls try again.
    plat::AcquireMouse();
    // If the timer fails, the device is given back and both flags stay 0, so Poll returns at its
    // first test.
    if (!plat::StartInputTimer(INPUT_TIMER_MS)) {
        plat::ReleaseMouseDevice();
        m_bDevice = 0;
        return;
    }
    m_bCreated = 1;
}

void EMouse::Release()
{
    // Runs even when no timer was started, as in the first Create. The device is unacquired before
    // it is released, and m_Saved is left as it is.
    plat::StopInputTimer();
    if (m_bDevice) {
        plat::UnacquireMouse();
        plat::ReleaseMouseDevice();
    }
    m_bDevice = 0;
    m_bCreated = 0;
    ClearLook(&m_State, 0.0);
}

void EMouse::Poll()
{
    if (!m_bCreated)
        return;
    if (g_Settings.MSensitivity < MIN_MOUSE_SENSITIVITY)
        g_Settings.MSensitivity = MIN_MOUSE_SENSITIVITY;
    // ApplyEvents only adds to these totals. Without the reset, the previous read's movement would
    // be applied again, and a failed read would leave it standing.
    m_State.moveX = m_State.moveY = m_State.moveWheel = 0.0;
    if (!m_bDevice)
        return;
    static plat::MouseDeviceEvent events[MOUSE_EVENT_BUFFER];
    const int count = plat::ReadMouseEvents(events, MOUSE_EVENT_BUFFER);
    if (count < 0) {
        // Lost (focus): acquire again; this read's movement is dropped. One
        // attempt a tick keeps the timer message short.
        plat::AcquireMouse();
        return;
    }
    ApplyEvents(events, count);
}

void EMouse::ApplyEvents(const plat::MouseDeviceEvent* events, int count)
{
    // Repeated from Poll for callers that come here directly; a sensitivity of zero would freeze
    // the look and a negative one reverse it.
    if (g_Settings.MSensitivity < MIN_MOUSE_SENSITIVITY)
        g_Settings.MSensitivity = MIN_MOUSE_SENSITIVITY;
    const double s = g_Settings.MSensitivity;
    // A Y event of 10 counts adds 10 in play at difficulty 0, but 20 with the menu on or at
    // another difficulty.
    const double vertical = (!Menu.m_bOn && g_Settings.Difficulty == 0) ? 1.0 : MENU_VERTICAL_FACTOR;
    strMouseState& st = m_State;
    for (int i = 0; i < count; ++i) {
        const plat::MouseDeviceEvent& e = events[i];
        const uint8_t pressed = (e.data & 0x80) ? 1 : 0;
        switch (e.part) {
        case plat::MouseEventPart::X: st.moveX += e.data; break;
        case plat::MouseEventPart::Y: st.moveY += vertical * e.data; break;
        case plat::MouseEventPart::Wheel: st.moveWheel += e.data; break;
        case plat::MouseEventPart::Button0:
        case plat::MouseEventPart::Button1:
        case plat::MouseEventPart::Button2: {
            // Relies on Button0 to Button2 having consecutive values. Button3 is handled apart
            // because it has no entry in the key states.
            const int b = static_cast<int>(e.part) - static_cast<int>(plat::MouseEventPart::Button0);
            st.buttons[b] = pressed;
            CommandMgr.m_KeyStates[FIRST_MOUSE_KEY + b] = pressed;
            break;
        }
        case plat::MouseEventPart::Button3: st.buttons[3] = pressed; break;
        }
    }
    float rightX = 0.0f, rightY = 0.0f;
    // Also reached with no events, so a held stick keeps turning the look. Each axis is tested
    // alone: 0.5 adds 5 counts, while exactly 0.2 adds nothing.
    if (GetRightStick(&rightX, &rightY)) {
        if (std::fabs(rightX) > STICK_DEAD_ZONE)
            st.moveX += rightX * STICK_COUNTS;
        if (std::fabs(rightY) > STICK_DEAD_ZONE)
            st.moveY += rightY * STICK_COUNTS;
    }
    st.yaw += st.moveX * s * LOOK_SCALE;
    st.pitch += st.moveY * s * LOOK_SCALE;
    st.wheel += st.moveWheel * s * LOOK_SCALE;
    // The menu and dialogues may push the pitch past the limit; the first read applied after both
    // have ended pulls it back.
    if (!Menu.m_bOn && !g_DialogState.bPhaseActive) {
        if (st.pitch > MAX_LOOK_PITCH)
            st.pitch = MAX_LOOK_PITCH;
        if (st.pitch < -MAX_LOOK_PITCH)
            st.pitch = -MAX_LOOK_PITCH;
    }
}
