/*
 * Fills a fixed table in call order; clearing resets only the count, and later calls overwrite old
 * entries.
 */
#include "core/engine/StandInCalls.h"

#include <cstdio>

namespace {

struct strStandInCall {
    const char* name;
    char text[STANDIN_CALL_TEXT];
};

strStandInCall g_Calls[MAX_STANDIN_CALLS];
int g_NumCalls = 0;

// Both upper bounds matter: after 70 calls, index 65 is below the count but past the table.
bool Kept(int i) { return i >= 0 && i < g_NumCalls && i < MAX_STANDIN_CALLS; }

} // namespace

void NoteStandInCall(const char* name, const char* text)
{
    if (g_NumCalls < MAX_STANDIN_CALLS) {
        strStandInCall& call = g_Calls[g_NumCalls];
        // Only the pointer is kept, so the name must outlive the entry; the text is copied, cut to
        // 63 characters.
        call.name = name ? name : "";
        std::snprintf(call.text, sizeof(call.text), "%s", text ? text : "");
    }
    ++g_NumCalls;
}

void ClearStandInCalls() { g_NumCalls = 0; }

int StandInCallCount() { return g_NumCalls; }

const char* StandInCallName(int i) { return Kept(i) ? g_Calls[i].name : ""; }

const char* StandInCallText(int i) { return Kept(i) ? g_Calls[i].text : ""; }
