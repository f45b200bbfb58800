// Post-processing: HDR, bloom, sun flare, depth of field, anti-aliasing and
// the cinematic filter.
//
// Stand-in until post-processing is built (rendering): the sun's screen
// position is not computed, the focus does not move and no ambient
// occlusion is drawn. The post-processing unit replaces this one.
#pragma once

#include <cstdint>

namespace plat::gpu { class Context; }

class EPostProcess {
public:
    EPostProcess();
    virtual ~EPostProcess();
    EPostProcess(const EPostProcess&) = delete;
    EPostProcess& operator=(const EPostProcess&) = delete;

    // Once a frame from the engine update.
    void UpdateSunScreenPosition();
    // Once a frame from the renderer's update: the depth-of-field focus.
    void UpdateFocus();
    // Ambient occlusion of the scene, after the fields and grass are drawn.
    void ComputeAO(plat::gpu::Context* context);
    // World start: the targets, buffers and effects of post-processing;
    // world end: all of them released.
    void CreateResources();
    void Release();

    // ---- The frame's scene (render sequence) ----
    // Before the scene: marks the lights and projectors whose range holds the
    // camera.
    void UpdateLightVolumes();
    // Binds the scene targets before the scene passes (stand-in: the back
    // buffer stays bound, so the scene draws straight into it).
    void BeginScene();
    // The chain after the scene passes, ending with the picture in the back
    // buffer (stand-in: nothing to do, the scene is already there).
    void Render();
    // The last pass; alone, it puts the last post-processed picture into the
    // back buffer again (behind the menu).
    void FinalCombine(plat::gpu::Context* context);

    // Set once CreateResources has made every target.
    uint8_t m_bResourcesCreated = 0;
};

extern EPostProcess& PostProcess;
