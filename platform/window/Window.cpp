#include "platform/window/Window.h"

#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/GlFunctions.h"
#include "platform/input/InputInternal.h"
#include "platform/Log.h"
#include "platform/os/Os.h"
#include "platform/text/TextDraw.h"
#include "platform/window/KeyCodes.h"
#include "platform/window/WindowGl.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace plat {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under the sanitizers the libraries loaded so far, the GL driver's among
// them, stay loaded to the end of the process. Unloaded when the window
// goes, the memory they keep would lose its last reference and its
// allocation site its module, and be reported as a leak of unknown code
// instead of being told apart by module; and ThreadSanitizer ends the
// process when a library its suppressions match by caller is unloaded.
void KeepLoadedLibraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0])
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void KeepLoadedLibraries() {}
#endif

// One text-input event may carry several characters; they wait here.
constexpr int MAX_PENDING_EVENTS = 32;

struct strWindowState {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool quitPosted = false;   // PostQuit before the event queue exists
    bool quitSignalTaken = false;   // the quit signal was given as a Quit event
    bool displayModeSet = false;   // full screen uses the chosen mode, not the desktop's
    WindowEvent pending[MAX_PENDING_EVENTS];
    int pendingFirst = 0;
    int pendingCount = 0;
};

strWindowState g_win;

WindowEvent MakeEvent(WindowEventKind kind)
{
    WindowEvent e;
    std::memset(&e, 0, sizeof(e));
    e.kind = kind;
    return e;
}

void PushPending(const WindowEvent& e)
{
    if (g_win.pendingCount == MAX_PENDING_EVENTS) {
        PlatformLog("Window events: MAX_PENDING_EVENTS (%d) reached, event dropped", MAX_PENDING_EVENTS);
        return;
    }
    g_win.pending[(g_win.pendingFirst + g_win.pendingCount) % MAX_PENDING_EVENTS] = e;
    ++g_win.pendingCount;
}

bool PopPending(WindowEvent* out)
{
    if (g_win.pendingCount == 0)
        return false;
    *out = g_win.pending[g_win.pendingFirst];
    g_win.pendingFirst = (g_win.pendingFirst + 1) % MAX_PENDING_EVENTS;
    --g_win.pendingCount;
    return true;
}

// Decodes one UTF-8 sequence at *p, advancing it; malformed input gives
// U+FFFD and moves on by one byte.
uint32_t NextCodepoint(const unsigned char** p)
{
    const unsigned char* s = *p;
    const unsigned char c = s[0];
    int length = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
        *p = s + 1;
        return c;
    }
    if ((c & 0xE0) == 0xC0) { length = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { length = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { length = 4; cp = c & 0x07; }
    else { *p = s + 1; return 0xFFFD; }
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xC0) != 0x80) { *p = s + 1; return 0xFFFD; }
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    static constexpr uint32_t MIN_FOR_LENGTH[5] = {0, 0, 0x80, 0x800, 0x10000};
    *p = s + length;
    if (cp < MIN_FOR_LENGTH[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

int GameMouseButton(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return sdlButton - 1;
    }
}

// Translates one SDL event; false for events the game does not see.
bool Translate(const SDL_Event& ev, WindowEvent* out)
{
    switch (ev.type) {
    case SDL_QUIT:
        *out = MakeEvent(WindowEventKind::Quit);
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        *out = MakeEvent(ev.type == SDL_KEYDOWN ? WindowEventKind::KeyDown : WindowEventKind::KeyUp);
        out->key = GameKeyFromScancode(ev.key.keysym.scancode);
        out->vkey = VirtualKeyFromScancode(ev.key.keysym.scancode);
        input::OnKey(out->key, ev.type == SDL_KEYDOWN);
        return true;
    case SDL_TEXTINPUT: {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(ev.text.text);
        while (*p) {
            WindowEvent e = MakeEvent(WindowEventKind::Char);
            e.codepoint = NextCodepoint(&p);
            PushPending(e);
        }
        return PopPending(out);
    }
    case SDL_MOUSEMOTION:
        if (ev.motion.xrel != 0)
            input::OnMouse(MouseEventPart::X, ev.motion.xrel);
        if (ev.motion.yrel != 0)
            input::OnMouse(MouseEventPart::Y, ev.motion.yrel);
        *out = MakeEvent(WindowEventKind::MouseMove);
        out->x = ev.motion.x;
        out->y = ev.motion.y;
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        *out = MakeEvent(ev.type == SDL_MOUSEBUTTONDOWN ? WindowEventKind::MouseButtonDown
                                                         : WindowEventKind::MouseButtonUp);
        out->button = GameMouseButton(ev.button.button);
        if (out->button >= 0 && out->button <= 3)
            input::OnMouse(static_cast<MouseEventPart>(static_cast<int>(MouseEventPart::Button0) + out->button),
                           ev.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0);
        out->x = ev.button.x;
        out->y = ev.button.y;
        return true;
    case SDL_MOUSEWHEEL:
        *out = MakeEvent(WindowEventKind::MouseWheel);
        out->wheel = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
        if (out->wheel != 0)
            input::OnMouse(MouseEventPart::Wheel, out->wheel * MOUSE_WHEEL_NOTCH);
        return out->wheel != 0;
    case SDL_WINDOWEVENT:
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            *out = MakeEvent(WindowEventKind::Close);
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            input::OnFocus(true);
            *out = MakeEvent(WindowEventKind::FocusGained);
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            input::OnFocus(false);
            *out = MakeEvent(WindowEventKind::FocusLost);
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            *out = MakeEvent(WindowEventKind::Resized);
            out->width = ev.window.data1;
            out->height = ev.window.data2;
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            *out = MakeEvent(WindowEventKind::Expose);
            return true;
        default:
            return false;
        }
    default:
        if (ev.type != 0 && ev.type == input::TimerEventType()) {
            input::OnTimerTickTaken();
            *out = MakeEvent(WindowEventKind::Timer);
            return true;
        }
        return false;
    }
}

void CloseAll()
{
    if (g_win.context) {
        SDL_GL_DeleteContext(g_win.context);
        g_win.context = nullptr;
    }
    if (g_win.window) {
        SDL_DestroyWindow(g_win.window);
        g_win.window = nullptr;
    }
    gl::ClearFunctions();
    input::OnWindowDestroyed();
    // The controllers may outlive the window: only what the window started stops.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
    UnwatchQuitSignals();
    g_win.quitSignalTaken = false;
    g_win.pendingFirst = 0;
    g_win.pendingCount = 0;
}

} // namespace

bool CreateMainWindow(const WindowDesc& desc)
{
    if (g_win.window) {
        PlatformLog("CreateMainWindow: the window already exists");
        return false;
    }
    // The quit signals are the window's own, taken before the event
    // subsystem starts (which then leaves them alone): a signal is seen at
    // once by a load that runs no frames, not only when the events are read.
    WatchQuitSignals();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        PlatformLog("SDL_Init failed: %s", SDL_GetError());
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
        UnwatchQuitSignals();
        return false;
    }
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The scene is drawn into the back buffer's own depth-stencil; the
    // window's framebuffer only receives the finished picture.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    g_win.window = SDL_CreateWindow(desc.title ? desc.title : "", SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, desc.width, desc.height, flags);
    if (!g_win.window) {
        PlatformLog("SDL_CreateWindow failed: %s", SDL_GetError());
        CloseAll();
        return false;
    }
    g_win.quitPosted = false;
    g_win.quitSignalTaken = false;
    g_win.displayModeSet = false;
    input::OnWindowCreated((SDL_GetWindowFlags(g_win.window) & SDL_WINDOW_INPUT_FOCUS) != 0);
    // Without GL 4.5 the window stays: the game's device creation finds no
    // context and tells the player, as it does for any unusable device.
    g_win.context = SDL_GL_CreateContext(g_win.window);
    // The driver is loaded by now, whether or not it gave a context.
    KeepLoadedLibraries();
    if (!g_win.context) {
        PlatformLog("Creating the OpenGL 4.5 core context failed: %s", SDL_GetError());
        return true;
    }
    if (!gl::LoadFunctions()) {
        SDL_GL_DeleteContext(g_win.context);
        g_win.context = nullptr;
        return true;
    }
    // Presenting never waits for the display.
    SDL_GL_SetSwapInterval(0);
    gpu::TuneHeapForRenderer();
    return true;
}

void DestroyMainWindow()
{
    if (!g_win.window)
        return;
    // Their GL objects die with the context; forget them first.
    gpu::ReleaseTextDrawing();
    gpu::ReleaseBackBuffer();
    CloseAll();
}

bool HasMainWindow()
{
    return g_win.window != nullptr;
}

bool WindowHasFocus()
{
    return g_win.window != nullptr && input::HasFocus();
}

void GetWindowSize(int* w, int* h)
{
    int width = 0, height = 0;
    if (g_win.window)
        SDL_GetWindowSize(g_win.window, &width, &height);
    if (w) *w = width;
    if (h) *h = height;
}

void GetMainDrawableSize(int* w, int* h)
{
    int width = 0, height = 0;
    if (g_win.window)
        SDL_GL_GetDrawableSize(g_win.window, &width, &height);
    if (w) *w = width;
    if (h) *h = height;
}

void SwapMainWindow()
{
    if (g_win.window)
        SDL_GL_SwapWindow(g_win.window);
}

void SetWindowFullscreen(bool on)
{
    if (!g_win.window)
        return;
    const Uint32 fullscreen = g_win.displayModeSet ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(g_win.window, on ? fullscreen : 0) != 0)
        PlatformLog("SDL_SetWindowFullscreen failed: %s", SDL_GetError());
}

bool GetGlVersion(int* major, int* minor)
{
    GLint ma = 0, mi = 0;
    if (g_win.context && gl::FunctionsLoaded()) {
        gl::GetIntegerv(GL_MAJOR_VERSION, &ma);
        gl::GetIntegerv(GL_MINOR_VERSION, &mi);
    }
    if (major) *major = ma;
    if (minor) *minor = mi;
    return ma > 0;
}

const char* GetGlRendererName()
{
    if (!g_win.context || !gl::FunctionsLoaded())
        return "";
    const GLubyte* name = gl::GetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "";
}

void SortDisplayModes(std::vector<DisplayMode>* modes)
{
    std::stable_sort(modes->begin(), modes->end(), [](const DisplayMode& a, const DisplayMode& b) {
        if (a.width != b.width)
            return a.width < b.width;
        if (a.height != b.height)
            return a.height < b.height;
        return a.refreshRate < b.refreshRate;
    });
}

bool ListDisplayModes(std::vector<DisplayMode>* modes)
{
    modes->clear();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        PlatformLog("ListDisplayModes: the video subsystem is not running");
        return false;
    }
    int display = g_win.window ? SDL_GetWindowDisplayIndex(g_win.window) : 0;
    if (display < 0)
        display = 0;
    const int count = SDL_GetNumDisplayModes(display);
    if (count < 0) {
        PlatformLog("SDL_GetNumDisplayModes failed: %s", SDL_GetError());
        return false;
    }
    // SDL lists the largest mode first; the game expects it last.
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) == 0)
            modes->push_back({mode.w, mode.h, mode.refresh_rate});
    }
    SortDisplayModes(modes);
    return true;
}

void SetWindowDisplayMode(int width, int height)
{
    if (!g_win.window)
        return;
    SDL_DisplayMode mode;
    std::memset(&mode, 0, sizeof(mode));
    mode.w = width;
    mode.h = height;
    if (SDL_SetWindowDisplayMode(g_win.window, &mode) != 0) {
        PlatformLog("SDL_SetWindowDisplayMode %d x %d failed: %s", width, height, SDL_GetError());
        return;
    }
    g_win.displayModeSet = true;
    if (SDL_GetWindowFlags(g_win.window) & SDL_WINDOW_FULLSCREEN)
        SetWindowFullscreen(true);
}

void PostQuit()
{
    if (SDL_WasInit(SDL_INIT_EVENTS)) {
        SDL_Event ev;
        std::memset(&ev, 0, sizeof(ev));
        ev.type = SDL_QUIT;
        if (SDL_PushEvent(&ev) == 1)
            return;
    }
    g_win.quitPosted = true;
}

bool PollWindowEvent(WindowEvent* out)
{
    // SIGTERM or SIGINT: one Quit event.
    if (QuitSignalled() && !g_win.quitSignalTaken) {
        g_win.quitSignalTaken = true;
        *out = MakeEvent(WindowEventKind::Quit);
        return true;
    }
    if (g_win.quitPosted) {
        g_win.quitPosted = false;
        *out = MakeEvent(WindowEventKind::Quit);
        return true;
    }
    if (PopPending(out))
        return true;
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (Translate(ev, out))
            return true;
    }
    return false;
}

} // namespace plat
