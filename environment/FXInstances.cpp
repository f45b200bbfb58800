// Effect instances: the table, spawning, the per-frame update and removal.
#include "environment/FX.h"

#include "audio/SoundMgr.h"
#include "core/app/App.h"
#include "core/base/Log.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/RayTest.h"
#include "render/Renderer.h"
#include "render/frame/Camera.h"
#include "ui/Menu.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A fresh instance has a life fraction of 1, so a limit of 1.1 keeps none out for being too young;
// the recyclable flag makes the real choice.
constexpr float FX_RECYCLE_BELOW = 1.1f;        // recyclable instances with a life fraction below this
// AddEffect raises a linked "Every" interval below this value to it.
constexpr float FX_EVERY_MIN = 0.02f;           // the shortest "Every" interval
constexpr float FX_TWO_PI = 6.2831855f;
constexpr float FX_DEG_TO_RAD = 3.14159265f / 180.0f;
constexpr float FX_ANIM_FPS_MIN = 0.0001f;
// Five frames without a usable rate thus give an animation length of 150 seconds.
constexpr float FX_ANIM_FRAME_NO_FPS = 30.0f;   // seconds per frame without a frame rate
constexpr float FX_FACING_SCALE = 0.7f;
constexpr float FX_FACING_BASE = 0.3f;
constexpr float FX_FACING_POWER = 0.35f;
constexpr float FX_FIRE_DISTANCE = 1200.0f;     // the fire loop plays within this distance
constexpr float FX_FIRE_RANGE = 30.0f;
constexpr const char* FX_FIRE_SOUND = "sounds\\special\\ogien.wav";
constexpr float FX_SIGHT_INTERVAL = 0.29f;      // light sprites test their sight ray this often
constexpr float FX_SIGHT_RANDOM = 0.5f;         // plus up to this
constexpr float FX_PARENT_NEAR = 512.0f;        // a parent this near runs sub-effects out of view too
constexpr uint32_t FX_MESH_FLAGS = 0x81;
constexpr uint32_t FX_MESH_FLAGS2 = 0x18010020;

// Exact comparison is enough here: callers use it to skip turning an offset that was left at zero.
bool IsZero(const vm::Float3& a) { return a.x == 0.0f && a.y == 0.0f && a.z == 0.0f; }

// The vector turned by the orientation, keeping its length.
vm::Float3 Turn(const vm::Float3& v, const strOrientation& orientation)
{
    // The length is measured before the turn so that any scale in the matrix can be taken out
    // again afterwards.
    const float length = Length(v);
    if (length == 0.0f)
        return v;
    vm::Float3 turned;
    vm::StoreFloat3(turned, vm::Vector3TransformNormal(vm::LoadFloat3(v), vm::LoadFloat4x4(orientation.mRotation)));
    const float turnedLength = Length(turned);
    // If the matrix flattens the vector to nothing there is no direction to rescale, and the input
    // comes back unturned.
    return turnedLength > 0.0f ? Scale(turned, length / turnedLength) : v;
}

// A missing texture ends the game with the texture table's exit text; when
// an effect's texture was the one missing, the text also names who asked for
// it: the effect file of a definition named as a cached one (started by name
// or copied from the cache: "afx\" + the name + ".afx"), else the effect
// built by code.
void NameEffectInExitText(const strFXDef* def, bool cached)
{
    // The definition must not be null: its name is read in both cases.
    const std::string asker = cached ? std::string("afx\\") + def->m_szName + ".afx"
                                     : std::string("the effect ") + def->m_szName;
    // The longer text is built in a string of its own before Quit gets it, so the call isn't
    // handed the engine's own exit text buffer.
    const std::string text = std::string(Engine.m_ExitText) + " (asked for by " + asker + ")";
    Engine.Quit(text.c_str());
}

// R(x): a random share of x, 0 <= R(x) < x (nothing drawn for 0).
float RandomShare(float x)
{
    if (x == 0.0f)
        return 0.0f;
    // A draw of 16384 gives exactly half of x.
    return static_cast<float>(GameRand() & GAME_RAND_MAX) / 32768.0f * x;
}

// S(x): a random spread of either sign, |S(x)| < x / 2 (nothing drawn for
// x <= 0).
float RandomSpread(float x)
{
    if (!(x > 0.0f))
        return 0.0f;
    // Two draws are made, the size first and the sign second. With r = 16384 and x = 2 the result
    // is 0.5 or -0.5.
    const float r = static_cast<float>(GameRand() & GAME_RAND_MAX);
    const float sign = (GameRand() & 1) ? -1.0f : 1.0f;
    return sign * r * x / 65536.0f;
}

vm::Float3 RandomSpread(const vm::Float3& base, const vm::Float3& spread)
{
    // Each axis gets its own draws, in the order x, y, z that the braces guarantee. A base of 10
    // with a spread of 4 lands between 8 and 12.
    return {base.x + RandomSpread(spread.x), base.y + RandomSpread(spread.y), base.z + RandomSpread(spread.z)};
}

// A colour channel or alpha truncated to a whole number in a byte.
uint32_t ToByte(float value)
{
    // Written as a negated test so that NaN also ends up as 0; converting NaN or a negative number
    // to an unsigned integer would be undefined.
    if (!(value > 0.0f))
        return 0;
    return value >= 255.0f ? 255u : static_cast<uint32_t>(value);
}

uint32_t PackRgb(const vm::Float3& colour)
{
    // ToByte gives at most 255, so no channel can spill into its neighbour. (255, 128, 0) packs to
    // 0xFF8000, with the top byte left at 0 for the alpha.
    return ToByte(colour.x) << 16 | ToByte(colour.y) << 8 | ToByte(colour.z);
}

// A key count as instances hold it: at most FX_KEYS.
uint32_t KeyCount(uint32_t count)
{
    // Readers index the key arrays with this count, so the limit keeps them inside FX_KEYS
    // entries.
    return count < static_cast<uint32_t>(FX_KEYS) ? count : static_cast<uint32_t>(FX_KEYS);
}

// The pair of keys around `a` (0 at spawn, 1 at the end) among `count` keys
// (at least 3) and the share between them, 0..1.
uint32_t KeyPair(const float* times, uint32_t count, float a, float* share)
{
    // The search stops at count - 2 at the latest, so the pair i and i + 1 stays inside the keys.
    // Times 0, 0.3, 1 with a = 0.65 give i = 1 and a share of 0.35 / 0.7 = 0.5.
    uint32_t i = 0;
    while (i + 2 < count && !(a < times[i + 1]))
        ++i;
    // Before the first key's time this is negative and past the last key's time above 1; the clamp
    // below then holds the colour or alpha at the end key.
    const float t = (a - times[i]) / (times[i + 1] - times[i]);
    *share = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;   // a zero span gives the earlier key
    return i;
}

// NaN fails the first comparison and becomes 0.
float Clamp01(float a) { return a > 0.0f ? (a < 1.0f ? a : 1.0f) : 0.0f; }

// The socket's point and orientation; a missing socket is logged and stands
// at the parent's position with the parent's orientation.
void ReadSocket(HOBJECT parent, const char* socket, vm::Float3* position, strOrientation* orientation)
{
    // Both outputs are filled on failure as well, so callers go on without checking for a missing
    // socket.
    if (GetObjectSocket(parent, socket, position, orientation))
        return;
    LogStr4("FX nie czyta socketa ", socket, " z mesha ", parent->szFileName);
    *position = parent->vPosition;
    CopyOrientation(orientation, &parent->Orientation);
}



// The right and up axes of an orientation whose forward axis runs along the
// direction, its up axis leaning to the world's up; straight up or down the
// right axis is the world's x. The axes SetOrientationDirection gives a new
// orientation, without its matrices: this runs for every moving particle.
void AxesAlong(const vm::Float3& direction, vm::Float3* right, vm::Float3* up)
{
    // Compared with a squared length: for a unit forward axis the side vector counts as zero when
    // its length is under 0.000001.
    constexpr float PARALLEL_LIMIT_SQ = 1e-12f;
    // An instance that hasn't moved and was given no direction has nothing to align to, so it gets
    // the world's x and y axes.
    if (Dot(direction, direction) == 0.0f) {
        *right = {1.0f, 0.0f, 0.0f};
        *up = {0.0f, 1.0f, 0.0f};
        return;
    }
    // The particle's direction is a unit vector already.
    const float lengthSq = Dot(direction, direction);
    // A direction that is already of unit length, within a small tolerance, skips the square root
    // and division of normalising.
    const vm::Float3 forward = std::fabs(lengthSq - 1.0f) < 1e-6f ? direction : Normalised(direction);
    vm::Float3 side{forward.z, 0.0f, -forward.x};   // (0, 1, 0) x forward
    // Near the vertical the side vector is too short to normalise. For forward (0, 1, 0) the first
    // cross product is (0, 0, -1) and the second (1, 0, 0), which is the world's x.
    if (Dot(side, side) < PARALLEL_LIMIT_SQ)
        side = Cross(Normalised(Cross(forward, {1.0f, 0.0f, 0.0f})), forward);
    *right = Normalised(side);
    *up = Cross(forward, *right);   // of unit length: forward and right are unit and square
}

// Motion of a "Move" instance: the acceleration phase, the position history
// and its axes, gravity and the step.
void MoveInstance(strFXInstance* fx, float dt)
{
    // The phase has two timers in sequence: m_fAccelAfter delays the start, then m_fAccelFor
    // limits how long the speed changes. A coefficient of 0 means there is no phase or it is over.
    if (fx->m_fAccelCoef != 0.0f) {
        fx->m_fAccelAfter -= dt;
        if (fx->m_fAccelAfter <= 0.0f) {
            // Held at 0 so that the next frame's subtraction passes the test again and the phase
            // goes on.
            fx->m_fAccelAfter = 0.0f;
            fx->m_fAccelFor -= dt;
            if (fx->m_fAccelFor > 0.0f) {
                const float speed = Length(fx->m_vVel);
                // A positive coefficient slows down and a negative one speeds up. Speed 10 with
                // coefficient 5 and dt 0.1 becomes 9.5.
                const float changed = speed - dt * fx->m_fAccelCoef;
                // Braking ends at a standstill; without this test a negative factor would reverse
                // the motion. A speed of 0 has no direction to scale, so a standing instance stays
                // still even with a negative coefficient.
                if (changed <= 0.0f)
                    fx->m_vVel = {0.0f, 0.0f, 0.0f};
                else if (speed > 0.0f)
                    fx->m_vVel = Scale(fx->m_vVel, changed / speed);
            } else {
                // Ends the phase for good, as the outer test then skips this block on later
                // frames.
                fx->m_fAccelCoef = 0.0f;
            }
        }
    }

    // The history shifts before the step is made, so entry 2 is the position at the start of this
    // frame and the direction is that of the previous frame's movement.
    fx->m_vHistory[0] = fx->m_vHistory[1];
    fx->m_vHistory[1] = fx->m_vHistory[2];
    fx->m_vHistory[2] = fx->m_vPos;
    const vm::Float3 step = Sub(fx->m_vHistory[2], fx->m_vHistory[1]);
    const float length = Length(step);
    // Without movement the last direction stays. This also covers the first frames, when the three
    // history entries are equal.
    if (length > 0.0f)
        fx->m_vDir = Scale(step, 1.0f / length);
    AxesAlong(fx->m_vDir, &fx->m_vRight, &fx->m_vUp);

    // Gravity goes into the velocity before the position is advanced. From rest, gravity 10 and dt
    // 0.1 give a velocity of -1 and a step of -0.1 in the same frame.
    fx->m_vVel.y -= fx->m_fGravity * dt;
    fx->m_vPos = Add(fx->m_vPos, Scale(fx->m_vVel, dt));
    fx->m_vWorldPos = fx->m_vPos;
}

// A spinning sprite faces along the view (or its parent) and turns about it.
void SpinInstance(strFXInstance* fx, float dt, const vm::Float3& camera)
{
    strOrientation spin;
    // The line from the camera to the sprite; it gives way to the parent's current forward axis
    // when the effect takes its rotation from a parent.
    vm::Float3 along = Sub(fx->m_vWorldPos, camera);
    if (fx->m_hParent && fx->m_bRotationFromParent)
        along = fx->m_hParent->Orientation.vForward;
    // The orientation is built anew on each call, so the turn so far survives only in
    // m_fSpinAngle.
    SetOrientationDirection(&along, &spin);
    fx->m_fSpinAngle += fx->m_bSpinLeft ? -fx->m_fSpinSpeed * dt : fx->m_fSpinSpeed * dt;
    // One full turn is taken off when the angle passes it, in either direction, which leaves the
    // picture unchanged and stops a long-lived effect's angle from growing without end.
    if (fx->m_fSpinAngle > FX_TWO_PI)
        fx->m_fSpinAngle -= FX_TWO_PI;
    if (fx->m_fSpinAngle < -FX_TWO_PI)
        fx->m_fSpinAngle += FX_TWO_PI;
    // The axis is a copy because the call changes the orientation it comes from.
    const vm::Float3 axis = spin.vForward;
    RotateOrientationAxis(&axis, &spin, fx->m_fSpinAngle);
    if (fx->m_dwType == FX_TYPE_MESH)
        SetObjectOrientation(fx->m_hObject, &spin);
    // Stored on the instance too, so on the next update the rotation axes and the facing term
    // start from the spun orientation.
    CopyOrientation(&fx->m_Orientation, &spin);
    fx->m_vDir = spin.vForward;
    fx->m_vRight = spin.vRight;
    fx->m_vUp = spin.vUp;
}

// A light sprite tests its sight ray to the camera every 0.29 to 0.79 s.
void UpdateLineOfSight(strFXInstance* fx, float dt, const vm::Float3& camera)
{
    fx->m_fVisTimer -= dt;
    if (fx->m_fVisTimer > 0.0f)
        return;
    // The random part keeps sprites spawned together from casting their rays in the same frames
    // for long. Between tests the last answer stands.
    fx->m_fVisTimer = FX_SIGHT_INTERVAL + RandomShare(FX_SIGHT_RANDOM);
    strIntersectResult result;
    const HOBJECT hit = IntersectSegmentTo(fx->m_vWorldPos, camera, RayFilterSolidNoPlayer, nullptr, &result);
    // The ray runs from the sprite to the camera and any hit the filter lets through counts as
    // blocked.
    fx->m_bLineOfSight = hit ? 0 : 1;
}

} // namespace

CFX::CFX()
{
    for (strFXInstance& instance : m_Instances)
        instance = strFXInstance{};
    // The definitions are cleared along with the instances, including the three scratch ones
    // below: one for spawns by name or definition and one for each kind of sub-effect.
    for (strFXDef& def : m_FXCache)
        ClearFxDefinition(&def);
    for (strFXSpriteBucket& bucket : m_Buckets) {
        bucket = strFXSpriteBucket{};
        bucket.m_dwPass = FX_PASS_NONE;
    }
    ClearFxDefinition(&m_ScratchDef);
    ClearFxDefinition(&m_ScratchAfter);
    ClearFxDefinition(&m_ScratchEvery);
}

CFX::~CFX() = default;

// A pointer into the table stays valid after its effect has ended, but the slot may hold another
// effect by then. Comparing the spawn number taken earlier tells the two apart; 0 never matches.
bool CFX::IsSameEffect(const strFXInstance* instance, uint32_t number)
{
    return instance && number != 0 && instance->m_bUsed && instance->m_dwNumber == number;
}

void CFX::RemoveEffect(strFXInstance* instance)
{
    // A slot that is already free is left alone, so removing the same instance twice does nothing
    // the second time.
    if (!instance || !instance->m_bUsed)
        return;
    if (instance->m_hObject)
        Engine.DeleteObject(instance->m_hObject);
    // The handles must be given back before the reset below, which would otherwise lose them. The
    // reset also frees the slot, though the free list learns of it only at its next rebuild.
    if (instance->m_hSound) {
        SoundMgr.StopSound(instance->m_hSound);
        SoundMgr.DeleteSound(instance->m_hSound);
    }
    *instance = strFXInstance{};
}

void CFX::RemoveAllEffects()
{
    for (strFXInstance& instance : m_Instances)
        RemoveEffect(&instance);
}

// Collects the lowest free slots, up to FX_FREE_LIST of them, and leaves the remaining entries at
// 0. Zero can mean "empty" because slot 0 is never listed.
void CFX::RebuildFreeList()
{
    uint32_t stored = 0;
    for (uint32_t& entry : m_dwFreeList)
        entry = 0;
    for (uint32_t slot = 1; slot < MAX_FX_INSTANCES && stored < FX_FREE_LIST; ++slot)
        if (!m_Instances[slot].m_bUsed)
            m_dwFreeList[stored++] = slot;
}

void CFX::Release()
{
    ReleaseSparkBuffers();
    // Goes through RemoveEffect for each slot, so engine objects and sounds still held by live
    // effects are given back too.
    RemoveAllEffects();
    ReleaseSpriteBuffers();
    ReleaseDistortionNormals();
}

// Null means an empty or unknown name. A spawn that was refused for another reason gives slot 0
// instead, which is not null.
strFXInstance* CFX::CreateEffect(const char* name, const vm::Float3* position)
{
    if (!name || !name[0])
        return nullptr;
    const strFXDef* def = FindDef(name);
    if (!def) {
        LogStr3("Effect ", name, " not found");
        return nullptr;
    }
    return CreateEffectFromDef(def, position, nullptr);
}

strFXInstance* CFX::CreateEffectFromDef(const strFXDef* def, const vm::Float3* offset,
                                        const strOrientation* orientation)
{
    if (!def)
        return nullptr;
    // The work is done on a copy, so the offset and orientation below don't alter a cached
    // definition. A caller may also fill m_ScratchDef itself and pass it, in which case it is
    // changed in place.
    if (def != &m_ScratchDef)
        m_ScratchDef = *def;
    // The offset is added to the definition's own position: (0, 2, 0) with an offset of (10, 0, 5)
    // gives (10, 2, 5). An orientation, by contrast, replaces the one in the definition.
    if (offset)
        m_ScratchDef.m_vPos = Add(m_ScratchDef.m_vPos, *offset);
    if (orientation)
        CopyOrientation(&m_ScratchDef.m_Orientation, orientation);
    return AddEffect(&m_ScratchDef, nullptr, nullptr, 0);
}

strFXInstance* CFX::AddEffect(const strFXDef* def, HOBJECT parent, const char* socket, uint8_t follow)
{
    if (!def)
        return nullptr;
    // Slot 0 is never given to an effect, since the searches start at 1. Its address stands for a
    // refused spawn, so callers that need to know must compare with it and not just test for null.
    strFXInstance* refused = &m_Instances[0];
    if (!g_Settings.UpdateFX)
        return refused;
    if (def->m_dwType == FX_TYPE_MESH && def->m_bApplyPhysics)
        return refused;
    if (def->m_dwType == FX_TYPE_SPRITE && !def->m_szFiles[0][0])
        return refused;

    // The slot: the free list, else the first free slot, else the recyclable
    // instance with the least life left.
    uint32_t slot = 0;
    // An entry is taken without checking m_bUsed. That holds because the search below runs only
    // when the list is empty, so no listed slot can have been filled by another route.
    for (uint32_t& entry : m_dwFreeList)
        if (entry) {
            slot = entry;
            entry = 0;
            ++m_dwFromFreeList;
            break;
        }
    if (!slot) {
        strFXInstance* candidate = nullptr;
        for (uint32_t s = 1; s < MAX_FX_INSTANCES; ++s) {
            strFXInstance& instance = m_Instances[s];
            if (!instance.m_bUsed) {
                slot = s;
                break;
            }
            // The strict comparison keeps the lowest slot when fractions are equal. Both the flag
            // and the fraction come from the candidate's last UpdateInstance.
            if (instance.m_bRecyclable && instance.m_fLifeFraction < FX_RECYCLE_BELOW &&
                (!candidate || instance.m_fLifeFraction < candidate->m_fLifeFraction))
                candidate = &instance;
        }
        if (!slot) {
            if (!candidate)
                return refused;
            // The candidate points into the table, so the difference is its slot index.
            slot = static_cast<uint32_t>(candidate - m_Instances);
            // Gives back the old effect's object and sound before the slot is overwritten.
            RemoveEffect(candidate);
        }
        ++m_dwFromSearch;
    }

    // The socket name may be the text of the instance being replaced.
    char socketName[FX_SOCKET_NAME] = {};
    if (socket)
        std::snprintf(socketName, sizeof(socketName), "%s", socket);

    ++m_dwSpawned;
    strFXInstance* fx = &m_Instances[slot];
    *fx = strFXInstance{};
    fx->m_dwSlot = slot;
    std::snprintf(fx->m_szName, sizeof(fx->m_szName), "%s", def->m_szName);
    fx->m_hParent = parent;
    std::memcpy(fx->m_szSocket, socketName, sizeof(socketName));
    fx->m_bFollow = follow;
    fx->m_bUsed = 1;
    // After 0xFFFFFFFF the counter wraps to 0 and moves straight on to 1.
    if (++m_dwNextNumber == 0)   // 0 is no spawn's number
        ++m_dwNextNumber;
    fx->m_dwNumber = m_dwNextNumber;
    fx->m_bMove = def->m_bMove;
    fx->m_bAdditive = def->m_bAdditive;
    fx->m_bMultiply = def->m_bMultiply;
    fx->m_bLightSprite = def->m_bLightSprite;
    fx->m_bUseRotation = def->m_bUseRotation;
    fx->m_bFlatRotation = def->m_bFlatRotation;
    fx->m_bAnimated = def->m_bAnimated;
    fx->m_bFacingLight = def->m_bFacingLight;
    fx->m_bFacingBack = def->m_bFacingBack;
    fx->m_bFire = def->m_bFire;
    fx->m_bSpinning = def->m_bSpinning;

    // Spin direction ("Spin_Left" wins over "Spin_Random") and the parent's
    // orientation.
    if (def->m_bSpinRandom)
        fx->m_bSpinLeft = static_cast<uint8_t>(GameRand() & 1);
    if (def->m_bSpinLeft)
        fx->m_bSpinLeft = 1;
    // The parent's orientation is kept as it is at the spawn; sub-effects started later use this
    // copy even if the parent has turned since.
    if (def->m_bRotationFromParent) {
        fx->m_bRotationFromParent = 1;
        if (parent) {
            CopyOrientation(&fx->m_ParentOrientation, &parent->Orientation);
            fx->m_bParentRotation = 1;
        }
    }

    fx->m_fGravity = def->m_fGravity;
    fx->m_fGrow = def->m_fGrow;
    fx->m_fDisappearDistance = def->m_fDisappearDistance;
    // A time of 2 with a random part of 1 lives from 2 to just under 3 seconds. A negative total
    // never runs out, as Update counts down only totals of 0 or more.
    fx->m_fLifeTotal = fx->m_fLife = def->m_fLifeTime + RandomShare(def->m_fLifeTimeRand);
    CopyOrientation(&fx->m_Orientation, &def->m_Orientation);
    // Definitions give degrees per second, while the instance turns in radians: 180 becomes about
    // 3.1416.
    if (def->m_bSpinning)
        fx->m_fSpinSpeed = (def->m_fSpinSpeed + RandomShare(def->m_fSpinSpeedRand)) * FX_DEG_TO_RAD;
    fx->m_fSpinAngle = RandomShare(FX_TWO_PI);
    fx->m_fAccelAfter = def->m_fAccelAfter;
    fx->m_fAccelCoef = def->m_fAccelCoef;
    fx->m_fAccelFor = def->m_fAccelFor;
    fx->m_dwFirstFrame = static_cast<uint32_t>(def->m_dwFirstFrame);
    fx->m_dwNumFrames = static_cast<uint32_t>(def->m_dwNumFrames);
    // At 25 frames per second a frame lasts 0.04 s, so 8 frames make a length of 0.32 s.
    fx->m_fFrameTime = def->m_fAnimFPS > FX_ANIM_FPS_MIN ? 1.0f / def->m_fAnimFPS : FX_ANIM_FRAME_NO_FPS;
    fx->m_fAnimLength = static_cast<float>(fx->m_dwNumFrames) * fx->m_fFrameTime;
    if (def->m_dwType == FX_TYPE_SPRITE && def->m_szDistortionNormal[0])
        fx->m_pDistortionNormal = GetDistortionNormal(def->m_szDistortionNormal);
    // Code-built definitions may count more keys than there are: instances
    // hold FX_KEYS at most.
    fx->m_dwColors = KeyCount(def->m_dwColors);
    fx->m_dwAlphas = KeyCount(def->m_dwAlphas);
    for (int32_t k = 0; k < FX_KEYS; ++k) {
        fx->m_vColor[k] = def->m_vColor[k];
        fx->m_fAlpha[k] = def->m_fAlpha[k];
        fx->m_fColorTime[k] = def->m_fColorTime[k];
        fx->m_fAlphaTime[k] = def->m_fAlphaTime[k];
    }

    fx->m_vPos = RandomSpread(def->m_vPos, def->m_vPosRand);
    // With the whole history at the start position, the first movement step has zero length and
    // the direction isn't taken from a stale point.
    for (vm::Float3& past : fx->m_vHistory)
        past = fx->m_vPos;
    fx->m_vStartPos = fx->m_vPos;
    fx->m_vScale = fx->m_vBaseScale = RandomSpread(def->m_vScale, def->m_vScaleRand);
    fx->m_vVel = RandomSpread(def->m_vVel, def->m_vVelRand);
    // Turned after the random spread is added, so the spread turns with the base velocity. A
    // moving effect with a parent has it turned once more below, by the parent's orientation.
    if (def->m_bUseRotation)
        fx->m_vVel = Turn(fx->m_vVel, fx->m_Orientation);
    fx->m_dwType = def->m_dwType;

    // A fixed effect on a socket treats its own position as an offset in the socket's frame: (0,
    // 1, 0) is one unit along the socket's up axis, wherever that points. The effect then takes
    // over the socket's orientation.
    if (!def->m_bMove && parent && socketName[0]) {
        vm::Float3 point{};
        strOrientation socketOrientation;
        CopyOrientation(&socketOrientation, &fx->m_Orientation);
        ReadSocket(parent, socketName, &point, &socketOrientation);
        if (!IsZero(fx->m_vPos))
            point = Add(point, Turn(fx->m_vPos, socketOrientation));
        fx->m_vPos = fx->m_vWorldPos = point;
        CopyOrientation(&fx->m_Orientation, &socketOrientation);
    } else if (def->m_bMove && parent) {
        // A moving effect uses the parent only as a launcher: the velocity is turned into the
        // parent's frame, and a socket that is found replaces the start position.
        fx->m_vVel = Turn(fx->m_vVel, parent->Orientation);
        if (socketName[0]) {
            vm::Float3 point = fx->m_vPos;
            if (GetObjectSocket(parent, socketName, &point, nullptr))
                fx->m_vPos = fx->m_vWorldPos = point;
            else
                LogStr4("FX nie czyta socketa ", socketName, " z mesha ", parent->szFileName);
        }
    }

    for (int32_t k = 0; k < FX_SUBEFFECTS; ++k) {
        // A sub-effect slot with neither a name nor a linked definition is left blank.
        if (!def->m_szAfter[k][0] && !def->m_pAfter[k] && !def->m_szEvery[k][0] && !def->m_pEvery[k])
            continue;
        // A delay of 1 with a random part of 0.5 fires between 1 and 1.5 seconds of time in view.
        fx->m_fAfter[k] = def->m_fAfter[k] + RandomShare(def->m_fAfterRand[k]);
        fx->m_pAfter[k] = def->m_pAfter[k];
        fx->m_fEvery[k] = def->m_fEvery[k];
        if (fx->m_fEvery[k] < FX_EVERY_MIN && def->m_pEvery[k])
            fx->m_fEvery[k] = FX_EVERY_MIN;
        fx->m_fEveryRand[k] = def->m_fEveryRand[k];
        // Starting below zero stretches the first interval: 0.5 with a random part of 0.2 fires
        // after 0.5 to 0.7 seconds.
        fx->m_fEveryTimer[k] = -RandomShare(fx->m_fEveryRand[k]);
        fx->m_pEvery[k] = def->m_pEvery[k];
    }
    // Limited because UpdateInstance indexes the sub-effect arrays up to these counts.
    fx->m_dwAfter = def->m_dwAfter < static_cast<uint32_t>(FX_SUBEFFECTS) ? def->m_dwAfter : FX_SUBEFFECTS;
    fx->m_dwEvery = def->m_dwEvery < static_cast<uint32_t>(FX_SUBEFFECTS) ? def->m_dwEvery : FX_SUBEFFECTS;

    // Full alpha in the top byte with the first colour key below it.
    fx->m_dwColor = 0xFF000000u | PackRgb(def->m_vColor[0]);
    fx->m_vWorldPos = fx->m_vPos;

    const uint32_t files = def->m_dwFiles < static_cast<uint32_t>(FX_FILES) ? def->m_dwFiles : FX_FILES;
    const auto pickFile = [&]() -> const char* {
        // With several files one is picked at random; with one or none the first name is used and
        // nothing is drawn from the generator.
        return def->m_szFiles[files > 1 ? static_cast<uint32_t>(GameRand()) % files : 0];
    };
    if (def->m_dwType == FX_TYPE_SPRITE || def->m_dwType == FX_TYPE_BLOODDROP) {
        // Remembered so that the exit text is extended only if this texture request started the
        // quit, not when the game was already closing.
        const bool quitting = Engine.m_bQuit != 0;
        fx->m_Texture = Renderer.GetTexture(pickFile(), false);
        if (!quitting && Engine.m_bQuit && Engine.m_bExitText)
            NameEffectInExitText(def, FindDef(def->m_szName) != nullptr);
        fx->m_dwTexFlags = def->m_dwTexFlags | (def->m_bLightSprite ? FX_TEX_LIGHT : 0u) |
                           (def->m_bUseRotation || def->m_bSpinning ? FX_TEX_ROTATED : 0u);
        fx->m_dwBlend = (def->m_bAdditive ? FX_BLEND_ADDITIVE : 0u) | (def->m_bMultiply ? FX_BLEND_MULTIPLY : 0u) |
                        def->m_dwBlendFlags;
    } else if (def->m_dwType == FX_TYPE_MESH) {
        const char* file = pickFile();
        if (!file[0]) {
            LogStr2(def->m_szName, " tworzy mesha bez nazwy!");
            return fx;
        }
        strObjectParams params;
        params.ObjectType = OBJECT_MESH;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", file);
        // The position already includes the random spread and any socket.
        params.vPosition = fx->m_vPos;
        params.iFlags = static_cast<int32_t>(FX_MESH_FLAGS | def->m_dwTexFlags);
        params.iFlags2 = static_cast<int32_t>(FX_MESH_FLAGS2 | def->m_dwBlendFlags);
        if (def->m_bUseRotation)
            CopyOrientation(&params.Orientation, &fx->m_Orientation);
        fx->m_hObject = Engine.AddObject(&params);
        if (fx->m_hObject) {
            fx->m_hObject->bFxOwned = 1;
            fx->m_hObject->vScale = fx->m_vScale;
            // The scale was written straight into the object, so its matrix has to be rebuilt to
            // show it.
            UpdateObjectMatrix(fx->m_hObject);
        }
    }
    return fx;
}

void CFX::Update()
{
    // While updates are held back, lives and timers stand still and the free list isn't rebuilt;
    // spawns in that time use up what is listed and then search.
    if (!g_Settings.UpdateFX || Menu.m_bOn || g_bPendingConnect)
        return;
    m_fFrameTime = Engine.m_FrameTime;
    m_bSparks = 0;
    m_dwDrawn = 0;
    m_dwRecyclable = 0;
    for (strFXSpriteBucket& bucket : m_Buckets)
        bucket.m_dwCollected = 0;

    // Sub-effects spawned into a higher slot still get their first update in this pass; those in a
    // lower slot wait for the next one.
    for (uint32_t slot = 1; slot < MAX_FX_INSTANCES; ++slot) {
        strFXInstance* fx = &m_Instances[slot];
        if (!fx->m_bUsed)
            continue;
        // Taken before the update because the slot may be empty or hold another effect afterwards.
        const uint32_t number = fx->m_dwNumber;
        UpdateInstance(fx);
        // Ended, or its slot taken over by one of its own sub-effects.
        if (!IsSameEffect(fx, number))
            continue;
        if (fx->m_fLifeTotal >= 0.0f) {
            fx->m_fLife -= m_fFrameTime;
            // The frame count rises only after this test, so even an effect with a life of 0 gets
            // through three updates and ends in its fourth at the earliest.
            if (fx->m_fLife <= 0.0f && fx->m_dwFrames > 2) {
                RemoveEffect(fx);
                continue;
            }
        }
        ++fx->m_dwFrames;
        ++m_dwDrawn;
        if (fx->m_bRecyclable)
            ++m_dwRecyclable;
    }

    if (m_bSparks)
        FillSparkBuffer();
    else
        m_dwSparks = 0;
    // Done after the loop, so slots freed in this pass are on offer for the spawns that follow.
    RebuildFreeList();
    m_dwSpawned = 0;
    m_dwFromFreeList = 0;
    m_dwFromSearch = 0;
}

void CFX::UpdateInstance(strFXInstance* fx)
{
    const float dt = m_fFrameTime;
    const vm::Float3 camera = g_Camera.vPosition;
    const float farZ = GetFarZ();

    if (fx->m_dwType == FX_TYPE_SPARK)
        m_bSparks = 1;
    // A parent that is no longer active is dropped for good; from here on the instance is treated
    // as one without a parent.
    if (fx->m_hParent && !fx->m_hParent->bActive)
        fx->m_hParent = nullptr;
    // These axes are only a starting point: MoveInstance and then SpinInstance overwrite them
    // further down, and the last one to run decides.
    if (fx->m_bUseRotation) {
        fx->m_vDir = fx->m_Orientation.vForward;
        fx->m_vRight = fx->m_Orientation.vRight;
        fx->m_vUp = fx->m_Orientation.vUp;
    }
    if (fx->m_bFacingLight) {
        const vm::Float3 toCamera = Sub(camera, fx->m_vWorldPos);
        const float distance = Length(toCamera);
        const vm::Float3 d = distance > 0.0f ? Scale(toCamera, 1.0f / distance) : toCamera;
        float f = Dot(fx->m_Orientation.vForward, d);
        if (fx->m_bFacingBack)
            f = -f;
        // Facing the camera gives 1, edge-on gives 0.3 to the power 0.35, about 0.66, and facing
        // away gives 0 after the clamp. The clamp is needed because a negative base has no real
        // value for this power.
        f = f * FX_FACING_SCALE + FX_FACING_BASE;
        fx->m_fFacing = std::pow(f > 0.0f ? f : 0.0f, FX_FACING_POWER);
    }

    fx->m_fCamDist = Length(Sub(fx->m_vWorldPos, camera));
    fx->m_fCullDist = farZ;
    // The nearer of the two limits counts. A disappear distance of 1 or less is taken as not set.
    if (fx->m_fDisappearDistance > 1.0f && fx->m_fDisappearDistance < farZ)
        fx->m_fCullDist = fx->m_fDisappearDistance;

    // A total life of 0 ("Life_Time" 0) has no share left: fraction 0, not
    // the division's non-finite value.
    fx->m_fLifeFraction = fx->m_fLifeTotal != 0.0f ? fx->m_fLife / fx->m_fLifeTotal : 0.0f;
    // A one-time sub-effect still waiting protects its instance, which would otherwise be recycled
    // before firing it. Endless effects are never recyclable either, as their total life is
    // negative.
    bool afterPending = false;
    for (uint32_t k = 0; k < fx->m_dwAfter; ++k)
        afterPending = afterPending || fx->m_pAfter[k];
    fx->m_bRecyclable = fx->m_fLifeTotal > 0.0f && !afterPending;
    // Out of range, recyclable effects end early; the others stay and go on being updated.
    if (fx->m_fCamDist > fx->m_fCullDist && fx->m_bRecyclable) {
        RemoveEffect(fx);
        return;
    }

    // The loop is tied to distance: it is dropped beyond 1200 and started again when the camera
    // comes back. If a start gives no handle, the next update tries again.
    if (fx->m_bFire) {
        if (fx->m_fCamDist > FX_FIRE_DISTANCE) {
            if (fx->m_hSound) {
                SoundMgr.StopSound(fx->m_hSound);
                SoundMgr.DeleteSound(fx->m_hSound);
                fx->m_hSound = nullptr;
            }
        } else if (!fx->m_hSound) {
            fx->m_hSound = SoundMgr.StartSound3D(&fx->m_vWorldPos, FX_FIRE_SOUND, FX_FIRE_RANGE, 1, 0);
        }
    }

    if (fx->m_hParent && !fx->m_bMove && fx->m_bFollow) {
        vm::Float3 point = fx->m_hParent->vPosition;
        // The socket also writes its orientation into the instance, so the effect turns with the
        // parent's animation as well as moving with it.
        if (fx->m_szSocket[0])
            ReadSocket(fx->m_hParent, fx->m_szSocket, &point, &fx->m_Orientation);
        if (fx->m_dwType == FX_TYPE_MESH)
            SetObjectPosition(&point, fx->m_hObject, false);
        else
            fx->m_vWorldPos = point;
    }

    if ((fx->m_bTraceDrop && TraceParticleDrop(fx)) || (fx->m_bAddsDung && ParticleAddsDung(fx))) {
        RemoveEffect(fx);
        return;
    }

    if (fx->m_bMove)
        MoveInstance(fx, dt);
    // Must follow MoveInstance, whose axes along the path would otherwise replace the spun ones.
    if (fx->m_bSpinning)
        SpinInstance(fx, dt, camera);
    if (fx->m_bLightSprite)
        UpdateLineOfSight(fx, dt, camera);
    if (fx->m_bMove) {
        if (fx->m_dwType == FX_TYPE_MESH)
            SetObjectPosition(&fx->m_vPos, fx->m_hObject, false);
        else
            fx->m_vWorldPos = fx->m_vPos;
    }
    if (fx->m_fGrow != 0.0f) {
        // The factor applies to the current size, so growth compounds. Scale 2 with a grow rate of
        // 0.5 and dt 0.1 becomes 2.1, then 2.205.
        const float grow = 1.0f + dt * fx->m_fGrow;
        fx->m_vScale = Scale(fx->m_vScale, grow);
        if (fx->m_dwType == FX_TYPE_MESH)
            SetObjectScale(&fx->m_vScale, fx->m_hObject);
        fx->m_vBaseScale = fx->m_vScale;
    }

    bool inView;
    // This decides only about sub-effects, as the instance's own update is done by now. While out
    // of view the timers below stand still.
    if (!fx->m_hParent)
        inView = (fx->m_fDisappearDistance <= 1.0f || fx->m_fCamDist <= fx->m_fDisappearDistance) &&
                 fx->m_fCamDist <= farZ;
    else
        inView = fx->m_hParent->fCameraDistance <= farZ &&
                 (fx->m_hParent->fCameraDistance <= FX_PARENT_NEAR || fx->m_hParent->bInFront);
    if (!inView)
        return;
    // A sub-effect: the linked definition copied into the scratch of its kind,
    // placed from this instance and spawned with its parent.
    const auto spawnSubEffect = [this, fx](const strFXDef* sub, bool every) {
        strFXDef& scratch = every ? m_ScratchEvery : m_ScratchAfter;
        scratch = *sub;
        const HOBJECT parent = fx->m_hParent;
        if (parent && scratch.m_bMove && !IsZero(scratch.m_vPos))
            scratch.m_vPos = Turn(scratch.m_vPos, parent->Orientation);
        // A moving sub-effect needs a world position here. A fixed one with a parent keeps its
        // bare offset, which AddEffect adds to the socket point.
        if (scratch.m_bMove || !parent)
            scratch.m_vPos = Add(scratch.m_vPos, fx->m_vWorldPos);
        CopyOrientation(&scratch.m_Orientation, &fx->m_Orientation);
        if (fx->m_bParentRotation && scratch.m_bRotationFromParent && scratch.m_bMove) {
            scratch.m_vVel = Turn(scratch.m_vVel, fx->m_ParentOrientation);
            scratch.m_vVelRand = Turn(scratch.m_vVelRand, fx->m_ParentOrientation);
        }

        // The spawn may take this instance's own slot: what it passes on is kept
        // aside first.
        const uint8_t parentRotation = fx->m_bParentRotation;
        strOrientation orientation, parentOrientation;
        CopyOrientation(&orientation, &fx->m_Orientation);
        CopyOrientation(&parentOrientation, &fx->m_ParentOrientation);
        strFXInstance* spawned =
            AddEffect(&scratch, parent, parent ? fx->m_szSocket : nullptr, parent ? fx->m_bFollow : 0);
        // Slot 0 answers refused spawns and must not be written to; effects that don't take a
        // parent's rotation need nothing more.
        if (!spawned || spawned == &m_Instances[0] || !spawned->m_bRotationFromParent)
            return;
        // A repeated sub-effect gets both this instance's orientation and the stored parent
        // orientation, while a one-time one gets only the latter. That hands the original parent's
        // rotation down a chain of effects.
        if (every && parentRotation) {
            CopyOrientation(&spawned->m_Orientation, &orientation);
            CopyOrientation(&spawned->m_ParentOrientation, &parentOrientation);
            spawned->m_bParentRotation = 1;
        } else if (!every && spawned->m_bParentRotation) {
            CopyOrientation(&spawned->m_ParentOrientation, &parentOrientation);
        }
    };
    const uint32_t number = fx->m_dwNumber;
    // The number is checked before each step because a spawn may have recycled this very slot, and
    // fx would then point at a different effect.
    for (uint32_t k = 0; k < fx->m_dwEvery && IsSameEffect(fx, number); ++k) {
        if (!fx->m_pEvery[k])
            continue;
        fx->m_fEveryTimer[k] += dt;
        // At most one spawn per update: the timer restarts from zero or below and the overshoot is
        // dropped, so a long frame doesn't cause a burst.
        if (fx->m_fEveryTimer[k] >= fx->m_fEvery[k]) {
            // Reset before the spawn, since afterwards the slot may belong to another effect.
            fx->m_fEveryTimer[k] = -RandomShare(fx->m_fEveryRand[k]);
            spawnSubEffect(fx->m_pEvery[k], true);
        }
    }
    for (uint32_t k = 0; k < fx->m_dwAfter && IsSameEffect(fx, number); ++k) {
        if (!fx->m_pAfter[k])
            continue;
        fx->m_fAfter[k] -= dt;
        if (fx->m_fAfter[k] <= 0.0f) {
            // The pointer is read out and cleared before the spawn for the same reason. Once no
            // pointers are left, the next update can mark the instance recyclable.
            const strFXDef* sub = fx->m_pAfter[k];
            fx->m_pAfter[k] = nullptr;   // fires once
            spawnSubEffect(sub, false);
        }
    }
}

uint32_t CFX::ColorAtLife(const strFXInstance* fx) const
{
    const uint32_t count = KeyCount(fx->m_dwColors);
    // The age, 0 at spawn and 1 at the end. An endless effect stays at 0, as its life and its
    // negative total remain equal, and so keeps its first key; a total of 0 gives 1.
    const float a = 1.0f - fx->m_fLifeFraction;
    uint32_t first = 0;
    float share = 0.0f;
    vm::Float3 from = fx->m_vColor[0];
    vm::Float3 to = from;
    // Two keys run evenly over the whole life and ignore the stored key times; those matter from
    // three keys on.
    if (count == 2) {
        to = fx->m_vColor[1];
        share = Clamp01(a);
    } else if (count > 2) {
        first = KeyPair(fx->m_fColorTime, count, a, &share);
        from = fx->m_vColor[first];
        to = fx->m_vColor[first + 1];
    }
    // The facing term scales colours with one or two keys; with three or more the keys are used as
    // they are.
    if (count <= 2 && fx->m_bFacingLight) {
        from = Scale(from, fx->m_fFacing);
        to = Scale(to, fx->m_fFacing);
    }
    if (count <= 1)
        return PackRgb(from);
    // Both ends are cut to whole bytes before mixing, so the blend starts and ends on exactly the
    // packed colours.
    const uint32_t a8 = PackRgb(from), b8 = PackRgb(to);
    uint32_t rgb = 0;
    // Goes through red, green and blue in turn. From 100 to 200 with a share of 0.25 a channel
    // becomes 125.
    for (int shift = 16; shift >= 0; shift -= 8) {
        const float c0 = static_cast<float>((a8 >> shift) & 0xFF);
        const float c1 = static_cast<float>((b8 >> shift) & 0xFF);
        rgb |= ToByte(c0 + (c1 - c0) * share) << shift;
    }
    return rgb;
}

uint32_t CFX::AlphaAtLife(const strFXInstance* fx) const
{
    const uint32_t count = KeyCount(fx->m_dwAlphas);
    const float a = 1.0f - fx->m_fLifeFraction;
    if (count <= 1)
        return ToByte(fx->m_fAlpha[0]);
    // Mixed as floats and truncated once at the end: from 255 to 0 at half life gives 127.5,
    // stored as 127.
    if (count == 2)
        return ToByte(fx->m_fAlpha[0] + (fx->m_fAlpha[1] - fx->m_fAlpha[0]) * Clamp01(a));
    float share = 0.0f;
    // KeyPair needs at least three keys, which the two returns above ensure.
    const uint32_t i = KeyPair(fx->m_fAlphaTime, count, a, &share);
    return ToByte(fx->m_fAlpha[i] + (fx->m_fAlpha[i + 1] - fx->m_fAlpha[i]) * share);
}
