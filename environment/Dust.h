// Dust: the dust clouds raised by machines on dry ground.
//
// Stand-in until the dust is built (environment and world effects): no grid
// exists. The environment subsystem replaces this unit.
#pragma once

class CDust {
public:
    static void Update();
    // World leave: the dust grid and its vertex buffer.
    static void Release();
    // World entry: the grid is made again before it is used.
    static void ClearGridReady();
    // The dust clouds over the lit scene (stand-in: none).
    static void Render();

    // The dust system runs (stand-in: on, with nothing to draw).
    static inline bool s_bOn = true;
};
