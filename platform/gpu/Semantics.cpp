#include "platform/gpu/Semantics.h"

#include <strings.h>

namespace plat::gpu {

int SemanticLocation(const char* name, uint32_t index)
{
    if (!name)
        return -1;
    struct Entry {
        const char* name;
        int first;
        uint32_t count;
    };
    static const Entry kTable[] = {
        {"POSITION", 0, 1}, {"NORMAL", 1, 1},       {"TANGENT", 2, 1},     {"BINORMAL", 3, 1},
        {"COLOR", 4, 2},    {"BLENDINDICES", 6, 1}, {"BLENDWEIGHT", 7, 1}, {"TEXCOORD", 8, 24},
        // The per-instance transform rows of the instanced mesh layout. Vertex
        // inputs must stay below 16 (what llvmpipe reads), so the rows share
        // 12-15 with TEXCOORD4-7, which no vertex layout of the game uses.
        {"MTRANSFORM", 12, 4},
    };
    for (const Entry& e : kTable)
        if (strcasecmp(name, e.name) == 0)
            return index < e.count ? e.first + static_cast<int>(index) : -1;
    return -1;
}

} // namespace plat::gpu
