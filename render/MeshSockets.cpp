/*
 * Reports zero socket files without reading any.
 */
#include "render/MeshSockets.h"

int MeshSocketsMgr::LoadAll() { return 0; }
