// Sprites in the world: particles (dust, smoke, rain), lens flares, sparks,
// and the strips of tyre tracks and power-line cables. Every vertex carries
// its world position, colour and texture coordinates; the sprite's colour is
// its texture times the vertex colour.
//
// Vertex (36 bytes): POSITION world position, COLOR, TEXCOORD0.
// Bindings: b0 CBMatrices (vertex); b1 CBSceneParams (vertex and pixel);
// t0 the sprite's texture, s0 linear.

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

// Tyre tracks lie on the ground and cables cross the sky and the scenery:
// each vertex is pulled a little towards the camera (more with distance, as
// depth precision drops) so the strip never flickers through the surface it
// touches.
SpritePixel CableVS(SpriteVertex i)
{
    const float3 toCamera = vCameraPos - i.pos;
    const float dist = length(toCamera);
    const float3 pulled = i.pos + toCamera * ((0.02 + 0.002 * dist) / max(dist, 0.001));
    SpritePixel o;
    o.pos = mul(float4(pulled, 1.0), mViewProj);
    o.colour = i.colour;
    o.uv = i.uv;
    o.worldPos = i.pos;
    return o;
}

// Lit as flat ground under the sky, fogged with the scene.
float4 CablePS(SpritePixel i) : SV_Target0
{
    float4 c = tSprite.Sample(sLinear, i.uv) * i.colour;
    c.rgb *= SunLight(float3(0.0, 1.0, 0.0));
    c.rgb = ApplyFog(c.rgb, i.worldPos);
    return c;
}
