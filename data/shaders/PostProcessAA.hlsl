// Edge anti-aliasing of the tone-mapped scene, drawn full screen into the
// resolved picture. Each pixel measures the luma contrast with its four
// neighbours; where it marks an edge, the pass finds whether the edge runs
// across or along the screen, walks along it in both directions to its ends
// and moves the pixel's sample towards the neighbouring row or column the
// more, the nearer the pixel lies to an end. Isolated speckles get a little
// extra smoothing of their own.
//
// Inputs: t0 the tone-mapped scene, s1 the linear sampler; b1 (vertex and
// pixel stage) the reciprocal screen size.

cbuffer CBFXAA : register(b1)
{
    float2 vInvScreenSize;   // 1 / width, 1 / height
    float2 vFXAAPad;
};

Texture2D tScene : register(t0);
SamplerState sSceneLinear : register(s1);

#include "quad.hlsli"

QuadPixel VS(QuadVertex i)
{
    return PassQuad(i);
}

static const float EDGE_THRESHOLD = 0.125;       // contrast, relative to the brightest neighbour
static const float EDGE_THRESHOLD_DARK = 0.0312; // contrast below which dark areas are left alone
static const float SUBPIXEL_STRENGTH = 0.75;
static const int SEARCH_STEPS = 10;
// Steps (in pixels) of the walk along an edge: fine near the pixel, coarse far off.
static const float SEARCH_STEP[SEARCH_STEPS] = { 1.0, 1.0, 1.0, 1.0, 1.5, 2.0, 2.0, 2.0, 4.0, 8.0 };

float Luma(float3 c)
{
    return dot(c, float3(0.299, 0.587, 0.114));
}

float LumaAt(float2 uv)
{
    return Luma(tScene.SampleLevel(sSceneLinear, uv, 0).rgb);
}

float4 PS(QuadPixel i) : SV_Target0
{
    const float2 uv = i.uv;
    const float4 centre = tScene.SampleLevel(sSceneLinear, uv, 0);
    const float lumaM = Luma(centre.rgb);
    const float lumaN = Luma(tScene.SampleLevel(sSceneLinear, uv, 0, int2(0, -1)).rgb);
    const float lumaS = Luma(tScene.SampleLevel(sSceneLinear, uv, 0, int2(0, 1)).rgb);
    const float lumaW = Luma(tScene.SampleLevel(sSceneLinear, uv, 0, int2(-1, 0)).rgb);
    const float lumaE = Luma(tScene.SampleLevel(sSceneLinear, uv, 0, int2(1, 0)).rgb);

    const float lumaMin = min(lumaM, min(min(lumaN, lumaS), min(lumaW, lumaE)));
    const float lumaMax = max(lumaM, max(max(lumaN, lumaS), max(lumaW, lumaE)));
    const float range = lumaMax - lumaMin;
    if (range < max(EDGE_THRESHOLD_DARK, lumaMax * EDGE_THRESHOLD))
        return centre;

    const float lumaNW = Luma(tScene.SampleLevel(sSceneLinear, uv, 0, int2(-1, -1)).rgb);
    const float lumaNE = Luma(tScene.SampleLevel(sSceneLinear, uv, 0, int2(1, -1)).rgb);
    const float lumaSW = Luma(tScene.SampleLevel(sSceneLinear, uv, 0, int2(-1, 1)).rgb);
    const float lumaSE = Luma(tScene.SampleLevel(sSceneLinear, uv, 0, int2(1, 1)).rgb);

    // Second differences down the columns (a horizontal edge) and along the
    // rows (a vertical edge); the stronger one gives the edge's direction.
    const float acrossRows = abs(lumaNW + lumaSW - 2.0 * lumaW) + 2.0 * abs(lumaN + lumaS - 2.0 * lumaM) +
                             abs(lumaNE + lumaSE - 2.0 * lumaE);
    const float acrossColumns = abs(lumaNW + lumaNE - 2.0 * lumaN) + 2.0 * abs(lumaW + lumaE - 2.0 * lumaM) +
                                abs(lumaSW + lumaSE - 2.0 * lumaS);
    const bool horizontal = acrossRows >= acrossColumns;

    // The side of the edge with the steeper step is where the other surface lies.
    const float lumaBefore = horizontal ? lumaN : lumaW;
    const float lumaAfter = horizontal ? lumaS : lumaE;
    const float gradientBefore = abs(lumaBefore - lumaM);
    const float gradientAfter = abs(lumaAfter - lumaM);
    float stepAcross = horizontal ? vInvScreenSize.y : vInvScreenSize.x;
    float lumaEdge;
    if (gradientBefore >= gradientAfter) {
        stepAcross = -stepAcross;
        lumaEdge = 0.5 * (lumaBefore + lumaM);
    } else {
        lumaEdge = 0.5 * (lumaAfter + lumaM);
    }
    const float endContrast = 0.25 * max(gradientBefore, gradientAfter);

    // Walk along the edge, half a pixel towards the other surface, until the
    // luma there no longer matches the edge's average on either side.
    float2 edgeUv = uv;
    if (horizontal)
        edgeUv.y += 0.5 * stepAcross;
    else
        edgeUv.x += 0.5 * stepAcross;
    const float2 along = horizontal ? float2(vInvScreenSize.x, 0.0) : float2(0.0, vInvScreenSize.y);
    float2 uvNeg = edgeUv - along;
    float2 uvPos = edgeUv + along;
    float deltaNeg = LumaAt(uvNeg) - lumaEdge;
    float deltaPos = LumaAt(uvPos) - lumaEdge;
    bool endNeg = abs(deltaNeg) >= endContrast;
    bool endPos = abs(deltaPos) >= endContrast;
    [loop]
    for (int k = 1; k < SEARCH_STEPS && !(endNeg && endPos); ++k) {
        if (!endNeg) {
            uvNeg -= along * SEARCH_STEP[k];
            deltaNeg = LumaAt(uvNeg) - lumaEdge;
            endNeg = abs(deltaNeg) >= endContrast;
        }
        if (!endPos) {
            uvPos += along * SEARCH_STEP[k];
            deltaPos = LumaAt(uvPos) - lumaEdge;
            endPos = abs(deltaPos) >= endContrast;
        }
    }

    const float distNeg = horizontal ? uv.x - uvNeg.x : uv.y - uvNeg.y;
    const float distPos = horizontal ? uvPos.x - uv.x : uvPos.y - uv.y;
    const bool negNearer = distNeg < distPos;
    const float edgeLength = max(distNeg + distPos, 1e-6);
    const float offsetAtEnd = 0.5 - min(distNeg, distPos) / edgeLength;
    // Blend only when the nearer end turns the way the pixel does: the pixel
    // then lies on the stair step the edge makes there.
    const bool centreDarker = lumaM < lumaEdge;
    const bool endTurns = ((negNearer ? deltaNeg : deltaPos) < 0.0) != centreDarker;
    float offset = endTurns ? offsetAtEnd : 0.0;

    // Sub-pixel smoothing: how much the pixel stands out from its 3x3 average.
    const float lumaAverage = (2.0 * (lumaN + lumaS + lumaW + lumaE) + lumaNW + lumaNE + lumaSW + lumaSE) / 12.0;
    float subpixel = smoothstep(0.0, 1.0, saturate(abs(lumaAverage - lumaM) / range));
    offset = max(offset, subpixel * subpixel * SUBPIXEL_STRENGTH);

    float2 blendUv = uv;
    if (horizontal)
        blendUv.y += offset * stepAcross;
    else
        blendUv.x += offset * stepAcross;
    return float4(tScene.SampleLevel(sSceneLinear, blendUv, 0).rgb, centre.a);
}
