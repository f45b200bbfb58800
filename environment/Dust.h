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
};
