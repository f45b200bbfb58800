// The physics section of a saved game with its side files, read into a
// physics world that knows a few fixture vehicles made of box meshes (a bale
// trailer, a tractor with a three-point hitch, a lorry, a combine, a
// header). The input is [uint16 length of ".sav.drt"][uint16 length of
// ".sav.frt"][those bytes][the stream]; a length of 0 leaves that file out.
// A section either loads or is refused; whatever it restored keeps within
// the grid's 128 slots and the name fields, the price factors stay within
// 0.7-1.4, the pending hitches are carried out over a few steps, and the
// world is written back.
#include "tests/fuzz/FuzzTarget.h"

#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "farm/PlantMgr.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/world/PhysicsSave.h"
#include "platform/os/Os.h"
#include "tests/physics/world/BoxMeshes.h"
#include "world/SaveMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr char SCRIPT[] =
    "Vehicle Belowka\nprefab models\\ps_bales.x\nprzyczepa\nbale\nMass 1000\nhak hak\n"
    "front_wheel models\\ps_wheel.x hak 1\nrear_wheel models\\ps_wheel.x hak 1\n"
    "Vehicle Ciagnik\nprefab models\\ps_tractor.x\ntraktor\nplayer_can_drive\nMass 3000\nhak hak\nzaczep3p z3p\n"
    "front_wheel models\\ps_wheel.x hak 1\nrear_wheel models\\ps_wheel.x hak 1\n"
    "Vehicle Ciezarowka\nprefab models\\ps_lorry.x\nplayer_can_drive\ntruck_only\nMass 5000\nhak hak\n"
    "front_wheel models\\ps_wheel.x hak 1\nrear_wheel models\\ps_wheel.x hak 1\n"
    "Vehicle Kombajn\nprefab models\\ps_combine.x\nkombajn\nplayer_can_drive\nMass 6000\nhak hak\n"
    "front_wheel models\\ps_wheel.x hak 1\nrear_wheel models\\ps_wheel.x hak 1\n"
    "Vehicle Heder\nprefab models\\ps_header.x\nheder\nMass 900\nhak hak\n"
    "Vehicle Plug\nprefab models\\ps_plough.x\nprzyczepa\nplug\nMass 400\nzaczep3p z3p\n"
    "front_wheel models\\ps_wheel.x hak 1\nrear_wheel models\\ps_wheel.x hak 1\n";
constexpr int STEPS_AFTER_LOAD = 12;

void MakeWorld()
{
    static physicstest::BoxMeshMgr meshes;
    static bool made = false;
    if (made)
        return;
    made = true;
    InstallMeshMgr(&meshes);
    plat::CreateFolder("scripts\\mesh_sockets");
    fuzz::WriteMeshSockets({"ps_bales", "ps_tractor", "ps_lorry", "ps_combine", "ps_header", "ps_plough"},
                           "socket hak 0 -2.2 0.5\r\nsocket z3p 0 -2.3 0.4\r\nsocket b01 0 0 1\r\n");
    FUZZ_CHECK(fuzz::LoadVehicleScript("fuzz_physics.txt", SCRIPT) == 6);
    Physics.m_fDt = 0.01f;
    Engine.m_FrameTime = 0.01f;
}

// The side file of the slot: written from the input, or removed.
void PutSideFile(const char* suffix, const uint8_t* data, size_t size)
{
    char path[SAVE_PATH_CHARS];
    if (!SaveMgr.GetUserSlotPath(suffix, path, sizeof(path)))
        return;
    plat::RemoveFile(path);
    if (size > 0)
        fuzz::WriteGameFile(path, data, size);
}

size_t TakeLength(const uint8_t*& data, size_t& size)
{
    if (size < 2)
        return 0;
    const size_t length = static_cast<size_t>(data[0]) | (static_cast<size_t>(data[1]) << 8);
    data += 2;
    size -= 2;
    return length;
}

} // namespace

FUZZ_TARGET(physics_section)(const uint8_t* data, size_t size)
{
    MakeWorld();
    size_t dirtSize = TakeLength(data, size);
    size_t cratesSize = TakeLength(data, size);
    dirtSize = std::min(dirtSize, size);
    cratesSize = std::min(cratesSize, size - dirtSize);
    PutSideFile(PHYSICS_DIRT_SUFFIX, data, dirtSize);
    PutSideFile(PHYSICS_CRATES_SUFFIX, data + dirtSize, cratesSize);
    data += dirtSize + cratesSize;
    size -= dirtSize + cratesSize;

    for (int i = 0; i < CROP_TABLE_SIZE; ++i)
        PlantMgr.m_fCropPriceFactor[i] = 1.0f;
    FILE* file = fuzz::OpenInput(data, size);
    const bool loaded = Physics.Load(file);
    std::fclose(file);
    FUZZ_CHECK(!loaded || size >= 5);
    for (int i = 0; i < CROP_TABLE_SIZE; ++i)
        FUZZ_CHECK(PlantMgr.m_fCropPriceFactor[i] >= PHYSICS_PRICE_FACTOR_MIN &&
                   PlantMgr.m_fCropPriceFactor[i] <= PHYSICS_PRICE_FACTOR_MAX);

    for (int32_t slot = FIRST_MESH; slot < Engine.m_MeshMark; ++slot) {
        const strObject& o = Engine.m_hObjects[slot];
        if (!o.bActive)
            continue;
        FUZZ_CHECK(fuzz::IsTerminated(o.szName, sizeof(o.szName)));
        const strTruck* t = o.hTruck;
        if (!t)
            continue;
        FUZZ_CHECK(t->LoadedBales <= TRUCK_BALE_SLOTS && t->dwMaxKostek <= TRUCK_BALE_SLOTS);
        FUZZ_CHECK(fuzz::IsTerminated(t->BaleKindName, sizeof(t->BaleKindName)));
        for (uint32_t s = 0; s < t->LoadedBales; ++s)
            FUZZ_CHECK(!t->LoadedBaleObjects[s] || t->LoadedBaleObjects[s]->bActive);
    }

    // The removed vehicles go, then the pending hitches are carried out.
    Engine.DeleteFlaggedObjects();
    SaveMgr.m_bWorldFromSave = 1;
    SaveMgr.m_FramesSinceLoad = 100;
    for (int i = 0; i < STEPS_AFTER_LOAD; ++i)
        Physics.Update();

    FILE* out = std::tmpfile();
    FUZZ_CHECK(out != nullptr);
    FUZZ_CHECK(Physics.Save(out));
    std::fclose(out);

    // The next input starts from an empty world.
    Engine.DeleteAllObjects();
    SaveMgr.m_bWorldFromSave = 0;
    SaveMgr.m_FramesSinceLoad = 0;
}
