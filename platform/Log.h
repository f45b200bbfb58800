// Messages from the platform layer. By default they go to stderr; the game
// installs a hook so that they land in its console instead.
#pragma once

namespace plat {

using PlatformLogFn = void (*)(const char* line);

// Routes platform messages to `fn` (one line, no trailing newline); null
// restores the default (stderr).
void SetPlatformLog(PlatformLogFn fn);

// Formats a message (printf-style) and hands it to the installed hook. Long
// messages are cut at 1023 characters.
void PlatformLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace plat
