// The one-time finishing step of an engine object.
#include "core/objects/FinalizeObject.h"

#include "audio/SoundCache.h"
#include "core/actions/ActionContext.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "environment/Windmills.h"
#include "farm/FBMgr.h"
#include "farm/SiloMgr.h"
#include "farm/Stations.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/meshes/MeshMgr.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* HEDGE_FILE = "prefabs\\trees\\hedge001_nocenter.x";
constexpr const char* BUSH_FILE = "prefabs\\trees\\bush006_nocenter.x";
// Subsets looked at for the tall-vegetation test, and the height above which
// a tree counts as tall.
constexpr uint32_t TALL_TEST_SUBSETS = 255;
constexpr float TALL_VEGETATION_HEIGHT = 2.2f;
constexpr int32_t SKINNED_MODEL_RANGE = 400;
constexpr float HOME_DISTANCE = 200.0f;
constexpr int VOICE_PATH = 320;

// Update distances of static, drawable objects without an enabled action,
// by radius.
struct strRadiusRange {
    float radiusBelow;
    int32_t range;
};
// Must stay in ascending order, because the first row whose limit lies above the radius wins. A
// radius of 0.4 fails the first row and gets 190; one of 10 or more matches no row and keeps its
// distance.
constexpr strRadiusRange RADIUS_RANGES[] = {
    {0.4f, 120}, {1.0f, 190}, {2.0f, 280}, {6.0f, 580}, {10.0f, 880},
};

// FinishMeshKind asks this before FinishMeshBody has requested a vehicle, so hTruck alone could
// still be empty there.
bool IsVehicle(const strObject& object) { return object.hTruck || object.bVehicle; }

// A tree gets its tall byte when it is higher than 2.2 and one of its first
// subsets is not transparent (a trunk, not only leaves).
void MarkTallVegetation(strObject& object)
{
    const strMesh* mesh = object.pStrMesh;
    // The height comes from the mesh's own box, without the object's scale. Exactly 2.2 does not
    // count as tall.
    if (!mesh || mesh->vBoxMax.y - mesh->vBoxMin.y <= TALL_VEGETATION_HEIGHT)
        return;
    static_assert(TALL_TEST_SUBSETS <= MAX_MESH_SUBSETS, "the test stays inside the subset table");
    const uint32_t subsets = mesh->dwNumSubsets < TALL_TEST_SUBSETS ? mesh->dwNumSubsets : TALL_TEST_SUBSETS;
    for (uint32_t i = 0; i < subsets; ++i)
        if (!mesh->SubsetTransparent[i]) {
            object.bTallVegetation = 1;
            return;
        }
}

void FinishMeshKind(strObject& object)
{
    // Setting bVegetation here keeps these two models from the managers below, and clearing the
    // collision flag keeps FinishMeshBody from giving them a static body. The tall byte is reset
    // because MarkTallVegetation may already have set it.
    if (StrCmpNoCase(object.szFileName, HEDGE_FILE) == 0) {
        object.bHedge = 1;
        object.bVegetation = 1;
        object.bTallVegetation = 0;
        object.dwFlags &= ~OBJFLAG_COLLISION;
    } else if (StrCmpNoCase(object.szFileName, BUSH_FILE) == 0) {
        object.bVegetation = 1;
        object.bTallVegetation = 0;
        object.dwFlags &= ~OBJFLAG_COLLISION;
    }
    if (!object.bVegetation && !object.bRoad && !IsVehicle(object)) {
        SiloMgr::RegisterSilo(&object);
        CStations::RegisterStation(&object);
        CStations::RegisterInfoPoint(&object);
        g_FBMgr.RegisterBuilding(&object);
    }
}

void FinishMeshBody(strObject& object)
{
    // Comes first because the moving-kind test below and FinishMeshUpdateDistance both read
    // pPhysics. A file without creation parameters keeps the description the object already has.
    if (const strCreationParams* params = ActiveMeshMgr().FindCreationParams(object.szFileName)) {
        strObjectPhysics physics;
        physics.iBodyKind = params->iPhysicsKind;
        physics.fMass = params->fPhysicsValue;
        std::snprintf(physics.szPrefab, sizeof(physics.szPrefab), "%s", params->szPhysicsText);
        SetObjectPhysics(&object, &physics);
    }
    // Has to precede the home test and the static body, since both depend on hTruck.
    if (!Engine.m_bWorldLoading)
        Physics.CreateTruckForObject(&object);

    const HOBJECT home = Player.m_hHome;
    // A missing home is only logged; the rest of the step still runs.
    if (!home) {
        Console.Print("BRAK Player.Home()");
    } else if (object.hTruck && !object.bAIVehicle) {
        const float dx = object.vPosition.x - home->vPosition.x;
        const float dy = object.vPosition.y - home->vPosition.y;
        const float dz = object.vPosition.z - home->vPosition.z;
        // The limit is inclusive: an offset of (120, 0, 160) gives exactly 200 and still counts as
        // at home.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= HOME_DISTANCE)
            SetTruckAtHome(object.hTruck);
    }

    // Only blocks with the first switch set are ever stored; a finished mesh
    // keeps none.
    if (object.pLightControl && object.pLightControl->bForceLightControl) {
        delete object.pLightControl;
        object.pLightControl = nullptr;
    }

    // A nonzero body kind is left to FinishMeshUpdateDistance, which adds that body through
    // AddPhysicsObject; adding a static one here as well would give the object two.
    const bool movingKind = object.pPhysics && object.pPhysics->iBodyKind != 0;
    if ((object.dwFlags & OBJFLAG_COLLISION) && !object.hTruck && !movingKind && !object.bVegetation) {
        if (object.dwFlags & OBJFLAG_TRIMESH_BODY)
            Physics.AddTriMeshBody(&object);
        else
            Physics.AddBoxBody(&object);
    }
}

void LoadSoundIfPresent(const char* file)
{
    // Null, empty and missing files are passed over silently, so callers can hand in unused sound
    // fields unchecked.
    if (file && file[0] && plat::FileExists(file))
        CSoundCache::LoadToCache(file);
}

// True when the object keeps an enabled action.
bool FinishAction(strObject& object)
{
    strActionFinishInfo action;
    if (!GetActionFinishInfo(&object, &action))
        return false;
    // Done before the enabled test, so an object whose disabled action is freed below still stays
    // marked as a ladder.
    if (action.iLadder != 0)
        object.bLadder = 1;
    if (action.iEnabled == 0) {
        FreeObjectAction(&object);
        LogStr2("Usuwam pusta akcje ", object.szName);
        return false;
    }
    object.bSector = 0;
    LoadSoundIfPresent(action.szSoundActivate);
    LoadSoundIfPresent(action.szSoundDeactivate);
    LoadSoundIfPresent(action.szAmbientSound);
    for (const char* voice : action.szVoices) {
        char path[VOICE_PATH];
        // A voice named "a" becomes voices\Dialogues\a.wav. A null name is replaced by an empty
        // text, because %s must not receive a null pointer.
        std::snprintf(path, sizeof(path), "voices\\Dialogues\\%s.wav", voice ? voice : "");
        LoadSoundIfPresent(path);
    }
    return true;
}

void FinishMeshUpdateDistance(strObject& object, bool enabledAction)
{
    if (object.hTruck)
        return;
    // The missing body is made before the test below, which would otherwise leave the object out
    // of the moving body count.
    if (object.pPhysics && object.pPhysics->iBodyKind != 0 && !object.pBody)
        Physics.AddPhysicsObject(&object, object.pPhysics);
    if (!object.pBody)
        return;
    // Bodies that are not static are counted and keep their distance; only static ones go on to
    // the radius table.
    if (!object.bStaticBody) {
        ++g_ActionContext.iMovingBodies;
        return;
    }
    // An enabled action keeps the object's own distance, so a small radius cannot shorten it.
    if (enabledAction || !(object.dwFlags & OBJFLAG_DRAWABLE))
        return;
    for (const strRadiusRange& r : RADIUS_RANGES)
        if (object.fRadius < r.radiusBelow) {
            object.iLightRange = r.range;
            return;
        }
}

} // namespace

// Runs the steps in a fixed order: vegetation and kind first, then the body, then the action, then
// the update distance, each relying on marks left by those before. Nothing here tests bFinished,
// so the caller must do so, or the object is offered to the managers again.
void FinalizeObject(HOBJECT object)
{
    if (!object)
        return;
    // Set before the active test, so an inactive slot is marked finished too, although no other
    // step runs for it.
    object->bFinished = 1;
    if (!object->bActive)
        return;
    strObject& o = *object;
    const bool mesh = o.ObjectType == OBJECT_MESH;

    // Must precede FinishMeshKind, which takes the tall byte back from the hedge and bush models.
    if (mesh && o.bVegetation)
        MarkTallVegetation(o);
    if (o.ObjectType == OBJECT_PROJECTOR && o.bWorldFile && o.iLightRange <= PROJECTOR_SHORT_RANGE)
        o.iLightRange = PROJECTOR_FINISHED_RANGE;
    if (mesh)
        FinishMeshKind(o);
    // The folder text is matched with exact case, unlike the file names in FinishMeshKind.
    if (o.ObjectType == OBJECT_SKINMESH && std::strstr(o.szFileName, "models\\")) {
        o.dwFlags &= ~OBJFLAG_COLLISION;
        o.iLightRange = SKINNED_MODEL_RANGE;
    }
    CWindmillMgr::AddWindmill(object);
    if (mesh)
        FinishMeshBody(o);
    // Runs for every object kind, but only meshes use the result, which decides whether the radius
    // table applies.
    const bool enabledAction = FinishAction(o);
    if (mesh)
        FinishMeshUpdateDistance(o, enabledAction);
    // A light with range 0 or 1 gets 60, while one with range 2 keeps it.
    if (o.ObjectType == OBJECT_LIGHT && o.iLightRange <= LIGHT_TINY_RANGE)
        o.iLightRange = LIGHT_FINISHED_RANGE;
}
