// Ties to another object's socket: tying and untying, the tied object
// following the socket in the tie update (position and, when asked, the
// orientation), a target that appears later, ties asked for before the engine
// is initialised, missing sockets, and names longer than their fields.
#include "core/objects/ObjectOps.h"
#include "render/meshes/MeshSockets.h"
#include "tests/core/objects/ObjectTestSupport.h"
#include "tests/platform/MathExpect.h"

#include <string>

namespace {

// Expected heights in these tests are the crate's height minus this 0.3, so they depend on the
// socket file that belongs to the model: a crate at y = 20 puts the tied object at 19.7.
constexpr char CRATE_FILE[] = "prefabs\\pojazdy\\palletbox\\palletbox.x";   // socket "loading" at (0, -0.3, 0)

class Ties : public EngineObjects {
protected:
    // The base class must run first because engine() dereferences the pointer it fills. If the
    // socket files fail to load, the ASSERT leaves SetUp early and gtest skips the test body, so
    // no test runs with a null m_Fruit.
    void SetUp() override
    {
        EngineObjects::SetUp();
        ASSERT_GE(MeshSocketsMgr::LoadAll(), 1u);   // the pallet box's file among the samples
        // With this flag at 0, TieObject only keeps the two names as a request, so it is raised by
        // hand before any test ties something.
        engine().m_bInitialised = 1;
        m_Fruit = Named(Add(OBJECT_MESH), "fruit");
    }

    // TieObject looks its target up by szName, so a crate must have its name before the tie call
    // that is meant to find it.
    static HOBJECT Named(HOBJECT object, const char* name)
    {
        std::snprintf(object->szName, sizeof(object->szName), "%s", name);
        return object;
    }

    // The crate is made visible because the tie update leaves an object where it is when neither
    // it nor its target is seen.
    HOBJECT AddCrate(const char* name, const vm::Float3& place)
    {
        HOBJECT crate = Named(Add(OBJECT_MESH, CRATE_FILE), name);
        SetObjectPosition(&place, crate, false);
        crate->bVisible = 1;
        return crate;
    }

    // Borrowed from the engine, which deletes it with its other objects in TearDown.
    HOBJECT m_Fruit = nullptr;
};

TEST_F(Ties, ATiedObjectFollowsItsSocketUntilUntied)
{
    HOBJECT crate = AddCrate("crate", {10.0f, 20.0f, 30.0f});
    // The lookup ignores case: "CRATE" finds the object named "crate", while szTieTarget keeps the
    // caller's spelling.
    engine().TieObject(m_Fruit, true, "CRATE", "loading");
    EXPECT_EQ(m_Fruit->bTied, 1);
    EXPECT_EQ(m_Fruit->hTieTarget, crate);
    EXPECT_STREQ(m_Fruit->szTieTarget, "CRATE");
    EXPECT_STREQ(m_Fruit->szTieSocket, "loading");
    EXPECT_TRUE(Logged("crate tie to: CRATE na socket loading"));

    engine().UpdateTies();
    ExpectNear3(m_Fruit->vPosition, 10.0f, 19.7f, 30.0f);
    ExpectNear3(m_Fruit->vPrevPosition, 10.0f, 19.7f, 30.0f);

    // Turned on its side, the crate's socket lies along its up axis, and with
    // the tie orientation switch the fruit takes the socket's turn after its own.
    strOrientation side;
    SetOrientationEuler(&side, 0.0f, 0.0f, vm::PI_DIV2);
    SetObjectOrientation(crate, &side);
    // The update reads the fruit's own turn from FileOrientation and writes the combined turn to
    // Orientation, so the test sets the first and checks the second.
    SetOrientationEuler(&m_Fruit->FileOrientation, vm::PI_DIV2, 0.0f, 0.0f);
    m_Fruit->bTieOrientation = 1;
    engine().UpdateTies();
    // The socket's local offset (0, -0.3, 0) is -0.3 along the crate's up axis. Reading that axis
    // from the crate keeps the expectation independent of which way it tipped over.
    const vm::Float3 up = crate->Orientation.vUp;
    ExpectNear3(m_Fruit->vPosition, 10.0f - 0.3f * up.x, 20.0f - 0.3f * up.y, 30.0f - 0.3f * up.z);
    strOrientation expected;
    // The fruit's turn is the first operand and the crate's the second. The two quarter turns are
    // about different axes, so swapping them would give another orientation.
    vm::StoreFloat4(expected.qRotation, vm::QuaternionMultiply(vm::LoadFloat4(m_Fruit->FileOrientation.qRotation),
                                                               vm::LoadFloat4(side.qRotation)));
    UpdateOrientation(&expected);
    ExpectOrientationNear(m_Fruit->Orientation, expected, 1e-6f);

    engine().TieObject(m_Fruit, false, "crate", "loading");
    EXPECT_EQ(m_Fruit->bTied, 0);
    const vm::Float3 away{-50.0f, 0.0f, 0.0f};
    SetObjectPosition(&away, crate, false);
    // Read after the crate has moved but before the update. If the tie were still active, the
    // update would carry the fruit to about x = -50.
    const vm::Float3 before = m_Fruit->vPosition;
    engine().UpdateTies();
    ExpectNear3(m_Fruit->vPosition, before.x, before.y, before.z);
}

// Three conditions must hold together: one of the pair is visible, one of them has its flag set,
// and the move is worth making. The last holds if the tied object is itself visible, is nearer
// than 180 to the camera, or is more than 0.1 from the socket.
TEST_F(Ties, TheSocketIsFollowedOnlyWhenSeenAndDrawableOrWorthMoving)
{
    struct Case {
        const char* what;
        uint8_t crateVisible, fruitVisible;
        uint32_t crateFlags, fruitFlags;
        float cameraDistance;
        vm::Float3 crateAt;   // the fruit starts at the socket of a crate at the origin
        bool moves;
    };
    const Case cases[] = {
        {"seen and drawable", 1, 0, 1, 0, 500.0f, {0.0f, 5.0f, 0.0f}, true},
        {"neither seen", 0, 0, 1, 1, 10.0f, {0.0f, 5.0f, 0.0f}, false},
        {"neither drawable", 1, 1, 0, 0, 10.0f, {0.0f, 5.0f, 0.0f}, false},
        {"a tiny step of an unseen far object", 1, 0, 1, 1, 500.0f, {0.05f, 0.0f, 0.0f}, false},
        {"a tiny step near the camera", 1, 0, 1, 1, 100.0f, {0.05f, 0.0f, 0.0f}, true},
        {"a tiny step of a visible object", 1, 1, 1, 1, 500.0f, {0.05f, 0.0f, 0.0f}, true},
        // The limits: nearer than 180 to the camera, more than 0.1 away.
        {"a tiny step just inside 180", 1, 0, 1, 1, 179.9f, {0.05f, 0.0f, 0.0f}, true},
        {"a tiny step at 180", 1, 0, 1, 1, 180.0f, {0.05f, 0.0f, 0.0f}, false},
        {"a far step of 0.11", 1, 0, 1, 1, 500.0f, {0.11f, 0.0f, 0.0f}, true},
        {"a far step of 0.09", 1, 0, 1, 1, 500.0f, {0.09f, 0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT crate = AddCrate("crate", {0.0f, 0.0f, 0.0f});
        engine().TieObject(m_Fruit, true, "crate", "loading");
        const vm::Float3 start{0.0f, -0.3f, 0.0f};
        // The fruit starts exactly on the socket of a crate at the origin, so crateAt is also the
        // step it would take: {0.05, 0, 0} asks for a move of 0.05, under the 0.1 limit.
        SetObjectPosition(&start, m_Fruit, false);
        SetObjectPosition(&c.crateAt, crate, false);
        // Set after AddCrate, which makes each crate visible.
        crate->bVisible = c.crateVisible;
        m_Fruit->bVisible = c.fruitVisible;
        crate->dwFlags = c.crateFlags;
        m_Fruit->dwFlags = c.fruitFlags;
        m_Fruit->fCameraDistance = c.cameraDistance;
        engine().UpdateTies();
        const vm::Float3 expected = c.moves ? vm::Float3{c.crateAt.x, c.crateAt.y - 0.3f, c.crateAt.z} : start;
        ExpectNear3(m_Fruit->vPosition, expected.x, expected.y, expected.z);
        // Every case adds a crate of the same name, so the old one must go or the next lookup by
        // name could meet two.
        engine().DeleteObject(crate);
    }
}

// The tie update meets tied objects of every live kind, up to the last slot
// before the sprites (a full projector range ends at slot 17499).
TEST_F(Ties, TiedObjectsInEveryKindsRangeFollowTheirSockets)
{
    AddCrate("crate", {4.0f, 5.0f, 6.0f});
    HOBJECT skin = Add(OBJECT_SKINMESH);
    HOBJECT light = Add(OBJECT_LIGHT);
    HOBJECT projector = nullptr;
    // Filling the whole range is what brings the last projector to slot FIRST_SPRITE - 1. An
    // update loop that ended one slot early would miss just that object.
    for (int32_t i = FIRST_PROJECTOR; i < FIRST_SPRITE; ++i)
        projector = Add(OBJECT_PROJECTOR);
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(projector, nullptr);
    ASSERT_EQ(skin->iSlot, FIRST_SKINMESH);
    ASSERT_EQ(light->iSlot, FIRST_LIGHT);
    ASSERT_EQ(projector->iSlot, FIRST_SPRITE - 1);
    for (HOBJECT tied : {m_Fruit, skin, light, projector}) {
        SCOPED_TRACE(tied->iSlot);
        engine().TieObject(tied, true, "crate", "loading");
        ASSERT_EQ(tied->bTied, 1);
    }
    engine().UpdateTies();
    for (HOBJECT tied : {m_Fruit, skin, light, projector}) {
        SCOPED_TRACE(tied->iSlot);
        ExpectNear3(tied->vPosition, 4.0f, 4.7f, 6.0f);
    }
}

TEST_F(Ties, ATargetThatAppearsLaterIsFoundByTheTieUpdate)
{
    // An unknown target is no failure: the object counts as tied with a null handle, and each
    // update can look the kept name up again.
    engine().TieObject(m_Fruit, true, "late_crate", "loading");
    EXPECT_EQ(m_Fruit->bTied, 1);
    EXPECT_EQ(m_Fruit->hTieTarget, nullptr);
    EXPECT_STREQ(m_Fruit->szTieTarget, "late_crate");

    engine().UpdateTies();
    EXPECT_TRUE(Logged("fruit - niby przywiazany, ale nie ma obiektu do przywiazania!"));
    EXPECT_EQ(m_Fruit->hTieTarget, nullptr);

    HOBJECT crate = AddCrate("Late_Crate", {1.0f, 2.0f, 3.0f});
    engine().UpdateTies();
    EXPECT_EQ(m_Fruit->hTieTarget, crate);
    ExpectNear3(m_Fruit->vPosition, 1.0f, 1.7f, 3.0f);
}

TEST_F(Ties, TiesAskedForBeforeInitialisationAreCarriedOutAtWorldEntry)
{
    engine().m_bInitialised = 0;
    engine().TieObject(m_Fruit, true, "crate", "first");
    // One object holds one request, so the later socket name wins. "first" is not a socket these
    // tests rely on.
    engine().TieObject(m_Fruit, true, "crate", "loading");   // replaces the first request
    EXPECT_EQ(m_Fruit->bTied, 0);
    ASSERT_NE(m_Fruit->pPendingTieTarget, nullptr);
    EXPECT_STREQ(m_Fruit->pPendingTieTarget, "crate");
    EXPECT_STREQ(m_Fruit->pPendingTieSocket, "loading");

    HOBJECT crate = AddCrate("crate", {0.0f, 0.0f, 0.0f});
    engine().m_bInitialised = 1;
    engine().ResolvePendingTies();
    // Both names are cleared once the request is carried out, so it does not stay pending.
    EXPECT_EQ(m_Fruit->pPendingTieTarget, nullptr);
    EXPECT_EQ(m_Fruit->pPendingTieSocket, nullptr);
    EXPECT_EQ(m_Fruit->bTied, 1);
    EXPECT_EQ(m_Fruit->hTieTarget, crate);
    EXPECT_STREQ(m_Fruit->szTieSocket, "loading");
}

// Unlike a missing target, a missing socket on a target that exists refuses the whole tie, and
// neither handle nor names are kept.
TEST_F(Ties, AMissingSocketIsLoggedAndNothingStored)
{
    HOBJECT crate = AddCrate("crate", {0.0f, 0.0f, 0.0f});
    engine().TieObject(m_Fruit, true, "crate", "hook");
    EXPECT_TRUE(Logged("Tie: crate nie ma socketa hook"));
    EXPECT_EQ(m_Fruit->bTied, 0);
    EXPECT_EQ(m_Fruit->hTieTarget, nullptr);
    EXPECT_STREQ(m_Fruit->szTieSocket, "");

    // A tied object whose target lost the socket stays where it is.
    engine().TieObject(m_Fruit, true, "crate", "loading");
    // Written straight into the field because TieObject would refuse this name.
    std::snprintf(m_Fruit->szTieSocket, sizeof(m_Fruit->szTieSocket), "hook");
    engine().UpdateTies();
    EXPECT_TRUE(Logged("No socket to tie object: hook"));
    // The crate stands at the origin, so following its socket would have given y = -0.3; 0 shows
    // that the fruit was not moved.
    ExpectNear3(m_Fruit->vPosition, 0.0f, 0.0f, 0.0f);
    (void)crate;
}

TEST_F(Ties, NamesLongerThanTheirFieldsAreLoggedAndCut)
{
    struct Case {
        size_t targetLength, socketLength;
        bool targetLogged, socketLogged;
    };
    // The field size includes the terminator: OBJECT_TIE_NAME - 1 characters fit, and one more is
    // logged and loses its last character. Target and socket are checked separately, each with its
    // own message.
    const Case cases[] = {
        {OBJECT_TIE_NAME - 1, OBJECT_TIE_NAME - 1, false, false},
        {OBJECT_TIE_NAME, 10, true, false},
        {10, 61, false, true},
        {200, 200, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.targetLength << " " << c.socketLength);
        // The log is removed for each case, or a message from an earlier one would satisfy Logged.
        plat::RemoveFile("!console.txt");
        const std::string target(c.targetLength, 't');
        const std::string socket(c.socketLength, 's');
        engine().TieObject(m_Fruit, true, target.c_str(), socket.c_str());   // no such target: the names are kept
        EXPECT_EQ(Logged("!!! 1"), c.targetLogged);
        EXPECT_EQ(Logged("!!! 2"), c.socketLogged);
        // substr returns the whole string when it is shorter than the limit, so the same check
        // serves names that fit and names that are cut.
        EXPECT_EQ(std::string(m_Fruit->szTieTarget), target.substr(0, OBJECT_TIE_NAME - 1));
        EXPECT_EQ(std::string(m_Fruit->szTieSocket), socket.substr(0, OBJECT_TIE_NAME - 1));
    }
    // Fields next to each other are untouched.
    EXPECT_EQ(m_Fruit->szFileName, std::string("models\\box.x"));
}

} // namespace
