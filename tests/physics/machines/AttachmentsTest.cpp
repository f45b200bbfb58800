// The attachments placed every frame and the cargo heaps, on fixture vehicles
// built from box meshes and a one-bone skinned model, GL-free.
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/physics/world/SkinModelMeshes.h"

#include "audio/SoundMgr.h"
#include "core/base/Orientation.h"
#include "environment/FX.h"
#include "physics/vehicles/Truck.h"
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
    {"models\\a_comb.x", "socket a1 0 0 1\r\nsocket hl 0 2 1\r\nsocket hydraulic 0 0 2\r\n"},
    {"models\\a_lift.x", "socket hydraulic 0 1 0\r\n"},
    {"models\\a_rig.x", "socket a1 0 0 1\r\nsocket s0 -2 1 0\r\nsocket s1 2 1 0\r\n"},
    {"models\\a_wrap.x", "socket a1 0 0 1\r\n"},
    {"models\\a_lamp.x", "socket alarm 0 0 0.5\r\n"},
    {"models\\a_arm.x", "socket a2 0 1 0\r\n"},
    {"models\\a_tip.x", "socket a3 0 1 0\r\n"},
    {"models\\a_box.x", "socket heap 0 0 1\r\n"},
};

constexpr char kWheels[] = "front_wheel models\\a_wheel.x a1 1\nrear_wheel models\\a_wheel.x a1 1\n";

// A header: an arm on the frame, a tip on the arm (parent 1 from 1), a part
// on parent 40, a part shown when hitched and one on the arm. A grain
// trailer with a heap and a part hidden when empty. A combine with an alarm
// lamp and a lift part with its hydraulics. A rig: an arm, an animated part
// on the arm and one on the rig with a tip on it (parent 18: animated part
// 2), wheel attachments on the rig, on the arm and on parent 33 (nothing).
// An "invisible" header with an animated furrow part and a wheel
// attachment. A bale wrapper's stretch part.
const std::pair<const char*, const char*> kVehicles[] = {
    {"Heder", "prefab models\\a_frame.x\nheder\nMass 1000\n"
              "attachment models\\a_arm.x a1 0\nattachment models\\a_tip.x a2 1\n"
              "attachment models\\a_tip.x a2 40\n"
              "visible_when_attached\nattachment models\\a_tip.x a1 0\n"},
    {"Wozek", "prefab models\\a_box.x\nprzyczepa\ngrain\nMass 1000\n"
              "attachment_zboze models\\a_tip.x heap 0\nhide_if_empty\nattachment models\\a_tip.x heap 0\n"},
    {"Kombajn", "prefab models\\a_comb.x\nkombajn\nMass 5000\nattachment_alarm_lamp models\\a_lamp.x a1 0\n"
                "rotate_cmd0 0.5\nattachment models\\a_lift.x hl 0\nlift_hydraulics models\\a_cyl.x\n"},
    {"Prasa", "prefab models\\a_baler.x\nprasa\nMass 1000\n"},
    {"Ciagnik", "prefab models\\a_tractor.x\ntraktor\nMass 3000\nattachment_alarm_lamp models\\a_lamp.x a1 0\n"},
    {"Ziemniaki", "prefab models\\a_potato.x\npotatoes_harvester\nMass 3000\n"
                  "attachment_alarm_lamp models\\a_lamp.x a1 0\n"},
    {"Niewidzialny", "prefab models\\a_ghost.x\nheder\ninvisible\nMass 1000\nattachment models\\a_arm.x a1 0\n"
                     "attachment_skinmesh models\\a_skin.x a1 walk 0\nfurrows_attachment_s 1\n"
                     "attachment_wheel models\\a_roll.x a1 0\n"},
    {"Uklad", "prefab models\\a_rig.x\nMass 1000\nattachment models\\a_arm.x a1 0\n"
              "attachment_skinmesh models\\a_skin.x a2 walk 1\nattachment_skinmesh models\\a_skin.x s0 walk 0\n"
              "attachment models\\a_tip.x sk 18\n"
              "attachment_wheel models\\a_roll.x s1 0\nattachment_wheel models\\a_roll.x a2 1\n"
              "attachment_wheel models\\a_roll.x a2 33\n"},
    {"Owijarka", "prefab models\\a_wrap.x\nbale_wrapper\nMass 800\nwrapper_stretch\nattachment models\\a_tip.x a1 0\n"},
};

// The animated parts' model: one bone, the socket "sk" half a unit above it
// and a looping two-second "walk" that keeps the bone still.
class SkinBoxMeshes : public SkinModelMeshes {
public:
    SkinBoxMeshes()
    {
        auto* bone = new strBone();   // the model's, freed with it
        std::snprintf(bone->szName, sizeof(bone->szName), "root");
        m_Model.pBones[0] = bone;
        m_Model.pRootBone = bone;
        m_Model.dwNumBones = 1;
        strSkinSocket& socket = m_Model.Sockets[0];
        std::snprintf(socket.szName, sizeof(socket.szName), "sk");
        socket.pBone = bone;
        socket.vOffset = vm::Float3{0.0f, 0.5f, 0.0f};
        m_Model.dwNumSockets = 1;
        AddAnimation("walk", 2.0f);
    }
};

class Attachments : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        InstallMeshMgr(&m_Meshes);
        LoadSocketFiles("attach", std::vector<std::pair<const char*, const char*>>(std::begin(kSocketFiles),
                                                                                    std::end(kSocketFiles)));
        m_Meshes.SetBox("prefabs\\pojazdy\\baller01_A\\hay.X", {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
        m_Meshes.SetBox("models\\a_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + kWheels;
        LoadFixtureVehicles("attach.txt", script);
    }
    void TearDown() override
    {
        PhysicsWorld::TearDown();
        SoundMgr.Shutdown();
        Physics.m_dwVehicleDsc = 0;
    }
    static void Upright(HOBJECT object, vm::Float3 at)
    {
        strOrientation o;
        InitOrientation(&o);
        Engine.SetObjectTransform(object, &at, &o, false, false);
    }

private:
    SkinBoxMeshes m_Meshes;
};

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

// An animated part on the arm is placed before the arm moves and again after
// it, so it ends the frame on the arm's new socket, its animation advanced
// once (and not again by the engine's skinned-mesh pass); a tip on an
// animated part reads that part's socket posed at its new place; wheel
// attachments sit at their sockets, and parent 33 names nothing; all of them
// take the vehicle's dirt and wear.
TEST_F(Attachments, AnimatedAndWheelAttachmentsFollowTheirParentsInOneFrame)
{
    HOBJECT v = FixtureVehicle("Uklad", {0.0f, 2.0f, 0.0f});
    ASSERT_NE(v, nullptr);
    strTruck& t = *v->hTruck;
    ASSERT_EQ(t.dwAttachments, 2u);
    ASSERT_EQ(t.dwSkinAttachments, 2u);
    ASSERT_EQ(t.dwWheelAttachments, 3u);
    HOBJECT onArm = t.hSkinAttachments[0];
    HOBJECT onRig = t.hSkinAttachments[1];
    ASSERT_TRUE(onArm && onRig && onArm->pSkinMesh && onRig->pSkinMesh);
    Upright(v, {10.0f, 5.0f, 20.0f});
    const vm::Float3 stale = t.hWheelAttachments[2]->vPosition;
    const float time = onArm->pSkinMesh->m_fTime;
    Engine.m_FrameTime = 0.1f;
    v->fDirt = 0.25f;
    v->fWear = 0.5f;
    Physics.UpdateAttachments(v);
    for (HOBJECT part : {t.hAttachments[0], onArm, t.hWheelAttachments[0]}) {
        EXPECT_FLOAT_EQ(part->fDirt, 0.25f) << part->szFileName;
        EXPECT_FLOAT_EQ(part->fWear, 0.5f) << part->szFileName;
    }
    ExpectNear3(t.hAttachments[0]->vPosition, {10.0f, 6.0f, 20.0f}, "arm at the rig's a1");
    ExpectNear3(onArm->vPosition, {10.0f, 6.0f, 21.0f}, "animated part at the arm's a2 of this frame");
    ExpectNear3(onRig->vPosition, {8.0f, 5.0f, 21.0f}, "animated part at the rig's s0");
    ExpectNear3(t.hAttachments[1]->vPosition, {8.0f, 5.5f, 21.0f}, "tip at the animated part's sk");
    EXPECT_NEAR(onArm->pSkinMesh->m_fTime, time + 0.1f, 1e-5f) << "advanced once";
    onArm->bVisible = 1;
    UpdateSkinnedMeshes();
    EXPECT_NEAR(onArm->pSkinMesh->m_fTime, time + 0.1f, 1e-5f) << "the engine's pass leaves it";
    ExpectNear3(t.hWheelAttachments[0]->vPosition, {12.0f, 5.0f, 21.0f}, "wheel at the rig's s1");
    ExpectNear3(t.hWheelAttachments[1]->vPosition, {10.0f, 6.0f, 21.0f}, "wheel at the arm's a2");
    ExpectNear3(t.hWheelAttachments[2]->vPosition, stale, "parent 33: left where it was");
    EXPECT_GE(CountLogged(std::string(v->szName) + " cannot find attachment to attach to: 32"), 1);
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
    // "invisible": shown whatever the vehicle's own bit; its furrow part
    // (animated) 0.54 higher while unhitched.
    strTruck& nt = *n->hTruck;
    n->dwFlags &= ~OBJFLAG_DRAWABLE;
    Physics.UpdateAttachments(n);
    EXPECT_TRUE(Shown(nt.hAttachments[0]));
    EXPECT_TRUE(Shown(nt.hSkinAttachments[0]));
    EXPECT_TRUE(Shown(nt.hWheelAttachments[0]));
    ASSERT_EQ(nt.hFurrowAttachment, nt.hSkinAttachments[0]);
    ExpectNear3(nt.hSkinAttachments[0]->vPosition, {40.0f, 3.54f, 0.0f}, "furrow part unhitched");
    nt.hRearPartner = w;
    Physics.UpdateAttachments(n);
    ExpectNear3(nt.hSkinAttachments[0]->vPosition, {40.0f, 3.0f, 0.0f}, "furrow part hitched");
    nt.hRearPartner = nullptr;

    // Animated parts and wheel attachments otherwise take the vehicle's bit.
    HOBJECT u = FixtureVehicle("Uklad", {60.0f, 2.0f, 0.0f});
    ASSERT_NE(u, nullptr);
    for (const bool shown : {false, true}) {
        u->dwFlags = shown ? (u->dwFlags | OBJFLAG_DRAWABLE) : (u->dwFlags & ~OBJFLAG_DRAWABLE);
        Physics.UpdateAttachments(u);
        EXPECT_EQ(Shown(u->hTruck->hSkinAttachments[0]), shown);
        EXPECT_EQ(Shown(u->hTruck->hSkinAttachments[1]), shown);
        EXPECT_EQ(Shown(u->hTruck->hWheelAttachments[0]), shown);
    }

    // A bale wrapper's stretch part shows only while it wraps a bale.
    HOBJECT o = FixtureVehicle("Owijarka", {80.0f, 2.0f, 0.0f});
    ASSERT_NE(o, nullptr);
    strTruck& ot = *o->hTruck;
    ASSERT_EQ(ot.iWrapperStretch, 0);
    const struct {
        HOBJECT bale;
        int32_t state;
        bool shown;
    } wraps[] = {{nullptr, 3, false}, {w, 2, false}, {w, 3, true}};
    for (const auto& wrap : wraps) {
        ot.WrapperBale = wrap.bale;
        ot.WrapperState = wrap.state;
        Physics.UpdateAttachments(o);
        EXPECT_EQ(Shown(ot.hAttachments[0]), wrap.shown) << wrap.state;
    }
    ot.WrapperBale = nullptr;
}

// A combine's mowing sound goes with it; the front-loader parts are found
// anew every frame (this one has none); the lift hydraulics sit at the lift
// part's "hydraulic" socket, pointing away from the combine's own.
TEST_F(Attachments, MowingSoundFrontLoaderPartsAndLiftHydraulics)
{
    SoundMgr.Init();
    ASSERT_NE(SoundMgr.m_pDS, nullptr) << "no sound device";
    HOBJECT v = FixtureVehicle("Kombajn", {0.0f, 2.0f, 0.0f});
    ASSERT_NE(v, nullptr);
    strTruck& t = *v->hTruck;
    ASSERT_EQ(t.hLiftPart, t.hAttachments[1]);
    ASSERT_NE(t.hLiftHydraulics, nullptr);
    Physics.PlayCombineMowingSound(v);
    ASSERT_NE(t.hMowingSound, nullptr);
    t.FrontLoaderArm = t.hAttachments[0];
    t.FrontLoaderTool = t.hAttachments[1];
    Upright(v, {10.0f, 5.0f, 20.0f});
    Physics.UpdateAttachments(v);
    ExpectNear3(t.hMowingSound->vPos, {10.0f, 5.0f, 20.0f}, "mowing sound");
    EXPECT_EQ(t.FrontLoaderArm, nullptr);
    EXPECT_EQ(t.FrontLoaderTool, nullptr);
    ExpectNear3(t.hLiftPart->vPosition, {10.0f, 6.0f, 22.0f}, "lift part at hl");
    // From the combine's (10, 7, 20) to the lift part's (10, 6, 23).
    const float k = 1.0f / std::sqrt(10.0f);
    ExpectNear3(t.hLiftHydraulics->vPosition, {10.0f, 6.0f, 23.0f}, "hydraulics at the lift part's socket");
    ExpectNear3(t.hLiftHydraulics->Orientation.vForward, {0.0f, -k, 3.0f * k}, "hydraulics facing");
    Physics.StopCombineMowingSound(v);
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

// The heap's width grows by 0.03 x c2 x fill and its height by 11 x c x
// fill up to 15 x c; it is lifted by c x fill up to c. A self-loading baler
// heaps its bale fill 5 x c high without a cap, a dung spreader its tank.
TEST_F(Attachments, HeapScaleByFillAndFactors)
{
    HOBJECT w = FixtureVehicle("Wozek", {0.0f, 2.0f, 0.0f});
    ASSERT_NE(w, nullptr);
    strTruck& t = *w->hTruck;
    strVehicleDsc& d = *const_cast<strVehicleDsc*>(t.pDsc);
    HOBJECT heap = t.hAttachments[0];
    Upright(w, {0.0f, 2.0f, 0.0f});
    struct strCase {
        const char* what;
        float c, c2;
        double cargo, baler, tank;
        uint8_t selfLoading, dung;
        vm::Float3 scale;
        float lift;
    };
    const strCase cases[] = {
        {"by the factors", 2.0f, 3.0f, 0.5, 0.0, 0.0, 0, 0, {1.045f, 12.0f, 1.0f}, 1.0f},
        {"the height capped at 15", 1.0f, 0.0f, 1.5, 0.0, 0.0, 0, 0, {1.0f, 15.0f, 1.0f}, 1.0f},
        {"a self-loading baler's bale fill, no cap", 1.0f, 0.0f, 0.0, 3.0, 0.0, 1, 0, {1.0f, 16.0f, 1.0f}, 1.0f},
        {"a dung spreader's tank", 1.0f, 0.0f, 0.0, 0.0, 0.5, 0, 1, {1.0f, 6.5f, 1.0f}, 0.5f},
    };
    const float c = d.mnoznik_skali_ladunku, c2 = d.mnoznik_skali_ladunku_x;
    for (const strCase& k : cases) {
        SCOPED_TRACE(k.what);
        d.mnoznik_skali_ladunku = k.c;
        d.mnoznik_skali_ladunku_x = k.c2;
        d.prasa = d.samozbierajaca = k.selfLoading;
        d.dung = k.dung;
        t.CargoFill = k.cargo;
        t.BalerFill = k.baler;
        t.dFillFactor = k.tank;
        Physics.PlaceAttachments(w);
        ExpectNear3(heap->vScale, k.scale, "scale");
        ExpectNear3(heap->vPosition, {0.0f, 3.0f + k.lift, 0.0f}, "lifted");
        EXPECT_TRUE(Shown(heap));
    }
    d.mnoznik_skali_ladunku = c;
    d.mnoznik_skali_ladunku_x = c2;
    d.prasa = d.samozbierajaca = d.dung = 0;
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

// A potato harvester's lamp lights above 0.9; a tractor's above its grain
// trailer's 0.9 (not above a baler's); both warn with 13. The lamp's turn
// wraps at 2 pi.
TEST_F(Attachments, AlarmLampOfPotatoHarvestersAndTractors)
{
    g_Settings.UpdateFX = 1;
    HOBJECT potato = FixtureVehicle("Ziemniaki", {0.0f, 2.0f, 0.0f});
    HOBJECT tractor = FixtureVehicle("Ciagnik", {20.0f, 2.0f, 0.0f});
    HOBJECT grain = FixtureVehicle("Wozek", {20.0f, 2.0f, -10.0f});
    HOBJECT baler = FixtureVehicle("Prasa", {40.0f, 2.0f, -10.0f});
    ASSERT_TRUE(potato && tractor && grain && baler);
    const HOBJECT player = Player.m_hObject;
    const struct {
        const char* what;
        HOBJECT vehicle;
        HOBJECT behind;
        double fill;   // of the harvester, or of what is behind
        bool on;
    } cases[] = {
        {"a potato harvester at 0.91", potato, nullptr, 0.91, true},
        {"a potato harvester at 0.9", potato, nullptr, 0.9, false},
        {"a tractor, its grain trailer at 0.91", tractor, grain, 0.91, true},
        {"a tractor, its grain trailer at 0.9", tractor, grain, 0.9, false},
        {"a tractor, its baler at 0.95", tractor, baler, 0.95, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        strTruck& t = *c.vehicle->hTruck;
        t.hRearPartner = c.behind;
        (c.behind ? *c.behind->hTruck : t).CargoFill = c.fill;
        c.vehicle->fCameraDistance = 10.0f;
        Player.m_hObject = c.vehicle;
        Panel.m_dwWarning = 0;
        Physics.UpdateAlarmLamp(c.vehicle, 0);
        EXPECT_EQ(t.LampProjector[0] != nullptr, c.on);
        EXPECT_EQ(Panel.m_dwWarning, c.on ? 13u : 0u);
        t.CargoFill = 0.0;
        Physics.UpdateAlarmLamp(c.vehicle, 0);   // off again
        t.hRearPartner = nullptr;
    }
    // The turn wraps past 2 pi: 6.2 + pi x 0.5.
    const float frame = Engine.m_FrameTime;
    Engine.m_FrameTime = 0.5f;
    potato->hTruck->CargoFill = 1.0;
    potato->hTruck->LampAngle[0] = 6.2f;
    Physics.UpdateAlarmLamp(potato, 0);
    EXPECT_NEAR(potato->hTruck->LampAngle[0], 6.2f + 0.5f * 3.14159265f - 2.0f * 3.14159265f, 1e-5f);
    Engine.m_FrameTime = frame;
    potato->hTruck->CargoFill = 0.0;
    Physics.UpdateAlarmLamp(potato, 0);
    Player.m_hObject = player;
    Panel.m_dwWarning = 0;
}

// The hay load of a round baler: not made at or below a fill of 0.05, nor
// while a bale is ejected; at 0.5 scaled (0.5, 1, 0.5); gone with a dropped
// bale.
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
    // It turns 2 a second, up to its largest turn; an overfull chamber
    // shows it at full width.
    const float frame = Engine.m_FrameTime;
    t.HayAngleMax = 0.25f;
    Engine.m_FrameTime = 0.1f;
    Physics.UpdateAttachments(v);
    EXPECT_NEAR(t.HayAngle, 0.2f, 1e-6f);
    Physics.UpdateAttachments(v);
    EXPECT_FLOAT_EQ(t.HayAngle, 0.25f);
    Engine.m_FrameTime = frame;
    t.BalerFill = 1.5;
    Physics.UpdateAttachments(v);
    ExpectNear3(t.HayObject->vScale, {1.0f, 1.0f, 1.0f}, "fill 1.5");
    t.BalerFill = 0.5;
    // The dropped bale takes it; the next fill makes it anew.
    Physics.DropBale(v);
    EXPECT_EQ(t.HayObject, nullptr);
    t.BalerFill = 0.5;
    t.iBaleEjectPhase = -1;
    Physics.UpdateAttachments(v);
    EXPECT_NE(t.HayObject, nullptr);
}

} // namespace
