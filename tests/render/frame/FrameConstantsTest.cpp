// The shared constant buffers as the shaders see them: "shaders\common.hlsli"
// compiled and reflected, every member's offset and size compared with the
// C++ structs the renderer uploads.
#include "render/frame/FrameConstants.h"

#include "core/objects/Object.h"
#include "platform/os/Os.h"
#include "platform/shader/ShaderCompiler.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace {

using plat::shader::CBufferInfo;
using plat::shader::Stage;

// Reads one member of each shared buffer, so none is left out of the code.
const char* const PROBE_HLSL = R"(
#include "common.hlsli"
float4 PS() : SV_Target
{
    return mViewProj[0] + float4(vSkyLightDir, fSpecular) + float4(fWindMain0, 0, 0, 0) + mWorld[1];
}
)";

// One expected row of a shader buffer: the buffer and member names as HLSL spells them, with the
// byte offset and size the C++ struct gives that member.
struct strMember {
    const char* cbuffer;
    const char* name;
    size_t offset;
    size_t size;
};

// Takes the HLSL and the C++ name separately because they can differ: fPad0 is a field of two C++
// structs, while members of HLSL cbuffers share one global scope and need distinct names
// (fScenePad0, fTexturePad0). Offset and size come from the struct itself, so moving a field
// changes the expectation with it.
#define MEMBER(cb, st, hlsl, cpp) {cb, hlsl, offsetof(st, cpp), sizeof(st::cpp)}

// Rows are matched by buffer and member name, so their order is free. The C++ field fPad5 spans
// three shader scalars, which is why fScenePad5 to fScenePad7 are written by hand at 0, 4 and 8
// bytes from its start, 4 bytes each. A member added to a shader buffer needs a row here, or the
// count check in the test fails.
const strMember MEMBERS[] = {
    MEMBER("CBMatrices", CBMatrices, "mViewProj", mViewProj),
    MEMBER("CBMatrices", CBMatrices, "mShadowNearProj", mShadowNearProj),
    MEMBER("CBMatrices", CBMatrices, "mShadowFarProj", mShadowFarProj),
    MEMBER("CBSceneParams", CBSceneParams, "vSkyLightDir", vSkyLightDir),
    MEMBER("CBSceneParams", CBSceneParams, "fScenePad0", fPad0),
    MEMBER("CBSceneParams", CBSceneParams, "vSkyLightColour", vSkyLightColour),
    MEMBER("CBSceneParams", CBSceneParams, "fScenePad1", fPad1),
    MEMBER("CBSceneParams", CBSceneParams, "vAmbientColour", vAmbientColour),
    MEMBER("CBSceneParams", CBSceneParams, "fScenePad2", fPad2),
    MEMBER("CBSceneParams", CBSceneParams, "vFogColour", vFogColour),
    MEMBER("CBSceneParams", CBSceneParams, "fScenePad3", fPad3),
    MEMBER("CBSceneParams", CBSceneParams, "vCameraPos", vCameraPos),
    MEMBER("CBSceneParams", CBSceneParams, "fScenePad4", fPad4),
    MEMBER("CBSceneParams", CBSceneParams, "fFogNear", fFogNear),
    MEMBER("CBSceneParams", CBSceneParams, "fFogInvRange", fFogInvRange),
    MEMBER("CBSceneParams", CBSceneParams, "fFogMax", fFogMax),
    MEMBER("CBSceneParams", CBSceneParams, "fFogCone", fFogCone),
    MEMBER("CBSceneParams", CBSceneParams, "fTreeNormalAdjustment", fTreeNormalAdjustment),
    MEMBER("CBSceneParams", CBSceneParams, "fExposure", fExposure),
    MEMBER("CBSceneParams", CBSceneParams, "fBloomPower", fBloomPower),
    MEMBER("CBSceneParams", CBSceneParams, "fBloomCone", fBloomCone),
    MEMBER("CBSceneParams", CBSceneParams, "fShadowMapSize", fShadowMapSize),
    {"CBSceneParams", "fScenePad5", offsetof(CBSceneParams, fPad5) + 0, 4},
    {"CBSceneParams", "fScenePad6", offsetof(CBSceneParams, fPad5) + 4, 4},
    {"CBSceneParams", "fScenePad7", offsetof(CBSceneParams, fPad5) + 8, 4},
    MEMBER("CBTextureParams", CBTextureParams, "fSpecular", fSpecular),
    MEMBER("CBTextureParams", CBTextureParams, "fSpecularPower", fSpecularPower),
    MEMBER("CBTextureParams", CBTextureParams, "fDetailDensity", fDetailDensity),
    MEMBER("CBTextureParams", CBTextureParams, "fTexturePad0", fPad0),
    MEMBER("CBTextureParams", CBTextureParams, "iHasEnvironment", iHasEnvironment),
    MEMBER("CBTextureParams", CBTextureParams, "iHasDetail", iHasDetail),
    MEMBER("CBTextureParams", CBTextureParams, "iDetailAsNormal", iDetailAsNormal),
    MEMBER("CBTextureParams", CBTextureParams, "fNormalDensity", fNormalDensity),
    MEMBER("CBMovementParams", CBMovementParams, "fWindMain0", fWindMain0),
    MEMBER("CBMovementParams", CBMovementParams, "fWindSecond0", fWindSecond0),
    MEMBER("CBMovementParams", CBMovementParams, "fWindMain1", fWindMain1),
    MEMBER("CBMovementParams", CBMovementParams, "fWindSecond1", fWindSecond1),
    MEMBER("CBWorld", strCBWorld, "mWorld", mWorldT),
};

#undef MEMBER

// The keys double as the list of buffers the reflection has to return, so a new shared buffer
// needs an entry here and in BUFFER_REGISTERS.
const std::map<std::string, size_t> BUFFER_SIZES = {
    {"CBMatrices", sizeof(CBMatrices)},           {"CBSceneParams", sizeof(CBSceneParams)},
    {"CBTextureParams", sizeof(CBTextureParams)}, {"CBMovementParams", sizeof(CBMovementParams)},
    {"CBWorld", sizeof(strCBWorld)},
};

// Needs the same keys as BUFFER_SIZES: the test checks a name against that map only, and at()
// throws here if the name is missing.
const std::map<std::string, uint32_t> BUFFER_REGISTERS = {
    {"CBMatrices", 0}, {"CBSceneParams", 1}, {"CBTextureParams", 2}, {"CBMovementParams", 3}, {"CBWorld", 4},
};

// Compiles the probe to SPIR-V, translates that to GLSL and returns the buffers reflected in the
// second step. The checks inside are EXPECT because gtest's ASSERT macros need a function
// returning void, so after a failed step the function still runs on and returns what it has.
std::vector<CBufferInfo> ReflectCommonBuffers()
{
    const plat::shader::IncludeReader reader = [](const std::string& path, std::string* text) {
        *text = testsupport::ReadWholeFile(plat::NativePath(path.c_str()));
        // An empty text counts as a failed read.
        return !text->empty();
    };
    const std::string source = PROBE_HLSL;
    // The source is passed from memory; the path only names it, in the same directory as
    // common.hlsli.
    const plat::shader::CompileResult spirv = plat::shader::CompileHlsl(
        source.data(), source.size(), "shaders\\probe.hlsl", Stage::Pixel, "PS", {}, reader);
    EXPECT_TRUE(spirv.ok) << spirv.log;
    const plat::shader::GlslResult glsl = plat::shader::SpirvToGlsl(spirv.spirv, Stage::Pixel);
    EXPECT_TRUE(glsl.ok) << glsl.log;
    return glsl.reflection.cbuffers;
}

TEST(FrameConstants, ShaderBufferLayoutsMatchTheCppStructs)
{
    const std::vector<CBufferInfo> buffers = ReflectCommonBuffers();
    // Fatal, because the loop visits just the buffers that were returned and would pass without a
    // single check on an empty list.
    ASSERT_EQ(buffers.size(), BUFFER_SIZES.size());
    for (const CBufferInfo& cb : buffers) {
        SCOPED_TRACE(cb.name);
        // Guards the at() lookups below, which throw on an unknown name.
        ASSERT_TRUE(BUFFER_SIZES.count(cb.name));
        EXPECT_EQ(cb.size, BUFFER_SIZES.at(cb.name));
        EXPECT_EQ(cb.reg, BUFFER_REGISTERS.at(cb.name));

        // The count catches what the search by name can't: CBTextureParams has 8 rows, and a ninth
        // shader member would leave all 8 found yet fail here.
        size_t expected = 0;
        for (const strMember& m : MEMBERS)
            if (cb.name == m.cbuffer)
                ++expected;
        EXPECT_EQ(cb.members.size(), expected) << "a member without a C++ counterpart, or the reverse";
        for (const strMember& m : MEMBERS) {
            if (cb.name != m.cbuffer)
                continue;
            // Without this flag a renamed shader member would skip both comparisons unnoticed.
            bool found = false;
            for (const plat::shader::CBufferMember& member : cb.members)
                if (member.name == m.name) {
                    found = true;
                    EXPECT_EQ(member.offset, m.offset) << m.name;
                    EXPECT_EQ(member.size, m.size) << m.name;
                }
            EXPECT_TRUE(found) << m.name;
        }
    }
}

} // namespace
