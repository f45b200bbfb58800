// The GLSL the shader compiler produces, in a real GL 4.5 core context
// (headless): every stage compiles and links as a separable program, and the
// stages form a pipeline GL validates (matching interfaces). Stages are used
// only that way: one cbuffer has a different binding in each stage, which one
// program holding several stages would refuse.

// The program-pipeline calls are not among the layer's loaded functions; the
// test calls libOpenGL's entry points for them directly.
#define GL_GLEXT_PROTOTYPES 1
#include "platform/gpu/GlFunctions.h"

#include "HeadlessGl.h"
#include "TestShaders.h"

#include <cstddef>

namespace {

using namespace plat::shader;
namespace gl = plat::gl;

struct StageSource {
    Stage stage;
    const char* entry;
    GLenum glType;
    GLbitfield glBit;
};

// Compiles one GLSL stage; 0 (with the reason added to the test) on failure.
GLuint CompileGlShader(GLenum type, const std::string& glsl)
{
    const GLuint shader = gl::CreateShader(type);
    const char* text = glsl.c_str();
    gl::ShaderSource(shader, 1, &text, nullptr);
    gl::CompileShader(shader);
    GLint status = GL_FALSE;
    gl::GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        char log[4096] = {};
        gl::GetShaderInfoLog(shader, sizeof log, nullptr, log);
        ADD_FAILURE() << log << "\n" << glsl;
        gl::DeleteShader(shader);
        return 0;
    }
    return shader;
}

// Links one stage as a separable program; 0 on failure.
GLuint LinkSeparable(GLuint shader)
{
    const GLuint program = gl::CreateProgram();
    glProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
    gl::AttachShader(program, shader);
    gl::LinkProgram(program);
    gl::DetachShader(program, shader);
    GLint status = GL_FALSE;
    gl::GetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        char log[4096] = {};
        gl::GetProgramInfoLog(program, sizeof log, nullptr, log);
        ADD_FAILURE() << log;
        gl::DeleteProgram(program);
        return 0;
    }
    return program;
}

class ShaderGlTest : public tvtest::HeadlessGlTest {
protected:
    // Builds the stages of one HLSL source (the domain stage with its hull's
    // settings), then checks them in GL.
    void CheckInGl(const char* source, const std::vector<StageSource>& stages)
    {
        TessellationModes hullModes;
        std::vector<GLuint> shaders;
        for (const StageSource& s : stages) {
            const GlslResult r = tvtest::BuildStage(source, s.stage, s.entry, &hullModes);
            if (s.stage == Stage::Hull)
                hullModes = r.reflection.tessellation;
            shaders.push_back(CompileGlShader(s.glType, r.glsl));
            ASSERT_NE(shaders.back(), 0u) << s.entry;
        }

        GLuint pipeline = 0;
        glCreateProgramPipelines(1, &pipeline);
        std::vector<GLuint> programs;
        for (size_t i = 0; i < stages.size(); ++i) {
            programs.push_back(LinkSeparable(shaders[i]));
            ASSERT_NE(programs.back(), 0u) << stages[i].entry;
            glUseProgramStages(pipeline, stages[i].glBit, programs.back());
        }
        glValidateProgramPipeline(pipeline);
        GLint valid = GL_FALSE;
        glGetProgramPipelineiv(pipeline, GL_VALIDATE_STATUS, &valid);
        if (valid != GL_TRUE) {
            char log[4096] = {};
            glGetProgramPipelineInfoLog(pipeline, sizeof log, nullptr, log);
            ADD_FAILURE() << "pipeline: " << log;
        }
        glDeleteProgramPipelines(1, &pipeline);
        for (GLuint p : programs)
            gl::DeleteProgram(p);
        for (GLuint s : shaders)
            gl::DeleteShader(s);
        TV_GL_CHECK("shader test");
    }
};

TEST_F(ShaderGlTest, TessellatedStagesCompileLinkAndValidate)
{
    CheckInGl(tvtest::TESSELLATION_HLSL, {
                                             {Stage::Vertex, "VS", GL_VERTEX_SHADER, GL_VERTEX_SHADER_BIT},
                                             {Stage::Hull, "HS", GL_TESS_CONTROL_SHADER, GL_TESS_CONTROL_SHADER_BIT},
                                             {Stage::Domain, "DS", GL_TESS_EVALUATION_SHADER,
                                              GL_TESS_EVALUATION_SHADER_BIT},
                                             {Stage::Pixel, "PS", GL_FRAGMENT_SHADER, GL_FRAGMENT_SHADER_BIT},
                                         });
}

TEST_F(ShaderGlTest, VertexAndPixelStagesCompileLinkAndValidate)
{
    CheckInGl(tvtest::VERTEX_PIXEL_HLSL, {
                                             {Stage::Vertex, "VS", GL_VERTEX_SHADER, GL_VERTEX_SHADER_BIT},
                                             {Stage::Pixel, "PS", GL_FRAGMENT_SHADER, GL_FRAGMENT_SHADER_BIT},
                                         });
}

// A tessellated triangle drawn through all four stages, the way the device
// will use them: vertex attributes at the locations the reflection gives,
// constant buffer b0 of the vertex and pixel stages at different bindings,
// b1 of the domain stage, texture t3 with sampler s1 on unit 3, and back faces
// culled. The triangle is clockwise on screen and the hull shader asks for
// clockwise output, so, as in Direct3D, it faces the viewer; with the hull's
// winding turned round it is culled.
const char* const DRAW_HLSL = R"(
cbuffer CBColour : register(b0) { float4 vColour; };
cbuffer CBDomain : register(b1) { float3 vShift; float fScale; };
Texture2D tDiffuse : register(t3);
SamplerState sPoint : register(s1);
struct VSIn { float4 colour : COLOR1; float3 pos : POSITION; };
struct CP { float3 pos : POSITION; float4 colour : COLOR1; };
CP VS(VSIn i) { CP o; o.pos = i.pos; o.colour = i.colour * vColour; return o; }
struct PC { float edge[3] : SV_TessFactor; float inside : SV_InsideTessFactor; };
PC PatchConst(InputPatch<CP, 3> ip)
{
    PC pc;
    pc.edge[0] = pc.edge[1] = pc.edge[2] = 3;
    pc.inside = 3;
    return pc;
}
[domain("tri")]
[partitioning("fractional_odd")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("PatchConst")]
CP HS(InputPatch<CP, 3> ip, uint id : SV_OutputControlPointID) { return ip[id]; }
struct DSOut { float4 pos : SV_Position; float4 colour : COLOR1; };
[domain("tri")]
DSOut DS(PC pc, float3 bary : SV_DomainLocation, const OutputPatch<CP, 3> p)
{
    DSOut o;
    float3 pos = p[0].pos * bary.x + p[1].pos * bary.y + p[2].pos * bary.z;
    o.pos = float4(pos * fScale + vShift, 1);
    o.colour = p[0].colour * bary.x + p[1].colour * bary.y + p[2].colour * bary.z;
    return o;
}
float4 PS(DSOut i) : SV_Target { return tDiffuse.Sample(sPoint, float2(0.5, 0.5)) * i.colour * vColour; }
)";

GLuint MakeBuffer(const void* data, size_t size)
{
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferStorage(buffer, static_cast<GLsizeiptr>(size), data, 0);
    return buffer;
}

int LocationOf(const GlslResult& vs, const char* semantic, uint32_t index)
{
    for (const VertexInput& in : vs.reflection.vertexInputs)
        if (in.semantic == semantic && in.index == index)
            return in.location;
    ADD_FAILURE() << semantic << index << " is not an input";
    return 0;
}

TEST_F(ShaderGlTest, TessellatedDrawUsesEveryBindingOfTheScheme)
{
    const GlslResult vs = tvtest::BuildStage(DRAW_HLSL, Stage::Vertex, "VS");
    const GlslResult hs = tvtest::BuildStage(DRAW_HLSL, Stage::Hull, "HS");
    const GlslResult ds = tvtest::BuildStage(DRAW_HLSL, Stage::Domain, "DS", &hs.reflection.tessellation);
    TessellationModes turned = hs.reflection.tessellation;
    turned.winding = TessWinding::Ccw;
    const GlslResult dsTurned = tvtest::BuildStage(DRAW_HLSL, Stage::Domain, "DS", &turned);
    const GlslResult ps = tvtest::BuildStage(DRAW_HLSL, Stage::Pixel, "PS");
    ASSERT_EQ(ps.reflection.textureSamplers.size(), 1u);
    const TextureSampler& unit = ps.reflection.textureSamplers[0];

    const struct {
        const GlslResult* glsl;
        GLenum type;
        GLbitfield bit;
    } stages[] = {{&vs, GL_VERTEX_SHADER, GL_VERTEX_SHADER_BIT},
                  {&hs, GL_TESS_CONTROL_SHADER, GL_TESS_CONTROL_SHADER_BIT},
                  {&ds, GL_TESS_EVALUATION_SHADER, GL_TESS_EVALUATION_SHADER_BIT},
                  {&dsTurned, GL_TESS_EVALUATION_SHADER, GL_TESS_EVALUATION_SHADER_BIT},
                  {&ps, GL_FRAGMENT_SHADER, GL_FRAGMENT_SHADER_BIT}};
    GLuint programs[5] = {};
    for (size_t i = 0; i < 5; ++i) {
        const GLuint shader = CompileGlShader(stages[i].type, stages[i].glsl->glsl);
        ASSERT_NE(shader, 0u);
        programs[i] = LinkSeparable(shader);
        gl::DeleteShader(shader);
        ASSERT_NE(programs[i], 0u);
    }
    GLuint pipeline = 0;
    glCreateProgramPipelines(1, &pipeline);
    glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, programs[0]);
    glUseProgramStages(pipeline, GL_TESS_CONTROL_SHADER_BIT, programs[1]);
    glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, programs[4]);

    // Clockwise on screen (clip y = +1 is the top row): top, bottom right, bottom left.
    struct Vertex {
        float colour[4];
        float pos[3];
    };
    const Vertex vertices[3] = {{{1, 0.5f, 1, 1}, {0, 0.8f, 0.5f}},
                                {{1, 0.5f, 1, 1}, {0.8f, -0.8f, 0.5f}},
                                {{1, 0.5f, 1, 1}, {-0.8f, -0.8f, 0.5f}}};
    const float vertexColour[4] = {1, 1, 0, 1};   // b0 of the vertex stage
    const float pixelColour[4] = {1, 0.5f, 1, 1}; // b0 of the pixel stage
    const float domain[4] = {0, 0, 0, 1};         // b1 of the domain stage: no shift, scale 1
    const GLuint vbo = MakeBuffer(vertices, sizeof vertices);
    const GLuint buffers[3] = {MakeBuffer(vertexColour, sizeof vertexColour),
                               MakeBuffer(pixelColour, sizeof pixelColour), MakeBuffer(domain, sizeof domain)};
    glBindBufferBase(GL_UNIFORM_BUFFER, CBufferBinding(Stage::Vertex, 0), buffers[0]);
    glBindBufferBase(GL_UNIFORM_BUFFER, CBufferBinding(Stage::Pixel, 0), buffers[1]);
    glBindBufferBase(GL_UNIFORM_BUFFER, CBufferBinding(Stage::Domain, 1), buffers[2]);

    GLuint vao = 0;
    gl::CreateVertexArrays(1, &vao);
    glVertexArrayVertexBuffer(vao, 0, vbo, 0, sizeof(Vertex));
    const struct {
        int location;
        GLint size;
        GLuint offset;
    } attributes[] = {{LocationOf(vs, "POSITION", 0), 3, offsetof(Vertex, pos)},
                      {LocationOf(vs, "COLOR", 1), 4, offsetof(Vertex, colour)}};
    for (const auto& a : attributes) {
        glEnableVertexArrayAttrib(vao, a.location);
        glVertexArrayAttribFormat(vao, a.location, a.size, GL_FLOAT, GL_FALSE, a.offset);
        glVertexArrayAttribBinding(vao, a.location, 0);
    }

    GLuint texture = 0, sampler = 0;
    const uint8_t texel[4] = {128, 255, 255, 255};
    gl::CreateTextures(GL_TEXTURE_2D, 1, &texture);
    gl::TextureStorage2D(texture, 1, GL_RGBA8, 1, 1);
    gl::TextureSubImage2D(texture, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    gl::CreateSamplers(1, &sampler);
    gl::SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl::BindTextureUnit(unit.unit, texture);
    gl::BindSampler(unit.unit, sampler);
    EXPECT_EQ(unit.unit, 3);
    EXPECT_EQ(unit.samplerRegister, 1);

    gl::BindVertexArray(vao);
    glBindProgramPipeline(pipeline);
    glPatchParameteri(GL_PATCH_VERTICES, 3);
    gl::Enable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    // texel (0.5, 1, 1) * vertex colour (1, 0.5, 1) * vertex b0 (1, 1, 0) * pixel b0 (1, 0.5, 1)
    const tvtest::Rgba drawn = {128, 64, 0, 255}, clear = {0, 0, 255, 255};
    const struct {
        GLuint domainProgram;
        tvtest::Rgba centre;
    } draws[] = {{programs[2], drawn}, {programs[3], clear}};
    for (const auto& d : draws) {
        glUseProgramStages(pipeline, GL_TESS_EVALUATION_SHADER_BIT, d.domainProgram);
        plat::gpu::ClearBackBuffer(0, 0, 1, 1);
        gl::DrawArrays(GL_PATCHES, 0, 3);
        const std::vector<uint8_t> rgba = ReadBack();
        const tvtest::Rgba centre = tvtest::PixelAt(rgba, WIDTH, WIDTH / 2, HEIGHT * 5 / 8);
        const tvtest::Rgba corner = tvtest::PixelAt(rgba, WIDTH, 1, 1);
        EXPECT_NEAR(centre.r, d.centre.r, 2);
        EXPECT_NEAR(centre.g, d.centre.g, 2);
        EXPECT_NEAR(centre.b, d.centre.b, 2);
        EXPECT_EQ(corner.b, 255);
    }

    gl::Disable(GL_CULL_FACE);
    glBindProgramPipeline(0);
    gl::BindVertexArray(0);
    gl::BindTextureUnit(unit.unit, 0);
    gl::BindSampler(unit.unit, 0);
    for (GLuint b : buffers)
        glDeleteBuffers(1, &b);
    glDeleteBuffers(1, &vbo);
    gl::DeleteVertexArrays(1, &vao);
    gl::DeleteTextures(1, &texture);
    gl::DeleteSamplers(1, &sampler);
    glDeleteProgramPipelines(1, &pipeline);
    for (GLuint p : programs)
        gl::DeleteProgram(p);
    TV_GL_CHECK("shader draw test");
}

} // namespace
