// The guest's records of fields and orchards, one datagram per input, read as
// the client's receive loop reads them and handed to their handlers on a
// tiny world: a plain field of 30 cells, an orchard, and a machine with one
// working effect (its Pesel 1, 2, 3). Types 11 (field chunk), 12 (orchard
// chunk), 513 (purchase), 514 (tool work) and 515 (working effects): the
// input's first four bytes are replaced by the target's type. Any datagram
// is handled without harm; the fields keep their cell and tree counts.
#include "tests/fuzz/FuzzTarget.h"

#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Messages.h"
#include "multiplayer/Multi.h"
#include "multiplayer/MultiHandlers.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace {

constexpr uint32_t PLAIN = 0, ORCHARD = 1;

// A field's grid of cells from (x0, 0).
void GiveCells(uint32_t field, uint32_t szer, uint32_t wys, float x0)
{
    strField& rec = PlantMgr.m_Grass[field];
    delete[] rec.pPlants;
    rec.dwSzer = szer;
    rec.dwWys = wys;
    rec.dwPlants = szer * wys;
    rec.pPlants = new strPlant[rec.dwPlants]();
    for (uint32_t k = 0; k < rec.dwPlants; ++k)
        rec.pPlants[k] = strPlant{x0 + 1.3f * static_cast<float>(k % szer), 0.0f, 1.3f * static_cast<float>(k / szer),
                                  PF_EXISTS, 0};
    rec.bEnabled = 1;
}

struct World {
    World()
    {
        fuzz::EnterFixture();
        Multi.m_bMultiOn = 0;   // nothing could be sent: no client
        PlantMgr.m_dwGrass = 2;
        Build();
        strObjectParams params;
        params.ObjectType = OBJECT_LIGHT;
        machine = Engine.AddObject(&params);
        FUZZ_CHECK(machine != nullptr);
        dsc.dwWorkingFX = 1;
        std::snprintf(dsc.working_FX[0].name, DSC_SOCKET, "afx_fuzz");
        truck.pDsc = &dsc;
        truck.hObject = machine;
        machine->hTruck = &truck;
        machine->Pesel = strPesel{1, 2, 3};
    }
    // The fields as they were: a record may have turned one into the other.
    void Build()
    {
        PlantMgr.ConvertOrchardToField(PLAIN);
        PlantMgr.ConvertOrchardToField(ORCHARD);
        GiveCells(PLAIN, 6, 5, 0.0f);
        GiveCells(ORCHARD, 12, 14, 100.0f);
        PlantMgr.ZamienPoleNaSad(ORCHARD);
    }
    void Check()
    {
        FUZZ_CHECK(PlantMgr.m_dwGrass.load() == 2);
        FUZZ_CHECK(PlantMgr.m_Grass[PLAIN].dwPlants == 30 && PlantMgr.m_Grass[ORCHARD].dwPlants == 168);
        for (uint32_t f : {PLAIN, ORCHARD}) {
            const strOrchard& orchard = PlantMgr.m_Orchards[f];
            FUZZ_CHECK(!orchard.bIsOrchard ||
                       (PlantMgr.m_pOrchardTrees[f] && orchard.dwTrees == orchard.dwSzer * orchard.dwWys));
        }
        PlantMgr.m_dwToolQueue = 0;
        PlantMgr.m_Coverings[PLAIN].dwRepaints = 0;
        PlantMgr.m_Coverings[ORCHARD].dwRepaints = 0;
        Build();
        fuzz::AfterInput();
    }
    HOBJECT machine = nullptr;
    strTruck truck;
    strVehicleDsc dsc{};
};

template <class MSG>
void ReadAndHandle(const uint8_t* data, size_t size)
{
    static World world;
    std::vector<uint8_t> datagram(data, data + size);
    const uint32_t type = MSG::TYPE;
    if (datagram.size() >= 4)
        std::memcpy(datagram.data(), &type, 4);
    MSG msg;
    if (ReadMessage(datagram.data(), datagram.size(), &msg).bTaken) {
        if constexpr (std::is_same_v<MSG, MsgServerSyncField_t>)
            OnReceiveServerSyncField(msg);
        else if constexpr (std::is_same_v<MSG, MsgServerSyncOrchard_t>)
            OnReceiveServerSyncOrchard(msg);
        else if constexpr (std::is_same_v<MSG, MsgClientBuyField_t>)
            OnReceiveBuyField(msg);
        else if constexpr (std::is_same_v<MSG, MsgClientFieldWork_t>)
            OnReceiveFieldWork(msg);
        else
            OnReceiveClientFieldCells(msg);
    }
    world.Check();
}

} // namespace

FUZZ_TARGET(field_chunk)(const uint8_t* data, size_t size) { ReadAndHandle<MsgServerSyncField_t>(data, size); }
FUZZ_TARGET(orchard_chunk)(const uint8_t* data, size_t size) { ReadAndHandle<MsgServerSyncOrchard_t>(data, size); }
FUZZ_TARGET(buy_field)(const uint8_t* data, size_t size) { ReadAndHandle<MsgClientBuyField_t>(data, size); }
FUZZ_TARGET(field_work)(const uint8_t* data, size_t size) { ReadAndHandle<MsgClientFieldWork_t>(data, size); }
FUZZ_TARGET(field_cells)(const uint8_t* data, size_t size) { ReadAndHandle<MsgClientWorkingEffects_t>(data, size); }
