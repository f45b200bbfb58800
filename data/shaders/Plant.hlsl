// Plants, fields and the far billboards of repeated objects.
//
// Plants and crops are meshes that sway in the wind. A field's ground is a
// grid of cells in world space: the soil picture tinted by the cell, the
// field's covering texture (painted by the plant manager as the field is
// worked) over it, and the crop's colour over both. Near the camera the
// field is tessellated and its furrows are raised from the furrow height map.
// Everything is lit by the sun and the sky and fogged like the rest of the
// scene; the map views show the field flat.
//
// Field vertex (52 bytes): POSITION world position; COLOR0 rgb the soil's
// tint, a the furrows' depth (0 unworked, 1 freshly ploughed); COLOR1 rgb the
// crop's colour, a how much of the ground it covers; TEXCOORD0 the place in
// the field's covering texture.
//
// Bindings:
//   b0 CBMatrices (vertex, domain; CBMatricesSimple in the map views)
//   b1 CBSceneParams (pixel, hull, domain)
//   b3 CBMovementParams (vertex: plants, crops, billboards)
//   b4 CBWorld (vertex: plants, crops)
//   plants, crops and billboards: t0 picture, t1 normal map (billboards)
//   fields: t0 covering texture, t1 soil picture, t2 furrow normal map with
//   height in alpha (pixel, domain)
//   s0 linear (map views), s1 anisotropic (scene view: pixel and domain,
//   which read the furrow map through the same sampler)

#include "common.hlsli"

Texture2D tPicture : register(t0);
Texture2D tPictureNormal : register(t1);
Texture2D tCovering : register(t0);
Texture2D tSoil : register(t1);
Texture2D tFurrows : register(t2);

static const float ALPHA_CUT = 0.5;
static const float SOIL_TILING = 0.25;     // soil picture repeats every 4 units
static const float FURROW_TILING = 0.5;    // furrow map repeats every 2 units
static const float FURROW_DEPTH = 0.08;    // height of freshly ploughed ridges
static const float TESS_NEAR = 3.0;
static const float TESS_FAR = 40.0;
static const float TESS_MAX = 7.0;

// ---------------------------------------------------------------------------
// Plants and crops

struct PlantVertex
{
    float3 pos : POSITION;
    float3 normal : NORMAL;
    float2 uv : TEXCOORD0;
};

struct PlantPixel
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float3 worldPos : TEXCOORD1;
    float variation : TEXCOORD2;   // 0..1, one value per plant
    float3 normal : NORMAL;
};

// A repeatable value in 0..1 from a position.
float Hash(float2 p)
{
    return frac(sin(dot(p, float2(12.9898, 78.233))) * 43758.5453);
}

PlantPixel VS(PlantVertex i)
{
    PlantPixel o;
    const float3 origin = mul(float4(0.0, 0.0, 0.0, 1.0), mWorld).xyz;
    float3 worldPos = mul(float4(i.pos, 1.0), mWorld).xyz;
    worldPos += WindOffset(worldPos, i.pos.y);
    o.pos = mul(float4(worldPos, 1.0), mViewProj);
    o.uv = i.uv;
    o.worldPos = worldPos;
    o.variation = Hash(origin.xz);
    o.normal = mul(i.normal, (float3x3)mWorld);
    return o;
}

// Leaves are lit from both sides: the normal faces the camera.
float3 FacingNormal(float3 normal, float3 worldPos)
{
    const float3 n = normalize(normal);
    return dot(n, vCameraPos - worldPos) < 0.0 ? -n : n;
}

float4 LitPlant(PlantPixel i, float3 colour)
{
    const float3 lit = colour * SunLight(FacingNormal(i.normal, i.worldPos));
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}

float4 PlantPS(PlantPixel i) : SV_Target0
{
    const float4 c = tPicture.Sample(sAnisotropic, i.uv);
    clip(c.a - ALPHA_CUT);
    return LitPlant(i, c.rgb);
}

// Crops: each plant's green turns a little lighter or yellower than its
// neighbours', so a field is not one flat colour.
float4 CropsPS(PlantPixel i) : SV_Target0
{
    const float4 c = tPicture.Sample(sAnisotropic, i.uv);
    clip(c.a - ALPHA_CUT);
    const float3 tint = lerp(float3(0.92, 0.95, 0.9), float3(1.08, 1.04, 0.85), i.variation);
    return LitPlant(i, c.rgb * tint);
}

// ---------------------------------------------------------------------------
// Field ground

struct FieldVertex
{
    float3 pos : POSITION;
    float4 soil : COLOR0;
    float4 crop : COLOR1;
    float2 uv : TEXCOORD0;
};

struct FieldPixel
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float3 worldPos : TEXCOORD1;
    float4 soil : COLOR0;
    float4 crop : COLOR1;
};

struct FieldPatch
{
    float edges[3] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
};

// The field's surface colour: soil, covering, crop.
float3 FieldColour(FieldPixel i, SamplerState s)
{
    const float3 soil = tSoil.Sample(s, i.worldPos.xz * SOIL_TILING).rgb * i.soil.rgb;
    const float4 covering = tCovering.Sample(s, i.uv);
    const float3 ground = lerp(soil, covering.rgb, covering.a);
    // The crop keeps the soil picture's light and dark, for texture.
    const float3 crop = i.crop.rgb * (0.6 + 0.8 * dot(soil, float3(0.3, 0.59, 0.11)));
    return lerp(ground, crop, i.crop.a);
}

// Ridges and furrows bend the upward normal, as deep as the field was ploughed.
float3 FieldNormal(FieldPixel i)
{
    const float4 texel = tFurrows.Sample(sAnisotropic, i.worldPos.xz * FURROW_TILING);
    const float2 slope = texel.b > 0.25 ? texel.xy * 2.0 - 1.0 : float2(0.0, 0.0);
    const float depth = i.soil.a * (1.0 - i.crop.a);
    return normalize(float3(slope.x * depth, 1.0, slope.y * depth));
}

float NearCamera(float3 worldPos)
{
    return 1.0 - saturate((distance(worldPos, vCameraPos) - TESS_NEAR) / (TESS_FAR - TESS_NEAR));
}

FieldVertex FieldVS(FieldVertex i)
{
    return i;
}

FieldPatch FieldPatchFactors(InputPatch<FieldVertex, 3> p)
{
    FieldPatch o;
    // Edge n lies opposite control point n; each depends only on its ends.
    o.edges[0] = lerp(1.0, TESS_MAX, NearCamera((p[1].pos + p[2].pos) * 0.5));
    o.edges[1] = lerp(1.0, TESS_MAX, NearCamera((p[2].pos + p[0].pos) * 0.5));
    o.edges[2] = lerp(1.0, TESS_MAX, NearCamera((p[0].pos + p[1].pos) * 0.5));
    o.inside = max(o.edges[0], max(o.edges[1], o.edges[2]));
    return o;
}

[domain("tri")]
[partitioning("fractional_odd")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("FieldPatchFactors")]
FieldVertex FieldHS(InputPatch<FieldVertex, 3> p, uint id : SV_OutputControlPointID)
{
    return p[id];
}

[domain("tri")]
FieldPixel FieldDS(FieldPatch patch, float3 bary : SV_DomainLocation, const OutputPatch<FieldVertex, 3> p)
{
    FieldPixel o;
    float3 worldPos = p[0].pos * bary.x + p[1].pos * bary.y + p[2].pos * bary.z;
    o.soil = p[0].soil * bary.x + p[1].soil * bary.y + p[2].soil * bary.z;
    o.crop = p[0].crop * bary.x + p[1].crop * bary.y + p[2].crop * bary.z;
    o.uv = p[0].uv * bary.x + p[1].uv * bary.y + p[2].uv * bary.z;

    const float height = tFurrows.SampleLevel(sAnisotropic, worldPos.xz * FURROW_TILING, 0).a;
    worldPos.y += (height - 0.5) * FURROW_DEPTH * o.soil.a * (1.0 - o.crop.a) * NearCamera(worldPos);

    o.pos = mul(float4(worldPos, 1.0), mViewProj);
    o.worldPos = worldPos;
    return o;
}

float4 FieldPS(FieldPixel i) : SV_Target0
{
    const float3 lit = FieldColour(i, sAnisotropic) * SunLight(FieldNormal(i));
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}

// The map: the field's colours under the current sky, flat.
FieldPixel FieldSimpleVS(FieldVertex i)
{
    FieldPixel o;
    o.pos = mul(float4(i.pos, 1.0), mViewProj);
    o.uv = i.uv;
    o.worldPos = i.pos;
    o.soil = i.soil;
    o.crop = i.crop;
    return o;
}

float4 FieldSimplePS(FieldPixel i) : SV_Target0
{
    return float4(FieldColour(i, sLinear) * SunLight(float3(0.0, 1.0, 0.0)), 1.0);
}

// The bare ground of a field, without covering or crop.
FieldPixel GroundOpaqueVS(FieldVertex i)
{
    return FieldSimpleVS(i);
}

float3 GroundColour(FieldPixel i, SamplerState s)
{
    return tSoil.Sample(s, i.worldPos.xz * SOIL_TILING).rgb * i.soil.rgb;
}

float4 GroundOpaquePS(FieldPixel i) : SV_Target0
{
    const float3 lit = GroundColour(i, sAnisotropic) * SunLight(FieldNormal(i));
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}

float4 GroundOpaqueSimplePS(FieldPixel i) : SV_Target0
{
    return float4(GroundColour(i, sLinear) * SunLight(float3(0.0, 1.0, 0.0)), 1.0);
}

// ---------------------------------------------------------------------------
// Billboards of far repeated objects: two crossed quads per object, pictures
// from one atlas. Each quad's vertices come in the order top-left,
// top-right, bottom-right, bottom-left, so the vertex number tells the top
// ones, which sway in the wind.

struct BillboardVertex
{
    float3 pos : POSITION;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
};

struct BillboardPixel
{
    float4 pos : SV_Position;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
    float3 worldPos : TEXCOORD1;
};

BillboardPixel OMVS(BillboardVertex i, uint id : SV_VertexID)
{
    BillboardPixel o;
    float3 worldPos = i.pos;
    if ((id & 3u) < 2u)
        worldPos += WindOffset(worldPos, 1.0);
    o.pos = mul(float4(worldPos, 1.0), mViewProj);
    o.colour = i.colour;
    o.uv = i.uv;
    o.worldPos = worldPos;
    return o;
}

// The atlas's normal map tilts a mostly upward normal, which suits the round
// crowns of trees and bushes seen from afar better than the flat quads.
float4 OMPS(BillboardPixel i) : SV_Target0
{
    const float4 c = tPicture.Sample(sAnisotropic, i.uv) * i.colour;
    clip(c.a - ALPHA_CUT);
    const float4 texel = tPictureNormal.Sample(sAnisotropic, i.uv);
    const float2 tilt = texel.b > 0.25 ? texel.xy * 2.0 - 1.0 : float2(0.0, 0.0);
    const float3 lit = c.rgb * SunLight(normalize(float3(tilt.x, 1.0, -tilt.y)));
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}
