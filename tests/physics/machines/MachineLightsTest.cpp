// The attachment numbers of the descriptions, the pistons between their
// sockets and the vehicle lights (glows, lamp projectors, the light key) on
// fixture vehicles built from box meshes, GL-free.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/base/Orientation.h"
#include "environment/FX.h"
#include "physics/machines/AttachmentNumbers.h"
#include "physics/vehicles/Truck.h"

#include <cmath>

namespace {

using namespace physicstest;

// Socket lines give x, then z (along), then y (up).
const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\l_tractor.x", "socket hak 0 -2.2 0.5\r\nsocket fl 0.5 2 1.5\r\nsocket fr -0.5 2 1.5\r\n"
                            "socket wl 0 -1 2.5\r\nsocket tl 0.5 -2 1\r\nsocket rev 0 -2 0.8\r\n"
                            "socket ps 0 0 1\r\nsocket pc 0 0 1\r\nsocket pt 0 1 1\r\n"},
    {"models\\l_trailer.x", "socket hak 0 2.5 0.7\r\nsocket fl 0 3 1\r\nsocket tl 0 -3 1\r\n"},
    {"models\\l_arm.x", "socket arm_end 0 1 1\r\n"},
    {"models\\l_combine.x", "socket al 0 1 3\r\n"},
    {"models\\l_lamp.x", "socket alarm 0 0 0.2\r\n"},
    {"models\\l_rams.x", "socket hak 0 -2.2 0.5\r\nsocket a 0 0 1\r\nsocket near 0 0.009 1\r\n"
                          "socket far 0 0.011 1\r\n"},
};

constexpr char kWheels[] = "front_wheel models\\l_wheel.x hak 1\nrear_wheel models\\l_wheel.x hak 1\n";

// A tractor with two forward lights (one with a projector), a work light
// behind the cab with a projector, a rear light and a reversing light, an
// arm attachment and four pistons: to the arm, between coinciding sockets,
// with numbers out of range and with numbers naming missing attachments. A
// trailer with a front light and a rear light on an animated attachment it
// does not have (33: the seventeenth). A combine with an alarm lamp.
const std::pair<const char*, const char*> kVehicles[] = {
    {"Lampy", "prefab models\\l_tractor.x\ntraktor\nplayer_can_drive\nMass 3000\nhak hak\n"
              "attachment models\\l_arm.x ps 0\n"
              "swiatlo_przod fl 1 0\nswiatlo_przod fr 0 0\nswiatlo_przod wl 1 0\nswiatlo_tyl tl 0\n"
              "swiatlo_cofania rev 0\n"
              "piston models\\l_piston.x 0 ps 1 arm_end\npiston models\\l_piston.x 0 ps 0 pc\n"
              "piston models\\l_piston.x 16 ps -1 pt\npiston models\\l_piston.x 2 ps 15 pt\n"},
    {"Przyczepa", "prefab models\\l_trailer.x\nprzyczepa\nMass 1000\nhak hak\n"
                  "swiatlo_przod fl 1 0\nswiatlo_tyl tl 33\n"},
    {"Alarm", "prefab models\\l_combine.x\nkombajn\nMass 5000\nattachment_alarm_lamp models\\l_lamp.x al 0\n"},
    {"Tloki", "prefab models\\l_rams.x\nprzyczepa\nMass 1000\nhak hak\n"
              "piston models\\l_piston.x 0 a 0 near\npiston models\\l_piston.x 0 a 0 far\n"},
};

class MachineLights : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        g_Settings.UpdateFX = 1;
        FX.RemoveAllEffects();
        FX.RebuildFreeList();
        meshes().SetBox("models\\l_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        LoadSocketFiles("lights", std::vector<std::pair<const char*, const char*>>(std::begin(kSocketFiles),
                                                                                    std::end(kSocketFiles)));
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + kWheels;
        LoadFixtureVehicles("lights.txt", script);
    }
    void TearDown() override
    {
        FX.RemoveAllEffects();
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    static int LiveGlows()
    {
        int n = 0;
        for (int i = 1; i < MAX_FX_INSTANCES; ++i)
            n += FX.m_Instances[i].m_bUsed ? 1 : 0;
        return n;
    }

    static int ActiveProjectors()
    {
        int n = 0;
        for (const strObject& object : Engine.m_hObjects)
            n += object.bActive && object.ObjectType == OBJECT_PROJECTOR ? 1 : 0;
        return n;
    }

    static bool Lit(const strTruckGlow& glow) { return CFX::IsSameEffect(glow.pInstance, glow.dwNumber); }
};


// Each numbering at the edges of its ranges, on a vehicle with every
// attachment and animated attachment (records never dereferenced).
TEST(AttachmentNumbers, EachNumberingNamesItsPart)
{
    static strObject parts[1 + 2 * TRUCK_ATTACHMENTS];
    strTruck t;
    t.hObject = &parts[0];
    for (int i = 0; i < TRUCK_ATTACHMENTS; ++i) {
        t.hAttachments[i] = &parts[1 + i];
        t.hSkinAttachments[i] = &parts[1 + TRUCK_ATTACHMENTS + i];
    }
    const HOBJECT V = &parts[0];
    auto A = [&](int i) { return t.hAttachments[i]; };
    auto S = [&](int i) { return t.hSkinAttachments[i]; };
    const int32_t numbers[] = {-2, -1, 0, 1, 15, 16, 17, 31, 32, 33};
    struct strCase {
        const char* what;
        AttachmentNumbering numbering;
        HOBJECT want[10];
    };
    const strCase cases[] = {
        {"parents", AttachmentNumbering::Parent, {nullptr, V, A(0), A(1), A(15), S(0), S(1), S(15), nullptr, nullptr}},
        {"pistons", AttachmentNumbering::Piston,
         {nullptr, nullptr, V, A(0), A(14), nullptr, nullptr, nullptr, nullptr, nullptr}},
        {"lights", AttachmentNumbering::Light, {nullptr, nullptr, V, A(0), A(14), nullptr, S(0), S(14), S(15), nullptr}},
        {"working effects", AttachmentNumbering::WorkingEffect,
         {nullptr, nullptr, V, A(1), A(15), S(0), S(1), S(15), nullptr, nullptr}},
        {"scrolling", AttachmentNumbering::Scrolling,
         {nullptr, nullptr, V, A(0), A(14), A(15), S(0), S(14), S(15), nullptr}},
    };
    for (const strCase& c : cases)
        for (size_t k = 0; k < std::size(numbers); ++k)
            EXPECT_EQ(ResolveAttachmentNumber(&t, c.numbering, numbers[k]), c.want[k])
                << c.what << " " << numbers[k];

    // A part the vehicle lacks names nothing either.
    t.hAttachments[0] = nullptr;
    t.hSkinAttachments[0] = nullptr;
    EXPECT_EQ(ResolveAttachmentNumber(&t, AttachmentNumbering::Light, 1), nullptr);
    EXPECT_EQ(ResolveAttachmentNumber(&t, AttachmentNumbering::Light, 17), nullptr);
    EXPECT_EQ(ResolveAttachmentNumber(nullptr, AttachmentNumbering::Parent, -1), nullptr);
}

TEST_F(MachineLights, PistonsSitAtTheSourceFacingTheTarget)
{
    HOBJECT tractor = FixtureVehicle("Lampy", {0.0f, 2.0f, 0.0f});
    ASSERT_NE(tractor, nullptr);
    strTruck& t = *tractor->hTruck;
    ASSERT_EQ(t.dwPistons, 4u);
    HOBJECT arm = t.hAttachments[0];
    ASSERT_NE(arm, nullptr);
    // The arm one above the tractor, unturned.
    const vm::Float3 base = tractor->vPosition;
    const vm::Float3 armAt = vm::Add(base, {0.0f, 1.0f, 0.0f});
    Engine.SetObjectTransform(arm, &armAt, &tractor->Orientation, false, false);
    strOrientation upright;
    InitOrientation(&upright);
    Engine.SetObjectTransform(tractor, &base, &upright, false, false);
    tractor->fCameraDistance = 120.0f;
    Physics.UpdatePistons(tractor);

    const float r = std::sqrt(0.5f);
    const vm::Float3 source = vm::Add(base, {0.0f, 1.0f, 0.0f});
    struct strCase {
        const char* what;
        vm::Float3 forward;
        std::vector<std::string> logs;
    };
    const std::string name = tractor->szName;
    const strCase cases[] = {
        {"to the arm's end", {0.0f, r, r}, {}},
        {"coinciding sockets: placed, its orientation left upright",
         {0.0f, 0.0f, 1.0f},
         {name + " - piston source and target TOO CLOSE for piston #2", "Source: ps " + name,
          "Target: pc " + name}},
        {"numbers out of range: the tractor's own sockets",
         {0.0f, 0.0f, 1.0f},
         {name + " wrong source attachment number for piston #3", name + " wrong target attachment number for piston #3"}},
        {"missing attachments: the tractor's own sockets",
         {0.0f, 0.0f, 1.0f},
         {name + " - no source attachment for piston #4", name + " - no target attachment for piston #4"}},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].what);
        HOBJECT piston = t.hPistons[i];
        ASSERT_NE(piston, nullptr);
        ExpectNear3(piston->vPosition, source, "at the source socket");
        ExpectNear3(piston->Orientation.vForward, cases[i].forward, "facing the target");
        EXPECT_TRUE(piston->dwFlags & OBJFLAG_DRAWABLE);
        for (const std::string& line : cases[i].logs)
            EXPECT_TRUE(Logged(line)) << line;
    }

    // Beyond 120 from the camera: hidden where they were.
    const vm::Float3 away = vm::Add(base, {5.0f, 0.0f, 0.0f});
    Engine.SetObjectTransform(tractor, &away, &upright, false, false);
    tractor->fCameraDistance = 120.5f;
    Physics.UpdatePistons(tractor);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(t.hPistons[i]->dwFlags & OBJFLAG_DRAWABLE) << i;
        ExpectNear3(t.hPistons[i]->vPosition, source, "not placed");
    }

    // A piston not made is logged by its number, the others still placed.
    HOBJECT made = t.hPistons[1];
    t.hPistons[1] = nullptr;
    tractor->fCameraDistance = 10.0f;
    Physics.UpdatePistons(tractor);
    t.hPistons[1] = made;
    EXPECT_TRUE(Logged(name + " missing piston #2"));
    ExpectNear3(t.hPistons[2]->vPosition, vm::Add(away, {0.0f, 1.0f, 0.0f}), "placed again");

    // Sockets 0.009 apart are too close for a direction; 0.011 apart are not.
    HOBJECT rams = FixtureVehicle("Tloki", {10.0f, 2.0f, 0.0f});
    ASSERT_NE(rams, nullptr);
    ASSERT_EQ(rams->hTruck->dwPistons, 2u);
    std::snprintf(rams->szName, sizeof(rams->szName), "Tloki");
    rams->fCameraDistance = 10.0f;
    Physics.UpdatePistons(rams);
    const std::string tooClose = std::string(rams->szName) + " - piston source and target TOO CLOSE for piston #";
    EXPECT_TRUE(Logged(tooClose + "1"));
    EXPECT_FALSE(Logged(tooClose + "2"));
    ExpectNear3(rams->hTruck->hPistons[1]->Orientation.vForward, {0.0f, 0.0f, 1.0f}, "facing the far socket");
}

TEST_F(MachineLights, TractorKeyCyclesForwardThenWorkLightsThenOff)
{
    HOBJECT tractor = FixtureVehicle("Lampy", {0.0f, 2.0f, 0.0f});
    HOBJECT trailer = FixtureVehicle("Przyczepa", {0.0f, 2.0f, -8.0f});
    ASSERT_TRUE(tractor && trailer);
    strOrientation upright;
    InitOrientation(&upright);
    const vm::Float3 base = tractor->vPosition;
    Engine.SetObjectTransform(tractor, &base, &upright, false, false);
    strTruck& t = *tractor->hTruck;
    strTruck& r = *trailer->hTruck;
    t.hRearPartner = trailer;
    const int projectorsBefore = ActiveProjectors();
    const float down = std::sin(0.1f), ahead = std::cos(0.1f);

    // First press: the forward lights (one projector at 2.0) and the rear
    // light; the trailer's front light with its projector, and its rear
    // light on the trailer itself, the missing animated attachment logged.
    Physics.ToggleLights(tractor);
    EXPECT_EQ(t.FrontLightLevel, 1);
    EXPECT_TRUE(Lit(t.FrontGlows[0]));
    EXPECT_TRUE(Lit(t.FrontGlows[1]));
    EXPECT_FALSE(Lit(t.FrontGlows[2]));
    EXPECT_TRUE(Lit(t.RearGlows[0]));
    EXPECT_FALSE(Lit(t.ReverseGlows[0]));
    EXPECT_EQ(t.bRearLightsOn, 1);
    ASSERT_NE(t.hLampProjectors[0], nullptr);
    EXPECT_EQ(t.hLampProjectors[1], nullptr);
    EXPECT_EQ(t.hLampProjectors[2], nullptr);
    const strFXInstance& glow = *t.FrontGlows[0].pInstance;
    EXPECT_EQ(glow.m_hParent, tractor);
    EXPECT_STREQ(glow.m_szSocket, "fl");
    EXPECT_TRUE(glow.m_bLightSprite);
    EXPECT_FALSE(glow.m_bFacingBack);
    HOBJECT lamp = t.hLampProjectors[0];
    EXPECT_EQ(lamp->ObjectType, OBJECT_PROJECTOR);
    EXPECT_FLOAT_EQ(lamp->fLightIntensity[0], 2.0f);
    EXPECT_FLOAT_EQ(lamp->fLightIntensity[1], 2.0f);
    EXPECT_FLOAT_EQ(lamp->fCone, 1.8849558f);
    EXPECT_FLOAT_EQ(lamp->fRadius, 75.0f);
    ExpectNear3(lamp->vPosition, vm::Add(base, {0.5f, 1.5f, 2.0f}), "lamp at its socket");
    ExpectNear3(lamp->Orientation.vForward, {0.0f, -down, ahead}, "lamp 0.1 down");
    EXPECT_EQ(r.FrontLightLevel, 1);
    ASSERT_NE(r.hLampProjectors[0], nullptr);
    EXPECT_FLOAT_EQ(r.hLampProjectors[0]->fLightIntensity[0], 2.0f);
    EXPECT_TRUE(Lit(r.RearGlows[0]));
    EXPECT_EQ(r.RearGlows[0].pInstance->m_hParent, trailer);
    EXPECT_TRUE(Logged(std::string(trailer->szName) + " - Cannot read rear light attachmentS #17"));

    // Second press: the work light behind the cab, its projector at 2.2
    // turned round; the trailer keeps its one level.
    Physics.ToggleLights(tractor);
    EXPECT_EQ(t.FrontLightLevel, 2);
    EXPECT_TRUE(Lit(t.FrontGlows[0]));
    EXPECT_TRUE(Lit(t.FrontGlows[2]));
    EXPECT_TRUE(t.FrontGlows[2].pInstance->m_bFacingBack);
    EXPECT_EQ(t.bWorkLight[2], 1);
    EXPECT_EQ(t.bWorkLight[0], 0);
    HOBJECT work = t.hLampProjectors[2];
    ASSERT_NE(work, nullptr);
    EXPECT_FLOAT_EQ(work->fLightIntensity[0], 2.2f);
    EXPECT_FLOAT_EQ(work->fLightIntensity[1], 2.2f);
    ExpectNear3(work->vPosition, vm::Add(base, {0.0f, 2.5f, -1.0f}), "work lamp at its socket");
    ExpectNear3(work->Orientation.vForward, {0.0f, -down, -ahead}, "work lamp 0.1 down, turned round");
    EXPECT_EQ(r.FrontLightLevel, 1);
    EXPECT_EQ(ActiveProjectors(), projectorsBefore + 3);
    // Switching on again does nothing at the tractor's level 2, nor at a
    // trailer's level 1.
    const int glows = LiveGlows();
    Physics.FrontLightsOn(tractor);
    Physics.FrontLightsOn(trailer);
    EXPECT_EQ(t.FrontLightLevel, 2);
    EXPECT_EQ(r.FrontLightLevel, 1);
    EXPECT_EQ(LiveGlows(), glows);
    EXPECT_EQ(ActiveProjectors(), projectorsBefore + 3);

    // Third press: all off, the trailer's too.
    Physics.ToggleLights(tractor);
    EXPECT_EQ(t.FrontLightLevel, 0);
    EXPECT_EQ(r.FrontLightLevel, 0);
    EXPECT_EQ(t.bRearLightsOn, 0);
    EXPECT_EQ(r.bRearLightsOn, 0);
    EXPECT_EQ(LiveGlows(), 0);
    EXPECT_EQ(ActiveProjectors(), projectorsBefore);
    for (int i = 0; i < TRUCK_LIGHTS; ++i)
        EXPECT_EQ(t.hLampProjectors[i], nullptr) << i;
    t.hRearPartner = nullptr;

    // Any other vehicle switches between on and off.
    for (int32_t level : {1, 0, 1}) {
        Physics.ToggleLights(trailer);
        EXPECT_EQ(r.FrontLightLevel, level);
        EXPECT_EQ(r.bRearLightsOn, level);
        EXPECT_EQ(r.hLampProjectors[0] != nullptr, level == 1);
    }

    // Reversing lights: one glow on the tractor at "rev", once.
    Physics.ReverseLightsOn(tractor);
    Physics.ReverseLightsOn(tractor);
    EXPECT_TRUE(Lit(t.ReverseGlows[0]));
    EXPECT_STREQ(t.ReverseGlows[0].pInstance->m_szSocket, "rev");
    EXPECT_EQ(LiveGlows(), 3);
    Physics.ReverseLightsOff(tractor);
    EXPECT_FALSE(Lit(t.ReverseGlows[0]));
    EXPECT_EQ(LiveGlows(), 2);
}

// A lit tractor and a combine whose alarm lamp turns: deleting them leaves
// no glow, projector or body behind.
TEST_F(MachineLights, DeletingALitVehicleLeavesNoGlowOrProjector)
{
    const int projectorsBefore = ActiveProjectors();
    const int bodiesBefore = Physics.NumCollisionObjects();
    const int jointsBefore = Physics.NumConstraints();
    HOBJECT tractor = FixtureVehicle("Lampy", {0.0f, 2.0f, 0.0f});
    HOBJECT combine = FixtureVehicle("Alarm", {20.0f, 2.0f, 0.0f});
    ASSERT_TRUE(tractor && combine);
    Physics.ToggleLights(tractor);
    Physics.ToggleLights(tractor);
    Physics.ReverseLightsOn(tractor);
    EXPECT_EQ(LiveGlows(), 5);
    EXPECT_EQ(ActiveProjectors(), projectorsBefore + 2);
    combine->hTruck->CargoFill = 1.5;
    combine->fCameraDistance = 10.0f;
    Physics.UpdateAlarmLamp(combine, 0);
    EXPECT_EQ(LiveGlows(), 6) << "the lamp's glow";
    EXPECT_EQ(ActiveProjectors(), projectorsBefore + 3) << "the lamp's projector";
    Engine.DeleteObject(tractor);
    Engine.DeleteObject(combine);
    EXPECT_EQ(LiveGlows(), 0);
    EXPECT_EQ(ActiveProjectors(), projectorsBefore);
    EXPECT_EQ(Physics.NumCollisionObjects(), bodiesBefore);
    EXPECT_EQ(Physics.NumConstraints(), jointsBefore);
}

} // namespace
