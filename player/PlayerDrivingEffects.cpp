#include "player/Player.h"

void CPlayer::ReleaseTrailerBrake() {}

void CPlayer::UpdateWheelBumps() {}

void CPlayer::BumpWheels(HOBJECT) {}

void CPlayer::UpdateToolJolts() {}

void CPlayer::UpdateVehiclePose() {}

void CPlayer::UpdateExhaust() {}

void CPlayer::ExhaustPuff() {}

void CPlayer::StartEngineSound(const char*) {}

void CPlayer::UpdateEngineSound() {}

void CPlayer::StopEngineSound() {}

void CPlayer::UpdateReverseBeep() {}

void CPlayer::TestRoof() {}

void CPlayer::UpdateFrontLoaderManure() {}
