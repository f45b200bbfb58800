// The silos' section of a saved game (section 12), read into a world that
// holds one registered silo, "silo", the sample pad with its sockets: a
// section either loads or is refused; whatever it bought stays within the
// bins' table, and leaving the world deletes every bin it made.
#include "tests/fuzz/FuzzTarget.h"

#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "farm/SiloMgr.h"
#include "render/meshes/MeshSockets.h"
#include "tests/physics/world/BoxMeshes.h"

#include <cstdio>

namespace {

constexpr char SILO_FILE[] = "prefabs\\world\\buildings\\silo_base_nocenter.x";

// The world's silo, made once: the mesh manager gives every file a box.
HOBJECT TheSilo()
{
    static physicstest::BoxMeshMgr meshes;
    static HOBJECT silo = nullptr;
    if (silo)
        return silo;
    InstallMeshMgr(&meshes);
    MeshSocketsMgr::LoadAll();
    silo = Engine.AddObjectFromFile(OBJECT_MESH, SILO_FILE, OBJFLAG_DRAWABLE, 0, nullptr, nullptr, nullptr);
    FUZZ_CHECK(silo != nullptr);
    std::snprintf(silo->szName, sizeof(silo->szName), "%s", "silo");
    silo->iLightRange = 600;
    return silo;
}

} // namespace

FUZZ_TARGET(silo_section)(const uint8_t* data, size_t size)
{
    const HOBJECT silo = TheSilo();
    SiloMgr::RegisterSilo(silo);
    FUZZ_CHECK(SiloMgr::m_dwSilo == 1);
    const uint32_t objects = Engine.m_TotalObjects;

    FILE* file = fuzz::OpenInput(data, size);
    const bool loaded = SiloMgr::Load(file);
    std::fclose(file);
    FUZZ_CHECK(!loaded || size >= 4);
    FUZZ_CHECK(SiloMgr::m_dwSilo == 1 && SiloMgr::m_Silos[0].hSilo == silo);
    const strSilo& entry = SiloMgr::m_Silos[0];
    uint32_t bins = 0;
    for (int b = 0; b < SILO_BINS; ++b) {
        FUZZ_CHECK(entry.iLevel[b] >= -1 && entry.iLevel[b] < SILO_UPGRADES);
        FUZZ_CHECK(entry.fCapacity[b] == (entry.iLevel[b] < 0 ? 0.0f : SILO_BIN_CAPACITY[entry.iLevel[b]]));
        bins += entry.hUpgradeMesh[b] ? 1 : 0;
    }
    FUZZ_CHECK(Engine.m_TotalObjects == objects + bins);

    // Leaving the world: the bins' meshes go, the silo stays for the next input.
    SiloMgr::ReleaseAll();
    FUZZ_CHECK(Engine.m_TotalObjects == objects);
    FUZZ_CHECK(SiloMgr::m_dwSilo == 0);
}
