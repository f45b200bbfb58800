// The repeated-object manager: repeated scenery kept outside the object table
// and turned into engine objects near the camera.
//
// Stand-in until the repeated-object manager is built (world, scripting and
// game flow): no placement file is read, so nothing streams in. The world
// subsystem replaces this unit.
#pragma once

#include <cstdint>

namespace plat::gpu { class Context; }

class ObjectMgr {
public:
    ObjectMgr();
    virtual ~ObjectMgr();
    ObjectMgr(const ObjectMgr&) = delete;
    ObjectMgr& operator=(const ObjectMgr&) = delete;

    // Once a frame from the engine update.
    void Update();
    // World start: reads the placement file of the world (the world file's
    // name with ".om" added) after the world file.
    void LoadOm(const char* worldFileName);
    // World entry: buffers, atlas and the first objects near the camera.
    void OnEnterWorld();
    // World leave: the counters, the two GPU buffers, then every definition
    // with its instances' engine objects.
    void ClearCounters();
    void ReleaseBuffers();
    void Clear();
    // Render sequence, when m_bRebuildVB is set: the billboard vertex buffer
    // of the instances without an engine object.
    void RebuildVB(plat::gpu::Context* context);
    // The scene pass: billboards of the instances without an engine object.
    void RenderBillboards(plat::gpu::Context* context);

    // Set when a billboard instance came or went.
    uint8_t m_bRebuildVB = 0;
    // The time of the last placement pass; -9999 asks for one at the next
    // update (stand-in: kept only).
    float m_fUpdateMark = 0.0f;
};

extern ObjectMgr& g_ObjectMgr;
