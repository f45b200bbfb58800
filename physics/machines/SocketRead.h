// Reading a socket of an engine object for the vehicles: the one read that
// hitching, moving vehicles, the per-frame machine update, the three-point
// linkage and the attachments share.
//
// A failed read never leaves its outputs unwritten: it gives the object's own
// pose (a read in the object's own space: the origin), so no stale or
// garbage point reaches Bullet or a transform. It says so by returning
// false; each caller logs what its own work asks for.
#pragma once

#include "core/objects/ObjectHandle.h"

struct strOrientation;
namespace vm { struct Float3; }

// The socket's world position and orientation (a mesh socket takes the
// object's orientation, a skinned mesh's bone socket its bone's). False, with
// the object's position and orientation, when the object is null (then the
// world origin and the identity), the name empty or the socket missing.
// Either output may be null.
bool ReadSocketOrOrigin(HOBJECT object, const char* socket, vm::Float3* position, strOrientation* orientation);

// The socket's point in the object's own space; false, with (0, 0, 0), when
// it has none.
bool ReadLocalSocketOrOrigin(HOBJECT object, const char* socket, vm::Float3* local);
