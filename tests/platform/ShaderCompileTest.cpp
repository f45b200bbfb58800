// HLSL -> SPIR-V -> GLSL without a GPU: locations from the semantic table,
// tessellator settings on the domain stage, texture units, constant-buffer
// bindings and layouts, includes, defines and errors.

#include "TestShaders.h"

#include <cstddef>
#include <map>

namespace {

using namespace plat::shader;
using tvtest::BuildStage;
using tvtest::Contains;

// ---- Locations ---------------------------------------------------------------

TEST(ShaderCompileTest, VertexInputsAndVaryingsTakeTheSemanticTable)
{
    // Both stages come from one HLSL source, so a varying must get the same location on each side:
    // 13, 5 and 8 are checked below as outputs of the vertex stage and as inputs of the pixel
    // stage.
    const GlslResult vs = BuildStage(tvtest::VERTEX_PIXEL_HLSL, Stage::Vertex, "VS");
    const GlslResult ps = BuildStage(tvtest::VERTEX_PIXEL_HLSL, Stage::Pixel, "PS");

    // Declared TEXCOORD0, NORMAL, COLOR1, TEXCOORD2-3 (an array), POSITION.
    const std::vector<VertexInput> expected = {
        {"POSITION", 0, 0}, {"NORMAL", 0, 1},    {"COLOR", 1, 5},
        {"TEXCOORD", 0, 8}, {"TEXCOORD", 2, 10}, {"TEXCOORD", 3, 11},
    };
    // The loop indexes the reflected list by the expected count, so a different size has to end
    // the test here. The expected order is by location, not by declaration, and the two-element
    // TEXCOORD2 array counts as two inputs, at 10 and 11.
    ASSERT_EQ(vs.reflection.vertexInputs.size(), expected.size()) << vs.glsl;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(vs.reflection.vertexInputs[i].semantic, expected[i].semantic) << i;
        EXPECT_EQ(vs.reflection.vertexInputs[i].index, expected[i].index) << i;
        EXPECT_EQ(vs.reflection.vertexInputs[i].location, expected[i].location) << i;
    }
    // The pixel stage does have GLSL inputs, but those are varyings. The vertex input list stays
    // empty for it.
    EXPECT_TRUE(ps.reflection.vertexInputs.empty());

    // Each text is the start of a declaration up to its type, so the variable's name is left open.
    // Locations 5 and 8 appear as both input and output of the vertex stage, which is no clash
    // because GLSL numbers the two separately.
    const struct {
        const GlslResult* stage;
        const char* declaration;
    } cases[] = {
        {&vs, "layout(location = 0) in vec3"},  {&vs, "layout(location = 1) in vec3"},
        {&vs, "layout(location = 5) in vec4"},  {&vs, "layout(location = 8) in vec2"},
        {&vs, "layout(location = 10) in vec2"}, {&vs, "layout(location = 11) in vec2"},
        {&vs, "layout(location = 13) out vec3"}, {&vs, "layout(location = 5) out vec4"},
        {&vs, "layout(location = 8) out vec2"},  {&ps, "layout(location = 13) in vec3"},
        {&ps, "layout(location = 5) in vec4"},   {&ps, "layout(location = 8) in vec2"},
        {&ps, "layout(location = 1) out vec4"},  // SV_Target1
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Contains(c.stage->glsl, c.declaration)) << c.declaration << "\n" << c.stage->glsl;

    // An array element used alone keeps its own number (extra[1]: TEXCOORD3).
    const GlslResult second =
        BuildStage("struct VSIn { float3 p : POSITION; float2 extra[2] : TEXCOORD2; };"
                   "float4 VS(VSIn i) : SV_Position { return float4(i.p + i.extra[1].xyx, 1); }",
                   Stage::Vertex, "VS");
    // Only the position and extra[1] are read, and the unread extra[0] gets no entry. TEXCOORD0
    // sits at 8, so index 3 gives 8 + 3 = 11.
    ASSERT_EQ(second.reflection.vertexInputs.size(), 2u);
    EXPECT_EQ(second.reflection.vertexInputs[1].semantic, "TEXCOORD");
    EXPECT_EQ(second.reflection.vertexInputs[1].index, 3u);
    EXPECT_EQ(second.reflection.vertexInputs[1].location, 11);
}

// ---- Tessellation --------------------------------------------------------------

// The "layout(...) in;" line of an evaluation shader.
std::string InputLayoutLine(const std::string& glsl)
{
    // The semicolon straight after "in" tells the stage-wide layout from a variable's, as
    // "layout(location = 0) in vec3" has a type there. A shader without such a line gives an empty
    // string.
    const size_t end = glsl.find(") in;");
    if (end == std::string::npos)
        return {};
    // Searching backwards from the match finds the layout that belongs to it and not one of an
    // earlier declaration. The 5 is the length of ") in;": in "layout(triangles) in;" the match is
    // at 16, the start at 0 and the length 21.
    const size_t start = glsl.rfind("layout(", end);
    return glsl.substr(start, end + 5 - start);
}

// HLSL states partitioning and output topology on the hull shader, while GL reads spacing, winding
// and point mode from the evaluation shader. So the hull stage is built first and its reflected
// settings are handed to the domain build; the order cannot be swapped.
TEST(ShaderCompileTest, DomainStageRepeatsTheHullShadersTessellatorSettings)
{
    struct Case {
        const char* partitioning;
        const char* topology;
        // What the hull's reflection must report, in HLSL's terms: a clockwise topology is Cw
        // here, although the domain's GLSL then says ccw. Point output has no winding, hence
        // Unknown with point mode set.
        TessellationModes hull;
        std::vector<std::string> domainLayout;   // words of the domain's "layout(...) in;"
    };
    // GL mirrors the tessellation domain: HLSL's clockwise is GL's ccw.
    const Case cases[] = {
        {"fractional_odd", "triangle_cw", {TessSpacing::FractionalOdd, TessWinding::Cw, TessDomain::Triangles, false},
         {"triangles", "fractional_odd_spacing", "ccw"}},
        {"fractional_even", "triangle_ccw",
         {TessSpacing::FractionalEven, TessWinding::Ccw, TessDomain::Triangles, false},
         {"triangles", "fractional_even_spacing", "cw"}},
        {"integer", "point", {TessSpacing::Equal, TessWinding::Unknown, TessDomain::Triangles, true},
         {"triangles", "equal_spacing", "point_mode"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topology);
        // The HLSL attributes take string literals, so the quotes have to be part of the macro's
        // value: fractional_odd is passed as "fractional_odd" with its quotes.
        const Defines defines = {{"PARTITIONING", std::string("\"") + c.partitioning + "\""},
                                 {"TOPOLOGY", std::string("\"") + c.topology + "\""}};
        const GlslResult hs = BuildStage(tvtest::TESSELLATION_HLSL, Stage::Hull, "HS", nullptr, defines);
        // A reference into hs, whose address goes to the domain build below, so hs has to outlive
        // that call.
        const TessellationModes& modes = hs.reflection.tessellation;
        EXPECT_EQ(modes.spacing, c.hull.spacing);
        EXPECT_EQ(modes.winding, c.hull.winding);
        EXPECT_EQ(modes.domain, c.hull.domain);
        EXPECT_EQ(modes.pointMode, c.hull.pointMode);
        // The patch size belongs to the control stage in GL too, so it is looked for in the hull's
        // GLSL and not in the domain's.
        EXPECT_TRUE(Contains(hs.glsl, "layout(vertices = 3) out;")) << hs.glsl;

        const GlslResult ds = BuildStage(tvtest::TESSELLATION_HLSL, Stage::Domain, "DS", &modes, defines);
        const std::string layout = InputLayoutLine(ds.glsl);
        // A comma or closing bracket must follow the word, which leaves the order of the words in
        // the layout free.
        for (const std::string& word : c.domainLayout)
            EXPECT_TRUE(Contains(layout, word + ",") || Contains(layout, word + ")")) << word << ": " << layout;
        // "ccw" ends in "cw", so this finds either winding word. One must be there for the two
        // triangle topologies and none for point output.
        EXPECT_EQ(Contains(layout, "cw,") || Contains(layout, "cw)"), c.hull.winding != TessWinding::Unknown) << layout;
    }

    // Without the hull's settings GL's defaults stand.
    const GlslResult bare = BuildStage(tvtest::TESSELLATION_HLSL, Stage::Domain, "DS");
    // The whole line is compared, so any spacing, winding or point mode word added without hull
    // settings would fail.
    EXPECT_EQ(InputLayoutLine(bare.glsl), "layout(triangles) in;") << bare.glsl;

    // Control points (POSITION, TEXCOORD0) and the patch constant (TEXCOORD4)
    // meet at the table's locations on both sides.
    const GlslResult hs = BuildStage(tvtest::TESSELLATION_HLSL, Stage::Hull, "HS");
    // The control points pass through the hull at the same numbers on the way in and out. The
    // patch constant follows the TEXCOORD rule, 8 + 4 = 12, and carries the patch qualifier
    // because it exists once per patch.
    for (const char* decl : {"layout(location = 0) in vec3", "layout(location = 8) in vec2",
                             "layout(location = 0) out vec3", "layout(location = 8) out vec2",
                             "layout(location = 12) patch out vec3"})
        EXPECT_TRUE(Contains(hs.glsl, decl)) << decl << "\n" << hs.glsl;
    // The domain's inputs mirror the hull's outputs one for one. GL matches separately linked
    // stages by these numbers, so a difference on one side would break the interface.
    for (const char* decl : {"layout(location = 0) in vec3", "layout(location = 8) in vec2",
                             "layout(location = 12) patch in vec3", "layout(location = 8) out vec2"})
        EXPECT_TRUE(Contains(bare.glsl, decl)) << decl << "\n" << bare.glsl;
}

// ---- Textures and samplers -------------------------------------------------------

TEST(ShaderCompileTest, TextureSamplerPairsTakeTheTexturesUnit)
{
    // The declarations and the colour expression are pasted into a one-line pixel shader below.
    // The colour decides which pairs exist, since a pair comes from a texture's use with a
    // sampler.
    struct Case {
        const char* name;
        const char* declarations;
        const char* colour;
        std::vector<TextureSampler> expected;   // texture register, sampler register, unit, count
        bool warns;
    };
    // The unit is the texture register in each case, whatever the sampler's number, and a sampler
    // register of -1 means none. Without registers, tb already holds t0, so ta gets t1; sb holds
    // s1, so sa gets s0. The pairs are listed by texture register, so tb comes first. An array is
    // one entry with its first unit and its count.
    const Case cases[] = {
        {"t3 with s1", "Texture2D tex : register(t3); SamplerState samp : register(s1);", "tex.Sample(samp, uv)",
         {{3, 1, 3, 1}}, false},
        {"one texture, two samplers (the first wins)",
         "Texture2D tex : register(t0); SamplerState sa : register(s2); SamplerState sb : register(s5);",
         "tex.Sample(sa, uv) + tex.Sample(sb, uv)", {{0, 2, 0, 1}}, true},
        {"loaded only, no sampler", "Texture2D tex : register(t4);", "tex.Load(int3(0, 0, 0))", {{4, -1, 4, 1}}, false},
        {"loaded and sampled", "Texture2D tex : register(t2); SamplerState samp : register(s3);",
         "tex.Load(int3(0, 0, 0)) + tex.Sample(samp, uv)", {{2, 3, 2, 1}}, false},
        {"without registers: first free of each class",
         "Texture2D ta; Texture2D tb : register(t0); SamplerState sa; SamplerState sb : register(s1);",
         "ta.Sample(sa, uv) + tb.Sample(sb, uv)", {{0, 1, 0, 1}, {1, 0, 1, 1}}, false},
        {"an array of two", "Texture2D tex[2] : register(t4); SamplerState samp : register(s0);",
         "tex[0].Sample(samp, uv) + tex[1].Sample(samp, uv)", {{4, 0, 4, 2}}, false},
        {"through a helper function", "Texture2D tex : register(t6); SamplerState samp : register(s2);"
                                      "float4 Fetch(Texture2D t, SamplerState s, float2 c) { return t.Sample(s, c); }",
         "Fetch(tex, samp, uv)", {{6, 2, 6, 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = std::string(c.declarations) +
                                   "\nfloat4 PS(float2 uv : TEXCOORD0) : SV_Target { return " + c.colour + "; }\n";
        const GlslResult ps = BuildStage(source, Stage::Pixel, "PS");
        const std::vector<TextureSampler>& got = ps.reflection.textureSamplers;
        // The expected list is indexed with the reflected list's positions, so the sizes must
        // agree before the loop starts.
        ASSERT_EQ(got.size(), c.expected.size()) << ps.glsl;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].textureRegister, c.expected[i].textureRegister);
            EXPECT_EQ(got[i].samplerRegister, c.expected[i].samplerRegister);
            EXPECT_EQ(got[i].unit, c.expected[i].unit);
            EXPECT_EQ(got[i].count, c.expected[i].count);
            // The binding written into the GLSL must be the unit the reflection reports, because a
            // caller binds textures by the reflection alone. A texture that is only loaded is a
            // sampler2D as well.
            EXPECT_TRUE(Contains(ps.glsl, "layout(binding = " + std::to_string(c.expected[i].unit) +
                                              ") uniform sampler2D"))
                << ps.glsl;
        }
        // Compared with the flag in both directions: the warning must appear for the texture with
        // two samplers and stay away in the other cases.
        EXPECT_EQ(Contains(ps.log, "WARNING: texture 'tex' (t0) is read through samplers s2 and s5"), c.warns)
            << ps.log;
    }
}

// ---- Constant buffers --------------------------------------------------------------

TEST(ShaderCompileTest, ConstantBufferBindingsAreStageTimesSixteenPlusRegister)
{
    // The stages count Vertex 0, Hull 1, Domain 2, Pixel 3. For the pixel stage, b0 becomes 3 * 16
    // + 0 = 48 and b2 becomes 3 * 16 + 2 = 50.
    const struct {
        Stage stage;
        const char* entry;
        uint32_t frameBinding, objectBinding;
    } cases[] = {{Stage::Vertex, "VS", 0, 2}, {Stage::Pixel, "PS", 48, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const GlslResult r = BuildStage(tvtest::VERTEX_PIXEL_HLSL, c.stage, c.entry);
        // The checks below rely on the order by register, b0 before b2, and on both buffers being
        // reported for either stage.
        ASSERT_EQ(r.reflection.cbuffers.size(), 2u);
        EXPECT_EQ(r.reflection.cbuffers[0].name, "CBFrame");
        EXPECT_EQ(r.reflection.cbuffers[0].reg, 0u);
        EXPECT_EQ(r.reflection.cbuffers[0].binding, c.frameBinding);
        EXPECT_EQ(r.reflection.cbuffers[1].name, "CBObject");
        EXPECT_EQ(r.reflection.cbuffers[1].reg, 2u);
        EXPECT_EQ(r.reflection.cbuffers[1].binding, c.objectBinding);
        for (const CBufferInfo& cb : r.reflection.cbuffers)
            EXPECT_TRUE(Contains(r.glsl, "layout(binding = " + std::to_string(cb.binding) + ", std140) uniform " + cb.name))
                << r.glsl;
    }
    // Hull b3 is 16 + 3. Domain b15 is 32 + 15 = 47, the last number before the pixel stage's
    // block begins at 48, so the stages' ranges do not overlap.
    EXPECT_EQ(CBufferBinding(Stage::Hull, 3), 19u);
    EXPECT_EQ(CBufferBinding(Stage::Domain, 15), 47u);
}

// The C++ side of the constant buffer below, laid out by hand for std140.
struct CBLayoutTest {
    float mWorld[4][4];   // 0
    float vSun[3];        // 64
    // A float3 is aligned to 16 bytes but takes only 12, so a float after it fills the rest of the
    // register: 64 + 12 = 76.
    float fTime;          // 76
    float aLights[3][4];  // 80: each element a whole register
    // The two float2 share one register: the array ends at 80 + 3 * 16 = 128, this one takes 128
    // to 136 and vFog the rest up to 144.
    float vWind[2];       // 128
    float vFog[2];        // 136
    // Two matrices of 64 bytes each, so the next member starts at 144 + 128 = 272 and the struct
    // ends at 288.
    float mBones[2][16];  // 144
    float vLast[4];       // 272
};

// Reflection, C++ struct and hand-computed numbers are compared with one another. A member added
// or moved has to change in the HLSL text, the struct and the table of expected values together.
TEST(ShaderCompileTest, ReflectedOffsetsMatchTheCppStruct)
{
    const char* source = R"(
cbuffer CBLayoutTest : register(b4) {
    float4x4 mWorld; float3 vSun; float fTime; float4 aLights[3]; float2 vWind; float2 vFog;
    row_major float4x4 mBones[2]; float4 vLast;
};
float4 PS() : SV_Target { return mul(float4(vSun, fTime), mWorld) + aLights[2] + vWind.xyxy + vFog.xyxy
                                 + mBones[1][2] + vLast; }
)";
    const GlslResult ps = BuildStage(source, Stage::Pixel, "PS");
    ASSERT_EQ(ps.reflection.cbuffers.size(), 1u);
    const CBufferInfo& cb = ps.reflection.cbuffers[0];
    // Pixel stage, register 4: 3 * 16 + 4.
    EXPECT_EQ(cb.binding, 52u);
    EXPECT_EQ(cb.size, sizeof(CBLayoutTest));
    // Name to offset and size. The size is the member's own, without padding to the next register:
    // 12 for the float3, but 3 * 16 = 48 for the array.
    const std::map<std::string, std::pair<size_t, size_t>> expected = {
        {"mWorld", {offsetof(CBLayoutTest, mWorld), 64}},   {"vSun", {offsetof(CBLayoutTest, vSun), 12}},
        {"fTime", {offsetof(CBLayoutTest, fTime), 4}},      {"aLights", {offsetof(CBLayoutTest, aLights), 48}},
        {"vWind", {offsetof(CBLayoutTest, vWind), 8}},      {"vFog", {offsetof(CBLayoutTest, vFog), 8}},
        {"mBones", {offsetof(CBLayoutTest, mBones), 128}}, {"vLast", {offsetof(CBLayoutTest, vLast), 16}},
    };
    ASSERT_EQ(cb.members.size(), expected.size());
    for (const CBufferMember& m : cb.members) {
        // Ends the test on an unknown name, since at() below would throw for it.
        ASSERT_TRUE(expected.count(m.name)) << m.name;
        EXPECT_EQ(m.offset, expected.at(m.name).first) << m.name;
        EXPECT_EQ(m.size, expected.at(m.name).second) << m.name;
    }
    // The hand-computed std140 offsets, independent of the struct.
    EXPECT_EQ(offsetof(CBLayoutTest, fTime), 76u);
    EXPECT_EQ(offsetof(CBLayoutTest, aLights), 80u);
    EXPECT_EQ(offsetof(CBLayoutTest, vFog), 136u);
    EXPECT_EQ(offsetof(CBLayoutTest, mBones), 144u);
}

TEST(ShaderCompileTest, BuffersStd140CannotExpressAreRefused)
{
    // In the first case HLSL lets b start at 4 because 4 + 12 still fits the register, whereas
    // std140 aligns a vec3 to 16. In the second the array's elements start at 0, 16 and 32, so its
    // last float ends at 36, while std140 pads the array to 48.
    const struct {
        const char* members;
        const char* use;
        const char* message;
    } cases[] = {
        // HLSL packs the float3 into the float's register (offset 4).
        {"float a; float3 b;", "float4(b, a)", "constant buffer 'CB' is not std140-compatible: member 'b' at offset 4"},
        // HLSL puts d at 36, in the array's last register; std140 at 48.
        {"float c[3]; float d;", "float4(c[2], d, 0, 0)",
         "constant buffer 'CB' is not std140-compatible: member 'd' follows an array; HLSL puts it at offset 36, "
         "std140 at 48"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        const std::string source = std::string("cbuffer CB : register(b0) { ") + c.members +
                                   " };\nfloat4 PS() : SV_Target { return " + c.use + "; }\n";
        const CompileResult spirv = CompileHlsl(source.data(), source.size(), "cb.hlsl", Stage::Pixel, "PS");
        // The HLSL itself is valid, so this step has to succeed. The layout is refused only when
        // the SPIR-V is turned into GLSL.
        ASSERT_TRUE(spirv.ok) << spirv.log;
        const GlslResult glsl = SpirvToGlsl(spirv.spirv, Stage::Pixel);
        EXPECT_FALSE(glsl.ok);
        // A refusal hands back no partial text, only the log.
        EXPECT_TRUE(glsl.glsl.empty());
        EXPECT_TRUE(Contains(glsl.log, c.message)) << glsl.log;
    }
}

// ---- Includes and defines -------------------------------------------------------------

TEST(ShaderCompileTest, IncludesResolveAgainstTheIncludingFilesFolder)
{
    // The keys are the exact paths the reader is asked for: the including file's folder plus the
    // include as written, with the backslash and the slash both left as they are.
    const std::map<std::string, std::string> files = {
        {"shaders\\lib/colour.hlsli", "#include \"tint.hlsli\"\nfloat4 Colour() { return TINT * SCALE; }\n"},
        {"shaders\\lib/tint.hlsli", "#define TINT float4(1, 0.5, 0.25, 1)\n"},
    };
    std::vector<std::string> asked;
    // Returning false reports a file as not found. The path is recorded first, so failed lookups
    // would show up in the list too.
    const IncludeReader reader = [&](const std::string& path, std::string* text) {
        asked.push_back(path);
        const auto it = files.find(path);
        if (it == files.end())
            return false;
        *text = it->second;
        return true;
    };
    const std::string source = "#include \"lib/colour.hlsli\"\nfloat4 PS() : SV_Target { return Colour(); }\n";
    const CompileResult ok = CompileHlsl(source.data(), source.size(), "shaders\\main.hlsl", Stage::Pixel, "PS",
                                         {{"SCALE", "0.5"}}, reader);
    EXPECT_TRUE(ok.ok) << ok.log;
    // One request per include, in order and with no other folder tried. The second path starts
    // from lib, where colour.hlsli lies, and not from main.hlsl's folder. This has to come before
    // the next compile, which uses the same reader and adds to the list.
    EXPECT_EQ(asked, (std::vector<std::string>{"shaders\\lib/colour.hlsli", "shaders\\lib/tint.hlsli"}));
    EXPECT_TRUE(SpirvToGlsl(ok.spirv, Stage::Pixel).ok);

    // Without the define, or without the reader, the same source fails.
    const CompileResult noDefine =
        CompileHlsl(source.data(), source.size(), "shaders\\main.hlsl", Stage::Pixel, "PS", {}, reader);
    // SCALE is used only inside the included file, so this also shows that defines reach includes.
    EXPECT_FALSE(noDefine.ok);
    EXPECT_TRUE(Contains(noDefine.log, "SCALE")) << noDefine.log;
    const CompileResult noReader = CompileHlsl(source.data(), source.size(), "shaders\\main.hlsl", Stage::Pixel, "PS");
    EXPECT_FALSE(noReader.ok);
    EXPECT_TRUE(Contains(noReader.log, "lib/colour.hlsli")) << noReader.log;
}

// ---- Errors -------------------------------------------------------------------------------

TEST(ShaderCompileTest, CompileErrorsNameTheFileAndLine)
{
    // The undeclared name is on the third line of its source and the include on the first. A
    // missing entry point has no line to report, so there only its name is expected.
    const struct {
        const char* source;
        const char* name;
        const char* entry;
        const char* message;
    } cases[] = {
        {"float4 PS() : SV_Target\n{\n    return undeclared;\n}\n", "shaders\\broken.hlsl", "PS",
         "shaders\\broken.hlsl:3"},
        {"float4 PS() : SV_Target { return 1; }\n", "shaders\\entry.hlsl", "Missing", "Missing"},
        {"#include \"inc\\gone.hlsli\"\nfloat4 PS() : SV_Target { return 1; }\n", "shaders\\inc.hlsl", "PS",
         "shaders\\inc.hlsl:1"},
    };
    // A reader that is present but finds nothing, unlike the previous test's call without any
    // reader.
    const IncludeReader none = [](const std::string&, std::string*) { return false; };
    for (const auto& c : cases) {
        const std::string source = c.source;
        const CompileResult r = CompileHlsl(source.data(), source.size(), c.name, Stage::Pixel, c.entry, {}, none);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.spirv.empty()) << c.name;
        EXPECT_TRUE(Contains(r.log, "ERROR")) << r.log;
        EXPECT_TRUE(Contains(r.log, c.message)) << r.log;
    }
}

TEST(ShaderCompileTest, SpirvThatCannotBeKeptIsRefused)
{
    // Any semantic name is legal HLSL, so this compiles. It fails only in the conversion to GLSL,
    // where the input needs a location from the table.
    const std::string unknown =
        "float4 VS(float4 p : POSITION, float4 w : WEIGHTLESS) : SV_Position { return p + w; }\n";
    const CompileResult vs = CompileHlsl(unknown.data(), unknown.size(), "v.hlsl", Stage::Vertex, "VS");
    ASSERT_TRUE(vs.ok) << vs.log;

    // The first half keeps the module's header, so the damage lies in the instructions and not in
    // the first words.
    std::vector<uint32_t> truncated(vs.spirv.begin(), vs.spirv.begin() + vs.spirv.size() / 2);
    std::vector<uint32_t> noise(64);
    // A fixed start value gives the same noise on each run, and unsigned arithmetic wraps without
    // undefined behaviour. The first word is 2644521496, not SPIR-V's magic number 0x07230203.
    uint32_t x = 12345;
    for (uint32_t& w : noise)
        w = x = x * 214013 + 2531011;
    // The same valid module serves twice: asked for as a vertex shader it fails on its input, as a
    // pixel shader on its stage. A semantic written without a number is reported with index 0.
    const struct {
        const char* name;
        std::vector<uint32_t> spirv;
        Stage stage;
        const char* message;
    } cases[] = {
        {"semantic outside the table", vs.spirv, Stage::Vertex, "input 'w' (WEIGHTLESS0)"},
        {"another stage's code", vs.spirv, Stage::Pixel, "not a shader of the requested stage"},
        {"truncated", truncated, Stage::Vertex, "ERROR"},
        {"noise", noise, Stage::Vertex, "ERROR"},
        {"empty", {}, Stage::Vertex, "ERROR"},
    };
    for (const auto& c : cases) {
        const GlslResult r = SpirvToGlsl(c.spirv, c.stage);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.glsl.empty()) << c.name;
        EXPECT_TRUE(Contains(r.log, c.message)) << c.name << ": " << r.log;
    }
}

// A member name or decoration whose member index lies outside its structure
// is refused, OpMemberDecorateString's too, which the validator passes:
// SPIRV-Cross would size its tables by the index and end the process.
TEST(ShaderCompileTest, MemberIndicesOutsideTheirStructureAreRefused)
{
    const std::string source = tvtest::TESSELLATION_HLSL;
    const CompileResult hs = CompileHlsl(source.data(), source.size(), "shaders\\test.hlsl", Stage::Hull, "HS",
                                         tvtest::TESSELLATION_DEFINES);
    ASSERT_TRUE(hs.ok) << hs.log;
    // The untouched module must pass first, so that a refusal below can only come from the changed
    // word.
    ASSERT_TRUE(ValidateSpirv(hs.spirv.data(), hs.spirv.size()));
    const struct {
        const char* name;
        uint32_t opcode;
    } cases[] = {{"OpMemberName", 6}, {"OpMemberDecorate", 72}, {"OpMemberDecorateString", 5633}};
    for (const auto& c : cases) {
        // A fresh copy for each case, so only one instruction is wrong at a time.
        std::vector<uint32_t> code = hs.spirv;
        // The instructions start after SPIR-V's five header words.
        size_t at = 5;
        // An instruction's first word holds its opcode in the low 16 bits and its length in words
        // in the high 16. For example, 0x00050048 is opcode 72 with five words, so the next
        // instruction is five words on. The module was validated above, so no length is zero and
        // the loop moves forward.
        while (at < code.size() && (code[at] & 0xFFFF) != c.opcode)
            at += code[at] >> 16;
        ASSERT_LT(at, code.size()) << c.name << " not in the compiled hull shader";
        // In all three instructions the structure's id is the word after the opcode and the member
        // index the one after that. The new index is far beyond the member count, and negative if
        // read as a signed number.
        code[at + 2] = 0x80000004u;
        std::string why;
        EXPECT_FALSE(ValidateSpirv(code.data(), code.size(), &why)) << c.name;
        // The refusal has to come with a reason for the caller to log.
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

} // namespace
