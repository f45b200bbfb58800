// The engine object table: making objects in the slot range of their kind,
// deleting them (at once, flagged for the end of the frame, or all), and the
// table's bookkeeping (mesh cursor, high-water marks, object count).
#include "core/engine/Engine.h"

#include "core/actions/ActionContext.h"
#include "core/actions/BezierMovers.h"
#include "core/base/FileUtil.h"
#include "core/base/Random.h"
#include "core/console/Console.h"
#include "core/engine/LoadingScreen.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectBuffers.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/ObjectSlots.h"
#include "core/objects/ObjectStamp.h"
#include "environment/Lamps.h"
#include "environment/Windmills.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/meshes/MeshMgr.h"
#include "render/skin/SkinMesh.h"
#include "world/MainGame.h"
#include "world/ObjectMgr.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr float LIGHT_DEFAULT_RANGE = 80.0f;
// Every mesh made before this start-up frame is a step of the loading bar.
constexpr uint32_t LOADING_STEP_FRAMES = 19;

void ClearRecord(strObject* object)
{
    std::memset(static_cast<void*>(object), 0, sizeof(*object));
}

// Copies at most what the field holds; longer names than the game expects
// are logged and kept (cut to the field).
void CopyFileName(strObject* object, const char (&fileName)[OBJECT_PARAMS_FILE_NAME])
{
    const size_t length = strnlen(fileName, sizeof(fileName));
    if (length > OBJECT_FILE_NAME_EXPECTED)
        Console.Print("AddObject FileName>126");
    std::snprintf(object->szFileName, sizeof(object->szFileName), "%.*s", static_cast<int>(length), fileName);
}

// Loads every subset's texture for the object (the object becomes one of the
// texture's users); the mesh keeps the slots and their see-through flags.
void LoadSubsetTextures(strObject* object, strMesh* mesh)
{
    const uint32_t subsets = mesh->dwNumSubsets < MAX_MESH_SUBSETS ? mesh->dwNumSubsets : MAX_MESH_SUBSETS;
    for (uint32_t i = 0; i < subsets; ++i) {
        const TextureSlot slot = Renderer.LoadSubsetTexture(mesh->SubsetTextures[i], object, static_cast<int32_t>(i));
        mesh->SubsetTexture[i] = slot;
        if (slot >= MAX_TEXTURES)
            continue;
        if (const strTexture* texture = Renderer.TextureOfSlot(slot)) {
            mesh->SubsetTransparent[i] = texture->transparent;
            mesh->SubsetTranslucent[i] = texture->translucent;
        }
    }
}

// Places a mesh or skinned mesh made from the parameters; the transform
// builds its matrices with the scale already set.
void PlaceModel(EEngine& engine, strObject* object, const strObjectParams& params)
{
    object->vScale = params.vScale;
    engine.SetObjectTransform(object, &params.vPosition, &params.Orientation, false, true);
}

bool MakeMesh(EEngine& engine, strObject* object, const strObjectParams& params)
{
    strMesh* mesh = ActiveMeshMgr().GetMesh(params.szFileName);
    if (!mesh) {
        char text[sizeof("Failed to create mesh ") + OBJECT_PARAMS_FILE_NAME];
        std::snprintf(text, sizeof(text), "Failed to create mesh %s", params.szFileName);
        AppendLineToFile(nullptr, text);
        Console.Print(text);
        return false;
    }
    if (MainGame.m_StartupFrames < LOADING_STEP_FRAMES)
        StepLoadingProgress();
    object->bMeshByte = mesh->bFromCache;
    object->pStrMesh = mesh;
    LoadSubsetTextures(object, mesh);
    CreateObjectBuffer(object);
    object->fRadius = mesh->fRadius;
    object->dwFlags = static_cast<uint32_t>(params.iFlags);
    object->dwFlags2 = static_cast<uint32_t>(params.iFlags2);
    object->bLarge = mesh->fRadius > 1.0f ? 1 : 0;
    object->ObjectType = OBJECT_MESH;
    PlaceModel(engine, object, params);
    return true;
}

bool MakeSkinMesh(EEngine& engine, strObject* object, const strObjectParams& params)
{
    ESkinMesh* instance = ActiveMeshMgr().NewSkinMesh();
    if (instance) {
        instance->m_hObject = object;
        instance->Load(params.szFileName);
    }
    if (!instance || !instance->m_bValid) {
        delete instance;
        Console.Print(params.szFileName);
        Console.Print("SkinMesh Nie Created!");
        return false;
    }
    object->pSkinMesh = instance;
    CreateObjectBuffer(object);
    object->fRadius = instance->m_fRadius;
    object->ObjectType = OBJECT_SKINMESH;
    object->dwFlags = static_cast<uint32_t>(params.iFlags);
    object->dwFlags2 = static_cast<uint32_t>(params.iFlags2);
    PlaceModel(engine, object, params);
    return true;
}

void MakeLight(EEngine& engine, strObject* object, const strObjectParams& params)
{
    object->bLightOrProjector = 1;
    object->bLightOn = 1;
    object->fLightIntensity[0] = params.fLightIntensity;
    object->fLightIntensity[1] = params.fLightIntensity;
    object->ObjectType = params.ObjectType;
    object->fRadius = params.fRadius;
    if (params.ObjectType == OBJECT_PROJECTOR)
        object->fCone = params.fCone;
    // The buffer first, so that the transform's matrix rebuild fills it.
    CreateObjectBuffer(object);
    engine.SetObjectTransform(object, &params.vPosition, &params.Orientation, false, true);
}

// The high-water mark of the kind's slot range; unknown kinds have none.
int32_t* HighWaterMark(EEngine& engine, uint8_t objectType)
{
    switch (objectType) {
    case OBJECT_MESH: return &engine.m_MeshMark;
    case OBJECT_SKINMESH: return &engine.m_SkinMeshMark;
    case OBJECT_LIGHT: return &engine.m_LightMark;
    case OBJECT_PROJECTOR: return &engine.m_ProjectorMark;
    case OBJECT_SPRITE: return &engine.m_SpriteMark;
    default: return nullptr;
    }
}

} // namespace

bool GetObjectSlotRange(uint8_t objectType, strSlotRange* range)
{
    switch (objectType) {
    case OBJECT_MESH: *range = {FIRST_MESH, END_MESHES}; return true;
    case OBJECT_SKINMESH: *range = {FIRST_SKINMESH, FIRST_LIGHT}; return true;
    case OBJECT_LIGHT: *range = {FIRST_LIGHT, FIRST_PROJECTOR}; return true;
    case OBJECT_PROJECTOR: *range = {FIRST_PROJECTOR, FIRST_SPRITE}; return true;
    case OBJECT_SPRITE: *range = {FIRST_SPRITE, MAX_OBJECTS}; return true;
    default: return false;
    }
}

void ResetObjectParams(strObjectParams* params)
{
    if (params)
        *params = strObjectParams{};
}

void InitObjectParams(strObjectParams* params)
{
    ResetObjectParams(params);
}

void EEngine::ClearObjectTable()
{
    std::memset(static_cast<void*>(m_hObjects), 0, sizeof(m_hObjects));
    m_MeshCursor = FIRST_MESH;
    m_TotalObjects = 0;
    m_MeshMark = FIRST_MESH;
    m_SkinMeshMark = FIRST_SKINMESH;
    m_LightMark = FIRST_LIGHT;
    m_SpriteMark = FIRST_SPRITE;
    m_ProjectorMark = FIRST_PROJECTOR;
}

HOBJECT EEngine::AddObject(const strObjectParams* params)
{
    if (!params)
        return nullptr;
    const uint8_t type = params->ObjectType;
    strSlotRange range;
    if (!GetObjectSlotRange(type, &range)) {
        // A kind without a slot range never has a free slot.
        LogInt("*** Over Objects Limit! Type == ", type);
        return nullptr;
    }
    float lightRange = params->fLightRange;
    if (type == OBJECT_LIGHT && lightRange == 0.0f)
        lightRange = LIGHT_DEFAULT_RANGE;

    int32_t slot = -1;
    if (type == OBJECT_MESH) {
        if (m_MeshCursor >= static_cast<uint32_t>(END_MESHES)) {
            Console.Print("END_MESHES exceeded!");
            return nullptr;
        }
        slot = static_cast<int32_t>(m_MeshCursor);
        uint32_t next = m_MeshCursor + 1;
        while (next < static_cast<uint32_t>(END_MESHES) && m_hObjects[next].bActive)
            ++next;
        m_MeshCursor = next;
    } else {
        for (int32_t i = range.first; i < range.end; ++i) {
            if (!m_hObjects[i].bActive) {
                slot = i;
                break;
            }
        }
        if (slot < 0) {
            LogInt("*** Over Objects Limit! Type == ", type);
            return nullptr;
        }
    }

    strObject* object = &m_hObjects[slot];
    ClearRecord(object);
    object->iSlot = slot;
    BumpObjectWorldStamp(slot);
    CopyFileName(object, params->szFileName);
    object->Pesel = strPesel{static_cast<uint32_t>(plat::TickMs()), static_cast<uint32_t>(GameRand()),
                             static_cast<uint32_t>(slot)};
    object->ObjectType = type;
    object->fLightIntensity[0] = 2.0f;
    object->fLightIntensity[1] = 2.0f;
    object->fRadius = 8.0f;
    object->bActive = 1;
    object->bWorldFile = 0;
    object->iSlotCopy = slot;
    object->vColour = vm::Float3{1.0f, 1.0f, 1.0f};

    bool made = false;
    switch (type) {
    case OBJECT_MESH: made = MakeMesh(*this, object, *params); break;
    case OBJECT_SKINMESH: made = MakeSkinMesh(*this, object, *params); break;
    case OBJECT_LIGHT:
    case OBJECT_PROJECTOR: MakeLight(*this, object, *params); made = true; break;
    default: break;   // sprites are never made
    }
    if (!made) {
        // The slot is free again, all zero, and a mesh slot is the next one
        // the cursor hands out (it must not be skipped until a lower slot frees).
        ClearRecord(object);
        if (type == OBJECT_MESH && static_cast<uint32_t>(slot) < m_MeshCursor)
            m_MeshCursor = static_cast<uint32_t>(slot);
        return nullptr;
    }

    object->dwFlags = static_cast<uint32_t>(params->iFlags);
    object->dwExtraFlags = static_cast<uint32_t>(params->iExtraFlags);
    object->dwFlags2 = static_cast<uint32_t>(params->iFlags2);
    object->iLightRange = static_cast<int32_t>(lightRange);
    ++m_TotalObjects;
    int32_t* mark = HighWaterMark(*this, type);
    if (mark && slot >= *mark)
        *mark = slot + 1;
    return object;
}

HOBJECT EEngine::AddObjectFromFile(uint8_t objectType, const char* fileName, uint32_t flags, uint32_t flags2,
                                   const vm::Float3* position, const vm::Float3* scale,
                                   const strOrientation* orientation)
{
    strObjectParams params;
    params.ObjectType = objectType;
    params.iFlags = static_cast<int32_t>(flags);
    params.iFlags2 = static_cast<int32_t>(flags2);
    std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", fileName ? fileName : "");
    if (position)
        params.vPosition = *position;
    if (scale)
        params.vScale = *scale;
    if (orientation)
        CopyOrientation(&params.Orientation, orientation);
    return AddObject(&params);
}

void EEngine::DeleteObject(HOBJECT object)
{
    if (!object || !object->bActive)
        return;
    const int32_t slot = object->iSlot;
    const uint8_t type = object->ObjectType;

    // A forced look ends with either of its objects, and no flags are written
    // back into the slot being freed.
    if (object == m_hForcedLookFrom || object == m_hForcedLookAt) {
        m_hForcedLookFrom = nullptr;
        m_hForcedLookAt = nullptr;
    }

    // An object of a repeated instance, whoever deletes it (a world action, a
    // quest), leaves its instance without an object: the repeated-object
    // manager makes it again instead of later moving or deleting whatever
    // object takes the slot next.
    if (object->pRepeatedInstance && object->pRepeatedInstance->hObject == object)
        object->pRepeatedInstance->hObject = nullptr;

    if (object->pLamp)
        RemoveLamp(object);
    // A windmill's object ends its windmill (its parts deleted with it); a
    // windmill's motor or rotor is forgotten.
    CWindmillMgr::RemoveObject(object);
    ReleaseObjectBuffers(object);
    if (type == OBJECT_MESH && static_cast<uint32_t>(slot) < m_MeshCursor)
        m_MeshCursor = static_cast<uint32_t>(slot);

    delete object->pRoadParams;
    object->pRoadParams = nullptr;
    DeletePalletSurface(*this, object);
    ForgetActionTarget(&g_ActionContext, object);

    SetObjectSound(object, nullptr, 0.0f, nullptr);
    delete object->pBlinking;
    object->pBlinking = nullptr;

    // A bale on a trailer's socket or grid slot leaves it (later slots move down).
    if (object->bOnTrailer || object->bOnLoader)
        Physics.ForgetTrailerBale(object);
    // A machine's worker, sapling or riding box leaves the machine's handles.
    if (object->bMachineWork)
        Physics.ForgetMachineObject(object);
    Physics.RemoveObjectBody(object);
    if (object->hTruck)
        DestroyTruck(&Physics, object);
    SetObjectFx(nullptr, object);
    RemoveObjectPhysics(object);

    delete[] object->pPendingTieTarget;
    delete[] object->pPendingTieSocket;
    delete object->pLightControl;
    // The physics description is owned like the other blocks.
    delete object->pPhysics;
    FreeObjectAction(object);
    object->pPendingTieTarget = nullptr;
    object->pPendingTieSocket = nullptr;
    object->pLightControl = nullptr;
    object->pPhysics = nullptr;

    if (type == OBJECT_MESH)
        Renderer.RemoveObjectFromTextures(object);
    if (type == OBJECT_SKINMESH && object->pSkinMesh) {
        object->pSkinMesh->Release();
        delete object->pSkinMesh;
    }
    object->pSkinMesh = nullptr;

    object->bActive = 0;
    object->fRadius = 0.0f;

    int32_t* mark = HighWaterMark(*this, type);
    strSlotRange range;
    if (mark && slot == *mark - 1 && GetObjectSlotRange(type, &range)) {
        while (*mark > range.first && !m_hObjects[*mark - 1].bActive)
            --*mark;
    }
    if (object->pBezierParameter)
        object->pBezierParameter->bInUse = 0;
    if (object->pBezierState)
        object->pBezierState->bInUse = 0;
    object->pBezierParameter = nullptr;
    object->pBezierState = nullptr;

    ClearRecord(object);
    --m_TotalObjects;
}

void EEngine::DeleteAllObjects()
{
    for (int32_t i = FIRST_MESH; i < END_MESHES; ++i)
        if (m_hObjects[i].bActive)
            DeleteObject(&m_hObjects[i]);
    for (int32_t i = FIRST_LIGHT; i < FIRST_SPRITE; ++i)
        if (m_hObjects[i].bActive)
            DeleteObject(&m_hObjects[i]);
    for (int32_t i = 0; i < MAX_OBJECTS; ++i)
        if (m_hObjects[i].bActive)
            DeleteObject(&m_hObjects[i]);
}

void EEngine::DeleteFlaggedObjects()
{
    // A flagged projector is deleted with the others rather than left behind
    // for ever. Sprites are not served.
    WalkLiveSlots(*this, true, [this](strObject& object) {
        if (object.bActive && object.bDeleteMe) {
            object.bDeleteMe = 0;
            DeleteObject(&object);
        }
        return true;
    });
}
