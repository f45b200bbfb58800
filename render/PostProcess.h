// Post-processing: HDR, bloom, sun flare, depth of field, anti-aliasing and
// the cinematic filter.
//
// Stand-in until post-processing is built (rendering): the sun's screen
// position is not computed. The post-processing unit replaces this one.
#pragma once

class EPostProcess {
public:
    EPostProcess();
    virtual ~EPostProcess();
    EPostProcess(const EPostProcess&) = delete;
    EPostProcess& operator=(const EPostProcess&) = delete;

    // Once a frame from the engine update.
    void UpdateSunScreenPosition();
};

extern EPostProcess& PostProcess;
