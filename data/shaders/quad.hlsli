// The full-screen quad of the screen-space passes: it arrives in clip space
// with its texture coordinates and passes through unchanged.

struct QuadVertex
{
    float4 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct QuadPixel
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

QuadPixel PassQuad(QuadVertex i)
{
    QuadPixel o;
    o.pos = i.pos;
    o.uv = i.uv;
    return o;
}
