#include "player/Player.h"

bool CPlayer::CheckGetIn() { return false; }

bool CPlayer::GetIn() { return false; }

bool CPlayer::CheckGetOut() { return false; }

void CPlayer::GetOut(const vm::Float3*) {}

void CPlayer::UpdateGettingIn() {}

void CPlayer::UpdateGettingOut() {}

void CPlayer::OpenCabDoor(HOBJECT) {}

void CPlayer::CloseCabDoor(HOBJECT) {}
