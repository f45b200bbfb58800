// Debug lines (skinned-mesh skeletons): world-space vertices with a colour.
#include "common.hlsli"

struct LineVSIn
{
    float3 pos : POSITION;
    float4 colour : COLOR0;
};

struct LinePSIn
{
    float4 pos : SV_Position;
    float4 colour : COLOR0;
};

LinePSIn VS(LineVSIn i)
{
    LinePSIn o;
    o.pos = mul(float4(i.pos, 1.0), mViewProj);
    o.colour = i.colour;
    return o;
}

float4 PS(LinePSIn i) : SV_Target
{
    return i.colour;
}
