// The orchard script: "scripts\orchard.txt" into the tree kinds. Every name
// and model path ends within its field, no list holds more than its room,
// the records past the count stay cleared and every model lies under
// "prefabs\orchard\".
#include "tests/fuzz/FuzzTarget.h"

#include "farm/TreeDefs.h"

#include <cstring>

namespace {

void CheckList(const char (*list)[TREE_DEF_PATH_CHARS], uint32_t count)
{
    FUZZ_CHECK(count <= static_cast<uint32_t>(TREE_DEF_MODELS));
    for (uint32_t i = 0; i < static_cast<uint32_t>(TREE_DEF_MODELS); ++i) {
        FUZZ_CHECK(fuzz::IsTerminated(list[i], TREE_DEF_PATH_CHARS));
        if (i < count)
            FUZZ_CHECK(std::strncmp(list[i], "prefabs\\orchard\\", 16) == 0);
        else
            FUZZ_CHECK(list[i][0] == 0);
    }
}

} // namespace

FUZZ_TARGET(orchard_txt)(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("scripts\\orchard.txt", data, size);
    TreeDefs::Read();
    FUZZ_CHECK(TreeDefs::dwDefs <= static_cast<uint32_t>(MAX_TREE_DEFS));
    for (uint32_t k = 0; k < static_cast<uint32_t>(MAX_TREE_DEFS); ++k) {
        const strTreeDef& def = TreeDefs::Defs[k];
        FUZZ_CHECK(fuzz::IsTerminated(def.szName, sizeof(def.szName)));
        FUZZ_CHECK(fuzz::IsTerminated(def.szSeedlingName, sizeof(def.szSeedlingName)));
        CheckList(def.szSeedlings, def.dwSeedlings);
        CheckList(def.szSmallTrees, def.dwSmallTrees);
        CheckList(def.szGrownTrees, def.dwGrownTrees);
        for (uint32_t g = 0; g < static_cast<uint32_t>(TREE_DEF_MODELS); ++g) {
            CheckList(def.szFruits[g], def.dwFruits[g]);
            FUZZ_CHECK(g < def.dwGrownTrees || def.dwFruits[g] == 0);
        }
        FUZZ_CHECK(def.bBush <= 1);
        if (k >= TreeDefs::dwDefs)
            FUZZ_CHECK(def.szName[0] == 0 && def.dwSeedlings == 0 && def.dwGrownTrees == 0 &&
                       def.fPrice == TREE_DEF_PRICE && def.fPlonek == TREE_DEF_PLONEK);
        FUZZ_CHECK(TreeDefs::IsBush(static_cast<int32_t>(k)) == (def.bBush != 0));
    }
    TreeDefs::Reset();
}
