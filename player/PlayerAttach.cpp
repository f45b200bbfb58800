// The hitching checks of the driving update: a trailer behind, a three-point
// implement, a front implement, a header.
//
// Stand-ins until the hitching work of the player is built: they find no
// candidate and hitch nothing.
#include "player/Player.h"

void CPlayer::CheckTrailerHitch() {}
void CPlayer::CheckThreePointHitch() {}
void CPlayer::CheckFrontHitch() {}
void CPlayer::CheckHeaderHitch() {}
