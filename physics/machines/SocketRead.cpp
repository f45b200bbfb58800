/*
 * Looks up a named socket in world or object space into locals, then copies the result or the
 * fallback to whichever outputs the caller passed, so only the return value tells the two apart.
 */
#include "physics/machines/SocketRead.h"

#include "core/base/Orientation.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "render/meshes/MeshSockets.h"

bool ReadSocketOrOrigin(HOBJECT object, const char* socket, vm::Float3* position, strOrientation* orientation)
{
    vm::Float3 at{0.0f, 0.0f, 0.0f};
    strOrientation turn;
    bool found = false;
    // The tests run left to right, so socket[0] is read only through a non-null pointer; a null or
    // empty name goes straight to the fallback.
    if (object && socket && socket[0])
        found = GetObjectSocket(object, socket, &at, &turn);
    // A failed read may have written part of its outputs: start again from
    // the object's own pose.
    if (!found) {
        at = object ? object->vPosition : vm::Float3{0.0f, 0.0f, 0.0f};
        if (object)
            CopyOrientation(&turn, &object->Orientation);
        else
            InitOrientation(&turn);
    }
    if (position)
        *position = at;
    if (orientation)
        CopyOrientation(orientation, &turn);
    return found;
}

bool ReadLocalSocketOrOrigin(HOBJECT object, const char* socket, vm::Float3* local)
{
    vm::Float3 at{0.0f, 0.0f, 0.0f};
    const bool found = object && socket && socket[0] && MeshSocketsMgr::GetSocketOffset(object, socket, &at);
    if (local)
        *local = found ? at : vm::Float3{0.0f, 0.0f, 0.0f};
    return found;
}
