// Static meshes: the scene's opaque, machine, tessellated, alpha-tested,
// translucent, tree and grass effects, and the simple ones of the mini-map,
// the mirrors and the field-covering stamps. Vertices are the 56-byte mesh
// vertex (position, normal, tangent, binormal, texture coordinates).
#define USE_GLOBAL_DIRT
#include "common.hlsli"

// The temporary values of the passes (vertex stage): the subset's texture
// scroll and the object's value (the bale wrap level in the bale-wrap pass).
cbuffer CBTemp : register(b6)
{
    float fSubsetValue;
    float fObjectValue;
    float2 vTempPad;
};

// Dirt and wear of a machine (pixel stage, machine effect).
cbuffer CBDirtyWorn : register(b5)
{
    float fDirt;
    float fWear;
    float2 vDirtyWornPad;
};

// Grass instances: one world matrix per instance, each transposed as in
// CBWorld (bound in place of CBWorld).
cbuffer CBGrassInstances : register(b4)
{
    float4x4 mInstances[1024];
};

Texture2D tDiffuse : register(t0);
Texture2D tNormal : register(t1);
TextureCube tEnvironment : register(t2);
Texture2D tDetail : register(t3);
Texture2D tWear : register(t7);
Texture2D tWearNormal : register(t8);
Texture2D tDirtLayer : register(t9);

struct MeshVSIn
{
    float3 pos : POSITION;
    float3 normal : NORMAL;
    float3 tangent : TANGENT;
    float3 binormal : BINORMAL;
    float2 uv : TEXCOORD0;
};

// The instanced forms add the instance's world matrix, row by row.
struct MeshInstanceVSIn
{
    float3 pos : POSITION;
    float3 normal : NORMAL;
    float3 tangent : TANGENT;
    float3 binormal : BINORMAL;
    float2 uv : TEXCOORD0;
    float4 row0 : mTransform0;
    float4 row1 : mTransform1;
    float4 row2 : mTransform2;
    float4 row3 : mTransform3;
};

// Ground decals: world-space vertices with a colour (alpha: fade-in).
struct DecalVSIn
{
    float3 pos : POSITION;
    float4 colour : COLOR0;
    float2 uv : TEXCOORD0;
};

struct MeshPSIn
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float3 worldPos : TEXCOORD1;
    float3 normal : TEXCOORD2;
    float3 tangent : TEXCOORD3;
    float3 binormal : TEXCOORD4;
    float4 colour : COLOR0;
};

// The control points of the tessellated effects (world space).
struct MeshCP
{
    float3 worldPos : TEXCOORD1;
    float3 normal : TEXCOORD2;
    float3 tangent : TEXCOORD3;
    float3 binormal : TEXCOORD4;
    float2 uv : TEXCOORD0;
};

struct MeshPatch
{
    float edges[3] : SV_TessFactor;
    float inside : SV_InsideTessFactor;
};

struct SimplestPSIn
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
};

// ---- Vertex stages ----

MeshPSIn MeshOutput(float3 worldPos, float4x4 world, MeshVSIn i)
{
    MeshPSIn o;
    o.pos = mul(float4(worldPos, 1.0), mViewProj);
    o.worldPos = worldPos;
    o.normal = normalize(mul(i.normal, (float3x3)world));
    o.tangent = normalize(mul(i.tangent, (float3x3)world));
    o.binormal = normalize(mul(i.binormal, (float3x3)world));
    o.uv = i.uv;
    o.colour = float4(1.0, 1.0, 1.0, 1.0);
    return o;
}

MeshVSIn FromInstance(MeshInstanceVSIn i, out float4x4 world)
{
    world = float4x4(i.row0, i.row1, i.row2, i.row3);
    MeshVSIn v;
    v.pos = i.pos;
    v.normal = i.normal;
    v.tangent = i.tangent;
    v.binormal = i.binormal;
    v.uv = i.uv;
    return v;
}

MeshPSIn VS(MeshVSIn i)
{
    float3 worldPos = mul(float4(i.pos, 1.0), mWorld).xyz;
    MeshPSIn o = MeshOutput(worldPos, mWorld, i);
    // The subset's texture scroll (conveyor belts and the like).
    o.uv.y += fSubsetValue;
    return o;
}

MeshPSIn VS_I(MeshInstanceVSIn input)
{
    float4x4 world;
    MeshVSIn i = FromInstance(input, world);
    return MeshOutput(mul(float4(i.pos, 1.0), world).xyz, world, i);
}

// Bale wrap: the wrap's opacity follows the object's wrap level.
MeshPSIn VSBaleWrap(MeshVSIn i)
{
    float3 worldPos = mul(float4(i.pos, 1.0), mWorld).xyz;
    MeshPSIn o = MeshOutput(worldPos, mWorld, i);
    o.colour.a = saturate(fObjectValue);
    return o;
}

// Trees sway in the wind, the more the higher above their foot.
MeshPSIn TreeVS(MeshVSIn i)
{
    float3 worldPos = mul(float4(i.pos, 1.0), mWorld).xyz;
    worldPos += WindOffset(worldPos, i.pos.y * 0.1);
    return MeshOutput(worldPos, mWorld, i);
}

MeshPSIn TreeVS_I(MeshInstanceVSIn input)
{
    float4x4 world;
    MeshVSIn i = FromInstance(input, world);
    float3 worldPos = mul(float4(i.pos, 1.0), world).xyz;
    worldPos += WindOffset(worldPos, i.pos.y * 0.1);
    return MeshOutput(worldPos, world, i);
}

// Grass: one instanced draw per model, the instance matrices in b4.
MeshPSIn PGrassVS(MeshVSIn i, uint instance : SV_InstanceID)
{
    float4x4 world = mInstances[instance % 1024];
    float3 worldPos = mul(float4(i.pos, 1.0), world).xyz;
    worldPos += WindOffset(worldPos, i.pos.y * 0.5);
    return MeshOutput(worldPos, world, i);
}

// Ground decals lie on the terrain in world space, facing up.
MeshPSIn VSPGround(DecalVSIn i)
{
    MeshPSIn o;
    o.pos = mul(float4(i.pos, 1.0), mViewProj);
    o.worldPos = i.pos;
    o.normal = float3(0.0, 1.0, 0.0);
    o.tangent = float3(1.0, 0.0, 0.0);
    o.binormal = float3(0.0, 0.0, 1.0);
    o.uv = i.uv;
    o.colour = i.colour;
    return o;
}

// Stamps into the field coverings and the mini-map overlays: view space of
// the simple matrices, no lighting.
SimplestPSIn VSSimplest(MeshVSIn i)
{
    SimplestPSIn o;
    o.pos = mul(float4(i.pos, 1.0), mViewProj);
    o.uv = i.uv;
    return o;
}

// ---- Tessellation (textures with displacement) ----

MeshCP VST(MeshVSIn i)
{
    MeshCP o;
    o.worldPos = mul(float4(i.pos, 1.0), mWorld).xyz;
    o.normal = normalize(mul(i.normal, (float3x3)mWorld));
    o.tangent = normalize(mul(i.tangent, (float3x3)mWorld));
    o.binormal = normalize(mul(i.binormal, (float3x3)mWorld));
    o.uv = i.uv;
    return o;
}

// Finer near the camera: the edge's distance is its clip-space w.
float EdgeFactor(float3 a, float3 b)
{
    float w = mul(float4((a + b) * 0.5, 1.0), mViewProj).w;
    return clamp(40.0 / max(w, 1.0), 1.0, 16.0);
}

MeshPatch PatchHST(InputPatch<MeshCP, 3> ip)
{
    MeshPatch p;
    p.edges[0] = EdgeFactor(ip[1].worldPos, ip[2].worldPos);
    p.edges[1] = EdgeFactor(ip[2].worldPos, ip[0].worldPos);
    p.edges[2] = EdgeFactor(ip[0].worldPos, ip[1].worldPos);
    p.inside = (p.edges[0] + p.edges[1] + p.edges[2]) / 3.0;
    return p;
}

[domain("tri")]
[partitioning("fractional_odd")]
[outputtopology("triangle_cw")]
[outputcontrolpoints(3)]
[patchconstantfunc("PatchHST")]
MeshCP HST(InputPatch<MeshCP, 3> ip, uint id : SV_OutputControlPointID)
{
    return ip[id];
}

// The normal map's alpha is the height: 1 stays on the surface, lower
// values sink into it.
[domain("tri")]
MeshPSIn DST(MeshPatch patch, float3 bary : SV_DomainLocation, const OutputPatch<MeshCP, 3> p)
{
    MeshPSIn o;
    float3 worldPos = p[0].worldPos * bary.x + p[1].worldPos * bary.y + p[2].worldPos * bary.z;
    float3 normal = normalize(p[0].normal * bary.x + p[1].normal * bary.y + p[2].normal * bary.z);
    float2 uv = p[0].uv * bary.x + p[1].uv * bary.y + p[2].uv * bary.z;
    float height = tNormal.SampleLevel(sLinear, uv, 0.0).a;
    worldPos += normal * ((height - 1.0) * 0.05);
    o.pos = mul(float4(worldPos, 1.0), mViewProj);
    o.worldPos = worldPos;
    o.normal = normal;
    o.tangent = normalize(p[0].tangent * bary.x + p[1].tangent * bary.y + p[2].tangent * bary.z);
    o.binormal = normalize(p[0].binormal * bary.x + p[1].binormal * bary.y + p[2].binormal * bary.z);
    o.uv = uv;
    o.colour = float4(1.0, 1.0, 1.0, 1.0);
    return o;
}

// ---- Pixel stages ----

// `extras`: whether the texture's detail map and environment picture are
// looked at. The engine draws the textures that have neither with the
// "Plain" pixel stages, which leave those reads out: this rasteriser reads
// a texture behind a branch whether the branch is taken or not.

// The surface normal with the normal map (and a detail normal map) applied,
// scaled by the texture's normal density.
float3 SurfaceNormal(MeshPSIn i, float3 mapped, bool extras)
{
    float3 n = normalize(i.normal);
    float3 t = mapped * 2.0 - 1.0;
    t.xy *= fNormalDensity;
    if (extras && iHasDetail != 0 && iDetailAsNormal != 0) {
        float3 d = tDetail.Sample(sAnisotropic, i.uv * fDetailDensity).xyz * 2.0 - 1.0;
        t.xy += d.xy;
    }
    return normalize(i.tangent * t.x + i.binormal * t.y + n * max(t.z, 0.001));
}

// The picture with the detail map over it (when it is a colour detail).
float4 SurfaceColour(float2 uv, bool extras)
{
    float4 c = tDiffuse.Sample(sAnisotropic, uv);
    if (extras && iHasDetail != 0 && iDetailAsNormal == 0)
        c.rgb *= tDetail.Sample(sAnisotropic, uv * fDetailDensity).rgb * 2.0;
    return c;
}

// Sun, sky, highlight and environment reflection on an opaque surface.
float3 LitOpaque(MeshPSIn i, float4 colour, float3 n, bool extras)
{
    float3 lit = colour.rgb * SunLight(n) + SunSpecular(n, i.worldPos) * colour.a;
    if (extras && iHasEnvironment != 0) {
        float3 view = normalize(i.worldPos - vCameraPos);
        lit += tEnvironment.Sample(sLinear, reflect(view, n)).rgb * (fSpecular * 0.25);
    }
    return lit;
}

float4 Opaque(MeshPSIn i, bool extras)
{
    float4 colour = SurfaceColour(i.uv, extras);
    float3 n = SurfaceNormal(i, tNormal.Sample(sAnisotropic, i.uv).xyz, extras);
    float3 lit = ApplyGlobalDirt(LitOpaque(i, colour, n, extras), i.worldPos, n);
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}

float4 PS(MeshPSIn i) : SV_Target
{
    return Opaque(i, true);
}

float4 PSPlain(MeshPSIn i) : SV_Target
{
    return Opaque(i, false);
}

// Machines: the dirt and wear layers over the picture, by the machine's
// dirt and wear amounts (the layers' alpha says where they show).
float4 Machine(MeshPSIn i, bool extras)
{
    float4 colour = SurfaceColour(i.uv, extras);
    float4 wear = tWear.Sample(sAnisotropic, i.uv);
    float wearAmount = saturate(wear.a * fWear);
    colour.rgb = lerp(colour.rgb, wear.rgb, wearAmount);
    float3 mapped = lerp(tNormal.Sample(sAnisotropic, i.uv).xyz, tWearNormal.Sample(sAnisotropic, i.uv).xyz,
                         wearAmount);
    float4 dirt = tDirtLayer.Sample(sAnisotropic, i.uv);
    float dirtAmount = saturate(dirt.a * fDirt);
    colour.rgb = lerp(colour.rgb, dirt.rgb, dirtAmount);
    colour.a *= 1.0 - dirtAmount;   // dirt is dull
    float3 n = SurfaceNormal(i, mapped, extras);
    float3 lit = ApplyGlobalDirt(LitOpaque(i, colour, n, extras), i.worldPos, n);
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}

float4 PSMachine(MeshPSIn i) : SV_Target
{
    return Machine(i, true);
}

float4 PSMachinePlain(MeshPSIn i) : SV_Target
{
    return Machine(i, false);
}

// Mini-map and mirrors: picture, sun and fog.
float4 PSSimple(MeshPSIn i) : SV_Target
{
    float4 colour = tDiffuse.Sample(sLinear, i.uv);
    float3 lit = colour.rgb * SunLight(normalize(i.normal));
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}

float4 PSSimplest(SimplestPSIn i) : SV_Target
{
    return tDiffuse.Sample(sLinear, i.uv);
}

// Alpha-tested surfaces (leaves, fences, decals): cut out below half alpha,
// lit on both sides.
float4 AlphaTested(MeshPSIn i, bool front, bool extras)
{
    float4 colour = SurfaceColour(i.uv, extras) * i.colour;
    clip(colour.a - 0.5);
    float3 n = SurfaceNormal(i, tNormal.Sample(sAnisotropic, i.uv).xyz, extras);
    n = front ? n : -n;
    float3 lit = colour.rgb * SunLight(n) + SunSpecular(n, i.worldPos);
    return float4(ApplyFog(lit, i.worldPos), colour.a);
}

float4 TransparentPS(MeshPSIn i, bool front : SV_IsFrontFace) : SV_Target
{
    return AlphaTested(i, front, true);
}

float4 TransparentPlainPS(MeshPSIn i, bool front : SV_IsFrontFace) : SV_Target
{
    return AlphaTested(i, front, false);
}

// Trees: alpha-tested leaves, normal-mapped, whose normals lean upwards (a
// rounder crown), with a little light through the leaves from behind.
float4 Tree(MeshPSIn i, bool front, bool extras)
{
    float4 colour = tDiffuse.Sample(sAnisotropic, i.uv);
    clip(colour.a - 0.5);
    float3 n = SurfaceNormal(i, tNormal.Sample(sAnisotropic, i.uv).xyz, extras);
    n = front ? n : -n;
    n = normalize(n + float3(0.0, fTreeNormalAdjustment, 0.0));
    float through = saturate(dot(n, vSkyLightDir)) * 0.3;
    float3 lit = colour.rgb * (SunLight(n) + vSkyLightColour * through);
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}

float4 TreePS(MeshPSIn i, bool front : SV_IsFrontFace) : SV_Target
{
    return Tree(i, front, true);
}

float4 TreePlainPS(MeshPSIn i, bool front : SV_IsFrontFace) : SV_Target
{
    return Tree(i, front, false);
}

float4 PGrassPS(MeshPSIn i) : SV_Target
{
    float4 colour = tDiffuse.Sample(sAnisotropic, i.uv);
    clip(colour.a - 0.5);
    float3 n = normalize(normalize(i.normal) + float3(0.0, 1.0, 0.0));
    float3 lit = colour.rgb * SunLight(n);
    return float4(ApplyFog(lit, i.worldPos), 1.0);
}

// Translucent surfaces (glass, foil) are blended with alpha over the scene;
// the vertex colour's alpha fades them (the bale wrap level).
float4 Translucent(MeshPSIn i, bool front, bool extras)
{
    float4 colour = SurfaceColour(i.uv, extras) * i.colour;
    float3 n = SurfaceNormal(i, tNormal.Sample(sAnisotropic, i.uv).xyz, extras);
    n = front ? n : -n;
    float3 lit = LitOpaque(i, colour, n, extras);
    return float4(ApplyFog(lit, i.worldPos), colour.a);
}

float4 TranslucentPS(MeshPSIn i, bool front : SV_IsFrontFace) : SV_Target
{
    return Translucent(i, front, true);
}

float4 TranslucentPlainPS(MeshPSIn i, bool front : SV_IsFrontFace) : SV_Target
{
    return Translucent(i, front, false);
}
