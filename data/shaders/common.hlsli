// Declarations shared by every effect: the frame's constant buffers, the
// shared samplers and the small lighting helpers. Each cbuffer is laid out
// std140-compatible (a float3 always starts a 16-byte row; a lone float may
// follow it in the same row) and matches its C++ struct in
// render/frame/FrameConstants.h member for member; a test compares the offsets.
//
// Registers used by the scene passes:
//   b0 CBMatrices (the mini-map and mirror views bind CBMatricesSimple here,
//      same layout)          b1 CBSceneParams      b2 CBTextureParams
//   b3 CBMovementParams (vertex stage; skinned meshes keep their bone
//      matrices in b3 instead: define SKIN_BONES_IN_B3 before including)
//   b4 CBWorld               b5 the machine buffer  b6 the temporary values
//   t0 picture  t1 normal map  t2 environment  t3 detail map  t4 pass view
//   t5, t6 the global dirt texture and its normal map (USE_GLOBAL_DIRT)
//   s0 linear  s1 anisotropic  s2 point  s3 comparison (shadow maps)
//
// Matrices arrive transposed and are declared column-major (the default), so
// mul(v, M) transforms a row vector as on the C++ side.
#ifndef COMMON_HLSLI
#define COMMON_HLSLI

// An effect with a b0 block of its own defines OWN_B0_BLOCK first.
#ifndef OWN_B0_BLOCK
cbuffer CBMatrices : register(b0)
{
    float4x4 mViewProj;          // camera view x projection
    float4x4 mShadowNearProj;    // near sky-light shadow map view x projection
    float4x4 mShadowFarProj;     // far sky-light shadow map view x projection
};
#endif

cbuffer CBSceneParams : register(b1)
{
    float3 vSkyLightDir;         // normalised, pointing from the sun into the scene
    float fScenePad0;
    float3 vSkyLightColour;      // colour x intensity
    float fScenePad1;
    float3 vAmbientColour;
    float fScenePad2;
    float3 vFogColour;
    float fScenePad3;
    float3 vCameraPos;
    float fScenePad4;
    float fFogNear;
    float fFogInvRange;          // 1 / (far - near)
    float fFogMax;
    float fFogCone;
    float fTreeNormalAdjustment;
    float fExposure;
    float fBloomPower;
    float fBloomCone;
    float fShadowMapSize;        // 2048 or 4096
    float fScenePad5;
    float fScenePad6;
    float fScenePad7;
};

cbuffer CBTextureParams : register(b2)
{
    float fSpecular;             // 1 specular, 0 matte
    float fSpecularPower;
    float fDetailDensity;
    float fTexturePad0;
    int iHasEnvironment;         // an environment cube is bound at t2
    int iHasDetail;              // a detail map is bound at t3
    int iDetailAsNormal;
    float fNormalDensity;
};

#ifndef SKIN_BONES_IN_B3
cbuffer CBMovementParams : register(b3)
{
    float fWindMain0;            // 0.1 x sin(phase) of the two wind channels
    float fWindSecond0;
    float fWindMain1;
    float fWindSecond1;
};
#endif

cbuffer CBWorld : register(b4)
{
    float4x4 mWorld;             // the object's world matrix
};

SamplerState sLinear : register(s0);
SamplerState sAnisotropic : register(s1);
SamplerState sPoint : register(s2);
SamplerComparisonState sComparison : register(s3);

#ifdef USE_GLOBAL_DIRT
Texture2D tGlobalDirt : register(t5);
Texture2D tGlobalDirtNormal : register(t6);

// The global dirt texture tiled over the world's ground plan: its colour is
// the dirt's, its alpha how much dirt lies there; dirt gathers more on faces
// that do not face upwards. A slot with no texture reads black there: no dirt.
float3 ApplyGlobalDirt(float3 colour, float3 worldPos, float3 normal)
{
    float4 dirt = tGlobalDirt.Sample(sLinear, worldPos.xz * (1.0 / 16.0));
    float present = step(0.001, dirt.r + dirt.g + dirt.b);
    float amount = dirt.a * present * saturate(1.0 - normal.y * 0.5) * 0.6;
    return lerp(colour, colour * dirt.rgb * 2.0, amount);
}
#endif

// Diffuse light of the sun and the sky's ambient on a surface.
float3 SunLight(float3 normal)
{
    float nDotL = saturate(dot(normal, -vSkyLightDir));
    return vAmbientColour + vSkyLightColour * nDotL;
}

// The sun's highlight, by the texture's specular parameters.
float3 SunSpecular(float3 normal, float3 worldPos)
{
    float3 toEye = normalize(vCameraPos - worldPos);
    float3 halfway = normalize(toEye - vSkyLightDir);
    float s = pow(saturate(dot(normal, halfway)), max(fSpecularPower, 1.0));
    return vSkyLightColour * (s * fSpecular);
}

// Fog amount at a point: 0 before the near distance, rising to the maximum.
float FogAmount(float3 worldPos)
{
    float d = distance(worldPos, vCameraPos);
    return saturate((d - fFogNear) * fFogInvRange) * fFogMax;
}

// The fog's colour seen along a direction: brighter towards the sun.
float3 FogColourToward(float3 worldPos)
{
    float3 view = normalize(worldPos - vCameraPos);
    float toSun = saturate(dot(view, -vSkyLightDir));
    return vFogColour + vSkyLightColour * (pow(toSun, max(fFogCone, 1.0)) * 0.25);
}

float3 ApplyFog(float3 colour, float3 worldPos)
{
    return lerp(colour, FogColourToward(worldPos), FogAmount(worldPos));
}

// Wind sway of a vertex: the two channels' phases, stronger the higher the
// vertex stands above its object's origin.
#ifndef SKIN_BONES_IN_B3
float3 WindOffset(float3 worldPos, float height)
{
    float phase = dot(worldPos.xz, float2(0.05, 0.07));
    float sway = fWindMain0 + fWindSecond0 * sin(phase);
    float swayZ = fWindMain1 + fWindSecond1 * cos(phase);
    return float3(sway, 0.0, swayZ) * max(height, 0.0);
}
#endif

// Whether a patch's triangle, grown by `margin` metres, lies wholly outside
// one side of the view volume of `viewProj` (the hull stages drop such a
// patch). Each side is a plane in clip space (-w <= x, y <= w; 0 <= z <= w);
// a world-space step of length `margin` changes a plane's value by at most
// `margin` times the length of its world gradient.
bool PatchOutsideView(float3 a, float3 b, float3 c, float margin, float4x4 viewProj)
{
    const float4 ca = mul(float4(a, 1.0), viewProj);
    const float4 cb = mul(float4(b, 1.0), viewProj);
    const float4 cc = mul(float4(c, 1.0), viewProj);
    const float4 ex = mul(float4(1.0, 0.0, 0.0, 0.0), viewProj);
    const float4 ey = mul(float4(0.0, 1.0, 0.0, 0.0), viewProj);
    const float4 ez = mul(float4(0.0, 0.0, 1.0, 0.0), viewProj);
    const float4 planes[6] = {
        float4(1.0, 0.0, 0.0, 1.0), float4(-1.0, 0.0, 0.0, 1.0),
        float4(0.0, 1.0, 0.0, 1.0), float4(0.0, -1.0, 0.0, 1.0),
        float4(0.0, 0.0, 1.0, 0.0), float4(0.0, 0.0, -1.0, 1.0)
    };
    [unroll] for (int k = 0; k < 6; ++k) {
        const float4 plane = planes[k];
        const float slack = -margin * length(float3(dot(ex, plane), dot(ey, plane), dot(ez, plane)));
        if (dot(ca, plane) < slack && dot(cb, plane) < slack && dot(cc, plane) < slack)
            return true;
    }
    return false;
}

#endif
