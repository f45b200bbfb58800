// The lamps' script: "scripts\lamps.txt" into the lamp definitions. No more
// than sixteen definitions, every text ends within its field, no definition
// holds more than eight effects, and the slots past the count stay cleared.
#include "tests/fuzz/FuzzTarget.h"

#include "environment/Lamps.h"

FUZZ_TARGET(lamps_txt)(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("scripts\\lamps.txt", data, size);
    LoadLampDefs();
    FUZZ_CHECK(g_dwLampDefs <= MAX_LAMP_DEFS);
    for (uint32_t i = 0; i < MAX_LAMP_DEFS; ++i) {
        const strLampDef& def = g_LampDefs[i];
        FUZZ_CHECK(fuzz::IsTerminated(def.szName, sizeof(def.szName)));
        FUZZ_CHECK(fuzz::IsTerminated(def.szLightSocket, sizeof(def.szLightSocket)));
        FUZZ_CHECK(fuzz::IsTerminated(def.szProjectorSocket, sizeof(def.szProjectorSocket)));
        FUZZ_CHECK(fuzz::IsTerminated(def.szProjectorTexture, sizeof(def.szProjectorTexture)));
        FUZZ_CHECK(def.dwFx <= MAX_LAMP_FX);
        for (uint32_t k = 0; k < MAX_LAMP_FX; ++k) {
            FUZZ_CHECK(fuzz::IsTerminated(def.szFxName[k], sizeof(def.szFxName[k])));
            FUZZ_CHECK(fuzz::IsTerminated(def.szFxSocket[k], sizeof(def.szFxSocket[k])));
        }
        FUZZ_CHECK(def.bLight <= 1 && def.bProjector <= 1 && def.bLeft <= 1);
        if (i >= g_dwLampDefs)
            FUZZ_CHECK(def.szName[0] == 0 && def.bLight == 0 && def.bProjector == 0 && def.dwFx == 0);
    }
    FUZZ_CHECK(FindLampDef(nullptr) == nullptr);
    ClearLampDefs();
    FUZZ_CHECK(g_dwLampDefs == 0);
}
