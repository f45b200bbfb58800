// Skinned meshes (people, animals, animated machine parts): each vertex is
// moved by up to four of the instance's 128 bone matrices, which already hold
// the object's placement, so the skinned position is in world space.
// Vertices are 88 bytes: position, four bone indices, four weights, normal,
// tangent, binormal, texture coordinates.
#define SKIN_BONES_IN_B3
#include "common.hlsli"

// The instance's bone matrices (vertex stage), each transposed on upload.
cbuffer CBBones : register(b3)
{
    float4x4 mBones[128];
};

// The object's view x projection of the sky-light shadow map (vertex stage,
// shadow pass).
cbuffer CBShadowMatrix : register(b0)
{
    float4x4 mShadowViewProj;
};

Texture2D tDiffuse : register(t0);
Texture2D tNormal : register(t1);

struct SkinVSIn
{
    float3 pos : POSITION;
    uint4 bones : BLENDINDICES;
    float4 weights : BLENDWEIGHT;
    float3 normal : NORMAL;
    float3 tangent : TANGENT;
    float3 binormal : BINORMAL;
    float2 uv : TEXCOORD0;
};

struct SkinPSIn
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float3 worldPos : TEXCOORD1;
    float3 normal : TEXCOORD2;
    float3 tangent : TEXCOORD3;
    float3 binormal : TEXCOORD4;
};

struct ShadowPSIn
{
    float4 pos : SV_Position;
    float2 depth : TEXCOORD0;
};

float4x4 SkinMatrix(SkinVSIn i)
{
    return mBones[i.bones.x % 128] * i.weights.x + mBones[i.bones.y % 128] * i.weights.y +
           mBones[i.bones.z % 128] * i.weights.z + mBones[i.bones.w % 128] * i.weights.w;
}

SkinPSIn VS(SkinVSIn i)
{
    float4x4 skin = SkinMatrix(i);
    SkinPSIn o;
    float4 worldPos = mul(float4(i.pos, 1.0), skin);
    o.pos = mul(worldPos, mViewProj);
    o.worldPos = worldPos.xyz;
    o.normal = normalize(mul(i.normal, (float3x3)skin));
    o.tangent = normalize(mul(i.tangent, (float3x3)skin));
    o.binormal = normalize(mul(i.binormal, (float3x3)skin));
    o.uv = i.uv;
    return o;
}

float4 PS(SkinPSIn i) : SV_Target
{
    float4 colour = tDiffuse.Sample(sAnisotropic, i.uv);
    float3 t = tNormal.Sample(sAnisotropic, i.uv).xyz * 2.0 - 1.0;
    t.xy *= fNormalDensity;
    float3 n = normalize(i.tangent * t.x + i.binormal * t.y + normalize(i.normal) * max(t.z, 0.001));
    float3 lit = colour.rgb * SunLight(n) + SunSpecular(n, i.worldPos) * colour.a;
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}

// Mirrors: picture and sun only.
float4 PSMirror(SkinPSIn i) : SV_Target
{
    float4 colour = tDiffuse.Sample(sLinear, i.uv);
    float3 lit = colour.rgb * SunLight(normalize(i.normal));
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}

ShadowPSIn VSShadow(SkinVSIn i)
{
    ShadowPSIn o;
    float4 worldPos = mul(float4(i.pos, 1.0), SkinMatrix(i));
    o.pos = mul(worldPos, mShadowViewProj);
    o.depth = o.pos.zw;
    return o;
}

// The depth of the caster in the light's view.
float4 PSShadow(ShadowPSIn i) : SV_Target
{
    float z = i.depth.x / max(i.depth.y, 0.0001);
    return float4(z, z, z, 1.0);
}
