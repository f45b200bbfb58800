// The repeated-object manager's engine objects: making one for an instance,
// the always-made buildings, the world entry, streaming around the camera and
// the console dump.
#include "world/ObjectMgr.h"

#include "core/app/App.h"
#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/base/TextCase.h"
#include "core/engine/Debug.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "render/Renderer.h"
#include "render/frame/Camera.h"
#include "ui/Menu.h"
#include "world/MainGame.h"

#include <cmath>
#include <cstdio>

namespace {

// Moves instances between two states, with and without an engine object, and hObject tells which
// one holds. CreateInstanceObject does the making for the kept buildings, for the first object of
// each billboard kind at world entry, and for Update, which also deletes objects beyond their
// kind's limit. When a billboard kind's instance changes state, Update sets m_bRebuildVB so that
// the far billboards are written again. The definitions must be loaded before any of this runs.
constexpr uint32_t OM_OBJECT_DRAWABLE = 0x1;
constexpr uint32_t OM_OBJECT_BODY = 0x4;
constexpr uint32_t OM_OBJECT_BOX_BODY = 0x8;
constexpr int UPDATE_TIMER = 113;
constexpr int CREATE_TIMER = 114;
constexpr double UPDATE_LOG_SECONDS = 0.01;
constexpr float RADIANS_TO_DEGREES = 180.0f / 3.14159265358979f;
constexpr uint8_t SECTOR_SHOWN = 255;

// The kind's distance limit by the repeated-objects and view-distance levels.
float DistanceLimit(float visibleDistance)
{
    // A distance of 100 at repeated-objects level 0 becomes 125, and 200 when the view-distance
    // level is 2. At level 2 alone it is 75. Other levels leave it unchanged.
    float b = visibleDistance;
    switch (g_Settings.RepeatedObjectsLevel) {
    case 0: b *= 1.25f; break;
    case 1: b *= 1.1f; break;
    case 2: b *= 0.75f; break;
    default: break;
    }
    if (g_Settings.ViewDistanceLevel == 2)
        b *= 1.6f;
    return b;
}

} // namespace

// Does nothing when the instance already has an object, so repeated calls do not make a second
// one. On failure hObject stays null, which is what callers test.
void ObjectMgr::CreateInstanceObject(strObjectInstance* instance, ObjectDef* definition, int index)
{
    if (!instance || instance->hObject || !definition)
        return;
    // The change is stored in the instance and so lasts beyond this object: flags 0x9 become 0x5.
    if (definition->bFlag) {
        instance->dwFlags |= OM_OBJECT_BODY;
        instance->dwFlags &= ~OM_OBJECT_BOX_BODY;
    }
    m_bCreating = 1;
    strObjectParams params;
    ResetObjectParams(&params);
    params.ObjectType = OBJECT_MESH;
    params.vPosition = instance->vPosition;
    InitOrientation(&params.Orientation);
    SetOrientationLookTo(&instance->vForward, &instance->vUp, &params.Orientation);
    UpdateOrientation(&params.Orientation);
    params.vScale = vm::Float3{1.0f, 1.0f, 1.0f};
    // The drawable bit is added for the engine call only; the instance keeps its own flags, which
    // decide about bVisible further down.
    params.iFlags = static_cast<int32_t>(instance->dwFlags | OM_OBJECT_DRAWABLE);
    params.iFlags2 = static_cast<int32_t>(instance->dwFlags2);
    std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", definition->szName);

    HOBJECT object = Engine.AddObject(&params);
    if (object) {
        instance->hObject = object;
        instance->vScale = vm::Float3{1.0f, 1.0f, 1.0f};
        SetObjectScale(&instance->vScale, object);
        SetObjectPosition(&instance->vPosition, object, false);
        object->bWorldFile = 1;
        object->bAlwaysVisible = 1;
        // The object points back into the definition's array, so that array must not be freed or
        // moved while the object lives. Clear deletes the objects first for this reason.
        object->pRepeatedInstance = instance;
        object->bVegetation = instance->bTree;
        // The engine keeps at most 31 characters of the name.
        std::snprintf(object->szName, sizeof(object->szName), "%.*s", static_cast<int>(sizeof(object->szName) - 1),
                      instance->szName);
        float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
        GetOrientationAngle(&object->Orientation, &a1, &a2, &a3);
        const float degrees = a1 * RADIANS_TO_DEGREES;
        object->vRotationAngles = vm::Float3{degrees, degrees, degrees};
        // The box sizes and centres the kind's billboards in WriteBillboard. It stays after the
        // object is deleted. An index outside the table only skips this step.
        if (index >= 0 && index < MAX_OBJECTMGR_DEFS) {
            m_BoxMin[index] = object->vMeshMin;
            m_BoxMax[index] = object->vMeshMax;
        }
        if (instance->dwFlags & OM_OBJECT_DRAWABLE)
            object->bVisible = 1;
    } else {
        LogLine("NIE ma object");
    }
    m_bCreating = 0;
}

// Handles every definition whose name contains the path, not just the first. Instances that
// already have an object are not made again.
void ObjectMgr::InstantiateBuilding(const char* path)
{
    for (int d = 0; d < m_iNumDefs; ++d) {
        ObjectDef& def = m_Defs[d];
        if (!ContainsNoCase(def.szName, path))
            continue;
        for (uint32_t i = 0; i < def.dwCount; ++i) {
            strObjectInstance& inst = def.pInstances[i];
            if (inst.hObject)
                continue;
            CreateInstanceObject(&inst, &def, d);
            if (inst.hObject) {
                // The object's position is copied back so that Update measures from where it
                // really stands; bKeep then stops Update from deleting it.
                inst.vPosition = inst.hObject->vPosition;
                inst.hObject->bKeep = 1;
            }
        }
        // Marks every active mesh slot with the same file name, including objects that did not
        // come from this table.
        for (int32_t slot = FIRST_MESH; slot < END_MESHES; ++slot) {
            strObject& object = Engine.m_hObjects[slot];
            if (object.bActive && StrCmpNoCase(object.szFileName, def.szName) == 0)
                object.bKeep = 1;
        }
    }
}

// Clears the rebuild request left by loading and starts with no billboards; the state changes in
// Update ask for the first write.
void ObjectMgr::OnEnterWorld()
{
    m_bRebuildVB = 0;
    m_bCreating = 0;
    CreateBuffers();
    m_AtlasTexture = Renderer.GetTexture("multiple_objects.dds", true);
    ClearCounters();
    // A height this far down makes the distance to the camera exceed the 10-unit threshold, so
    // standing still does not hold back the first pass.
    m_vLastUpdatePos.y = OBJECTMGR_FORCE_UPDATE_Y;
    // The first object of each billboard kind gives the kind its box.
    for (int d = 0; d < m_iNumDefs; ++d) {
        ObjectDef& def = m_Defs[d];
        // The instance may be far from the camera. Its object is not marked bKeep here, so Update
        // can delete it again, while the box it supplied remains.
        if (def.bBillboard && def.dwCount > 0 && !def.pInstances[0].hObject)
            CreateInstanceObject(&def.pInstances[0], &def, d);
    }
}

// A pass needs both a camera move of at least 10 units and a timer that has run out. It then
// visits every instance of every definition.
void ObjectMgr::Update()
{
    // Each early frame resets both conditions, so the first frame allowed to stream can make its
    // pass at once.
    if (MainGame.m_StartupFrames < OBJECTMGR_START_FRAME) {
        m_vLastUpdatePos.y = OBJECTMGR_FORCE_UPDATE_Y;
        m_fUpdateTimer = -1.0f;
        return;
    }
    if (Menu.m_bOn || g_bPendingConnect || !g_Settings.UpdateOM)
        return;
    // The timer also runs while the camera stands still, but not while the menu is on or the
    // checks above return.
    m_fUpdateTimer -= Engine.m_FrameTime;
    const vm::Float3 camera = g_Camera.vPosition;
    if (vm::Distance(camera, m_vLastUpdatePos) < OBJECTMGR_UPDATE_MOVE || m_fUpdateTimer > 0.0f)
        return;
    m_vLastUpdatePos = camera;
    // The mask leaves 0 to 32,767, which gives a wait from 0.4 to just under 0.8; a value of
    // 16,384 gives 0.6.
    m_fUpdateTimer = 0.4f + 0.4f * static_cast<float>(GameRand() & 0x7fff) / 32768.0f;
    EDebug::StartTimer(UPDATE_TIMER);

    for (int d = 0; d < m_iNumDefs; ++d) {
        ObjectDef& def = m_Defs[d];
        const float limit = DistanceLimit(def.fVisibleDistance);
        for (uint32_t i = 0; i < def.dwCount; ++i) {
            strObjectInstance& inst = def.pInstances[i];
            const float distance = vm::Distance(inst.vPosition, camera);
            HOBJECT object = inst.hObject;
            // Making and deleting share one limit. An instance near it can change state from pass
            // to pass, at the pace set by the timer and the camera move.
            if (distance < limit) {
                if (!object) {
                    EDebug::StartTimer(CREATE_TIMER);
                    CreateInstanceObject(&inst, &def, d);
                    // A failed instance is tried again in the next pass that finds it in range.
                    if (!inst.hObject)
                        continue;
                    inst.vPosition = inst.hObject->vPosition;
                    if (def.bBillboard)
                        m_bRebuildVB = 1;
                } else if (object->bSectorHidden) {
                    // The object already exists, so it is shown again instead of being made.
                    // WriteBillboards counts a hidden object as absent, so its billboard has to
                    // go.
                    object->bSector = SECTOR_SHOWN;
                    object->bSectorHidden = 0;
                    inst.vPosition = object->vPosition;
                    if (def.bBillboard)
                        m_bRebuildVB = 1;
                }
            } else if (object && !object->bKeep) {
                // The instance keeps what the object became: it is made
                // again where it was left.
                inst.bTree = object->bVegetation;
                object->bVisible = 1;
                // Position and name must be copied before DeleteObject, as the object must not be
                // read afterwards.
                inst.vPosition = object->vPosition;
                std::snprintf(inst.szName, sizeof(inst.szName), "%s", object->szName);
                EDebug::StartTimer(CREATE_TIMER);
                m_bDeleting = 1;
                Engine.DeleteObject(object);
                m_bDeleting = 0;
                inst.hObject = nullptr;
                if (def.bBillboard)
                    m_bRebuildVB = 1;
            }
        }
    }

    // Only passes that reach the 0.01 threshold are logged.
    const double seconds = EDebug::GetTime(UPDATE_TIMER);
    if (seconds >= UPDATE_LOG_SECONDS)
        LogFloat("Czas ObjectMgr.Update: ", static_cast<float>(seconds));
}

// Every definition is named, but only instances that currently have an engine object are listed
// beneath it.
void ObjectMgr::Dump()
{
    LogLine(" ");
    LogLine("Dumping OM contents:");
    for (int d = 0; d < m_iNumDefs; ++d) {
        const ObjectDef& def = m_Defs[d];
        LogStr2("ObjectDef: ", def.szName);
        for (uint32_t i = 0; i < def.dwCount; ++i)
            if (const strObject* object = def.pInstances[i].hObject)
                LogStr2("           ", object->szFileName);
    }
}
