// HLSL to SPIR-V through glslang's HLSL front end. The SPIR-V carries each
// interface variable's semantic string (SPV_GOOGLE_hlsl_functionality1), from
// which the GLSL step sets the locations, and register-based bindings in the
// ranges of SpirvRegisters.h.

#include "platform/shader/ShaderCompiler.h"
#include "platform/shader/SpirvRegisters.h"

// The installed glslang is built with its HLSL front end; its headers show
// the HLSL parts of the API only with this set.
#define ENABLE_HLSL 1
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <climits>
#include <mutex>

namespace plat::shader {

namespace {

EShLanguage LanguageOf(Stage stage)
{
    switch (stage) {
    case Stage::Vertex: return EShLangVertex;
    case Stage::Hull: return EShLangTessControl;
    case Stage::Domain: return EShLangTessEvaluation;
    case Stage::Pixel: return EShLangFragment;
    }
    return EShLangVertex;
}

// The folder part of a path as it was written, separator included ("" when
// the path has no folder).
std::string FolderOf(const char* path)
{
    const std::string p = path ? path : "";
    const size_t slash = p.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

// Resolves every #include relative to the folder of the file that includes
// it, whether written "name" or <name>. glslang asks includeSystem for both
// forms (after includeLocal, left empty, declines the quoted one), so the
// reader is asked once per directive.
class CIncluder : public glslang::TShader::Includer {
public:
    explicit CIncluder(const IncludeReader& reader) : m_reader(reader) {}

    IncludeResult* includeSystem(const char* headerName, const char* includerName, size_t) override
    {
        if (!m_reader)
            return nullptr;
        std::string path = FolderOf(includerName) + headerName;
        auto* text = new std::string;
        if (!m_reader(path, text)) {
            delete text;
            return nullptr;
        }
        return new IncludeResult(path, text->data(), text->size(), text);
    }

    void releaseInclude(IncludeResult* result) override
    {
        if (!result)
            return;
        delete static_cast<std::string*>(result->userData);
        delete result;
    }

private:
    const IncludeReader& m_reader;
};

void InitGlslangOnce()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] { glslang::InitializeProcess(); });
}

std::string Preamble(const Defines& defines)
{
    std::string text;
    for (const auto& [name, value] : defines)
        text += "#define " + name + " " + value + "\n";
    return text;
}

void AppendLog(std::string* log, const char* text)
{
    if (text && *text)
        *log += text;
}

} // namespace

CompileResult CompileHlsl(const char* source, size_t length, const char* sourceName, Stage stage,
                          const char* entryPoint, const Defines& defines, const IncludeReader& includeReader)
{
    CompileResult result;
    if (!source || !entryPoint || !*entryPoint || length > static_cast<size_t>(INT_MAX)) {
        result.log = "ERROR: no source or no entry point to compile\n";
        return result;
    }
    InitGlslangOnce();

    const EShLanguage language = LanguageOf(stage);
    const char* name = sourceName ? sourceName : "";
    const int sourceLength = static_cast<int>(length);
    const std::string preamble = Preamble(defines);

    glslang::TShader shader(language);
    shader.setStringsWithLengthsAndNames(&source, &sourceLength, &name, 1);
    shader.setPreamble(preamble.c_str());
    shader.setEntryPoint(entryPoint);
    shader.setSourceEntryPoint(entryPoint);
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setHlslIoMapping(true);
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    shader.setShiftBinding(glslang::EResUbo, SPIRV_CBUFFER_BINDING_BASE);
    shader.setShiftBinding(glslang::EResTexture, SPIRV_TEXTURE_BINDING_BASE);
    shader.setShiftBinding(glslang::EResSsbo, SPIRV_TEXTURE_BINDING_BASE);
    shader.setShiftBinding(glslang::EResSampler, SPIRV_SAMPLER_BINDING_BASE);
    shader.setShiftBinding(glslang::EResImage, SPIRV_UAV_BINDING_BASE);
    shader.setShiftBinding(glslang::EResUav, SPIRV_UAV_BINDING_BASE);

    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl);
    CIncluder includer(includeReader);
    const bool parsed = shader.parse(GetDefaultResources(), 100, false, messages, includer);
    AppendLog(&result.log, shader.getInfoLog());
    if (!parsed)
        return result;

    glslang::TProgram program;
    program.addShader(&shader);
    const bool linked = program.link(messages) && program.mapIO();
    AppendLog(&result.log, program.getInfoLog());
    if (!linked) {
        // glslang reports a missing entry point only as a warning.
        if (result.log.find("ERROR") == std::string::npos)
            result.log +=
                std::string("ERROR: ") + name + ": entry point '" + entryPoint + "' not found or not linkable\n";
        return result;
    }

    glslang::SpvOptions options;
    options.disableOptimizer = false;   // runs the legalization HLSL needs
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*program.getIntermediate(language), result.spirv, &logger, &options);
    result.log += logger.getAllMessages();
    result.ok = !result.spirv.empty();
    return result;
}

} // namespace plat::shader
