/*
 * Defines the program-wide engine trace list pointer, which starts out null.
 */
#include "core/EngineTrace.h"

EngineTraceList* g_pEngineTrace = nullptr;
