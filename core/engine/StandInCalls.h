// A journal of calls, so that tests can see which calls an operation made and
// in what order: the stand-ins of the multiplayer messages note every call
// here (the multiplayer subsystem that replaces them does not), and the
// machine update's behaviours note theirs while a test asks for it
// (EPhysics::m_bNoteMachineBehaviours). Main thread only.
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
