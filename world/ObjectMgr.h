// The repeated-object manager: repeated scenery kept outside the object table
// and turned into engine objects near the camera.
//
// Stand-in until the repeated-object manager is built (world, scripting and
// game flow): no placement file is read, so nothing streams in. The world
// subsystem replaces this unit.
#pragma once

class ObjectMgr {
public:
    ObjectMgr();
    virtual ~ObjectMgr();
    ObjectMgr(const ObjectMgr&) = delete;
    ObjectMgr& operator=(const ObjectMgr&) = delete;

    // Once a frame from the engine update.
    void Update();
};

extern ObjectMgr& g_ObjectMgr;
