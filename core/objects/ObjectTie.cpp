// Ties: an object hung on a socket of another object follows that socket
// every frame. A tie asked for before the engine is initialised is kept as
// two texts and carried out when a world is entered; a tie to an object that
// does not exist yet keeps the names and finds its target later.
#include "core/engine/Engine.h"

#include "core/console/Console.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/ObjectSlots.h"

#include <cstdio>
#include <cstring>

namespace {

// The socket must be this far from the object for an unseen, distant object
// to be moved.
constexpr float TIE_MOVE_DISTANCE = 0.1f;
constexpr float TIE_NEAR_CAMERA = 180.0f;

// Copies a tie name into its field, cut to fit. A name the field cannot hold
// is logged with its mark ("!!! 1" the target, "!!! 2" the socket).
void CopyTieName(char (&field)[OBJECT_TIE_NAME], const char* name, const char* mark)
{
    if (std::strlen(name) >= sizeof(field))
        Console.Print(mark);
    std::snprintf(field, sizeof(field), "%s", name);
}

void StoreTie(HOBJECT object, const char* targetName, const char* socketName, HOBJECT target)
{
    object->bTied = 1;
    CopyTieName(object->szTieTarget, targetName, "!!! 1");
    CopyTieName(object->szTieSocket, socketName, "!!! 2");
    object->hTieTarget = target;
}

char* NewPendingText(char* old, const char* text)
{
    delete[] old;
    char* block = new char[OBJECT_PENDING_TIE]();
    std::snprintf(block, OBJECT_PENDING_TIE, "%s", text);
    return block;
}

} // namespace

void EEngine::TieObject(HOBJECT object, bool tie, const char* targetName, const char* socketName)
{
    if (!object || !targetName || !socketName)
        return;
    if (!tie) {
        object->bTied = 0;
        return;
    }
    if (!m_bInitialised) {
        RememberTie(object, targetName, socketName);
        return;
    }
    HOBJECT target = FindObjectByName(targetName, false, false);
    if (!target) {
        // Found by the tie update once it exists.
        StoreTie(object, targetName, socketName, nullptr);
        return;
    }
    vm::Float3 position;
    if (!GetObjectSocket(target, socketName, &position, nullptr)) {
        LogStr4("Tie: ", targetName, " nie ma socketa ", socketName);
        return;
    }
    StoreTie(object, targetName, socketName, target);
    LogStr5(target->szName, " tie to: ", targetName, " na socket ", socketName);
}

void EEngine::RememberTie(HOBJECT object, const char* targetName, const char* socketName)
{
    if (!object || !targetName || !socketName)
        return;
    object->pPendingTieTarget = NewPendingText(object->pPendingTieTarget, targetName);
    object->pPendingTieSocket = NewPendingText(object->pPendingTieSocket, socketName);
}

void EEngine::ResolvePendingTies()
{
    for (strObject& object : m_hObjects) {
        if (!object.bActive || !object.pPendingTieTarget || !object.pPendingTieSocket)
            continue;
        char target[OBJECT_PENDING_TIE];
        char socket[OBJECT_PENDING_TIE];
        std::snprintf(target, sizeof(target), "%s", object.pPendingTieTarget);
        std::snprintf(socket, sizeof(socket), "%s", object.pPendingTieSocket);
        delete[] object.pPendingTieTarget;
        delete[] object.pPendingTieSocket;
        object.pPendingTieTarget = nullptr;
        object.pPendingTieSocket = nullptr;
        TieObject(&object, true, target, socket);
    }
}

void EEngine::UpdateTies()
{
    // Only the live part of the table can hold a tied object (sprites are
    // never tied).
    WalkLiveSlots(*this, true, [this](strObject& slot) {
        UpdateTie(&slot);
        return true;
    });
}

void EEngine::UpdateTie(strObject* object)
{
    if (!object->bActive || !object->bTied)
        return;
    if (!object->hTieTarget) {
        object->hTieTarget = FindObjectByName(object->szTieTarget, false, false);
        if (!object->hTieTarget) {
            LogStr2(object->szName, " - niby przywiazany, ale nie ma obiektu do przywiazania!");
            return;
        }
    }
    const strObject* target = object->hTieTarget;
    const bool seen = target->bVisible || object->bVisible;
    const bool drawable = ((object->dwFlags | target->dwFlags) & OBJFLAG_DRAWABLE) != 0;
    if (!seen || !drawable)
        return;
    vm::Float3 position;
    strOrientation socket;
    if (!GetObjectSocket(object->hTieTarget, object->szTieSocket, &position, &socket)) {
        LogStr2("No socket to tie object: ", object->szTieSocket);
        return;
    }
    const float moved = vm::Vector3Length(vm::VectorSubtract(vm::LoadFloat3(position), vm::LoadFloat3(object->vPosition)));
    if (moved > TIE_MOVE_DISTANCE || object->bVisible || object->fCameraDistance < TIE_NEAR_CAMERA)
        SetObjectPosition(&position, object, false);
    if (object->bTieOrientation) {
        // The orientation the world file gave, taken in the socket's frame.
        strOrientation tied;
        vm::StoreFloat4(tied.qRotation, vm::QuaternionMultiply(vm::LoadFloat4(object->FileOrientation.qRotation),
                                                               vm::LoadFloat4(socket.qRotation)));
        UpdateOrientation(&tied);
        SetObjectOrientation(object, &tied);
    }
}
