#include "ui/TaskNews.h"

void TaskNews::Reset() { s_fTimer = 0.0f; }
void TaskNews::Advance(float frameTime) { s_fTimer += frameTime; }
bool TaskNews::Save(FILE*) { return true; }
bool TaskNews::Load(FILE*) { return true; }
void TaskNews::ClearText() { s_Text[0] = 0; }
