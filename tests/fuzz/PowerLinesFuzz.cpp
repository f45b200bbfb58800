// The power-line scripts of "scripts\slupy\": the choice by the "world" line
// and the reading of the lines, then a cable rebuild into the staging copy.
// Two poles of the sample model stand in the fixture's world, so "slup"
// lines find objects with sockets. Every name ends within its field, a line
// holds at most 15 sockets (the fields past the count empty), every pole has
// its object's name, and the rebuild stays inside the buffer's room with 12
// vertices and 4 triangles a piece.
#include "tests/fuzz/FuzzTarget.h"

#include "core/engine/Engine.h"
#include "environment/PowerLines.h"
#include "render/frame/Camera.h"
#include "render/meshes/MeshSockets.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* SCRIPT = "scripts\\slupy\\fuzz.txt";
constexpr const char* POLE_MODEL = "models\\slupy\\slup01_nocenter.x";

// The sample pole's sockets and two poles of it in the first mesh slots.
void PlacePoles()
{
    static bool s_bPlaced = false;
    if (s_bPlaced)
        return;
    s_bPlaced = true;
    MeshSocketsMgr::ReadFile("scripts\\mesh_sockets\\slup01.txt");
    for (int i = 0; i < 2; ++i) {
        strObject& o = Engine.m_hObjects[i];
        o.bActive = 1;
        o.ObjectType = OBJECT_MESH;
        std::snprintf(o.szName, sizeof(o.szName), "slup0%d", i + 1);
        std::snprintf(o.szFileName, sizeof(o.szFileName), "%s", POLE_MODEL);
        o.vPosition = {30.0f * static_cast<float>(i), 0.0f, 0.0f};
        o.mWorld = vm::IDENTITY_4X4;
        o.mWorld.m[3][0] = o.vPosition.x;
    }
    if (Engine.m_MeshMark < 2)
        Engine.m_MeshMark = 2;
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", "worlds\\fuzz.w");
}

} // namespace

FUZZ_TARGET(slupy_txt)(const uint8_t* data, size_t size)
{
    PlacePoles();
    fuzz::WriteGameFile(SCRIPT, data, size);
    const char* path = SlupMgr::LoadForWorld();
    FUZZ_CHECK(path[0] == 0 || std::strcmp(path, SCRIPT) == 0);
    SlupMgr::ReadScript(SCRIPT);
    for (const strLinia& line : SlupMgr::m_Lines) {
        FUZZ_CHECK(line.dwSockets <= SLUP_FILLED_SOCKETS);
        for (uint32_t k = 0; k < static_cast<uint32_t>(SLUP_MAX_SOCKETS); ++k) {
            FUZZ_CHECK(fuzz::IsTerminated(line.szSockets[k], SLUP_SOCKET_NAME));
            FUZZ_CHECK(k < line.dwSockets || line.szSockets[k][0] == 0);
        }
        for (const strSlup& pole : line.Poles) {
            FUZZ_CHECK(fuzz::IsTerminated(pole.szName, sizeof(pole.szName)));
            FUZZ_CHECK(pole.vPos.x == 0.0f || pole.vPos.x == 30.0f);
            for (uint32_t k = 0; k < line.dwSockets; ++k) {
                FUZZ_CHECK(pole.bHasSocket[k] <= 1);
                // A socket named after the pole's "slup" line is not on that
                // pole: no point, no sag, its wire skipped.
                FUZZ_CHECK(!pole.bHasSocket[k] || (pole.fSag[k] >= 0.3f && pole.fSag[k] < 0.44f));
            }
        }
    }

    // The rebuild's CPU part into the staging copy, the camera at the poles.
    g_Camera.vPosition = {0.0f, 0.0f, 0.0f};
    SlupMgr::m_Verts.assign(CABLE_VB_VERTICES, strCableVertex{});
    SlupMgr::m_bMapped = true;
    SlupMgr::WriteCables();
    SlupMgr::m_bMapped = false;
    FUZZ_CHECK(SlupMgr::m_dwVertices <= CABLE_VB_VERTICES);
    FUZZ_CHECK(SlupMgr::m_dwVertices % CABLE_PIECE_VERTICES == 0);
    FUZZ_CHECK(SlupMgr::m_dwTriangles * 3 == SlupMgr::m_dwVertices);
    SlupMgr::Clear();
}
