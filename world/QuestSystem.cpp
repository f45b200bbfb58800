/*
 * Save and Load report success without touching the stream, so the quest section adds no bytes;
 * HandleUse notes the object's name, or "" for null.
 */
#include "world/QuestSystem.h"

#include "core/Object.h"
#include "core/StandInCalls.h"

// Stand-ins: no quest script yet.
void QuestSystem::OnEnterWorld() {}
void QuestSystem::FreeScript() {}
void QuestSystem::Update() {}
void QuestSystem::DrawWarzones() {}
void QuestSystem::DrawOverlay() {}
void QuestSystem::HandleUse(HOBJECT object) { NoteStandInCall("QuestSystem::HandleUse", object ? object->szName : ""); }
bool QuestSystem::Save(FILE*) { return true; }
bool QuestSystem::Load(FILE*) { return true; }
