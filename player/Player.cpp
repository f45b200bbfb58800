#include "player/Player.h"

CPlayer::CPlayer() = default;
CPlayer::~CPlayer() = default;

void CPlayer::UpdateFootCamera() {}
