// Sprites in the world: particles (dust, smoke, rain), lens flares, sparks,
// and the strips of tyre tracks and power-line cables. Every vertex carries
// its world position, colour and texture coordinates; the sprite's colour is
// its texture times the vertex colour.
//
// Vertex (36 bytes): POSITION world position, COLOR, TEXCOORD0.
// Bindings: b0 CBMatrices (vertex); b1 CBSceneParams (vertex and pixel);
// the "Cable" effect also b3 CBMovementParams (vertex) and b4 CBCable (vertex
// and pixel); the "Rain" effect b4 CBRainLights (pixel); t0 the sprite's
// texture, s0 linear.

#include "common.hlsli"

Texture2D tSprite : register(t0);

struct SpriteVertex
{
    float3 pos : POSITION;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
};

struct SpritePixel
{
    float4 pos : SV_Position;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
    float3 worldPos : TEXCOORD1;
};

static const float NEAR_FADE_START = 0.4;    // sprites vanish this close to the camera
static const float NEAR_FADE_LENGTH = 1.6;   // and are whole from this far beyond it
static const float SPARK_GLOW = 3.0;

SpritePixel VS(SpriteVertex i)
{
    SpritePixel o;
    o.pos = mul(float4(i.pos, 1.0), mViewProj);
    o.colour = i.colour;
    o.uv = i.uv;
    o.worldPos = i.pos;
    return o;
}

// Fades a sprite out as it reaches the camera, so that smoke and dust
// drifting past do not cut across the screen with a hard edge.
float NearFade(float3 worldPos)
{
    return saturate((distance(worldPos, vCameraPos) - NEAR_FADE_START) / NEAR_FADE_LENGTH);
}

// Particles lit by the sky: they have no normal, so they take the ambient
// light and a share of the sun's.
float4 PS(SpritePixel i) : SV_Target0
{
    float4 c = tSprite.Sample(sLinear, i.uv) * i.colour;
    c.rgb *= vAmbientColour + vSkyLightColour * 0.6;
    c.rgb = ApplyFog(c.rgb, i.worldPos);
    c.a *= NearFade(i.worldPos);
    return c;
}

// The rain's per-object block: the lights of the lamps nearest the camera,
// which the deferred lighting gives the scene but not the sprites drawn over
// it. An unused entry has no colour. Bound in the slot of the world block,
// which these draws do not read.
#define RAIN_LIGHTS 4
cbuffer CBRainLights : register(b4)
{
    float4 vRainLightPos[RAIN_LIGHTS];      // xyz position, w range
    float4 vRainLightColour[RAIN_LIGHTS];   // rgb colour x intensity
    float4 vRainLightDir[RAIN_LIGHTS];      // xyz a spot's direction, w the cosine of half its cone (-2: all round)
};

// The drops keep a faint glint of the night sky however dark the hour.
static const float3 RAIN_LIGHT_FLOOR = float3(0.05, 0.05, 0.06);
// The share of a lamp's light the thin drops and sheets send to the eye.
static const float RAIN_LAMP_SHARE = 0.5;

// Rain lines and sheets: lit like the other particles by the sky, never
// below the floor, and by the lamps near them as the deferred lights fall off
// (the spots' light only inside their cone), so at night the rain shows
// where the lamps light it.
float4 RainPS(SpritePixel i) : SV_Target0
{
    float4 c = tSprite.Sample(sLinear, i.uv) * i.colour;
    float3 light = max(vAmbientColour + vSkyLightColour * 0.6, RAIN_LIGHT_FLOOR);
    [unroll] for (int k = 0; k < RAIN_LIGHTS; ++k)
    {
        const float3 fromLight = i.worldPos - vRainLightPos[k].xyz;
        const float dist = length(fromLight);
        const float reach = saturate(1.0 - dist / max(vRainLightPos[k].w, 0.001));
        const float cosHalfCone = vRainLightDir[k].w;
        const float cosAngle = dot(fromLight / max(dist, 0.001), vRainLightDir[k].xyz);
        const float cone = cosHalfCone < -1.0 ? 1.0 : smoothstep(cosHalfCone, lerp(cosHalfCone, 1.0, 0.25), cosAngle);
        light += max(vRainLightColour[k].rgb, 0.0) * (reach * reach * cone * RAIN_LAMP_SHARE);
    }
    c.rgb *= light;
    c.rgb = ApplyFog(c.rgb, i.worldPos);
    c.a *= NearFade(i.worldPos);
    return c;
}

// Self-lit particles (fire, glowing embers): their own colour, dimmed by fog.
float4 PSNoLight(SpritePixel i) : SV_Target0
{
    float4 c = tSprite.Sample(sLinear, i.uv) * i.colour;
    c.rgb = lerp(c.rgb, vFogColour * c.a, FogAmount(i.worldPos));
    c.a *= NearFade(i.worldPos);
    return c;
}

// Lens flares: the sun's glare in the camera, so neither lit nor fogged; the
// texture times the vertex colour. Additive sprites carry their opacity in
// every channel and add their colour times itself to the scene; the others
// (white, opacity in alpha) lie over it by the texture's alpha.
float4 LensFlarePS(SpritePixel i) : SV_Target0
{
    return tSprite.Sample(sLinear, i.uv) * i.colour;
}

// Sparks: hot, brighter than white, untouched by fog.
float4 SparkPS(SpritePixel i) : SV_Target0
{
    float4 c = tSprite.Sample(sLinear, i.uv) * i.colour;
    c.rgb *= SPARK_GLOW;
    c.a = saturate(c.a * NearFade(i.worldPos));
    return c;
}

// The "Cable" effect's per-object block: which of its two users draws. The
// tyre tracks (mode 0) tint the texture with the vertex colour and fade it
// with the vertex alpha; the power-line cables (mode 1) carry sway data in
// the vertex colour (the weight in blue, the phase in green and red, red 255
// on the upper ribbon vertices, alpha 0) and take the texture's own colour
// and alpha. Bound in the slot of the world block, which these draws do not
// read.
cbuffer CBCable : register(b4)
{
    float fCableMode;
    float fCablePad0;
    float fCablePad1;
    float fCablePad2;
};

// Metres a cable swings sideways per unit of sway weight and wind.
static const float CABLE_SWAY = 4.0;
static const float TWO_PI = 6.2831853;

// Tyre tracks lie on the ground and cables cross the sky and the scenery:
// each vertex is pulled a little towards the camera (more with distance, as
// depth precision drops) so the strip never flickers through the surface it
// touches. A cable's vertex first swings across the ground plane with the
// renderer's two wind channels, by its weight (0 at the poles), each wire
// mixing the channels by its phase. The phase is read from the green byte
// alone: the red byte above it is the marker on the upper ribbon vertices,
// and all vertices of a wire must swing alike.
SpritePixel CableVS(SpriteVertex i)
{
    float3 pos = i.pos;
    if (fCableMode > 0.5)
    {
        const float weight = i.colour.b;
        const float phase = i.colour.g * TWO_PI;
        const float c = cos(phase);
        const float s = sin(phase);
        const float2 wind = float2(fWindMain0 * c + fWindSecond0 * s, fWindMain1 * c + fWindSecond1 * s);
        pos.xz += wind * (weight * CABLE_SWAY);
    }
    const float3 toCamera = vCameraPos - pos;
    const float dist = length(toCamera);
    const float3 pulled = pos + toCamera * ((0.02 + 0.002 * dist) / max(dist, 0.001));
    SpritePixel o;
    o.pos = mul(float4(pulled, 1.0), mViewProj);
    o.colour = i.colour;
    o.uv = i.uv;
    o.worldPos = pos;
    return o;
}

// Lit as flat ground under the sky, fogged with the scene.
float4 CablePS(SpritePixel i) : SV_Target0
{
    const float4 t = tSprite.Sample(sLinear, i.uv);
    float4 c = fCableMode > 0.5 ? t : t * i.colour;
    c.rgb *= SunLight(float3(0.0, 1.0, 0.0));
    c.rgb = ApplyFog(c.rgb, i.worldPos);
    return c;
}
