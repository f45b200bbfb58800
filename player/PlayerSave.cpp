#include "player/Player.h"

bool CPlayer::Save(FILE*) { return true; }

bool CPlayer::Load(FILE*) { return true; }
