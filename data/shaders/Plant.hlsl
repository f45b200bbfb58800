// Plants, fields and the far billboards of repeated objects.
//
// Plants and crops are meshes that sway in the wind. A field's ground is a
// grid of cells in world space blending the pictures of the worked soil by
// the cell's ground weights, over the field's base ground, with the field's
// covering (painted by the plant manager as the field is worked) darkening
// it and carrying the furrows, and the fertiliser lying where the cell was
// fertilised. Near the camera the field is tessellated and ploughed ground
// is raised from the ploughed picture's furrow heights. Everything is lit by
// the sun and the sky, shaded by the clouds and fogged like the rest of the
// scene; the map view shows the field flat.
//
// Field vertex (52 bytes): POSITION world position; COLOR0 the ground
// weights (ploughed, cultivated, sown, orchard: one of them 1 or all 0);
// COLOR1 the treatment (fertilised, sprayed, 0, 0); TEXCOORD0 the place in
// the field's covering (v = 1 at the first row of cells).
//
// Covering texels: r furrow relief, g darkening, b the ground's height for
// the wheels, a as cleared.
//
// Bindings:
//   b0 CBMatrices (all stages; CBMatricesSimple in the map view)
//   b1 CBSceneParams (pixel, hull, domain)
//   b3 CBMovementParams (vertex: plants, crops, billboards)
//   b4 CBWorld (vertex: plants, crops)
//   b5 the field level's tessellation values (hull, domain) and the detail
//      flag (pixel)
//   plants, crops and billboards: t0 picture, t1 normal map (billboards)
//   fields: t0, t1 base ground and its normal map; t2 "det_fields"; t3 the
//   covering (pixel, domain); t4, t5 ploughed ground and its normal map
//   (furrow height in alpha; domain too); t6, t7 cultivated; t8, t9 sown;
//   t13 the lying fertiliser; t15 the clouds' shadow
//   s0 linear (map view), s1 anisotropic (scene view)

#include "common.hlsli"

Texture2D tPicture : register(t0);
Texture2D tPictureNormal : register(t1);

Texture2D tGround : register(t0);
Texture2D tGroundNormal : register(t1);
Texture2D tFieldDetail : register(t2);
Texture2D tCovering : register(t3);
Texture2D tPloughed : register(t4);
Texture2D tPloughedNormal : register(t5);
Texture2D tCultivated : register(t6);
Texture2D tCultivatedNormal : register(t7);
Texture2D tSown : register(t8);
Texture2D tSownNormal : register(t9);
Texture2D tFertiliser : register(t13);
Texture2D tClouds : register(t15);

// The field level's tessellation: the full factor (clamped to 64) within
// fTessNear metres of the camera, down to 1 at fTessFar; fDetailPresent 1
// while "det_fields" is bound (an unbound slot reads black).
cbuffer CBFieldTess : register(b5)
{
    float fTessNear;
    float fTessFar;
    float fTessMax;
    float fDetailPresent;
};

static const float ALPHA_CUT = 0.5;
static const float GROUND_TILING = 0.25;   // ground pictures repeat every 4 units
static const float DETAIL_TILING = 1.0;
static const float CLOUD_TILING = 0.002;
static const float CLOUD_SHADE = 0.35;
static const float FURROW_DEPTH = 0.08;    // height of ploughed ridges
static const float COVER_DARKENING = 0.5;
static const float TESS_LIMIT = 64.0;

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
    float4 weights : COLOR0;
    float4 treatment : COLOR1;
    float2 uv : TEXCOORD0;
};

struct FieldPixel
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float3 worldPos : TEXCOORD1;
    float4 weights : COLOR0;
    float4 treatment : COLOR1;
};

struct FieldPatch
{
    float edges[3] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
};

// The worked grounds' share: what is left shows the base ground (also on
// orchards, whose base ground is their own).
float3 WorkedWeights(float4 weights)
{
    return saturate(weights.xyz);
}

// The ground's colour by the weights, the covering's darkening, the detail,
// the fertiliser and the clouds' shadow. Unbound slots read black: the
// clouds then change nothing, the detail is left out by its flag.
float3 FieldColour(FieldPixel i, SamplerState s)
{
    const float2 tile = i.worldPos.xz * GROUND_TILING;
    const float3 w = WorkedWeights(i.weights);
    float3 colour = tGround.Sample(s, tile).rgb * saturate(1.0 - w.x - w.y - w.z);
    colour += tPloughed.Sample(s, tile).rgb * w.x;
    colour += tCultivated.Sample(s, tile).rgb * w.y;
    colour += tSown.Sample(s, tile).rgb * w.z;
    const float4 covering = tCovering.Sample(s, i.uv);
    colour *= 1.0 - COVER_DARKENING * covering.g;
    const float4 detail = tFieldDetail.Sample(s, i.worldPos.xz * DETAIL_TILING);
    colour *= lerp(float3(1.0, 1.0, 1.0), detail.rgb * 2.0, saturate(fDetailPresent));
    const float4 fertiliser = tFertiliser.Sample(s, tile);
    colour = lerp(colour, fertiliser.rgb, fertiliser.a * saturate(i.treatment.x));
    const float cloud = tClouds.Sample(s, i.worldPos.xz * CLOUD_TILING).r;
    return colour * (1.0 - CLOUD_SHADE * cloud);
}

// The weighted normal maps bend the upward normal.
float3 FieldNormal(FieldPixel i)
{
    const float2 tile = i.worldPos.xz * GROUND_TILING;
    const float3 w = WorkedWeights(i.weights);
    float4 texel = tGroundNormal.Sample(sAnisotropic, tile) * saturate(1.0 - w.x - w.y - w.z);
    texel += tPloughedNormal.Sample(sAnisotropic, tile) * w.x;
    texel += tCultivatedNormal.Sample(sAnisotropic, tile) * w.y;
    texel += tSownNormal.Sample(sAnisotropic, tile) * w.z;
    const float2 slope = texel.b > 0.25 ? texel.xy * 2.0 - 1.0 : float2(0.0, 0.0);
    return normalize(float3(slope.x, 1.0, slope.y));
}

// 1 within fTessNear of the camera, 0 from fTessFar on.
float NearCamera(float3 worldPos)
{
    const float range = max(fTessFar - fTessNear, 0.001);
    return 1.0 - saturate((distance(worldPos, vCameraPos) - fTessNear) / range);
}

FieldVertex FieldVS(FieldVertex i)
{
    return i;
}

// Only ploughed ground is displaced: a patch without it stays whole. A patch
// the camera cannot see, its furrows included, is dropped (factor 0) before
// the tessellator refines it.
FieldPatch FieldPatchFactors(InputPatch<FieldVertex, 3> p)
{
    FieldPatch o;
    if (PatchOutsideView(p[0].pos, p[1].pos, p[2].pos, 2.0 * FURROW_DEPTH, mViewProj)) {
        o.edges[0] = 0.0;
        o.edges[1] = 0.0;
        o.edges[2] = 0.0;
        o.inside = 0.0;
        return o;
    }
    const bool ploughed = max(p[0].weights.x, max(p[1].weights.x, p[2].weights.x)) > 0.0;
    const float full = ploughed ? clamp(fTessMax, 1.0, TESS_LIMIT) : 1.0;
    // Edge n lies opposite control point n; each depends only on its ends.
    o.edges[0] = lerp(1.0, full, NearCamera((p[1].pos + p[2].pos) * 0.5));
    o.edges[1] = lerp(1.0, full, NearCamera((p[2].pos + p[0].pos) * 0.5));
    o.edges[2] = lerp(1.0, full, NearCamera((p[0].pos + p[1].pos) * 0.5));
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

// Ploughed ground rises and sinks by the furrow heights (the ploughed normal
// map's alpha), deeper where the covering's furrow relief is.
[domain("tri")]
FieldPixel FieldDS(FieldPatch patch, float3 bary : SV_DomainLocation, const OutputPatch<FieldVertex, 3> p)
{
    FieldPixel o;
    float3 worldPos = p[0].pos * bary.x + p[1].pos * bary.y + p[2].pos * bary.z;
    o.weights = p[0].weights * bary.x + p[1].weights * bary.y + p[2].weights * bary.z;
    o.treatment = p[0].treatment * bary.x + p[1].treatment * bary.y + p[2].treatment * bary.z;
    o.uv = p[0].uv * bary.x + p[1].uv * bary.y + p[2].uv * bary.z;

    const float furrow = tPloughedNormal.SampleLevel(sAnisotropic, worldPos.xz * GROUND_TILING, 0).a;
    const float relief = 1.0 + tCovering.SampleLevel(sAnisotropic, o.uv, 0).r;
    worldPos.y += (furrow - 0.5) * FURROW_DEPTH * relief * saturate(o.weights.x) * NearCamera(worldPos);

    o.pos = mul(float4(worldPos, 1.0), mViewProj);
    o.worldPos = worldPos;
    return o;
}

float4 FieldPS(FieldPixel i) : SV_Target0
{
    const float3 lit = FieldColour(i, sAnisotropic) * SunLight(FieldNormal(i));
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}

// The map: the field's grounds under the current sky, flat, no covering.
FieldPixel FieldSimpleVS(FieldVertex i)
{
    FieldPixel o;
    o.pos = mul(float4(i.pos, 1.0), mViewProj);
    o.uv = i.uv;
    o.worldPos = i.pos;
    o.weights = i.weights;
    o.treatment = i.treatment;
    return o;
}

float4 FieldSimplePS(FieldPixel i) : SV_Target0
{
    return float4(FieldColour(i, sLinear) * SunLight(float3(0.0, 1.0, 0.0)), 1.0);
}

// The bare base ground of a field.
FieldPixel GroundOpaqueVS(FieldVertex i)
{
    return FieldSimpleVS(i);
}

float3 GroundColour(FieldPixel i, SamplerState s)
{
    return tGround.Sample(s, i.worldPos.xz * GROUND_TILING).rgb;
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
