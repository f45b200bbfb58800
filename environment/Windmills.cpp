// Windmills: the kinds of "scripts\windmill.txt", the windmills of the world,
// their turning rotors and their night effects.
#include "environment/Windmills.h"

#include "core/base/FileDamage.h"
#include "core/base/Log.h"
#include "core/base/MathUtil.h"
#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/base/TextCopy.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "player/Player.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* WINDMILL_FILE = "scripts\\windmill.txt";
constexpr float TWO_PI = 6.28318530717958647692f;
constexpr float NIGHT_BEFORE = 5.0f;     // night: the hour below this ...
constexpr float NIGHT_AFTER = 20.0f;     // ... or above this
constexpr float SLEEP_EXTRA = 4.0f;      // while asleep: four times the turn again
constexpr float EFFECT_TIMER_START = 0.3f;
constexpr int SPEED_CHOICES = 5;         // random mod 5: 0, 1 stand; 2 full; 3, 4 random below

// Text that strtod cannot read as a number gives 0, and no damage is noted for it.
float TokenFloat(const char* line, int n)
{
    return static_cast<float>(std::strtod(GetToken(line, n), nullptr));
}

// The zeroed names stay empty, which AddWindmill and Update take as no such part or effect. The
// speed has to follow the memset, which would wipe it.
void ResetDescription(strWindmillDesc& desc)
{
    std::memset(&desc, 0, sizeof(desc));
    desc.fRotorMaxSpeed = WINDMILL_DEFAULT_ROTOR_SPEED;
}

// The socket's point (and orientation) on the part; a missing socket logs
// and leaves the part's own position (and the identity).
void FindSocket(HOBJECT part, const char* socket, const char* message, vm::Float3* position,
                strOrientation* orientation)
{
    // The orientation may be null when the caller wants the point alone; the position may not,
    // since it is written on failure. The identity is set again after a failed lookup, whatever
    // the lookup left there.
    if (orientation)
        InitOrientation(orientation);
    if (GetObjectSocket(part, socket, position, orientation))
        return;
    LogStr3(part->szFileName, message, socket);
    *position = part->vPosition;
    if (orientation)
        InitOrientation(orientation);
}

// The process-start state.
struct strWindmillStart {
    strWindmillStart() { CWindmillMgr::Construct(); }
};
// Runs Construct during static initialisation. The tables defined below are plain data, zeroed
// before this runs, so nothing overwrites the values Construct gives them.
const strWindmillStart s_Start;

} // namespace

strWindmillDesc CWindmillMgr::m_Descs[MAX_WINDMILL_DESCS];
int CWindmillMgr::m_iNumDescs = 0;
strWindmill CWindmillMgr::m_Windmills[MAX_WINDMILL];
int CWindmillMgr::m_iNumWindmills = 0;

void CWindmillMgr::Construct()
{
    for (strWindmillDesc& desc : m_Descs)
        ResetDescription(desc);
    m_iNumDescs = 0;
    for (strWindmill& w : m_Windmills) {
        std::memset(&w, 0, sizeof(w));
        w.fRotorSpeed = WINDMILL_DEFAULT_ROTOR_SPEED;
        // The mask gives 0 to 32767, so the angle stays below a full turn: 16384 gives pi.
        // AddWindmill leaves this field alone, so a windmill that takes the slot before it is
        // zeroed starts its rotor here.
        w.fRotorAngle = TWO_PI * static_cast<float>(GameRand() & 0x7FFF) / 32768.0f;
    }
    m_iNumWindmills = 0;
}

void CWindmillMgr::LoadDescriptions()
{
    // Emptied before the open, so a file that cannot be read leaves no kinds instead of the old
    // ones.
    m_iNumDescs = 0;
    CScriptFile file;
    if (!file.Open(WINDMILL_FILE)) {
        LogLine("Windmill desc file NOT read!");
        return;
    }
    ReadDescriptions(file);
}

namespace {

// A kind without a rotor has nothing to turn (a file cut short ends this way).
void CheckRotor(const strWindmillDesc& desc, CFileDamage* damage)
{
    if (!desc.szRotorMesh[0])
        damage->Note("windmills without a rotor line");
}

// CopyCut, noting a name longer than its field.
template <size_t N>
void CopyName(char (&field)[N], const char* text, CFileDamage* damage)
{
    CopyCut(field, text);
    // N counts the terminator: a field of 64 holds 63 characters, so a name of 64 is already cut.
    if (std::strlen(text) >= N)
        damage->Note("names cut to their field");
}

// ReadDescriptions reports a line that fails this test as skipped before it reaches its own chain
// of keywords, so a new keyword has to be added in both places.
bool IsPartLine(const char* line)
{
    return IsKeyword(line, "motor") || IsKeyword(line, "rotor") || IsKeyword(line, "motor_random_angle") ||
           IsKeyword(line, "rotor_max_vel") || IsKeyword(line, "night_fx");
}

} // namespace

void CWindmillMgr::ReadDescriptions(CScriptFile& file)
{
    m_iNumDescs = 0;
    CFileDamage damage(WINDMILL_FILE);
    char line[SCRIPT_LINE_CHARS + 1];
    while (file.ReadNextLine(line, SCRIPT_LINE_CHARS)) {
        if (IsKeyword(line, "windmill")) {
            if (m_iNumDescs >= MAX_WINDMILL_DESCS) {
                damage.Note("windmills past the 8th left out");
                // Reading ends here, because the part lines that follow would otherwise land in
                // the eighth kind.
                break;
            }
            // A kind is complete once the next one starts; the last kind is checked after the
            // loop.
            if (m_iNumDescs > 0)
                CheckRotor(m_Descs[m_iNumDescs - 1], &damage);
            strWindmillDesc& desc = m_Descs[m_iNumDescs++];
            ResetDescription(desc);
            CopyName(desc.szName, GetToken(line, 1), &damage);
            continue;
        }
        if (!IsPartLine(line)) {
            damage.SkippedLine(line);
            continue;
        }
        if (m_iNumDescs == 0) {
            damage.Note("part lines before the first windmill skipped");
            continue;
        }
        strWindmillDesc& desc = m_Descs[m_iNumDescs - 1];
        if (IsKeyword(line, "motor")) {
            CopyName(desc.szMotorMesh, GetToken(line, 1), &damage);
            CopyName(desc.szMotorSocket, GetToken(line, 2), &damage);
        } else if (IsKeyword(line, "rotor")) {
            CopyName(desc.szRotorMesh, GetToken(line, 1), &damage);
            CopyName(desc.szRotorSocket, GetToken(line, 2), &damage);
        } else if (IsKeyword(line, "motor_random_angle")) {
            desc.fMotorRandomAngle = TokenFloat(line, 1);
        } else if (IsKeyword(line, "rotor_max_vel")) {
            desc.fRotorMaxSpeed = TokenFloat(line, 1);
        } else if (IsKeyword(line, "night_fx")) {
            CopyName(desc.szNightFx, GetToken(line, 1), &damage);
            CopyName(desc.szNightFxSocket, GetToken(line, 2), &damage);
            desc.fNightFxPeriod = TokenFloat(line, 3);
        }
    }
    if (m_iNumDescs > 0)
        CheckRotor(m_Descs[m_iNumDescs - 1], &damage);
    damage.CheckEnd(file);
}

const strWindmillDesc* CWindmillMgr::FindDescription(const char* meshFile)
{
    if (!meshFile || !meshFile[0])
        return nullptr;
    // In file order, so of two kinds with the same mesh name the earlier one is used.
    for (int i = 0; i < m_iNumDescs; ++i)
        if (StrCmpNoCase(m_Descs[i].szName, meshFile) == 0)
            return &m_Descs[i];
    return nullptr;
}

void CWindmillMgr::AddWindmill(HOBJECT object)
{
    if (!object || !object->bActive)
        return;
    if (m_iNumWindmills >= MAX_WINDMILL) {
        LogLine("MAX_WINDMILL exceeded!");
        return;
    }
    const strWindmillDesc* desc = FindDescription(object->szFileName);
    if (!desc)
        return;

    strWindmill& w = m_Windmills[m_iNumWindmills];
    w.hObject = object;
    // A copy, so Update does not depend on m_Descs later.
    w.Desc = *desc;
    w.hMotor = nullptr;
    w.hRotor = nullptr;

    if (desc->szMotorMesh[0]) {
        vm::Float3 at = object->vPosition;
        if (!GetObjectSocket(object, desc->szMotorSocket, &at, nullptr)) {
            LogStr3(object->szName, " failed to read motor socket ", desc->szMotorSocket);
            at = object->vPosition;
        }
        w.hMotor =
            Engine.AddObjectFromFile(OBJECT_MESH, desc->szMotorMesh, WINDMILL_PART_FLAGS, 0, &at, nullptr, nullptr);
    }
    if (desc->szRotorMesh[0]) {
        // The motor has not been turned yet, so this gives the rotor a first position; Update
        // places and turns it again every frame.
        HOBJECT part = w.hMotor ? w.hMotor : object;
        vm::Float3 at = part->vPosition;
        if (!GetObjectSocket(part, desc->szRotorSocket, &at, nullptr))
            at = part->vPosition;
        w.hRotor =
            Engine.AddObjectFromFile(OBJECT_MESH, desc->szRotorMesh, WINDMILL_PART_FLAGS, 0, &at, nullptr, nullptr);
    }

    w.fMotorAngle = desc->fMotorRandomAngle != 0.0f ? RandomFloat(desc->fMotorRandomAngle) : 0.0f;
    // A random value of 12 leaves 2 and gives full speed; 10 leaves 0 and the rotor stands for as
    // long as the windmill exists.
    switch (GameRand() % SPEED_CHOICES) {
    case 0:
    case 1: w.fRotorSpeed = 0.0f; break;
    case 2: w.fRotorSpeed = desc->fRotorMaxSpeed; break;
    default: w.fRotorSpeed = RandomFloat(desc->fRotorMaxSpeed); break;
    }
    // The motor keeps its place and takes the object's orientation, turned about the object's up
    // axis. With angle 0 it keeps the orientation it was created with.
    if (w.hMotor && w.fMotorAngle != 0.0f) {
        strOrientation turned;
        CopyOrientation(&turned, &object->Orientation);
        const vm::Float3 up = object->Orientation.vUp;
        RotateOrientationAxis(&up, &turned, w.fMotorAngle);
        const vm::Float3 at = w.hMotor->vPosition;
        Engine.SetObjectTransform(w.hMotor, &at, &turned, false, false);
    }
    w.fEffectTimer = RandomFloat(EFFECT_TIMER_START);
    // Counted last: Update, Clear and RemoveObject loop up to this number and so meet the slot
    // with its fields set.
    ++m_iNumWindmills;
}

void CWindmillMgr::Update()
{
    const float dt = Engine.m_FrameTime;
    // Both bounds are strict: 4.9 and 20.1 are night, 5.0 and 20.0 are day.
    const bool night = Env.m_fPora < NIGHT_BEFORE || Env.m_fPora > NIGHT_AFTER;
    for (int i = 0; i < m_iNumWindmills; ++i) {
        strWindmill& w = m_Windmills[i];
        // Chosen afresh every frame, so the rotor moves to the object's own socket point when the
        // motor has been deleted.
        HOBJECT part = w.hMotor ? w.hMotor : w.hObject;
        vm::Float3 at;
        strOrientation socket;
        FindSocket(part, w.Desc.szRotorSocket, " failed to read rotor socket ", &at, &socket);

        const float turn = w.fRotorSpeed * dt;
        w.fRotorAngle += turn;
        // At speed 2 and a frame of 0.1 s the turn is 0.2; asleep another 0.8 is added, 1.0
        // together.
        if (Player.m_bSleeping)
            w.fRotorAngle += SLEEP_EXTRA * turn;
        // One subtraction is enough while a frame turns the rotor by less than a full circle.
        if (w.fRotorAngle > TWO_PI)
            w.fRotorAngle -= TWO_PI;

        if (w.hRotor) {
            // Copied out, because the rotation changes the orientation that the axis comes from.
            // The whole angle is applied to a fresh socket orientation, so rounding does not build
            // up in the orientation from frame to frame.
            const vm::Float3 forward = socket.vForward;
            RotateOrientationAxis(&forward, &socket, w.fRotorAngle);
            Engine.SetObjectTransform(w.hRotor, &at, &socket, false, false);
        }

        // By day the timer stands still and goes on from its value at night.
        if (!night)
            continue;
        w.fEffectTimer += dt;
        // The timer restarts from 0 without carrying the excess over, so a long frame starts one
        // effect at most.
        if (w.Desc.szNightFx[0] && w.fEffectTimer > w.Desc.fNightFxPeriod) {
            w.fEffectTimer = 0.0f;
            vm::Float3 fxAt;
            FindSocket(part, w.Desc.szNightFxSocket, " failed to read FX socket ", &fxAt, nullptr);
            FX.CreateEffect(w.Desc.szNightFx, &fxAt);
        }
    }
}

// The two parts belong to the windmill and are deleted here; the world object is not.
void CWindmillMgr::Clear()
{
    for (int i = 0; i < m_iNumWindmills; ++i) {
        strWindmill& w = m_Windmills[i];
        // Forgotten before they go, so the engine's deletion notice finds
        // nothing left to change.
        HOBJECT motor = w.hMotor, rotor = w.hRotor;
        w.hMotor = nullptr;
        w.hRotor = nullptr;
        Engine.DeleteObject(motor);
        Engine.DeleteObject(rotor);
    }
    for (strWindmill& w : m_Windmills)
        std::memset(&w, 0, sizeof(w));
    m_iNumWindmills = 0;
}

void CWindmillMgr::RemoveObject(HOBJECT object)
{
    if (!object)
        return;
    for (int i = 0; i < m_iNumWindmills;) {
        strWindmill& w = m_Windmills[i];
        if (w.hObject != object) {
            // Losing a part does not end the windmill: Update falls back to the object without a
            // motor and places nothing without a rotor.
            if (w.hMotor == object)
                w.hMotor = nullptr;
            if (w.hRotor == object)
                w.hRotor = nullptr;
            ++i;
            continue;
        }
        // The windmill ends: later windmills move down, then its parts go
        // (their own notices find nothing of this windmill any more).
        HOBJECT motor = w.hMotor, rotor = w.hRotor;
        // With five windmills and i = 1, entries 2 to 4 move to 1 to 3, the count becomes 4 and
        // slot 4 is zeroed. From here w names the next windmill, so both handles had to be read
        // before the move.
        std::memmove(&m_Windmills[i], &m_Windmills[i + 1],
                     static_cast<size_t>(m_iNumWindmills - i - 1) * sizeof(strWindmill));
        --m_iNumWindmills;
        std::memset(&m_Windmills[m_iNumWindmills], 0, sizeof(strWindmill));
        Engine.DeleteObject(motor);
        Engine.DeleteObject(rotor);
        // A part that was itself a windmill's object may have moved others
        // down: look again from the start.
        i = 0;
    }
}
