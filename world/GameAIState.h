// The world scripts' state, shared by the variable, script-reading and
// script-running units of GameAI (not for other code).
#pragma once

#include "world/GameAI.h"

#include <cstdint>

struct strGameAIState {
    ~strGameAIState();

    char hitEvents[MAX_HIT_EVENTS][AI_NAME_CHARS] = {};
    strVariable* pVariables = nullptr;
    char cacheNames[AI_NAME_CACHE][AI_NAME_CHARS] = {};
    strVariable* cacheNodes[AI_NAME_CACHE] = {};
    int32_t cacheCount = 0;
    strAILevel* pLevels = nullptr;      // the most recently read level first
    strAIAction* pBuilding = nullptr;   // the step the next script line links after
    strAILevel* pSelected = nullptr;
};

extern strGameAIState g_GameAIState;

// A new variable of the type at the head of the list (the name is cut to the field).
strVariable* AddVariable(const char* name, int32_t type);
void ClearHitEvents();
