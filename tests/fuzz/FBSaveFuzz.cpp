// The buildings' saved state: the input's first 32 bytes are the save
// stream's last section (the levels of kinds 0..7), the rest is the side
// file ".fbm" of the slot. Both are read into a world "fruit" holding one
// building of every kind and the markers of the frozen-fruit belts, then
// applied as a loaded game applies them at frame 30 and processed as a day.
// The buildings and belts stay within their tables, every level mesh and
// crate is accounted for, the stocks end at most 100000, and leaving the
// world deletes every object the levels made.
#include "tests/fuzz/FuzzTarget.h"

#include "core/app/App.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "farm/FBMgr.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/meshes/MeshSockets.h"
#include "tests/fuzz/UserFolder.h"
#include "tests/physics/world/BoxMeshes.h"
#include "world/MainGame.h"
#include "world/SaveMgr.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t LEVELS_BYTES = 4 * FB_SAVED_KINDS;

constexpr const char* FILES[] = {
    "shed_upg1",        "gas_station_upg1",  "car_service_home_upg1", "sheep_barn_upg1", "cowshed_upg1",
    "henhouse_upg1",    "stable_upg1",       "biorafinery_upg1",      "fruit_frozen_upg0", "fruit_canned_upg0",
    "fruit_jam_upg0",   "fruit_syrup_upg0",
};

void InstallMeshes()
{
    static physicstest::BoxMeshMgr meshes;
    static bool installed = false;
    if (installed)
        return;
    InstallMeshMgr(&meshes);
    MeshSocketsMgr::LoadAll();
    installed = true;
}

HOBJECT Make(const std::string& file, vm::Float3 at)
{
    const HOBJECT object = Engine.AddObjectFromFile(OBJECT_MESH, file.c_str(), OBJFLAG_DRAWABLE, 0, &at, nullptr, nullptr);
    FUZZ_CHECK(object != nullptr);
    return object;
}

} // namespace

FUZZ_TARGET(fb_save)(const uint8_t* data, size_t size)
{
    InstallMeshes();
    fuzz::UseUserFolder();
    const uint32_t before = Engine.m_TotalObjects;
    g_Settings.FruitWorldStarted = 1;
    Player.m_hHome = nullptr;
    g_FBMgr.Reset();

    // The world: a building of every kind and the frozen-fruit belts' markers.
    std::vector<HOBJECT> world;
    for (size_t i = 0; i < sizeof(FILES) / sizeof(FILES[0]); ++i) {
        const HOBJECT object = Make(std::string("prefabs\\world\\buildings\\") + FILES[i] + "_nocenter.x",
                                    {20.0f * static_cast<float>(i), 0.0f, 0.0f});
        object->bWorldFile = 1;
        object->iLightRange = 600;
        g_FBMgr.RegisterBuilding(object);
        world.push_back(object);
    }
    FUZZ_CHECK(g_FBMgr.m_dwBuildings == 12);
    for (int n = 1; n <= 5; ++n)
        for (const char* end : {"start", "stop"}) {
            const HOBJECT marker = Make("prefabs\\special\\marker.x", {0.0f, 0.0f, 10.0f * static_cast<float>(n)});
            std::snprintf(marker->szName, sizeof(marker->szName), "fruit_conv_frozen_%s%i", end, n);
            world.push_back(marker);
        }
    const uint32_t withWorld = Engine.m_TotalObjects;

    // The stream's last section, then the side file beside the slot.
    FILE* stream = fuzz::OpenInput(data, size < LEVELS_BYTES ? size : LEVELS_BYTES);
    const bool levels = g_FBMgr.LoadUpgradeLevels(stream);
    std::fclose(stream);
    FUZZ_CHECK(levels == (size >= LEVELS_BYTES));
    char path[SAVE_PATH_CHARS];
    FUZZ_CHECK(SaveMgr.GetUserSlotPath(".fbm", path, sizeof(path)));
    plat::RemoveFile(path);
    if (size > LEVELS_BYTES) {
        FILE* side = plat::OpenFile(path, "wb");
        FUZZ_CHECK(side != nullptr);
        std::fwrite(data + LEVELS_BYTES, 1, size - LEVELS_BYTES, side);
        std::fclose(side);
    }
    FUZZ_CHECK(g_FBMgr.Load());

    // Frame 30 of the loaded game shows every level; then a game day passes.
    SaveMgr.m_bWorldFromSave = 1;
    MainGame.m_StartupFrames = 30;
    g_FBMgr.Update();
    g_FBMgr.ProcessFruitDaily();
    for (uint32_t stock : g_FBMgr.m_ProductStock)
        FUZZ_CHECK(stock <= FB_PRODUCT_LIMIT);
    for (uint32_t input : g_FBMgr.m_FruitInput)
        FUZZ_CHECK(input == 0);

    FUZZ_CHECK(g_FBMgr.m_dwBuildings == 12);
    uint32_t meshes = 0;
    for (uint32_t i = 0; i < g_FBMgr.m_dwBuildings; ++i) {
        const strFBBuilding& b = g_FBMgr.m_Buildings[i];
        FUZZ_CHECK(b.hObject != nullptr && b.hObject->bActive);
        for (HOBJECT extra : b.hExtra)
            meshes += extra ? 1 : 0;
    }
    uint32_t crates = 0;
    int belts = 0;
    for (const strFBConveyor& belt : g_FBMgr.m_Conveyors) {
        belts += belt.bInUse;
        for (HOBJECT crate : belt.hCrates) {
            FUZZ_CHECK(belt.bInUse || !crate);
            crates += crate ? 1 : 0;
        }
    }
    FUZZ_CHECK(belts == (g_FBMgr.m_UpgradeLevels[FB_KIND_FROZEN_FRUIT] == 1 ? 5 : 0));
    // Each building keeps one object in place of the world's own.
    FUZZ_CHECK(Engine.m_TotalObjects == withWorld + meshes + crates);

    // Leaving the world, then the next world entry.
    g_FBMgr.DeleteConveyors();
    for (uint32_t i = 0; i < g_FBMgr.m_dwBuildings; ++i) {
        strFBBuilding& b = g_FBMgr.m_Buildings[i];
        Engine.DeleteObject(b.hObject);
        for (HOBJECT extra : b.hExtra)
            Engine.DeleteObject(extra);
    }
    for (HOBJECT object : world)
        Engine.DeleteObject(object);
    FUZZ_CHECK(Engine.m_TotalObjects == before);
    g_FBMgr.Reset();
    for (uint32_t& stock : g_FBMgr.m_ProductStock)
        stock = 0;
    SaveMgr.m_bWorldFromSave = 0;
    MainGame.m_StartupFrames = 0;
    g_Settings.FruitWorldStarted = 0;
    plat::RemoveFile(path);
}
