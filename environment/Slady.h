// Tyre tracks: the marks wheels leave on the ground.
//
// Stand-in until the tyre tracks are built (environment and world effects):
// no buffer is made and no track is laid; only the frame time is kept. The
// environment subsystem replaces this unit.
#pragma once

class CSlady {
public:
    static void CreateBuffers();
    // World leave: the two vertex buffers.
    static void ReleaseBuffers();
    static void SetFrameTime(float frameTime);
    // Erases the track points the wheels have passed again.
    static void EraseNearPoints();
    static void FillBuffers();
    // The tracks over the lit scene (stand-in: none).
    static void Render();

    static inline float s_fFrameTime = 0.0f;
};
