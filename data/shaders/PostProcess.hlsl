// The frame after the scene passes: shadows and ambient occlusion laid over
// the lit scene, point lights and projectors, the luminance chain and
// tone mapping, the blurs, sun shafts, bloom and the final picture.
//
// The scene passes draw every surface lit by the sun and the sky, and fogged,
// into the first scene target. The composition then takes away the share of
// the sun's light that the shadow maps block and the share of the sky's light
// the ambient occlusion blocks; surface normals come from the depth buffer.
//
// Bindings, by pass (s0 is the point sampler and s1 the linear one in the
// post-processing passes; the scene's samplers are those of common.hlsli):
//   composition: t0 scene, t2 depth, t3 ambient occlusion, t4 and t5 the near
//     and far shadow maps; b0 CBMatrices, b1 CBSceneParams, b4 CBInvView;
//     s3 comparison
//   lights and projectors: t0 scene, t2 depth, t3 the projector's picture
//     (s0 linear); b0 CBMatrices (vertex), b1 CBSceneParams, b4 CBInvView,
//     b6 CBLight (vertex and pixel), b7 CBProjector

#include "common.hlsli"

// ---------------------------------------------------------------------------
// Buffers of the post-processing passes

// The sun shafts (pixel stage).
cbuffer CBSunFlare : register(b2)
{
    float4 vSunScreen;        // x, y in 0..1 across the screen; 10, 10 when behind the camera
    float4 vSunColour;        // the sky light's colour
    float fShaftSamples;      // steps from a pixel towards the sun
    float fShaftDensity;      // share of the way to the sun the steps cover
    float fSkyDepthScale;     // depth 1 - 1/scale and nearer counts as scenery
    float fShaftDecay;        // weight kept from one step to the next
    float fShaftWeight;       // weight of one step
    float fFlareStrength;     // the time of day's flare strength, less in rain
    float2 vSunFlarePad;
};

// The Gaussian blur's 15 taps (pixel stage).
cbuffer CBBloom : register(b3)
{
    float4 vTapOffsets[15];   // in texture coordinates: x across, or y down
    float4 vTapWeights[15];   // rgb weight, a 1
};

// The inverse camera matrix and the final picture's settings (pixel stage).
cbuffer CBInvView : register(b4)
{
    float4x4 mInvViewProj;
    float fDesaturation;
    float fFocusNear;         // in focus from here
    float fFocusFar;          // fully blurred from here
    float fCinematicFilter;   // 0..1: how much of the film curve is used
    float fCineA;             // shoulder strength
    float fCineB;             // linear strength
    float fCineC;             // linear angle
    float fCineD;             // toe strength
    float fCineE;             // toe numerator
    float fCineF;             // toe denominator
    float fCineLinearWhite;   // the input that becomes white
    float fInvViewPad;
};

// A point light's or projector's volume and light (vertex and pixel stage).
cbuffer CBLight : register(b6)
{
    float4x4 mLightWorld;
    float3 vLightPos;
    float fLightPad0;
    float3 vLightForward;     // projectors
    float fLightPad1;
    float3 vLightColour;      // colour x intensity (negative for darkening lights)
    float fLightPad2;
    float fLightRange;
    float fLightIntensity;
    float fLightCone;
    float fLightCosHalfCone;  // projectors
};

// A projector's picture transform (pixel stage).
cbuffer CBProjector : register(b7)
{
    float4x4 mProjectorCamera;     // the frame's camera
    float4x4 mProjectorViewProj;   // world to the projector's picture
};

// The post-processing passes' samplers.
SamplerState sPassPoint : register(s0);
SamplerState sPassLinear : register(s1);

// Composition and lights
Texture2D tScene : register(t0);
Texture2D tSceneDepth : register(t2);
Texture2D tOcclusion : register(t3);
Texture2D tShadowNear : register(t4);
Texture2D tShadowFar : register(t5);
Texture2D tProjector : register(t3);

// Post-processing passes
Texture2D tSource : register(t0);
Texture2D tAverageLum : register(t1);
Texture2D tSourceDepth : register(t1);

// The final picture
Texture2D tBloom : register(t1);
Texture2D tPalette : register(t2);
Texture2D tSunFlare : register(t3);
Texture2D tFinalDepth : register(t4);
Texture2D tBlurred : register(t5);

static const float3 LUMA = float3(0.299, 0.587, 0.114);
static const float MIDDLE_GREY = 0.5;   // the scene arrives in display values, not linear light
static const float LEAST_ADAPTED = 0.25;   // of the sky's (the fog colour's) luminance
static const float LUM_TARGET_SIZE = 81.0;   // the first step of the luminance chain
static const int MAX_SHAFT_SAMPLES = 64;

float Luma(float3 c)
{
    return dot(c, LUMA);
}

// ---------------------------------------------------------------------------
// Screen quad

#include "quad.hlsli"

QuadPixel QuadVS(QuadVertex i)
{
    return PassQuad(i);
}

// ---------------------------------------------------------------------------
// Surfaces rebuilt from the depth buffer

float2 TargetSize(Texture2D t)
{
    uint w, h;
    t.GetDimensions(w, h);
    return float2(w, h);
}

float3 WorldFromDepth(float2 uv, float depth)
{
    const float4 world = mul(float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0), mInvViewProj);
    return world.xyz / world.w;
}

float3 WorldAtPixel(int2 pixel, float2 size)
{
    const int2 p = clamp(pixel, int2(0, 0), int2(size) - 1);
    return WorldFromDepth((float2(p) + 0.5) / size, tSceneDepth.Load(int3(p, 0)).r);
}

// The surface's normal from its neighbours' positions, taking on each axis
// the neighbour nearer the pixel so that edges keep the pixel's own surface.
float3 NormalFromDepth(int2 pixel, float3 centre, float2 size)
{
    const float3 right = WorldAtPixel(pixel + int2(1, 0), size) - centre;
    const float3 left = centre - WorldAtPixel(pixel - int2(1, 0), size);
    const float3 down = WorldAtPixel(pixel + int2(0, 1), size) - centre;
    const float3 up = centre - WorldAtPixel(pixel - int2(0, 1), size);
    const float3 across = dot(right, right) < dot(left, left) ? right : left;
    const float3 downward = dot(down, down) < dot(up, up) ? down : up;
    return normalize(cross(across, downward));
}

struct strSurface
{
    float3 colour;
    float3 worldPos;
    float3 normal;
    float2 uv;
};

// False where the scene drew nothing (the sky is drawn later).
bool ReadSurface(float4 screenPos, out strSurface s)
{
    const float2 size = TargetSize(tSceneDepth);
    const int2 pixel = int2(screenPos.xy);
    const float depth = tSceneDepth.Load(int3(pixel, 0)).r;
    s.uv = screenPos.xy / size;
    s.colour = tScene.Load(int3(pixel, 0)).rgb;
    s.worldPos = WorldFromDepth(s.uv, depth);
    s.normal = NormalFromDepth(pixel, s.worldPos, size);
    return depth < 1.0;
}

// ---------------------------------------------------------------------------
// Deferred composition

static const float SHADOW_BIAS_NEAR = 0.0008;
static const float SHADOW_BIAS_FAR = 0.0015;

// Four filtered comparisons around the point: soft shadow edges.
float ShadowTaps(Texture2D map, float2 uv, float depth)
{
    const float step = 1.0 / fShadowMapSize;
    float lit = map.SampleCmpLevelZero(sComparison, uv + float2(-step, -step), depth);
    lit += map.SampleCmpLevelZero(sComparison, uv + float2(step, -step), depth);
    lit += map.SampleCmpLevelZero(sComparison, uv + float2(-step, step), depth);
    lit += map.SampleCmpLevelZero(sComparison, uv + float2(step, step), depth);
    return lit * 0.25;
}

// 1 in the sun, 0 in full shadow: the near map where it covers the point,
// else the far map, else no shadow. Surfaces turned away from the sun take
// a larger bias against acne.
float SunShadow(float3 worldPos, float nDotL)
{
    const float slope = 1.0 + 3.0 * (1.0 - nDotL);
    const float4 nearPos = mul(float4(worldPos, 1.0), mShadowNearProj);
    const float3 nearMap = nearPos.xyz / nearPos.w;
    if (all(abs(nearMap.xy) < 0.97) && nearMap.z < 1.0) {
        const float2 uv = float2(nearMap.x * 0.5 + 0.5, 0.5 - nearMap.y * 0.5);
        return ShadowTaps(tShadowNear, uv, nearMap.z - SHADOW_BIAS_NEAR * slope);
    }
    const float4 farPos = mul(float4(worldPos, 1.0), mShadowFarProj);
    const float3 farMap = farPos.xyz / farPos.w;
    if (all(abs(farMap.xy) < 0.99) && farMap.z < 1.0) {
        const float2 uv = float2(farMap.x * 0.5 + 0.5, 0.5 - farMap.y * 0.5);
        return ShadowTaps(tShadowFar, uv, farMap.z - SHADOW_BIAS_FAR * slope);
    }
    return 1.0;
}

float4 Compose(QuadPixel i, bool shadows)
{
    strSurface s;
    // Where the scene drew nothing the sky is drawn later; until then the
    // fog's colour stands there.
    if (!ReadSurface(i.pos, s))
        return float4(vFogColour, 1.0);
    const float nDotL = saturate(dot(s.normal, -vSkyLightDir));
    const float shadow = (shadows && nDotL > 0.0) ? SunShadow(s.worldPos, nDotL) : 1.0;
    const float occlusion = tOcclusion.Load(int3(i.pos.xy, 0)).r;
    // The share of the light that still arrives; the fog in front is not shaded.
    const float sky = Luma(vAmbientColour);
    const float sun = Luma(vSkyLightColour) * nDotL;
    const float kept = (sky * occlusion + sun * shadow) / max(sky + sun, 0.001);
    return float4(s.colour * lerp(1.0, kept, 1.0 - FogAmount(s.worldPos)), 1.0);
}

float4 DeferredPS(QuadPixel i) : SV_Target0
{
    return Compose(i, true);
}

float4 DeferredNoShadowsPS(QuadPixel i) : SV_Target0
{
    return Compose(i, false);
}

// The composition where nothing takes light away: no shadows, a blank
// occlusion target and an ambient light bright enough that every surface
// keeps all of its colour (the engine picks it only then). The same picture
// as DeferredNoShadowsPS without rebuilding positions and normals.
float4 DeferredUnshadedPS(QuadPixel i) : SV_Target0
{
    const int3 pixel = int3(i.pos.xy, 0);
    if (tSceneDepth.Load(pixel).r < 1.0)
        return float4(tScene.Load(pixel).rgb, 1.0);
    return float4(vFogColour, 1.0);
}

// The normals the lights see, for checking.
float4 DeferredNNPS(QuadPixel i) : SV_Target0
{
    strSurface s;
    if (!ReadSurface(i.pos, s))
        return float4(s.colour, 1.0);
    return float4(s.normal * 0.5 + 0.5, 1.0);
}

// ---------------------------------------------------------------------------
// Point lights and projectors: the light's cube volume, its corners at -1
// and 1, scaled by the range. The lights' blend adds the colour multiplied
// by itself, so these passes return the square root of the light they add.
// A lamp lights the surface's own colour, not the colour the sun and the
// sky left on it (at night an eighth to a quarter of it): the scene's
// colour is taken back through its fog and its sun and sky light, and the
// light added is fogged as the surface is.

struct LightVertex
{
    float4 pos : POSITION;
};

struct LightPixel
{
    float4 pos : SV_Position;
};

LightPixel LightVS(LightVertex i)
{
    LightPixel o;
    const float4 world = mul(float4(i.pos.xyz * fLightRange, 1.0), mLightWorld);
    o.pos = mul(world, mViewProj);
    return o;
}

// 1 at the light, 0 at its range.
float Falloff(float dist)
{
    const float f = saturate(1.0 - dist / max(fLightRange, 0.001));
    return f * f;
}

// The least sun and sky light a channel is taken to have had: darker
// surfaces keep at most this many times their scene colour.
static const float LEAST_SCENE_LIGHT = 0.02;

// The surface's own colour under the scene's light, and how much of it the
// fog in front leaves.
float3 OwnColour(strSurface s, out float unfogged)
{
    const float fog = FogAmount(s.worldPos);
    unfogged = 1.0 - fog;
    const float3 lit = max(s.colour - FogColourToward(s.worldPos) * fog, 0.0) / max(unfogged, 0.001);
    const float3 sceneLight = SunLight(s.normal);
    return saturate(lit / max(sceneLight, LEAST_SCENE_LIGHT));
}

float4 LightPS(LightPixel i) : SV_Target0
{
    strSurface s;
    if (!ReadSurface(i.pos, s))
        return float4(0.0, 0.0, 0.0, 0.0);
    const float3 toLight = vLightPos - s.worldPos;
    const float dist = length(toLight);
    const float nDotL = saturate(dot(s.normal, toLight / max(dist, 0.001)));
    float unfogged;
    const float3 own = OwnColour(s, unfogged);
    const float3 added = own * max(vLightColour, 0.0) * (nDotL * Falloff(dist) * unfogged);
    return float4(sqrt(added), 1.0);
}

// Darkening lights: the scene is multiplied by what this returns.
float4 MinusLightPS(LightPixel i) : SV_Target0
{
    strSurface s;
    if (!ReadSurface(i.pos, s))
        return float4(1.0, 1.0, 1.0, 1.0);
    const float3 darkness = saturate(-vLightColour) * Falloff(distance(vLightPos, s.worldPos));
    return float4(1.0 - darkness, 1.0);
}

// Projectors cast their picture into a cone: headlights, torch beams.
float4 ProjectorPS(LightPixel i) : SV_Target0
{
    strSurface s;
    if (!ReadSurface(i.pos, s))
        return float4(0.0, 0.0, 0.0, 0.0);
    const float4 projected = mul(float4(s.worldPos, 1.0), mProjectorViewProj);
    if (projected.w <= 0.0)
        return float4(0.0, 0.0, 0.0, 0.0);
    const float2 ndc = projected.xy / projected.w;
    if (any(abs(ndc) > 1.0))
        return float4(0.0, 0.0, 0.0, 0.0);
    const float3 picture = tProjector.SampleLevel(sLinear, float2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5), 0).rgb;

    const float3 toLight = vLightPos - s.worldPos;
    const float dist = length(toLight);
    const float cosAngle = dot(-toLight / max(dist, 0.001), vLightForward);
    const float cone = smoothstep(fLightCosHalfCone, lerp(fLightCosHalfCone, 1.0, 0.25), cosAngle);
    const float nDotL = saturate(dot(s.normal, toLight / max(dist, 0.001)));
    float unfogged;
    const float3 own = OwnColour(s, unfogged);
    const float3 added = own * picture * max(vLightColour, 0.0) * (nDotL * Falloff(dist) * cone * unfogged);
    return float4(sqrt(added), 1.0);
}

// ---------------------------------------------------------------------------
// Luminance chain and tone mapping. The chain averages the logarithm of the
// luminance, so a few very bright pixels do not darken the whole picture.

float4 DownScale2x2_Lum(QuadPixel i) : SV_Target0
{
    const float quarter = 0.25 / LUM_TARGET_SIZE;
    float sum = 0.0;
    [unroll]
    for (int y = 0; y < 2; ++y) {
        [unroll]
        for (int x = 0; x < 2; ++x) {
            const float2 uv = i.uv + float2(x * 2 - 1, y * 2 - 1) * quarter;
            sum += log(Luma(tSource.Sample(sPassPoint, uv).rgb) + 0.0001);
        }
    }
    return float4(sum * 0.25, 0.0, 0.0, 1.0);
}

// Each pixel averages its 3x3 block of the three-times larger source.
float4 DownScale3x3(QuadPixel i) : SV_Target0
{
    const float2 texel = 1.0 / TargetSize(tSource);
    float sum = 0.0;
    [unroll]
    for (int y = -1; y <= 1; ++y) {
        [unroll]
        for (int x = -1; x <= 1; ++x)
            sum += tSource.Sample(sPassPoint, i.uv + float2(x, y) * texel).r;
    }
    return float4(sum / 9.0, 0.0, 0.0, 1.0);
}

// Exposure against the average luminance (the frame's exposure value keeps
// dark scenes from being lifted to daylight), then a soft shoulder on the
// luminance, which keeps hues where colours burn out. A picture is lifted no
// further than one whose average is a quarter of the sky's brightness: a
// black body filling much of the view (a tyre seen close up) would drag the
// average towards nothing and burn the rest of the picture out white.
float4 HDRPS(QuadPixel i) : SV_Target0
{
    const float3 hdr = tSource.Sample(sPassPoint, i.uv).rgb;
    const float averageLum = exp(tAverageLum.Load(int3(0, 0, 0)).r);
    const float adapted = max(averageLum + fExposure, max(LEAST_ADAPTED * Luma(vFogColour), 0.02));
    const float3 exposed = hdr * (MIDDLE_GREY / adapted);
    const float lum = Luma(exposed);
    const float mapped = lum * (1.0 + lum * 0.25) / (1.0 + lum);
    return float4(saturate(exposed * (mapped / max(lum, 0.0001))), 1.0);
}

// ---------------------------------------------------------------------------
// Copies, blurs, bright pass and sun shafts

float4 Copy(QuadPixel i) : SV_Target0
{
    return tSource.Sample(sPassLinear, i.uv);
}

// One direction of a Gaussian blur; the pass binds the sampler it wants at s0.
float4 Bloom(QuadPixel i) : SV_Target0
{
    float3 sum = 0.0;
    [unroll]
    for (int k = 0; k < 15; ++k)
        sum += tSource.Sample(sPassPoint, i.uv + vTapOffsets[k].xy).rgb * vTapWeights[k].rgb;
    return float4(sum, 1.0);
}

// The bright parts of the picture, a twelfth as wide and an eighth as high:
// nine samples spread over each pixel's block, raised to the bloom's cone
// (a soft threshold) and scaled by its power.
float4 DownScale3x3_BrightPass(QuadPixel i) : SV_Target0
{
    const float2 spread = float2(4.0, 8.0 / 3.0) / TargetSize(tSource);
    float3 sum = 0.0;
    [unroll]
    for (int y = -1; y <= 1; ++y) {
        [unroll]
        for (int x = -1; x <= 1; ++x)
            sum += tSource.Sample(sPassPoint, i.uv + float2(x, y) * spread).rgb;
    }
    const float3 colour = saturate(sum / 9.0);
    return float4(pow(colour, max(fBloomCone, 1.0)) * fBloomPower, 1.0);
}

// Shafts of sunlight: from each pixel, steps towards the sun's place on the
// screen gather the sky seen between the scenery.
float4 SunFlarePS(QuadPixel i) : SV_Target0
{
    // The pass covers the half-size target with the whole screen picture.
    const float2 uv = i.uv;
    const float2 sun = vSunScreen.xy;
    const int samples = clamp(int(fShaftSamples), 1, MAX_SHAFT_SAMPLES);
    const float2 step = (uv - sun) * (fShaftDensity / samples);
    const float2 depthSize = TargetSize(tSourceDepth);

    float2 at = uv;
    float weight = fShaftWeight;
    float3 sum = 0.0;
    [loop]
    for (int k = 0; k < samples; ++k) {
        at -= step;
        const float2 clamped = saturate(at);
        const float depth = tSourceDepth.Load(int3(clamped * (depthSize - 1.0), 0)).r;
        const float sky = saturate(1.0 - (1.0 - depth) * fSkyDepthScale);
        sum += tSource.SampleLevel(sPassLinear, clamped, 0).rgb * (sky * weight);
        weight *= fShaftDecay;
    }
    // Fades out as the sun leaves the screen.
    const float onScreen = saturate(1.5 - 2.0 * length(sun - 0.5));
    return float4(sum * vSunColour.rgb * (fFlareStrength * onScreen), 1.0);
}

// ---------------------------------------------------------------------------
// The final picture: depth of field, bloom and sun shafts, desaturation, the
// film curve and the colour palette.

// Hable's filmic curve with the console's constants.
float3 FilmCurve(float3 x)
{
    return (x * (fCineA * x + fCineC * fCineB) + fCineD * fCineE) / (x * (fCineA * x + fCineB) + fCineD * fCineF) -
           fCineE / fCineF;
}

// How blurred a point is: sharp at the focus distance, fully blurred from
// the far focus distance on; things nearer than the focus blur half as much.
float FocusBlur(float dist)
{
    if (dist < fFocusNear)
        return 0.5 * saturate((fFocusNear - dist) / max(fFocusNear, 0.001));
    return saturate((dist - fFocusNear) / max(fFocusFar - fFocusNear, 0.001));
}

// The palette is a strip of N slices of N x N (red across a slice, green
// down, blue from slice to slice). Without a palette the colour stays.
float3 ApplyPalette(float3 colour)
{
    uint w, h;
    tPalette.GetDimensions(w, h);
    if (h < 2 || w != h * h)
        return colour;
    const float n = h;
    const float3 c = saturate(colour) * (n - 1.0);
    const float slice = min(floor(c.b), n - 2.0);
    const float2 uv = float2((slice * n + c.r + 0.5) / w, (c.g + 0.5) / h);
    const float3 lower = tPalette.SampleLevel(sPassLinear, uv, 0).rgb;
    const float3 upper = tPalette.SampleLevel(sPassLinear, uv + float2(n / w, 0.0), 0).rgb;
    return lerp(lower, upper, c.b - slice);
}

// `layers`: the depth of field, bloom and sun flare are added. Without them
// (the engine leaves them out only while the blurred scene is the scene and
// the bloom and flare targets are black) the picture is the same.
float4 FinalPicture(QuadPixel i, bool realistic, bool layers)
{
    float3 colour = tScene.SampleLevel(sPassLinear, i.uv, 0).rgb;
    if (layers) {
        const float depth = tFinalDepth.Load(int3(i.pos.xy, 0)).r;
        const float dist = depth < 1.0 ? distance(WorldFromDepth(i.uv, depth), vCameraPos) : 1e6;
        colour = lerp(colour, tBlurred.SampleLevel(sPassLinear, i.uv, 0).rgb, FocusBlur(dist));
        colour += tBloom.SampleLevel(sPassLinear, i.uv, 0).rgb;
        colour += tSunFlare.SampleLevel(sPassLinear, i.uv, 0).rgb;
    }

    const float grey = Luma(colour);
    colour = lerp(colour, float3(grey, grey, grey), saturate(fDesaturation));

    const float white = max(fCineLinearWhite, 0.001);
    const float3 film = FilmCurve(colour * (realistic ? 1.1 : 1.0) * white) / FilmCurve(float3(white, white, white));
    colour = lerp(colour, saturate(film), saturate(fCinematicFilter));
    if (realistic) {
        // Cooler shadows and a soft darkening towards the corners.
        colour = lerp(colour * float3(0.94, 0.98, 1.06), colour, saturate(Luma(colour) * 2.0));
        const float corner = length(i.uv - 0.5) * 1.2;
        colour *= 1.0 - 0.25 * corner * corner * corner;
    }
    return float4(ApplyPalette(saturate(colour)), 1.0);
}

float4 FinalCombine(QuadPixel i) : SV_Target0
{
    return FinalPicture(i, false, true);
}

float4 FinalCombineR(QuadPixel i) : SV_Target0
{
    return FinalPicture(i, true, true);
}

float4 FinalCombineBare(QuadPixel i) : SV_Target0
{
    return FinalPicture(i, false, false);
}

float4 FinalCombineRBare(QuadPixel i) : SV_Target0
{
    return FinalPicture(i, true, false);
}
