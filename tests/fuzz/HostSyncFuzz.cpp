// The guest's side of the host sync, one datagram per input, read as the
// client reads it and handed to its handler on a small world: the game state
// (7), the field list (9) and a vehicle set (10, queued and built at once,
// on fixture vehicles made of box meshes). Any datagram is handled without
// harm: the calendar and clock stay within their tables, the animal counts
// within their herds, a set builds at most its three parts, each from a
// description's prefab with its name ended in its field.
#include "tests/fuzz/FuzzTarget.h"

#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/AnimalMgr.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Messages.h"
#include "multiplayer/Multi.h"
#include "multiplayer/MultiHandlers.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "tests/physics/world/BoxMeshes.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char SCRIPT[] =
    "Vehicle Ciagnik\nprefab models\\hs_tractor.x\ntraktor\nplayer_can_drive\nMass 3000\nhak hak\nzaczep3p z3p\n"
    "front_wheel models\\hs_wheel.x hak 1\nrear_wheel models\\hs_wheel.x hak 1\n"
    "Vehicle Kombajn\nprefab models\\hs_combine.x\nkombajn\nplayer_can_drive\nMass 6000\nhak hak\n"
    "front_wheel models\\hs_wheel.x hak 1\nrear_wheel models\\hs_wheel.x hak 1\n"
    "Vehicle Heder\nprefab models\\hs_header.x\nheder\nMass 900\nhak hak\n"
    "Vehicle Przyczepa\nprefab models\\hs_trailer.x\nprzyczepa\nMass 1000\nhak hak\n"
    "front_wheel models\\hs_wheel.x hak 1\nrear_wheel models\\hs_wheel.x hak 1\n"
    "Vehicle Kultywator\nprefab models\\hs_cult.x\nprzyczepa\nMass 400\nzaczep3p z3p\n";
constexpr uint32_t FIELDS = 4;   // plain fields without cells

void MakeWorld()
{
    static physicstest::BoxMeshMgr meshes;
    static bool made = false;
    if (made)
        return;
    made = true;
    fuzz::EnterFixture();
    InstallMeshMgr(&meshes);
    const char sockets[] = "socket hak 0 -2.2 0.5\r\nsocket z3p 0 -2.3 0.4\r\nsocket heder 0 2 0.5\r\n";
    fuzz::WriteMeshSockets({"hs_tractor", "hs_combine", "hs_header", "hs_trailer", "hs_cult"}, sockets);
    FUZZ_CHECK(fuzz::LoadVehicleScript("fuzz_sync.txt", SCRIPT) == 5);
    Engine.m_FrameTime = 0.01f;
    Multi.m_bMultiOn = 1;
    Multi.m_bHost = 0;
}

// The datagram read as the client reads it; false when it is dropped.
template <class MSG>
bool Read(const uint8_t* data, size_t size, MSG* msg)
{
    return ReadMessage(data, size, msg).bTaken;
}

} // namespace

FUZZ_TARGET(host_sync_info)(const uint8_t* data, size_t size)
{
    MakeWorld();
    MsgServerInfo_t msg;
    if (Read(data, size, &msg))
        OnReceiveServerInfo(msg);
    FUZZ_CHECK(Env.m_dwMonth < static_cast<uint32_t>(MONTHS_IN_YEAR));
    FUZZ_CHECK(Env.m_dwDayOfYear < DAYS_IN_YEAR);
    FUZZ_CHECK(Env.m_dwDayInMonth < EEnv::m_dwMonthLength[Env.m_dwMonth]);
    FUZZ_CHECK(Env.m_dwCurrentPora < static_cast<uint32_t>(MAX_PORY));
    FUZZ_CHECK(Env.m_fPora >= 0.0f && Env.m_fPora <= 24.0f);
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        FUZZ_CHECK(CAnimalMgr::m_iCount[s] >= 0 && CAnimalMgr::m_iCount[s] <= CAnimalMgr::TableSize(s));
    fuzz::AfterInput();
}

FUZZ_TARGET(host_sync_fields)(const uint8_t* data, size_t size)
{
    MakeWorld();
    PlantMgr.m_dwGrass = FIELDS;
    MsgServerInfoPol_t msg;
    const bool taken = Read(data, size, &msg);
    if (taken)
        OnReceiveServerInfoPol(msg);
    for (uint32_t f = 0; f < FIELDS; ++f) {
        FUZZ_CHECK(PlantMgr.m_Grass[f].bBought == (taken ? msg.bBought[f] : 0));
        PlantMgr.m_Grass[f].bBought = 0;
        PlantMgr.m_Orchards[f].bIsOrchard = 0;
    }
    PlantMgr.m_dwGrass = 0;
    fuzz::AfterInput();
}

FUZZ_TARGET(host_sync_vehicles)(const uint8_t* data, size_t size)
{
    MakeWorld();
    MsgServerInfoPojazdu msg;
    if (Read(data, size, &msg)) {
        QueueInfoPojazdu(msg);
        Multi.UpdateInfoPojazdow();
    }
    FUZZ_CHECK(Multi.QueuedInfoPojazdow() == 0);
    int vehicles = 0;
    for (int32_t i = 0; i < END_MESHES; ++i) {
        const strObject& o = Engine.m_hObjects[i];
        if (!o.bActive || !o.hTruck)
            continue;
        ++vehicles;
        FUZZ_CHECK(FindVehicleDsc(o.szFileName) != nullptr);
        FUZZ_CHECK(fuzz::IsTerminated(o.szName, sizeof(o.szName)));
    }
    FUZZ_CHECK(vehicles <= 3);
    Engine.DeleteAllObjects();
    Multi.ClearVehicleInfoQueue();
    fuzz::AfterInput();
}
