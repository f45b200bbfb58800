#include "world/GameAI.h"

// Stand-in: no AI script is read, so there is no level to select.
void GameAI::SelectLevel() {}

// Stand-in: no variable exists, so none is set.
bool GameAI::IsVariableSet(const char*)
{
    return false;
}

// Stand-ins: no script, variable or level exists yet.
void GameAI::ReadScripts() {}
void GameAI::DeselectLevel() {}
void GameAI::Unset(const char*, HOBJECT) {}
void GameAI::ResetVariables() {}
void GameAI::FreeVariables() {}
void GameAI::PreloadSounds() {}
void GameAI::Update() {}
void GameAI::SetActive(bool active) { s_bActive = active; }
