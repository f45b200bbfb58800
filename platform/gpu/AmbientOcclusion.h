// Screen-space ambient occlusion: how much of the sky each visible point
// sees, from the scene's depth alone. One full-screen pass rebuilds every
// pixel's view-space position and surface from the depth, looks at points on
// a spiral around it within a world radius, and darkens the pixel by how far
// they rise above its surface. The result goes into a one-channel target:
// 1 open sky, 0 fully occluded.
//
// The kit keeps its own shaders and buffers (made on first use on the device
// it is given) and its parameters between frames; callers send new
// parameters only when they change. Every call returns 0 on success and a
// non-zero status when it could not do its work. Main thread only.
#pragma once

#include <cstdint>

namespace plat::gpu {

class Device;
class Context;
struct ShaderResourceView;
struct RenderTargetView;

constexpr int AO_PARAMS = 10;
// The parameter block's fields the kit reads: the world radius the
// occlusion is looked for in, the exponent of the result (its strength),
// the share of each occluder (intensity) and the higher quality (1: twice the
// samples). The other fields are accepted and kept.
constexpr int AO_PARAM_RADIUS = 0;
constexpr int AO_PARAM_EXPONENT = 3;
constexpr int AO_PARAM_INTENSITY = 4;
constexpr int AO_PARAM_HIGH_QUALITY = 6;

// The depth the next RenderAO reads: a view of the scene's depth buffer
// (depths 0..1 from a perspective projection), its near and far clip
// distances; the last three values are the depth range mapped (0, 1) and an
// unused bias, kept for the caller's block.
int SetViewSpaceDepthsForAO(Device* device, ShaderResourceView* depth, float nearZ, float farZ, float minDepth,
                            float maxDepth, float bias);
// The parameter block (AO_PARAMS values).
int SetAOParams(const float* params);
// Renders the occlusion into the target (its whole size) with the vertical
// field of view in radians; the context's shaders, resources, samplers,
// buffers, states, viewport and targets are left changed.
int RenderAO(Device* device, Context* context, RenderTargetView* target, float fovY);
// Releases the kit's shaders and buffers (device shut-down).
int ReleaseAOContext();

} // namespace plat::gpu
