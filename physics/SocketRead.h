// Reading a socket of an object with defined outputs, for every caller that
// hands the point on to Bullet: on failure the outputs are the object's own
// pose (its position and orientation; read in the object's own space, the
// origin), so no unwritten value goes on. The caller logs as it needs.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

struct strOrientation;

enum class SocketSpace { World, Local };

// The socket's point in world space (with the orientation the socket reads,
// when asked for) or in the object's own space (orientation untouched).
// False when the object or socket is missing; the outputs are then the
// object's pose or the origin (with no object: the origin and identity).
bool ReadSocketOrOrigin(HOBJECT object, const char* socket, SocketSpace space, vm::Float3* position,
                        strOrientation* orientation = nullptr);
