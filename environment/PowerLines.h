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
};
