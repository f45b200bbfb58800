/*
 * Turns the window's key, mouse and focus events into device state that the game reads when it
 * likes. The `On...` functions write into the shared `g_input`, and the read functions hand its
 * contents out, but only while the device is acquired. An acquisition is stamped with the count of
 * focus losses, so one loss voids it without visiting the devices, and the game has to acquire
 * again. The input timer stands apart: its callback runs on another thread and shares only two
 * atomics with the rest.
 */
#include "platform/input/Input.h"

#include "platform/Log.h"
#include "platform/input/InputInternal.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace plat {

namespace {

struct strKeyboardDevice {
    bool created = false;
    bool acquired = false;
    uint32_t acquiredAt = 0;   // focus losses when acquired
    uint8_t keys[KEYBOARD_KEYS] = {};
    // Keys pressed since the last read: a press and release that both fall
    // between two reads still read as held once.
    uint8_t pressed[KEYBOARD_KEYS] = {};
};

// The waiting events form a ring: `first` is the oldest, `count` is how many wait, and only the
// first `capacity` slots are used. A created device has a capacity of at least 1, which the modulo
// steps rely on.
struct strMouseDevice {
    bool created = false;
    bool acquired = false;
    bool relative = false;     // the window reports relative motion for it
    uint32_t acquiredAt = 0;
    int capacity = 0;
    MouseDeviceEvent buffer[MAX_MOUSE_BUFFER];
    int first = 0;
    int count = 0;
};

struct strInputState {
    bool window = false;
    bool focus = false;
    uint32_t focusLosses = 0;
    bool relativeRefusedLogged = false;
    strKeyboardDevice keyboard;
    strMouseDevice mouse;
};

strInputState g_input;

// The timer runs on SDL's timer thread: it only reads and sets these.
std::atomic<uint32_t> g_TimerEventType{0};
std::atomic<bool> g_TimerTickQueued{false};
// Zero means that no timer runs. The period is kept so that a start with the same period can be
// told from a change.
SDL_TimerID g_TimerId = 0;
uint32_t g_TimerPeriod = 0;

// True while an acquisition stamped `acquiredAt` still counts. Acquired at 3 losses, it is void
// once the focus goes (4 losses), and stays void when the focus returns, because 3 != 4.
bool Held(uint32_t acquiredAt)
{
    return g_input.focus && acquiredAt == g_input.focusLosses;
}

bool KeyboardAcquired()
{
    return g_input.keyboard.acquired && Held(g_input.keyboard.acquiredAt);
}

bool MouseAcquired()
{
    return g_input.mouse.acquired && Held(g_input.mouse.acquiredAt);
}

// `relative` follows what SDL accepted, so SDL is called only on a real change. After a refusal it
// stays false and the next acquisition tries again, but the log line is written once.
void SetRelativeMode(bool on)
{
    strMouseDevice& m = g_input.mouse;
    if (!on) {
        if (m.relative)
            SDL_SetRelativeMouseMode(SDL_FALSE);
        m.relative = false;
        return;
    }
    if (m.relative)
        return;
    if (SDL_SetRelativeMouseMode(SDL_TRUE) == 0) {
        m.relative = true;
    } else if (!g_input.relativeRefusedLogged) {
        // The offscreen driver has no pointer to hold: motion still comes as
        // the window reports it.
        PlatformLog("Relative mouse mode not available: %s", SDL_GetError());
        g_input.relativeRefusedLogged = true;
    }
}

uint32_t TimerTick(uint32_t interval, void*)
{
    const uint32_t type = g_TimerEventType.load();
    // The exchange tests and sets the flag in one step; it stays set until `OnTimerTickTaken`, and
    // ticks due in the meantime are dropped.
    if (type != 0 && !g_TimerTickQueued.exchange(true)) {
        SDL_Event ev;
        std::memset(&ev, 0, sizeof(ev));
        ev.type = type;
        // Anything but 1 means the event was not queued, so nobody will take it; without clearing
        // the flag no later tick would ever be sent.
        if (SDL_PushEvent(&ev) != 1)
            g_TimerTickQueued = false;
    }
    // SDL repeats the timer after the returned interval; returning 0 would end it.
    return interval;
}

} // namespace

// ---- What the window's pump reports ----------------------------------------------

namespace input {

void OnWindowCreated(bool hasFocus)
{
    g_input.window = true;
    g_input.focus = hasFocus;
    g_input.keyboard.acquired = false;
    // A key whose release never arrived must not read as held in the new window.
    std::memset(g_input.keyboard.keys, 0, sizeof(g_input.keyboard.keys));
    std::memset(g_input.keyboard.pressed, 0, sizeof(g_input.keyboard.pressed));
}

// The mouse device goes with its window and must be created again, while the keyboard device stays
// created and only loses its acquisition.
void OnWindowDestroyed()
{
    StopInputTimer();
    ReleaseMouseDevice();
    g_input.keyboard.acquired = false;
    g_input.window = false;
    g_input.focus = false;
}

void OnFocus(bool gained)
{
    // A repeated report changes nothing, so each loss is counted once.
    if (gained == g_input.focus)
        return;
    g_input.focus = gained;
    if (gained)
        return;
    ++g_input.focusLosses;
    // Keys held when the focus went are released for the game.
    std::memset(g_input.keyboard.keys, 0, sizeof(g_input.keyboard.keys));
    std::memset(g_input.keyboard.pressed, 0, sizeof(g_input.keyboard.pressed));
    SetRelativeMode(false);
}

bool HasFocus() { return g_input.focus; }
uint32_t FocusLosses() { return g_input.focusLosses; }

// Keys are tracked even while the keyboard is not acquired. Code 0 and codes past the table are
// ignored.
void OnKey(uint16_t gameKey, bool down)
{
    if (gameKey == 0 || gameKey >= KEYBOARD_KEYS)
        return;
    g_input.keyboard.keys[gameKey] = down ? 0x80 : 0;
    if (down)
        g_input.keyboard.pressed[gameKey] = 0x80;
}

void OnMouse(MouseEventPart part, int32_t data)
{
    strMouseDevice& m = g_input.mouse;
    if (!m.created || !MouseAcquired())
        return;
    if (m.count == m.capacity)
        return;   // the buffer overflows: newer events are lost
    // With capacity 4, `first` 3 and `count` 2, slots 3 and 0 are taken and the new event goes to
    // (3 + 2) % 4 = 1.
    m.buffer[(m.first + m.count) % m.capacity] = {part, data};
    ++m.count;
}

uint32_t TimerEventType() { return g_TimerEventType.load(); }

void OnTimerTickTaken() { g_TimerTickQueued = false; }

} // namespace input

// ---- Keyboard ---------------------------------------------------------------------

bool CreateKeyboardDevice()
{
    g_input.keyboard.created = true;
    g_input.keyboard.acquired = false;
    return true;
}

void ReleaseKeyboardDevice()
{
    g_input.keyboard.created = false;
    g_input.keyboard.acquired = false;
}

bool HasKeyboardDevice() { return g_input.keyboard.created; }

bool AcquireKeyboard()
{
    strKeyboardDevice& k = g_input.keyboard;
    if (!k.created || !g_input.focus)
        return false;
    k.acquired = true;
    k.acquiredAt = g_input.focusLosses;
    // Taps from before the acquisition are forgotten, but `keys` is kept, so a key already down
    // reads as held at once.
    std::memset(k.pressed, 0, sizeof(k.pressed));
    return true;
}

void UnacquireKeyboard() { g_input.keyboard.acquired = false; }

bool ReadKeyboard(uint8_t states[KEYBOARD_KEYS])
{
    if (!g_input.keyboard.created || !KeyboardAcquired())
        return false;
    strKeyboardDevice& k = g_input.keyboard;
    for (int key = 0; key < KEYBOARD_KEYS; ++key)
        states[key] = k.keys[key] | k.pressed[key];
    // Each tap is reported by one read only; a key still down goes on reading as held through
    // `keys`.
    std::memset(k.pressed, 0, sizeof(k.pressed));
    return true;
}

// ---- Mouse ------------------------------------------------------------------------

bool CreateMouseDevice(int bufferSize)
{
    if (!g_input.window || bufferSize < 1 || bufferSize > MAX_MOUSE_BUFFER)
        return false;
    // Replaces an earlier device, dropping its events and its acquisition.
    ReleaseMouseDevice();
    strMouseDevice& m = g_input.mouse;
    m.created = true;
    m.capacity = bufferSize;
    return true;
}

void ReleaseMouseDevice()
{
    UnacquireMouse();
    strMouseDevice& m = g_input.mouse;
    m.created = false;
    m.capacity = 0;
    m.first = 0;
    m.count = 0;
}

bool HasMouseDevice() { return g_input.mouse.created; }

bool AcquireMouse()
{
    strMouseDevice& m = g_input.mouse;
    if (!m.created || !g_input.focus)
        return false;
    // Acquiring again while the device is still held keeps the unread events; after a focus loss
    // the old ones are dropped here.
    if (!MouseAcquired()) {
        // A fresh acquisition starts with an empty buffer.
        m.first = 0;
        m.count = 0;
    }
    m.acquired = true;
    m.acquiredAt = g_input.focusLosses;
    SetRelativeMode(true);
    return true;
}

void UnacquireMouse()
{
    g_input.mouse.acquired = false;
    SetRelativeMode(false);
}

int ReadMouseEvents(MouseDeviceEvent* out, int max)
{
    strMouseDevice& m = g_input.mouse;
    if (!m.created || !MouseAcquired())
        return -1;
    // A negative `max` counts as 0, so an acquired device returns 0 or more and -1 stays reserved
    // for lost input.
    const int n = std::min(std::max(max, 0), m.count);
    for (int i = 0; i < n; ++i)
        out[i] = m.buffer[(m.first + i) % m.capacity];
    m.first = (m.first + n) % m.capacity;
    m.count -= n;
    return n;
}

// ---- Input timer ------------------------------------------------------------------

bool StartInputTimer(uint32_t periodMs)
{
    if (!g_input.window || periodMs == 0)
        return false;
    // The event type is registered on the first start and kept for later ones, since SDL has no
    // call to give it back.
    if (g_TimerEventType.load() == 0) {
        const uint32_t type = SDL_RegisterEvents(1);
        if (type == static_cast<uint32_t>(-1)) {
            PlatformLog("Input timer: no event type left");
            return false;
        }
        g_TimerEventType = type;
    }
    if (g_TimerId != 0 && g_TimerPeriod == periodMs)
        return true;
    StopInputTimer();
    // A flag left set under the previous timer would hold back the new timer's ticks.
    g_TimerTickQueued = false;
    g_TimerId = SDL_AddTimer(periodMs, TimerTick, nullptr);
    if (g_TimerId == 0) {
        PlatformLog("SDL_AddTimer failed: %s", SDL_GetError());
        return false;
    }
    g_TimerPeriod = periodMs;
    return true;
}

void StopInputTimer()
{
    if (g_TimerId != 0)
        SDL_RemoveTimer(g_TimerId);
    g_TimerId = 0;
    g_TimerPeriod = 0;
}

bool InputTimerRunning() { return g_TimerId != 0; }

} // namespace plat
