// The other players' avatars: the colour file, the records a world update
// fills, the names players announce, and the figures that walk where the
// other players walk (headless, on the global object table).
#include "multiplayer/Messages.h"
#include "multiplayer/Multi.h"

#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "platform/os/Os.h"
#include "physics/vehicles/Truck.h"
#include "tests/TestSupport.h"
#include "tests/physics/world/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

void ExpectNear3(const vm::Float3& got, vm::Float3 want, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

std::string ColorPath() { return plat::NativePath("scripts\\multi_color.txt"); }

const std::string FORTY(40, 'p');
const std::string THIRTY_ONE(31, 'p');

// The colour file: three lines, red, green and blue; a value outside 0 to
// 255 counts as 255; no file gives the yellow default.
TEST(MultiColor, ThreeLinesOfRedGreenAndBlue)
{
    const std::string sample = testsupport::ReadWholeFile(ColorPath());
    struct Case {
        const char* text;   // null: no file
        uint32_t colour;
    };
    const Case cases[] = {
        {"300\r\n10\r\n20\r\n", 0xFFFF0A14u},
        {nullptr, 0xFFFDE201u},
        {"0\r\n0\r\n0\r\n", 0xFF000000u},
        // Text after the number is ignored; below 0 is out of range too.
        {"255 red\r\n-1\r\n7 blue\r\n", 0xFFFFFF07u},
        // Missing lines read as 0.
        {"12\r\n", 0xFF0C0000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no file");
        if (c.text)
            testsupport::WriteWholeFile(ColorPath(), c.text);
        else
            std::remove(ColorPath().c_str());
        EXPECT_EQ(ReadMultiColor(), c.colour);
    }
    testsupport::WriteWholeFile(ColorPath(), sample);
}

// An object moves first to within 1.2 of its target, then halfway there.
TEST(MultiAvatars, StepIsClampedToReachThenHalfway)
{
    struct Case {
        vm::Float3 current, target, want;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 0}, {5, 0, 0}, {4.4f, 0, 0}, "5 away: 0.6 short"},
        {{0, 0, 0}, {3, 0, 4}, {2.64f, 0, 3.52f}, "5 away on a slant"},
        {{0, 0, 0}, {0, 1.2f, 0}, {0, 0.6f, 0}, "1.2 away: halfway"},
        {{2, 0, 0}, {1, 0, 0}, {1.5f, 0, 0}, "1 away: halfway"},
        {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, "there"},
    };
    for (const Case& c : cases)
        ExpectNear3(StepTowards(c.current, c.target), c.want, c.what);
}

// The announcement carries the slot, at most 31 characters of the name and
// the colour at the record's offsets.
TEST(MultiAvatars, AnnouncementCutsTheNameTo31)
{
    const MsgClientUpAndRunning_t msg = MakeUpAndRunning(2, FORTY.c_str(), 0xFF102030u);
    EXPECT_EQ(msg.bSlot, 2);
    EXPECT_EQ(std::string(msg.szName), THIRTY_ONE);
    uint8_t bytes[MsgClientUpAndRunning_t::SIZE];
    WriteMessage(msg, bytes);
    const uint8_t head[5] = {0x04, 0x02, 0x00, 0x00, 0x02};   // 516, slot 2
    EXPECT_EQ(std::string(bytes, bytes + 5), std::string(head, head + 5));
    EXPECT_EQ(std::string(bytes + 5, bytes + 36), THIRTY_ONE);
    EXPECT_EQ(bytes[36], 0);
    const uint8_t colour[4] = {0x30, 0x20, 0x10, 0xFF};
    EXPECT_EQ(std::string(bytes + 37, bytes + 41), std::string(colour, colour + 4));
}

class MultiAvatarRecords : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override
    {
        Multi.RemoveAllAvatars();
        Reset();
    }
    static void Reset()
    {
        for (strMultiAvatar& a : Multi.m_Avatars)
            a = strMultiAvatar{};
        Multi.m_iLocalPlayer = 0;
    }
    // A world update with the slot connected and its player at the place.
    static MsgServerWorldUpdate_t Update(uint32_t slot, vm::Float3 at, uint8_t driving, uint8_t moving = 0)
    {
        MsgServerWorldUpdate_t update;
        update.bConnected[slot] = 1;
        strMultiPlayerState& s = update.States[slot];
        s.vPosition = at;
        s.vRearPosition = {at.x, at.y, at.z - 4.0f};
        s.vForward = {1.0f, 0.0f, 0.0f};
        s.bDriving = driving;
        s.bMoving = moving;
        s.vWheels[3] = {9.0f, 9.0f, 9.0f};
        s.vRearWheels[0] = {8.0f, 8.0f, 8.0f};
        s.qRearWheels[3] = {0.0f, 1.0f, 0.0f, 0.0f};
        return update;
    }
};

// Places and forward vectors are copied only while the in-vehicle flag
// agrees with the reported driving flag; moving and the wheels always.
TEST_F(MultiAvatarRecords, WorldUpdateKeepsPlacesUntilGetInOrGetOut)
{
    struct Case {
        uint8_t inVehicle, driving;
        bool copied;
        const char* what;
    };
    const Case cases[] = {
        {0, 0, true, "walking"},
        {1, 1, true, "driving"},
        {0, 1, false, "driving before the get-in"},
        {1, 0, false, "walking before the get-out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        strMultiAvatar& a = Multi.m_Avatars[1];
        a.bInVehicle = c.inVehicle;
        a.bDriving = c.inVehicle;
        a.vPosition = {1.0f, 2.0f, 3.0f};
        Multi.CopyWorldUpdate(Update(1, {50.0f, 0.0f, 0.0f}, c.driving, 1));
        EXPECT_EQ(a.bActive, 1);
        ExpectNear3(a.vPosition, c.copied ? vm::Float3{50.0f, 0.0f, 0.0f} : vm::Float3{1.0f, 2.0f, 3.0f}, "place");
        ExpectNear3(a.vRearPosition, c.copied ? vm::Float3{50.0f, 0.0f, -4.0f} : vm::Float3{}, "rear");
        EXPECT_EQ(a.bDriving, c.copied ? c.driving : c.inVehicle);
        EXPECT_EQ(a.bMoving, 1);
        ExpectNear3(a.vWheels[3], {9.0f, 9.0f, 9.0f}, "wheel 3");
        ExpectNear3(a.vWheels[4], {8.0f, 8.0f, 8.0f}, "rear wheel 0");
        EXPECT_EQ(a.qWheels[7].y, 1.0f);
    }
    // A slot the update lists as not connected loses its registration.
    Multi.m_Avatars[2].bActive = 1;
    Multi.m_Avatars[2].bRegistered = 1;
    Multi.CopyWorldUpdate(Update(1, {}, 0));
    EXPECT_EQ(Multi.m_Avatars[2].bActive, 0);
    EXPECT_EQ(Multi.m_Avatars[2].bRegistered, 0);
    EXPECT_EQ(Multi.m_Avatars[0].bActive, 0);
}

// A name is kept to 31 characters; a slot above 2 changes nothing.
TEST_F(MultiAvatarRecords, RegistrationKeeps31CharactersAndIgnoresSlot3)
{
    Multi.RegisterPlayer(2, FORTY.c_str(), 0xFF00FF00u);
    EXPECT_EQ(Multi.m_Avatars[2].bRegistered, 1);
    EXPECT_EQ(std::string(Multi.m_Avatars[2].szName), THIRTY_ONE);
    EXPECT_EQ(Multi.m_Avatars[2].dwColor, 0xFF00FF00u);

    Multi.RegisterPlayer(3, "stranger", 0xFF0000FFu);
    for (const strMultiAvatar& a : Multi.m_Avatars)
        EXPECT_NE(a.dwColor, 0xFF0000FFu);
    EXPECT_EQ(Multi.m_Avatars[0].bRegistered, 0);
    EXPECT_EQ(Multi.m_Avatars[1].bRegistered, 0);
}

// Every other active slot gets a figure; the own slot never does, and a
// figure it has is hidden.
TEST_F(MultiAvatarRecords, OwnSlotNeverGetsAFigure)
{
    Multi.m_iLocalPlayer = 1;
    for (strMultiAvatar& a : Multi.m_Avatars)
        a.bActive = 1;
    for (int frame = 0; frame < 3; ++frame)
        Multi.UpdateAvatarObjects("me");
    EXPECT_NE(Multi.m_Avatars[0].hObject, nullptr);
    EXPECT_EQ(Multi.m_Avatars[1].hObject, nullptr);
    EXPECT_NE(Multi.m_Avatars[2].hObject, nullptr);
    EXPECT_EQ(Multi.m_Avatars[2].dwFrames, 3u);
    EXPECT_TRUE(testsupport::Logged("Dodaje avatar #2"));
    EXPECT_STREQ(Multi.m_Avatars[2].hObject->szFileName, "models\\postacie\\kierowcy\\driver3\\driver3.x");
    // A guest's frame names nobody.
    EXPECT_STREQ(Multi.m_Avatars[1].szName, "");

    // The slot becomes the own one: its figure is hidden, not removed.
    Multi.m_iLocalPlayer = 2;
    Multi.UpdateAvatarObjects("me");
    ASSERT_NE(Multi.m_Avatars[2].hObject, nullptr);
    EXPECT_EQ(Multi.m_Avatars[2].hObject->dwFlags & OBJFLAG_DRAWABLE, 0u);

    // A slot reported inactive loses its figure and registration.
    Multi.m_Avatars[0].bActive = 0;
    Multi.m_Avatars[0].bRegistered = 1;
    Multi.UpdateAvatarObjects("me");
    EXPECT_EQ(Multi.m_Avatars[0].hObject, nullptr);
    EXPECT_EQ(Multi.m_Avatars[0].bRegistered, 0);
    EXPECT_EQ(Multi.m_Avatars[0].dwFrames, 0u);
}

// The host's own record takes the persona name, cut to 31 characters.
TEST_F(MultiAvatarRecords, HostNamesItsOwnRecord)
{
    Multi.UpdateAvatarObjects(FORTY.c_str());
    EXPECT_EQ(std::string(Multi.m_Avatars[0].szName), THIRTY_ONE);
}

// A walking figure steps 0.6 short of a place 5 away (its feet 0.64 below
// the reported point) and faces the forward vector laid flat; a forward
// vector shorter than 0.001 after flattening keeps the figure's rotation.
TEST_F(MultiAvatarRecords, FigureStepsAndTurns)
{
    strMultiAvatar& a = Multi.m_Avatars[1];
    a.bActive = 1;
    Multi.UpdateAvatarObjects("me");
    ASSERT_NE(a.hObject, nullptr);
    const vm::Float3 start = a.hObject->vPosition;
    a.vPosition = {start.x + 5.0f, start.y + 0.64f, start.z};
    a.vForward = {-1.0f, 0.0f, 0.0f};
    Multi.UpdateAvatarObjects("me");
    ExpectNear3(a.hObject->vPosition, {start.x + 4.4f, start.y, start.z}, "0.6 short");
    ExpectNear3(a.hObject->Orientation.vForward, {-1.0f, 0.0f, 0.0f}, "facing");

    struct Case {
        vm::Float3 forward, facing;
        const char* what;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, "zero: kept"},
        {{0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, "straight up: kept"},
        {{0.0f, 0.0f, 0.0009f}, {-1.0f, 0.0f, 0.0f}, "too short: kept"},
        {{0.0f, 0.5f, 2.0f}, {0.0f, 0.0f, 1.0f}, "laid flat"},
    };
    for (const Case& c : cases) {
        a.vForward = {-1.0f, 0.0f, 0.0f};
        Multi.UpdateAvatarObjects("me");
        a.vForward = c.forward;
        Multi.UpdateAvatarObjects("me");
        ExpectNear3(a.hObject->Orientation.vForward, c.facing, c.what);
    }
}

// Driving reported before the get-in: the figure stays with its last
// walking place.
TEST_F(MultiAvatarRecords, DrivingBeforeGetInKeepsTheWalkingPlace)
{
    Multi.CopyWorldUpdate(Update(1, {10.0f, 0.64f, 0.0f}, 0));
    for (int frame = 0; frame < 20; ++frame)
        Multi.UpdateAvatarObjects("me");
    strMultiAvatar& a = Multi.m_Avatars[1];
    ASSERT_NE(a.hObject, nullptr);
    ExpectNear3(a.hObject->vPosition, {10.0f, 0.0f, 0.0f}, "walked there");
    for (int frame = 0; frame < 5; ++frame) {
        Multi.CopyWorldUpdate(Update(1, {300.0f, 0.64f, 0.0f}, 1));
        Multi.UpdateAvatarObjects("me");
    }
    ExpectNear3(a.hObject->vPosition, {10.0f, 0.0f, 0.0f}, "stays");
    EXPECT_EQ(a.hObject->dwFlags & OBJFLAG_DRAWABLE, OBJFLAG_DRAWABLE);
}

// Leaving the world: every record inactive, every figure gone, a vehicle a
// player drove no longer marked as driven from afar.
TEST_F(MultiAvatarRecords, RemoveAllAvatarsForgetsFiguresAndVehicles)
{
    Multi.m_Avatars[1].bActive = 1;
    Multi.m_Avatars[2].bActive = 1;
    Multi.UpdateAvatarObjects("me");
    HOBJECT vehicle = Engine.AddObjectFromFile(OBJECT_SKINMESH, "models\\postacie\\kierowcy\\driver1\\driver1.x", 0, 0,
                                               nullptr, nullptr, nullptr);
    ASSERT_NE(vehicle, nullptr);
    vehicle->bPlayerInside = 1;
    strMultiAvatar& a = Multi.m_Avatars[2];
    a.hVehicle = vehicle;
    a.bInVehicle = 1;
    a.bRegistered = 1;
    a.bSeatAnnounced = 1;
    Multi.RemoveAllAvatars();
    for (const strMultiAvatar& r : Multi.m_Avatars) {
        EXPECT_EQ(r.bActive, 0);
        EXPECT_EQ(r.bRegistered, 0);
        EXPECT_EQ(r.hObject, nullptr);
    }
    EXPECT_EQ(a.hVehicle, nullptr);
    EXPECT_EQ(a.bInVehicle, 0);
    EXPECT_EQ(a.bSeatAnnounced, 0);
    EXPECT_EQ(vehicle->bPlayerInside, 0);
    Engine.DeleteObject(vehicle);

    // Slot 3 and a slot without a figure are left alone.
    Multi.m_Avatars[1].bRegistered = 1;
    Multi.RemoveAvatar(1);
    Multi.RemoveAvatar(3);
    Multi.AddAvatar(3);
    EXPECT_EQ(Multi.m_Avatars[1].bRegistered, 1);
}

// A vehicle that another player drives, on box meshes: a 2 x 1 x 4 body
// with four wheels and a driver's seat.
class MultiAvatarVehicle : public physicstest::PhysicsWorld {
protected:
    static constexpr const char* BODY = "models\\avatar_truck.x";
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        meshes().SetBox(BODY, {{-1.0f, 0.0f, -2.0f}, {1.0f, 1.0f, 2.0f}});
        meshes().SetBox("models\\avatar_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        plat::CreateFolder("scripts\\mesh_sockets");
        testsupport::WriteWholeFile(plat::NativePath("scripts\\mesh_sockets\\avatar_truck.txt"),
                                    std::string("mesh_filename ") + BODY +
                                        "\r\nsocket wfl -0.8 1.5 0.4\r\nsocket wfr 0.8 1.5 0.4\r\n"
                                        "socket wrl -0.8 -1.5 0.4\r\nsocket wrr 0.8 -1.5 0.4\r\n"
                                        "socket kierowca 0.3 -0.5 1.6\r\n");
        MeshSocketsMgr::LoadAll();
        plat::CreateFolder("scripts\\vehicles\\fixtures");
        testsupport::WriteWholeFile(plat::NativePath("scripts\\vehicles\\fixtures\\truck.txt"),
                                    std::string("Vehicle Fixture\nprefab ") + BODY +
                                        "\nfront_wheel models\\avatar_wheel.x wfl 1\n"
                                        "front_wheel models\\avatar_wheel.x wfr 1\n"
                                        "rear_wheel models\\avatar_wheel.x wrl 1\n"
                                        "rear_wheel models\\avatar_wheel.x wrr 1\n");
        Physics.m_dwVehicleDsc = 0;
        Physics.ReadVehicleScript("scripts\\vehicles\\fixtures\\truck.txt", "truck.txt");
        strObjectParams params;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", BODY);
        m_Vehicle = Engine.AddObject(&params);
        Physics.CreateTruckForObject(m_Vehicle);
        for (strMultiAvatar& a : Multi.m_Avatars)
            a = strMultiAvatar{};
        Multi.m_iLocalPlayer = 0;
    }
    void TearDown() override
    {
        Multi.RemoveAllAvatars();
        for (strMultiAvatar& a : Multi.m_Avatars)
            a = strMultiAvatar{};
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }
    HOBJECT m_Vehicle = nullptr;
};

// Driving: the vehicle steps 0.6 short of a place 5 away, is marked as
// driven from afar with a driver on its seat, its wheels step towards the
// reported ones and take their rotations, and the walking figure is hidden.
// Getting out takes the mark and the driver away and shows the figure.
TEST_F(MultiAvatarVehicle, DrivenVehicleFollowsTheReports)
{
    ASSERT_TRUE(m_Vehicle && m_Vehicle->hTruck);
    strTruck* truck = m_Vehicle->hTruck;
    ASSERT_EQ(truck->dwWheels, 4u);
    strMultiAvatar& a = Multi.m_Avatars[1];
    a.bActive = 1;
    a.bInVehicle = 1;
    a.bDriving = 1;
    a.hVehicle = m_Vehicle;
    a.vForward = m_Vehicle->Orientation.vForward;
    a.vPosition = m_Vehicle->vPosition;
    for (uint32_t i = 0; i < 4; ++i) {
        a.vWheels[i] = truck->hWheels[i]->vPosition;
        a.qWheels[i] = truck->hWheels[i]->Orientation.qRotation;
    }
    Multi.UpdateAvatarObjects("me");
    ASSERT_NE(a.hObject, nullptr);
    EXPECT_EQ(a.hObject->dwFlags & OBJFLAG_DRAWABLE, 0u);
    EXPECT_EQ(m_Vehicle->bPlayerInside, 1);
    EXPECT_NE(truck->hDriver, nullptr);
    EXPECT_EQ(truck->WheelsPlacedByNetwork, 1);

    const vm::Float3 start = m_Vehicle->vPosition;
    const vm::Float3 wheel = truck->hWheels[0]->vPosition;
    a.vPosition = {start.x + 5.0f, start.y, start.z};
    a.vForward = {1.0f, 0.0f, 0.0f};
    a.vWheels[0] = {wheel.x + 5.0f, wheel.y, wheel.z};
    a.qWheels[0] = {0.0f, 0.70710678f, 0.0f, 0.70710678f};   // a quarter turn about y
    Multi.UpdateAvatarObjects("me");
    ExpectNear3(m_Vehicle->vPosition, {start.x + 4.4f, start.y, start.z}, "vehicle 0.6 short");
    ExpectNear3(m_Vehicle->Orientation.vForward, {1.0f, 0.0f, 0.0f}, "vehicle facing");
    ExpectNear3(truck->hWheels[0]->vPosition, {wheel.x + 4.4f, wheel.y, wheel.z}, "wheel 0.6 short");
    ExpectNear3(truck->hWheels[0]->Orientation.vForward, {1.0f, 0.0f, 0.0f}, "wheel turned");

    a.bInVehicle = 0;
    a.bDriving = 0;
    Multi.UpdateAvatarObjects("me");
    EXPECT_EQ(m_Vehicle->bPlayerInside, 0);
    EXPECT_EQ(truck->hDriver, nullptr);
    EXPECT_EQ(a.hObject->dwFlags & OBJFLAG_DRAWABLE, OBJFLAG_DRAWABLE);
    EXPECT_EQ(a.hVehicle, m_Vehicle);
}

} // namespace
