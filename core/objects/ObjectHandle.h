// The handle of an engine object: a pointer to its slot of the engine's object
// table. Null means none. The table never moves, so a handle stays a valid
// pointer for the whole run, but once the object is deleted the slot may be
// free or hold another object.
#pragma once

struct strObject;
using HOBJECT = strObject*;
