// Skinned-mesh instances: loading through the object table and on their
// own, a model that fails to load, starting animations, the animation clock
// (loop, hold, reverse, speed 0), the frame it picks, the pose of the rigged
// figure at known times and its sockets following the bones. The engine's
// per-object update is not wired to instances yet: these tests advance the
// clock by calling ESkinMesh::Update with the engine's frame time set.
#include "tests/render/skin/SkinTestSupport.h"

#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"

#include <cmath>
#include <memory>
#include <string>

using meshtest::CLogMark;
using namespace skintest;

namespace {

// A copy of the figure whose descriptions reverse "idle1" and play "idle3"
// at twice its speed (1 s, 31 frames), with sockets turned by each of the
// three rotation values.
constexpr char CLOCK_FIGURE[] = "models\\test\\clock\\man_clock.x";
constexpr char CLOCK_SOCKETS[] = "hand_l LeftArm 0 -0.56 0 0 0 0\r\n"
                                 "yawed LeftArm 0 0 1 90 0 0\r\n"
                                 "rolled LeftArm 0 0 1 0 90 0\r\n"
                                 "pitched LeftArm 0 0 1 0 0 90\r\n";

constexpr float WALK_LENGTH = 40.0f / 30.0f;

class SkinMesh : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        UseGameDescriptions();
        if (!FindSkinModel(CLOCK_FIGURE)) {
            CopyFigure(CLOCK_FIGURE, CLOCK_SOCKETS);
            ConvertFigureWithDescriptions(CLOCK_FIGURE, "\r\nmodel models\\test\\clock\\man_clock.x\r\n"
                                                        "animation idle1 -1\r\n"
                                                        "animation idle3 2\r\n");
        }
    }
    void SetUp() override { m_fSavedFrameTime = Engine.m_FrameTime; }
    void TearDown() override { Engine.m_FrameTime = m_fSavedFrameTime; }

    // One engine update of the instance after `seconds` of frame time.
    static void Step(ESkinMesh& instance, float seconds)
    {
        Engine.m_FrameTime = seconds;
        instance.Update();
    }

    float m_fSavedFrameTime = 0.0f;
};

TEST_F(SkinMesh, FailedLoadLeavesAnInstanceThatPlaysNothing)
{
    CLogMark mark("failed load");
    const auto instance = LoadInstance("models\\missing_figure.x");
    EXPECT_TRUE(mark.LoggedSince("FAILED to read models\\missing_figure.x"));
    EXPECT_FALSE(instance->m_bValid);
    EXPECT_EQ(instance->m_pStr, nullptr);

    // Every operation is safe on it and changes nothing.
    instance->SetAnimation("walk1", true, 1.0f);
    EXPECT_EQ(instance->m_pAnimation, nullptr);
    EXPECT_EQ(instance->m_fTime, 0.0f);
    EXPECT_FALSE(mark.LoggedSince("No animation"));
    EXPECT_FALSE(instance->HasAnimation("walk1"));
    EXPECT_FALSE(instance->IsAnimationFinished());
    vm::Float3 position{7.0f, 7.0f, 7.0f};
    EXPECT_FALSE(instance->GetSocket("hand_l", &position, nullptr));
    ExpectNear(position, vm::Float3{7.0f, 7.0f, 7.0f});
    EXPECT_FALSE(mark.LoggedSince("No socket"));
    Step(*instance, 0.1f);
    EXPECT_TRUE(mark.LoggedSince("Brak m_pStr"));
    instance->Release();
}

TEST_F(SkinMesh, ObjectsOfOneFileShareOneModel)
{
    UseGameDescriptions();
    auto engine = std::make_unique<EEngine>();
    const vm::Float3 at{3.0f, 0.0f, 4.0f};
    HOBJECT first = engine->AddObjectFromFile(OBJECT_SKINMESH, FIGURE, 1, 0, &at, nullptr, nullptr);
    HOBJECT second = engine->AddObjectFromFile(OBJECT_SKINMESH, "MODELS\\postacie\\citizens\\man\\MAN1.x", 1, 0,
                                               nullptr, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->pSkinMesh, nullptr);
    EXPECT_TRUE(first->pSkinMesh->m_bValid);
    EXPECT_EQ(first->pSkinMesh->m_hObject, first);
    EXPECT_EQ(second->pSkinMesh->m_hObject, second);
    EXPECT_NE(first->pSkinMesh->m_pStr, nullptr);
    EXPECT_EQ(first->pSkinMesh->m_pStr, second->pSkinMesh->m_pStr);
    EXPECT_FLOAT_EQ(first->fRadius, 1.0f);

    // A model that cannot be read makes no object.
    CLogMark mark("missing object");
    EXPECT_EQ(engine->AddObjectFromFile(OBJECT_SKINMESH, "models\\missing_man.x", 1, 0, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_TRUE(mark.LoggedSince("SkinMesh Nie Created!"));
    engine->DeleteAllObjects();
}

TEST_F(SkinMesh, SetAnimationStartsANamedAnimation)
{
    const auto instance = LoadInstance(CLOCK_FIGURE);
    ASSERT_TRUE(instance->m_bValid);
    EXPECT_TRUE(instance->HasAnimation("WALK1"));
    EXPECT_FALSE(instance->HasAnimation("walk9"));
    EXPECT_TRUE(instance->IsAnimationFinished());   // no animation is current

    instance->m_bHold = 1;
    instance->SetAnimation("Walk1", true, 1.5f);
    ASSERT_NE(instance->m_pAnimation, nullptr);
    EXPECT_STREQ(instance->m_pAnimation->szName, "walk1");
    EXPECT_EQ(instance->m_fTime, 0.0f);
    EXPECT_EQ(instance->m_fSpeed, 1.5f);
    EXPECT_TRUE(instance->m_bLoop);
    EXPECT_FALSE(instance->m_bHold);

    CLogMark mark("unknown animation");
    instance->m_fTime = 0.5f;
    instance->SetAnimation("walk9", false, 3.0f);
    EXPECT_TRUE(mark.LoggedSince(std::string("No animation walk9 for ") + CLOCK_FIGURE));
    EXPECT_STREQ(instance->m_pAnimation->szName, "walk1");
    EXPECT_EQ(instance->m_fTime, 0.5f);
    EXPECT_EQ(instance->m_fSpeed, 1.5f);

    // A reversed animation starts at its end.
    instance->SetAnimation("idle1", false, 1.0f);
    EXPECT_TRUE(instance->m_pAnimation->bReversed);
    EXPECT_FLOAT_EQ(instance->m_fTime, 2.0f);
}

TEST_F(SkinMesh, ClockLoopsHoldsReversesAndStandsStill)
{
    const struct {
        const char* name;
        const char* animation;
        bool loop;
        float speed;
        bool hold;
        std::vector<float> steps;   // frame times
        float time;                 // expected
        bool finished;
    } cases[] = {
        {"runs", "walk1", false, 1.0f, false, {0.25f, 0.25f}, 0.5f, false},
        {"speed scales", "walk1", false, 2.0f, false, {0.25f}, 0.5f, false},
        {"loop restarts at 0", "walk1", true, 1.0f, false, {1.0f, 0.5f}, 0.0f, false},
        {"once stops at the end", "walk1", false, 1.0f, false, {1.0f, 0.5f}, WALK_LENGTH, true},
        {"hold stands still", "walk1", false, 1.0f, true, {0.7f, 2.0f}, 0.0f, false},
        {"speed 0 stands still", "walk1", false, 0.0f, false, {0.5f, 5.0f}, 0.0f, false},
        {"reversed runs down", "idle1", false, 1.0f, false, {0.5f}, 1.5f, false},
        {"reversed stops at 0", "idle1", false, 1.0f, false, {2.5f}, 0.0f, true},
        {"reversed loop restarts at the end", "idle1", true, 1.0f, false, {2.5f}, 2.0f, false},
        {"reversed at speed 0 stands still", "idle1", false, 0.0f, false, {0.5f}, 2.0f, false},
    };
    const auto instance = LoadInstance(CLOCK_FIGURE);
    ASSERT_TRUE(instance->m_bValid);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        instance->SetAnimation(c.animation, c.loop, c.speed);
        instance->m_bHold = c.hold ? 1 : 0;
        for (float step : c.steps)
            Step(*instance, step);
        EXPECT_NEAR(instance->m_fTime, c.time, 1e-5f);
        EXPECT_EQ(instance->IsAnimationFinished(), c.finished);
        for (float v : instance->m_mSkinning[3].m[0])
            EXPECT_TRUE(std::isfinite(v));
    }
}

// "idle3" at twice its speed: 1 s, frames 0 to 30.
TEST_F(SkinMesh, FrameIsTheWholeFramesOfTheTime)
{
    const auto instance = LoadInstance(CLOCK_FIGURE);
    ASSERT_TRUE(instance->m_bValid);
    const strSkinMesh* model = instance->m_pStr;
    const strBone* arm = FindBone(model, "LeftArm");
    const struct {
        float time;
        uint32_t frame;
    } cases[] = {{0.0f, 0}, {0.5f, 15}, {0.999f, 29}, {1.0f, 30}, {-3.0f, 0}};
    instance->SetAnimation("idle3", false, 1.0f);
    const strSkinAnimation* idle = instance->m_pAnimation;
    ASSERT_NE(idle, nullptr);
    ASSERT_EQ(idle->dwNumFrames, 31u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        instance->m_fTime = c.time;
        instance->m_bHold = 1;
        Step(*instance, 0.1f);
        const vm::Matrix expected =
            vm::LoadFloat4x4(idle->Frames[static_cast<size_t>(arm->dwIndex) * idle->dwNumFrames + c.frame]);
        ExpectMatrixNear(arm->mLocal, expected, 0.0f);
    }
}

// The walk at known times, for a figure standing at (2, 0, -1): at 0.35 s
// (frame 10) the left thigh is turned 25 degrees so that the knee is forward
// (+z) and the hips are raised to 0.98; at 0.51 s (frame 15) the thigh is
// half way back and the hips at 0.965.
TEST_F(SkinMesh, WalkPosesTheBonesAtKnownTimes)
{
    auto instance = LoadInstance(FIGURE);
    ASSERT_TRUE(instance->m_bValid);
    auto owner = std::make_unique<strObject>();
    vm::StoreFloat4x4(owner->mWorld, vm::MatrixTranslation(2.0f, 0.0f, -1.0f));
    instance->m_hObject = owner.get();
    const strSkinMesh* model = instance->m_pStr;
    const uint32_t hips = FindBone(model, "Hips")->dwIndex;
    const uint32_t thigh = FindBone(model, "LeftUpLeg")->dwIndex;
    const uint32_t knee = FindBone(model, "LeftLeg")->dwIndex;
    const vm::Float3 place{2.0f, 0.0f, -1.0f};

    instance->SetAnimation("walk1", true, 1.0f);
    const struct {
        float step;
        float hipsHeight;
        float thighDegrees;
    } cases[] = {{0.35f, 0.98f, 25.0f}, {0.16f, 0.965f, 12.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Step(*instance, c.step);
        const float lift = c.hipsHeight - HIPS.y;
        ExpectNear(instance->m_vBonePositions[hips], vm::Add(place, vm::Float3{0.0f, c.hipsHeight, 0.0f}));
        const vm::Float3 hip = vm::Add(LEFT_UP_LEG, vm::Float3{0.0f, lift, 0.0f});
        ExpectNear(instance->m_vBonePositions[thigh], vm::Add(place, hip));
        const float a = vm::ConvertToRadians(c.thighDegrees);
        const float shin = LEFT_UP_LEG.y - LEFT_LEG.y;   // 0.42
        const vm::Float3 kneeAt{hip.x, hip.y - shin * std::cos(a), shin * std::sin(a)};
        ExpectNear(instance->m_vBonePositions[knee], vm::Add(place, kneeAt));

        // The palette is the transposed skinning matrix: it carries the bind
        // position of the knee to where the knee is now.
        const vm::Matrix skin = vm::MatrixTranspose(vm::LoadFloat4x4(instance->m_mSkinning[thigh]));
        ExpectNear(Transform(LEFT_LEG, skin), vm::Add(place, kneeAt));
        // A bone at rest moves only with the hips and the owner.
        const uint32_t headBone = FindBone(model, "Head")->dwIndex;
        const vm::Matrix head = vm::MatrixTranspose(vm::LoadFloat4x4(instance->m_mSkinning[headBone]));
        ExpectNear(Transform(HEAD, head), vm::Add(place, vm::Add(HEAD, vm::Float3{0.0f, lift, 0.0f})));
    }
}

// An instance without an animation shows the pose the last update of any
// instance of its model left in the shared bones.
TEST_F(SkinMesh, InstanceWithoutAnimationShowsTheSharedBones)
{
    auto walker = LoadInstance(FIGURE);
    auto idle = LoadInstance(FIGURE);
    ASSERT_TRUE(walker->m_bValid && idle->m_bValid);
    walker->SetAnimation("walk1", true, 1.0f);
    Step(*walker, 0.35f);
    Step(*idle, 0.35f);
    for (uint32_t i = 0; i < walker->m_pStr->dwNumBones; ++i)
        ExpectNear(idle->m_vBonePositions[i], walker->m_vBonePositions[i]);
    EXPECT_EQ(idle->m_fTime, 0.0f);
}

// The left hand's socket 0.56 below the arm's joint, at rest and at 0.35 s
// of the walk (frame 10: the arm swung 20 degrees back, the hips 0.03 up),
// for a figure turned 90 degrees to its right and standing at (2, 0, -1).
TEST_F(SkinMesh, SocketsFollowTheBonesAtTwoTimes)
{
    auto instance = LoadInstance(CLOCK_FIGURE);
    ASSERT_TRUE(instance->m_bValid);
    auto owner = std::make_unique<strObject>();
    const vm::Matrix world = vm::MatrixMultiply(vm::MatrixRotationY(vm::PI_DIV2), vm::MatrixTranslation(2, 0, -1));
    vm::StoreFloat4x4(owner->mWorld, world);
    instance->m_hObject = owner.get();

    const struct {
        float step;
        float armDegrees;
        float lift;
    } cases[] = {{0.0f, 0.0f, 0.0f}, {0.35f, 20.0f, 0.03f}};
    instance->SetAnimation("walk1", true, 1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Step(*instance, c.step);
        const vm::Matrix arm = vm::MatrixMultiply(vm::MatrixRotationX(vm::ConvertToRadians(c.armDegrees)),
                                                  Translation(vm::Add(LEFT_ARM, vm::Float3{0.0f, c.lift, 0.0f})));
        const vm::Matrix bone = vm::MatrixMultiply(arm, world);
        vm::Float3 position;
        strOrientation orientation;
        ASSERT_TRUE(instance->GetSocket("HAND_L", &position, &orientation));
        ExpectNear(position, Transform(vm::Float3{0.0f, -0.56f, 0.0f}, bone));
        vm::Float3 forward;
        vm::Float3 up;
        vm::StoreFloat3(forward, vm::Vector3Normalize(bone.r[2]));
        vm::StoreFloat3(up, vm::Vector3Normalize(bone.r[1]));
        ExpectNear(orientation.vForward, forward);
        ExpectNear(orientation.vUp, up);
        // Each output is optional.
        vm::Float3 alone;
        EXPECT_TRUE(instance->GetSocket("hand_l", &alone, nullptr));
        ExpectNear(alone, position);
        EXPECT_TRUE(instance->GetSocket("hand_l", nullptr, &orientation));
    }
    CLogMark mark("unknown socket");
    EXPECT_FALSE(instance->GetSocket("hand_x", nullptr, nullptr));
    EXPECT_TRUE(mark.LoggedSince(std::string("No socket hand_x in ") + CLOCK_FIGURE));
    EXPECT_FALSE(instance->GetSocket("", nullptr, nullptr));
}

// A socket's rotation turns it before its bone does: its values are yaw,
// roll and pitch, in degrees. At 0.35 s of the walk the left arm is turned
// 20 degrees about x (RotationX(20)), its joint at (-0.24, 1.48, 0).
TEST_F(SkinMesh, SocketRotationTurnsBeforeTheBone)
{
    auto instance = LoadInstance(CLOCK_FIGURE);
    ASSERT_TRUE(instance->m_bValid);
    instance->SetAnimation("walk1", true, 1.0f);
    Step(*instance, 0.35f);
    const float c = std::cos(vm::ConvertToRadians(20.0f));
    const float s = std::sin(vm::ConvertToRadians(20.0f));
    const struct {
        const char* socket;
        vm::Float3 forward;
        vm::Float3 up;
    } cases[] = {
        {"yawed", {1.0f, 0.0f, 0.0f}, {0.0f, c, s}},      // +z turned to +x, which the arm's turn keeps
        {"rolled", {0.0f, -s, c}, {-1.0f, 0.0f, 0.0f}},   // +y turned to -x first
        {"pitched", {0.0f, -c, -s}, {0.0f, -s, c}},      // 90 and 20 degrees about x: 110
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.socket);
        vm::Float3 position;
        strOrientation orientation;
        ASSERT_TRUE(instance->GetSocket(t.socket, &position, &orientation));
        ExpectNear(position, vm::Float3{-0.24f, 1.48f - s, c});   // the offset (0, 0, 1) turns with the arm
        ExpectNear(orientation.vForward, t.forward);
        ExpectNear(orientation.vUp, t.up);
    }
}

} // namespace

namespace {

// The camera step animates the visible figures (not hidden ones, nor those
// whose flags hold them still): after 0.3 s and again after 0.5 s of frames
// a walking figure's bone palette is the model's pose at those times.
TEST_F(SkinMesh, CameraStepPosesVisibleFiguresAtTheirModelsTimes)
{
    UseGameDescriptions();
    const vm::Float3 at{3.0f, 0.0f, 4.0f};
    HOBJECT walker = Engine.AddObjectFromFile(OBJECT_SKINMESH, FIGURE, 1, 0, &at, nullptr, nullptr);
    HOBJECT hidden = Engine.AddObjectFromFile(OBJECT_SKINMESH, FIGURE, 1, 0, &at, nullptr, nullptr);
    HOBJECT still = Engine.AddObjectFromFile(OBJECT_SKINMESH, FIGURE, 1, 0, &at, nullptr, nullptr);
    HOBJECT reference = Engine.AddObjectFromFile(OBJECT_SKINMESH, FIGURE, 1, 0, &at, nullptr, nullptr);
    ASSERT_TRUE(walker && hidden && still && reference);
    for (HOBJECT figure : {walker, hidden, still, reference})
        figure->pSkinMesh->SetAnimation("walk1", true, 1.0f);
    walker->bVisible = still->bVisible = 1;
    hidden->bVisible = reference->bVisible = 0;
    still->dwFlags |= 0x8000;
    const float savedFrameTime = Engine.m_FrameTime;
    Engine.m_FrameTime = 0.1f;

    int steps = 0;
    for (const float time : {0.3f, 0.5f}) {
        SCOPED_TRACE(time);
        for (; steps < static_cast<int>(std::lround(time / 0.1f)); ++steps)
            UpdateSkinnedMeshes();
        EXPECT_NEAR(walker->pSkinMesh->m_fTime, time, 1e-5f);
        ESkinMesh& model = *reference->pSkinMesh;
        model.m_fTime = time;
        model.m_bHold = 1;
        model.Update();
        for (uint32_t bone = 0; bone < model.m_pStr->dwNumBones; ++bone)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(walker->pSkinMesh->m_mSkinning[bone].m[r][c], model.m_mSkinning[bone].m[r][c],
                                1e-4f)
                        << bone << " " << r << c;
    }
    EXPECT_FLOAT_EQ(hidden->pSkinMesh->m_fTime, 0.0f);
    EXPECT_FLOAT_EQ(still->pSkinMesh->m_fTime, 0.0f);
    Engine.m_FrameTime = savedFrameTime;
    Engine.DeleteAllObjects();
}

} // namespace
