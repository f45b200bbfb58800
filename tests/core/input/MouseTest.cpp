// The mouse: buffered events turned into movement, look values and button
// states, the controller's right stick folded in, the pitch limit, and the
// 80-byte mouse block.
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/input/Controllers.h"
#include "core/input/Mouse.h"
#include "platform/input/Input.h"
#include "tests/core/input/ScriptedJoystick.h"
#include "ui/Menu.h"
#include "world/Dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using plat::MouseEventPart;

// Feeds events to the global Mouse without a device. The result also depends on the menu, the
// dialogue phase, the settings and the bindings, so SetUp puts the first two and the bindings in a
// known state and each test sets the options it needs.
class MouseEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedSettings = g_Settings;
        Mouse.m_State = strMouseState{};
        Menu.m_bOn = 0;
        g_DialogState.bPhaseActive = false;
        // The button test relies on the default binding of command 14 to code 257.
        CommandMgr.SetDefaults();
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
    }
    void TearDown() override
    {
        g_Settings = m_SavedSettings;
        Menu.m_bOn = 0;
        ReleaseDirectInput();
        std::memset(CommandMgr.m_KeyStates, 0, sizeof(CommandMgr.m_KeyStates));
    }
    strEngineSettings m_SavedSettings;
};

TEST_F(MouseEvents, EventsMoveTheLookValues)
{
    struct Case {
        const char* name;
        std::vector<plat::MouseDeviceEvent> events;
        float sensitivity;
        bool menu;
        int32_t difficulty;
        bool dialogue;
        double startPitch;
        double yaw, pitch, wheel;   // after the events
    };
    // The pitch is held at about 88 degrees either way, but only outside the menu and dialogues.
    // From 1.5, 100 counts at sensitivity 1 add 1 in a dialogue (2.5) and 2 in the menu (3.5). For
    // the summed events, 30 - 10 = 20 counts at 0.5 turn the yaw by 0.1, and 120 wheel counts give
    // 0.6.
    const Case cases[] = {
        {"horizontal 100 at 0.4", {{MouseEventPart::X, 100}}, 0.4f, false, 0, false, 0, 0.4, 0, 0},
        {"vertical 50, menu off, difficulty 0", {{MouseEventPart::Y, 50}}, 0.4f, false, 0, false, 0, 0, 0.2, 0},
        {"vertical 50 in the menu", {{MouseEventPart::Y, 50}}, 0.4f, true, 0, false, 0, 0, 0.4, 0},
        {"vertical 50 at difficulty 1", {{MouseEventPart::Y, 50}}, 0.4f, false, 1, false, 0, 0, 0.4, 0},
        {"events add up", {{MouseEventPart::X, 30}, {MouseEventPart::X, -10}, {MouseEventPart::Wheel, 120}},
         0.5f, false, 0, false, 0, 0.1, 0, 0.6},
        {"sensitivity 0 is raised", {{MouseEventPart::X, 100}}, 0.0f, false, 0, false, 0, 0.01, 0, 0},
        {"pitch held outside the menu", {{MouseEventPart::Y, 1000}}, 1.0f, false, 0, false, 1.5, 0,
         1.5358897844950359, 0},
        {"pitch held downwards too", {{MouseEventPart::Y, -1000}}, 1.0f, false, 0, false, 0, 0,
         -1.5358897844950359, 0},
        {"pitch free in the menu", {{MouseEventPart::Y, 100}}, 1.0f, true, 0, false, 1.5, 0, 3.5, 0},
        {"pitch free in a dialogue", {{MouseEventPart::Y, 100}}, 1.0f, false, 0, true, 1.5, 0, 2.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The look values add up from call to call, so each case starts from zero and then takes
        // its own pitch.
        Mouse.m_State = strMouseState{};
        Mouse.m_State.pitch = c.startPitch;
        g_Settings.MSensitivity = c.sensitivity;
        g_Settings.Difficulty = c.difficulty;
        Menu.m_bOn = c.menu ? 1 : 0;
        g_DialogState.bPhaseActive = c.dialogue;
        Mouse.ApplyEvents(c.events.data(), static_cast<int>(c.events.size()));
        // The sensitivity is a float and the look values are doubles, so 0.4 is not met exactly
        // and a small tolerance is needed.
        EXPECT_NEAR(Mouse.m_State.yaw, c.yaw, 1e-6);
        EXPECT_NEAR(Mouse.m_State.pitch, c.pitch, 1e-6);
        EXPECT_NEAR(Mouse.m_State.wheel, c.wheel, 1e-6);
        // A sensitivity that is too low is raised in the settings themselves and not just for the
        // sum: 0 becomes 0.01, which gives the 0.01 yaw of that case.
        EXPECT_GE(g_Settings.MSensitivity, MIN_MOUSE_SENSITIVITY);
    }
    // TearDown does not reset this flag, and the last case leaves it set.
    g_DialogState.bPhaseActive = false;
}

// A button event updates both the mouse state and the key state at 256 plus the button number, so
// button 1 is code 257 and can be bound like a key. The device's 0x80 is stored as 1.
TEST_F(MouseEvents, ButtonsAreKeyStates)
{
    const plat::MouseDeviceEvent press[] = {{MouseEventPart::Button1, 0x80}, {MouseEventPart::Button3, 0x80}};
    Mouse.ApplyEvents(press, 2);
    EXPECT_EQ(Mouse.m_State.buttons[1], 1);
    EXPECT_EQ(Mouse.m_State.buttons[3], 1);
    EXPECT_EQ(CommandMgr.m_KeyStates[257], 1);
    // Button 3 has no key code of its own.
    EXPECT_EQ(CommandMgr.m_KeyStates[259], 0);
    EXPECT_TRUE(CommandMgr.IsCommandHeld(14));   // bound to mouse button 1

    // Only button 1 is released; an event changes its own button and leaves the others as they
    // were.
    const plat::MouseDeviceEvent release[] = {{MouseEventPart::Button1, 0}};
    Mouse.ApplyEvents(release, 1);
    EXPECT_EQ(Mouse.m_State.buttons[1], 0);
    EXPECT_EQ(CommandMgr.m_KeyStates[257], 0);
    EXPECT_FALSE(CommandMgr.IsCommandHeld(14));
}

// The stick adds ten times its value to the movement, per axis and without taking off the dead
// zone: 0.5 gives 5 and -0.3 gives -3, while 0.2 gives nothing.
TEST_F(MouseEvents, RightStickTurnsTheLookBeyondItsDeadZone)
{
    ASSERT_TRUE(AddJoystickDevice(std::make_unique<testjoy::ScriptedJoystick>("pad")));
    // The axes count only while a controller is selected, so the scripted one has to be added and
    // selected first.
    SelectJoystick(0);
    g_Settings.MSensitivity = 1.0f;
    struct Case {
        float x, y;
        double moveX, moveY;
    };
    const Case cases[] = {{0.2f, -0.2f, 0, 0}, {0.5f, 0.0f, 5, 0}, {-0.3f, 0.9f, -3, 9}};
    for (const Case& c : cases) {
        // Axes 2 and 3 are the right stick's horizontal and vertical. They are set directly, so no
        // poll of the device is needed.
        g_Controllers.axes[2] = c.x;
        g_Controllers.axes[3] = c.y;
        Mouse.m_State = strMouseState{};
        // With no events at all the stick must still be folded in, as a player may turn with the
        // stick alone.
        Mouse.ApplyEvents(nullptr, 0);
        EXPECT_NEAR(Mouse.m_State.moveX, c.moveX, 1e-5) << c.x;
        EXPECT_NEAR(Mouse.m_State.moveY, c.moveY, 1e-5) << c.y;
    }
    // No controller selected: the stick is not read.
    SelectJoystick(-1);
    // Clears the movement of the last case, so a moveX of 0 shows that this call added nothing.
    Mouse.m_State = strMouseState{};
    Mouse.ApplyEvents(nullptr, 0);
    EXPECT_EQ(Mouse.m_State.moveX, 0.0);
}

// What the device and the window timer are set up with.
TEST(MouseCreate, BufferAndTimerPeriod)
{
    EXPECT_EQ(MOUSE_EVENT_BUFFER, 1024);   // events read per poll
    EXPECT_EQ(INPUT_TIMER_MS, 10u);        // the period of every input poll
    EXPECT_EQ(MOUSE_BUTTONS, 4);
}

// Writes a state to the block and reads it back, checking two of the doubles at their offsets in
// between.
TEST(MouseBlock, RoundTripsWithItsLayout)
{
    strMouseState state{};
    state.buttons[0] = 1;
    state.buttons[3] = 1;
    state.yaw = 3.25;
    state.pitch = -1.5;
    state.wheel = 12.0;
    state.moveX = 7.0;
    state.moveY = -8.5;
    state.moveWheel = 120.0;
    uint8_t block[MOUSE_BLOCK_BYTES];
    // Filled with a pattern so that the zeros expected in the padding and the tail must have been
    // written and were not there by chance.
    std::memset(block, 0xCC, sizeof(block));
    WriteMouseBlock(state, block);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[3], 1);
    for (size_t i = 4; i < 8; ++i)
        EXPECT_EQ(block[i], 0) << i;
    // Six doubles from offset 8 end at 8 + 6 × 8 = 56; the rest up to 80 is zero.
    for (size_t i = 56; i < MOUSE_BLOCK_BYTES; ++i)
        EXPECT_EQ(block[i], 0) << i;
    double yaw = 0.0;
    std::memcpy(&yaw, block + 8, 8);   // little-endian machine
    EXPECT_EQ(yaw, 3.25);
    double moveWheel = 0.0;
    // moveWheel is the sixth double: 8 + 5 × 8 = 48.
    std::memcpy(&moveWheel, block + 48, 8);
    EXPECT_EQ(moveWheel, 120.0);

    strMouseState back{};
    ReadMouseBlock(block, &back);
    EXPECT_EQ(std::memcmp(back.buttons, state.buttons, MOUSE_BUTTONS), 0);
    EXPECT_EQ(back.yaw, state.yaw);
    EXPECT_EQ(back.pitch, state.pitch);
    EXPECT_EQ(back.wheel, state.wheel);
    EXPECT_EQ(back.moveX, state.moveX);
    EXPECT_EQ(back.moveY, state.moveY);
    EXPECT_EQ(back.moveWheel, state.moveWheel);
}

// The block as a saved game holds it, written out by hand: the four button
// bytes, four bytes of padding, then yaw, pitch, wheel, moveX, moveY and
// moveWheel as little-endian doubles, zeros to the end.
TEST(MouseBlock, IsTheHandWrittenImage)
{
    // The remaining bytes start as zero, which covers button 1's padding neighbours, the low bytes
    // of the doubles and the tail.
    uint8_t image[80] = {1, 0, 1, 1};
    const struct {
        size_t offset;
        // Small whole numbers need only the sign, exponent and top fraction bits: 3.0 is
        // 0x4008000000000000, so byte 6 is 08 and byte 7 is 40.
        uint8_t highBytes[2];   // the two top bytes; the lower six are zero
    } doubles[] = {
        {8, {0xF0, 0x3F}},    // yaw 1
        {16, {0x00, 0x40}},   // pitch 2
        {24, {0x08, 0x40}},   // wheel 3
        {32, {0x10, 0x40}},   // moveX 4
        {40, {0x14, 0x40}},   // moveY 5
        {48, {0x18, 0x40}},   // moveWheel 6
    };
    for (const auto& d : doubles) {
        image[d.offset + 6] = d.highBytes[0];
        image[d.offset + 7] = d.highBytes[1];
    }

    strMouseState state{};
    state.buttons[0] = 1;
    state.buttons[2] = 1;
    state.buttons[3] = 1;
    state.yaw = 1.0;
    state.pitch = 2.0;
    state.wheel = 3.0;
    state.moveX = 4.0;
    state.moveY = 5.0;
    state.moveWheel = 6.0;
    uint8_t block[MOUSE_BLOCK_BYTES];
    std::memset(block, 0xCC, sizeof(block));
    WriteMouseBlock(state, block);
    // Must hold before the next line, which reads 80 bytes from both arrays.
    ASSERT_EQ(MOUSE_BLOCK_BYTES, sizeof(image));
    EXPECT_EQ(std::vector<uint8_t>(block, block + 80), std::vector<uint8_t>(image, image + 80));

    strMouseState back{};
    // Reads the hand-written image and not the block just written, so the reader is checked
    // independently of the writer.
    ReadMouseBlock(image, &back);
    EXPECT_EQ(back.buttons[0], 1);
    EXPECT_EQ(back.buttons[1], 0);
    EXPECT_EQ(back.buttons[2], 1);
    EXPECT_EQ(back.buttons[3], 1);
    EXPECT_EQ(back.yaw, 1.0);
    EXPECT_EQ(back.pitch, 2.0);
    EXPECT_EQ(back.wheel, 3.0);
    EXPECT_EQ(back.moveX, 4.0);
    EXPECT_EQ(back.moveY, 5.0);
    EXPECT_EQ(back.moveWheel, 6.0);
}

TEST(MouseCreate, WithoutAWindowNothingIsCreated)
{
    // A value other than zero, to show that Create clears the state even when it can't create the
    // device.
    Mouse.m_State.yaw = 1.0;
    Mouse.Create();
    EXPECT_EQ(Mouse.m_bCreated, 0);
    EXPECT_EQ(Mouse.m_State.yaw, 0.0);
    EXPECT_FALSE(plat::InputTimerRunning());
    // A poll of a mouse not created changes nothing.
    Mouse.m_State.moveX = 5.0;
    // Must return before it touches the state, so moveX keeps the 5 set above.
    Mouse.Poll();
    EXPECT_EQ(Mouse.m_State.moveX, 5.0);
}

} // namespace
