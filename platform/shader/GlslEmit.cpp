// SPIR-V to "#version 450" GLSL through SPIRV-Cross, with this layer's
// binding scheme (see ShaderCompiler.h) and the hull shader's tessellator
// settings repeated on the domain stage, where GL expects them.

#include "platform/shader/GlslEmitterInternal.h"

#include <exception>
#include <initializer_list>

namespace plat::shader {

namespace {

spv::ExecutionModel ModelOf(Stage stage)
{
    switch (stage) {
    case Stage::Vertex: return spv::ExecutionModelVertex;
    case Stage::Hull: return spv::ExecutionModelTessellationControl;
    case Stage::Domain: return spv::ExecutionModelTessellationEvaluation;
    case Stage::Pixel: return spv::ExecutionModelFragment;
    }
    return spv::ExecutionModelVertex;
}

TessellationModes ReadTessellationModes(const CGlslEmitter& compiler)
{
    const spirv_cross::Bitset& modes = compiler.get_execution_mode_bitset();
    TessellationModes t;
    if (modes.get(spv::ExecutionModeSpacingEqual))
        t.spacing = TessSpacing::Equal;
    else if (modes.get(spv::ExecutionModeSpacingFractionalEven))
        t.spacing = TessSpacing::FractionalEven;
    else if (modes.get(spv::ExecutionModeSpacingFractionalOdd))
        t.spacing = TessSpacing::FractionalOdd;
    if (modes.get(spv::ExecutionModeVertexOrderCw))
        t.winding = TessWinding::Cw;
    else if (modes.get(spv::ExecutionModeVertexOrderCcw))
        t.winding = TessWinding::Ccw;
    if (modes.get(spv::ExecutionModeTriangles))
        t.domain = TessDomain::Triangles;
    else if (modes.get(spv::ExecutionModeQuads))
        t.domain = TessDomain::Quads;
    else if (modes.get(spv::ExecutionModeIsolines))
        t.domain = TessDomain::Isolines;
    t.pointMode = modes.get(spv::ExecutionModePointMode);
    return t;
}

// Replaces one group of mutually exclusive execution modes by `chosen`.
void ReplaceMode(CGlslEmitter& compiler, std::initializer_list<spv::ExecutionMode> group, spv::ExecutionMode chosen)
{
    for (spv::ExecutionMode mode : group)
        compiler.unset_execution_mode(mode);
    compiler.set_execution_mode(chosen);
}

void ApplyHullModes(CGlslEmitter& compiler, const TessellationModes& hull)
{
    using namespace spv;
    const auto spacing = {ExecutionModeSpacingEqual, ExecutionModeSpacingFractionalEven,
                          ExecutionModeSpacingFractionalOdd};
    switch (hull.spacing) {
    case TessSpacing::Equal: ReplaceMode(compiler, spacing, ExecutionModeSpacingEqual); break;
    case TessSpacing::FractionalEven: ReplaceMode(compiler, spacing, ExecutionModeSpacingFractionalEven); break;
    case TessSpacing::FractionalOdd: ReplaceMode(compiler, spacing, ExecutionModeSpacingFractionalOdd); break;
    case TessSpacing::Unknown: break;
    }
    // HLSL and SPIR-V place the tessellation domain's origin at the upper
    // left, GL at the lower left: the mirrored domain makes the same
    // triangles clockwise for one and counter-clockwise for the other, so
    // "triangle_cw" is GL's ccw (drawn with clockwise front faces, a
    // clockwise patch stays front-facing, as in Direct3D).
    const auto winding = {ExecutionModeVertexOrderCw, ExecutionModeVertexOrderCcw};
    switch (hull.winding) {
    case TessWinding::Cw: ReplaceMode(compiler, winding, ExecutionModeVertexOrderCcw); break;
    case TessWinding::Ccw: ReplaceMode(compiler, winding, ExecutionModeVertexOrderCw); break;
    case TessWinding::Unknown: break;
    }
    const auto domain = {ExecutionModeTriangles, ExecutionModeQuads, ExecutionModeIsolines};
    switch (hull.domain) {
    case TessDomain::Triangles: ReplaceMode(compiler, domain, ExecutionModeTriangles); break;
    case TessDomain::Quads: ReplaceMode(compiler, domain, ExecutionModeQuads); break;
    case TessDomain::Isolines: ReplaceMode(compiler, domain, ExecutionModeIsolines); break;
    case TessDomain::Unknown: break;
    }
    if (hull.pointMode)
        compiler.set_execution_mode(ExecutionModePointMode);
    else
        compiler.unset_execution_mode(ExecutionModePointMode);
}

void Emit(const std::vector<uint32_t>& spirv, Stage stage, const TessellationModes* hullModes, GlslResult* result)
{
    CGlslEmitter compiler(spirv);
    if (compiler.get_execution_model() != ModelOf(stage)) {
        LogError(&result->log, "the SPIR-V is not a shader of the requested stage");
        return;
    }

    spirv_cross::CompilerGLSL::Options options;
    options.version = 450;
    options.es = false;
    options.vulkan_semantics = false;
    options.separate_shader_objects = true;
    compiler.set_common_options(options);

    bool ok = AssignLocations(compiler, stage, &result->reflection, &result->log);
    ok = MapConstantBuffers(compiler, stage, &result->reflection, &result->log) && ok;
    ok = MapTextureSamplers(compiler, &result->reflection, &result->log) && ok;
    if (stage == Stage::Hull)
        result->reflection.tessellation = ReadTessellationModes(compiler);
    if (stage == Stage::Domain && hullModes)
        ApplyHullModes(compiler, *hullModes);
    if (!ok)
        return;

    result->glsl = compiler.compile();
    result->ok = true;
}

} // namespace

void LogError(std::string* log, const std::string& text)
{
    *log += "ERROR: " + text + "\n";
}

void LogWarning(std::string* log, const std::string& text)
{
    *log += "WARNING: " + text + "\n";
}

GlslResult SpirvToGlsl(const std::vector<uint32_t>& spirv, Stage stage, const TessellationModes* hullModes)
{
    GlslResult result;
    try {
        Emit(spirv, stage, hullModes, &result);
    } catch (const std::exception& e) {
        // SPIRV-Cross reports bad SPIR-V and what GLSL cannot express by throwing.
        LogError(&result.log, std::string("SPIR-V to GLSL: ") + e.what());
        result.ok = false;
        result.glsl.clear();
    }
    return result;
}

} // namespace plat::shader
