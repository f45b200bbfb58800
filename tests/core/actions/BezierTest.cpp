// Bezier paths and movers on a small fixture: a closed square loop of side 10
// and an open path of two straight 10-unit nodes (control points on the
// chords, so every length is exact). Linking (duplicate numbers, a path of
// 100,000 nodes), sampling, lengths, points and directions, closest points,
// laps, blockers, the step limit, the pose at world start, walks that cover
// no distance, the bezier camera, and the pools across world starts.
#include "core/actions/BezierMovers.h"
#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "core/objects/ObjectOps.h"
#include "platform/os/Os.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/platform/MathExpect.h"
#include "tests/TestSupport.h"
#include "world/GameAI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// One straight node from `from` to `to`: control points at thirds.
std::string Node(const char* name, int nr, int next, const vm::Float3& from, const vm::Float3& to,
                 const std::string& extra = "values 10 0 0 0 0\n")
{
    char text[512];
    std::snprintf(text, sizeof(text),
                  "bezier_node %s\nnr %d\npos %g %g %g\nksztalt1 %g %g %g\nksztalt2 %g %g %g\n"
                  "next_in_path_nr %d\n",
                  name, nr, from.x, from.y, from.z, from.x + (to.x - from.x) / 3, from.y + (to.y - from.y) / 3,
                  from.z + (to.z - from.z) / 3, from.x + 2 * (to.x - from.x) / 3, from.y + 2 * (to.y - from.y) / 3,
                  from.z + 2 * (to.z - from.z) / 3, next);
    return std::string(text) + extra + "\n";
}

const vm::Float3 A{0, 0, 0}, B{10, 0, 0}, C{10, 0, 10}, D{0, 0, 10};
const vm::Float3 P{0, 0, 20}, Q{10, 0, 20}, R{20, 0, 20};

std::string Fixture(const std::string& openMiddleExtra = "values 10 0 0 0 0\n")
{
    return "// lines before the first node are ignored\nnr 7\n" +
           Node("loop0", 0, 1, A, B) + Node("loop1", 1, 2, B, C) + Node("loop2", 2, 3, C, D) +
           Node("loop3", 3, 0, D, A) + Node("open0", 10, 11, P, Q) + Node("open1", 11, 12, Q, R, openMiddleExtra) +
           Node("open_end", 12, 99, R, R);
}

constexpr double kEps = 1e-3;

class Bezier : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::RemoveFile("!console.txt");
        FreeBezierNodes();
        std::filesystem::create_directories(plat::NativePath("worlds"));
    }
    void TearDown() override
    {
        BezierCameraOff();
        Engine.DeleteAllObjects();
        FreeBezierNodes();
        plat::RemoveFile("worlds\\bz_fixture.bzr");
    }

    static void Load(const std::string& text)
    {
        std::string crlf;
        for (char c : text)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        testsupport::WriteWholeFile(plat::NativePath("worlds\\bz_fixture.bzr"), crlf);
        ASSERT_TRUE(LoadBezierNodes(plat::OpenFile("worlds\\bz_fixture.bzr", "rt")));
    }
    static std::string Log() { return testsupport::ReadWholeFile(plat::NativePath("!console.txt")); }

    // A mesh moving from the named node.
    static HOBJECT Mover(const char* node, int laps, bool passesBlockers = true, double firstDelay = 0.0)
    {
        strObjectParams params;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "models\\box.x");
        HOBJECT object = Engine.AddObject(&params);
        strBezierMovingParameter parameter;
        InitBezierMovingParameter(&parameter);
        parameter.bEnabled = 1;
        parameter.iLaps = laps;
        parameter.bPassesThroughBlockers = passesBlockers ? 1 : 0;
        parameter.dFirstDelay = firstDelay;
        std::snprintf(parameter.szStartNode, sizeof(parameter.szStartNode), "%s", node);
        SetObjectBezierParameter(&parameter, object);
        StartObjectBezier(object);
        return object;
    }
    // Steps of `dt` for `seconds` while it moves, as the frame update does.
    static void Run(HOBJECT object, float dt, float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f && object->pBezierState->bMoving; t += dt)
            MoveObjectOnBezier(object, dt);
    }

private:
    ScopedStandInMeshes m_Meshes;
};

#define EXPECT_POINT(p, ex, ey, ez)                                                                                    \
    do {                                                                                                               \
        EXPECT_NEAR((p).x, ex, kEps);                                                                                  \
        EXPECT_NEAR((p).y, ey, kEps);                                                                                  \
        EXPECT_NEAR((p).z, ez, kEps);                                                                                  \
    } while (0)

TEST_F(Bezier, NodesAreLinkedAndSampled)
{
    Load(Fixture() + "bezier_node lonely\nnr 40\npos 1 2 3\nvalues 1 0 0 0 0\n");
    strBezierNode* loop0 = FindBezierNode("LOOP0");
    ASSERT_NE(loop0, nullptr);
    EXPECT_EQ(FindBezierNode(""), nullptr);
    EXPECT_EQ(FindBezierNode("nothing"), nullptr);
    EXPECT_EQ(loop0->pNext, FindBezierNode("loop1"));
    EXPECT_EQ(FindBezierNode("loop3")->pNext, loop0);
    EXPECT_EQ(loop0->iNumPoints, 200);
    EXPECT_POINT(loop0->points[0], 0, 0, 0);
    EXPECT_POINT(loop0->points[199], 10, 0, 0);
    EXPECT_NEAR(loop0->length, 10.0, kEps);
    EXPECT_POINT(FindBezierNode("loop1")->vIncoming, 10.0 / 199, 0, 0);
    EXPECT_FLOAT_EQ(loop0->values[0], 10.0f);
    EXPECT_FLOAT_EQ(loop0->fRiverWidth[1], 24.0f);

    // A node whose next number names no node ends its path quietly; one
    // without a next number links to node 0.
    const strBezierNode* end = FindBezierNode("open_end");
    EXPECT_EQ(end->pNext, nullptr);
    EXPECT_EQ(end->iNumPoints, 2);
    EXPECT_EQ(end->length, 0.0);
    EXPECT_EQ(FindBezierNode("lonely")->pNext, loop0);
    EXPECT_EQ(Log().find("ERROR in BezierMgr: Bezier Node length is zero!"), std::string::npos);

    // Cubic points: the ends and the middle of a curved node.
    strBezierNode curve{};
    strBezierNode next{};
    next.pos = vm::Float3{4, 0, 0};
    curve.pNext = &next;
    curve.ksztalt1 = vm::Float3{0, 0, 3};
    curve.ksztalt2 = vm::Float3{4, 0, 3};
    vm::Float3 point;
    GetBezierCubicPoint(&curve, &point, 1, 2);
    EXPECT_POINT(point, 2, 0, 2.25);
    GetBezierCubicPoint(&curve, &point, -1, 2);
    EXPECT_POINT(point, 0, 0, 0);
    GetBezierCubicPoint(&curve, &point, 3, 2);
    EXPECT_POINT(point, 4, 0, 0);
}

// Duplicate numbers: a node's next node is the newest node with its next
// number (the last of the file), itself included; a node without a next
// number goes to the newest node numbered 0.
TEST_F(Bezier, ANextNumberNamesTheNewestNodeWithIt)
{
    Load(Node("older5", 5, 5, A, B) + Node("zero_old", 0, 9, B, C) + Node("newer5", 5, 5, C, D) +
         Node("from", 7, 5, D, A) + "bezier_node zero_new\npos 1 0 1\n\n" + "bezier_node unset\nnr 8\npos 2 0 2\n\n");
    const strBezierNode* newer5 = FindBezierNode("newer5");
    const strBezierNode* zeroNew = FindBezierNode("zero_new");
    ASSERT_NE(newer5, nullptr);
    ASSERT_NE(zeroNew, nullptr);
    EXPECT_EQ(FindBezierNode("from")->pNext, newer5);
    EXPECT_EQ(newer5->pNext, newer5);
    EXPECT_EQ(FindBezierNode("older5")->pNext, newer5);
    EXPECT_EQ(FindBezierNode("zero_old")->pNext, nullptr);   // no node numbered 9
    EXPECT_EQ(FindBezierNode("unset")->pNext, zeroNew);
    EXPECT_EQ(zeroNew->pNext, zeroNew);
}

// A file of 100,000 nodes in one closed path, written in a shuffled order:
// every node goes to the node its next number names, and the path runs
// through all of them back to its start.
TEST_F(Bezier, AHundredThousandNodesLinkIntoOnePath)
{
    constexpr int NODES = 100000;
    std::vector<int> order(NODES);
    for (int i = 0; i < NODES; ++i)
        order[i] = i;
    uint32_t seed = 2024;
    for (int i = NODES - 1; i > 0; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(order[i], order[(seed >> 8) % static_cast<uint32_t>(i + 1)]);
    }
    std::string text;
    text.reserve(static_cast<size_t>(NODES) * 64);
    char node[128];
    for (int nr : order) {
        std::snprintf(node, sizeof(node), "bezier_node n%d\nnr %d\npos %d 0 0\nnext_in_path_nr %d\n", nr, nr, nr,
                      (nr + 1) % NODES);
        text += node;
    }
    Load(text);
    ASSERT_EQ(BezierNodeCount(), NODES);
    int wrong = 0;
    for (const strBezierNode* n = FirstBezierNode(); n; n = n->pOlder)
        wrong += !n->pNext || n->pNext->nr != n->next_in_path_nr ? 1 : 0;
    EXPECT_EQ(wrong, 0);
    const strBezierNode* start = FindBezierNode("n0");
    ASSERT_NE(start, nullptr);
    int steps = 0;
    const strBezierNode* at = start;
    do {
        at = at->pNext;
        ++steps;
    } while (at && at != start && steps <= NODES);
    EXPECT_EQ(at, start);
    EXPECT_EQ(steps, NODES);
}

// Fresh records: a parameter starts and poses at world start and passes
// blockers, a state stops at them with an even ramp of one second; each pool
// holds 256 records. A node's river widths are 8 and 24 unless given.
// A bezier file cut in the middle, of random bytes, with a value before any
// node, a node without its position or an overlong name: one line names the
// file. The sample world's file names none.
TEST_F(Bezier, DamagedFileIsNamedOnce)
{
    const std::string land = testsupport::ReadWholeFile(plat::NativePath("worlds\\land.bzr"));
    ASSERT_FALSE(land.empty());
    const struct {
        const char* name;
        std::string text;
        int lines;
    } variants[] = {
        {"whole", land, 0},
        {"cut in the middle", land.substr(0, land.size() / 2), 1},
        {"random bytes", testsupport::NoiseBytes(2048, 7), 1},
        {"5000 empty lines and a value before any node", std::string(5000, '\n') + "pos 1 2 3\n", 1},
        {"a node without its position", "bezier_node a\nnr -1\nnext_in_path_nr -1\n", 1},
        {"an overlong name", "bezier_node " + std::string(200, 'n') + "\npos 1 2 3\n", 1},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        FreeBezierNodes();
        testsupport::WriteWholeFile(plat::NativePath("worlds\\bz_fixture.bzr"), v.text);
        const size_t mark = Log().size();
        ASSERT_TRUE(LoadBezierNodes(plat::OpenFile("worlds\\bz_fixture.bzr", "rt"), "worlds\\bz_fixture.bzr"));
        const std::string since = Log().substr(mark);
        EXPECT_EQ(testsupport::LinesStarting(since, "worlds\\bz_fixture.bzr: "), v.lines) << since;
    }
}

TEST_F(Bezier, FreshRecordsAndPoolSizes)
{
    strBezierMovingParameter parameter;
    std::memset(static_cast<void*>(&parameter), 0x5A, sizeof(parameter));
    InitBezierMovingParameter(&parameter);
    EXPECT_EQ(parameter.bEnabled, 0);
    EXPECT_EQ(parameter.bStartAtWorldStart, 1);
    EXPECT_EQ(parameter.bFileFlag, 0);
    EXPECT_EQ(parameter.bPassesThroughBlockers, 1);
    EXPECT_STREQ(parameter.szStartNode, "");
    EXPECT_EQ(parameter.iLaps, 0);
    EXPECT_EQ(parameter.bKeepOwnRotation, 0);
    EXPECT_EQ(parameter.bPoseAtWorldStart, 1);
    EXPECT_EQ(parameter.dFirstDelay, 0.0);
    EXPECT_EQ(parameter.dLapDelay, 0.0);
    parameter.dFirstDelay = 1.5;
    parameter.dLapDelay = 2.5;
    parameter.iLaps = 3;
    ResetBezierMovingParameter(&parameter);   // the delays stay
    EXPECT_EQ(parameter.iLaps, 0);
    EXPECT_EQ(parameter.dFirstDelay, 1.5);
    EXPECT_EQ(parameter.dLapDelay, 2.5);

    std::vector<strBezierMovingState*> states;
    std::vector<strBezierMovingParameter*> parameters;
    while (strBezierMovingState* state = newStrBezierMovingState())
        states.push_back(state);
    while (strBezierMovingParameter* taken = newStrBezierMovingParameter())
        parameters.push_back(taken);
    EXPECT_EQ(states.size(), 256u);
    EXPECT_EQ(parameters.size(), 256u);
    for (strBezierMovingParameter* taken : parameters)
        taken->bInUse = 0;
    for (strBezierMovingState* state : states)
        state->bInUse = 0;
    const strBezierMovingState* state = newStrBezierMovingState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->bInUse, 1);
    EXPECT_EQ(state->bMoving, 0);
    EXPECT_EQ(state->bStopsAtBlockers, 1);
    EXPECT_EQ(state->iRampMode, 0);
    EXPECT_EQ(state->dRampFactor, 1.0);
    EXPECT_EQ(state->dRampTime, 1.0);
    EXPECT_EQ(state->iArrivals, 0);
    ExpectNear4(state->qStartRotation, 0, 0, 0, 1, 0.0f);
    const_cast<strBezierMovingState*>(state)->bInUse = 0;

    Load("bezier_node plain\nnr 0\npos 0 0 0\nnext_in_path_nr 9\n");
    EXPECT_EQ(FindBezierNode("plain")->fRiverWidth[0], 8.0f);
    EXPECT_EQ(FindBezierNode("plain")->fRiverWidth[1], 24.0f);
}

TEST_F(Bezier, NodeFieldsAndTheZeroLengthMessage)
{
    Load("bezier_node gate\nnr 0\npos 0 0 0\nfixed_rotation 1 2 3\ninterpolation_rotation 4 5 6\n"
         "values 1 2 3 4 5\ndont_follow 1\nemit_bomb 2\ngameai_set gate open\ngameai_unset gate shut\n"
         "give_action_to_mesh bell\nblocker 1\ndont_render 1\nroad_beginning 3\ngenerate_river 1 5 6\n"
         "pause_in_node 1\npause_pause_time 2.5\nnext_in_path_nr 0\n" +
         std::string("bezier_node ") + std::string(112, 'n') + "\nnr 5\nnext_in_path_nr 77\n");
    const strBezierNode* gate = FindBezierNode("gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_POINT(gate->interpolation_rotation, 4, 5, 6);
    EXPECT_FLOAT_EQ(gate->values[4], 5.0f);
    EXPECT_EQ(gate->dont_follow, 1);
    EXPECT_EQ(gate->emit_bomb, 1);
    EXPECT_STREQ(gate->gameai_set, "gate open");
    EXPECT_STREQ(gate->gameai_unset, "gate shut");
    EXPECT_STREQ(gate->give_action_to_mesh, "bell");
    EXPECT_EQ(gate->blocker + gate->dont_render + gate->road_beginning + gate->generate_river, 4);
    EXPECT_FLOAT_EQ(gate->fRiverWidth[0], 5.0f);
    EXPECT_EQ(gate->pause_in_node, 1);
    EXPECT_DOUBLE_EQ(gate->pause_pause_time, 2.5);
    // It links to itself and has no length.
    EXPECT_EQ(gate->pNext, gate);
    EXPECT_NE(Log().find("ERROR in BezierMgr: Bezier Node length is zero!"), std::string::npos) << Log();
    // A name over 111 characters is refused: the node stays, unnamed.
    EXPECT_STREQ(FirstBezierNode()->szName, "");
    EXPECT_EQ(FirstBezierNode()->nr, 5);
}

TEST_F(Bezier, PointsLengthsAndClosestPoints)
{
    Load(Fixture());
    const strBezierNode* loop0 = FindBezierNode("loop0");
    vm::Float3 position, direction;
    GetBezierPoint(loop0, &position, &direction, -5.0);
    EXPECT_POINT(position, 0, 0, 0);
    GetBezierPoint(loop0, &position, &direction, 5.0);
    EXPECT_POINT(position, 5, 0, 0);
    EXPECT_POINT(direction, 1, 0, 0);
    GetBezierPoint(loop0, &position, &direction, 15.0);
    EXPECT_POINT(position, 10, 0, 5);
    EXPECT_POINT(direction, 0, 0, 1);
    GetBezierPoint(loop0, &position, nullptr, 45.0);   // round the loop again
    EXPECT_POINT(position, 5, 0, 0);
    GetBezierPointByName(&position, &direction, 25.0, "open0");   // past the end: the last node
    EXPECT_POINT(position, 20, 0, 20);
    EXPECT_POINT(direction, 1, 0, 0);
    GetBezierPointByName(&position, &direction, 1.0, "missing");   // nothing written
    EXPECT_POINT(position, 20, 0, 20);

    EXPECT_NEAR(GetBezierPathLength("loop2"), 40.0, kEps);
    EXPECT_NEAR(GetBezierPathLength("open0"), 20.0, kEps);
    EXPECT_EQ(GetBezierPathLength("missing"), 0.0);
    EXPECT_EQ(GetBezierPathLength(nullptr), 0.0);

    const vm::Float3 near{5, 3, -1};
    double along = -1.0;
    FindClosestBezierPoint("loop0", &near, &position, &along);
    EXPECT_NEAR(position.x, 5.0, 0.06);
    EXPECT_NEAR(along, 5.0, 0.06);
    const vm::Float3 corner{1, 0, 8};
    FindClosestBezierPoint("loop1", &corner, &position, &along);   // on loop3, from loop1: 20 + 2
    EXPECT_NEAR(position.z, 8.0, 0.06);
    EXPECT_NEAR(along, 22.0, 0.06);
    FindClosestBezierPoint("open_end", &corner, &position, &along);
    EXPECT_POINT(position, 20, 0, 20);
    EXPECT_EQ(along, 0.0);
}

TEST_F(Bezier, LapsOnALoopAndOnAnOpenPath)
{
    Load(Fixture());
    struct Case {
        const char* node;
        int laps;
        float seconds;   // at 10 per second until it stops: 80 round the loop, 20 twice on the path
        int arrivals;
    };
    for (const Case c : {Case{"loop0", 2, 8.0f, 3}, Case{"open0", 2, 4.0f, 2}, Case{"loop0", 0, 0.0f, 0},
                         Case{"open0", 0, 0.0f, 0}}) {
        HOBJECT mover = Mover(c.node, c.laps);
        float moving = 0.0f;
        for (int i = 0; i < 240 && mover->pBezierState->bMoving; ++i, moving += 0.05f)
            MoveObjectOnBezier(mover, 0.05f);
        if (c.laps == 0) {
            EXPECT_EQ(mover->pBezierState->bMoving, 1) << c.node;
        } else {
            EXPECT_NEAR(moving, c.seconds, 0.06f) << c.node;
            EXPECT_EQ(mover->pBezierState->iArrivals, c.arrivals) << c.node;
            EXPECT_POINT(mover->pBezierState->vPosition, c.node[0] == 'l' ? 0.0 : 20.0, 0, c.node[0] == 'l' ? 0 : 20);
        }
        Engine.DeleteObject(mover);
    }
}

TEST_F(Bezier, ABlockerHoldsUntilReleasedAndAHalfSecondStepIsClamped)
{
    Load(Fixture("values 10 0 0 0 0\nblocker 1\n"));
    HOBJECT held = Mover("open0", 0, false);
    Run(held, 0.05f, 3.0f);
    EXPECT_EQ(held->pBezierState->bWaitingAtBlocker, 1);
    EXPECT_POINT(held->pBezierState->vPosition, 10, 0, 20);
    held->pBezierState->bStopsAtBlockers = 0;   // as "action_allow_passing_blockers" does
    Run(held, 0.05f, 0.5f);
    EXPECT_EQ(held->pBezierState->bWaitingAtBlocker, 0);
    EXPECT_NEAR(held->pBezierState->vPosition.x, 15.0, kEps);

    HOBJECT fast = Mover("loop0", 0);
    HOBJECT slow = Mover("loop0", 0);
    MoveObjectOnBezier(fast, 0.5f);
    MoveObjectOnBezier(slow, 0.08f);
    EXPECT_POINT(fast->pBezierState->vPosition, 0.8, 0, 0);
    EXPECT_POINT(slow->pBezierState->vPosition, 0.8, 0, 0);
}

TEST_F(Bezier, DelaysPausesAndTheSpeedRamp)
{
    Load(Fixture("values 10 0 0 0 0\npause_in_node 1\npause_pause_time 0.5\n"));
    HOBJECT mover = Mover("open0", 0, true, 1.0);
    Run(mover, 0.05f, 1.0f);   // the first delay
    EXPECT_POINT(mover->pBezierState->vPosition, 0, 0, 20);
    Run(mover, 0.05f, 1.5f);   // 10 to the pausing node, then 0.5 s there
    EXPECT_POINT(mover->pBezierState->vPosition, 10, 0, 20);
    Run(mover, 0.05f, 0.5f);
    EXPECT_NEAR(mover->pBezierState->vPosition.x, 15.0, kEps);

    HOBJECT ramp = Mover("loop0", 0);
    ramp->pBezierState->iRampMode = BEZIER_RAMP_SLOWING;
    ramp->pBezierState->dRampTime = 2.0;
    Run(ramp, 0.05f, 2.0f);   // slows evenly to a stop: 10 per second x 2 s / 2
    const vm::Float3 stopped = ramp->pBezierState->vPosition;
    EXPECT_NEAR(stopped.x, 10.0, 0.3);
    Run(ramp, 0.05f, 1.0f);
    EXPECT_POINT(ramp->pBezierState->vPosition, stopped.x, stopped.y, stopped.z);
    EXPECT_EQ(ramp->pBezierState->bMoving, 1);
}

TEST_F(Bezier, ArrivalsSetVariablesAndHandTheirActionOn)
{
    Load(Fixture("values 10 0 0 0 0\ngameai_set cart_passed\n"));
    HOBJECT mover = Mover("open0", 1);
    Run(mover, 0.05f, 1.2f);
    EXPECT_TRUE(GameAI::IsVariableSet("cart_passed"));
    GameAI::FreeVariables();
}

TEST_F(Bezier, WalksThatCoverNoDistanceEnd)
{
    // A closed path of zero length, a single node, and a loop of zero length
    // behind a tail: each walk ends within its step.
    Load("bezier_node flat0\nnr 50\nvalues 5 0 0 0 0\nnext_in_path_nr 51\n"
         "bezier_node flat1\nnr 51\nvalues 5 0 0 0 0\nnext_in_path_nr 50\n"
         "bezier_node single\nnr 60\npos 3 0 3\nvalues 5 0 0 0 0\nnext_in_path_nr 61\n"
         "bezier_node tail\nnr 70\npos 3 0 0\nksztalt1 2 0 0\nksztalt2 1 0 0\nvalues 5 0 0 0 0\nnext_in_path_nr 71\n"
         "bezier_node knot0\nnr 71\nvalues 5 0 0 0 0\nnext_in_path_nr 72\n"
         "bezier_node knot1\nnr 72\nvalues 5 0 0 0 0\nnext_in_path_nr 71\n"
         // A loop a millimetre long at an absurd speed: the step ends too.
         "bezier_node tiny0\nnr 80\nvalues 1e30 0 0 0 0\nnext_in_path_nr 81\n"
         "bezier_node tiny1\nnr 81\npos 0.001 0 0\nksztalt1 0.001 0 0\nksztalt2 0.001 0 0\nvalues 1e30 0 0 0 0\n"
         "next_in_path_nr 80\n");
    for (const char* node : {"flat0", "single", "tail", "tiny0"}) {
        HOBJECT mover = Mover(node, 0);
        Run(mover, 0.08f, 2.0f);
        vm::Float3 position;
        GetBezierPointByName(&position, nullptr, 1000.0, node);
        EXPECT_EQ(mover->pBezierState->bMoving, 1) << node;
    }
    vm::Float3 position;
    GetBezierPointByName(&position, nullptr, 100.0, "tail");
    EXPECT_POINT(position, 0, 0, 0);

    // Five billion laps and a quarter along the millimetre loop, and endlessly
    // far: whole laps are taken off at once, and the point is where the part
    // lap leads.
    const double lap = GetBezierPathLength("tiny0");
    ASSERT_GT(lap, 0.0);
    vm::Float3 far, near;
    GetBezierPointByName(&far, nullptr, (5e9 + 0.25) * lap, "tiny0");
    GetBezierPointByName(&near, nullptr, 0.25 * lap, "tiny0");
    EXPECT_NEAR(far.x, near.x, 1e-5);
    EXPECT_NEAR(far.z, near.z, 1e-5);
    GetBezierPointByName(&far, nullptr, HUGE_VAL, "tiny0");
    EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.z));
}

TEST_F(Bezier, WorldStartPosesOrStartsTheMovers)
{
    Load(Fixture());
    HOBJECT posed = Mover("loop1", 0);
    HOBJECT started = Mover("loop2", 0);
    for (HOBJECT object : {posed, started}) {
        object->pBezierState->bMoving = 0;
        object->pBezierState->pStartNode = nullptr;
        object->pBezierState->pNode = nullptr;
    }
    posed->pBezierParameter->bStartAtWorldStart = 0;
    StartBezierMovers();
    EXPECT_EQ(posed->pBezierState->bMoving, 0);
    EXPECT_POINT(posed->vPosition, 10, 0, 0);
    // Facing along the path: the corner's smoothed direction, half x, half z.
    EXPECT_NEAR(posed->Orientation.vForward.x, 0.7071f, 1e-3);
    EXPECT_NEAR(posed->Orientation.vForward.z, 0.7071f, 1e-3);
    EXPECT_EQ(started->pBezierState->bMoving, 1);

    // The frame step moves the running mover, not the posed one.
    Engine.m_FrameTime = 0.05f;
    UpdateBezierMovers();
    EXPECT_POINT(started->vPosition, 9.5, 0, 10);
    EXPECT_POINT(posed->vPosition, 10, 0, 0);
}

TEST_F(Bezier, CameraMarkersWithAndWithoutATarget)
{
    Load(Fixture());
    Mouse.m_State.yaw = 1.25;
    BezierCameraCommand("loop0 open0");
    ASSERT_TRUE(IsBezierCameraOn());
    HOBJECT camera = Engine.FindObjectByName("Bezier camera", false, false);
    HOBJECT target = Engine.FindObjectByName("Bezier target", false, false);
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(camera->dwFlags, 128u);
    EXPECT_STREQ(camera->szFileName, "prefabs\\special\\marker.x");
    EXPECT_EQ(camera->pBezierState->pStartNode, FindBezierNode("loop0"));
    EXPECT_EQ(target->pBezierState->bMoving, 1);

    Mouse.m_State.yaw = 3.0;
    ConsoleBezierCamera("loop1");   // the console switches the old one off first
    EXPECT_EQ(Engine.FindObjectByName("Bezier target", false, false), nullptr);
    EXPECT_DOUBLE_EQ(Mouse.m_State.yaw, 1.25);
    EXPECT_NE(Engine.FindObjectByName("Bezier camera", false, false), nullptr);
    Mouse.m_State.yaw = 0.5;
    BezierCameraCommand("");
    EXPECT_FALSE(IsBezierCameraOn());
    EXPECT_EQ(Engine.FindObjectByName("Bezier camera", false, false), nullptr);
    EXPECT_DOUBLE_EQ(Mouse.m_State.yaw, 1.25);
}

TEST_F(Bezier, TenWorldStartsWithTwoHundredMoversKeepThePools)
{
    std::string world;
    for (int i = 0; i < 200; ++i) {
        char object[160];
        std::snprintf(object, sizeof(object),
                      "mesh models\\box.x\r\nname mover%03d\r\nbezier_moving_____start_node_name loop%d\r\n"
                      "bezier_moving_____params0 0 1 0 0 1 0 1\r\n",
                      i, i % 4);
        world += object;
    }
    testsupport::WriteWholeFile(plat::NativePath("worlds\\bz_world.w"), world);
    std::string bzr;
    for (char c : Fixture())
        bzr += c == '\n' ? std::string("\r\n") : std::string(1, c);
    testsupport::WriteWholeFile(plat::NativePath("worlds\\bz_world.bzr"), bzr);
    for (int start = 0; start < 10; ++start) {
        ASSERT_TRUE(StartWorld(&Engine, "worlds\\bz_world.w"));
        int moving = 0;
        for (const strObject& object : Engine.m_hObjects)
            moving += object.bActive && object.pBezierState && object.pBezierState->bMoving ? 1 : 0;
        EXPECT_EQ(moving, 200) << start;
    }
    EXPECT_EQ(Log().find("MAX_BEZIER exceeded"), std::string::npos);
    Engine.LeaveWorld();
    EXPECT_EQ(FirstBezierNode(), nullptr);
    plat::RemoveFile("worlds\\bz_world.w");
    plat::RemoveFile("worlds\\bz_world.bzr");
}

} // namespace
