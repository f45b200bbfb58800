// The GPU device's output stage, read back from the back buffer: clears,
// vertex input bound by semantic, blend, depth, stencil and rasterizer states.

#include "GpuTestDevice.h"

#include "platform/text/TextDraw.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace tvtest;
using gpu::BlendFactor;
using gpu::BlendOp;
using gpu::CompareFunc;

class GpuDeviceTest : public GpuDeviceFixture {};

// The centre of the back buffer. A full-screen quad covers it, so what is read there depends on
// the state under test alone. The stencil test takes only the row from here, because its two
// half-screen quads meet at the middle column.
constexpr int PROBE_X = GpuDeviceFixture::WIDTH / 2;
constexpr int PROBE_Y = GpuDeviceFixture::HEIGHT / 2;

// Clears fill the whole target whatever scissor and write masks are bound.
TEST_F(GpuDeviceTest, ClearsIgnoreScissorAndWriteMasks)
{
    // Each of these states would hold back part of a clear that obeyed it: the scissor all but a 4
    // x 4 corner, the blend mask the colour, and the depth and stencil masks the rest. OpenGL's
    // own clears do obey them, so the device has to suspend them around the call.
    gpu::RasterizerDesc raster;
    raster.scissor = true;
    gpu::BlendDesc blend;
    blend.target[0].writeMask = 0;
    gpu::DepthStencilDesc depth;
    depth.depthWrite = false;
    depth.stencilWriteMask = 0;
    m_ctx->SetRasterizerState(Keep(s_device->CreateRasterizerState(raster)));
    m_ctx->SetBlendState(Keep(s_device->CreateBlendState(blend)));
    m_ctx->SetDepthStencilState(Keep(s_device->CreateDepthStencilState(depth)), 0);
    m_ctx->SetScissorRect({0, 0, 4, 4});

    // Stored in 8 bits these become 63.75, 127.5, 191.25 and 255, hence the expected 64, 128, 191,
    // 255 with a tolerance of one for the rounding.
    const float colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    m_ctx->ClearRenderTarget(s_device->BackBufferTarget(), colour);
    m_ctx->ClearDepthStencil(s_device->BackBufferDepth(), gpu::CLEAR_DEPTH | gpu::CLEAR_STENCIL, 0.25f, 7);

    const std::vector<uint8_t> rgba = ReadBack();
    for (int y = 0; y < HEIGHT; y += 7)
        for (int x = 0; x < WIDTH; x += 5)
            ASSERT_TRUE(NearRgba(Pixel(rgba, x, y), {64, 128, 191, 255}, 1)) << x << "," << y << " " << Pixel(rgba, x, y);

    std::vector<uint8_t> depthStencil;
    ASSERT_TRUE(m_ctx->ReadTexture(s_device->BackBufferDepthTexture(), 0, 0, &depthStencil));
    // The last texel lies in the corner opposite the scissor rectangle, so a clipped clear would
    // miss it. Each texel is one 32-bit word with stencil in the top 8 bits and depth in the low
    // 24: depth 0.25 reads as about 4194304 out of 16777215.
    uint32_t last;
    std::memcpy(&last, &depthStencil[depthStencil.size() - 4], 4);
    EXPECT_EQ(last >> 24, 7u);
    EXPECT_NEAR((last & 0xFFFFFF) / 16777215.0, 0.25, 1e-6);

    // Depth alone leaves the stencil.
    m_ctx->ClearDepthStencil(s_device->BackBufferDepth(), gpu::CLEAR_DEPTH, 1.0f, 0);
    float texel[4];
    ASSERT_TRUE(m_ctx->ReadTexel(s_device->BackBufferDepthTexture(), 0, 0, 3, 3, texel));
    EXPECT_NEAR(texel[0], 1.0f, 1e-6);
    ASSERT_TRUE(m_ctx->ReadTexture(s_device->BackBufferDepthTexture(), 0, 0, &depthStencil));
    // Byte 3 of a little-endian texel is its stencil. The second clear passed stencil value 0
    // without the stencil flag, so finding 7 still there shows that the flag decides, not the
    // value.
    EXPECT_EQ(depthStencil[3], 7);
}

// One triangle over the top-left half of the screen, drawn through layouts
// whose elements are listed and stored in different orders: attributes reach
// the shader by semantic. The probes also pin the orientation (clip y = +1 is
// the top row) and the clockwise front face.
struct strLayoutCase {
    // Becomes the suffix of the test's name through the generator at the instantiation, so
    // GoogleTest needs it unique in the suite and made of letters, digits and underscores. The
    // same holds for the names in the other case tables.
    const char* name;
    bool colourFirst;          // layout lists (and the vertex stores) COLOR before POSITION
    bool redeclaredPerVertex;  // the vertex shader redeclares gl_PerVertex
};

// Joins the device fixture with a parameter, so each case runs as a test of its own with a fresh
// fixture object and no case depends on the one before it.
class GpuLayoutTest : public GpuDeviceFixture, public ::testing::WithParamInterface<strLayoutCase> {};

TEST_P(GpuLayoutTest, TriangleReachesTheShaderBySemantic)
{
    // The locations written in this shader have to agree with those the device gives the
    // semantics: 0 for POSITION and 4 for COLOR0. The output location must likewise match the
    // input of the pixel shader it is paired with.
    const strLayoutCase& c = GetParam();
    static constexpr const char* REDECLARED_VS = R"(#version 450
out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) in vec3 in_POSITION;
layout(location = 4) in vec4 in_COLOR0;
layout(location = 4) out vec4 out_COLOR0;
void main()
{
    gl_Position = vec4(in_POSITION, 1.0);
    out_COLOR0 = in_COLOR0;
}
)";
    // Top left, top right, bottom left: clockwise on screen, with the bottom-right half left
    // uncovered.
    const float pos[3][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}};
    const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    // Seven floats a vertex, three of position and four of colour, packed without gaps. The stride
    // is therefore 28 bytes in both orders, and only the offsets inside the vertex change.
    float vertices[3][7];
    for (int v = 0; v < 3; ++v) {
        float* p = vertices[v];
        std::memcpy(c.colourFirst ? p + 4 : p, pos[v], sizeof(pos[v]));
        std::memcpy(c.colourFirst ? p : p + 3, colour, sizeof(colour));
    }
    // The offset repeats the choice made in the copy loop: position follows four colour floats (16
    // bytes) or starts the vertex. If the two disagreed, the shader would read colour values as
    // coordinates.
    const gpu::InputElement position = {"POSITION", 0, gpu::Format::Rgb32F, 0, c.colourFirst ? 16u : 0u,
                                        gpu::InputRate::PerVertex, 0};
    // Colour follows three position floats (12 bytes) or starts the vertex. The semantic is in
    // lower case here although the shader input is in_COLOR0, so the case also needs the lookup to
    // ignore letter case.
    const gpu::InputElement colourElement = {"color", 0, gpu::Format::Rgba32F, 0, c.colourFirst ? 0u : 12u,
                                             gpu::InputRate::PerVertex, 0};
    // The list order changes along with the storage order. A device that numbered inputs by their
    // place in this list would feed colour to the position input in the ColourFirst case.
    const gpu::InputElement elements[2] = {c.colourFirst ? colourElement : position,
                                           c.colourFirst ? position : colourElement};
    gpu::InputLayout* layout = Keep(s_device->CreateInputLayout(elements, 2));
    ASSERT_NE(layout, nullptr);
    gpu::Buffer* vb = MakeBuffer(gpu::BIND_VERTEX_BUFFER, vertices, sizeof(vertices));

    ClearBack(0, 0, 1, 1);
    m_ctx->SetInputLayout(layout);
    m_ctx->SetShader(gpu::Stage::Vertex, MakeShader(gpu::Stage::Vertex, c.redeclaredPerVertex ? REDECLARED_VS : COLOUR_VS));
    m_ctx->SetShader(gpu::Stage::Pixel, MakeShader(gpu::Stage::Pixel, COLOUR_PS));
    const uint32_t stride = sizeof(vertices[0]), offset = 0;
    m_ctx->SetVertexBuffers(0, 1, &vb, &stride, &offset);
    m_ctx->Draw(3, 0);

    const std::vector<uint8_t> rgba = ReadBack();
    // The three probes tell the orientations apart. The first two lie inside the triangle near its
    // top-right and bottom-left corners, and the third in the empty half, where the blue clear
    // must remain. Flipped vertically, the triangle would lose the first probe and cover the
    // third.
    EXPECT_TRUE(NearRgba(Pixel(rgba, 80, 5), {255, 128, 0, 255}, 1)) << Pixel(rgba, 80, 5);
    EXPECT_TRUE(NearRgba(Pixel(rgba, 5, 58), {255, 128, 0, 255}, 1)) << Pixel(rgba, 5, 58);
    EXPECT_TRUE(NearRgba(Pixel(rgba, 80, 58), {0, 0, 255, 255}, 0)) << Pixel(rgba, 80, 58);
}

INSTANTIATE_TEST_SUITE_P(Layouts, GpuLayoutTest,
                         ::testing::Values(strLayoutCase{"PositionFirst", false, false},
                                           strLayoutCase{"ColourFirst", true, false},
                                           strLayoutCase{"RedeclaredPerVertex", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Layouts name only semantics with a vertex-input location the driver has
// (llvmpipe reads locations 0..15: TEXCOORD8 and up are varyings only).
TEST_F(GpuDeviceTest, LayoutWithoutAnInputLocationIsRefused)
{
    // The refusal has to name the semantic with its index, such as NOSUCH0. The log is emptied
    // after each round so that the next search finds only its own message.
    for (const char* semantic : {"NOSUCH", "SV_Position"}) {
        const gpu::InputElement elements[] = {{semantic, 0, gpu::Format::Rgb32F, 0, 0, gpu::InputRate::PerVertex, 0}};
        EXPECT_EQ(s_device->CreateInputLayout(elements, 1), nullptr) << semantic;
        EXPECT_NE(JoinedLogLines().find(std::string(semantic) + "0"), std::string::npos) << JoinedLogLines();
        PlatformLogLines().clear();
    }
    // TEXCOORD locations start at 8, so index 23 gives location 31, the last of 32. A driver with
    // that many inputs accepts the layout, and then there is no refusal to check, so the test is
    // skipped rather than failed.
    const gpu::InputElement beyond[] = {{"TEXCOORD", 23, gpu::Format::Rg32F, 0, 0, gpu::InputRate::PerVertex, 0}};
    gpu::InputLayout* layout = Keep(s_device->CreateInputLayout(beyond, 1));
    if (layout)
        GTEST_SKIP() << "the driver reads 32 vertex inputs";
    EXPECT_NE(JoinedLogLines().find("TEXCOORD23 has location 31"), std::string::npos) << JoinedLogLines();
    PlatformLogLines().clear();
}

// Creation refuses what cannot be made, logs why, and returns null.
TEST_F(GpuDeviceTest, InvalidRequestsAreRefusedAndLogged)
{
    gpu::Texture* plain = Keep(s_device->CreateTexture({}, nullptr));   // 1 x 1 Rgba8, shader resource only
    ASSERT_NE(plain, nullptr);
    const gpu::ShaderResourceViewDesc pastTheMips = {gpu::TextureKind::Tex2D, gpu::Format::Unknown, 1, 0, 0, 0};
    // Each entry pairs a label with a call that returns true when creation gave null. The lambdas
    // capture the local texture and view description by reference, so they must run before this
    // function returns.
    const struct {
        const char* what;
        std::function<bool()> refused;
    } cases[] = {
        {"empty buffer", [&] { return !s_device->CreateBuffer({0, gpu::Usage::Default, gpu::BIND_VERTEX_BUFFER}, nullptr); }},
        {"non-square cube", [&] {
             // Six slices are right for a cube; only the 8 x 4 shape is wrong, so the refusal
             // can't come from the slice count.
             return !s_device->CreateTexture({gpu::TextureKind::Cube, gpu::Format::Rgba8, 8, 4, 1, 6, 1,
                                              gpu::BIND_SHADER_RESOURCE}, nullptr);
         }},
        {"too many mips", [&] {
             // A 4 x 4 texture has three levels (4, 2, 1), so asking for four is one too many.
             return !s_device->CreateTexture({gpu::TextureKind::Tex2D, gpu::Format::Rgba8, 4, 4, 1, 1, 4,
                                              gpu::BIND_SHADER_RESOURCE}, nullptr);
         }},
        {"compressed target", [&] {
             // One whole 4 x 4 block, so the size is valid and only the render-target binding is
             // at fault.
             return !s_device->CreateTexture({gpu::TextureKind::Tex2D, gpu::Format::Bc1, 4, 4, 1, 1, 1,
                                              gpu::BIND_RENDER_TARGET}, nullptr);
         }},
        {"target view of a plain texture", [&] { return !s_device->CreateRenderTargetView(plain, nullptr); }},
        {"view past the mips", [&] { return !s_device->CreateShaderResourceView(plain, &pastTheMips); }},
        {"shader with errors", [&] { return !s_device->CreateShader(gpu::Stage::Pixel, "#version 450\nvoid main() { x; }\n", nullptr, 0); }},
    };
    // Emptying the log before each call ties any line found afterwards to this case. Both halves
    // matter: a null without a message fails just as a message without a null does.
    for (const auto& c : cases) {
        PlatformLogLines().clear();
        EXPECT_TRUE(c.refused()) << c.what;
        EXPECT_FALSE(PlatformLogLines().empty()) << c.what;
    }
    PlatformLogLines().clear();

    // A shader bound to another stage's slot is refused.
    m_ctx->SetShader(gpu::Stage::Vertex, MakeShader(gpu::Stage::Pixel, COLOUR_PS));
    // The shader itself compiles for its own stage, so the message must come from the binding.
    // SetShader's result isn't looked at here; the log is the evidence.
    EXPECT_NE(JoinedLogLines().find("SetShader"), std::string::npos);
    PlatformLogLines().clear();
}

// Every blend kind the game uses, over a mid-grey background: a full-screen
// quad of colour (1, 0.25, 0, 0.5).
struct strBlendCase {
    const char* name;
    gpu::TargetBlendDesc desc;
    Rgba expected;
};

class GpuBlendTest : public GpuDeviceFixture, public ::testing::WithParamInterface<strBlendCase> {};

TEST_P(GpuBlendTest, BlendsOverAKnownBackground)
{
    // The background is cleared to (0.5, 0.5, 0.5, 1) and the quad is drawn once, so the pixel is
    // a single application of the blend equation. The tolerance of two allows for the background
    // being stored in 8 bits before it is blended.
    const strBlendCase& c = GetParam();
    gpu::BlendDesc desc;
    desc.target[0] = c.desc;
    ClearBack(0.5f, 0.5f, 0.5f, 1.0f);
    UseColourPipeline();
    m_ctx->SetBlendState(Keep(s_device->CreateBlendState(desc)));
    DrawColour(Quad(-1, -1, 1, 1, 0.5f, 1.0f, 0.25f, 0.0f, 0.5f));
    const Rgba p = Pixel(ReadBack(), PROBE_X, PROBE_Y);
    EXPECT_TRUE(NearRgba(p, c.expected, 2)) << p << " expected " << c.expected;
}

// Builds an enabled blend for the table below. A case that needs blending off, such as
// WriteMaskRedAlpha, has to spell out the whole structure, since the first field is fixed to true
// here.
constexpr gpu::TargetBlendDesc Blend(BlendFactor src, BlendFactor dest, BlendOp op, BlendFactor srcAlpha,
                                     BlendFactor destAlpha, BlendOp opAlpha, uint8_t mask = gpu::COLOUR_WRITE_ALL)
{
    return {true, src, dest, op, srcAlpha, destAlpha, opAlpha, mask};
}

// Expected values follow from source (1, 0.25, 0, 0.5) over (0.5, 0.5, 0.5, 1). Alpha gives green
// 0.25 * 0.5 + 0.5 * 0.5 = 0.375, or 96, and its alpha 0.5 + 1 clamps to 255. Additive multiplies
// the source by itself: 0.0625 + 0.5 is about 144. ReverseSubtract is destination minus source, so
// red 0.5 - 1 clamps to 0 and green 0.25 gives 64. The write mask leaves green and blue at the
// background's 128.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GpuBlendTest,
    ::testing::Values(
        strBlendCase{"Opaque", {}, {255, 64, 0, 128}},
        strBlendCase{"Alpha",
                     Blend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha, BlendOp::Add, BlendFactor::One,
                           BlendFactor::One, BlendOp::Add),
                     {192, 96, 64, 255}},
        strBlendCase{"Additive",
                     Blend(BlendFactor::SrcColour, BlendFactor::One, BlendOp::Add, BlendFactor::Zero,
                           BlendFactor::Zero, BlendOp::Add),
                     {255, 144, 128, 0}},
        strBlendCase{"Multiply",
                     Blend(BlendFactor::Zero, BlendFactor::SrcColour, BlendOp::Add, BlendFactor::Zero,
                           BlendFactor::Zero, BlendOp::Add),
                     {128, 32, 0, 0}},
        strBlendCase{"ReverseSubtract",
                     Blend(BlendFactor::One, BlendFactor::One, BlendOp::RevSubtract, BlendFactor::One,
                           BlendFactor::One, BlendOp::RevSubtract),
                     {0, 64, 128, 128}},
        strBlendCase{"WriteMaskRedAlpha",
                     {false, BlendFactor::One, BlendFactor::Zero, BlendOp::Add, BlendFactor::One, BlendFactor::Zero,
                      BlendOp::Add, gpu::COLOUR_WRITE_RED | gpu::COLOUR_WRITE_ALPHA},
                     {255, 128, 128, 128}}),
    [](const auto& info) { return std::string(info.param.name); });

// A red quad at depth 0.5 (default state: less, write), then a green one at
// another depth with the state under test: which colour and depth remain.
struct strDepthCase {
    const char* name;
    gpu::DepthStencilDesc desc;
    float z;
    bool greenWins;
    // Depth expected at the probe after the second quad: its own z if it was both drawn and
    // written, otherwise the first quad's 0.5.
    float depthAfter;
};

class GpuDepthTest : public GpuDeviceFixture, public ::testing::WithParamInterface<strDepthCase> {};

TEST_P(GpuDepthTest, OverlappingQuadsObeyFuncAndWrite)
{
    const strDepthCase& c = GetParam();
    ClearBack(0, 0, 0, 1);
    UseColourPipeline();
    DrawColour(Quad(-1, -1, 1, 1, 0.5f, 1, 0, 0, 1));
    // Set only after the red quad, which must be drawn under the default state to leave 0.5 in the
    // buffer for the second quad to be tested against.
    m_ctx->SetDepthStencilState(Keep(s_device->CreateDepthStencilState(c.desc)), 0);
    DrawColour(Quad(-1, -1, 1, 1, c.z, 0, 1, 0, 1));

    const Rgba p = Pixel(ReadBack(), PROBE_X, PROBE_Y);
    EXPECT_TRUE(NearRgba(p, c.greenWins ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 255}, 0)) << p;
    float depth[4];
    ASSERT_TRUE(m_ctx->ReadTexel(s_device->BackBufferDepthTexture(), 0, 0, PROBE_X, PROBE_Y, depth));
    EXPECT_NEAR(depth[0], c.depthAfter, 1e-5);
}

constexpr gpu::DepthStencilDesc Depth(bool enable, bool write, CompareFunc func)
{
    gpu::DepthStencilDesc d;
    d.depthEnable = enable;
    d.depthWrite = write;
    d.depthFunc = func;
    return d;
}

// Colour and depth are checked apart because they can differ. NoWrite shows green but keeps 0.5,
// and TestOffDoesNotWrite does the same with depthWrite set: with the test disabled, nothing is
// written. LessFarther fails 0.75 < 0.5, so red and 0.5 both stay.
INSTANTIATE_TEST_SUITE_P(
    Funcs, GpuDepthTest,
    ::testing::Values(strDepthCase{"LessNearer", Depth(true, true, CompareFunc::Less), 0.25f, true, 0.25f},
                      strDepthCase{"LessFarther", Depth(true, true, CompareFunc::Less), 0.75f, false, 0.5f},
                      strDepthCase{"GreaterFarther", Depth(true, true, CompareFunc::Greater), 0.75f, true, 0.75f},
                      strDepthCase{"EqualSame", Depth(true, true, CompareFunc::Equal), 0.5f, true, 0.5f},
                      strDepthCase{"AlwaysFarther", Depth(true, true, CompareFunc::Always), 0.75f, true, 0.75f},
                      strDepthCase{"NoWrite", Depth(true, false, CompareFunc::Less), 0.25f, true, 0.5f},
                      strDepthCase{"TestOffDoesNotWrite", Depth(false, true, CompareFunc::Less), 0.75f, true, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

// A read-only depth view tests against the depth but never writes it, even
// under a state that writes; the state writes again once the ordinary view
// is bound.
TEST_F(GpuDeviceTest, ReadOnlyDepthViewTestsWithoutWriting)
{
    gpu::TargetViewDesc readOnly;
    readOnly.readOnly = true;
    gpu::DepthStencilView* view =
        Keep(s_device->CreateDepthStencilView(s_device->BackBufferDepthTexture(), &readOnly));
    ASSERT_NE(view, nullptr);
    gpu::RenderTargetView* back = s_device->BackBufferTarget();
    // Reads the depth without touching the bindings the test relies on: the draws that follow a
    // read set no targets or state again unless the test means to change them.
    auto depthAtProbe = [&] {
        float depth[4] = {};
        EXPECT_TRUE(m_ctx->ReadTexel(s_device->BackBufferDepthTexture(), 0, 0, PROBE_X, PROBE_Y, depth));
        return depth[0];
    };

    ClearBack(0, 0, 0, 1);
    UseColourPipeline();
    DrawColour(Quad(-1, -1, 1, 1, 0.5f, 1, 0, 0, 1));   // red, depth 0.5 written
    m_ctx->SetDepthStencilState(Keep(s_device->CreateDepthStencilState(Depth(true, true, CompareFunc::Less))), 0);
    m_ctx->SetRenderTargets(1, &back, view);
    DrawColour(Quad(-1, -1, 1, 1, 0.75f, 0, 0, 1, 1));   // blue, behind: fails
    EXPECT_TRUE(NearRgba(Pixel(ReadBack(), PROBE_X, PROBE_Y), Rgba{255, 0, 0, 255}, 0));
    DrawColour(Quad(-1, -1, 1, 1, 0.25f, 0, 1, 0, 1));   // green, in front: passes, not written
    EXPECT_TRUE(NearRgba(Pixel(ReadBack(), PROBE_X, PROBE_Y), Rgba{0, 255, 0, 255}, 0));
    EXPECT_NEAR(depthAtProbe(), 0.5f, 1e-5);

    // Only the view changes; the depth state bound earlier stays. The white quad at 0.25 passes
    // against the 0.5 that the green one left, and this time the value is stored.
    m_ctx->SetRenderTargets(1, &back, s_device->BackBufferDepth());
    DrawColour(Quad(-1, -1, 1, 1, 0.25f, 1, 1, 1, 1));
    EXPECT_NEAR(depthAtProbe(), 0.25f, 1e-5);
}

// The game's depth states count depth failures up on front faces and down on
// back faces; a second pass draws only where the count matches the reference.
TEST_F(GpuDeviceTest, StencilCountsFacesAndMasksLaterDraws)
{
    // Depth is cleared to 0 below, so quads at 0.5 fail the default less test everywhere and take
    // the depth-fail operation. From a stencil of 5, a front face leaves 6 and a back face 4.
    // Starting above 0 leaves room to count down without saturating.
    gpu::DepthStencilDesc counting;
    counting.stencilEnable = true;
    counting.front.depthFailOp = gpu::StencilOp::IncrSat;
    counting.back.depthFailOp = gpu::StencilOp::DecrSat;
    gpu::DepthStencilDesc equal;
    // The depth test is off because the buffer still holds 0, which would reject the second pass
    // before the stencil result could show.
    equal.depthEnable = false;
    equal.stencilEnable = true;
    equal.front.func = equal.back.func = CompareFunc::Equal;
    gpu::RasterizerDesc noCull;
    // With culling on, the reversed quad would never reach the stencil and its half would stay at
    // 5.
    noCull.cull = gpu::CullMode::None;

    const float black[4] = {0, 0, 0, 1};
    m_ctx->ClearRenderTarget(s_device->BackBufferTarget(), black);
    m_ctx->ClearDepthStencil(s_device->BackBufferDepth(), gpu::CLEAR_DEPTH | gpu::CLEAR_STENCIL, 0.0f, 5);
    UseColourPipeline();
    m_ctx->SetRasterizerState(Keep(s_device->CreateRasterizerState(noCull)));
    m_ctx->SetDepthStencilState(Keep(s_device->CreateDepthStencilState(counting)), 0);
    std::vector<strColourVertex> quads = Quad(-1, -1, 0, 1, 0.5f, 1, 0, 0, 1);   // left: clockwise
    std::vector<strColourVertex> back = Quad(0, -1, 1, 1, 0.5f, 1, 0, 0, 1);     // right: reversed
    // Walking the vertex list backwards reverses the winding of every triangle while covering the
    // same area. Both halves go into one draw, so a single state has to tell front from back.
    quads.insert(quads.end(), back.rbegin(), back.rend());
    DrawColour(quads);

    std::vector<uint8_t> ds;
    ASSERT_TRUE(m_ctx->ReadTexture(s_device->BackBufferDepthTexture(), 0, 0, &ds));
    // Texels are four bytes each in rows of WIDTH, with the stencil in byte 3. The two columns lie
    // ten pixels in from either side, one in each half.
    EXPECT_EQ(ds[(PROBE_Y * WIDTH + 10) * 4 + 3], 6);
    EXPECT_EQ(ds[(PROBE_Y * WIDTH + WIDTH - 10) * 4 + 3], 4);

    // Reference 4 matches only the right half, which the back faces counted down. The left half
    // holds 6 and must stay black.
    m_ctx->SetDepthStencilState(Keep(s_device->CreateDepthStencilState(equal)), 4);
    DrawColour(Quad(-1, -1, 1, 1, 0.5f, 0, 1, 0, 1));
    const std::vector<uint8_t> rgba = ReadBack();
    EXPECT_TRUE(NearRgba(Pixel(rgba, 10, PROBE_Y), {0, 0, 0, 255}, 0)) << "colour writes happened on failure";
    EXPECT_TRUE(NearRgba(Pixel(rgba, WIDTH - 10, PROBE_Y), {0, 255, 0, 255}, 0));
}

// Rasterizer states: culling against the clockwise front face, depth
// clipping, scissor and wireframe.
struct strRasterCase {
    const char* name;
    gpu::RasterizerDesc desc;
    bool counterClockwise;
    float z;
    int probeX, probeY;
    bool drawn;
};

class GpuRasterTest : public GpuDeviceFixture, public ::testing::WithParamInterface<strRasterCase> {};

TEST_P(GpuRasterTest, DrawsWhereTheStateAllows)
{
    const strRasterCase& c = GetParam();
    ClearBack(0, 0, 0, 1);
    UseColourPipeline();
    // Takes depth out of the question, so that a quad at z 1.5 can vanish only through clipping.
    m_ctx->SetDepthStencilState(Keep(s_device->CreateDepthStencilState(Depth(false, false, CompareFunc::Always))), 0);
    m_ctx->SetRasterizerState(Keep(s_device->CreateRasterizerState(c.desc)));
    // Set for all the cases, but it limits drawing only where the state enables the scissor. The
    // probes at x 10 and x 30 stand well to either side of its edge at 20.
    m_ctx->SetScissorRect({0, 0, 20, 20});
    std::vector<strColourVertex> quad = Quad(-1, -1, 1, 1, c.z, 1, 1, 1, 1);
    if (c.counterClockwise)
        std::reverse(quad.begin(), quad.end());
    DrawColour(quad);
    // Lines may land a pixel either side of the probe.
    const std::vector<uint8_t> rgba = ReadBack();
    // Counts pure white among the nine pixels around the probe. One is enough for a drawn case,
    // while an undrawn case needs all nine dark, so its probe has to stand clear of edges and
    // lines.
    int lit = 0;
    for (int y = c.probeY - 1; y <= c.probeY + 1; ++y)
        for (int x = c.probeX - 1; x <= c.probeX + 1; ++x)
            lit += Pixel(rgba, x, y).r == 255;
    if (c.drawn)
        EXPECT_GT(lit, 0);
    else
        EXPECT_EQ(lit, 0);
}

constexpr gpu::RasterizerDesc Raster(gpu::CullMode cull, bool depthClip = true, bool scissor = false,
                                     gpu::FillMode fill = gpu::FillMode::Solid)
{
    gpu::RasterizerDesc d;
    d.cull = cull;
    d.depthClip = depthClip;
    d.scissor = scissor;
    d.fill = fill;
    return d;
}

// A z of 1.5 is past the far plane at 1: clipping removes the quad, and without clipping it is
// drawn with its depth clamped. In wireframe the diagonal is the edge shared by the quad's two
// triangles, so a probe on it is lit while one in a triangle's interior is not.
INSTANTIATE_TEST_SUITE_P(
    States, GpuRasterTest,
    ::testing::Values(
        strRasterCase{"CullBackKeepsClockwise", Raster(gpu::CullMode::Back), false, 0.5f, PROBE_X, PROBE_Y, true},
        strRasterCase{"CullBackDropsCounterClockwise", Raster(gpu::CullMode::Back), true, 0.5f, PROBE_X, PROBE_Y, false},
        strRasterCase{"CullFrontDropsClockwise", Raster(gpu::CullMode::Front), false, 0.5f, PROBE_X, PROBE_Y, false},
        strRasterCase{"CullFrontKeepsCounterClockwise", Raster(gpu::CullMode::Front), true, 0.5f, PROBE_X, PROBE_Y, true},
        strRasterCase{"CullNoneKeepsBoth", Raster(gpu::CullMode::None), true, 0.5f, PROBE_X, PROBE_Y, true},
        strRasterCase{"DepthClipDropsBeyondFar", Raster(gpu::CullMode::Back), false, 1.5f, PROBE_X, PROBE_Y, false},
        strRasterCase{"NoDepthClipClampsBeyondFar", Raster(gpu::CullMode::Back, false), false, 1.5f, PROBE_X, PROBE_Y,
                      true},
        strRasterCase{"ScissorInside", Raster(gpu::CullMode::Back, true, true), false, 0.5f, 10, 10, true},
        strRasterCase{"ScissorOutside", Raster(gpu::CullMode::Back, true, true), false, 0.5f, 30, 10, false},
        strRasterCase{"WireframeOffTheEdges",
                      Raster(gpu::CullMode::Back, true, false, gpu::FillMode::Wireframe), false, 0.5f, 20, 10, false},
        strRasterCase{"WireframeOnTheDiagonal",
                      Raster(gpu::CullMode::Back, true, false, gpu::FillMode::Wireframe), false, 0.5f, 45, 33, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Text drawing between two draws changes GL behind the device and puts it
// back; the second draw still samples its own texture with its own states.
TEST_F(GpuDeviceTest, TextBetweenDrawsLeavesTheDeviceStateIntact)
{
    static constexpr const char* TEXTURED_PS = R"(#version 450
layout(binding = 0) uniform sampler2D tex;
layout(location = 4) in vec4 in_COLOR0;
layout(location = 0) out vec4 out_Target0;
void main()
{
    out_Target0 = texture(tex, vec2(0.5)) * in_COLOR0;
}
)";
    ASSERT_TRUE(plat::gpu::InitTextDrawing(TILLVANE_TEST_FONT));
    const uint8_t green[4] = {0, 255, 0, 255};
    const gpu::SubresourceData sub = {green, 4, 0};
    gpu::Texture* t = Keep(s_device->CreateTexture({}, &sub));
    gpu::ShaderResourceView* view = Keep(s_device->CreateShaderResourceView(t, nullptr));
    gpu::BlendDesc additive;
    // Adding to the red background makes a leaked blend state visible: green over 0.25 red gives
    // (64, 255, 0), while a state that replaced the background would lose the 64.
    additive.target[0] = {true, BlendFactor::One, BlendFactor::One, BlendOp::Add, BlendFactor::One, BlendFactor::One,
                          BlendOp::Add, gpu::COLOUR_WRITE_ALL};

    ClearBack(0.25f, 0, 0, 1);
    UseColourPipeline();
    m_ctx->SetShader(gpu::Stage::Pixel, MakeShader(gpu::Stage::Pixel, TEXTURED_PS));
    m_ctx->SetShaderResources(gpu::Stage::Pixel, 0, 1, &view);
    m_ctx->SetBlendState(Keep(s_device->CreateBlendState(additive)));
    // The bottom-left quarter is drawn before the text as a reference; the bottom-right quarter
    // after it must come out the same. The shader, texture and blend state are not bound again in
    // between, so they have to survive the text.
    DrawColour(Quad(-1, -1, 0, 0, 0.5f, 1, 1, 1, 1));
    plat::gpu::DrawText(u"Tillvane", 16.0f, 2.0f, 2.0f, 0xFFFFFFFF, plat::gpu::TEXT_ALIGN_LEFT);
    DrawColour(Quad(0, -1, 1, 0, 0.5f, 1, 1, 1, 1));
    plat::gpu::ReleaseTextDrawing();

    const std::vector<uint8_t> rgba = ReadBack();
    EXPECT_TRUE(NearRgba(Pixel(rgba, 20, 55), {64, 255, 0, 255}, 1)) << Pixel(rgba, 20, 55);
    EXPECT_TRUE(NearRgba(Pixel(rgba, 70, 55), {64, 255, 0, 255}, 1)) << Pixel(rgba, 70, 55);
    int inked = 0;   // the text landed in the top rows
    // The background has no green and the two quads fill only the bottom half, so strong green in
    // row 10 can come only from the white text.
    for (int x = 0; x < WIDTH; ++x)
        inked += Pixel(rgba, x, 10).g > 128;
    EXPECT_GT(inked, 0);
}

TEST_F(GpuDeviceTest, DepthBiasMovesWrittenDepth)
{
    // The quad has the same depth all over, so no slope term enters and the shift is the constant
    // bias alone.
    gpu::RasterizerDesc biased;
    biased.depthBias = 1000;
    ClearBack(0, 0, 0, 1);
    UseColourPipeline();
    m_ctx->SetRasterizerState(Keep(s_device->CreateRasterizerState(biased)));
    DrawColour(Quad(-1, -1, 1, 1, 0.5f, 1, 1, 1, 1));
    float depth[4];
    ASSERT_TRUE(m_ctx->ReadTexel(s_device->BackBufferDepthTexture(), 0, 0, PROBE_X, PROBE_Y, depth));
    // The bias is counted in the driver's smallest depth step: 2^-24 for a
    // 24-bit buffer on most drivers, twice that on llvmpipe.
    const float step = 1000.0f / 16777216.0f;
    // The step is about 0.00006. The bounds accept one to two of them with a tenth to spare, which
    // covers both depth units and still fails if the bias is ignored or has the wrong sign.
    EXPECT_GE(depth[0], 0.5f + 0.9f * step);
    EXPECT_LE(depth[0], 0.5f + 2.1f * step);
}

} // namespace
