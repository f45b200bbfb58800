// The sky: the sky mesh, centred on the camera and kept at the far end of
// the depth range, shows the hour's sky picture fading into the fog colour
// towards the horizon, with the sun's disc and glow where the sky light comes
// from. Drawn over the lit scene into the HDR target, so the disc may be
// brighter than white.
//
// Bindings: b0 CBMatrices, b4 CBWorld (vertex); b1 CBSceneParams (vertex and
// pixel); t0 the sky picture, s0 linear.

#include "common.hlsli"

Texture2D tSky : register(t0);

struct SkyVertex
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct SkyPixel
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float3 dir : TEXCOORD1;    // from the camera, in world space
};

static const float SUN_DISC_INNER = 0.99985;   // cosine of the disc's sharp edge
static const float SUN_DISC_OUTER = 0.99960;   // cosine where the disc's rim fades out
static const float SUN_DISC_BRIGHTNESS = 12.0;

SkyPixel VS(SkyVertex i)
{
    SkyPixel o;
    // The object's rotation and scale, but the camera's position: the sky
    // never comes nearer.
    const float3 offset = mul(i.pos, (float3x3)mWorld);
    o.pos = mul(float4(vCameraPos + offset, 1.0), mViewProj);
    o.pos.z = o.pos.w * 0.99999;
    o.uv = i.uv;
    o.dir = offset;
    return o;
}

float4 PS(SkyPixel i) : SV_Target0
{
    const float3 dir = normalize(i.dir);
    float3 sky = tSky.Sample(sLinear, i.uv).rgb;

    // Haze towards the horizon; below it only the fog's colour.
    const float haze = pow(1.0 - saturate(dir.y), 4.0);
    sky = lerp(sky, FogColourToward(vCameraPos + dir), haze);

    // The sun lies opposite the sky light's direction; at night its colour is black.
    const float cosSun = dot(dir, -vSkyLightDir);
    const float disc = smoothstep(SUN_DISC_OUTER, SUN_DISC_INNER, cosSun);
    const float glow = pow(saturate(cosSun), 48.0) * 0.35 + pow(saturate(cosSun), 6.0) * 0.08;
    sky += vSkyLightColour * (disc * SUN_DISC_BRIGHTNESS + glow);
    return float4(sky, 1.0);
}
