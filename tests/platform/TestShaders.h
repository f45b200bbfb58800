// HLSL sources shared by the shader compiler tests, and a helper that runs
// both compiler steps on one stage.
#pragma once

#include "platform/shader/ShaderCompiler.h"

#include <gtest/gtest.h>

#include <string>

namespace tvtest {

// Vertex and pixel stage whose inputs and outputs are declared out of the
// semantic table's order (and in a different order in each stage).
inline const char* const VERTEX_PIXEL_HLSL = R"(
cbuffer CBFrame : register(b0) { float4x4 mViewProj; };
cbuffer CBObject : register(b2) { float4 vTint; };
struct VSIn {
    float2 uv : TEXCOORD0;
    float3 normal : NORMAL;
    float4 color : COLOR1;
    float2 extra[2] : TEXCOORD2;
    float3 pos : POSITION;
};
struct VSOut {
    float4 pos : SV_Position;
    float3 normal : TEXCOORD5;
    float4 color : COLOR1;
    float2 uv : TEXCOORD0;
};
VSOut VS(VSIn i)
{
    VSOut o;
    o.pos = mul(float4(i.pos, 1), mViewProj);
    o.normal = i.normal;
    o.color = i.color * vTint;
    o.uv = i.uv + i.extra[0] + i.extra[1];
    return o;
}
struct PSIn {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float4 color : COLOR1;
    float3 normal : TEXCOORD5;
};
float4 PS(PSIn i) : SV_Target1
{
    return i.color * vTint + float4(i.normal, 0) + i.uv.xyxy + mViewProj[0];
}
)";

// Vertex, hull, domain and pixel stages of a tessellated triangle; the hull
// shader's partitioning and output topology are left to the macros
// PARTITIONING and TOPOLOGY (TESSELLATION_DEFINES by default).
inline const char* const TESSELLATION_HLSL = R"(
cbuffer CBFrame : register(b0) { float4x4 mViewProj; };
cbuffer CBTess : register(b1) { float3 vOffset; float fTessFactor; };
Texture2D tDiffuse : register(t3);
SamplerState sLinear : register(s1);
struct CP { float3 pos : POSITION; float2 uv : TEXCOORD0; };
CP VS(CP i) { return i; }
struct PC {
    float edge[3] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
    float3 centre : TEXCOORD4;
};
PC PatchConst(InputPatch<CP, 3> ip)
{
    PC pc;
    pc.edge[0] = pc.edge[1] = pc.edge[2] = fTessFactor;
    pc.inside = fTessFactor;
    pc.centre = (ip[0].pos + ip[1].pos + ip[2].pos) / 3;
    return pc;
}
[domain("tri")]
[partitioning(PARTITIONING)]
[outputtopology(TOPOLOGY)]
[outputcontrolpoints(3)]
[patchconstantfunc("PatchConst")]
CP HS(InputPatch<CP, 3> ip, uint id : SV_OutputControlPointID) { return ip[id]; }
struct DSOut { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
[domain("tri")]
DSOut DS(PC pc, float3 bary : SV_DomainLocation, const OutputPatch<CP, 3> p)
{
    DSOut o;
    float3 pos = p[0].pos * bary.x + p[1].pos * bary.y + p[2].pos * bary.z;
    o.pos = mul(float4(pos + (pc.centre - pos) * 0.1 + vOffset, 1), mViewProj);
    o.uv = p[0].uv * bary.x + p[1].uv * bary.y + p[2].uv * bary.z;
    return o;
}
float4 PS(DSOut i) : SV_Target { return tDiffuse.Sample(sLinear, i.uv); }
)";

inline const plat::shader::Defines TESSELLATION_DEFINES = {{"PARTITIONING", "\"fractional_odd\""},
                                                           {"TOPOLOGY", "\"triangle_cw\""}};

// Both steps for one stage; failures are reported as test failures.
inline plat::shader::GlslResult BuildStage(const std::string& source, plat::shader::Stage stage, const char* entry,
                                           const plat::shader::TessellationModes* hull = nullptr,
                                           const plat::shader::Defines& defines = TESSELLATION_DEFINES)
{
    const plat::shader::CompileResult spirv =
        plat::shader::CompileHlsl(source.data(), source.size(), "shaders\\test.hlsl", stage, entry, defines);
    EXPECT_TRUE(spirv.ok) << entry << ": " << spirv.log;
    plat::shader::GlslResult glsl = plat::shader::SpirvToGlsl(spirv.spirv, stage, hull);
    EXPECT_TRUE(glsl.ok) << entry << ": " << glsl.log;
    return glsl;
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace tvtest
