// The modal message box, with stderr standing in when no display can show it.

#include "platform/os/Os.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// True when SDL could reach a display at all. The offscreen and dummy
// drivers have none, and SDL's own fallbacks would then try X11 or Wayland
// directly (and could pop up a box on a desktop that a headless test run
// happens to share), so the message box is not tried for them.
bool DisplayAvailable()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0))
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

void ShowMessageBox(const char* caption, const char* text)
{
    if (!caption)
        caption = "";
    if (!text)
        text = "";
    if (DisplayAvailable() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, nullptr) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
}

} // namespace plat
