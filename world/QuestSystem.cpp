#include "world/QuestSystem.h"

// Stand-ins: no quest script yet.
void QuestSystem::OnEnterWorld() {}
void QuestSystem::FreeScript() {}
void QuestSystem::Update() {}
void QuestSystem::DrawWarzones() {}
void QuestSystem::DrawOverlay() {}
