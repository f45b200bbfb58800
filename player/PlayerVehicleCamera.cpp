#include "player/Player.h"

void CPlayer::UpdateVehicleCamera() {}

void CPlayer::UpdateCabCamera() {}
