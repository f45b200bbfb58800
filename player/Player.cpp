#include "player/Player.h"

#include "core/StandInCalls.h"
#include "physics/Physics.h"

CPlayer::CPlayer()
{
    InitOrientation(&m_CabCameraOrientation);
    InitOrientation(&m_LookOrientation);
    InitOrientation(&m_VehicleOrientation);
}

CPlayer::~CPlayer() = default;

void TworzDaneBelowania() {}

void CPlayer::OnEnterWorld() {}

void CPlayer::OnLeaveWorld() {}

void CPlayer::PlaceAtStartPoint() {}

void CPlayer::Update()
{
    Physics.Update();
}

void CPlayer::HandleInput() {}

void CPlayer::SetMovementRadius(float radius)
{
    NoteStandInCall("CPlayer::SetMovementRadius", nullptr);
    m_bMovementRadius = 1;
    m_vMovementCentre = m_vPosition;
    m_fMovementRadius = radius;
}

void CPlayer::EnforceMovementRadius() {}

void CPlayer::UpdateFreeFlight() {}

void CPlayer::UpdateCrashTest() {}
