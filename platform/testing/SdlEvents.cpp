/*
 * Builds SDL events by hand and puts them in SDL's queue, where the game's event loop finds them
 * like real input. Each push function starts from a zeroed event and fills in only the fields it
 * names, so window ids, timestamps and key symbols stay 0. Virtual joysticks take another path:
 * they are attached to SDL itself, and their buttons are set through the joystick the game has
 * opened. The list of attached joysticks also tells whether the joystick subsystem is being held.
 */
#include "platform/testing/SdlEvents.h"

#include <SDL.h>

#include <cstring>
#include <vector>

namespace sdltest {

namespace {

// Instance ids rather than device indexes, because indexes shift when a joystick goes away.
// Non-empty means one hold on the joystick subsystem is still to be given back.
std::vector<SDL_JoystickID> s_Virtual;

void Push(SDL_Event& ev)
{
    // SDL copies the event into its queue, so the callers may pass a local.
    SDL_PushEvent(&ev);
}

SDL_Event Blank(Uint32 type)
{
    SDL_Event ev;
    // SDL_Event is a union, so the type has to be written after the clearing.
    std::memset(&ev, 0, sizeof(ev));
    ev.type = type;
    return ev;
}

// Letters and 1 to 9 run in sequence, so 'c' is SC_A + 2 = 6. The zero key comes after 9 in SDL's
// order, not before 1, and needs its own case. Other characters, capitals included, give UNKNOWN.
int ScancodeOf(char c)
{
    if (c >= 'a' && c <= 'z')
        return SDL_SCANCODE_A + (c - 'a');
    if (c >= '1' && c <= '9')
        return SDL_SCANCODE_1 + (c - '1');
    if (c == '0')
        return SDL_SCANCODE_0;
    if (c == ' ')
        return SDL_SCANCODE_SPACE;
    if (c == '.')
        return SDL_SCANCODE_PERIOD;
    return SDL_SCANCODE_UNKNOWN;
}

} // namespace

void PushKey(int scancode, bool down)
{
    SDL_Event ev = Blank(down ? SDL_KEYDOWN : SDL_KEYUP);
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    Push(ev);
}

void PushKeyPress(int scancode)
{
    PushKey(scancode, true);
    PushKey(scancode, false);
}

// The text must not be null. A character without a scancode still sends a press and a release,
// with the unknown key.
void PushText(const char* text)
{
    for (; *text; ++text)
        PushKeyPress(ScancodeOf(*text));
}

void PushFocus(bool gained)
{
    SDL_Event ev = Blank(SDL_WINDOWEVENT);
    ev.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    Push(ev);
}

void PushMouseMotion(int dx, int dy)
{
    SDL_Event ev = Blank(SDL_MOUSEMOTION);
    // Only the relative movement is filled in; the absolute position stays 0.
    ev.motion.xrel = dx;
    ev.motion.yrel = dy;
    Push(ev);
}

void PushMouseButton(int button, bool down)
{
    SDL_Event ev = Blank(down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
    ev.button.button = static_cast<Uint8>(button);
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    Push(ev);
}

void PushMouseWheel(int notches)
{
    SDL_Event ev = Blank(SDL_MOUSEWHEEL);
    ev.wheel.y = notches;
    ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(ev);
}

int AttachVirtualJoystick(int axes, int buttons)
{
    // The joysticks stay attached while this holds the subsystem, whatever
    // the game starts and stops.
    if (s_Virtual.empty() && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
        return -1;
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, axes, buttons, 0);
    if (index < 0)
        return -1;
    s_Virtual.push_back(SDL_JoystickGetDeviceInstanceID(index));
    return index;
}

bool SetVirtualButton(int deviceIndex, int button, bool down)
{
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex));
    if (!joystick)
        return false;
    return SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0) == 0;
}

void DetachVirtualJoysticks()
{
    // Each detach renumbers the remaining devices, so every id is looked up afresh. The break
    // leaves the inner loop as soon as the list has changed under it.
    for (const SDL_JoystickID id : s_Virtual) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
    }
    // Gives back the one hold taken by the first attach, however many joysticks followed. The test
    // has to come before the clear.
    if (!s_Virtual.empty())
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    s_Virtual.clear();
}

} // namespace sdltest
