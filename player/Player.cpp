#include "player/Player.h"

#include "core/Engine.h"
#include "core/StandInCalls.h"
#include "render/Camera.h"
#include "physics/Physics.h"

namespace {
// The object the camera stands at until the player's camera exists.
const char* const CAMERA_HOME_OBJECT = "home";
}

CPlayer::CPlayer() = default;
CPlayer::~CPlayer() = default;

void CPlayer::UpdateFootCamera()
{
    // Until the player walks, the camera stands at the world's object named
    // "home", looking along its orientation; a world without one leaves the
    // camera where it is.
    const HOBJECT home = Engine.FindObjectByName(CAMERA_HOME_OBJECT, false, false);
    if (!home)
        return;
    SetCameraPosition(&home->vPosition);
    SetCameraTransform(&home->Orientation);
}
void CPlayer::Update()
{
    Physics.Update();
}
void CPlayer::OnEnterWorld() {}
void CPlayer::OnLeaveWorld() {}

void CPlayer::TeleportTo(const vm::Float3* position)
{
    NoteStandInCall("CPlayer::TeleportTo", nullptr);
    if (position)
        m_vPosition = *position;
}

void CPlayer::SetMovementRadius(float radius)
{
    NoteStandInCall("CPlayer::SetMovementRadius", nullptr);
    m_bMovementRadius = 1;
    m_vMovementCentre = m_vPosition;
    m_fMovementRadius = radius;
}

void CPlayer::StartBezierMove(const char* bezierName, bool)
{
    NoteStandInCall("CPlayer::StartBezierMove", bezierName);
    m_bBezierWalk = 1;
}

void CPlayer::StopBezierMove()
{
    NoteStandInCall("CPlayer::StopBezierMove", nullptr);
    m_bBezierWalk = 0;
}

void CPlayer::StartMovingOnObject(const char* objectName, const char*)
{
    NoteStandInCall("CPlayer::StartMovingOnObject", objectName);
    m_bMovingOnObject = 1;
}

void CPlayer::StopMovingOnObject()
{
    NoteStandInCall("CPlayer::StopMovingOnObject", nullptr);
    m_bMovingOnObject = 0;
}

bool CPlayer::Save(FILE*) { return true; }
bool CPlayer::Load(FILE*) { return true; }
