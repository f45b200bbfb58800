// "ar.cfg" run through EConsole::ExecFile, as start-up runs it: every line a
// console variable or command. Whatever the lines set is undone after each
// input (settings record, console targets, the console's variable list, the
// engine's quit and world requests).
#include "tests/fuzz/FuzzTarget.h"

#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"

#include <new>

FUZZ_TARGET(console_file)(const uint8_t* data, size_t size)
{
    static const strEngineSettings startSettings = g_Settings;
    fuzz::WriteGameFile("ar.cfg", data, size);

    Console.ExecFile("ar.cfg");
    for (const strConsoleVariable* v = Console.VariableListHead(); v; v = v->next)
        FUZZ_CHECK(fuzz::IsTerminated(v->name, sizeof(v->name)));
    FUZZ_CHECK(fuzz::IsTerminated(Engine.m_WorldToStart, sizeof(Engine.m_WorldToStart)));

    g_Settings = startSettings;
    ResetConsoleTargets();
    Console.~EConsole();
    new (&Console) EConsole();
    Engine.m_bQuit = 0;
    Engine.m_bExitText = 0;
    Engine.m_WorldToStart[0] = 0;
}
