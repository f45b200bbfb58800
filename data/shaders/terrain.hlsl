// The terrain: world-space vertices whose two colours weight the seven
// ground layers (grass, sand, rock, stone), lit by the sun and the sky and
// fogged like the rest of the scene (the shadows are laid over it by the
// deferred composition). The tessellated form adds a little relief from the
// layers' height maps near the camera; the mirror view skips the normal
// maps, and the map view shades the hills with a fixed light.
//
// Vertex (56 bytes): POSITION world position, NORMAL, COLOR0 weights of
// layers 0-3, COLOR1 rgb weights of layers 4-6 and a how much the ground is
// darkened (wet or shaded; 0 not at all).
//
// Bindings:
//   b0 CBMatrices (vertex, domain; CBMatricesSimple in the mirror and map views)
//   b1 CBSceneParams (pixel, hull, domain)
//   b2 CBTerrainLayers (pixel, domain)
//   t0-t6 layer pictures, t7-t13 layer normal maps with height in alpha
//   s0 linear (mirror and map views), s1 anisotropic (scene view: pixel and
//   domain, which read the normal maps through the same sampler)

#include "common.hlsli"

static const int TERRAIN_LAYERS = 7;

cbuffer CBTerrainLayers : register(b2)
{
    float4 vLayerDensity0;   // tiling of layers 0-3: repeats per 100 units
    float4 vLayerDensity1;   // layers 4-6; w unused
};

Texture2D tLayerPicture[TERRAIN_LAYERS] : register(t0);
Texture2D tLayerNormal[TERRAIN_LAYERS] : register(t7);

struct TerrainVertex
{
    float3 pos : POSITION;
    float3 normal : NORMAL;
    float4 weights0 : COLOR0;
    float4 weights1 : COLOR1;
};

struct TerrainPixel
{
    float4 pos : SV_Position;
    float3 worldPos : TEXCOORD0;
    float3 normal : NORMAL;
    float4 weights0 : COLOR0;
    float4 weights1 : COLOR1;
};

// ---------------------------------------------------------------------------
// Layers

float LayerDensity(int layer)
{
    return (layer < 4 ? vLayerDensity0[layer] : vLayerDensity1[layer - 4]) * 0.01;
}

float2 LayerUv(float3 worldPos, int layer)
{
    return worldPos.xz * LayerDensity(layer);
}

// The seven weights, normalised so that they add up to one.
void LayerWeights(float4 weights0, float4 weights1, out float w[TERRAIN_LAYERS])
{
    const float total = max(dot(weights0, 1.0) + dot(weights1.rgb, 1.0), 1e-4);
    w[0] = weights0.r / total;
    w[1] = weights0.g / total;
    w[2] = weights0.b / total;
    w[3] = weights0.a / total;
    w[4] = weights1.r / total;
    w[5] = weights1.g / total;
    w[6] = weights1.b / total;
}

float Darkening(float amount)
{
    return 1.0 - 0.5 * saturate(amount);
}

// A tangent-space normal from a layer's normal map; flat where the layer has
// none (an empty texture reads black, whose blue is no valid normal).
float3 DecodeLayerNormal(float4 texel)
{
    return texel.b > 0.25 ? texel.xyz * 2.0 - 1.0 : float3(0.0, 0.0, 1.0);
}

float3 LayerColour(float3 worldPos, float w[TERRAIN_LAYERS], SamplerState s)
{
    float3 colour = 0.0;
    [unroll]
    for (int k = 0; k < TERRAIN_LAYERS; ++k)
        colour += tLayerPicture[k].Sample(s, LayerUv(worldPos, k)).rgb * w[k];
    return colour;
}

// The vertex normal bent by the layers' normal maps. The layers tile along
// world x and z, which give the tangent frame.
float3 LayerNormal(float3 worldPos, float3 normal, float w[TERRAIN_LAYERS])
{
    float3 bump = 0.0;
    [unroll]
    for (int k = 0; k < TERRAIN_LAYERS; ++k)
        bump += DecodeLayerNormal(tLayerNormal[k].Sample(sAnisotropic, LayerUv(worldPos, k))) * w[k];
    const float3 n = normalize(normal);
    const float3 t = normalize(float3(1.0, 0.0, 0.0) - n * n.x);
    // Normal maps' green points to the picture's top, which is towards -z.
    const float3 b = cross(n, t);
    return normalize(t * bump.x + b * bump.y + n * max(bump.z, 0.05));
}

// ---------------------------------------------------------------------------
// Scene view

TerrainPixel VS(TerrainVertex i)
{
    TerrainPixel o;
    o.pos = mul(float4(i.pos, 1.0), mViewProj);
    o.worldPos = i.pos;
    o.normal = i.normal;
    o.weights0 = i.weights0;
    o.weights1 = i.weights1;
    return o;
}

float4 LitTerrain(TerrainPixel i)
{
    float w[TERRAIN_LAYERS];
    LayerWeights(i.weights0, i.weights1, w);
    const float3 colour = LayerColour(i.worldPos, w, sAnisotropic) * Darkening(i.weights1.a);
    const float3 lit = colour * SunLight(LayerNormal(i.worldPos, i.normal, w));
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}

float4 PS(TerrainPixel i) : SV_Target0
{
    return LitTerrain(i);
}

// ---------------------------------------------------------------------------
// Tessellated scene view: patches of three control points, refined near the
// camera and raised by the layers' heights.

static const float TESS_NEAR = 4.0;     // full refinement up to here
static const float TESS_FAR = 60.0;     // none beyond
static const float TESS_MAX = 9.0;
static const float RELIEF = 0.12;       // height of the layers' relief in units

struct TerrainControlPoint
{
    float3 pos : POSITION;
    float3 normal : NORMAL;
    float4 weights0 : COLOR0;
    float4 weights1 : COLOR1;
};

struct TerrainPatch
{
    float edges[3] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
};

// 1 at the camera, 0 from TESS_FAR on.
float NearCamera(float3 worldPos)
{
    return 1.0 - saturate((distance(worldPos, vCameraPos) - TESS_NEAR) / (TESS_FAR - TESS_NEAR));
}

// An edge's factor depends only on its two ends, so the patches on either
// side of it agree and leave no cracks.
float EdgeFactor(float3 a, float3 b)
{
    return lerp(1.0, TESS_MAX, NearCamera((a + b) * 0.5));
}

TerrainControlPoint VST(TerrainVertex i)
{
    TerrainControlPoint o;
    o.pos = i.pos;
    o.normal = i.normal;
    o.weights0 = i.weights0;
    o.weights1 = i.weights1;
    return o;
}

TerrainPatch TerrainPatchFactors(InputPatch<TerrainControlPoint, 3> p)
{
    TerrainPatch o;
    // Edge n lies opposite control point n.
    o.edges[0] = EdgeFactor(p[1].pos, p[2].pos);
    o.edges[1] = EdgeFactor(p[2].pos, p[0].pos);
    o.edges[2] = EdgeFactor(p[0].pos, p[1].pos);
    o.inside = max(o.edges[0], max(o.edges[1], o.edges[2]));
    return o;
}

[domain("tri")]
[partitioning("fractional_odd")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("TerrainPatchFactors")]
TerrainControlPoint HST(InputPatch<TerrainControlPoint, 3> p, uint id : SV_OutputControlPointID)
{
    return p[id];
}

[domain("tri")]
TerrainPixel DST(TerrainPatch patch, float3 bary : SV_DomainLocation,
                 const OutputPatch<TerrainControlPoint, 3> p)
{
    TerrainPixel o;
    float3 worldPos = p[0].pos * bary.x + p[1].pos * bary.y + p[2].pos * bary.z;
    const float3 normal = normalize(p[0].normal * bary.x + p[1].normal * bary.y + p[2].normal * bary.z);
    o.weights0 = p[0].weights0 * bary.x + p[1].weights0 * bary.y + p[2].weights0 * bary.z;
    o.weights1 = p[0].weights1 * bary.x + p[1].weights1 * bary.y + p[2].weights1 * bary.z;

    float w[TERRAIN_LAYERS];
    LayerWeights(o.weights0, o.weights1, w);
    float height = 0.0;
    [unroll]
    for (int k = 0; k < TERRAIN_LAYERS; ++k)
        height += tLayerNormal[k].SampleLevel(sAnisotropic, LayerUv(worldPos, k), 0).a * w[k];
    worldPos += normal * ((height - 0.5) * RELIEF * NearCamera(worldPos));

    o.pos = mul(float4(worldPos, 1.0), mViewProj);
    o.worldPos = worldPos;
    o.normal = normal;
    return o;
}

float4 PST(TerrainPixel i) : SV_Target0
{
    return LitTerrain(i);
}

// ---------------------------------------------------------------------------
// Mirror and map views

TerrainPixel SimpleVS(TerrainVertex i)
{
    return VS(i);
}

// Mirrors: sun, sky and fog as the scene has them, without the normal maps.
float4 SimplePS(TerrainPixel i) : SV_Target0
{
    float w[TERRAIN_LAYERS];
    LayerWeights(i.weights0, i.weights1, w);
    const float3 colour = LayerColour(i.worldPos, w, sLinear) * Darkening(i.weights1.a);
    const float3 lit = colour * SunLight(normalize(i.normal));
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}

// The map: calm colours with hill shading from a fixed north-west light,
// whatever the hour, and no fog.
float4 SimplePadPS(TerrainPixel i) : SV_Target0
{
    float w[TERRAIN_LAYERS];
    LayerWeights(i.weights0, i.weights1, w);
    float3 colour = 0.0;
    [unroll]
    for (int k = 0; k < TERRAIN_LAYERS; ++k)
        colour += tLayerPicture[k].SampleLevel(sLinear, LayerUv(i.worldPos, k), 4.0).rgb * w[k];
    const float3 mapLight = normalize(float3(-0.5, 1.0, 0.5));
    const float shade = 0.55 + 0.45 * saturate(dot(normalize(i.normal), mapLight));
    const float grey = dot(colour, float3(0.3, 0.59, 0.11));
    colour = lerp(float3(grey, grey, grey), colour, 0.8) * shade * 1.15;
    return float4(saturate(colour), 1.0);
}
