// The rivers' surface.
//
// WaterPS draws over the resolved scene picture, without a depth buffer: it
// hides itself behind whatever the scene drew nearer by reading the scene's
// depth, bends the picture under it by the waves (what is seen through the
// water) and mirrors the sky from the reflection target, more of it at a
// grazing angle. WaterSimplePS (mirrors and the map) tints the wave normal
// map's shading without the pictures.
//
// Bindings: b0 CBMatrices (vertex; the mirrors and the map bind their own
// view's block of the same layout there), b1 CBSceneParams (pixel), b5 CBWater
// (pixel). WaterPS: t0 the scene picture, t1 the wave normal map, t2 the
// scene's depth, t3 the sky's reflection. WaterSimplePS: t0 the wave normal
// map. s0 linear.

#include "common.hlsli"

cbuffer CBWater : register(b5)
{
    float fScroll0;          // grows 2.9 a second
    float fScroll1;          // grows 0.37 a second
    float fWaveSine;         // sine of the wave phase
    float fWorldTime;        // seconds since the world was entered
};

Texture2D tScenePicture : register(t0);
Texture2D tWaves : register(t1);
Texture2D tSceneDepthView : register(t2);
Texture2D tReflection : register(t3);
Texture2D tWavesSimple : register(t0);

static const float3 WATER_COLOUR = float3(0.05, 0.13, 0.12);
static const float REFLECTION_DISTANCE = 1000.0;

struct WaterVertex
{
    float3 pos : POSITION;
    float3 normal : NORMAL;
    float2 uv : TEXCOORD0;
};

struct WaterPixel
{
    float4 pos : SV_Position;
    float3 worldPos : TEXCOORD0;
    float4 clipPos : TEXCOORD1;
    float4 mirroredClip : TEXCOORD2;   // where the mirrored sky direction lies on the screen
};

// The surface arrives in world space. The camera's position is that of the
// sky's centre: the mirrored direction, far away, is projected as the sky
// was drawn into the reflection target.
WaterPixel MeshVS(WaterVertex i)
{
    WaterPixel o;
    o.pos = mul(float4(i.pos, 1.0), mViewProj);
    o.worldPos = i.pos;
    o.clipPos = o.pos;
    const float3 view = i.pos - vCameraPos;
    const float3 mirrored = normalize(float3(view.x, -view.y, view.z) + float3(0.0, 0.0001, 0.0));
    o.mirroredClip = mul(float4(vCameraPos + mirrored * REFLECTION_DISTANCE, 1.0), mViewProj);
    return o;
}

float2 ScreenOf(float4 clip)
{
    const float w = max(abs(clip.w), 0.0001);
    return float2(clip.x / w * 0.5 + 0.5, 0.5 - clip.y / w * 0.5);
}

// Two layers of the normal map drifting at the two scroll speeds; the wave
// phase swells and calms them.
float3 WaveNormal(Texture2D waves, float3 worldPos)
{
    const float2 drift0 = float2(fScroll0 * 0.004, fScroll0 * 0.0013);
    const float2 drift1 = float2(-fScroll1 * 0.011, fScroll1 * 0.017);
    const float3 a = waves.Sample(sLinear, worldPos.xz * 0.07 + drift0).xyz * 2.0 - 1.0;
    const float3 b = waves.Sample(sLinear, worldPos.xz * 0.19 + drift1).xyz * 2.0 - 1.0;
    const float strength = 0.3 + 0.08 * fWaveSine;
    const float2 slope = (a.xy + b.xy) * strength;
    return normalize(float3(slope.x, 1.0, slope.y));
}

// Light reflected at a grazing angle, seen through when looking down.
float Fresnel(float3 normal, float3 toEye)
{
    return 0.02 + 0.98 * pow(1.0 - saturate(dot(normal, toEye)), 5.0);
}

float4 WaterPS(WaterPixel i) : SV_Target0
{
    clip(tSceneDepthView.Load(int3(i.pos.xy, 0)).r - i.pos.z);
    const float3 n = WaveNormal(tWaves, i.worldPos);
    const float3 toEye = normalize(vCameraPos - i.worldPos);
    const float fresnel = Fresnel(n, toEye);
    const float2 screen = ScreenOf(i.clipPos);
    const float2 bend = n.xz * 0.02;
    const float3 under = tScenePicture.Sample(sLinear, screen + bend).rgb;
    const float3 seen = lerp(under, WATER_COLOUR * SunLight(n), 0.65);
    const float3 reflection = tReflection.Sample(sLinear, saturate(ScreenOf(i.mirroredClip) + bend * 1.5)).rgb;
    float3 colour = lerp(seen, reflection, fresnel);
    // The sun's glitter on the waves.
    const float3 halfway = normalize(toEye - vSkyLightDir);
    colour += vSkyLightColour * (pow(saturate(dot(n, halfway)), 200.0) * 2.0);
    return float4(ApplyFog(colour, i.worldPos), 1.0);
}

float4 WaterSimplePS(WaterPixel i) : SV_Target0
{
    const float3 n = WaveNormal(tWavesSimple, i.worldPos);
    const float fresnel = Fresnel(n, normalize(vCameraPos - i.worldPos));
    const float3 colour = lerp(WATER_COLOUR * SunLight(n), vFogColour, fresnel * 0.8);
    return float4(ApplyFog(colour, i.worldPos), 1.0);
}
