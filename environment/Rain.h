// Rain: the falling drops around the camera.
//
// Stand-in until the rain is built (environment and world effects): no
// buffer exists and no drop falls. The environment subsystem replaces this
// unit.
#pragma once

class COpady {
public:
    static void Init();
    static void Update();
    static bool HasBuffers();
    static void Release();
    // The drops over the lit scene (stand-in: none).
    static void Render();
};
