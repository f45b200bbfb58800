#include "player/Player.h"

#include "core/StandInCalls.h"

void CPlayer::HandleFootInput() {}

void CPlayer::UpdateWalking() {}

void CPlayer::UpdateFalling() {}

void CPlayer::SetCrouch(bool) {}

void CPlayer::ProbeGroundUnderFeet() {}

void CPlayer::CheckStepOnAction() {}

void CPlayer::PlayStepSound() {}

void CPlayer::PlayJumpVoice() {}

void CPlayer::PlayFallVoice() {}

void CPlayer::SpawnTestSoldier(int) {}

void CPlayer::TeleportTo(const vm::Float3* point)
{
    NoteStandInCall("CPlayer::TeleportTo", nullptr);
    if (point)
        m_vPosition = *point;
}

void CPlayer::StartBezierMove(const char* pathName, uint8_t fast)
{
    NoteStandInCall("CPlayer::StartBezierMove", pathName);
    m_bPathMove = pathName && pathName[0] ? 1 : 0;
    m_bPathMoveFast = m_bPathMove ? fast : 0;
}

void CPlayer::StopBezierMove()
{
    NoteStandInCall("CPlayer::StopBezierMove", nullptr);
    m_bPathMove = 0;
}

void CPlayer::UpdateBezierMove() {}

void CPlayer::StartMovingOnObject(const char* objectName, const char* socketName)
{
    NoteStandInCall("CPlayer::StartMovingOnObject", objectName);
    if (objectName && socketName)
        m_bMovingOnObject = 1;
}

void CPlayer::StopMovingOnObject()
{
    NoteStandInCall("CPlayer::StopMovingOnObject", nullptr);
    m_bMovingOnObject = 0;
}

void CPlayer::UpdateMovingOnObject() {}
