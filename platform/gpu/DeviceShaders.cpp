// Shaders (one separable GL program per stage, so the stages combine freely
// in the context's program pipeline) and input layouts (one vertex-array
// object per layout, attributes at their semantics' locations).
#include "platform/gpu/ContextState.h"
#include "platform/gpu/Device.h"

#include "platform/Log.h"
#include "platform/gpu/Semantics.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::gpu {

namespace {

// Turns GLSL source or a driver binary into single-stage programs, and vertex element lists into
// vertex-array objects. Both shader paths check their arguments, make a program, test its link
// status and end in FinishShader, which fills the sampler unit table from the caller's pairs or by
// reflection. GetShaderBinary yields what CreateShaderFromBinary takes back. Layouts are linked
// into the context state's list, through which a buffer's release finds their cached bindings. The
// Release functions clear the context's records before deleting the GL object.
constexpr GLenum SHADER_TYPES[STAGE_COUNT] = {GL_VERTEX_SHADER, GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                              GL_FRAGMENT_SHADER};
// Like SHADER_TYPES, indexed by the numeric value of Stage, so the enum must keep the order
// vertex, hull, domain, pixel.
constexpr const char* STAGE_NAMES[STAGE_COUNT] = {"vertex", "hull", "domain", "pixel"};

// Decides which uniforms ReflectSamplerUnits records. Buffer, rectangle and multisample samplers
// are not listed, so they are passed over like plain uniforms.
bool IsSamplerType(GLenum type)
{
    switch (type) {
    case GL_SAMPLER_1D: case GL_SAMPLER_2D: case GL_SAMPLER_3D: case GL_SAMPLER_CUBE:
    case GL_SAMPLER_1D_SHADOW: case GL_SAMPLER_2D_SHADOW: case GL_SAMPLER_1D_ARRAY: case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_1D_ARRAY_SHADOW: case GL_SAMPLER_2D_ARRAY_SHADOW: case GL_SAMPLER_CUBE_SHADOW:
    case GL_SAMPLER_CUBE_MAP_ARRAY: case GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW:
    case GL_INT_SAMPLER_1D: case GL_INT_SAMPLER_2D: case GL_INT_SAMPLER_3D: case GL_INT_SAMPLER_CUBE:
    case GL_INT_SAMPLER_1D_ARRAY: case GL_INT_SAMPLER_2D_ARRAY: case GL_INT_SAMPLER_CUBE_MAP_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_1D: case GL_UNSIGNED_INT_SAMPLER_2D: case GL_UNSIGNED_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_CUBE: case GL_UNSIGNED_INT_SAMPLER_1D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY: case GL_UNSIGNED_INT_SAMPLER_CUBE_MAP_ARRAY:
        return true;
    default:
        return false;
    }
}

// Without a table from the compiler, every sampler of the program reads the
// texture and sampler slots numbered like its unit.
bool ReflectSamplerUnits(Shader* s)
{
    // Only active uniforms are counted, so a sampler that the linker dropped takes no entry.
    GLint count = 0;
    gl::GetProgramInterfaceiv(s->program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        const GLenum props[3] = {GL_TYPE, GL_LOCATION, GL_ARRAY_SIZE};
        // The starting values describe a uniform that is skipped: if the query writes nothing,
        // type 0 is not a sampler and location -1 is refused.
        GLint values[3] = {0, -1, 1};
        gl::GetProgramResourceiv(s->program, GL_UNIFORM, static_cast<GLuint>(i), 3, props, 3, nullptr, values);
        if (!IsSamplerType(static_cast<GLenum>(values[0])) || values[1] < 0)
            continue;
        // Array elements have consecutive locations and a unit each. An array of 3 samplers with
        // binding 4 at location 7 is read at 7, 8 and 9 and adds {4,4,4}, {5,5,5} and {6,6,6}. A
        // sampler that is no array has size 1.
        for (GLint e = 0; e < values[2]; ++e) {
            GLint unit = -1;
            gl::GetUniformiv(s->program, values[1] + e, &unit);
            // Tested before the unit is narrowed to uint8_t and before the write into the
            // fixed-size table.
            if (unit < 0 || unit >= MAX_SHADER_RESOURCE_SLOTS || s->unitCount == MAX_SHADER_SAMPLERS) {
                PlatformLog("CreateShader: sampler unit %d is outside 0..%d or MAX_SHADER_SAMPLERS (%d) is reached",
                            unit, MAX_SHADER_RESOURCE_SLOTS - 1, MAX_SHADER_SAMPLERS);
                return false;
            }
            const uint8_t u = static_cast<uint8_t>(unit);
            s->units[s->unitCount++] = {u, u, u};
        }
    }
    return true;
}

} // namespace

namespace {

// Must pass before SHADER_TYPES is indexed with the stage. A count of 0 is valid with or without a
// table and leads to reflection; NO_SAMPLER_SLOT is the one sampler slot accepted beyond the
// normal range.
bool ValidShaderArguments(const char* what, int st, const SamplerUnit* units, int unitCount)
{
    if (st < 0 || st >= STAGE_COUNT || unitCount < 0 || unitCount > MAX_SHADER_SAMPLERS || (unitCount > 0 && !units)) {
        PlatformLog("%s: invalid arguments (stage %d, %d sampler units)", what, st, unitCount);
        return false;
    }
    for (int i = 0; i < unitCount; ++i)
        if (units[i].unit >= MAX_TEXTURE_UNITS || units[i].textureSlot >= MAX_SHADER_RESOURCE_SLOTS ||
            (units[i].samplerSlot >= MAX_SAMPLER_SLOTS && units[i].samplerSlot != NO_SAMPLER_SLOT)) {
            PlatformLog("%s: sampler unit %u (texture %u, sampler %u) is out of range", what, units[i].unit,
                        units[i].textureSlot, units[i].samplerSlot);
            return false;
        }
    return true;
}

// A linked program made into the shader: its sampler units from the table
// (or its own uniforms without one); null, released, when they do not fit.
Shader* FinishShader(Shader* s, const char* what, const SamplerUnit* units, int unitCount)
{
    // The count decides, not the pointer. A given table is taken whole, with no check against the
    // program's own uniforms.
    if (unitCount > 0) {
        for (int i = 0; i < unitCount; ++i)
            s->units[i] = units[i];
        s->unitCount = unitCount;
    } else if (!ReflectSamplerUnits(s)) {
        // On failure the shader is freed here together with its program, so callers just return
        // the result and must not touch s again.
        Release(s);
        return nullptr;
    }
    if (!TV_GL_CHECK(what)) {
        Release(s);
        return nullptr;
    }
    return s;
}

// The driver's program binary formats, asked once (one driver per process).
const std::vector<GLint>& ProgramBinaryFormats()
{
    // The first call needs a current GL context, because its answer is kept for the rest of the
    // process.
    static const std::vector<GLint> formats = [] {
        GLint count = 0;
        gl::GetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
        // A count outside 1..255 is treated as no formats at all, which makes GetShaderBinary
        // return false and CreateShaderFromBinary return null.
        std::vector<GLint> list(static_cast<size_t>(count > 0 && count < 256 ? count : 0));
        if (!list.empty())
            gl::GetIntegerv(GL_PROGRAM_BINARY_FORMATS, list.data());
        return list;
    }();
    return formats;
}

} // namespace

Shader* Device::CreateShader(Stage stage, const char* glslSource, const SamplerUnit* units, int unitCount)
{
    const int st = static_cast<int>(stage);
    if (!glslSource) {
        PlatformLog("CreateShader: invalid arguments (no source)");
        return nullptr;
    }
    if (!ValidShaderArguments("CreateShader", st, units, unitCount))
        return nullptr;

    Shader* s = new Shader;
    s->stage = stage;
    // Compiles, links and marks the program separable in one call. It may return 0, or a program
    // whose link status is false and whose log carries the compile errors; linked starts as
    // GL_FALSE to cover the first case.
    s->program = gl::CreateShaderProgramv(SHADER_TYPES[st], 1, &glslSource);
    GLint linked = GL_FALSE;
    if (s->program)
        gl::GetProgramiv(s->program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = "";
        if (s->program)
            gl::GetProgramInfoLog(s->program, sizeof(log), nullptr, log);
        PlatformLog("CreateShader: the %s shader does not compile: %s", STAGE_NAMES[st], log);
        TV_GL_CHECK("CreateShader");
        Release(s);
        return nullptr;
    }
    return FinishShader(s, "CreateShader", units, unitCount);
}

const char* Device::DriverName()
{
    // Built once, so the returned pointer stays valid for the process. Vendor V, renderer R and
    // version 4.5 give "V|R|4.5|"; a null part adds nothing but keeps its separator, so the parts
    // cannot shift.
    static const std::string name = [] {
        std::string text;
        for (GLenum what : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
            const GLubyte* part = gl::GetString(what);
            text += part ? reinterpret_cast<const char*>(part) : "";
            text += '|';
        }
        return text;
    }();
    return name.c_str();
}

bool Device::TakesProgramBinaryFormat(uint32_t format)
{
    for (GLint f : ProgramBinaryFormats())
        if (static_cast<uint32_t>(f) == format)
            return true;
    return false;
}

bool Device::GetShaderBinary(const Shader* shader, uint32_t* format, std::vector<uint8_t>* binary)
{
    // Cleared first, so each false return leaves the vector empty. *format is written on success
    // only.
    binary->clear();
    if (!shader || !shader->program || ProgramBinaryFormats().empty())
        return false;
    GLint length = 0;
    gl::GetProgramiv(shader->program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0)
        return false;
    binary->resize(static_cast<size_t>(length));
    GLsizei written = 0;
    GLenum binaryFormat = 0;
    gl::GetProgramBinary(shader->program, length, &written, &binaryFormat, binary->data());
    // Reading the error here also takes it off GL's queue, so a driver's refusal does not surface
    // in a later check.
    if (gl::GetError() != GL_NO_ERROR || written <= 0 || written > length) {
        binary->clear();
        return false;
    }
    // The driver may write less than it announced: 5000 bytes reported and 4800 written leave a
    // vector of 4800.
    binary->resize(static_cast<size_t>(written));
    *format = binaryFormat;
    return true;
}

Shader* Device::CreateShaderFromBinary(Stage stage, uint32_t format, const void* binary, size_t size,
                                       const SamplerUnit* units, int unitCount)
{
    const int st = static_cast<int>(stage);
    // GL takes the size as a signed 32-bit value, hence the upper limit. An unknown format is
    // turned away before GL sees it.
    if (!binary || size == 0 || size > static_cast<size_t>(INT32_MAX) ||
        !ValidShaderArguments("CreateShaderFromBinary", st, units, unitCount) || !TakesProgramBinaryFormat(format))
        return nullptr;
    Shader* s = new Shader;
    s->stage = stage;
    s->program = gl::CreateProgram();
    GLint linked = GL_FALSE;
    if (s->program) {
        // The separable flag takes effect at the next link or binary load, so it has to be set
        // before ProgramBinary. A program pipeline accepts only separable programs.
        gl::ProgramParameteri(s->program, GL_PROGRAM_SEPARABLE, GL_TRUE);
        gl::ProgramBinary(s->program, format, binary, static_cast<GLsizei>(size));
        gl::GetProgramiv(s->program, GL_LINK_STATUS, &linked);
    }
    // A refused binary is no fault of the game: GL's error for it is taken
    // here so that no later check reports it.
    for (int i = 0; i < 8 && gl::GetError() != GL_NO_ERROR; ++i) {
    }
    // Link status alone decides. The error loop above is limited to 8 reads, so a context that
    // keeps reporting errors cannot hold it forever.
    if (!linked) {
        Release(s);
        return nullptr;
    }
    return FinishShader(s, "CreateShaderFromBinary", units, unitCount);
}

void Release(Shader* shader)
{
    if (!shader)
        return;
    if (g_pContextState) {
        // The context lets go of the shader while the object and its program name still exist. GL
        // may hand the name out again after deletion, so the shadow state must forget it too.
        UnbindShader(*g_pContextState, shader);
        GlForgetProgram(g_pContextState->gl, shader->program);
    }
    if (shader->program && gl::FunctionsLoaded())
        gl::DeleteProgram(shader->program);
    delete shader;
}

Stage ShaderStage(const Shader* shader)
{
    return shader->stage;
}

// Works in two passes. The first validates each element before anything is created, so its early
// returns have nothing to free; the second builds the vertex-array object from elements known to
// be good.
InputLayout* Device::CreateInputLayout(const InputElement* elements, int count)
{
    if (!elements || count <= 0 || count > MAX_INPUT_ELEMENTS) {
        PlatformLog("CreateInputLayout: %d elements (1..MAX_INPUT_ELEMENTS = %d)", count, MAX_INPUT_ELEMENTS);
        return nullptr;
    }
    // Every slot has one rate; D3D-style per-element rates must agree.
    uint32_t slotRate[MAX_VERTEX_BUFFER_SLOTS] = {};   // 0 unused, 1 per vertex, 2+n per instance every n
    // One bit per input location: elements at 0 and 3 give binary 1001, and another element at 3
    // is refused as a duplicate.
    uint32_t usedLocations = 0;
    for (int i = 0; i < count; ++i) {
        const InputElement& e = elements[i];
        const int location = SemanticLocation(e.semantic, e.semanticIndex);
        const strFormatInfo& f = FormatInfo(e.format);
        const char* name = e.semantic ? e.semantic : "(null)";
        if (location < 0 || (usedLocations & (1u << location))) {
            PlatformLog("CreateInputLayout: semantic %s%u %s", name, e.semanticIndex,
                        location < 0 ? "has no input location" : "appears twice");
            return nullptr;
        }
        // Without a device the driver's limit is unknown, and MAX_INPUT_ELEMENTS is used instead.
        const int maxLocations = g_pContextState ? g_pContextState->maxVertexAttribs : MAX_INPUT_ELEMENTS;
        if (location >= maxLocations) {
            PlatformLog("CreateInputLayout: semantic %s%u has location %d; the driver reads vertex inputs 0..%d only",
                        name, e.semanticIndex, location, maxLocations - 1);
            return nullptr;
        }
        if (!f.attribType || e.slot >= MAX_VERTEX_BUFFER_SLOTS) {
            PlatformLog("CreateInputLayout: %s%u has format %s in slot %u, not a vertex attribute", name,
                        e.semanticIndex, FormatName(e.format), e.slot);
            return nullptr;
        }
        // A step rate of 0 counts as 1, so per-instance rates start at 3: steps 0 and 1 give 3,
        // step 4 gives 6. That keeps them distinct from 0 (unused) and 1 (per vertex).
        const uint32_t rate = e.rate == InputRate::PerVertex ? 1u : 2u + (e.stepRate ? e.stepRate : 1u);
        // This also refuses two per-instance elements of one slot with different steps, such as 3
        // against 6, since GL keeps one divisor per binding.
        if (slotRate[e.slot] && slotRate[e.slot] != rate) {
            PlatformLog("CreateInputLayout: slot %u mixes per-vertex and per-instance data", e.slot);
            return nullptr;
        }
        slotRate[e.slot] = rate;
        usedLocations |= 1u << location;
    }

    InputLayout* l = new InputLayout;
    gl::CreateVertexArrays(1, &l->vertexArray);
    const GLuint vao = l->vertexArray;
    for (int i = 0; i < count; ++i) {
        const InputElement& e = elements[i];
        const GLuint location = static_cast<GLuint>(SemanticLocation(e.semantic, e.semanticIndex));
        const strFormatInfo& f = FormatInfo(e.format);
        gl::EnableVertexArrayAttrib(vao, location);
        if (f.integer)
            gl::VertexArrayAttribIFormat(vao, location, f.components, f.attribType, e.offset);
        else
            gl::VertexArrayAttribFormat(vao, location, f.components, f.attribType, f.normalized, e.offset);
        // The attribute refers to a slot number, not to a buffer, so buffers can be changed
        // without rebuilding the layout.
        gl::VertexArrayAttribBinding(vao, location, e.slot);
    }
    for (uint32_t slot = 0; slot < MAX_VERTEX_BUFFER_SLOTS; ++slot) {
        if (!slotRate[slot])
            continue;
        // Slots 0 and 2 in use give a mask of 5.
        l->slotMask |= 1u << slot;
        // Undoes the encoding: 1 becomes divisor 0, advancing per vertex, and 6 becomes 4,
        // advancing every 4 instances.
        gl::VertexArrayBindingDivisor(vao, slot, slotRate[slot] == 1 ? 0 : slotRate[slot] - 2);
    }
    if (!TV_GL_CHECK("CreateInputLayout")) {
        PlatformLog("CreateInputLayout: the driver refused the layout");
        gl::DeleteVertexArrays(1, &l->vertexArray);
        delete l;
        return nullptr;
    }
    if (g_pContextState) {
        // Inserted at the head of a doubly linked list, which gives Release constant-time removal.
        // A layout made without a device is not listed.
        l->next = g_pContextState->layouts;
        if (l->next)
            l->next->prev = l;
        g_pContextState->layouts = l;
    }
    return l;
}

void Release(InputLayout* layout)
{
    if (!layout)
        return;
    if (g_pContextState) {
        UnbindLayout(*g_pContextState, layout);
        GlForgetVertexArray(g_pContextState->gl, layout->vertexArray);
        // A null prev means either the head of the list or a layout that ReleaseDevice has
        // detached; comparing with the head tells them apart, so a detached layout leaves the list
        // alone.
        if (layout->prev)
            layout->prev->next = layout->next;
        else if (g_pContextState->layouts == layout)
            g_pContextState->layouts = layout->next;
        if (layout->next)
            layout->next->prev = layout->prev;
    }
    if (gl::FunctionsLoaded())
        gl::DeleteVertexArrays(1, &layout->vertexArray);
    delete layout;
}

} // namespace plat::gpu
