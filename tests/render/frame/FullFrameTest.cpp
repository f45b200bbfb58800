// One whole frame of a small world on the headless device, drawn through the
// frame sequence as the game draws it: a checker box and a tree made by the
// object operations from the game folder's models, seen by the engine camera.
// The back buffer shows the box's checker squares where the box stands, the
// tree's leaves cut out by their alpha (the corners of a leaf card show the
// background) and drawn from both sides, and the box's walls culled from
// inside (clockwise front faces).
#include "tests/render/frame/FrameTestSupport.h"

#include "core/actions/ActionContext.h"
#include "core/base/Orientation.h"
#include "core/console/ConsoleTargets.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/Renderer.h"
#include "render/device/VideoConfig.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "render/frame/SkyProjector.h"
#include "render/meshes/MeshMgr.h"
#include "render/textures/TextureScan.h"
#include "tests/TestSupport.h"

#include <filesystem>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 200;
constexpr char BOX_MODEL[] = "models\\box.x";
constexpr char TREE_MODEL[] = "models\\tree.x";
// The tree's leaf cards: 3.2 x 3.2, their tops at the top of the model, the
// first of them across x at the model's middle.
constexpr float LEAF_CARD_SIZE = 3.2f;
constexpr float LEAF_CARD_HALF = LEAF_CARD_SIZE * 0.5f;
// The checker picture: 8 x 8 squares, the top-left one light.
constexpr int CHECKER_SQUARES = 8;
constexpr float BOX_SCALE = 2.0f;

// A clear day without fog: white sky light, grey ambient light.
const std::initializer_list<std::pair<EConsoleTarget, float>> LIGHT_AND_FOG = {
    {EConsoleTarget::SkyLightR, 1.0f}, {EConsoleTarget::SkyLightG, 1.0f}, {EConsoleTarget::SkyLightB, 1.0f},
    {EConsoleTarget::SkyLightPower, 1.0f}, {EConsoleTarget::AmbientR, 0.5f}, {EConsoleTarget::AmbientG, 0.5f},
    {EConsoleTarget::AmbientB, 0.5f}, {EConsoleTarget::Rain, 0.0f}, {EConsoleTarget::FogNear, 1000.0f},
    {EConsoleTarget::FogFar, 2000.0f}, {EConsoleTarget::FogMax, 0.0f},
};

struct Rgb {
    int r, g, b;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

bool IsClearColour(const Rgb& c)
{
    return std::abs(c.r - 25) <= 1 && std::abs(c.g - 25) <= 1 && std::abs(c.b - 112) <= 1;
}

bool IsGreen(const Rgb& c)
{
    return c.g > c.r && c.g > c.b;
}

int Brightness(const Rgb& c)
{
    return c.r + c.g + c.b;
}

struct strPixel {
    int x, y;
};

// A world point's pixel in this frame: through the camera's view and
// projection as the GPU does it (divided by w, clip y +1 at the top row).
strPixel PixelOf(const vm::Float3& world)
{
    const vm::Matrix viewProj =
        vm::MatrixMultiply(vm::LoadFloat4x4(g_Camera.mView), vm::LoadFloat4x4(g_Camera.mProjection));
    vm::Float4 clip;
    vm::StoreFloat4(clip, vm::Vector4Transform(vm::VectorSet(world.x, world.y, world.z, 1.0f), viewProj));
    const float x = clip.x / clip.w, y = clip.y / clip.w;
    return {static_cast<int>(std::floor((x * 0.5f + 0.5f) * WIDTH)),
            static_cast<int>(std::floor((0.5f - y * 0.5f) * HEIGHT))};
}

class CFrame {
public:
    bool Read() { return plat::gpu::ReadBackBuffer(&m_Rgba, &m_Width, &m_Height) && m_Width == WIDTH; }

    bool Inside(strPixel p) const { return p.x >= 0 && p.x < m_Width && p.y >= 0 && p.y < m_Height; }

    Rgb At(strPixel p) const
    {
        const size_t i = (static_cast<size_t>(p.y) * static_cast<size_t>(m_Width) + static_cast<size_t>(p.x)) * 4;
        return {m_Rgba[i], m_Rgba[i + 1], m_Rgba[i + 2]};
    }

    // The pixel of a world point, which must be on the screen.
    Rgb AtWorld(const vm::Float3& world) const
    {
        const strPixel p = PixelOf(world);
        EXPECT_TRUE(Inside(p)) << p.x << "," << p.y;
        return Inside(p) ? At(p) : Rgb{-1, -1, -1};
    }

private:
    std::vector<uint8_t> m_Rgba;
    int m_Width = 0, m_Height = 0;
};

class FullFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(frametest::CSceneDevice::Open("Tillvane full frame test", WIDTH, HEIGHT, false));
        s_Values.Set(LIGHT_AND_FOG);
    }

    static void TearDownTestSuite()
    {
        frametest::CSceneDevice::Close();
        s_Values.Restore();
    }

    void SetUp() override
    {
        ASSERT_NE(g_pDevice, nullptr);
        ASSERT_EQ(Engine.m_bQuit, 0) << Engine.m_ExitText;
        m_World.Enter();
    }

    void TearDown() override
    {
        Engine.DeleteAllObjects();
        m_World.Leave();
    }

    // One frame from the camera at `eye` looking along `forward`, read back.
    CFrame RenderFrom(const vm::Float3& eye, const vm::Float3& forward)
    {
        frametest::DrawFrom(eye, forward);
        CFrame frame;
        EXPECT_TRUE(frame.Read());
        return frame;
    }

    static inline frametest::CConsoleValues s_Values;
    frametest::CLoadedWorld m_World;
};

TEST_F(FullFrame, BoxAndTreeSeenFromFrontBehindAndInside)
{
    const vm::Float3 treeAt{0.0f, 0.0f, 0.0f};
    const vm::Float3 boxAt{3.5f, 0.0f, 0.0f};
    const vm::Float3 boxScale{BOX_SCALE, BOX_SCALE, BOX_SCALE};
    HOBJECT box = Engine.AddObjectFromFile(OBJECT_MESH, BOX_MODEL, OBJFLAG_DRAWABLE, 0, &boxAt, &boxScale, nullptr);
    strObjectParams params;
    std::strcpy(params.szFileName, TREE_MODEL);
    params.iFlags = OBJFLAG_DRAWABLE;
    params.vPosition = treeAt;
    HOBJECT tree = Engine.AddObject(&params);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(box->pStrMesh, nullptr);
    ASSERT_NE(tree->pStrMesh, nullptr);
    tree->bVegetation = 1;   // "is_it_tree 1" of the world file

    // The models' boxes as loaded (the reader may have centred them).
    const strMesh& boxMesh = *box->pStrMesh;
    const strMesh& treeMesh = *tree->pStrMesh;
    auto boxPoint = [&](float fx, float fy, float fz) {   // 0..1 across the box's extent
        return vm::Float3{boxAt.x + BOX_SCALE * (boxMesh.vBoxMin.x + fx * (boxMesh.vBoxMax.x - boxMesh.vBoxMin.x)),
                          boxAt.y + BOX_SCALE * (boxMesh.vBoxMin.y + fy * (boxMesh.vBoxMax.y - boxMesh.vBoxMin.y)),
                          boxAt.z + BOX_SCALE * (boxMesh.vBoxMin.z + fz * (boxMesh.vBoxMax.z - boxMesh.vBoxMin.z))};
    };
    // A point of the first leaf card, (u, v) its texture coordinates.
    const float cardMiddleX = treeAt.x + 0.5f * (treeMesh.vBoxMin.x + treeMesh.vBoxMax.x);
    const float cardZ = treeAt.z + 0.5f * (treeMesh.vBoxMin.z + treeMesh.vBoxMax.z);
    const float cardTop = treeAt.y + treeMesh.vBoxMax.y;
    auto leafPoint = [&](float u, float v) {
        return vm::Float3{cardMiddleX - LEAF_CARD_HALF + u * LEAF_CARD_SIZE, cardTop - v * LEAF_CARD_SIZE, cardZ};
    };
    const vm::Float3 eyeLevel{0.0f, cardTop - LEAF_CARD_SIZE * 0.8f, 0.0f};

    // The leaf card's corners lie outside the clump of leaves: transparent.
    const float corners[][2] = {{0.04f, 0.04f}, {0.96f, 0.04f}, {0.04f, 0.96f}, {0.96f, 0.96f}};
    // Checks the leaves of the first card from the camera of this frame.
    auto checkLeaves = [&](const CFrame& frame, const char* side) {
        SCOPED_TRACE(side);
        for (const auto& c : corners) {
            const Rgb p = frame.AtWorld(leafPoint(c[0], c[1]));
            EXPECT_TRUE(IsClearColour(p)) << "corner " << c[0] << "," << c[1] << ": " << p;
        }
        // The middle of the card: leaves, and through their gaps the sky.
        int green = 0, sky = 0, other = 0;
        for (float v = 0.3f; v <= 0.55f; v += 0.01f)
            for (float u = 0.3f; u <= 0.7f; u += 0.01f) {
                const Rgb p = frame.AtWorld(leafPoint(u, v));
                if (IsClearColour(p))
                    ++sky;
                else if (IsGreen(p))
                    ++green;
                else
                    ++other;
            }
        EXPECT_EQ(other, 0);
        EXPECT_GT(green, 3 * sky) << green << " green, " << sky << " sky";
    };

    // From the front (looking along +z).
    {
        const CFrame frame = RenderFrom({0.0f, eyeLevel.y, -9.0f}, {0.0f, 0.0f, 1.0f});
        EXPECT_EQ(box->bVisible, 1);
        EXPECT_EQ(tree->bVisible, 1);
        EXPECT_EQ(tree->bFinished, 1);
        checkLeaves(frame, "front");

        // The box's front face (facing -z) shows the checker under one light:
        // square (i, j) light when i + j is even, its neighbours dark.
        auto square = [&](int i, int j) {
            const float u = (static_cast<float>(i) + 0.5f) / CHECKER_SQUARES;
            const float v = (static_cast<float>(j) + 0.5f) / CHECKER_SQUARES;
            return frame.AtWorld(boxPoint(u, 1.0f - v, 0.0f));
        };
        for (int j = 1; j < CHECKER_SQUARES - 1; j += 2)
            for (int i = 1; i < CHECKER_SQUARES - 1; i += 2) {
                SCOPED_TRACE(testing::Message() << "square " << i << "," << j);
                const Rgb light = square(i, j), right = square(i + 1, j), below = square(i, j + 1);
                EXPECT_FALSE(IsClearColour(right)) << right;
                EXPECT_GT(Brightness(light), 2 * Brightness(right)) << light << " vs " << right;
                EXPECT_GT(Brightness(light), 2 * Brightness(below)) << light << " vs " << below;
            }
        // Beside and above the box: the background.
        EXPECT_TRUE(IsClearColour(frame.AtWorld(boxPoint(1.3f, 0.5f, 0.0f))));
        EXPECT_TRUE(IsClearColour(frame.AtWorld(boxPoint(0.5f, 1.3f, 1.0f))));
    }

    // From behind (looking along -z): the same card seen from its back still
    // shows its leaves, cut out the same way.
    {
        const CFrame frame = RenderFrom({0.0f, eyeLevel.y, 9.0f}, {0.0f, 0.0f, -1.0f});
        checkLeaves(frame, "behind");
    }

    // From inside the closed box, looking along +z away from the tree: every
    // wall is seen from its back and culled, so only the background shows.
    {
        const vm::Float3 inside = boxPoint(0.5f, 0.5f, 0.5f);
        const CFrame frame = RenderFrom(inside, {0.0f, 0.0f, 1.0f});
        EXPECT_EQ(box->bVisible, 1);
        int drawn = 0;
        for (int y = 0; y < HEIGHT; y += 5)
            for (int x = 0; x < WIDTH; x += 5)
                drawn += !IsClearColour(frame.At({x, y}));
        EXPECT_EQ(drawn, 0);
        // Turned towards the tree, its trunk shows through the culled wall.
        const vm::Float3 trunk{cardMiddleX, treeAt.y + treeMesh.vBoxMin.y + 1.0f, cardZ};
        const CFrame towardsTree = RenderFrom(inside, {trunk.x - inside.x, trunk.y - inside.y, trunk.z - inside.z});
        EXPECT_FALSE(IsClearColour(towardsTree.AtWorld(trunk))) << towardsTree.AtWorld(trunk);
    }
}


// Texels of a shadow map nearer than its far plane; -1 when it cannot be read.
int CoveredTexels(int map)
{
    plat::gpu::ShaderResourceView* view = ESkyProjector::ShadowView(map);
    std::vector<uint8_t> bytes;
    if (!view || !pImmediateContext->ReadTexture(plat::gpu::ViewTexture(view), 0, 0, &bytes))
        return -1;
    int covered = 0;
    for (size_t i = 0; i + sizeof(float) <= bytes.size(); i += sizeof(float)) {
        float depth;
        std::memcpy(&depth, &bytes[i], sizeof(depth));
        covered += depth < 1.0f;
    }
    return covered;
}

// A box in the near band is drawn into the near map only, one in both bands
// into both, one farther only into the far map; a skinned figure only ever
// into the near map; a sun straight overhead still casts shadows.
TEST_F(FullFrame, ShadowMapsHoldTheirCastersByDistance)
{
    const vm::Float3 savedLight = Env.m_vSkyLightDir;
    const vm::Float3 boxScale{BOX_SCALE, BOX_SCALE, BOX_SCALE};
    const struct {
        uint8_t type;
        const char* model;
        float distance;
        vm::Float3 light;
        bool nearMap, farMap;
    } cases[] = {
        {OBJECT_MESH, BOX_MODEL, 30.0f, {0.3f, -0.9f, 0.3f}, true, false},
        {OBJECT_MESH, BOX_MODEL, 70.0f, {0.3f, -0.9f, 0.3f}, true, true},
        {OBJECT_MESH, BOX_MODEL, 200.0f, {0.3f, -0.9f, 0.3f}, false, true},
        {OBJECT_MESH, BOX_MODEL, 30.0f, {0.0f, -1.0f, 0.0f}, true, false},
        {OBJECT_SKINMESH, "models\\postacie\\citizens\\man\\man1.x", 60.0f, {0.3f, -0.9f, 0.3f}, true, false},
    };
    ASSERT_NE(ESkyProjector::ShadowView(0), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " at " << c.distance << ", light y " << c.light.y);
        Env.m_vSkyLightDir = c.light;
        const vm::Float3 at{0.0f, 0.0f, c.distance};
        HOBJECT caster = Engine.AddObjectFromFile(c.type, c.model, OBJFLAG_DRAWABLE, 0, &at,
                                                  c.type == OBJECT_MESH ? &boxScale : nullptr, nullptr);
        ASSERT_NE(caster, nullptr);
        ESkyProjector::s_bRenderFarMap = 1;
        RenderFrom({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        EXPECT_EQ(CoveredTexels(0) > 0, c.nearMap) << CoveredTexels(0);
        EXPECT_EQ(CoveredTexels(1) > 0, c.farMap) << CoveredTexels(1);
        Engine.DeleteAllObjects();
    }
    Env.m_vSkyLightDir = savedLight;
}

// A device that refuses the 2048 maps gives level 1, one that refuses every
// map gives 0; each time "video.cfg" stores the level it fell to.
TEST_F(FullFrame, ShadowLevelFallsBackAndIsStored)
{
    namespace fs = std::filesystem;
    const std::string root = testsupport::MakeTempFolder("shadowlevel");
    const std::string userFolder = root + "/Tillvane2015";
    fs::create_directories(userFolder + "/Save");
    std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", userFolder.c_str());
    const uint8_t savedLevel = g_Settings.DrawShadows;
    // The maps asked for, by side: 2048 at level 2, 1024 at level 1 (the
    // first refusal ends the attempt).
    const struct {
        uint32_t refusedFrom;   // map sides from this on are refused
        uint8_t level;
        std::vector<uint32_t> sides;
    } cases[] = {{2048, 1, {2048, 1024, 1024}}, {1024, 0, {2048, 1024}}};
    static uint32_t s_RefusedFrom;
    static std::vector<uint32_t> s_Sides;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusedFrom);
        s_RefusedFrom = c.refusedFrom;
        s_Sides.clear();
        ESkyProjector::SetMapTextureFactory([](const plat::gpu::TextureDesc& desc) -> plat::gpu::Texture* {
            s_Sides.push_back(desc.height == desc.width ? desc.width : 0);
            return desc.width >= s_RefusedFrom ? nullptr : g_pDevice->CreateTexture(desc, nullptr);
        });
        g_Settings.DrawShadows = 2;
        ESkyProjector::ApplySetting();
        EXPECT_EQ(s_Sides, c.sides);
        EXPECT_EQ(g_Settings.DrawShadows, c.level);
        EXPECT_EQ(ESkyProjector::s_CreatedLevel, c.level);
        EXPECT_EQ(ESkyProjector::ShadowView(0) != nullptr, c.level != 0);
        const std::string file = testsupport::ReadWholeFile(userFolder + "/Save/video.cfg");
        ASSERT_EQ(file.size(), VIDEO_CFG_BYTES);
        EXPECT_EQ(static_cast<uint8_t>(file[39]), c.level);
    }
    ESkyProjector::SetMapTextureFactory(nullptr);
    g_Settings.DrawShadows = savedLevel;
    ESkyProjector::ApplySetting();
    g_UserFolder[0] = 0;
    testsupport::RemoveTree(root);
}

} // namespace
