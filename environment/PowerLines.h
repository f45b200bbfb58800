// Power lines: cables hung between the poles a world places as ordinary
// objects. A script of "scripts\slupy\" names, for one world, its lines: the
// sockets of the pole mesh (one per wire) and the pole objects each line runs
// through. At world entry the world's script is found and read; whenever the
// camera has moved more than 20 units, every span near the camera is rebuilt
// into one dynamic vertex buffer (each wire sags in ten straight pieces, each
// piece two crossed ribbons) and drawn in the world-effects pass with
// "SlupMgr.tga" through the "Cable" effect in its cable mode. The vertex
// colours carry each wire's sway weight and phase for the cable shader.
// Main thread only.
#pragma once

#include "core/objects/Object.h"
#include "platform/math/VMath.h"

#include <cstdint>
#include <vector>

namespace plat::gpu {
class Context;
struct Buffer;
} // namespace plat::gpu

constexpr int SLUP_MAX_SOCKETS = 16;             // socket fields of a line
constexpr uint32_t SLUP_FILLED_SOCKETS = 15;     // of which at most this many are filled
constexpr int SLUP_SOCKET_NAME = 64;             // socket name, terminator included
constexpr int SLUP_POLE_NAME = OBJECT_NAME;      // pole name, terminator included
constexpr float SLUP_DEFAULT_THICKNESS = 0.05f;
constexpr const char* SLUP_FOLDER = "scripts\\slupy";
constexpr const char* SLUP_PATTERN = "*.txt";
constexpr const char* SLUP_TEXTURE = "SlupMgr.tga";
constexpr int SLUP_LINE_CHARS = 256;

// The cable buffer: 4,423,896 bytes, of which 122,880 vertices of 36 bytes
// are used; a piece is not started with fewer than 33 places left.
constexpr uint32_t CABLE_VB_BYTES = 4423896;
constexpr uint32_t CABLE_VERTEX_BYTES = 36;
constexpr uint32_t CABLE_VB_VERTICES = 122880;
constexpr uint32_t CABLE_PIECE_RESERVE = 33;
constexpr uint32_t CABLE_PIECE_VERTICES = 12;
constexpr uint32_t CABLE_WIRE_PIECES = 10;
// The camera moves this far (3D) before the cables are built again.
constexpr float CABLE_REBUILD_DISTANCE = 20.0f;
// Spans whose two poles both lie farther than "FarZ" + this are not built.
constexpr float CABLE_RANGE_MARGIN = 50.0f;
// The last rebuild position at world entry: far from anywhere.
constexpr float CABLE_NO_REBUILD = 999999.0f;

// The position-colour-texture vertex.
struct strCableVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};
static_assert(sizeof(strCableVertex) == CABLE_VERTEX_BYTES, "cable vertex");

// One pole of a line.
struct strSlup {
    vm::Float3 vPos{0.0f, 0.0f, 0.0f};            // the pole object's position
    vm::Float3 vSockets[SLUP_MAX_SOCKETS] = {};    // world points of the line's sockets on it
    float fSag[SLUP_MAX_SOCKETS] = {};             // per wire: 0.3 + 0.14 x a random fraction
    float fPhase[SLUP_MAX_SOCKETS] = {};           // per wire: 2 pi x a random fraction
    // Per wire: the socket was found on this pole (a span skips a wire whose
    // socket is missing on either of its poles).
    uint8_t bHasSocket[SLUP_MAX_SOCKETS] = {};
    char szName[SLUP_POLE_NAME] = {};
};

// One power line.
struct strLinia {
    char szSockets[SLUP_MAX_SOCKETS][SLUP_SOCKET_NAME] = {};
    uint32_t dwSockets = 0;
    float fThickness = SLUP_DEFAULT_THICKNESS;
    // The poles in script order; the newest (the back) comes first in the
    // line's pole list, so a span joins a pole and the one read before it.
    std::vector<strSlup> Poles;
};

class SlupMgr {
public:
    // World entry, before the script is read: the last rebuild position
    // := (999999, 999999, 999999), so the first update rebuilds.
    static void ResetLimits();
    // World entry, after the script: the cable counts cleared.
    static void ClearCounters();
    // The path ("scripts\slupy\<file>") of the first file of the sorted
    // listing "scripts\slupy\*.txt" (folders and names beginning with a dot
    // skipped) that has a "world" line equal to the running world's file name
    // ignoring case; empty when none has. The text stays valid until the next
    // call.
    static const char* LoadForWorld();
    // Reads a line script; nothing for an empty path.
    static void ReadScript(const char* path);
    // Once a frame from the engine update: the rebuild after 20 units of
    // camera movement.
    static void Update();
    // The world-effects pass: the cables through the "Cable" effect.
    static void Render(plat::gpu::Context* context);
    static void Render();
    // World leave: every line and pole freed, the buffers released.
    static void Clear();

    // The rebuild: the buffer made when missing, mapped with discard, every
    // span in range written, only the written vertices uploaded.
    static void RebuildCableVB();
    // The CPU part of the rebuild: every span in range written into the
    // staging copy from its start, the counts set.
    static void WriteCables();
    // One wire from A to B with the line's thickness, the pole's sag factor
    // and phase of the wire.
    static void BuildCables(const vm::Float3& a, const vm::Float3& b, float thickness, float sag, float phase);
    // One piece from S to E with its end weights; nothing when the thickness
    // is below 0.01, nothing is mapped, fewer than 33 places remain or the
    // piece is shorter than 0.01.
    static void BuildCableSpan(const vm::Float3& s, const vm::Float3& e, float thickness, float weightStart,
                               float weightEnd, float phase);
    static bool CreateCableVB();

    // The lines in script order; the newest (the back) comes first.
    static std::vector<strLinia> m_Lines;
    static plat::gpu::Buffer* m_pCableVB;
    static plat::gpu::Buffer* m_pModeCB;        // the "Cable" effect's per-object block: cable mode
    static std::vector<strCableVertex> m_Verts; // the staging copy of the cable buffer
    static bool m_bMapped;                      // pieces are written only while set
    static uint32_t m_dwVertices;
    static uint32_t m_dwTriangles;
    static vm::Float3 m_vLastRebuild;
};
