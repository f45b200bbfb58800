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
//   b0 RenderParams (vertex, hull, domain, pixel): view x projection and the
//      seven layers' reciprocal detail densities (a layer repeats every
//      density units)
//   b1 CBSceneParams (vertex, hull, domain, pixel)
//   Scene views: t(2k) layer k's picture, t(2k + 1) its normal map with the
//   height in alpha (k = 0..6; the plain draw has layer 0's normal map in t7
//   too), t14 the cloud picture (bound; not read by these shaders).
//   Mirror and map views: t0-t6 the layer pictures, t7 layer 0's normal map,
//   t8 the cloud picture (not read).
//   s0 linear (mirror and map views), s1 anisotropic (scene view: pixel and
//   domain, which read the normal maps through the same sampler)
//   Grouped plain draw (PSGroup1-7): b8 CBTerrainGroup, the group's layers;
//   t(2j) the picture of the group's j-th layer, t(2j + 1) the normal map
//   that layer reads in the plain draw.

#define OWN_B0_BLOCK
#include "common.hlsli"

static const int TERRAIN_LAYERS = 7;

cbuffer RenderParams : register(b0)
{
    float4x4 mViewProj;
    float4 vInvDensity0;     // layers 0-3
    float3 vInvDensity1;     // layers 4-6
    float fRenderParamsPad;
};

Texture2D tSlot0 : register(t0);
Texture2D tSlot1 : register(t1);
Texture2D tSlot2 : register(t2);
Texture2D tSlot3 : register(t3);
Texture2D tSlot4 : register(t4);
Texture2D tSlot5 : register(t5);
Texture2D tSlot6 : register(t6);
Texture2D tSlot7 : register(t7);
Texture2D tSlot8 : register(t8);
Texture2D tSlot9 : register(t9);
Texture2D tSlot10 : register(t10);
Texture2D tSlot11 : register(t11);
Texture2D tSlot12 : register(t12);
Texture2D tSlot13 : register(t13);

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

float LayerInvDensity(int layer)
{
    return layer < 4 ? vInvDensity0[layer] : vInvDensity1[layer - 4];
}

float2 LayerUv(float3 worldPos, int layer)
{
    return worldPos.xz * LayerInvDensity(layer);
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
// none (an empty slot reads black, whose blue is no valid normal).
float3 DecodeLayerNormal(float4 texel)
{
    return texel.b > 0.25 ? texel.xyz * 2.0 - 1.0 : float3(0.0, 0.0, 1.0);
}

// The scene views' layers: picture k in slot 2k, its normal map in 2k + 1.
float3 SceneLayerColour(float3 p, float w[TERRAIN_LAYERS])
{
    return tSlot0.Sample(sAnisotropic, LayerUv(p, 0)).rgb * w[0] + tSlot2.Sample(sAnisotropic, LayerUv(p, 1)).rgb * w[1] +
           tSlot4.Sample(sAnisotropic, LayerUv(p, 2)).rgb * w[2] + tSlot6.Sample(sAnisotropic, LayerUv(p, 3)).rgb * w[3] +
           tSlot8.Sample(sAnisotropic, LayerUv(p, 4)).rgb * w[4] +
           tSlot10.Sample(sAnisotropic, LayerUv(p, 5)).rgb * w[5] +
           tSlot12.Sample(sAnisotropic, LayerUv(p, 6)).rgb * w[6];
}

float3 SceneLayerBump(float3 p, float w[TERRAIN_LAYERS])
{
    return DecodeLayerNormal(tSlot1.Sample(sAnisotropic, LayerUv(p, 0))) * w[0] +
           DecodeLayerNormal(tSlot3.Sample(sAnisotropic, LayerUv(p, 1))) * w[1] +
           DecodeLayerNormal(tSlot5.Sample(sAnisotropic, LayerUv(p, 2))) * w[2] +
           DecodeLayerNormal(tSlot7.Sample(sAnisotropic, LayerUv(p, 3))) * w[3] +
           DecodeLayerNormal(tSlot9.Sample(sAnisotropic, LayerUv(p, 4))) * w[4] +
           DecodeLayerNormal(tSlot11.Sample(sAnisotropic, LayerUv(p, 5))) * w[5] +
           DecodeLayerNormal(tSlot13.Sample(sAnisotropic, LayerUv(p, 6))) * w[6];
}

// The layers' heights (normal maps' alpha) for the tessellated relief.
float SceneLayerHeight(float3 p, float w[TERRAIN_LAYERS])
{
    return tSlot1.SampleLevel(sAnisotropic, LayerUv(p, 0), 0).a * w[0] +
           tSlot3.SampleLevel(sAnisotropic, LayerUv(p, 1), 0).a * w[1] +
           tSlot5.SampleLevel(sAnisotropic, LayerUv(p, 2), 0).a * w[2] +
           tSlot7.SampleLevel(sAnisotropic, LayerUv(p, 3), 0).a * w[3] +
           tSlot9.SampleLevel(sAnisotropic, LayerUv(p, 4), 0).a * w[4] +
           tSlot11.SampleLevel(sAnisotropic, LayerUv(p, 5), 0).a * w[5] +
           tSlot13.SampleLevel(sAnisotropic, LayerUv(p, 6), 0).a * w[6];
}

// The mirror and map views' layers: picture k in slot k, the mip level
// pushed out by `bias` (the map's calm colours).
float3 SimpleLayerColour(float3 p, float w[TERRAIN_LAYERS], float bias)
{
    return tSlot0.SampleBias(sLinear, LayerUv(p, 0), bias).rgb * w[0] +
           tSlot1.SampleBias(sLinear, LayerUv(p, 1), bias).rgb * w[1] +
           tSlot2.SampleBias(sLinear, LayerUv(p, 2), bias).rgb * w[2] +
           tSlot3.SampleBias(sLinear, LayerUv(p, 3), bias).rgb * w[3] +
           tSlot4.SampleBias(sLinear, LayerUv(p, 4), bias).rgb * w[4] +
           tSlot5.SampleBias(sLinear, LayerUv(p, 5), bias).rgb * w[5] +
           tSlot6.SampleBias(sLinear, LayerUv(p, 6), bias).rgb * w[6];
}

// The vertex normal bent by the layers' normal maps. The layers tile along
// world x and z, which give the tangent frame.
float3 BentNormal(float3 bump, float3 normal)
{
    const float3 n = normalize(normal);
    const float3 t = normalize(float3(1.0, 0.0, 0.0) - n * n.x);
    // Normal maps' green points to the picture's top, which is towards -z.
    const float3 b = cross(n, t);
    return normalize(t * bump.x + b * bump.y + n * max(bump.z, 0.05));
}

// The layers' summed colour and bump darkened, lit and fogged.
float4 ShadeLayers(TerrainPixel i, float3 layerColour, float3 bump)
{
    const float3 colour = layerColour * Darkening(i.weights1.a);
    const float3 lit = colour * SunLight(BentNormal(bump, i.normal));
    return float4(ApplyFog(lit, i.worldPos), 1.0);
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
    return ShadeLayers(i, SceneLayerColour(i.worldPos, w), SceneLayerBump(i.worldPos, w));
}

float4 PS(TerrainPixel i) : SV_Target0
{
    return LitTerrain(i);
}

// ---------------------------------------------------------------------------
// The plain draw in groups of quads: the quads of a group weigh only the
// group's layers (the engine groups them), so the reads of the other layers,
// which add nothing there, are left out. The sums keep the layers' order.

cbuffer CBTerrainGroup : register(b8)
{
    int4 vGroupLayers0;    // the group's layers in increasing order
    int4 vGroupLayers1;
};

int GroupLayer(int j)
{
    return j < 4 ? vGroupLayers0[j] : vGroupLayers1[j - 4];
}

#define GROUP_LAYER(j, picture, normalMap)                                                  \
    {                                                                                      \
        const int k = GroupLayer(j);                                                       \
        const float2 uv = LayerUv(i.worldPos, k);                                          \
        colour += picture.Sample(sAnisotropic, uv).rgb * w[k];                             \
        bump += DecodeLayerNormal(normalMap.Sample(sAnisotropic, uv)) * w[k];              \
    }

float4 GroupTerrain(TerrainPixel i, int count)
{
    float w[TERRAIN_LAYERS];
    LayerWeights(i.weights0, i.weights1, w);
    float3 colour = 0.0;
    float3 bump = 0.0;
    GROUP_LAYER(0, tSlot0, tSlot1)
    if (count > 1)
        GROUP_LAYER(1, tSlot2, tSlot3)
    if (count > 2)
        GROUP_LAYER(2, tSlot4, tSlot5)
    if (count > 3)
        GROUP_LAYER(3, tSlot6, tSlot7)
    if (count > 4)
        GROUP_LAYER(4, tSlot8, tSlot9)
    if (count > 5)
        GROUP_LAYER(5, tSlot10, tSlot11)
    if (count > 6)
        GROUP_LAYER(6, tSlot12, tSlot13)
    return ShadeLayers(i, colour, bump);
}

float4 PSGroup1(TerrainPixel i) : SV_Target0 { return GroupTerrain(i, 1); }
float4 PSGroup2(TerrainPixel i) : SV_Target0 { return GroupTerrain(i, 2); }
float4 PSGroup3(TerrainPixel i) : SV_Target0 { return GroupTerrain(i, 3); }
float4 PSGroup4(TerrainPixel i) : SV_Target0 { return GroupTerrain(i, 4); }
float4 PSGroup5(TerrainPixel i) : SV_Target0 { return GroupTerrain(i, 5); }
float4 PSGroup6(TerrainPixel i) : SV_Target0 { return GroupTerrain(i, 6); }
float4 PSGroup7(TerrainPixel i) : SV_Target0 { return GroupTerrain(i, 7); }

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

// How far the domain stage may move a point off its patch's flat triangle:
// the relief is at most half of RELIEF either way along the normal. Kept
// with room to spare for the view test below.
static const float VIEW_MARGIN = 2.0 * RELIEF;

TerrainPatch TerrainPatchFactors(InputPatch<TerrainControlPoint, 3> p)
{
    TerrainPatch o;
    // A patch the camera cannot see is dropped (factor 0) before the
    // tessellator refines it. Only the camera's own draw has this stage.
    if (PatchOutsideView(p[0].pos, p[1].pos, p[2].pos, VIEW_MARGIN, mViewProj)) {
        o.edges[0] = 0.0;
        o.edges[1] = 0.0;
        o.edges[2] = 0.0;
        o.inside = 0.0;
        return o;
    }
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
    const float height = SceneLayerHeight(worldPos, w);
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
    const float3 colour = SimpleLayerColour(i.worldPos, w, 0.0) * Darkening(i.weights1.a);
    const float3 lit = colour * SunLight(normalize(i.normal));
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}

// The map: calm colours with hill shading from a fixed north-west light,
// whatever the hour, and no fog.
float4 SimplePadPS(TerrainPixel i) : SV_Target0
{
    float w[TERRAIN_LAYERS];
    LayerWeights(i.weights0, i.weights1, w);
    float3 colour = SimpleLayerColour(i.worldPos, w, 4.0);
    const float3 mapLight = normalize(float3(-0.5, 1.0, 0.5));
    const float shade = 0.55 + 0.45 * saturate(dot(normalize(i.normal), mapLight));
    const float grey = dot(colour, float3(0.3, 0.59, 0.11));
    colour = lerp(float3(grey, grey, grey), colour, 0.8) * shade * 1.15;
    return float4(saturate(colour), 1.0);
}
