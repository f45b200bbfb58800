// World-script variables: the list, its name cache, set and unset with their
// reports, and the hit-event table.
#include "world/GameAI.h"

#include "core/base/FileUtil.h"
#include "core/base/TextCase.h"
#include "core/base/TextCopy.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "player/Player.h"
#include "world/GameAIState.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char VARIABLES_FILE[] = "!variables.txt";

// The first character exactly, the rest ignoring the case of A-Z: names that
// differ only in the case of their first letter are two variables.
bool NameMatches(const char* stored, const char* name)
{
    // "DOOR" finds a stored "Door", but "door" fails on the first character and so becomes a
    // variable of its own.
    return stored[0] == name[0] && StrCmpNoCase(stored, name) == 0;
}

// A name the scripts may not use: missing, empty or beginning with a blank.
bool IsUsableName(const char* name) { return name && name[0] && name[0] != ' '; }

const char* ObjectName(HOBJECT object) { return object ? object->szName : ""; }

// The two music switches name their setter in the log.
void LogMusicSwitch(const char* name, HOBJECT object, const char* verb)
{
    if (!object)
        return;
    for (const char* music : {"wymus_muzyke", "zabron_muzyke"})
        if (std::strcmp(name, music) == 0)
            LogStr4(music, " ", verb, ObjectName(object));
}

// The change reported to the console (with "Debug") and to "!variables.txt"
// (with "RaportVariables"); verb is "set" or "unset".
void ReportChange(const char* name, HOBJECT object, const char* verb)
{
    // The caller's name goes in uncut, so it may be longer than the stored one; snprintf then
    // shortens the line instead of running past the buffer.
    char line[AI_NAME_CHARS + OBJECT_NAME + 32];
    if (g_Settings.Debug) {
        if (object)
            std::snprintf(line, sizeof(line), "zmienna %s %s by %s", name, verb, ObjectName(object));
        else
            std::snprintf(line, sizeof(line), "zmienna %s %s!", name, verb);
        Console.Print(line);
    }
    if (g_Settings.RaportVariables) {
        if (object)
            std::snprintf(line, sizeof(line), "zmienna %s %s by %s", name, verb, ObjectName(object));
        else
            std::snprintf(line, sizeof(line), "zmienna %s %s", name, verb);
        AppendLineToFile(VARIABLES_FILE, line);
    }
}

} // namespace

strGameAIState g_GameAIState;

// The two calls work on the global g_GameAIState, not on this object, so a second instance would
// free the global's lists when it is destroyed.
strGameAIState::~strGameAIState()
{
    GameAI::FreeVariables();
    GameAI::FreeLevels();
}

// No search for an existing variable happens here: callers try FindVariable first, or the list
// would hold two nodes of one name. The value initialisation leaves the new node unset, with zero
// numbers and null setters. It enters the name cache only when a later lookup walks to it.
strVariable* AddVariable(const char* name, int32_t type)
{
    strVariable* node = new strVariable{};
    // Names longer than the field are cut to it.
    CopyCut(node->name, name);
    node->type = type;
    node->next = g_GameAIState.pVariables;
    if (node->next)
        node->next->previous = node;
    g_GameAIState.pVariables = node;
    return node;
}

strVariable* GameAI::FindVariable(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    strGameAIState& s = g_GameAIState;
    // The cache is searched before the list and returns node pointers directly, so whatever
    // deletes nodes must also empty it.
    for (int i = 0; i < s.cacheCount; ++i)
        if (NameMatches(s.cacheNames[i], name))
            return s.cacheNodes[i];
    for (strVariable* node = s.pVariables; node; node = node->next) {
        if (!NameMatches(node->name, name))
            continue;
        // A full cache leaves further names to the list walk.
        if (s.cacheCount < AI_NAME_CACHE) {
            // The stored spelling is cached, not the caller's. A variable first looked up as
            // "DOOR" is kept as "Door", and either spelling hits that one slot afterwards.
            CopyCut(s.cacheNames[s.cacheCount], node->name);
            s.cacheNodes[s.cacheCount] = node;
            ++s.cacheCount;
        }
        return node;
    }
    return nullptr;
}

strVariable* GameAI::FirstVariable() { return g_GameAIState.pVariables; }

void GameAI::Set(const char* name, HOBJECT setter)
{
    if (!IsUsableName(name))
        return;
    LogMusicSwitch(name, setter, "SET by ");
    // This name returns before any lookup, so no variable is created or reported and testing it
    // later tells nothing about the crouch. "credits" below carries on and is set as an ordinary
    // variable too.
    if (StrCmpNoCase(name, "Crouch") == 0) {
        Player.m_iForcedCrouchFrames = PLAYER_FORCED_CROUCH_FRAMES;
        return;
    }
    if (StrCmpNoCase(name, "credits") == 0) {
        Console.Print("Realistic mode unlocked.");
        CommandMgr.SaveKeys();
    }

    strVariable* variable = FindVariable(name);
    if (!variable)
        variable = AddVariable(name, VARIABLE_BOOL);
    // Only a bool gets its flag raised. A counter restarts from 0 and an integer returns to 0 with
    // their flag untouched, so TestVariable does not turn true for them through this call.
    switch (variable->type) {
    case VARIABLE_BOOL: variable->set = true; break;
    case VARIABLE_COUNTER: variable->counter = 0.0f; break;
    case VARIABLE_INT: variable->value = 0; break;
    default: break;
    }
    variable->setter = setter;
    ReportChange(name, setter, "set");
}

void GameAI::Unset(const char* name, HOBJECT unsetter)
{
    if (!IsUsableName(name))
        return;
    LogMusicSwitch(name, unsetter, "UNSET by ");

    strVariable* variable = FindVariable(name);
    // Unsetting an unknown name still creates its node, which gives the unsetter a place to be
    // recorded.
    if (!variable)
        variable = AddVariable(name, VARIABLE_BOOL);
    switch (variable->type) {
    case VARIABLE_BOOL: variable->set = false; break;
    case VARIABLE_COUNTER: variable->counter = 0.0f; break;
    case VARIABLE_INT: variable->value = 0; break;
    default: break;
    }
    // The setter field keeps its old value, so a node can name both the last object that set it
    // and the last that unset it.
    variable->unsetter = unsetter;
    ReportChange(name, unsetter, "unset");
}

bool GameAI::TestVariable(const char* name)
{
    const strVariable* variable = FindVariable(name);
    return variable && variable->set;
}

bool GameAI::IsSet(const char* name) { return TestVariable(name); }

// Names and types survive, so a counter is still a counter when it is next set. Object handles are
// nulled along with the values, leaving no node pointing at an object from before the reset.
void GameAI::ResetVariables()
{
    strGameAIState& s = g_GameAIState;
    for (strVariable* node = s.pVariables; node; node = node->next) {
        node->set = false;
        node->counter = 0.0f;
        node->value = 0;
        node->setter = nullptr;
        node->unsetter = nullptr;
    }
    s.cacheCount = 0;
    ClearHitEvents();
}

void GameAI::FreeVariables()
{
    strGameAIState& s = g_GameAIState;
    strVariable* node = s.pVariables;
    while (node) {
        // The link is read before the delete, because the node's memory is gone afterwards.
        // Pointers got earlier from FindVariable or FirstVariable are invalid after this loop.
        strVariable* next = node->next;
        delete node;
        node = next;
    }
    s.pVariables = nullptr;
    s.cacheCount = 0;
}

// An empty first character marks a free entry, and WasShot skips such entries, so the rest of the
// old text may stay.
void ClearHitEvents()
{
    for (char* name : g_GameAIState.hitEvents)
        name[0] = 0;
}

// Unlike variable names, event names ignore the case of the first letter as well: "Gate" matches
// "gate".
bool GameAI::WasShot(const char* name)
{
    if (!name || !name[0])
        return false;
    for (const char* event : g_GameAIState.hitEvents)
        if (event[0] && StrCmpNoCase(event, name) == 0)
            return true;
    return false;
}

void GameAI::SetActive(bool active) { s_bActive = active; }

bool IsWorldNameAccepted(const char* worldName)
{
    if (!worldName)
        return false;
    // A name as long as the field is refused too, since its terminator needs the last place.
    if (std::strlen(worldName) >= static_cast<size_t>(ENGINE_WORLD_NAME)) {
        LogStr2("World name too long to start: ", worldName);
        return false;
    }
    return true;
}
