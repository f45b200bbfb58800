#include "player/Player.h"

void CreateMeteoStation() {}

void CPlayer::UpdateMeteoStation(uint8_t) {}
