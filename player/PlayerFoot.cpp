// The player on foot: the keys that build the walk vector, the walking step
// that hands it to the walking body and reads the position back, jumping,
// crouching, falls, footsteps and voices, the ground under the feet,
// teleports, walking along a bezier path and riding on an object's socket.
#include "player/Player.h"

#include "audio/SoundMgr.h"
#include "core/actions/Action.h"
#include "core/actions/ActionContext.h"
#include "core/actions/BezierMovers.h"
#include "core/base/Random.h"
#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/input/Controllers.h"
#include "core/input/Mouse.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/RayTest.h"
#include "physics/Physics.h"
#include "player/PlayerVectors.h"
#include "render/frame/Camera.h"
#include "ui/Menu.h"
#include "world/MainGame.h"
#include "world/SaveMgr.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace playervectors;

namespace {

// Commands of the key bindings used on foot.
constexpr int CMD_RUN = 1;
constexpr int CMD_FORWARD = 3;
constexpr int CMD_BACK = 4;
constexpr int CMD_LEFT = 5;
constexpr int CMD_RIGHT = 6;
constexpr int CMD_JUMP = 8;
constexpr int CMD_USE = 18;
constexpr int CMD_TOGGLE_MODELS = 68;
constexpr int CMD_SOLDIER_STANDING = 72;
constexpr int CMD_SOLDIER_CROUCHING = 73;

// Frames since the world started.
constexpr uint32_t FOOT_INPUT_FRAME = 22;    // the keys act from this frame
constexpr uint32_t FALL_SOUND_AFTER = 20;    // landings are heard after this many frames
constexpr uint32_t PLACED_FRAMES = 30;       // the player counts as just placed below this

// Growth of the walk vector per second of a held key. At 0.02 s a frame, forward on the ground
// adds 0.12, already past the walking limit of 0.08, while in the air it adds 0.024, so steering
// there is slow.
constexpr float WALK_SPEED_GROUND = 6.0f;
constexpr float WALK_SPEED_AIR = 1.2f;
constexpr float SIDE_SPEED_GROUND = 4.8f;
constexpr float SIDE_SPEED_AIR = 1.2f;
constexpr float AXIS_DEAD_ZONE = 0.2f;
constexpr float JUMP_STANDING_TIME = 0.4f;
constexpr float JUMP_SOUND_GAP = 0.2f;

// Walk speed limits (lengths of the walk vector).
constexpr float LIMIT_RUNNING = 0.14f;
constexpr float LIMIT_WALKING = 0.08f;
constexpr float LIMIT_CROUCHED = 0.025f;
constexpr float LIMIT_IN_WATER = 0.08f;
constexpr float LIMIT_SLOWEST = 0.02f;
constexpr float MIN_WALK = 0.01f;

constexpr float SAFE_FALL = 4.0f;
constexpr float FALL_DAMAGE_FACTOR = 0.65f * 20.0f;
constexpr float STEP_GAP_RUNNING = 0.35f;
constexpr float STEP_GAP = 0.6f;
constexpr float STEP_RANGE_RUNNING = 6.0f;
constexpr float STEP_RANGE = 3.0f;

constexpr float CROUCH_OFFSET = -0.4f;
constexpr float GROUND_PROBE_PERIOD = 0.1f;
constexpr float GROUND_PROBE_DEPTH = 1.0f;
constexpr float MIN_GROUND_MOVE = 0.001f;
constexpr float MAX_GROUND_MOVE = 48.0f;
constexpr uint32_t STEP_ON_LOAD_FRAMES = 2;

constexpr float PATH_SPEED = 8.0f;
constexpr float PATH_SPEED_FAST = 20.0f;
constexpr double MIN_PATH_LENGTH = 0.1;
constexpr double PATH_END_MARGIN = 1.0;
constexpr float PATH_START_REACHED = 0.2f;

constexpr float MIN_RADIUS = 0.1f;

constexpr float SOLDIER_SIGHT = 500.0f;
constexpr float SOLDIER_SCALE = 0.01f;

bool Held(int command) { return CommandMgr.IsCommandHeld(command); }

uint32_t WorldFrames() { return MainGame.m_StartupFrames; }

bool JustLoaded(uint32_t frames) { return SaveMgr.m_bWorldFromSave && SaveMgr.m_FramesSinceLoad <= frames; }

bool IsModel(const strObject* object)
{
    return object->ObjectType == OBJECT_MESH || object->ObjectType == OBJECT_SKINMESH;
}

// Does the name fit a field of `size` characters, terminator included?
// False for a missing or empty name too.
bool FitsField(const char* name, size_t size) { return name && name[0] && std::strlen(name) < size; }

// A once-per-press key: true on the frame it goes down.
bool Pressed(int command, uint8_t* latch) { return PressedOnce(Held(command), latch); }

} // namespace

// Builds this frame's walk vector and movement flags; UpdateFalling limits the vector and
// UpdateWalking hands it to the body. m_bMovementPressed is set here and cleared in UpdateFalling,
// where it holds off the friction.
void CPlayer::HandleFootInput()
{
    const float dt = m_fFrameTime;
    m_fJumpSoundTimer += dt;
    if (Panel.m_fFadeTime > 0.5f || WorldFrames() < FOOT_INPUT_FRAME)
        return;

    const vm::Float3 forward = HorizontalUnit(g_Camera.vForward);
    const vm::Float3 side = g_Camera.vRight;

    m_bRunning = 0;
    m_bMoving = 0;
    m_bMovingBackward = 0;
    m_bStrafingLeft = 0;
    m_bStrafingRight = 0;
    if (g_Settings.developer) {
        if (Pressed(CMD_TOGGLE_MODELS, &m_bDeveloperKeyLatch[0])) {
            g_Settings.UpdateModels = g_Settings.UpdateModels ? 0 : 1;
            g_Settings.UpdateFX = g_Settings.UpdateModels;
            g_Settings.UpdateBezier = g_Settings.UpdateModels;
        }
        if (Pressed(CMD_SOLDIER_STANDING, &m_bDeveloperKeyLatch[1]))
            SpawnTestSoldier(0);
        if (Pressed(CMD_SOLDIER_CROUCHING, &m_bDeveloperKeyLatch[2]))
            SpawnTestSoldier(1);
    }

    if (Held(CMD_RUN))
        m_bRunning = 1;

    const bool anyMove = Held(CMD_FORWARD) || Held(CMD_BACK) || Held(CMD_LEFT) || Held(CMD_RIGHT);
    // A forced crouch beats a wish to stand. Standing up comes before the running flag is cleared
    // for a crouched player, so pressing run and a direction while crouched on the ground stands
    // up and runs in the same frame.
    const bool standUp = Held(CMD_JUMP) || (m_bRunning && anyMove) || m_bMovementRadius;
    if (m_bOnGround && !m_bMovingOnObject) {
        if (m_iForcedCrouchFrames > 0)
            SetCrouch(true);
        else if (standUp && m_bCrouched) {
            SetCrouch(false);
            m_bPlaced = 1;
        }
    }
    if (m_bCrouched)
        m_bRunning = 0;

    // Jump.
    if (!Held(CMD_JUMP))
        m_bJumpKeyLatch = 0;
    else if (!m_bMovingOnObject && !m_hCarriedObject && !m_bInWater && m_bOnGround && Physics.IsPlayerOnGround() &&
             !m_bJumping && !m_bJumpKeyLatch && m_fStandingTime > JUMP_STANDING_TIME) {
        // The latch drops only when the key is released, so holding it gives one jump.
        m_bJumpKeyLatch = 1;
        m_bJumping = 1;
        m_bMovementPressed = 1;
        m_fFallStartHeight = PLAYER_NO_FALL;
        Physics.PlayerJump();
        if (m_fJumpSoundTimer > JUMP_SOUND_GAP) {
            SoundMgr.PlaySound2DOnce("sounds\\hero\\skok.wav", 1.0f);
            PlayJumpVoice();
            m_fJumpSoundTimer = 0.0f;
        }
    }

    // The walk vector.
    const float w = m_bOnGround ? WALK_SPEED_GROUND : WALK_SPEED_AIR;
    const float s = m_bOnGround ? SIDE_SPEED_GROUND : SIDE_SPEED_AIR;
    // Stick and keys add up, and opposite keys cancel; UpdateFalling cuts the sum to the limit.
    // m_bMoving needs ground, so steering in the air makes no footsteps.
    auto add = [this](const vm::Float3& axis, float amount) {
        m_vWalkVector.x += axis.x * amount;
        m_vWalkVector.y += axis.y * amount;
        m_vWalkVector.z += axis.z * amount;
        m_bMovementPressed = 1;
        if (m_bOnGround)
            m_bMoving = 1;
    };
    if (SelectedJoystick()) {
        const float sideAxis = g_Controllers.axes[0];
        const float forwardAxis = g_Controllers.axes[1];
        if (std::fabs(sideAxis) > AXIS_DEAD_ZONE)
            add(side, w * dt * sideAxis);
        // The forward axis is negative when pushed forward, hence the minus: -0.5 on the ground at
        // 0.02 s adds 0.06 along forward.
        if (std::fabs(forwardAxis) > AXIS_DEAD_ZONE)
            add(forward, -w * dt * forwardAxis);
    }
    if (Held(CMD_FORWARD))
        add(forward, w * dt);
    if (Held(CMD_BACK)) {
        add(forward, -w * dt);
        if (m_bOnGround)
            m_bMovingBackward = 1;
    }
    if (Held(CMD_LEFT)) {
        add(side, -s * dt);
        if (m_bOnGround)
            m_bStrafingLeft = 1;
    }
    if (Held(CMD_RIGHT)) {
        add(side, s * dt);
        if (m_bOnGround)
            m_bStrafingRight = 1;
    }

    // Pressed comes first so that the latch follows the key even with no usable object; a key
    // already held when one turns up does not use it.
    if (Pressed(CMD_USE, &m_bUseKeyLatch) && m_hUsableObject)
        Engine.RunAction(&g_ActionContext, m_hUsableObject, true);

    if (m_iForcedCrouchFrames > 0)
        --m_iForcedCrouchFrames;
    if (m_bMovementRadius && m_fMovementRadius < MIN_RADIUS) {
        m_bRunning = 0;
        m_bMoving = 0;
    }
    if (m_bInWater)
        m_bRunning = 0;
}

void CPlayer::UpdateFalling()
{
    vm::Float3 body = m_vPosition;
    // The fall is measured on the body, since m_vPosition also carries the crouch offset and would
    // shift with crouching.
    Physics.GetPlayerPosition(&body);
    const float height = body.y;

    if (m_bOnGround && !m_bOnGroundBefore) {
        // Leaving the ground at 10 and landing at 3 gives 10 - 3 - 4 = 3, logged as 39. A drop of
        // up to 4 makes no sound.
        const float drop = m_fFallStartHeight - height - SAFE_FALL;
        if (drop > 0.0f && WorldFrames() > FALL_SOUND_AFTER) {
            SoundMgr.PlaySound2DOnce("sounds\\hero\\spad.wav", 1.0f);
            PlayFallVoice();
            LogFloat("Spadl - damage == ", drop * FALL_DAMAGE_FACTOR);
        }
    } else if (!m_bOnGround && m_bOnGroundBefore) {
        m_fFallStartHeight = height;
    }
    m_bOnGroundBefore = m_bOnGround;

    if (m_vWalkVector.y <= 0.0f && m_bJumping) {
        m_bJumping = 0;
        m_fFallStartHeight = height;
    }

    float f = m_bRunning && m_bOnGround ? LIMIT_RUNNING : LIMIT_WALKING;
    if (m_bCrouched) {
        f = LIMIT_CROUCHED;
        m_bRunning = 0;
    }
    // The limit climbs from 0.02 to its full value over two seconds of m_fTimeOutOfWater. At 1 s c
    // is 0.5, so walking gets 0.06 * 0.5 + 0.02 = 0.05.
    const float c = std::fmin(1.0f, std::fmax(0.0f, m_fTimeOutOfWater * 0.5f));
    const float limit = ((m_bInWater ? LIMIT_IN_WATER : f) - LIMIT_SLOWEST) * c + LIMIT_SLOWEST;
    m_fWalkSpeedLimit = limit;

    if (m_bOnGround && !m_bMovementPressed) {
        // Applied per call while no movement is pressed. At 0.02 s the factor is 0.6975, so a
        // vector of length 0.08 falls below MIN_WALK on the sixth call and is set to zero.
        const float friction = (0.95f - m_fFrameTime) * 0.75f;
        m_vWalkVector.x *= friction;
        m_vWalkVector.z *= friction;
    }
    m_bMovementPressed = 0;

    m_vWalkVector.y = 0.0f;
    const float length = Length(m_vWalkVector);
    if (length < MIN_WALK) {
        m_vWalkVector = vm::Float3{0.0f, 0.0f, 0.0f};
    } else if (length > limit) {
        const float k = limit / length;
        m_vWalkVector.x *= k;
        m_vWalkVector.z *= k;
    }

    m_fStepTimer -= m_fFrameTime;
    // The timer also runs down while standing, so after a long enough halt the first step sounds
    // at once.
    if (m_bMoving && !m_bMovingOnObject && m_fStepTimer < 0.0f) {
        m_fStepTimer = m_bRunning && !m_bInWater ? STEP_GAP_RUNNING : STEP_GAP;
        PlayStepSound();
    }
}

// Steps the walking body once and reads the player's position back from it. The step is skipped on
// a long frame, during startup or with no world loaded; m_bSkipWalk then makes the next good call
// warp the body to m_vPosition and return, and walking resumes on the call after.
void CPlayer::UpdateWalking()
{
    if (m_fFrameTime > 0.5f) {
        m_bSkipWalk = 1;
        return;
    }
    if (WorldFrames() < STARTUP_PLAYER_FRAME) {
        std::memset(Mouse.m_State.buttons, 0, sizeof(Mouse.m_State.buttons));
        std::memset(CommandMgr.m_KeyStates + FIRST_MOUSE_KEY, 0, MOUSE_BUTTONS);
        m_bSkipWalk = 1;
        m_vWalkVector = vm::Float3{0.0f, 0.0f, 0.0f};
        return;
    }
    if (!Engine.m_bWorldLoaded) {
        m_bSkipWalk = 1;
        return;
    }
    if (m_bSkipWalk) {
        m_bSkipWalk = 0;
        Physics.WarpPlayer(&m_vPosition);
        return;
    }

    CheckStepOnAction();
    if (m_bMovingOnObject) {
        // The physics step comes first, so the socket is read after the object has had its chance
        // to move.
        Physics.Update();
        UpdateMovingOnObject();
    } else {
        Physics.SetPlayerWalkDirection(&m_vWalkVector);
        Physics.Update();
    }

    if (m_bMovementRadius)
        EnforceMovementRadius();
    // Comes after the radius test, so a path may lead the player beyond the radius. The teleport
    // moves the body too, and the read-back below picks that up.
    if (m_bPathMove)
        TeleportTo(&m_vPathPoint);

    // A rider's body is hidden and m_vPosition already holds the socket, so the position is not
    // read back.
    if (!Physics.m_bPlayerHidden)
        Physics.GetPlayerPosition(&m_vPosition);

    // The offset moves one unit a second and stops at its target, so crouching takes 0.4 s. It is
    // added after the read-back and so is not part of the body's own height.
    const float target = m_bCrouched ? CROUCH_OFFSET : 0.0f;
    if (m_fCrouchOffset < target)
        m_fCrouchOffset = std::fmin(target, m_fCrouchOffset + m_fFrameTime);
    else
        m_fCrouchOffset = std::fmax(target, m_fCrouchOffset - m_fFrameTime);
    m_vPosition.y += m_fCrouchOffset;
    if (m_hHero)
        SetObjectPosition(&m_vPosition, m_hHero, false);

    m_bOnGround = Physics.IsPlayerOnGround() ? 1 : 0;
    m_bPlaced = WorldFrames() < PLACED_FRAMES ? 1 : 0;
    ProbeGroundUnderFeet();
}

void CPlayer::ProbeGroundUnderFeet()
{
    if (WorldFrames() < STARTUP_PLAYER_FRAME) {
        m_hGroundObject = nullptr;
        return;
    }
    // Between probes the last handle stays in use, about 0.1 s at a time, and its object may go
    // away meanwhile; CheckStepOnAction therefore tests bActive.
    m_fGroundProbeTimer -= m_fFrameTime;
    if (m_fGroundProbeTimer > 0.0f)
        return;
    m_fGroundProbeTimer = GROUND_PROBE_PERIOD;

    const vm::Float3 from = m_vPosition;
    const vm::Float3 to{from.x, from.y - GROUND_PROBE_DEPTH, from.z};
    strIntersectResult result;
    HOBJECT hit = IntersectSegmentTo(from, to, RayFilterSolid, m_hObject, &result);
    // Whatever is neither a mesh nor a skin mesh counts as no ground, which also clears the water
    // flag.
    if (hit && !IsModel(hit))
        hit = nullptr;
    if (!hit) {
        m_hGroundObject = nullptr;
        m_bInWater = 0;
        return;
    }
    m_bInWater = hit->bWater ? 1 : 0;
    // The reference position is taken only when the ground object changes. For the same object
    // CheckStepOnAction moves it on, and resetting it here would swallow movement not yet
    // reported.
    if (hit != m_hGroundObject) {
        m_hGroundObject = hit;
        m_vGroundObjectPosition = hit->vPosition;
    }
}

void CPlayer::CheckStepOnAction()
{
    m_vGroundObjectMovement = vm::Float3{0.0f, 0.0f, 0.0f};
    HOBJECT ground = m_hGroundObject;
    if (!ground)
        return;
    // The slot may have been freed (or reused) since the last probe.
    if (!ground->bActive) {
        m_hGroundObject = nullptr;
        return;
    }
    // There is no latch: while the player stays on an object whose action remains enabled, the
    // action runs again on each call.
    if (IsModel(ground) && ground->pAction && ground->pAction->iEnabled && ground->pAction->iPlayerCanUse &&
        ground->pAction->iGeneral3[0]) {
        Engine.RunAction(&g_ActionContext, ground, true);
        // The action may have deleted its own object.
        if (!ground->bActive) {
            m_hGroundObject = nullptr;
            return;
        }
    }
    const vm::Float3 d{ground->vPosition.x - m_vGroundObjectPosition.x,
                       ground->vPosition.y - m_vGroundObjectPosition.y,
                       ground->vPosition.z - m_vGroundObjectPosition.z};
    const float distance = Length(d);
    // Movement under 0.001 leaves the reference where it was, so a slow drift adds up: 0.0004 a
    // call is reported on the third call as 0.0012. Jumps over 48 and movement in the first frames
    // after a load are not reported.
    if (distance >= MIN_GROUND_MOVE && distance <= MAX_GROUND_MOVE && !JustLoaded(STEP_ON_LOAD_FRAMES)) {
        m_vGroundObjectPosition = ground->vPosition;
        m_vGroundObjectMovement = d;
    }
}

void CPlayer::SetCrouch(bool on)
{
    m_bCrouched = on ? 1 : 0;
    if (m_hHero) {
        const vm::Float3 scale{1.0f, on ? 0.5f : 1.0f, 1.0f};
        SetObjectScale(&scale, m_hHero);
    }
    m_bMoving = 1;
}

void CPlayer::PlayStepSound()
{
    if (m_bCrouched)
        return;
    const char* ground = m_bInWater ? "sounds\\steps\\water" : "sounds\\steps\\concrete";
    const int variants = m_bInWater ? 2 : 5;
    char name[SOUND_FILE_CHARS];
    // Left and right files alternate, with variants 1 to 2 in water and 1 to 5 elsewhere, as in
    // concreteL3.wav. The foot changes even when the panel check below mutes the sound.
    std::snprintf(name, sizeof(name), m_bFoot ? "%sL%i.wav" : "%sR%i.wav", ground, GameRand() % variants + 1);
    if (Panel.m_bWideScreen == 0)
        SoundMgr.PlaySound3DOnce(name, &m_vPosition, m_bRunning ? STEP_RANGE_RUNNING : STEP_RANGE);
    m_bFoot = m_bFoot ? 0 : 1;
}

void CPlayer::PlayJumpVoice()
{
    if (!g_Settings.sound)
        return;
    char name[SOUND_FILE_CHARS];
    std::snprintf(name, sizeof(name), "voices\\Hero\\hero0jump%i.wav", GameRand() % 3);
    SoundMgr.PlaySound2DOnce(name, 1.0f);
}

void CPlayer::PlayFallVoice()
{
    if (!g_Settings.sound)
        return;
    char name[SOUND_FILE_CHARS];
    std::snprintf(name, sizeof(name), "voices\\Hero\\hero0fall%i.wav", GameRand() % 4);
    SoundMgr.PlaySound2DOnce(name, 1.0f);
}

void CPlayer::SpawnTestSoldier(int kind)
{
    const vm::Float3 eye = g_Camera.vPosition;
    vm::Float3 point{eye.x + g_Camera.vForward.x * SOLDIER_SIGHT, eye.y + g_Camera.vForward.y * SOLDIER_SIGHT,
                     eye.z + g_Camera.vForward.z * SOLDIER_SIGHT};
    if (!TestLineOfSight(&eye, &point, m_hObject, false, false))
        return;
    // Flattened so that the soldier stands upright. Looking straight up or down leaves no
    // direction, and the orientation from InitOrientation stays.
    vm::Float3 facing{g_Camera.vForward.x, 0.0f, g_Camera.vForward.z};
    strOrientation orientation;
    InitOrientation(&orientation);
    if (Length(facing) > 0.0f)
        SetOrientationDirection(&facing, &orientation);
    const vm::Float3 scale{SOLDIER_SCALE, SOLDIER_SCALE, SOLDIER_SCALE};
    HOBJECT soldier = Engine.AddObjectFromFile(OBJECT_SKINMESH, "models\\postacie\\soldat1\\soldat1.x",
                                               OBJFLAG_DRAWABLE, 0, &point, &scale, &orientation);
    if (!soldier)
        return;
    // The name must be set before the rifle is tied, as TieObject is given the soldier by name.
    // The frame number tells apart soldiers made in different frames.
    std::snprintf(soldier->szName, sizeof(soldier->szName), "hero%i", static_cast<int>(Engine.m_FrameNumber));
    PlayObjectAnimation(soldier, kind == 1 ? "kuca_patrzy_lewo_prawo" : "stoi_rozmawia1", 1, 1.0f);
    HOBJECT rifle = Engine.AddObjectFromFile(OBJECT_MESH, "prefabs\\bronie_static\\ak_low.x", OBJFLAG_DRAWABLE, 0,
                                             &point, nullptr, nullptr);
    if (rifle)
        Engine.TieObject(rifle, true, soldier->szName, "ak47_prawa");
}

void CPlayer::TeleportTo(const vm::Float3* point)
{
    if (!point)
        return;
    if (g_Settings.Debug)
        LogVector("CPlayer::TeleportTo ", *point);
    // Position and body move together; otherwise the next read-back in UpdateWalking would undo
    // the jump. The walk vector is cleared so that no speed is carried over, and the fall height
    // is reset so that the old one does not count at the new place.
    m_vPosition = *point;
    Physics.WarpPlayer(point);
    m_vWalkVector = vm::Float3{0.0f, 0.0f, 0.0f};
    m_fFallStartHeight = PLAYER_NO_FALL;
}

void CPlayer::StartBezierMove(const char* pathName, uint8_t fast)
{
    // A missing name stops the move, which is how StopBezierMove works. A name that is too long or
    // a path that is too short returns early and leaves a move in progress untouched.
    if (!pathName || !pathName[0]) {
        m_bPathMove = 0;
        m_bPathMoveFast = 0;
        m_bRunning = 0;
        return;
    }
    // A name longer than the field is refused whole.
    if (!FitsField(pathName, sizeof(m_szPathName)))
        return;
    const double length = GetBezierPathLength(pathName);
    if (length < MIN_PATH_LENGTH) {
        LogStr3("Player Bezier ", pathName, " too short or not existing!");
        return;
    }
    m_dPathLength = length;
    m_dPathDistance = 0.0;
    m_bPathMoveFast = fast;
    m_iPathPhase = 0;
    m_bPathMove = 1;
    m_vWalkVector = vm::Float3{0.0f, 0.0f, 0.0f};
    // UpdateWalking teleports to m_vPathPoint while the flag is set, so it starts at the player's
    // own place and not at a point left by an earlier path.
    m_vPathPoint = m_vPosition;
    std::snprintf(m_szPathName, sizeof(m_szPathName), "%s", pathName);
}

void CPlayer::StopBezierMove() { StartBezierMove(nullptr, 0); }

void CPlayer::UpdateBezierMove()
{
    if (!m_bPathMove)
        return;
    const float v = m_bPathMoveFast ? PATH_SPEED_FAST : PATH_SPEED;
    const float dt = m_fFrameTime;
    const strBezierNode* node = FindBezierNode(m_szPathName);
    bool finished = node == nullptr;   // the path went away with its world
    // Phase 0 walks straight to the path's start. Phase 1 follows the path at 8 or 20 units a
    // second and ends 1.0 before its length: a path of 17 takes 16 / 8 = 2 s at the slow speed.
    if (node && m_iPathPhase == 1) {
        m_dPathDistance += static_cast<double>(dt * v);
        if (m_dPathDistance >= m_dPathLength - PATH_END_MARGIN) {
            m_dPathDistance = m_dPathLength - PATH_END_MARGIN;
            finished = true;
        }
        GetBezierPoint(node, &m_vPathPoint, nullptr, m_dPathDistance);
    } else if (node) {
        vm::Float3 start = m_vPosition;
        GetBezierPoint(node, &start, nullptr, 0.0);
        const vm::Float3 d{start.x - m_vPosition.x, start.y - m_vPosition.y, start.z - m_vPosition.z};
        const float distance = Length(d);
        if (distance < PATH_START_REACHED) {
            m_iPathPhase = 1;
            m_vPathPoint = start;
        } else {
            // The distance is at least 0.2 here, so it cannot divide by zero. With 4 to go, 8 a
            // second and 0.02 s, the step is 0.16 / 4 = 0.04 of the way, and fmin stops it from
            // overshooting.
            const float step = std::fmin(dt * v, distance) / distance;
            m_vPathPoint =
                vm::Float3{m_vPosition.x + d.x * step, m_vPosition.y + d.y * step, m_vPosition.z + d.z * step};
        }
    }

    if (finished) {
        m_bPathMove = 0;
        m_bPathMoveFast = 0;
        if (m_bMovementRadius)
            m_vMovementCentre = m_vPosition;
    } else {
        TeleportTo(&m_vPathPoint);
        // The teleport does the moving; a walk direction left in the body would add to it.
        const vm::Float3 still{0.0f, 0.0f, 0.0f};
        Physics.SetPlayerWalkDirection(&still);
    }
    m_bRunning = m_bPathMoveFast;
    m_bMoving = 1;
    m_bMovingBackward = 0;
    m_bStrafingLeft = 0;
    m_bStrafingRight = 0;
    if (m_bCrouched)
        SetCrouch(false);
}

void CPlayer::StartMovingOnObject(const char* objectName, const char* socketName)
{
    // Missing names, and names longer than their fields, change nothing.
    if (!FitsField(objectName, sizeof(m_szMovingObjectName)) || !FitsField(socketName, sizeof(m_szMovingSocketName)))
        return;
    std::snprintf(m_szMovingObjectName, sizeof(m_szMovingObjectName), "%s", objectName);
    std::snprintf(m_szMovingSocketName, sizeof(m_szMovingSocketName), "%s", socketName);
    // The object is not looked up here; UpdateMovingOnObject does that and ends the ride if it is
    // missing. Hiding the body stops UpdateWalking from reading the position back from it.
    m_bMovingOnObject = 1;
    Physics.m_bPlayerHidden = 1;
}

void CPlayer::StopMovingOnObject()
{
    m_bMovingOnObject = 0;
    Physics.m_bPlayerHidden = 0;
    // The body is put where the ride ended, since UpdateWalking reads the position from it again
    // once it is not hidden.
    Physics.WarpPlayer(&m_vPosition);
}

void CPlayer::UpdateMovingOnObject()
{
    if (!m_bMovingOnObject)
        return;
    const HOBJECT object = Engine.FindObjectByName(m_szMovingObjectName, false, false);
    if (!object) {
        LogStr2("Can't find movement object ", m_szMovingObjectName);
        StopMovingOnObject();
        return;
    }
    vm::Float3 socket{0.0f, 0.0f, 0.0f};
    // A missing object ends the ride, but a missing socket is just logged: the ride goes on and
    // the position is left alone for this step.
    if (!GetObjectSocket(object, m_szMovingSocketName, &socket, nullptr)) {
        LogStr2("Can't read movement socket ", m_szMovingSocketName);
        return;
    }
    m_vPosition = socket;
    Physics.WarpPlayer(&socket);
}
