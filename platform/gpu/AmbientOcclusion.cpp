/*
 * Darkens pixels by how enclosed they are, working from scene depth alone. Callers hand over a
 * depth view with SetViewSpaceDepthsForAO and, when they differ, parameters with SetAOParams; both
 * are only stored in s_Kit. RenderAO then builds the GPU objects if needed, turns the stored
 * values into one constant block and draws a full-screen triangle into the target. A depth view
 * must be set before the first RenderAO, and again after ReleaseAOContext.
 */
#include "platform/gpu/AmbientOcclusion.h"

#include "platform/Log.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"

#include <cmath>
#include <cstring>

namespace plat::gpu {

namespace {

constexpr int STATUS_OK = 0;
constexpr int STATUS_BAD_ARGUMENT = 1;
constexpr int STATUS_NO_DEPTH = 2;
// Also returned when the constant buffer cannot be mapped, not just when an object could not be
// made.
constexpr int STATUS_NOT_CREATED = 3;

// The full-screen triangle, made from the vertex index.
const char* const AO_VERTEX_SHADER = R"(#version 450
out gl_PerVertex { vec4 gl_Position; };
void main()
{
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Alchemy-style obscurance: for each sample Q around the pixel P (normal N),
// max(0, (Q - P).N - bias) / (|Q - P|^2 + eps), averaged, gives the share of
// the sky hidden; samples beyond the radius count less.
const char* const AO_PIXEL_SHADER = R"(#version 450
layout(binding = 0) uniform sampler2D depthTex;
layout(std140, binding = 48) uniform AOFrame {
    vec4 clip;        // near, far, tan(fovY / 2) * aspect, tan(fovY / 2)
    vec4 shape;       // radius, exponent, intensity, samples
    vec4 screen;      // width, height, projection scale (pixels per unit at depth 1), 0
};
layout(location = 0) out vec4 result;

vec3 ViewAt(ivec2 pixel)
{
    ivec2 p = clamp(pixel, ivec2(0), ivec2(screen.xy) - 1);
    float d = texelFetch(depthTex, p, 0).r;
    float z = clip.x * clip.y / (clip.y - d * (clip.y - clip.x));
    vec2 uv = (vec2(p) + 0.5) / screen.xy;
    return vec3((uv.x * 2.0 - 1.0) * clip.z * z, (1.0 - uv.y * 2.0) * clip.w * z, z);
}

void main()
{
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    float depth = texelFetch(depthTex, pixel, 0).r;
    if (depth >= 1.0) {
        result = vec4(1.0);
        return;
    }
    vec3 P = ViewAt(pixel);
    // The surface from the nearer neighbour on each axis, so edges keep the
    // pixel's own surface.
    vec3 r = ViewAt(pixel + ivec2(1, 0)) - P, l = P - ViewAt(pixel - ivec2(1, 0));
    vec3 d = ViewAt(pixel + ivec2(0, 1)) - P, u = P - ViewAt(pixel - ivec2(0, 1));
    vec3 across = dot(r, r) < dot(l, l) ? r : l;
    vec3 down = dot(d, d) < dot(u, u) ? d : u;
    vec3 N = normalize(cross(across, down));
    if (dot(N, P) > 0.0)
        N = -N;

    float radius = shape.x;
    float radiusPixels = min(radius * screen.z / P.z, 64.0);
    int samples = int(shape.w);
    // A per-pixel turn of the spiral, so neighbours sample different points.
    float turn = fract(sin(dot(vec2(pixel), vec2(12.9898, 78.233))) * 43758.5453) * 6.2831853;
    float sum = 0.0;
    for (int i = 0; i < samples; ++i) {
        float t = (float(i) + 0.5) / float(samples);
        float angle = turn + float(i) * 2.3999632;
        vec2 offset = vec2(cos(angle), sin(angle)) * (radiusPixels * t);
        if (dot(offset, offset) < 1.0)
            continue;
        vec3 v = ViewAt(pixel + ivec2(offset)) - P;
        float vv = dot(v, v);
        float falloff = max(0.0, 1.0 - vv / (radius * radius));
        sum += max(0.0, dot(v, N) - 0.002 * P.z) / (vv + 0.01) * falloff;
    }
    float open = max(0.0, 1.0 - 2.0 * shape.z * sum / float(max(samples, 1)));
    result = vec4(pow(open, shape.y));
}
)";

// Mirrors the pixel shader's AOFrame block field by field: three vec4s of 16 bytes each, 48 in
// all. A change on one side has to be made on the other.
struct strAOFrame {
    float clip[4];
    float shape[4];
    float screen[4];
};
static_assert(sizeof(strAOFrame) == 48, "AO constant block");

// The shaders, buffer, sampler and rasterizer state belong to the kit and are released by it. The
// device and depth view are plain pointers on which no reference is taken, so the view has to
// outlive the last RenderAO that uses it.
struct strAOKit {
    Device* device = nullptr;
    Shader* vertexShader = nullptr;
    Shader* pixelShader = nullptr;
    Buffer* frame = nullptr;
    Sampler* pointSampler = nullptr;
    RasterizerState* noCull = nullptr;
    ShaderResourceView* depth = nullptr;
    float nearZ = 0.2f;
    float farZ = 1000.0f;
    // Only indices 0, 3, 4 and 6 are read: radius 2.32, exponent 0.9, intensity 1.1, and 0 for the
    // ordinary 8 samples.
    float params[AO_PARAMS] = {2.32f, 8.0f, 30.0f, 0.9f, 1.1f, 0.0f, 0.0f, 15.0f, 3.0f, 1.0f};
};

strAOKit s_Kit;

void ReleaseKitObjects()
{
    SafeRelease(s_Kit.vertexShader);
    SafeRelease(s_Kit.pixelShader);
    SafeRelease(s_Kit.frame);
    SafeRelease(s_Kit.pointSampler);
    SafeRelease(s_Kit.noCull);
    // Forgetting the device makes the next CreateKit build everything anew.
    s_Kit.device = nullptr;
}

// Builds the kit once per device; a different device drops the old objects first. The pixel shader
// alone can stand for the whole kit in the early test, because a partly failed build is released
// again below.
bool CreateKit(Device* device)
{
    if (s_Kit.device == device && s_Kit.pixelShader)
        return true;
    ReleaseKitObjects();
    s_Kit.device = device;
    s_Kit.vertexShader = device->CreateShader(Stage::Vertex, AO_VERTEX_SHADER, nullptr, 0);
    s_Kit.pixelShader = device->CreateShader(Stage::Pixel, AO_PIXEL_SHADER, nullptr, 0);
    BufferDesc desc;
    desc.byteWidth = sizeof(strAOFrame);
    desc.usage = Usage::Dynamic;
    desc.bindFlags = BIND_CONSTANT_BUFFER;
    s_Kit.frame = device->CreateBuffer(desc, nullptr);
    SamplerDesc sampler;
    sampler.minFilter = sampler.magFilter = sampler.mipFilter = Filter::Point;
    s_Kit.pointSampler = device->CreateSampler(sampler);
    RasterizerDesc rasterizer;
    // Without culling, the triangle is drawn whichever winding the context treats as the front.
    rasterizer.cull = CullMode::None;
    s_Kit.noCull = device->CreateRasterizerState(rasterizer);
    if (!s_Kit.vertexShader || !s_Kit.pixelShader || !s_Kit.frame || !s_Kit.pointSampler || !s_Kit.noCull) {
        PlatformLog("Ambient occlusion: the kit's shaders or buffers could not be made");
        ReleaseKitObjects();
        return false;
    }
    return true;
}

} // namespace

int SetViewSpaceDepthsForAO(Device* device, ShaderResourceView* depth, float nearZ, float farZ, float, float,
                            float)
{
    // Written as negated comparisons so that a NaN distance is refused too.
    if (!device || !depth || !(nearZ > 0.0f) || !(farZ > nearZ))
        return STATUS_BAD_ARGUMENT;
    s_Kit.depth = depth;
    s_Kit.nearZ = nearZ;
    s_Kit.farZ = farZ;
    return STATUS_OK;
}

int SetAOParams(const float* params)
{
    if (!params)
        return STATUS_BAD_ARGUMENT;
    // Copies all AO_PARAMS floats, so the caller's array must hold at least ten. Values are not
    // checked here; RenderAO replaces an unusable radius or exponent.
    std::memcpy(s_Kit.params, params, sizeof(s_Kit.params));
    return STATUS_OK;
}

int RenderAO(Device* device, Context* context, RenderTargetView* target, float fovY)
{
    if (!device || !context || !target || !(fovY > 0.0f))
        return STATUS_BAD_ARGUMENT;
    if (!s_Kit.depth)
        return STATUS_NO_DEPTH;
    if (!CreateKit(device))
        return STATUS_NOT_CREATED;
    // The target's size drives the whole pass. The shader fetches depth at the same pixel
    // coordinates, so the depth texture has to match the target pixel for pixel.
    const TextureDesc& size = GetDesc(ViewTexture(target));
    const float width = static_cast<float>(size.width), height = static_cast<float>(size.height);
    const float tanY = std::tan(fovY * 0.5f);

    strAOFrame frame{};
    // The shader turns depth d back into distance as near * far / (far - d * (far - near)). With
    // 0.2 and 1000, d = 0 gives 0.2, d = 0.5 about 0.4 and d = 1 gives 1000.
    frame.clip[0] = s_Kit.nearZ;
    frame.clip[1] = s_Kit.farZ;
    frame.clip[2] = tanY * width / height;
    frame.clip[3] = tanY;
    // The shader divides by the radius squared, so zero or less becomes 1. An exponent of zero or
    // less becomes 0, which turns every open share above 0 into 1, that is, no darkening.
    frame.shape[0] = s_Kit.params[AO_PARAM_RADIUS] > 0.0f ? s_Kit.params[AO_PARAM_RADIUS] : 1.0f;
    frame.shape[1] = s_Kit.params[AO_PARAM_EXPONENT] > 0.0f ? s_Kit.params[AO_PARAM_EXPONENT] : 0.0f;
    frame.shape[2] = s_Kit.params[AO_PARAM_INTENSITY];
    frame.shape[3] = s_Kit.params[AO_PARAM_HIGH_QUALITY] != 0.0f ? 16.0f : 8.0f;
    frame.screen[0] = width;
    frame.screen[1] = height;
    // Pixels covered by one unit at depth 1. For a height of 1080 and a 90 degree field of view
    // tanY is 1 and the scale 540; a radius of 2 at depth 10 then spans 108 pixels, which the
    // shader cuts to 64.
    frame.screen[2] = height * 0.5f / tanY;
    void* data = context->MapDiscard(s_Kit.frame);
    // Leaving here comes before any binding is changed, so the context's state is still the
    // caller's.
    if (!data)
        return STATUS_NOT_CREATED;
    std::memcpy(data, &frame, sizeof(frame));
    context->Unmap(s_Kit.frame);

    // No depth target is bound, since the pass samples the scene's depth and must not have it
    // attached as well.
    context->SetRenderTargets(1, &target, nullptr);
    Viewport viewport;
    viewport.width = width;
    viewport.height = height;
    context->SetViewport(viewport);
    // There is no vertex data: indices 0, 1 and 2 become the corners (-1, -1), (3, -1) and (-1,
    // 3), which cover the screen.
    context->SetInputLayout(nullptr);
    context->SetTopology(Topology::TriangleList);
    // Tessellation shaders left by an earlier draw would otherwise still take part in this one.
    context->SetShader(Stage::Hull, nullptr);
    context->SetShader(Stage::Domain, nullptr);
    context->SetShader(Stage::Vertex, s_Kit.vertexShader);
    context->SetShader(Stage::Pixel, s_Kit.pixelShader);
    context->SetBlendState(nullptr);
    context->SetDepthStencilState(nullptr, 0);
    context->SetRasterizerState(s_Kit.noCull);
    context->SetShaderResources(Stage::Pixel, 0, 1, &s_Kit.depth);
    context->SetSamplers(Stage::Pixel, 0, 1, &s_Kit.pointSampler);
    context->SetConstantBuffers(Stage::Pixel, 0, 1, &s_Kit.frame);
    context->Draw(3, 0);
    // Empties the slot so that the depth buffer is not still bound as an input when a later pass
    // draws into it.
    ShaderResourceView* none = nullptr;
    context->SetShaderResources(Stage::Pixel, 0, 1, &none);
    return STATUS_OK;
}

// Clears the depth view too, so RenderAO reports STATUS_NO_DEPTH until a new one is set.
// Parameters and clip distances are kept.
int ReleaseAOContext()
{
    ReleaseKitObjects();
    s_Kit.depth = nullptr;
    return STATUS_OK;
}

} // namespace plat::gpu
