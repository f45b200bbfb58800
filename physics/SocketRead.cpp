/*
 * Looks up a socket's point and returns it in world or object space, with a fallback pose when the
 * lookup fails. Results are gathered in locals and reach the caller's outputs only once the
 * outcome is known.
 */
#include "physics/SocketRead.h"

#include "core/base/Orientation.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"

bool ReadSocketOrOrigin(HOBJECT object, const char* socket, SocketSpace space, vm::Float3* position,
                        strOrientation* orientation)
{
    if (!position)
        return false;
    const bool world = space == SocketSpace::World;
    vm::Float3 at{0.0f, 0.0f, 0.0f};
    strOrientation read;
    InitOrientation(&read);
    // The tests run left to right, so a null object or empty name never reaches the lookup. Local
    // reads pass null because they return no orientation.
    const bool found = object && socket && socket[0] && GetObjectSocket(object, socket, &at, world ? &read : nullptr);
    if (!found) {
        *position = world && object ? object->vPosition : vm::Float3{0.0f, 0.0f, 0.0f};
        if (world && orientation) {
            if (object)
                CopyOrientation(orientation, &object->Orientation);
            else
                InitOrientation(orientation);
        }
        return false;
    }
    if (world) {
        *position = at;
        if (orientation)
            CopyOrientation(orientation, &read);
        return true;
    }
    // The object's own space; an object that cannot convert gives the origin.
    vm::Float3 local{0.0f, 0.0f, 0.0f};
    ObjectWorldToLocal(&at, &local, object);
    *position = local;
    return true;
}
