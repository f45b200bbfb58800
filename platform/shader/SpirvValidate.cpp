// SPIR-V checked by SPIRV-Tools' validator, and the member indices it leaves
// unchecked, before anything reads it further (SPIRV-Cross trusts its input:
// a damaged module can crash it).

#include "platform/shader/ShaderCompiler.h"

#include <spirv-tools/libspirv.hpp>

#include <unordered_map>

namespace plat::shader {

namespace {

constexpr size_t HEADER_WORDS = 5;
constexpr uint32_t OP_MEMBER_NAME = 6;
constexpr uint32_t OP_TYPE_STRUCT = 30;
constexpr uint32_t OP_MEMBER_DECORATE = 72;
constexpr uint32_t OP_MEMBER_DECORATE_STRING = 5633;

// The validator leaves some member indices unchecked (OpMemberDecorateString's
// among them), and SPIRV-Cross sizes its member tables by them: a member index
// of 2^31 ends the process. Every member name and decoration must name a
// member of a structure type.
bool MembersInRange(const uint32_t* words, size_t count, std::string* why)
{
    std::unordered_map<uint32_t, uint32_t> members;   // structure id -> member count
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t at = HEADER_WORDS; at < count;) {
            const uint32_t length = words[at] >> 16;
            const uint32_t opcode = words[at] & 0xFFFF;
            if (length == 0 || length > count - at) {
                *why = "word " + std::to_string(at) + ": instruction runs past the end";
                return false;
            }
            if (pass == 0 && opcode == OP_TYPE_STRUCT && length >= 2) {
                members[words[at + 1]] = length - 2;
            } else if (pass == 1 &&
                       (opcode == OP_MEMBER_NAME || opcode == OP_MEMBER_DECORATE || opcode == OP_MEMBER_DECORATE_STRING)) {
                const auto found = length >= 3 ? members.find(words[at + 1]) : members.end();
                if (found == members.end() || words[at + 2] >= found->second) {
                    *why = "word " + std::to_string(at) + ": member index out of its structure";
                    return false;
                }
            }
            at += length;
        }
    }
    return true;
}

} // namespace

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
    const bool valid = tools.Validate(words, count) && MembersInRange(words, count, &first);
    if (why)
        *why = valid ? std::string() : (first.empty() ? std::string("not valid SPIR-V") : first);
    return valid;
}

} // namespace plat::shader
