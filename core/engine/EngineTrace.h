// A recorder of the engine's steps, for tests: Init, Update and Shutdown
// name every operation they call, in order, into a list a test installs.
// Without a list the call is one test of a pointer. Main thread only.
#pragma once

#include <string>
#include <vector>

using EngineTraceList = std::vector<std::string>;

extern EngineTraceList* g_pEngineTrace;

// Null stops the recording.
inline void InstallEngineTrace(EngineTraceList* list) { g_pEngineTrace = list; }

inline void TraceEngineStep(const char* name)
{
    if (g_pEngineTrace)
        g_pEngineTrace->emplace_back(name);
}
