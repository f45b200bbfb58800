/*
 * Turns SIGTERM and SIGINT into a flag that callers poll, and puts the earlier handlers back when
 * watching ends.
 */
#include "platform/os/Os.h"

#include <csignal>
#include <signal.h>

namespace plat {

namespace {

volatile std::sig_atomic_t g_QuitSignal = 0;
bool g_bWatching = false;
struct sigaction g_OldTerm {};
struct sigaction g_OldInt {};

void OnQuitSignal(int)
{
    g_QuitSignal = 1;
}

} // namespace

void WatchQuitSignals()
{
    // A second call would save OnQuitSignal itself as the old handler, and unwatching would then
    // restore that.
    if (g_bWatching)
        return;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and waits go on: the note is read at the next step.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &g_OldTerm);
    sigaction(SIGINT, &action, &g_OldInt);
    g_bWatching = true;
}

void UnwatchQuitSignals()
{
    if (!g_bWatching)
        return;
    sigaction(SIGTERM, &g_OldTerm, nullptr);
    sigaction(SIGINT, &g_OldInt, nullptr);
    g_bWatching = false;
    // Cleared last, once OnQuitSignal is no longer installed to set it.
    g_QuitSignal = 0;
}

bool QuitSignalled()
{
    return g_QuitSignal != 0;
}

} // namespace plat
