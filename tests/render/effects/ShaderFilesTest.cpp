// The game's own effect sources ("shaders\*.hlsl" in the game folder), built
// the way the effect manager builds them: every stage of the effects below
// compiles with the game's shader compiler without warnings, turns into GLSL
// the GL driver accepts, reads only the varyings the stage before it writes
// (same location, same type), and a vertex shader reads only elements of the
// vertex layout its effect is drawn with.
#include "tests/platform/GpuTestDevice.h"

#include "platform/os/Os.h"
#include "platform/shader/ShaderCompiler.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace shader = plat::shader;
namespace gpu = plat::gpu;

// A vertex element as semantic name and index, kept apart as in the shader reflection: COLOR1 is
// {"COLOR", 1}.
struct strElement {
    const char* semantic;
    uint32_t index;
};

// The element lists are written out by hand and nothing here reads the real layouts, so a changed
// layout must be changed here too. Formats and offsets are not recorded; `name` only serves
// failure messages.
struct strLayout {
    const char* name;
    std::vector<strElement> elements;
};

const strLayout AR_LAYOUT = {
    "g_pArVertexLayout", {{"POSITION", 0}, {"NORMAL", 0}, {"TANGENT", 0}, {"BINORMAL", 0}, {"TEXCOORD", 0}}};
// The two COLOR elements differ only in index, which is why the check compares both parts of the
// pair.
const strLayout TERRAIN_LAYOUT = {"g_pTerrainVertexLayout",
                                  {{"POSITION", 0}, {"NORMAL", 0}, {"COLOR", 0}, {"COLOR", 1}}};
const strLayout FIELD_LAYOUT = {"g_pFieldVertexLayout",
                                {{"POSITION", 0}, {"COLOR", 0}, {"COLOR", 1}, {"TEXCOORD", 0}}};
const strLayout SPRITE_LAYOUT = {"g_pSpriteVertexLayout", {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}}};
// The post-processing screen quad, also bound for the light-volume cube.
const strLayout QUAD_LAYOUT = {"quad layout", {{"POSITION", 0}, {"TEXCOORD", 0}}};

// The stage fields hold entry point names inside the one source file. A null `hull` or `domain`
// means the effect has no such stage. `pixel` stands before them here although it runs last;
// CheckEffect puts the stages in pipeline order. `layout` must not be null, because the vertex
// check dereferences it.
struct strEffectCase {
    const char* name;   // in failure messages
    const char* file;   // "shaders\<file>.hlsl"
    const char* vertex;
    const char* pixel;
    const char* hull;
    const char* domain;
    const strLayout* layout;
};

// One source file serves several rows, and a row stands for a combination of stages: Plant18 and
// Crops19 share a vertex shader but are each checked with their own pixel shader. Only
// TerrainTess16 and Field20 have hull and domain stages. A new effect is covered only once it has
// a row here.
const strEffectCase EFFECTS[] = {
    {"Terrain13", "terrain", "VS", "PS", nullptr, nullptr, &TERRAIN_LAYOUT},
    {"TerrainSimple14", "terrain", "SimpleVS", "SimplePS", nullptr, nullptr, &TERRAIN_LAYOUT},
    {"TerrainSimplePad15", "terrain", "SimpleVS", "SimplePadPS", nullptr, nullptr, &TERRAIN_LAYOUT},
    {"TerrainTess16", "terrain", "VST", "PST", "HST", "DST", &TERRAIN_LAYOUT},
    {"Sky17", "Sky", "VS", "PS", nullptr, nullptr, &AR_LAYOUT},
    {"Plant18", "Plant", "VS", "PlantPS", nullptr, nullptr, &AR_LAYOUT},
    {"Crops19", "Plant", "VS", "CropsPS", nullptr, nullptr, &AR_LAYOUT},
    {"Field20", "Plant", "FieldVS", "FieldPS", "FieldHS", "FieldDS", &FIELD_LAYOUT},
    {"FieldSimple21", "Plant", "FieldSimpleVS", "FieldSimplePS", nullptr, nullptr, &FIELD_LAYOUT},
    {"GroundOpaque22", "Plant", "GroundOpaqueVS", "GroundOpaquePS", nullptr, nullptr, &FIELD_LAYOUT},
    {"GroundOpaqueSimple23", "Plant", "GroundOpaqueVS", "GroundOpaqueSimplePS", nullptr, nullptr, &FIELD_LAYOUT},
    {"OM24", "Plant", "OMVS", "OMPS", nullptr, nullptr, &SPRITE_LAYOUT},
    {"Water32", "Water", "MeshVS", "WaterPS", nullptr, nullptr, &AR_LAYOUT},
    {"WaterSimple33", "Water", "MeshVS", "WaterSimplePS", nullptr, nullptr, &AR_LAYOUT},
    {"ShadowMap34", "Depth", "ShadowMapVS", "ShadowMapPS", nullptr, nullptr, &AR_LAYOUT},
    {"ShadowMapTerrain35", "Depth", "ShadowMapTerrainVS", "ShadowMapPS", nullptr, nullptr, &TERRAIN_LAYOUT},
    {"ShadowMapTree36", "Depth", "ShadowMapTreeVS", "ShadowMapTreePS", nullptr, nullptr, &AR_LAYOUT},
    {"Sprite37", "Sprite", "VS", "PS", nullptr, nullptr, &SPRITE_LAYOUT},
    {"SpriteNoLight38", "Sprite", "VS", "PSNoLight", nullptr, nullptr, &SPRITE_LAYOUT},
    {"LensFlare39", "Sprite", "VS", "LensFlarePS", nullptr, nullptr, &SPRITE_LAYOUT},
    {"Cable40", "Sprite", "CableVS", "CablePS", nullptr, nullptr, &SPRITE_LAYOUT},
    {"Spark41", "Sprite", "VS", "SparkPS", nullptr, nullptr, &SPRITE_LAYOUT},
    {"PostProcessAA42", "PostProcessAA", "VS", "PS", nullptr, nullptr, &QUAD_LAYOUT},
    {"DeferredLight43", "PostProcess", "LightVS", "LightPS", nullptr, nullptr, &QUAD_LAYOUT},
    {"DeferredMinusLight44", "PostProcess", "LightVS", "MinusLightPS", nullptr, nullptr, &QUAD_LAYOUT},
    {"DeferredProjector45", "PostProcess", "LightVS", "ProjectorPS", nullptr, nullptr, &QUAD_LAYOUT},
    // The post-processing passes: each pixel shader with the screen quad's.
    {"DownScale2x2Lum", "PostProcess", "QuadVS", "DownScale2x2_Lum", nullptr, nullptr, &QUAD_LAYOUT},
    {"DownScale3x3", "PostProcess", "QuadVS", "DownScale3x3", nullptr, nullptr, &QUAD_LAYOUT},
    {"Copy", "PostProcess", "QuadVS", "Copy", nullptr, nullptr, &QUAD_LAYOUT},
    {"FinalCombine", "PostProcess", "QuadVS", "FinalCombine", nullptr, nullptr, &QUAD_LAYOUT},
    {"FinalCombineR", "PostProcess", "QuadVS", "FinalCombineR", nullptr, nullptr, &QUAD_LAYOUT},
    {"BrightPass", "PostProcess", "QuadVS", "DownScale3x3_BrightPass", nullptr, nullptr, &QUAD_LAYOUT},
    {"Bloom", "PostProcess", "QuadVS", "Bloom", nullptr, nullptr, &QUAD_LAYOUT},
    {"SunFlare", "PostProcess", "QuadVS", "SunFlarePS", nullptr, nullptr, &QUAD_LAYOUT},
    {"Deferred", "PostProcess", "QuadVS", "DeferredPS", nullptr, nullptr, &QUAD_LAYOUT},
    {"DeferredNormals", "PostProcess", "QuadVS", "DeferredNNPS", nullptr, nullptr, &QUAD_LAYOUT},
    {"DeferredNoShadows", "PostProcess", "QuadVS", "DeferredNoShadowsPS", nullptr, nullptr, &QUAD_LAYOUT},
    {"Hdr", "PostProcess", "QuadVS", "HDRPS", nullptr, nullptr, &QUAD_LAYOUT},
};

// Reads both the effect sources and the files they include. If the file cannot be opened, it
// returns false and leaves `text` as it was.
bool ReadGameFile(const std::string& gamePath, std::string* text)
{
    FILE* f = plat::OpenFile(gamePath.c_str(), "rb");
    if (!f)
        return false;
    text->clear();
    char buffer[4096];
    size_t n = 0;
    // The file is gathered in pieces of up to 4096 bytes, so one of 10000 bytes arrives as 4096,
    // 4096 and 1808; a read of zero ends the loop.
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        text->append(buffer, n);
    fclose(f);
    return true;
}

// A stage's user varyings by location: location -> GLSL type.
using Varyings = std::map<int, std::string>;

// Finds the varyings in the GLSL text itself. With direction "in", `layout(location = 2) flat in
// vec3 a` gives found[2] = "vec3". Built-ins such as gl_Position carry no location and are left
// out.
Varyings ReadVaryings(const std::string& glsl, const char* direction)
{
    // Interpolation and patch qualifiers are skipped, not captured, so they play no part in the
    // comparison. The match ends at the variable's name, so array brackets are ignored as well: a
    // hull input `in vec4 a[]` still pairs with the vertex output `out vec4 a`. Static, so the
    // pattern is compiled once.
    static const std::regex declaration(
        R"(layout\(location = (\d+)\)\s+(?:(?:flat|noperspective|centroid|sample|patch)\s+)*(in|out)\s+(\w+)\s+\w+)");
    Varyings found;
    // Group 1 is the location, group 2 the direction and group 3 the type.
    for (auto it = std::sregex_iterator(glsl.begin(), glsl.end(), declaration); it != std::sregex_iterator(); ++it)
        if ((*it)[2] == direction)
            found[std::stoi((*it)[1])] = (*it)[3];
    return found;
}

// The same stage in the shader compiler's terms and in the GPU layer's, with its entry point,
// which is null when the effect lacks the stage.
struct strStage {
    shader::Stage stage;
    gpu::Stage gpuStage;
    const char* entry;
};

class ShaderFilesTest : public tvtest::GpuDeviceFixture {
protected:
    // Compiles one stage to GLSL and makes the GL shader of it.
    shader::GlslResult Build(const std::string& path, const std::string& source, const strStage& s,
                             const shader::TessellationModes* hullModes)
    {
        // Include names go to ReadGameFile unchanged, so they are opened as game paths, not
        // relative to the including file.
        const shader::IncludeReader reader = [](const std::string& include, std::string* text) {
            return ReadGameFile(include, text);
        };
        const shader::CompileResult spirv =
            shader::CompileHlsl(source.data(), source.size(), path.c_str(), s.stage, s.entry, {}, reader);
        // EXPECT is used throughout this method because gtest's ASSERT macros need a function
        // returning void. The early returns below stop the work instead, and the caller asserts on
        // the result.
        EXPECT_TRUE(spirv.ok) << s.entry << ":\n" << spirv.log;
        // A successful compile can still log warnings, and those fail the test too.
        EXPECT_EQ(spirv.log.find("WARNING"), std::string::npos) << s.entry << ":\n" << spirv.log;
        if (!spirv.ok)
            return {};
        shader::GlslResult glsl = shader::SpirvToGlsl(spirv.spirv, s.stage, hullModes);
        EXPECT_TRUE(glsl.ok) << s.entry << ":\n" << glsl.log;
        EXPECT_TRUE(glsl.log.empty()) << s.entry << ":\n" << glsl.log;
        if (!glsl.ok)
            return glsl;

        // An array of textures takes one entry per element. With unit 3, texture register 5 and
        // count 2, the entries are units 3 and 4 for registers 5 and 6, both with the same sampler
        // register. A negative sampler register means the texture has no sampler.
        std::vector<gpu::SamplerUnit> units;
        for (const shader::TextureSampler& t : glsl.reflection.textureSamplers)
            for (uint32_t k = 0; k < t.count; ++k)
                units.push_back({static_cast<uint8_t>(t.unit + k), static_cast<uint8_t>(t.textureRegister + k),
                                 t.samplerRegister < 0 ? gpu::NO_SAMPLER_SLOT
                                                       : static_cast<uint8_t>(t.samplerRegister)});
        // This is where the GL driver sees the GLSL; a refusal comes back as null, and the message
        // then prints the log and the full source.
        gpu::Shader* created = Keep(s_device->CreateShader(s.gpuStage, glsl.glsl.c_str(), units.data(),
                                                           static_cast<int>(units.size())));
        EXPECT_NE(created, nullptr) << s.entry << ":\n" << tvtest::JoinedLogLines() << glsl.glsl;
        return glsl;
    }

    void CheckEffect(const strEffectCase& c);
};

// Builds the stages of one effect in order and checks what each reads against what feeds it: the
// vertex layout for the vertex shader, the previous stage's GLSL for the others. A failed ASSERT
// leaves only this method, so the caller goes on to the next effect.
void ShaderFilesTest::CheckEffect(const strEffectCase& c)
{
    const std::string path = std::string("shaders\\") + c.file + ".hlsl";
    std::string source;
    ASSERT_TRUE(ReadGameFile(path, &source)) << path;

    // In pipeline order, so each stage meets the one that feeds it.
    const strStage stages[] = {
        {shader::Stage::Vertex, gpu::Stage::Vertex, c.vertex},
        {shader::Stage::Hull, gpu::Stage::Hull, c.hull},
        {shader::Stage::Domain, gpu::Stage::Domain, c.domain},
        {shader::Stage::Pixel, gpu::Stage::Pixel, c.pixel},
    };
    // Filled from the hull stage's reflection and handed to the domain stage, so the hull has to
    // be built first.
    shader::TessellationModes hullModes;
    std::string previousGlsl;
    const char* previousEntry = nullptr;
    for (const strStage& s : stages) {
        // A skipped stage leaves `previousGlsl` alone, so without tessellation the pixel shader is
        // compared directly with the vertex shader.
        if (!s.entry)
            continue;
        const shader::GlslResult glsl =
            Build(path, source, s, s.stage == shader::Stage::Domain ? &hullModes : nullptr);
        // Without GLSL for this stage, neither its own inputs nor the next stage's could be
        // checked.
        ASSERT_TRUE(glsl.ok) << s.entry;

        if (s.stage == shader::Stage::Vertex) {
            for (const shader::VertexInput& in : glsl.reflection.vertexInputs) {
                bool supplied = false;
                // The check runs one way: an element the shader does not read is fine, but an
                // input missing from the layout fails. A shader reading TEXCOORD0 would fail with
                // TERRAIN_LAYOUT.
                for (const strElement& e : c.layout->elements)
                    supplied = supplied || (in.semantic == e.semantic && in.index == e.index);
                EXPECT_TRUE(supplied) << s.entry << " reads " << in.semantic << in.index << ", which "
                                      << c.layout->name << " does not supply";
            }
        } else {
            const Varyings written = ReadVaryings(previousGlsl, "out");
            // Outputs that nobody reads are allowed. Types must match exactly: an input of vec3 at
            // location 1 fails if the previous stage writes vec4 there, or nothing.
            for (const auto& [location, type] : ReadVaryings(glsl.glsl, "in")) {
                const auto w = written.find(location);
                EXPECT_TRUE(w != written.end() && w->second == type)
                    << s.entry << " reads " << type << " at location " << location << ", which " << previousEntry
                    << (w == written.end() ? " does not write" : " writes as " + w->second);
            }
        }
        // Runs after the hull is built and before the domain turn of the loop, which needs these
        // modes. Each tessellated effect is expected to use triangles with clockwise winding.
        if (s.stage == shader::Stage::Hull) {
            hullModes = glsl.reflection.tessellation;
            EXPECT_EQ(hullModes.domain, shader::TessDomain::Triangles) << s.entry;
            EXPECT_EQ(hullModes.winding, shader::TessWinding::Cw) << s.entry;
        }
        // Replaced only after the checks above, which still need the feeding stage's text and
        // name.
        previousGlsl = glsl.glsl;
        previousEntry = s.entry;
    }
}

TEST_F(ShaderFilesTest, StagesOfEveryEffectCompileAndFitTogether)
{
    for (const strEffectCase& c : EFFECTS) {
        // Adds the effect's name to each failure inside CheckEffect, whose own messages give the
        // entry point but not the table row.
        SCOPED_TRACE(c.name);
        CheckEffect(c);
    }
}

} // namespace
