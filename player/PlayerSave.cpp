// The player's section of a saved game: his statistics, what he drove, his
// walking, path, camera and movement-limit state, and at its end the whole
// game-state record. A player saved while driving comes back on foot beside
// the vehicle and gets in again at once (the get-in check).
#include "player/Player.h"

#include "core/base/SaveStream.h"
#include "core/base/ScriptLine.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "world/GameState.h"

#include <cstring>

namespace {

constexpr int RESERVED_LINE_CHARS = 256;

// A boolean of the stream into a byte field (any non-zero byte is 1).
bool ReadFlag(FILE* file, uint8_t* flag)
{
    bool value = false;
    if (!ReadBool(&value, file))
        return false;
    *flag = value ? 1 : 0;
    return true;
}

// A float of the stream into a double field.
bool ReadWidened(FILE* file, double* value)
{
    float f = 0.0f;
    if (!ReadFloat(&f, file))
        return false;
    *value = f;
    return true;
}

} // namespace

// The stream has no field tags, so Load must read the same widths in the same order; any change
// here needs its twin there. Each write stands left of "&& ok", so it still runs after an earlier
// one failed and the failure is kept to the end. With a null file nothing is written and the
// result is true.
bool CPlayer::Save(FILE* file)
{
    if (!file)
        return true;
    bool ok = true;
    for (float statistic : m_fStatistics)
        ok = WriteFloat(file, statistic) && ok;
    ok = WriteBool(file, m_bJazda != 0) && ok;
    ok = WriteFloat(file, m_fTimeInVehicle) && ok;
    // The handle itself means nothing in a later session, so the name stands for it; on foot it is
    // empty.
    const char* name = m_hObject ? m_hObject->szName : "";
    LogStr2("Mesh na ktorym jade: ", name);
    ok = WriteString(file, name) && ok;
    // Load takes a non-zero byte here as the sign of extra data to skip, so it must stay 0 as long
    // as nothing more is written.
    ok = WriteByte(file, 0) && ok;   // reserved
    ok = WriteBool(file, m_bMovingOnObject != 0) && ok;
    // Off a moving object both names go out empty, so names left from an earlier ride don't reach
    // the save.
    ok = WriteString(file, m_bMovingOnObject ? m_szMovingObjectName : "") && ok;
    ok = WriteString(file, m_bMovingOnObject ? m_szMovingSocketName : "") && ok;
    ok = WriteFloat(file, m_fCameraSmoothing) && ok;
    ok = WriteBool(file, m_bMovementRadius != 0) && ok;
    ok = WriteFloat(file, m_fMovementRadius) && ok;
    ok = WriteVector3(&m_vMovementCentre, file) && ok;
    ok = WriteBool(file, m_bPathMove != 0) && ok;
    ok = WriteInt32(file, m_iPathPhase) && ok;
    ok = WriteString(file, m_szPathName) && ok;
    // The path length and distance are doubles in memory but floats in the stream, so they come
    // back with float precision.
    ok = WriteFloat(file, static_cast<float>(m_dPathLength)) && ok;
    ok = WriteFloat(file, static_cast<float>(m_dPathDistance)) && ok;

    // The walking flags; the four reserved bytes go as they are.
    const uint8_t flags[20] = {
        m_bUseKeyLatch ? uint8_t{1} : uint8_t{0}, m_bRunning ? uint8_t{1} : uint8_t{0}, m_bReserved1[0],
        m_bDirectionKeyLatch ? uint8_t{1} : uint8_t{0}, m_bWorldEntered ? uint8_t{1} : uint8_t{0},
        m_bPlaced ? uint8_t{1} : uint8_t{0}, m_bReserved1[1], m_bStrafingLeft ? uint8_t{1} : uint8_t{0},
        m_bMoving ? uint8_t{1} : uint8_t{0}, m_bStrafingRight ? uint8_t{1} : uint8_t{0},
        m_bMovingBackward ? uint8_t{1} : uint8_t{0}, m_bCrouched ? uint8_t{1} : uint8_t{0},
        m_bJumping ? uint8_t{1} : uint8_t{0}, m_bMovementPressed ? uint8_t{1} : uint8_t{0},
        m_bOnGround ? uint8_t{1} : uint8_t{0}, m_bFoot ? uint8_t{1} : uint8_t{0},
        m_bOnGroundBefore ? uint8_t{1} : uint8_t{0}, m_bReserved2[0], m_bReserved2[1],
        m_bSkipWalk ? uint8_t{1} : uint8_t{0}};
    // The position in this array is the only key to a flag: flagFields in Load lists the members
    // in the same order, with the reserved bytes at 2, 6, 17 and 18.
    ok = WriteBytes(file, flags, sizeof(flags)) && ok;

    // Nine floats in a row. The first is a double narrowed for the stream, which is why Load reads
    // it apart from the other eight.
    for (float value : {static_cast<float>(m_dTotalTime), m_fHeadBobPhase, m_fStepTimer, m_fJumpSoundTimer,
                        m_fLookDistance, m_fWalkSpeedLimit, m_fFallStartHeight, m_fEyeHeight, m_fSideLean})
        ok = WriteFloat(file, value) && ok;
    // Holds a place of four bytes; Load reads it into a variable it doesn't use.
    ok = WriteInt32(file, 0) && ok;
    ok = WriteOrientation(file, &m_LookOrientation) && ok;
    for (const vm::Float3* v : {&m_vHalfExtents, &m_vPrevForward, &m_vLookPoint, &m_vPreviousPosition,
                                &m_vGroundObjectPosition, &m_vPosition, &m_vGroundObjectMovement, &m_vPrevRight,
                                &m_vWalkVector})
        ok = WriteVector3(v, file) && ok;
    ok = WriteGameState(file, g_GameState) && ok;
    return ok;
}

// Values go straight into the members as they are read, so a false result leaves the player partly
// overwritten. The physics body and the get-in handle are touched only after the last read has
// succeeded. A null file changes nothing and counts as success.
bool CPlayer::Load(FILE* file)
{
    if (!file)
        return true;
    // The ground object isn't in the stream, and a pointer from before the load could name an
    // object of the old world.
    m_hGroundObject = nullptr;
    Console.Print("CPlayer::Load");

    // A short read or a name longer than its field (ReadString refuses it)
    // refuses the section: the stream stops there.
    for (float& statistic : m_fStatistics)
        if (!ReadFloat(&statistic, file))
            return false;
    // The driving state goes into locals: m_bJazda isn't set from the save, and the time in the
    // vehicle is read only to move the stream on. The vehicle's name is needed again at the end,
    // for the get-in.
    uint8_t wasDriving = 0;
    float timeInVehicle = 0.0f;
    char vehicleName[PLAYER_NAME_CHARS] = {};
    uint8_t reserved = 0;
    // The || chain reads from left to right and stops at the first failure, so the order of these
    // calls is the order of the stream.
    if (!ReadFlag(file, &wasDriving) || !ReadFloat(&timeInVehicle, file) ||
        !ReadString(file, vehicleName, sizeof(vehicleName)) || !ReadByte(&reserved, file))
        return false;
    if (reserved) {
        // An old writer's text line and 4 bytes, skipped.
        char line[RESERVED_LINE_CHARS + 1];
        uint8_t skipped[4];
        ReadScriptLine(line, file, RESERVED_LINE_CHARS);
        if (!ReadBytes(skipped, file, sizeof(skipped)))
            return false;
    }
    if (!ReadFlag(file, &m_bMovingOnObject) ||
        !ReadString(file, m_szMovingObjectName, sizeof(m_szMovingObjectName)) ||
        !ReadString(file, m_szMovingSocketName, sizeof(m_szMovingSocketName)) || !ReadFloat(&m_fCameraSmoothing, file) ||
        !ReadFlag(file, &m_bMovementRadius) || !ReadFloat(&m_fMovementRadius, file) ||
        !ReadVector3(&m_vMovementCentre, file) || !ReadFlag(file, &m_bPathMove) || !ReadInt32(&m_iPathPhase, file) ||
        !ReadString(file, m_szPathName, sizeof(m_szPathName)) || !ReadWidened(file, &m_dPathLength) ||
        !ReadWidened(file, &m_dPathDistance))
        return false;

    uint8_t flags[20];
    if (!ReadBytes(flags, file, sizeof(flags)))
        return false;
    uint8_t* const flagFields[20] = {&m_bUseKeyLatch,    &m_bRunning,       &m_bReserved1[0],   &m_bDirectionKeyLatch,
                                     &m_bWorldEntered,   &m_bPlaced,        &m_bReserved1[1],   &m_bStrafingLeft,
                                     &m_bMoving,         &m_bStrafingRight, &m_bMovingBackward, &m_bCrouched,
                                     &m_bJumping,        &m_bMovementPressed, &m_bOnGround,     &m_bFoot,
                                     &m_bOnGroundBefore, &m_bReserved2[0],  &m_bReserved2[1],   &m_bSkipWalk};
    for (int i = 0; i < 20; ++i) {
        // Flags are brought to 0 or 1, reserved bytes keep their value: a stored 7 becomes 1 at
        // index 1 but stays 7 at index 2.
        const bool reservedByte = i == 2 || i == 6 || i == 17 || i == 18;
        *flagFields[i] = reservedByte ? flags[i] : (flags[i] ? 1 : 0);
    }

    if (!ReadWidened(file, &m_dTotalTime))
        return false;
    for (float* value : {&m_fHeadBobPhase, &m_fStepTimer, &m_fJumpSoundTimer, &m_fLookDistance, &m_fWalkSpeedLimit,
                         &m_fFallStartHeight, &m_fEyeHeight, &m_fSideLean})
        if (!ReadFloat(value, file))
            return false;
    int32_t unused = 0;
    if (!ReadInt32(&unused, file) || !ReadOrientation(file, &m_LookOrientation))
        return false;
    for (vm::Float3* v : {&m_vHalfExtents, &m_vPrevForward, &m_vLookPoint, &m_vPreviousPosition,
                          &m_vGroundObjectPosition, &m_vPosition, &m_vGroundObjectMovement, &m_vPrevRight, &m_vWalkVector})
        if (!ReadVector3(v, file))
            return false;
    // The game state must be in place before the weather station test further down, which reads
    // it.
    if (!ReadGameState(file, &g_GameState))
        return false;

    // On a moving object the body is hidden and isn't warped here; otherwise it is shown again and
    // put at the loaded position.
    if (m_bMovingOnObject) {
        Physics.HidePlayerBody();
    } else {
        Physics.m_bPlayerHidden = 0;
        Physics.WarpPlayer(&m_vPosition);
    }

    if (wasDriving) {
        // The name is looked up among the engine's present objects, so the vehicle must exist by
        // now. Without a match the handle is null and only the log tells of it.
        m_hVehicleToGetInto = Engine.FindObjectByName(vehicleName, false, true);
        LogStr2("Ustawiam wsiadz na ", vehicleName);
        if (HOBJECT vehicle = m_hVehicleToGetInto) {
            Console.Print("Jest taki - odnaleziono.");
            if (vehicle->hTruck)
                LogStr2("Jest to hTruck: ", vehicle->hTruck->szName);
            else
                LogStr2("NIE hTruck: ", vehicle->szFileName);
        } else {
            Console.Print("Nie odnaleziono takiego.");
        }
        // The shift is along the world axes, whichever way the vehicle faces, and is made whether
        // or not it was found: (10, 1, 5) becomes (10, 3, 3).
        m_vPosition.y += 2.0f;
        m_vPosition.z -= 2.0f;
    } else {
        // On foot this also places the hidden body of a player on a moving object, which the step
        // above left where it was.
        Physics.WarpPlayer(&m_vPosition);
    }

    if (g_GameState.WeatherStationOwned)
        CreateMeteoStation();
    LogStr2("exit CPlayer::Load, ", m_bJazda ? "m_bJazda" : "!m_bJazda");
    return true;
}
