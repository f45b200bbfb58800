// The attachments placed every frame and the cargo heaps, on fixture vehicles
// built from box meshes, GL-free.
#include "tests/physics/PhysicsTestSupport.h"

#include "core/base/Orientation.h"
#include "environment/FX.h"
#include "physics/Truck.h"
#include "player/Player.h"
#include "render/Renderer.h"
#include "ui/Menu.h"

#include <cmath>

namespace {

using namespace physicstest;

// Socket lines give x, then z (along), then y (up).
const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\a_frame.x", "socket a1 0 0 1\r\nsocket s0 -2 1 0\r\nsocket s1 2 1 0\r\n"},
    {"models\\a_ghost.x", "socket a1 0 0 1\r\n"},
    {"models\\a_comb.x", "socket a1 0 0 1\r\n"},
    {"models\\a_lamp.x", "socket alarm 0 0 0.5\r\n"},
    {"models\\a_arm.x", "socket a2 0 1 0\r\n"},
    {"models\\a_tip.x", "socket a3 0 1 0\r\n"},
    {"models\\a_box.x", "socket heap 0 0 1\r\n"},
};

constexpr char kWheels[] = "front_wheel models\\a_wheel.x a1 1\nrear_wheel models\\a_wheel.x a1 1\n";

// A header: an arm on the frame, a tip on the arm (parent 1 from 1), a part
// on parent 40, a part shown when hitched and one on the arm. A grain
// trailer with a heap and a part hidden when empty.
const std::pair<const char*, const char*> kVehicles[] = {
    {"Heder", "prefab models\\a_frame.x\nheder\nMass 1000\n"
              "attachment models\\a_arm.x a1 0\nattachment models\\a_tip.x a2 1\n"
              "attachment models\\a_tip.x a2 40\n"
              "visible_when_attached\nattachment models\\a_tip.x a1 0\n"},
    {"Wozek", "prefab models\\a_box.x\nprzyczepa\ngrain\nMass 1000\n"
              "attachment_zboze models\\a_tip.x heap 0\nhide_if_empty\nattachment models\\a_tip.x heap 0\n"},
    {"Kombajn", "prefab models\\a_comb.x\nkombajn\nMass 5000\nattachment_alarm_lamp models\\a_lamp.x a1 0\n"},
    {"Prasa", "prefab models\\a_baler.x\nprasa\nMass 1000\n"},
    {"Niewidzialny", "prefab models\\a_ghost.x\nheder\ninvisible\nMass 1000\nattachment models\\a_arm.x a1 0\n"},
};

class Attachments : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        LoadSocketFiles("attach", std::vector<std::pair<const char*, const char*>>(std::begin(kSocketFiles),
                                                                                    std::end(kSocketFiles)));
        meshes().SetBox("prefabs\\pojazdy\\baller01_A\\hay.X", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
        meshes().SetBox("models\\a_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + kWheels;
        LoadFixtureVehicles("attach.txt", script);
    }
    void TearDown() override
    {
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }
    static void Upright(HOBJECT object, vm::Float3 at)
    {
        strOrientation o;
        InitOrientation(&o);
        Engine.SetObjectTransform(object, &at, &o, false, false);
    }
};

void ExpectNear3(const vm::Float3& got, vm::Float3 want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

bool Shown(HOBJECT object) { return (object->dwFlags & OBJFLAG_DRAWABLE) != 0; }

// The tip hangs on the arm, the arm on the frame: one update moves both to
// the frame's new place; parent 40 names nothing and is logged.
TEST_F(Attachments, PartsFollowTheirParentsInOneFrame)
{
    HOBJECT v = FixtureVehicle("Heder", {0.0f, 2.0f, 0.0f});
    ASSERT_NE(v, nullptr);
    strTruck& t = *v->hTruck;
    ASSERT_EQ(t.dwAttachments, 4u);
    Upright(v, {10.0f, 5.0f, 20.0f});
    const vm::Float3 stale = t.hAttachments[2]->vPosition;
    Physics.UpdateAttachments(v);
    ExpectNear3(t.hAttachments[0]->vPosition, {10.0f, 6.0f, 20.0f}, "arm on the frame's a1");
    ExpectNear3(t.hAttachments[1]->vPosition, {10.0f, 6.0f, 21.0f}, "tip on the arm's a2");
    ExpectNear3(t.hAttachments[2]->vPosition, stale, "parent 40: left where it was");
    EXPECT_GE(CountLogged(std::string(v->szName) + " cannot find attachment to attach to: 39"), 1);
    // The work line from "s0" and "s1".
    ExpectNear3(t.WorkLineStart, {8.0f, 5.0f, 21.0f}, "s0");
    ExpectNear3(t.WorkLineEnd, {12.0f, 5.0f, 21.0f}, "s1");
}

TEST_F(Attachments, VisibilityRules)
{
    HOBJECT v = FixtureVehicle("Heder", {0.0f, 2.0f, 0.0f});
    HOBJECT w = FixtureVehicle("Wozek", {20.0f, 2.0f, 0.0f});
    HOBJECT n = FixtureVehicle("Niewidzialny", {40.0f, 2.0f, 0.0f});
    ASSERT_TRUE(v && w && n);
    strTruck& t = *v->hTruck;
    // Taking the vehicle's bit, and shown only when hitched.
    v->dwFlags &= ~OBJFLAG_DRAWABLE;
    Physics.UpdateAttachments(v);
    EXPECT_FALSE(Shown(t.hAttachments[0]));
    EXPECT_FALSE(Shown(t.hAttachments[3]));
    v->dwFlags |= OBJFLAG_DRAWABLE;
    Physics.UpdateAttachments(v);
    EXPECT_TRUE(Shown(t.hAttachments[0]));
    EXPECT_FALSE(Shown(t.hAttachments[3])) << "not hitched";
    t.hFrontPartner = w;
    Physics.UpdateAttachments(v);
    EXPECT_TRUE(Shown(t.hAttachments[3])) << "hitched";
    t.hFrontPartner = nullptr;
    // "hide_if_empty" from a fill of 0.02.
    strTruck& wt = *w->hTruck;
    for (const auto& [fill, shown] : {std::pair{0.0199, false}, std::pair{0.02, true}}) {
        wt.CargoFill = fill;
        Physics.UpdateAttachments(w);
        EXPECT_EQ(Shown(wt.hAttachments[1]), shown) << fill;
    }
    // "invisible": shown whatever the vehicle's own bit.
    n->dwFlags &= ~OBJFLAG_DRAWABLE;
    Physics.UpdateAttachments(n);
    EXPECT_TRUE(Shown(n->hTruck->hAttachments[0]));
}

TEST_F(Attachments, WorkLineWithoutSocketsAndCopiedToTheCombine)
{
    HOBJECT w = FixtureVehicle("Wozek", {0.0f, 2.0f, 0.0f});
    HOBJECT v = FixtureVehicle("Heder", {20.0f, 2.0f, 0.0f});
    ASSERT_TRUE(w && v);
    Upright(w, {1.0f, 2.0f, 3.0f});
    w->hTruck->hFrontPartner = v;
    Physics.UpdateAttachments(w);
    ExpectNear3(w->hTruck->WorkLineStart, {-2.0f, 2.0f, 4.0f}, "3 left, 1 ahead");
    ExpectNear3(w->hTruck->WorkLineEnd, {4.0f, 2.0f, 4.0f}, "3 right, 1 ahead");
    ExpectNear3(v->hTruck->WorkLineStart, {-2.0f, 2.0f, 4.0f}, "copied");
    ExpectNear3(v->hTruck->WorkLineEnd, {4.0f, 2.0f, 4.0f}, "copied");
    w->hTruck->hFrontPartner = nullptr;
}

// The heap's scale, lift and visibility by fill; its texture by goods kind.
TEST_F(Attachments, CargoHeap)
{
    HOBJECT w = FixtureVehicle("Wozek", {0.0f, 2.0f, 0.0f});
    ASSERT_NE(w, nullptr);
    strTruck& t = *w->hTruck;
    HOBJECT heap = t.hAttachments[0];
    Upright(w, {0.0f, 2.0f, 0.0f});
    t.CargoFill = 0.0;
    Physics.PlaceAttachments(w);
    EXPECT_FALSE(Shown(heap));
    ExpectNear3(heap->vScale, {1.0f, 1.0f, 1.0f}, "empty");
    ExpectNear3(heap->vPosition, {0.0f, 3.0f, 0.0f}, "at the socket");
    t.CargoFill = 1.0;
    Physics.PlaceAttachments(w);
    EXPECT_TRUE(Shown(heap));
    ExpectNear3(heap->vScale, {1.0f, 12.0f, 1.0f}, "full: 11 + 1 high, no width factor");
    ExpectNear3(heap->vPosition, {0.0f, 4.0f, 0.0f}, "lifted 1");
    const_cast<strVehicleDsc*>(t.pDsc)->potatoes_harvester = 1;
    Physics.PlaceAttachments(w);
    ExpectNear3(heap->vPosition, {0.0f, 3.5f, 0.0f}, "potato harvester: half the lift");
    const_cast<strVehicleDsc*>(t.pDsc)->potatoes_harvester = 0;

    // The goods textures of a grain trailer; any other kind has none.
    const std::pair<int32_t, const char*> kinds[] = {
        {7, nullptr}, {8, "potatoes_trailer.tga"}, {9, "beets_trailer.tga"}, {10, "corn_silage.tga"}, {11, nullptr}};
    for (const auto& [kind, texture] : kinds) {
        t.iCargoKind = kind;
        Physics.PlaceAttachments(w);
        if (texture) {
            EXPECT_EQ(heap->bTextureOverride, 1) << kind;
            EXPECT_EQ(heap->iOverrideTexture, static_cast<int32_t>(Renderer.GetTexture(texture, true))) << kind;
        } else {
            EXPECT_EQ(heap->bTextureOverride, 0) << kind;
        }
    }
    const_cast<strVehicleDsc*>(t.pDsc)->grain = 0;
    t.iCargoKind = 8;
    Physics.PlaceAttachments(w);
    EXPECT_EQ(heap->bTextureOverride, 0) << "not a grain trailer";
    const_cast<strVehicleDsc*>(t.pDsc)->grain = 1;
}

// The lamp of a combine lights above a full tank, near the camera only; it
// turns half a turn a second, warns only the player's own machine, and its
// projector and glow go when it is off.
TEST_F(Attachments, AlarmLamp)
{
    g_Settings.UpdateFX = 1;
    HOBJECT v = FixtureVehicle("Kombajn", {0.0f, 2.0f, 0.0f});
    ASSERT_NE(v, nullptr);
    strTruck& t = *v->hTruck;
    ASSERT_NE(t.hAttachments[0], nullptr);
    const HOBJECT player = Player.m_hObject;
    const float frame = Engine.m_FrameTime;
    Engine.m_FrameTime = 0.5f;
    Panel.m_dwWarning = 0;
    auto run = [&](double fill, float distance) {
        t.CargoFill = fill;
        v->fCameraDistance = distance;
        Physics.UpdateAlarmLamp(v, 0);
    };
    run(1.0, 10.0f);
    EXPECT_EQ(t.LampProjector[0], nullptr) << "at 1.0: off";
    EXPECT_FLOAT_EQ(t.LampAngle[0], 0.0f);
    run(1.001, 120.0f);
    EXPECT_EQ(t.LampProjector[0], nullptr) << "120 from the camera: off";
    run(1.001, 119.0f);
    ASSERT_NE(t.LampProjector[0], nullptr);
    EXPECT_NEAR(t.LampProjector[0]->fCone, 2.51327f, 1e-5f);
    EXPECT_FLOAT_EQ(t.LampProjector[0]->fRadius, 8.0f);
    EXPECT_FLOAT_EQ(t.LampProjector[0]->fLightIntensity[0], 1.8f);
    EXPECT_FLOAT_EQ(t.LampProjector[0]->fLightIntensity[1], 1.8f);
    EXPECT_TRUE(CFX::IsSameEffect(t.LampGlow[0], t.LampGlowNumber[0]));
    EXPECT_NEAR(t.LampAngle[0], 3.14159265f * 0.5f, 1e-5f);
    EXPECT_EQ(Panel.m_dwWarning, 0u) << "not the player's machine";
    Player.m_hObject = v;
    run(1.001, 10.0f);
    EXPECT_EQ(Panel.m_dwWarning, 12u);
    EXPECT_NEAR(t.LampAngle[0], 3.14159265f, 1e-5f);
    run(0.5, 10.0f);
    EXPECT_EQ(t.LampProjector[0], nullptr) << "off: projector gone";
    EXPECT_EQ(t.LampGlow[0], nullptr) << "off: glow gone";
    Player.m_hObject = player;
    Engine.m_FrameTime = frame;
    Panel.m_dwWarning = 0;
}

// The hay load of a round baler: not made at or below a fill of 0.05, nor
// while a bale is ejected; at 0.5 scaled (0.5, 1, 0.5).
TEST_F(Attachments, HayLoad)
{
    HOBJECT v = FixtureVehicle("Prasa", {0.0f, 2.0f, 0.0f});
    ASSERT_NE(v, nullptr);
    strTruck& t = *v->hTruck;
    t.BalerFill = 0.05;
    Physics.UpdateAttachments(v);
    EXPECT_EQ(t.HayObject, nullptr);
    t.BalerFill = 0.5;
    t.iBaleEjectPhase = 1;
    Physics.UpdateAttachments(v);
    EXPECT_EQ(t.HayObject, nullptr) << "a bale being ejected";
    t.iBaleEjectPhase = -1;
    Physics.UpdateAttachments(v);
    ASSERT_NE(t.HayObject, nullptr);
    ExpectNear3(t.HayObject->vScale, {0.5f, 1.0f, 0.5f}, "fill 0.5");
}

} // namespace
