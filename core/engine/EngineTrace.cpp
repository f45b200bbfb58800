/*
 * Holds the one trace-list pointer, null until a list is installed.
 */
#include "core/engine/EngineTrace.h"

EngineTraceList* g_pEngineTrace = nullptr;
