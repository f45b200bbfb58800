// The world file reader (EWorldMgr::LoadWorld) with the game's own mesh
// manager: every object it makes lies in its kind's slot range and has a
// terminated name, file name and tie names. The world is left again after
// each input; the meshes stay loaded for the next inputs.
#include "tests/fuzz/FuzzTarget.h"

#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "render/meshes/MeshMgr.h"
#include "world/WorldMgr.h"

namespace {

// Inputs between two releases of every mesh.
constexpr unsigned kInputsPerMeshRelease = 512;

} // namespace

FUZZ_TARGET(world_file)(const uint8_t* data, size_t size)
{
    static const strEngineSettings startSettings = g_Settings;
    static unsigned inputs = 0;
    fuzz::WriteGameFile("worlds\\fuzz.w", data, size);
    WorldMgr.LoadWorld("worlds\\fuzz.w");

    for (int32_t i = 0; i < MAX_OBJECTS; ++i) {
        const strObject& o = Engine.m_hObjects[i];
        if (!o.bActive)
            continue;
        strSlotRange range;
        FUZZ_CHECK(GetObjectSlotRange(o.ObjectType, &range));
        FUZZ_CHECK(i >= range.first && i < range.end);
        FUZZ_CHECK(fuzz::IsTerminated(o.szName, sizeof(o.szName)));
        FUZZ_CHECK(fuzz::IsTerminated(o.szFileName, sizeof(o.szFileName)));
        FUZZ_CHECK(fuzz::IsTerminated(o.szTieSocket, sizeof(o.szTieSocket)));
        FUZZ_CHECK(fuzz::IsTerminated(o.szTieTarget, sizeof(o.szTieTarget)));
    }

    Engine.DeleteAllObjects();
    Env.m_hSkyMesh = nullptr;
    g_Settings = startSettings;
    ResetConsoleTargets();
    Engine.m_bQuit = 0;
    Engine.m_bExitText = 0;
    Engine.m_WorldToStart[0] = 0;
    if (++inputs % kInputsPerMeshRelease == 0)
        MeshMgr.ReleaseAll();
}
