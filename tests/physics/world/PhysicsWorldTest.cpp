// The physics world's life: created and deleted again and again with every
// kind of body in it, it leaves no body, shape or pointer behind (the leak
// check of the sanitizer build watches the rest); without a world nothing
// is touched.
#include "tests/physics/world/PhysicsTestSupport.h"

namespace {

using namespace physicstest;

// Takes the global physics world through whole cycles of create, fill, step and delete, and calls
// it with no world at all. The fixture installs only the meshes and leaves Physics.Create to the
// test, so a test can also run without a world. The state is shared through the global Engine,
// Physics and Terrain, and outcomes are read from body counts, record pointers and log lines.
// Teardown deletes the objects first, then the world, and lets go of the meshes last.
class WorldLife : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::RemoveFile("!console.txt");
        InstallMeshMgr(&m_Meshes);
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT_TRUE too, so a round cut short still leaves the globals empty
        // for the next test.
        Engine.DeleteAllObjects();
        Physics.Delete();
        Terrain.m_pPositions = nullptr;
        Terrain.m_dwWidth = Terrain.m_dwHeight = 0;
        // m_Meshes dies with the fixture, so the global pointer must not outlive it.
        InstallMeshMgr(nullptr);
    }

    static HOBJECT Add(const char* file, vm::Float3 position, uint32_t flags)
    {
        strObjectParams params;
        params.iFlags = static_cast<int32_t>(flags);
        params.vPosition = position;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", file);
        return Engine.AddObject(&params);
    }

    BoxMeshMgr m_Meshes;
};

TEST_F(WorldLife, CreateAndDeleteThreeTimesLeaveNothingBehind)
{
    // Rows of x = -20..19 at z = -20..19, just under the ground box's top at y = 0. Terrain keeps
    // a bare pointer into this vector, so it is declared outside the rounds.
    std::vector<vm::Float3> grid;
    for (uint32_t r = 0; r < 40; ++r)
        for (uint32_t c = 0; c < 40; ++c)
            grid.push_back({static_cast<float>(c) - 20.0f, -0.1f, static_cast<float>(r) - 20.0f});

    for (const bool withTerrain : {false, true}) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(std::string(withTerrain ? "terrain, round " : "no terrain, round ") + std::to_string(round));
            // Cleared each round, so that the log lines expected below must come from this round's
            // Delete.
            plat::RemoveFile("!console.txt");
            Terrain.m_pPositions = withTerrain ? grid.data() : nullptr;
            Terrain.m_dwWidth = Terrain.m_dwHeight = withTerrain ? 40 : 0;
            Physics.Create();
            ASSERT_TRUE(Physics.HasWorld());
            // Called without a grid too: it then makes the marker but no strips.
            Physics.CreateTerrainPhysics();

            m_Meshes.SetBox("ground.x", {{-20.0f, -1.0f, -20.0f}, {20.0f, 0.0f, 20.0f}});
            HOBJECT ground = Add("ground.x", {0.0f, 0.0f, 0.0f}, 5);
            Physics.AddTriMeshBody(ground);
            HOBJECT wall = Add("wall.x", {3.0f, 0.5f, 0.0f}, 5);
            Physics.AddBoxBody(wall);
            HOBJECT crate = Add("crate.x", {0.0f, 3.0f, 0.0f}, 1);
            Physics.AddPhysicsObject(crate, nullptr);
            HOBJECT bale = Add("prefabs\\pojazdy\\baller01_A\\hay.X", {1.0f, 3.0f, 0.0f}, 1);
            Physics.AddPhysicsObject(bale, nullptr);
            HOBJECT bush = Add("bush.x", {2.0f, 0.0f, 2.0f}, 1);
            // The bush gets no body of its own; being tall vegetation, it is picked up by a proxy
            // during the steps.
            bush->bVegetation = bush->bTallVegetation = 1;
            const vm::Float3 start{0.0f, 2.0f, -5.0f};
            Physics.CreatePlayerController(&start);
            for (int frame = 0; frame < 10; ++frame)
                Physics.Update();

            // Four bodies of objects, the terrain strips (a 40 x 40 grid
            // has all 400), six proxies and the walking body.
            const int objects = 4;
            // 4 + 0 + 6 + 1 = 11 without terrain, 4 + 400 + 6 + 1 = 411 with it.
            EXPECT_EQ(Physics.NumCollisionObjects(), objects + (withTerrain ? 400 : 0) + PHYSICS_PROXIES + 1);
            EXPECT_EQ(Physics.m_Proxies[0].hObject, bush);

            // Leaving the world deletes the objects first; one is left for
            // the world to take back itself.
            Engine.DeleteObject(ground);
            Engine.DeleteObject(crate);
            Engine.DeleteObject(bale);
            // The wall still has its body here, and the bush its proxy.
            Physics.Delete();

            EXPECT_FALSE(Physics.HasWorld());
            EXPECT_EQ(Physics.NumCollisionObjects(), 0);
            EXPECT_TRUE(Logged("Physics deleted OK."));
            EXPECT_TRUE(Logged("exiting EPhysics::DeleteTerrainPhysics ok"));
            // Walks the whole table before DeleteAllObjects, while the wall's record still exists
            // to show that its pointers were cleared.
            for (const strObject& object : Engine.m_hObjects) {
                EXPECT_EQ(object.pBody, nullptr);
                EXPECT_EQ(object.pBodyShape, nullptr);
                EXPECT_EQ(object.pMotionState, nullptr);
            }
            for (const strTerrainStrip& strip : Physics.m_TerrainStrips)
                EXPECT_EQ(strip.pBody, nullptr);
            for (const strPhysicsProxy& proxy : Physics.m_Proxies)
                EXPECT_EQ(proxy.pBody, nullptr);
            EXPECT_EQ(Physics.m_hTerrainMarker, nullptr);
            // Removes the wall and bush, or the old bush could compete for proxy slot 0 in the
            // next round.
            Engine.DeleteAllObjects();
        }
    }
}

TEST_F(WorldLife, WithoutAWorldNothingIsTouched)
{
    // Deleting before any world (and twice) only lets the proxies go.
    Physics.Delete();
    Physics.Delete();
    EXPECT_FALSE(Logged("Physics deleted OK."));
    EXPECT_FALSE(Logged("EPhysics::DeleteTerrainPhysics"));

    Physics.Update();
    // Checked before AddBoxBody, whose own log line contains the same text.
    EXPECT_TRUE(Logged("!m_dynamicsWorld"));

    HOBJECT crate = Add("crate.x", {0.0f, 3.0f, 0.0f}, 5);
    Physics.AddBoxBody(crate);
    EXPECT_EQ(crate->pBody, nullptr);
    EXPECT_EQ(crate->pBodyShape, nullptr);
    EXPECT_EQ(crate->pMotionState, nullptr);
    EXPECT_TRUE(Logged("!m_dynamicsWorld - CRASH in 3... 2... 1..."));

    const vm::Float3 start{0.0f, 2.0f, 0.0f};
    Physics.CreatePlayerController(&start);
    EXPECT_EQ(Physics.m_pCharacter, nullptr);
}

} // namespace
