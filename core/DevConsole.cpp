#include "core/DevConsole.h"

#include "core/Console.h"
#include "core/Engine.h"
#include "core/Settings.h"
#include "ui/Menu.h"

// The input line, cursor and history position are the developer console's
// own; until it exists there is nothing to clear.
void ResetDeveloperConsole() {}

// Stand-ins until the developer console is built: no overlay is drawn yet.
void EConsole::Render() {}
void EConsole::RenderRecentLines() {}

// The overlay's device object comes with the developer console.
void ReleaseDeveloperConsoleObject() {}

void OpenDeveloperConsole()
{
    if (Console.m_bOpen || !g_Settings.WarzywnikEnable || Menu.m_bShown)
        return;
    Console.m_bOpen = 1;
    Engine.KeyboardDirectModeOff();
    Console.RegisterVariables();
}
