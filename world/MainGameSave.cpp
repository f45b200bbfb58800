// The game object's section of a saved game: an empty text kept for the
// format, the camera's far distance and the scripted camera flight.
#include "world/MainGame.h"

#include "core/base/SaveStream.h"
#include "core/base/TextCopy.h"
#include "render/frame/Camera.h"

namespace {

constexpr int STREAM_TEXT_CHARS = 256;

} // namespace

bool CMainGame::Save(FILE* file)
{
    bool ok = WriteString(file, "");
    ok = WriteFloat(file, GetFarZ()) && ok;
    ok = WriteBool(file, m_bCameraMoveActive != 0) && ok;
    ok = WriteVector3(&m_vCameraMoveDirection, file) && ok;
    ok = WriteVector3(&m_vCameraMovePosition, file) && ok;
    ok = WriteFloat(file, m_fCameraMoveSpeed) && ok;
    ok = WriteString(file, m_bCameraMoveActive ? m_CameraLookAt : "") && ok;
    return ok;
}

bool CMainGame::Load(FILE* file)
{
    char text[STREAM_TEXT_CHARS];
    float farZ = 0.0f;
    bool active = false;
    if (!ReadString(file, text, sizeof(text)) || !ReadFloat(&farZ, file) || !ReadBool(&active, file) ||
        !ReadVector3(&m_vCameraMoveDirection, file) || !ReadVector3(&m_vCameraMovePosition, file) ||
        !ReadFloat(&m_fCameraMoveSpeed, file) || !ReadString(file, text, sizeof(text)))
        return false;
    SetFarZ(farZ);
    m_bCameraMoveActive = active;
    CopyCut(m_CameraLookAt, text);
    return true;
}
