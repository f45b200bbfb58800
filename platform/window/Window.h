// The game's one window with its OpenGL 4.5 core context, and the window's
// events translated into the game's own form.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

struct WindowDesc {
    const char* title;
    int width;
    int height;
    bool fullscreen;   // borderless, at the desktop's resolution
};

// Starts the video and event subsystems and opens the window with a GL 4.5
// core context (swap interval 0) whose functions are loaded. Returns false,
// having logged the cause and undone what it did, when the window cannot be
// opened. When only the GL 4.5 context is refused (an older driver), the
// cause is logged and the window stays open without GL: GetGlVersion then
// reports no context, and the device creation refuses to start. While the
// window exists it watches SIGTERM and SIGINT (WatchQuitSignals): each ends
// the game through a Quit event.
bool CreateMainWindow(const WindowDesc& desc);
// Releases the back buffer and text drawing, the context and the window, and
// shuts the subsystems down. Harmless when there is no window.
void DestroyMainWindow();
bool HasMainWindow();
// The window has the input focus: as its focus events last said (the
// offscreen driver sends none, so there only pushed events give it).
bool WindowHasFocus();
// Client-area size in window units; 0 x 0 without a window.
void GetWindowSize(int* w, int* h);
void SetWindowFullscreen(bool on);

// GL version of the window's context; false (0.0) without a context.
bool GetGlVersion(int* major, int* minor);
// The renderer name the GL driver gives (the graphics adapter); empty
// without a context.
const char* GetGlRendererName();

struct DisplayMode {
    int width;
    int height;
    int refreshRate;   // Hz; 0 when the display does not say
};

// Every mode of the window's display (display 0 before there is a window),
// refresh rates and pixel formats as separate entries, in ascending order
// (SortDisplayModes), so the largest mode is last. False, logged, when the
// video subsystem cannot be asked.
bool ListDisplayModes(std::vector<DisplayMode>* modes);
// Ascending by width, then height, then refresh rate.
void SortDisplayModes(std::vector<DisplayMode>* modes);
// The mode a full-screen window uses: a full-screen window switches the
// display to it now, and SetWindowFullscreen(true) uses it from then on
// instead of the desktop's resolution. Logged when the display refuses.
void SetWindowDisplayMode(int width, int height);
// Queues a Quit event for PollWindowEvent.
void PostQuit();

enum class WindowEventKind {
    Quit,            // the application is asked to end (PostQuit, the session, SIGTERM or SIGINT)
    Close,           // the window's close button
    KeyDown,         // key; repeats while held, like the system's key messages
    KeyUp,           // key
    Char,            // codepoint: one Unicode character of text input
    FocusGained,
    FocusLost,
    Resized,         // width, height: the new client size
    Expose,          // the window needs repainting
    MouseMove,       // x, y: client pixels, top-left origin
    MouseButtonDown, // button (0 left, 1 right, 2 middle, 3 and 4 the side buttons), x, y
    MouseButtonUp,   // as MouseButtonDown
    MouseWheel,      // wheel: notches, positive away from the user
    Timer,           // a tick of the input timer (platform/input/Input.h)
};

struct WindowEvent {
    WindowEventKind kind;
    uint16_t key;        // game key code (see KeyCodes.h); 0 for unmapped keys
    uint16_t vkey;       // virtual-key code of the same key (KeyCodes.h); 0 when none
    uint32_t codepoint;
    int x, y, width, height, button, wheel;
};

// Takes the next event without waiting; false when none is pending. Fields
// that do not belong to the event's kind are zero.
bool PollWindowEvent(WindowEvent* out);

} // namespace plat
