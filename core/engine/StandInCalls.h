// A journal of the calls made to stand-ins of subsystems not built yet
// (world scripts, quests, saved games, the player, the engine camera), so
// that tests can see which of them an operation asked for, and in what order.
// Each stand-in notes its calls here; the subsystem that replaces it does not.
// Main thread only.
#pragma once

constexpr int MAX_STANDIN_CALLS = 64;
constexpr int STANDIN_CALL_TEXT = 64;

// The call's name ("GameAI::Set") and its first text argument (may be null).
// Calls beyond MAX_STANDIN_CALLS are counted but not kept.
void NoteStandInCall(const char* name, const char* text);
void ClearStandInCalls();
int StandInCallCount();
// Call i's name and text; empty for an index outside the kept calls.
const char* StandInCallName(int i);
const char* StandInCallText(int i);
