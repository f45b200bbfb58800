// Depth of the sky-light shadow maps: objects, the terrain and the
// alpha-tested leaves of trees and bushes, drawn from the sun with no colour
// target bound.
//
// Bindings:
//   b0 the draw's shadow projection (vertex): 64 bytes, the transposed
//      world x view x projection of the map for an object, view x projection
//      for the terrain, whose vertices are already in world space;
//   b2 CBMovementParams (vertex, tree pass): the wind, bound only at the
//      highest shadow quality (an unbound buffer reads zero: no sway);
//   t0 the leaves' picture, s0 linear (tree pass).

#include "common.hlsli"

cbuffer CBShadowProjection : register(b0)
{
    float4x4 mShadowWorldViewProj;
};

cbuffer CBShadowWind : register(b2)
{
    float4 vShadowWind;   // the four wind values of CBMovementParams
};

Texture2D tLeaves : register(t0);

static const float LEAF_ALPHA_CUT = 0.5;

struct ShadowPixel
{
    float4 pos : SV_Position;
};

struct ObjectVertex
{
    float3 pos : POSITION;
};

struct TerrainVertex
{
    float3 pos : POSITION;
};

struct TreeVertex
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct TreePixel
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

ShadowPixel ShadowMapVS(ObjectVertex i)
{
    ShadowPixel o;
    o.pos = mul(float4(i.pos, 1.0), mShadowWorldViewProj);
    return o;
}

ShadowPixel ShadowMapTerrainVS(TerrainVertex i)
{
    ShadowPixel o;
    o.pos = mul(float4(i.pos, 1.0), mShadowWorldViewProj);
    return o;
}

// Only depth is written.
void ShadowMapPS(ShadowPixel i)
{
}

// Trees sway as in the scene: the two wind channels, more the higher the
// vertex stands above the tree's foot. The matrix here goes straight to the
// map, so the sway is taken in the tree's own space.
TreePixel ShadowMapTreeVS(TreeVertex i)
{
    const float phase = dot(i.pos.xz, float2(0.05, 0.07));
    const float2 sway = float2(vShadowWind.x + vShadowWind.y * sin(phase), vShadowWind.z + vShadowWind.w * cos(phase));
    const float3 pos = i.pos + float3(sway.x, 0.0, sway.y) * max(i.pos.y, 0.0);
    TreePixel o;
    o.pos = mul(float4(pos, 1.0), mShadowWorldViewProj);
    o.uv = i.uv;
    return o;
}

// Leaves cast shadows where their picture is solid.
void ShadowMapTreePS(TreePixel i)
{
    clip(tLeaves.Sample(sLinear, i.uv).a - LEAF_ALPHA_CUT);
}
