// Named socket points of static meshes, read from "scripts\mesh_sockets\".
//
// Stand-in until the mesh sockets are built (rendering): no socket file is
// read. The mesh-sockets unit replaces this one.
#pragma once

class MeshSocketsMgr {
public:
    // Reads every socket file; returns the number read.
    static int LoadAll();
};
