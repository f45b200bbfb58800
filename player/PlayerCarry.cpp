#include "player/Player.h"

void CPlayer::UpdateCarrying() {}

void CPlayer::HoldCarriedObject() {}

void CPlayer::PickUpObject() {}

void CPlayer::ThrowCarriedObject() {}

void CPlayer::ProbeLookAt() {}
