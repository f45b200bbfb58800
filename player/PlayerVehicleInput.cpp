#include "player/Player.h"

const float ManualGearRatios[8] = {5.0f, 3.0f, 2.0f, 1.3f, 1.06f, 0.84f, 0.6f, 0.4f};
const float ManualRangeFactors[4] = {1.2f, 1.0f, 0.84f, 0.7f};
// One row per gear count (row = count - 1; rows 1..7 are used).
const float OldManualRatioTable[8][8] = {
    {5.0f, 2.8f},
    {5.0f, 2.8f},
    {5.0f, 2.8f, 1.2f},
    {4.4f, 3.0f, 2.0f, 1.2f},
    {5.0f, 3.0f, 2.2f, 1.4f, 0.96f},
    {5.0f, 3.0f, 2.1f, 1.5f, 1.1f, 0.9f},
    {5.0f, 3.0f, 2.1f, 1.5f, 1.2f, 0.98f, 0.84f},
    {5.0f, 3.0f, 2.0f, 1.4f, 1.16f, 0.96f, 0.87f, 0.8f},
};

void CPlayer::HandleVehicleInput() {}

int CPlayer::UpdateGearbox() { return 0; }

int CPlayer::UpdateCvtDrive() { return 0; }

int CPlayer::UpdateAutomaticGearbox() { return 0; }

int CPlayer::UpdateOldManualGearbox() { return 0; }

int CPlayer::UpdateManualGearbox() { return 0; }
