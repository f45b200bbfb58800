// The hitching tests' world: fixture vehicles of every hitch kind built from
// box meshes with their sockets (a tractor with rear, upper, three-point and
// front links, a combine with its header, trailers, implements), made by name.
#pragma once

#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/engine/StandInCalls.h"
#include "multiplayer/Multi.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"

#include <cstring>
#include <string>
#include <vector>

namespace hitchtest {

using namespace physicstest;

// Socket lines give x, then z (along), then y (up).
const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\h_tractor.x", "socket hak 0 -2.2 0.5\r\nsocket hakg 0 -2.1 1.2\r\nsocket z3p 0 -2.3 0.4\r\n"
                            "socket f3p 0 2.2 0.6\r\nsocket lift 0 3 1\r\nsocket kierowca 0 0.5 1.5\r\n"},
    {"models\\h_trailer.x", "socket hak 0 2.5 0.7\r\nsocket zs 0 2.1 0.6\r\nsocket z3p 0 1.5 0.3\r\n"
                            "socket f3p 0 -1.2 0.5\r\nsocket heder 0 -0.4 0.5\r\n"},
    {"models\\h_drawbar.x", "socket tp 0 -1 0\r\nsocket tt 0 1.2 0.1\r\n"},
    {"models\\h_lift.x", "socket heder 0 0.8 -0.2\r\n"},
};

constexpr char kWheels[] = "front_wheel models\\h_wheel.x hak 1\nrear_wheel models\\h_wheel.x hak 1\n";

// Every fixture vehicle: its name and description lines. Tractors and
// combines use the tractor body, the rest the trailer body (a combine
// without lift sockets a body of its own). The combine with its lift and the
// header it carries share a "kombajn_id".
const std::pair<const char*, const char*> kVehicles[] = {
    {"Ciagnik", "prefab models\\h_tractor.x\ntraktor\nplayer_can_drive\nMass 3000\nhak hak\nhak_gorny hakg\n"
                "zaczep3p z3p\nzaczep_front3p f3p\nshaft1 models\\h_shaft.x\n"},
    {"Kombajn", "prefab models\\h_combine.x\nkombajn\nkombajn_id 1\nplayer_can_drive\nMass 6000\nhak hak\n"
                "rotate_cmd0 0.5\nattachment models\\h_lift.x lift\n"},
    {"Kombajn2", "prefab models\\h_combine2.x\nkombajn\nMass 6000\nrotate_cmd0 0.5\nattachment models\\h_lift2.x lift\n"},
    {"Przyczepa", "prefab models\\h_trailer.x\nprzyczepa\nMass 1000\nhak hak\n"},
    {"Wywrotka", "prefab models\\h_grain.x\nprzyczepa\ngrain\nMass 2000\nhak hak\n"
                 "zaczep models\\h_drawbar.x zs tp tt\nthill models\\h_thill.x tp tt\n"},
    {"Gorna", "prefab models\\h_upper.x\nprzyczepa\nZaczep_do_hak_gorny\nMass 1000\nhak hak\n"},
    {"Prasa", "prefab models\\h_baler.x\nprzyczepa\nprasa\nMass 1500\nhak hak\n"},
    {"Zlamana", "prefab models\\h_broken.x\nprzyczepa\nMass 1000\nhak hak\nzaczep models\\missing_bar.x zs tp tt\n"},
    {"Plug", "prefab models\\h_plough.x\nprzyczepa\nplug\nMass 400\nzaczep3p z3p\n"},
    {"Kultywator", "prefab models\\h_cult.x\nprzyczepa\nMass 400\nzaczep3p z3p\n"},
    {"Przod", "prefab models\\h_front.x\nprzyczepa\nfront3p\nMass 300\nzaczep_front3p f3p\n"},
    {"Heder", "prefab models\\h_header.x\nheder\nkombajn_id 1\nMass 900\n"},
    {"Rozsiewacz", "prefab models\\h_spreader.x\nprzyczepa\nnawoz\nMass 800\nhak hak\n"},
    {"Skladany", "prefab models\\h_fold.x\nprzyczepa\nMass 400\nzaczep3p z3p\nrotate_cmd4 1.6 0.5 Z 0 1\n"
                 "attachment models\\h_front.x wing\n"},
};

class Hitching : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        Multi.m_bMultiOn = 0;
        ClearStandInCalls();
        meshes().SetBox("models\\h_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        std::vector<std::pair<const char*, const char*>> sockets(std::begin(kSocketFiles), std::end(kSocketFiles));
        // The other bodies share the tractor's or the trailer's sockets.
        sockets.emplace_back("models\\h_combine.x", kSocketFiles[0].second);
        for (const char* body : {"models\\h_grain.x", "models\\h_upper.x", "models\\h_baler.x", "models\\h_broken.x",
                                 "models\\h_plough.x", "models\\h_cult.x", "models\\h_front.x", "models\\h_header.x",
                                 "models\\h_spreader.x", "models\\h_fold.x"})
            sockets.emplace_back(body, kSocketFiles[1].second);
        LoadSocketFiles("hitch", sockets);
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + (std::strcmp(name, "Heder") ? kWheels : "");
        LoadFixtureVehicles("hitch.txt", script);
    }
    void TearDown() override
    {
        Multi.m_bMultiOn = 0;
        ClearStandInCalls();
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    static HOBJECT Vehicle(const char* name, vm::Float3 at) { return FixtureVehicle(name, at); }

    static int ActiveMeshes()
    {
        int n = 0;
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
            n += Engine.m_hObjects[i].bActive ? 1 : 0;
        return n;
    }

    static float WheelBrake(HOBJECT vehicle)
    {
        strTruckWheelInfo wheel;
        EXPECT_TRUE(GetTruckWheelInfo(vehicle->hTruck, 0, &wheel));
        return wheel.fBrake;
    }
};

} // namespace hitchtest
