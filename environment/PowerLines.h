// Power lines: the poles and wires of the world's power-line script.
//
// Stand-in until the power lines are built (environment and world effects):
// no script is read, so there are none. The environment subsystem replaces
// this unit.
#pragma once

class SlupMgr {
public:
    // Once a frame from the engine update.
    static void Update();
    // World leave: every pole and wire goes.
    static void Clear();
    // World entry: the three distance limits := 999999 and the counters cleared.
    static void ResetLimits();
    static void ClearCounters();
    // The power-line script of the current world (empty: none), and its reading.
    static const char* LoadForWorld();
    static void ReadScript(const char* name);
    // The wires over the lit scene (stand-in: none).
    static void Render();
};
