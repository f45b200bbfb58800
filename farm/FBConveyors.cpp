// The fruit factories' conveyor belts: ten crates per belt, placed evenly
// from the start marker to the stop marker, running the belt's length in
// about 33 s and jumping back to the start; all but frozen-fruit crates turn
// as they go. Crates are moved only while the camera is within 80 of an end
// of their belt; farther away they are hidden once and left alone.
#include "farm/FBMgr.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "render/frame/Camera.h"

#include <cmath>

namespace {

constexpr uint32_t CRATE_FLAGS = 0x81;         // drawable, left out of the ray tests
constexpr float CRATE_STEP = 0.1f;             // the crates' spacing along the belt at the start
constexpr float BELT_SPEED = 0.03f;            // belt lengths a second
constexpr float SPIN_SPEED = 0.65f;            // radians a second
constexpr float FULL_TURN = 6.2831855f;
constexpr float SHOWN_RANGE = 80.0f;           // 3D, from either end of the belt

constexpr const char* CRATE_FILES[FB_PRODUCTS] = {
    "prefabs\\world\\objects\\fruit_conv_frozen_nocenter.x",
    "prefabs\\world\\objects\\fruit_conv_canned_nocenter.x",
    "prefabs\\world\\objects\\fruit_conv_syrup_nocenter.x",
    "prefabs\\world\\objects\\fruit_conv_jam_nocenter.x",
};

vm::Float3 AlongBelt(const strFBConveyor& belt, float progress)
{
    return vm::Float3{belt.vStart.x + (belt.vStop.x - belt.vStart.x) * progress,
                      belt.vStart.y + (belt.vStop.y - belt.vStart.y) * progress,
                      belt.vStart.z + (belt.vStop.z - belt.vStart.z) * progress};
}

} // namespace

void FBMgr::CreateConveyor(const char* startName, const char* stopName, int32_t product)
{
    strFBConveyor* belt = nullptr;
    for (strFBConveyor& entry : m_Conveyors)
        if (!entry.bInUse) {
            belt = &entry;
            break;
        }
    if (!belt) {
        LogLine("MAX_FB_TASMOCIAG EXCEEDED!");
        return;
    }
    const HOBJECT start = Engine.FindObjectByName(startName, false, false);
    if (!start) {
        LogStr2("Tasmociag - cannot find mesh ", startName);
        return;
    }
    const HOBJECT stop = Engine.FindObjectByName(stopName, false, false);
    if (!stop) {
        LogStr2("Tasmociag - cannot find mesh ", stopName);
        return;
    }
    belt->vStart = start->vPosition;
    belt->vStop = stop->vPosition;
    belt->product = product;
    const char* file = product >= 0 && product < FB_PRODUCTS ? CRATE_FILES[product] : CRATE_FILES[FB_PRODUCT_FROZEN];
    for (int i = 0; i < FB_CRATES; ++i) {
        belt->fProgress[i] = static_cast<float>(i) * CRATE_STEP;
        belt->fSpin[i] = product == FB_PRODUCT_FROZEN
                             ? 0.0f
                             : static_cast<float>(GameRand() & 0x7FFF) * (1.0f / 32768.0f) * FULL_TURN;
        const vm::Float3 at = AlongBelt(*belt, belt->fProgress[i]);
        const HOBJECT crate = Engine.AddObjectFromFile(OBJECT_MESH, file, CRATE_FLAGS, 0, &at, nullptr, nullptr);
        belt->hCrates[i] = crate;
        if (crate) {
            const vm::Float3 one{1.0f, 1.0f, 1.0f};
            SetObjectScale(&one, crate);
            UpdateObjectMatrix(crate);
        }
    }
    belt->bInUse = 1;
}

void FBMgr::DeleteConveyors()
{
    for (strFBConveyor& belt : m_Conveyors) {
        if (!belt.bInUse)
            continue;
        belt.bInUse = 0;
        for (HOBJECT& crate : belt.hCrates) {
            if (crate)
                Engine.DeleteObject(crate);
            crate = nullptr;
        }
    }
}

void FBMgr::AnimateConveyors()
{
    const vm::Float3 camera = g_Camera.vPosition;
    const float dt = Engine.m_FrameTime;
    for (strFBConveyor& belt : m_Conveyors) {
        if (!belt.bInUse)
            continue;
        if (Distance(camera, belt.vStart) > SHOWN_RANGE && Distance(camera, belt.vStop) > SHOWN_RANGE) {
            for (HOBJECT crate : belt.hCrates)
                if (crate && (crate->dwFlags & OBJFLAG_DRAWABLE))
                    SetObjectFlags(0, crate, OBJFLAG_DRAWABLE);
            continue;
        }
        for (int i = 0; i < FB_CRATES; ++i) {
            const HOBJECT crate = belt.hCrates[i];
            if (!crate)
                continue;
            if (!(crate->dwFlags & OBJFLAG_DRAWABLE))
                SetObjectFlags(OBJFLAG_DRAWABLE, crate, OBJFLAG_DRAWABLE);
            float& progress = belt.fProgress[i];
            progress += BELT_SPEED * dt;
            if (progress > 1.0f)
                progress -= 1.0f;
            float& spin = belt.fSpin[i];
            if (belt.product != FB_PRODUCT_FROZEN) {
                spin += SPIN_SPEED * dt;
                if (spin > FULL_TURN)
                    spin -= FULL_TURN;
            }
            const vm::Float3 at = AlongBelt(belt, progress);
            strOrientation turn;
            SetOrientationEuler(&turn, spin, 0.0f, 0.0f);
            Engine.SetObjectTransform(crate, &at, &turn, false, false);
        }
    }
}
