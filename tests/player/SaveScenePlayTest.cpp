// A yard saved and loaded back, through the game's own window and frames:
// "plough01" on the front-loader tractor "loader01"'s three-point hitch,
// round bales on the sockets of "trailer01" (pulled by a second tractor made
// at run time from "tractor01"'s mesh, which the
// world file does not have) and in its grid with a pallet box, loose bales bare
// and wrapped, a loose pallet box, a dirty tractor. Saved through the save
// manager, loaded into a fresh start of the world and run 60 frames: the
// hitch is made again, every loose bale lies within 5 cm and 2 degrees of
// where it was saved; a second save equals the first but for poses, dirt
// and wear. Loaded again into the running world, the goods are not doubled.
#include "tests/player/PlayTestSupport.h"

#include "core/app/App.h"
#include "core/base/SaveStream.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/FinalizeObject.h"
#include "physics/Physics.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "tests/TestSupport.h"
#include "world/GameState.h"
#include "world/ProfileMgr.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace playtest {

void Frames(int count) { MainLoopFrames(count); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr char BALE[] = "prefabs\\pojazdy\\baller01_A\\hay.X";
constexpr char PALLET_BOX[] = "prefabs\\pojazdy\\palletbox\\palletbox.x";
constexpr float HITCH_GAP = 0.3f;     // plough socket behind the linkage
constexpr float DRAWBAR_GAP = 0.5f;   // trailer eye behind the hook
constexpr float NEAR_METRES = 0.05f;
constexpr float NEAR_DEGREES = 2.0f;

struct strPose {
    std::string file;
    vm::Float3 at;
    vm::Float4 q;
};

// The loose goods (not on a socket, not in a grid), in slot order.
std::vector<strPose> LooseGoods()
{
    std::vector<strPose> poses;
    for (int32_t slot = FIRST_MESH; slot < Engine.m_MeshMark; ++slot) {
        const strObject& o = Engine.m_hObjects[slot];
        if (IsGoodsObject(&o) && !o.bOnLoader && !o.bOnTrailer)
            poses.push_back({o.szFileName, o.vPosition, o.Orientation.qRotation});
    }
    return poses;
}

vm::Float4 Conjugate(const vm::Float4& q) { return {-q.x, -q.y, -q.z, q.w}; }

vm::Float4 Multiply(const vm::Float4& a, const vm::Float4& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The bales on the trailer's sockets, by socket name, each in the trailer's
// own frame: its place (on the trailer's right, up and forward axes) and
// its turn relative to the trailer.
std::vector<strPose> SocketPoses(HOBJECT trailer)
{
    std::vector<strPose> poses;
    const strTruck& t = *trailer->hTruck;
    const strOrientation& o = trailer->Orientation;
    for (uint32_t s = 0; s < t.BaleSocketCount; ++s) {
        const HOBJECT bale = t.BaleSocketUsed[s] ? t.BaleSocketObjects[s] : nullptr;
        if (!bale)
            continue;
        const vm::Float3 d{bale->vPosition.x - trailer->vPosition.x, bale->vPosition.y - trailer->vPosition.y,
                           bale->vPosition.z - trailer->vPosition.z};
        const auto dot = [&](const vm::Float3& a) { return a.x * d.x + a.y * d.y + a.z * d.z; };
        poses.push_back({t.BaleSocketNames[s], {dot(o.vRight), dot(o.vUp), dot(o.vForward)},
                         Multiply(Conjugate(o.qRotation), bale->Orientation.qRotation)});
    }
    return poses;
}

int CountGoods()
{
    int n = 0;
    for (int32_t slot = FIRST_MESH; slot < Engine.m_MeshMark; ++slot)
        n += IsGoodsObject(&Engine.m_hObjects[slot]) ? 1 : 0;
    return n;
}

int CountVehicles()
{
    int n = 0;
    for (int32_t slot = FIRST_MESH; slot < Engine.m_MeshMark; ++slot)
        n += Engine.m_hObjects[slot].bActive && Engine.m_hObjects[slot].hTruck ? 1 : 0;
    return n;
}

float Degrees(const vm::Float4& a, const vm::Float4& b)
{
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::min(1.0f, dot)) * 57.29578f;
}

// The physics section as it would be written now (no side files: the
// save manager is not writing).
std::string PhysicsSection()
{
    FILE* file = std::tmpfile();
    EXPECT_TRUE(Physics.Save(file));
    std::string bytes(static_cast<size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
    return bytes;
}

// The section with every position and orientation block zeroed: the
// records' other fields are compared as they are.
class SectionMask {
public:
    explicit SectionMask(std::string bytes) : m_Bytes(std::move(bytes)) {}

    std::string Masked()
    {
        // 1. vehicles: mark, name, mesh, pose, 1597 fixed bytes, bale kind,
        //    bale length, then 33 bytes per loaded slot.
        while (Mark()) {
            String();
            String();
            Pose();
            const size_t loadedAt = m_At + 40 + 4 + 4 + 4 + 1;
            Skip(1597);
            const int32_t loaded = Int(loadedAt);
            String();
            Skip(4 + 33 * static_cast<size_t>(loaded));
        }
        while (Mark()) {   // 2. hitches
            String();
            String();
        }
        while (Mark()) {   // 3. round bales
            String();
            Pose();
            Skip(4);
        }
        while (Mark()) {   // 4. small bales
            String();
            Pose();
        }
        while (Mark()) {   // 5. pallet boxes
            String();
            Pose();
            Skip(36);
        }
        EXPECT_EQ(m_At, m_Bytes.size());
        return m_Bytes;
    }

private:
    bool Mark()
    {
        if (m_At >= m_Bytes.size()) {
            ADD_FAILURE() << "section ends early";
            return false;
        }
        return m_Bytes[m_At++] != 0;
    }
    int32_t Int(size_t at) const
    {
        int32_t v = 0;
        if (at + 4 <= m_Bytes.size())
            std::memcpy(&v, m_Bytes.data() + at, 4);
        return v;
    }
    void Skip(size_t n) { m_At = std::min(m_Bytes.size(), m_At + n); }
    void String() { Skip(4 + static_cast<size_t>(std::max(0, Int(m_At)))); }
    void Pose()
    {
        const size_t n = std::min<size_t>(12 + SAVE_ORIENTATION_BYTES, m_Bytes.size() - m_At);
        std::memset(m_Bytes.data() + m_At, 0, n);
        m_At += n;
    }

    std::string m_Bytes;
    size_t m_At = 0;
};

// ".sav.drt" with each record's dirt and wear zeroed.
std::string MaskedDirt(std::string bytes)
{
    size_t at = 0;
    while (at < bytes.size() && bytes[at] == 1) {
        int32_t length = 0;
        std::memcpy(&length, bytes.data() + at + 1, 4);
        at += 1 + 4 + static_cast<size_t>(length);
        if (at + 8 > bytes.size())
            break;
        std::memset(bytes.data() + at, 0, 8);
        at += 8;
    }
    return bytes;
}

HOBJECT Named(const char* name) { return Engine.FindObjectByName(name, false, false); }

HOBJECT AddGoods(const char* file, const vm::Float3& at, float mass = 0.0f)
{
    HOBJECT o = Engine.AddObjectFromFile(OBJECT_MESH, file, OBJFLAG_SKY_DYNAMIC | 1, 0, &at, nullptr, nullptr);
    EXPECT_NE(o, nullptr) << file;
    if (!o)
        return nullptr;
    if (mass > 0.0f) {
        strObjectPhysics body;
        body.iBodyKind = 1;
        body.fMass = mass;
        Physics.AddPhysicsObject(o, &body);
    } else {
        Physics.AddPhysicsObject(o, nullptr);
    }
    return o;
}

// A private per-user folder for the saved game while it lives.
class UserFolder {
public:
    UserFolder() : m_Root(testsupport::MakeTempFolder("save_scene"))
    {
        std::memcpy(m_Saved, g_UserFolder, sizeof(g_UserFolder));
        std::filesystem::create_directories(m_Root + "/save");
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", m_Root.c_str());
    }
    ~UserFolder()
    {
        std::memcpy(g_UserFolder, m_Saved, sizeof(g_UserFolder));
        testsupport::RemoveTree(m_Root);
    }

private:
    std::string m_Root;
    char m_Saved[sizeof(g_UserFolder)] = {};
};

class SaveScenePlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane save scene play test", 21, WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite() { CloseSampleGame(); }
};

TEST_F(SaveScenePlay, TheYardComesBackFromASaveIntoAFreshStartAndIntoTheRunningWorld)
{
    const UserFolder user;
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_NEW_GAME) + 2));
    HOBJECT tractor = Named("loader01");
    HOBJECT trailer = Named("trailer01");
    HOBJECT plough = Named("plough01");
    const HOBJECT model = Named("tractor01");
    ASSERT_TRUE(tractor && tractor->hTruck && trailer && trailer->hTruck && plough && plough->hTruck && model);
    g_GameState.FreePlayFlag = 1;   // the quest script stands still
    ProfileMgr.m_CurrentIndex = 0;

    // A second tractor, made now (the save knows it, the world does not),
    // pulls the trailer in the yard's free south-east corner.
    const vm::Float3 start{18.0f, 0.0f, 0.0f};
    HOBJECT puller = Engine.AddObjectFromFile(OBJECT_MESH, model->szFileName, 5, 0, &start, nullptr, nullptr);
    ASSERT_TRUE(puller);
    std::snprintf(puller->szName, sizeof(puller->szName), "%s", "tractor02");
    FinalizeObject(puller);
    ASSERT_TRUE(puller->hTruck);
    puller->hTruck->bOwned = 1;
    // Both face north, the tractor's hook 0.5 m ahead of the trailer's eye
    // (as the world file stands them).
    strOrientation north;
    const vm::Float3 forward{0.0f, 0.0f, 1.0f};
    SetOrientationDirection(&forward, &north);
    PlaceOnYard(trailer, {18.0f, 0.0f, -3.0f}, north);
    const vm::Float3 eye = ModelToWorld(trailer, trailer->hTruck->Hak.vLocal);
    const vm::Float4& hook = puller->hTruck->Hak.vLocal;
    PlaceOnYard(puller, {eye.x - hook.x, 0.0f, eye.z + DRAWBAR_GAP - hook.z}, north);

    // The plough on loader01's three-point hitch, just behind it.
    strTruck& t = *tractor->hTruck;
    strTruck& p = *plough->hTruck;
    const strOrientation heading = tractor->Orientation;
    const vm::Float3 linkage = ModelToWorld(tractor, t.Zaczep3P.vLocal);
    PlaceOnYard(plough, Along(linkage, heading.vForward, -(p.Zaczep3P.vLocal.z + HITCH_GAP)), heading);
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_FADE_HOLD)));
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
    Physics.Zaczep3P(tractor, plough);
    ASSERT_EQ(t.hRearPartner, plough);
    ASSERT_NE(t.m_p3PJoint, nullptr);
    Physics.Zaczep(puller, trailer);
    ASSERT_EQ(puller->hTruck->hRearPartner, trailer);

    // Bales on four of the trailer's sockets; two bales and a box in its grid.
    const strTruck& g = *trailer->hTruck;
    ASSERT_GE(g.BaleSocketCount, 4u);
    for (const char* socket : {"b01", "b02", "b03", "b04"}) {
        vm::Float3 at{};
        ASSERT_TRUE(ReadSocketOrOrigin(trailer, socket, &at, nullptr)) << socket;
        AddGoods(BALE, at);
    }
    Physics.AttachBaleSockets(trailer);
    int onSockets = 0;
    for (uint32_t s = 0; s < g.BaleSocketCount; ++s)
        onSockets += g.BaleSocketUsed[s];
    ASSERT_EQ(onSockets, 4);
    const vm::Float3 yard = Along(trailer->vPosition, trailer->Orientation.vRight, 6.0f);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(Physics.LoadBaleOntoTrailer(AddGoods(BALE, Along(yard, heading.vForward, 3.0f * i)), trailer));
    HOBJECT box = AddGoods(PALLET_BOX, Along(yard, heading.vForward, 8.0f), 80.0f);
    ASSERT_TRUE(box);
    box->bPalletBox = 1;
    box->iPalletContents[1] = 40;
    ASSERT_TRUE(Physics.LoadBaleOntoTrailer(box, trailer));
    ASSERT_EQ(g.LoadedBales, 3u);

    // Loose goods on the yard across the tractor: a bare bale, a wrapped
    // one, a pallet box of fruit.
    const vm::Float3 across = Along(tractor->vPosition, heading.vRight, -6.0f);
    AddGoods(BALE, {across.x, across.y + 1.0f, across.z});
    HOBJECT wrapped = AddGoods(BALE, Along({across.x, across.y + 1.0f, across.z}, heading.vForward, 3.0f));
    ASSERT_TRUE(wrapped);
    wrapped->fShaderValue = 1.0f;
    HOBJECT loose = AddGoods(PALLET_BOX, Along({across.x, across.y + 1.0f, across.z}, heading.vForward, 6.0f), 80.0f);
    ASSERT_TRUE(loose);
    loose->bPalletBox = 1;
    loose->iPalletContents[0] = 25;
    loose->iPalletTotal = 25;
    tractor->fDirt = 0.4f;
    tractor->fWear = 0.2f;
    t.bOwned = 1;
    ASSERT_NO_FATAL_FAILURE(Frames(3 * SECOND));   // everything settles

    // Saved through the save manager.
    const std::vector<strPose> saved = LooseGoods();
    const std::vector<strPose> savedOnSockets = SocketPoses(trailer);
    ASSERT_EQ(saved.size(), 3u);   // two bales and a box on the yard
    ASSERT_EQ(savedOnSockets.size(), 4u);
    ASSERT_TRUE(SaveMgr.Save());
    const std::string firstSection = PhysicsSection();
    const std::string dirtPath = std::string(g_UserFolder) + "/save/save01.sav.drt";
    const std::string firstDirt = testsupport::ReadWholeFile(dirtPath);
    ASSERT_FALSE(firstDirt.empty());

    // A fresh start of the world from the save, 60 frames.
    ASSERT_TRUE(StartWorld(&Engine, "*"));
    ASSERT_EQ(Named("loader01"), nullptr);
    SaveMgr.Load();
    ASSERT_TRUE(testsupport::Logged("Saved game loaded."));
    ASSERT_NO_FATAL_FAILURE(Frames(60));
    tractor = Named("loader01");
    plough = Named("plough01");
    trailer = Named("trailer01");
    puller = Named("tractor02");
    ASSERT_TRUE(tractor && tractor->hTruck && plough && trailer && trailer->hTruck && puller && puller->hTruck);
    EXPECT_EQ(tractor->hTruck->hRearPartner, plough);
    EXPECT_NE(tractor->hTruck->m_p3PJoint, nullptr);
    EXPECT_EQ(puller->hTruck->hRearPartner, trailer);
    // The socket bales are fixed to their sockets again once the trailer is
    // hitched: where they were on the trailer.
    const std::vector<strPose> restoredOnSockets = SocketPoses(trailer);
    ASSERT_EQ(restoredOnSockets.size(), savedOnSockets.size());
    for (size_t i = 0; i < restoredOnSockets.size(); ++i) {
        const strPose& a = restoredOnSockets[i];
        const strPose& b = savedOnSockets[i];
        EXPECT_EQ(a.file, b.file);
        EXPECT_LT(std::hypot(a.at.x - b.at.x, a.at.y - b.at.y, a.at.z - b.at.z), NEAR_METRES) << a.file;
        EXPECT_LT(Degrees(a.q, b.q), NEAR_DEGREES) << a.file;
    }
    const std::vector<strPose> restored = LooseGoods();
    ASSERT_EQ(restored.size(), saved.size());
    for (const strPose& s : saved) {
        const strPose* nearest = nullptr;
        float best = 1e9f;
        for (const strPose& r : restored) {
            const float d = std::hypot(r.at.x - s.at.x, r.at.y - s.at.y, r.at.z - s.at.z);
            if (r.file == s.file && d < best) {
                best = d;
                nearest = &r;
            }
        }
        ASSERT_TRUE(nearest) << s.file;
        EXPECT_LT(best, NEAR_METRES) << s.file << " at " << s.at.x << "," << s.at.y << "," << s.at.z;
        EXPECT_LT(Degrees(nearest->q, s.q), NEAR_DEGREES) << s.file;
    }
    const int goodsAfterFresh = CountGoods();
    const int vehiclesAfterFresh = CountVehicles();

    // A second save equals the first but for poses, dirt and wear.
    ASSERT_TRUE(SaveMgr.Save());
    EXPECT_EQ(SectionMask(PhysicsSection()).Masked(), SectionMask(firstSection).Masked());
    EXPECT_EQ(MaskedDirt(testsupport::ReadWholeFile(dirtPath)), MaskedDirt(firstDirt));

    // Loaded into the running world: the same goods and vehicles.
    SaveMgr.Load();
    ASSERT_NO_FATAL_FAILURE(Frames(60));
    EXPECT_EQ(CountGoods(), goodsAfterFresh);
    EXPECT_EQ(CountVehicles(), vehiclesAfterFresh);
    EXPECT_EQ(Named("trailer01")->hTruck->LoadedBales, 3u);
}

} // namespace
