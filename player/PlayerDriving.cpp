#include "player/Player.h"

void CPlayer::UpdateDriving() {}

void CPlayer::SampleVelocity() {}

void CPlayer::UpdateSteering() {}

void CPlayer::UpdateDriveForce() {}

void CPlayer::DriveManual() {}

void CPlayer::DriveCvt() {}

void CPlayer::DriveAutomatic() {}

void CPlayer::UpdateParking() {}

void CPlayer::UpdateRevs() {}

float CPlayer::RevsManual() { return 0.0f; }

float CPlayer::RevsAutomatic() { return 0.0f; }

float CPlayer::RevsCvt() { return 0.0f; }

void CPlayer::UpdateEngineHeat() {}
