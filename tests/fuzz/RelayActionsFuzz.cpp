// The relayed vehicle actions as a client receives them from its game server,
// one target per record type, one datagram per input, read by their readers and handed to their receivers
// in a small world of fixture vehicles made of box meshes with known Pesels
// (0x51, 0x52, n): 0 a tractor with rear, three-point and front links and a
// driver's seat, 1 a trailer, 2 a plough, 3 a combine, 4 its header, 5 a
// front implement, 6 a crate that is no vehicle. Any record is taken without
// harm; no vehicle ends hitched to itself; the avatars name only vehicles of
// the world. Each input starts from the world unhitched and undriven.
#include "tests/fuzz/FuzzTarget.h"

#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "multiplayer/Messages.h"
#include "multiplayer/Multi.h"
#include "multiplayer/MultiHandlers.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "tests/physics/world/SkinModelMeshes.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

constexpr char WHEELS[] = "front_wheel models\\ra_wheel.x hak 1\nrear_wheel models\\ra_wheel.x hak 1\n";
constexpr const char* VEHICLES[][2] = {
    {"Ciagnik", "prefab models\\ra_tractor.x\ntraktor\nplayer_can_drive\nMass 3000\nhak hak\nzaczep3p z3p\n"
                "zaczep_front3p f3p\n"},
    {"Przyczepa", "prefab models\\ra_trailer.x\nprzyczepa\nMass 1000\nhak hak\n"},
    {"Plug", "prefab models\\ra_plough.x\nprzyczepa\nplug\nMass 400\nzaczep3p z3p\n"},
    {"Kombajn", "prefab models\\ra_combine.x\nkombajn\nkombajn_id 1\nplayer_can_drive\nMass 6000\nhak hak\n"
                "rotate_cmd0 0.5\nattachment models\\ra_lift.x lift\n"},
    {"Heder", "prefab models\\ra_header.x\nheder\nkombajn_id 1\nMass 900\n"},
    {"Przod", "prefab models\\ra_front.x\nprzyczepa\nfront3p\nMass 300\nzaczep_front3p f3p\n"},
};
constexpr int VEHICLE_COUNT = 6;
constexpr int OBJECT_COUNT = VEHICLE_COUNT + 1;

class DriverMeshes : public physicstest::SkinModelMeshes {
public:
    DriverMeshes() { AddAnimation("drive", 2.0f); }
};

HOBJECT s_Objects[OBJECT_COUNT] = {};

HOBJECT AddObject(const char* file, float x)
{
    strObjectParams params;
    params.iFlags = static_cast<int32_t>(OBJECT_DEFAULT_FLAGS);
    params.vPosition = vm::Float3{x, 0.0f, 0.0f};
    params.vScale = vm::Float3{1.0f, 1.0f, 1.0f};
    std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", file);
    return Engine.AddObject(&params);
}

void MakeWorld()
{
    static DriverMeshes meshes;
    static bool made = false;
    if (made)
        return;
    made = true;
    fuzz::EnterFixture();
    InstallMeshMgr(&meshes);
    const char sockets[] = "socket hak 0 -2.2 0.5\r\nsocket z3p 0 -2.3 0.4\r\nsocket f3p 0 2.2 0.6\r\n"
                           "socket lift 0 3 1\r\nsocket heder 0 -0.4 0.5\r\nsocket kierowca 0 0.5 1.5\r\n";
    fuzz::WriteMeshSockets({"ra_tractor", "ra_trailer", "ra_plough", "ra_combine", "ra_header", "ra_front", "ra_lift"},
                           sockets);
    std::string script;
    for (const auto& vehicle : VEHICLES)
        script += std::string("Vehicle ") + vehicle[0] + "\n" + vehicle[1] + WHEELS;
    FUZZ_CHECK(fuzz::LoadVehicleScript("fuzz_relay.txt", script) == VEHICLE_COUNT);
    for (int i = 0; i < VEHICLE_COUNT; ++i) {
        s_Objects[i] = AddObject(Physics.m_VehicleDsc[i].prefab, 12.0f * static_cast<float>(i));
        FUZZ_CHECK(s_Objects[i] != nullptr);
        Physics.CreateTruckForObject(s_Objects[i]);
        FUZZ_CHECK(s_Objects[i]->hTruck != nullptr);
    }
    s_Objects[VEHICLE_COUNT] = AddObject("models\\ra_crate.x", -20.0f);
    FUZZ_CHECK(s_Objects[VEHICLE_COUNT] != nullptr);
    for (int i = 0; i < OBJECT_COUNT; ++i)
        s_Objects[i]->Pesel = strPesel{0x51, 0x52, static_cast<uint32_t>(i)};
    Physics.m_fDt = 0.01f;
    Engine.m_FrameTime = 0.01f;
    Multi.m_bMultiOn = 1;
}

// Every vehicle unhitched, undriven and at rest; the avatars empty.
void ResetWorld()
{
    for (int i = 0; i < VEHICLE_COUNT; ++i) {
        HOBJECT v = s_Objects[i];
        for (int k = 0; k < 3 && (v->hTruck->hRearPartner || v->hTruck->hFrontPartner); ++k)
            Physics.DetachHitched(v, true);
        v->bPlayerInside = 0;
        Physics.RemoveDriverFigure(v);
    }
    for (strMultiAvatar& avatar : Multi.m_Avatars)
        avatar = strMultiAvatar{};
}

bool InWorld(HOBJECT object)
{
    for (HOBJECT known : s_Objects)
        if (object == known)
            return true;
    return false;
}

template <class MSG>
void Receive(const MSG& msg)
{
    if constexpr (std::is_same_v<MSG, MsgClientWsiadz_t>)
        OnReceiveClientWsiadz(msg);
    else if constexpr (std::is_same_v<MSG, MsgClientWysiadz_t>)
        OnReceiveClientWysiadz(msg);
    else if constexpr (std::is_same_v<MSG, MsgClientZaczep_t>)
        OnReceiveClientZaczep(msg);
    else if constexpr (std::is_same_v<MSG, MsgClientOdczep_t>)
        OnReceiveClientOdczep(msg);
    else if constexpr (std::is_same_v<MSG, MsgClientZaczepP_t>)
        OnReceiveClientZaczepP(msg);
    else if constexpr (std::is_same_v<MSG, MsgClientOdczepP_t>)
        OnReceiveClientOdczepP(msg);
    else if constexpr (std::is_same_v<MSG, MsgClientImplementAction_t>)
        OnReceiveClientImplementAction(msg);
    else if constexpr (std::is_same_v<MSG, MsgClientTruckSynchroMulti_t>)
        OnReceiveTruckSynchroMulti(msg);
}

// One relayed record of the type: the input with its first four bytes made
// the type, read as the client's receive loop reads it into a buffer of the
// datagram's size, and handed to its receiver.
template <class MSG>
void ReadAndReceive(const uint8_t* data, size_t size)
{
    MakeWorld();
    ResetWorld();
    std::vector<uint8_t> datagram(data, data + size);
    const uint32_t type = MSG::TYPE;
    if (datagram.size() >= 4)
        std::memcpy(datagram.data(), &type, 4);
    MSG msg;
    if (ReadMessage(datagram.data(), datagram.size(), &msg).bTaken)
        Receive(msg);
    for (int i = 0; i < VEHICLE_COUNT; ++i) {
        const strTruck* t = s_Objects[i]->hTruck;
        FUZZ_CHECK(t->hRearPartner != s_Objects[i] && t->hFrontPartner != s_Objects[i]);
    }
    for (const strMultiAvatar& avatar : Multi.m_Avatars)
        FUZZ_CHECK(!avatar.hVehicle || InWorld(avatar.hVehicle));
    Physics.Update();
    fuzz::AfterInput();
}

} // namespace

FUZZ_TARGET(relay_get_in)(const uint8_t* data, size_t size) { ReadAndReceive<MsgClientWsiadz_t>(data, size); }
FUZZ_TARGET(relay_get_out)(const uint8_t* data, size_t size) { ReadAndReceive<MsgClientWysiadz_t>(data, size); }
FUZZ_TARGET(relay_hitch)(const uint8_t* data, size_t size) { ReadAndReceive<MsgClientZaczep_t>(data, size); }
FUZZ_TARGET(relay_unhitch)(const uint8_t* data, size_t size) { ReadAndReceive<MsgClientOdczep_t>(data, size); }
FUZZ_TARGET(relay_hitch_3p)(const uint8_t* data, size_t size) { ReadAndReceive<MsgClientZaczepP_t>(data, size); }
FUZZ_TARGET(relay_unhitch_3p)(const uint8_t* data, size_t size) { ReadAndReceive<MsgClientOdczepP_t>(data, size); }
FUZZ_TARGET(relay_implement_action)(const uint8_t* data, size_t size)
{
    ReadAndReceive<MsgClientImplementAction_t>(data, size);
}
FUZZ_TARGET(relay_machine_state)(const uint8_t* data, size_t size)
{
    ReadAndReceive<MsgClientTruckSynchroMulti_t>(data, size);
}
