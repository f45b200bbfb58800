// Screen rectangles (menus, HUD, console, loading screen): clip-space
// vertices with a colour and texture coordinates, drawn with the 2D alpha
// blend.
#include "common.hlsli"

Texture2D tPicture : register(t0);

struct RectVSIn
{
    float3 pos : POSITION;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
};

struct RectPSIn
{
    float4 pos : SV_Position;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
};

RectPSIn VS(RectVSIn i)
{
    RectPSIn o;
    o.pos = float4(i.pos, 1.0);
    o.colour = i.colour;
    o.uv = i.uv;
    return o;
}

// The picture tinted by the rectangle's colour.
float4 PS(RectPSIn i) : SV_Target
{
    return tPicture.Sample(sLinear, i.uv) * i.colour;
}

// Menu and HUD pictures shown large: the same tint, filtered through the
// anisotropic sampler so scaled pictures stay sharp.
float4 CinematicPS(RectPSIn i) : SV_Target
{
    return tPicture.Sample(sAnisotropic, i.uv) * i.colour;
}
