#include "core/DevConsole.h"

#include "core/Console.h"
#include "core/Engine.h"
#include "core/Settings.h"
#include "ui/Menu.h"

// The input line, cursor and history position are the developer console's
// own; until it exists there is nothing to clear.
void ResetDeveloperConsole() {}

void OpenDeveloperConsole()
{
    if (Console.m_bOpen || !g_Settings.WarzywnikEnable || Menu.m_bShown)
        return;
    Console.m_bOpen = 1;
    Engine.KeyboardDirectModeOff();
    Console.RegisterVariables();
}
