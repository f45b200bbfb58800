#include "farm/TreeDefs.h"

#include "core/base/SaveStream.h"

int32_t TreeDefs::SeedlingStock[MAX_TREE_DEFS] = {};

// Stand-in: no orchard definitions yet.
void TreeDefs::Read() {}

bool TreeDefs::Save(FILE* file)
{
    bool ok = true;
    for (const int32_t count : SeedlingStock)
        ok = WriteInt32(file, count) && ok;
    return ok;
}

bool TreeDefs::Load(FILE* file)
{
    int32_t stock[MAX_TREE_DEFS];
    for (int32_t& count : stock)
        if (!ReadInt32(&count, file))
            return false;
    for (int i = 0; i < MAX_TREE_DEFS; ++i)
        SeedlingStock[i] = stock[i];
    return true;
}
