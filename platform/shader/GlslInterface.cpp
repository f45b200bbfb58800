// Locations of a stage's inputs and outputs. glslang numbers them in
// declaration order, so a vertex layout or the next stage would see another
// order than the one its semantics give; here every user input and output
// takes its location from the one semantic table (gpu/Semantics.h) through
// the semantic string the SPIR-V carries. Pixel outputs SV_Target n take
// location n. Built-ins (SV_Position and the like) have no location.

#include "platform/gpu/Semantics.h"
#include "platform/shader/GlslEmitterInternal.h"

#include <algorithm>

namespace plat::shader {

namespace {

struct strSemantic {
    std::string name;   // upper case, as glslang stores it
    uint32_t index;
};

// "TEXCOORD12" -> ("TEXCOORD", 12); no trailing digits: index 0.
strSemantic SplitSemantic(const std::string& text)
{
    size_t digits = text.size();
    while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9')
        --digits;
    // No name, no index, or an index no table has.
    if (digits == 0 || digits == text.size() || text.size() - digits > 6)
        return {text, 0};
    return {text.substr(0, digits), static_cast<uint32_t>(std::stoul(text.substr(digits)))};
}

// The element number of a variable glslang split out of an array ("o.uv[2]"),
// or -1.
int FlattenedElement(const std::string& name)
{
    if (name.size() < 3 || name.back() != ']')
        return -1;
    const size_t open = name.rfind('[');
    if (open == std::string::npos || open + 2 > name.size() - 1)
        return -1;
    int element = 0;
    for (size_t i = open + 1; i + 1 < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || element > 1000)
            return -1;
        element = element * 10 + (name[i] - '0');
    }
    return element;
}

// Locations a variable takes: one per matrix column and array element; the
// outer array of per-vertex tessellation inputs and outputs takes none.
uint32_t LocationCount(const CGlslEmitter& compiler, const spirv_cross::SPIRType& type, bool perVertexArray)
{
    uint32_t count = 0;
    if (type.basetype == spirv_cross::SPIRType::Struct) {
        for (uint32_t member : type.member_types)
            count += LocationCount(compiler, compiler.get_type(member), false);
    } else {
        count = type.columns * ((type.width == 64 && type.vecsize > 2) ? 2 : 1);
    }
    for (size_t i = 0; i < type.array.size(); ++i) {
        const bool outermost = i + 1 == type.array.size();
        if (!(outermost && perVertexArray) && type.array_size_literal[i])
            count *= std::max(type.array[i], 1u);
    }
    return count;
}

struct strIoVariable {
    uint32_t id;
    std::string name;
    strSemantic semantic;
    uint32_t count;
};

// The stage's user inputs or outputs with their semantics.
std::vector<strIoVariable> ReadInterface(const CGlslEmitter& compiler,
                                        const spirv_cross::SmallVector<spirv_cross::Resource>& resources,
                                        bool arrayedInterface)
{
    std::vector<strIoVariable> vars;
    for (const spirv_cross::Resource& r : resources) {
        const std::string& text = compiler.get_decoration_string(r.id, spv::DecorationHlslSemanticGOOGLE);
        const bool perVertex = arrayedInterface && !compiler.has_decoration(r.id, spv::DecorationPatch);
        strIoVariable v = {r.id, compiler.get_name(r.id), SplitSemantic(text),
                           LocationCount(compiler, compiler.get_type(r.type_id), perVertex)};
        // glslang (12) gives every element of an array it splits up the
        // array's own semantic ("uv[2] : TEXCOORD1": "uv[0]" and "uv[1]" both
        // TEXCOORD1); HLSL numbers the elements on from it (TEXCOORD1, 2).
        const int element = FlattenedElement(v.name);
        if (element > 0)
            v.semantic.index += static_cast<uint32_t>(element);
        vars.push_back(std::move(v));
    }
    return vars;
}

std::string Describe(const strIoVariable& v, const char* direction)
{
    return std::string(direction) + " '" + v.name + "' (" + v.semantic.name + std::to_string(v.semantic.index) + ")";
}

// The table's location for a variable, checking that a variable taking
// several locations takes consecutive ones (a matrix: "mTransform" 0-3).
int TableLocation(const strIoVariable& v)
{
    const int first = gpu::SemanticLocation(v.semantic.name.c_str(), v.semantic.index);
    for (uint32_t k = 1; first >= 0 && k < v.count; ++k)
        if (gpu::SemanticLocation(v.semantic.name.c_str(), v.semantic.index + k) != first + static_cast<int>(k))
            return -1;
    return first;
}

bool AssignDirection(CGlslEmitter& compiler, const std::vector<strIoVariable>& vars, bool pixelOutputs,
                     const char* direction, std::string* log)
{
    bool ok = true;
    for (const strIoVariable& v : vars) {
        int location = -1;
        if (v.semantic.name.empty()) {
            LogError(log, std::string(direction) + " '" + v.name + "' has no semantic");
            ok = false;
            continue;
        }
        if (pixelOutputs) {
            if (v.semantic.name == "SV_TARGET")
                location = static_cast<int>(v.semantic.index);
        } else {
            location = TableLocation(v);
        }
        if (location < 0) {
            LogError(log, Describe(v, direction) +
                              (pixelOutputs ? ": a pixel shader writes only SV_Target n"
                                            : ": the semantic has no location in the semantic table"));
            ok = false;
            continue;
        }
        compiler.set_decoration(v.id, spv::DecorationLocation, static_cast<uint32_t>(location));
    }
    return ok;
}

} // namespace

bool AssignLocations(CGlslEmitter& compiler, Stage stage, ShaderReflection* reflection, std::string* log)
{
    const spirv_cross::ShaderResources resources = compiler.get_shader_resources();
    const bool arrayedInputs = stage == Stage::Hull || stage == Stage::Domain;
    const bool arrayedOutputs = stage == Stage::Hull;
    const std::vector<strIoVariable> inputs = ReadInterface(compiler, resources.stage_inputs, arrayedInputs);
    const std::vector<strIoVariable> outputs = ReadInterface(compiler, resources.stage_outputs, arrayedOutputs);

    bool ok = AssignDirection(compiler, inputs, false, "input", log);
    ok = AssignDirection(compiler, outputs, stage == Stage::Pixel, "output", log) && ok;

    if (stage == Stage::Vertex && ok) {
        for (const strIoVariable& v : inputs) {
            const uint32_t location = compiler.get_decoration(v.id, spv::DecorationLocation);
            reflection->vertexInputs.push_back({v.semantic.name, v.semantic.index, static_cast<int>(location)});
        }
        std::sort(reflection->vertexInputs.begin(), reflection->vertexInputs.end(),
                  [](const VertexInput& a, const VertexInput& b) { return a.location < b.location; });
    }
    return ok;
}

} // namespace plat::shader
