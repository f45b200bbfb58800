#include "farm/TreeDefs.h"

#include "core/base/SaveStream.h"

int32_t TreeDefs::SeedlingStock[MAX_TREE_DEFS] = {};
uint8_t TreeDefs::bBush[MAX_TREE_DEFS] = {};
uint32_t TreeDefs::dwDefs = 0;

// Stand-in: no orchard definitions yet.
void TreeDefs::Read() {}

bool TreeDefs::Save(FILE* file) { return WriteInt32s(file, SeedlingStock, MAX_TREE_DEFS); }
bool TreeDefs::Load(FILE* file) { return ReadInt32s(SeedlingStock, file, MAX_TREE_DEFS); }
