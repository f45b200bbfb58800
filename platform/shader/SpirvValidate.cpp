// SPIR-V checked by SPIRV-Tools' validator before anything reads it further
// (SPIRV-Cross trusts its input: a damaged module can crash it).

#include "platform/shader/ShaderCompiler.h"

#include <spirv-tools/libspirv.hpp>

namespace plat::shader {

bool ValidateSpirv(const uint32_t* words, size_t count, std::string* why)
{
    if (!words || count == 0) {
        if (why)
            *why = "no code";
        return false;
    }
    // The environment CompileHlsl targets.
    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_0);
    std::string first;
    tools.SetMessageConsumer([&first](spv_message_level_t level, const char*, const spv_position_t& position,
                                      const char* message) {
        if (first.empty() && level <= SPV_MSG_ERROR)
            first = "word " + std::to_string(position.index) + ": " + (message ? message : "");
    });
    const bool valid = tools.Validate(words, count);
    if (why)
        *why = valid ? std::string() : (first.empty() ? std::string("not valid SPIR-V") : first);
    return valid;
}

} // namespace plat::shader
