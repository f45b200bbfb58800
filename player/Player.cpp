#include "player/Player.h"

CPlayer::CPlayer() = default;
CPlayer::~CPlayer() = default;

void CPlayer::UpdateFootCamera() {}
void CPlayer::Update() {}
void CPlayer::OnEnterWorld() {}
void CPlayer::OnLeaveWorld() {}
