// Power lines: the line scripts, the cable rebuild and its draw.
#include "environment/PowerLines.h"

#include "core/base/FileDamage.h"
#include "core/base/Log.h"
#include "core/base/MathUtil.h"
#include "core/base/Orientation.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/base/TextCopy.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectOps.h"
#include "environment/CableEffect.h"
#include "environment/WorldSprites.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gpu = plat::gpu;

// Hangs cables between the poles named in a script and draws them as one vertex buffer.
// LoadForWorld finds the script of the current world and ReadScript turns it into lines, each with
// sockets and poles. Update rebuilds the cables around the camera once it has moved far enough:
// RebuildCableVB maps the buffer, WriteCables picks the pole pairs in range, and BuildCables cuts
// each wire into pieces for BuildCableSpan. Vertices gather in m_Verts first, and Render draws
// what the last rebuild left.
std::vector<strLinia> SlupMgr::m_Lines;
gpu::Buffer* SlupMgr::m_pCableVB = nullptr;
gpu::Buffer* SlupMgr::m_pModeCB = nullptr;
std::vector<strCableVertex> SlupMgr::m_Verts;
bool SlupMgr::m_bMapped = false;
uint32_t SlupMgr::m_dwVertices = 0;
uint32_t SlupMgr::m_dwTriangles = 0;
vm::Float3 SlupMgr::m_vLastRebuild{CABLE_NO_REBUILD, CABLE_NO_REBUILD, CABLE_NO_REBUILD};

namespace {

// A wire's eleven points: the fraction of the way from A to B, how far the
// point hangs below the straight line in units of the sag, and the sway
// weight there (each piece joins two consecutive points).
constexpr int WIRE_POINTS = 11;
// Symmetric about the middle, with the points closer together near the poles. The three tables are
// read with the same index and must stay in step.
constexpr float WIRE_FRACTION[WIRE_POINTS] = {0.0f,  0.05f, 0.125f, 0.225f, 0.375f, 0.5f,
                                              0.625f, 0.775f, 0.875f, 0.95f, 1.0f};
// Zero at both ends, so a wire starts and finishes exactly on its sockets.
constexpr float WIRE_DROP[WIRE_POINTS] = {0.0f, 0.2f, 0.4f, 0.6f, 0.75f, 0.8f, 0.75f, 0.6f, 0.4f, 0.2f, 0.0f};
// Half the drop at each point: the wire sways most in the middle and not at all at the poles.
constexpr float WIRE_WEIGHT[WIRE_POINTS] = {0.0f, 0.1f, 0.2f, 0.3f, 0.375f, 0.4f, 0.375f, 0.3f, 0.2f, 0.1f, 0.0f};
constexpr float SAG_PER_LENGTH = 0.03f;
constexpr float SAG_BASE = 0.3f;
constexpr float SAG_RANDOM = 0.14f;
constexpr float TWO_PI = 6.28318530718f;
constexpr float MIN_THICKNESS = 0.01f;
constexpr float MIN_PIECE = 0.01f;
constexpr float HALF_WIDTH = 0.7f;    // of the thickness, the flat ribbon
constexpr float HALF_HEIGHT = 0.5f;   // of the thickness, the upright ribbon

// The sway data of a piece's end: the phase above the low byte, the weight
// in it, unpacked as a packed colour (r bits 16-23, g 8-15, b 0-7, a 24-31).
uint32_t SwayColour(float phase, float weight)
{
    // Phase 3.0 gives 765 (0x2FD) and weight 0.4 gives 102 (0x66), packed as 0x0002FD66: red 2,
    // green 253, blue 102. The weight must not exceed 1, or it would spill into the phase bits.
    const uint32_t phaseBits = static_cast<uint32_t>(static_cast<int32_t>(phase * 255.0f)) * 256u;
    return phaseBits | static_cast<uint32_t>(static_cast<int32_t>(weight * 255.0f));
}

// Or-ed into a packed colour this makes red 255 whatever the phase put there; green and blue keep
// their values.
constexpr uint32_t PLUS_RED = 0x00FF0000u;

strCableVertex Vertex(const vm::Float3& p, uint32_t colour, float u, float v)
{
    return {p.x,
            p.y,
            p.z,
            static_cast<float>((colour >> 16) & 255u) / 255.0f,
            static_cast<float>((colour >> 8) & 255u) / 255.0f,
            static_cast<float>(colour & 255u) / 255.0f,
            static_cast<float>((colour >> 24) & 255u) / 255.0f,
            u,
            v};
}

vm::Float3 Add(const vm::Float3& a, const vm::Float3& b, float k)
{
    return {a.x + b.x * k, a.y + b.y * k, a.z + b.z * k};
}

// True when the script has a "world" line naming the world (ignoring case).
bool ScriptNamesWorld(const char* path, const char* world)
{
    FILE* file = plat::OpenFile(path, "rt");
    if (!file)
        return false;
    char line[SLUP_LINE_CHARS + 1];
    bool found = false;
    // Reading stops at the first match, and a script may hold several "world" lines to serve
    // several worlds.
    while (!found && ReadNextScriptLine(line, file, SLUP_LINE_CHARS))
        found = IsKeyword(line, "world") && StrCmpNoCase(GetLineRest(line), world) == 0;
    std::fclose(file);
    return found;
}

// A "slup" line: the pole's object by name; its socket points and per wire
// a sag factor and a phase. A missing object adds no pole.
void NewPole(strLinia& line, const char* objectName, const char* poleName, CFileDamage* damage)
{
    // Poles are joined in list order, so when one is left out here its two neighbours are joined
    // to each other directly.
    const HOBJECT object = Engine.FindObjectByName(objectName, false, false);
    if (!object) {
        LogStr2("Brak slupa ", objectName);
        damage->Note("slup lines naming no object skipped");
        return;
    }
    strSlup& pole = line.Poles.emplace_back();
    CopyCut(pole.szName, sizeof(pole.szName), poleName);
    // Pole and socket positions are copied once, while the script is read; the cables do not
    // follow an object that moves later.
    pole.vPos = object->vPosition;
    // Only the sockets read so far are looked up, so a line's "socket" entries have to stand
    // before its "slup" entries.
    for (uint32_t k = 0; k < line.dwSockets; ++k) {
        if (GetObjectSocket(object, line.szSockets[k], &pole.vSockets[k], nullptr))
            pole.bHasSocket[k] = 1;
        else {
            LogStr4("Slup ", objectName, " - brak socketa ", line.szSockets[k]);
            damage->Note("sockets missing on their pole");
        }
        // Sag and phase are drawn per pole and socket, so that neighbouring wires neither hang nor
        // swing alike. They are kept here because every rebuild must give the same wire the same
        // shape.
        pole.fSag[k] = SAG_BASE + RandomFloat(SAG_RANDOM);
        pole.fPhase[k] = RandomFloat(TWO_PI);
    }
}

} // namespace

void SlupMgr::ResetLimits()
{
    // Update measures the camera's way from this position to decide on a rebuild.
    m_vLastRebuild = {CABLE_NO_REBUILD, CABLE_NO_REBUILD, CABLE_NO_REBUILD};
}

void SlupMgr::ClearCounters()
{
    // With no triangles Render draws nothing until the next rebuild, though the buffer itself
    // stays.
    m_dwVertices = 0;
    m_dwTriangles = 0;
}

const char* SlupMgr::LoadForWorld()
{
    // Static, so the returned pointer outlives the call; it holds until the next call, which
    // clears the string.
    static std::string s_Path;
    s_Path.clear();
    for (const plat::FolderEntry& entry : plat::ListFolder(SLUP_FOLDER, SLUP_PATTERN)) {
        if (entry.isFolder || entry.name.empty() || entry.name[0] == '.')
            continue;
        const std::string path = std::string(SLUP_FOLDER) + "\\" + entry.name;
        // The first matching script in the folder's order wins. Without a match the path stays
        // empty, which ReadScript takes as nothing to do.
        if (ScriptNamesWorld(path.c_str(), Engine.m_CurrentWorld)) {
            s_Path = path;
            break;
        }
    }
    return s_Path.c_str();
}

void SlupMgr::ReadScript(const char* path)
{
    if (!path || !path[0])
        return;
    FILE* file = plat::OpenFile(path, "rt");
    if (!file) {
        LogStr2("SlupMgr cant open script ", path);
        return;
    }
    CFileDamage damage(path);
    char line[SLUP_LINE_CHARS + 1];
    strLinia* current = nullptr;
    while (ReadNextScriptLine(line, file, SLUP_LINE_CHARS)) {
        if (IsKeyword(line, "linia")) {
            // Adding a line may move the vector's elements, so the pointer is taken anew each time
            // and used only until the next "linia".
            current = &m_Lines.emplace_back();
            continue;
        }
        const bool known = IsKeyword(line, "grubosc_kabla") || IsKeyword(line, "socket") || IsKeyword(line, "slup");
        // Unknown keywords are reported even before the first "linia". A "world" line passes
        // silently, as ScriptNamesWorld is its reader.
        if (!known) {
            if (!IsKeyword(line, "world"))
                damage.SkippedLine(line);
            continue;
        }
        if (!current) {
            damage.Note("lines before the first linia skipped");
            continue;   // nothing before the first line
        }
        if (IsKeyword(line, "grubosc_kabla")) {
            current->fThickness = static_cast<float>(std::atof(GetLineRest(line)));
            // The value is kept all the same; BuildCableSpan turns it away later, so a thickness
            // of 0.005 leaves the line with poles but no cables.
            if (!(current->fThickness >= MIN_THICKNESS))
                damage.Note("cable thicknesses below 0.01 (no cables)");
        } else if (IsKeyword(line, "socket")) {
            if (current->dwSockets < SLUP_FILLED_SOCKETS) {
                char* field = current->szSockets[current->dwSockets];
                const char* name = GetToken(line, 1);
                // A name as long as the field is cut too, because the terminating zero needs the
                // last character. A cut name is then what NewPole looks for on the object.
                if (std::strlen(name) >= static_cast<size_t>(SLUP_SOCKET_NAME))
                    damage.Note("names cut to their field");
                CopyCut(field, SLUP_SOCKET_NAME, name);
                ++current->dwSockets;
            } else {
                damage.Note("sockets past the 15th of a line left out");
            }
        } else if (IsKeyword(line, "slup")) {
            // Token 1 is the pole's own name; the object is named by the rest.
            char poleName[SLUP_POLE_NAME];
            CopyCut(poleName, sizeof(poleName), GetToken(line, 1));
            NewPole(*current, GetLineRest(line), poleName, &damage);
        }
    }
    // Takes the open file, so it has to come before the close.
    damage.CheckEnd(file);
    std::fclose(file);
}

void SlupMgr::Update()
{
    const vm::Float3 camera = g_Camera.vPosition;
    if (vm::Distance(camera, m_vLastRebuild) > CABLE_REBUILD_DISTANCE) {
        RebuildCableVB();
        // Stored whether or not the rebuild went through, so after a failed one the next try comes
        // only when the camera has moved on again.
        m_vLastRebuild = camera;
    }
}

bool SlupMgr::CreateCableVB()
{
    if (!g_pDevice)
        return false;
    m_pCableVB = g_pDevice->CreateBuffer({CABLE_VB_BYTES, gpu::Usage::Dynamic, gpu::BIND_VERTEX_BUFFER}, nullptr);
    if (!m_pCableVB)
        return false;
    if (!m_pModeCB)
        m_pModeCB = CreateCableModeBuffer(CABLE_MODE_WIRES);
    // Sized once to the full capacity, so BuildCableSpan can write by index and the storage does
    // not move during a rebuild.
    m_Verts.assign(CABLE_VB_VERTICES, strCableVertex{});
    return true;
}

void SlupMgr::RebuildCableVB()
{
    if (m_Lines.empty())
        return;
    if (!m_pCableVB && !CreateCableVB()) {
        LogLine("FAILED to create cable VB!");
        return;
    }
    gpu::Context* context = pImmediateContext;
    // If this fails the counts are still those of the previous rebuild, and Render goes on drawing
    // the cables it left.
    void* mapped = context ? context->MapDiscard(m_pCableVB) : nullptr;
    if (!mapped) {
        LogLine("Failed to lock cable VB!");
        return;
    }
    // BuildCableSpan writes nothing unless this is set, so it has to be raised before WriteCables
    // and dropped after the unmap.
    m_bMapped = true;
    WriteCables();
    // Only the written vertices are drawn, so only they are uploaded.
    std::memcpy(mapped, m_Verts.data(), static_cast<size_t>(m_dwVertices) * CABLE_VERTEX_BYTES);
    context->Unmap(m_pCableVB);
    m_bMapped = false;
}

void SlupMgr::WriteCables()
{
    m_dwVertices = 0;
    m_dwTriangles = 0;
    const vm::Float3 camera = g_Camera.vPosition;
    const float range = GetFarZ() + CABLE_RANGE_MARGIN;
    // Goes backwards from the line read last. Once the buffer is full BuildCableSpan drops further
    // pieces, so the lines read first are the ones to lose their cables.
    for (auto line = m_Lines.rbegin(); line != m_Lines.rend(); ++line) {
        const std::vector<strSlup>& poles = line->Poles;
        // Newest first: pole i and the next in the list, the one read before it.
        for (size_t i = poles.size(); i-- > 1;) {
            const strSlup& pole = poles[i];
            const strSlup& next = poles[i - 1];
            // One pole in range is enough, so a wire that leads out of sight is still drawn whole.
            if (vm::Distance(pole.vPos, camera) > range && vm::Distance(next.vPos, camera) > range)
                continue;
            if (line->dwSockets == 0)
                break;
            for (uint32_t k = 0; k < line->dwSockets; ++k) {
                if (!pole.bHasSocket[k] || !next.bHasSocket[k])
                    continue;   // a wire needs its socket on both poles
                // Sag and phase come from the later pole of the pair, so those of a line's first
                // pole are not used.
                BuildCables(pole.vSockets[k], next.vSockets[k], line->fThickness, pole.fSag[k], pole.fPhase[k]);
            }
        }
    }
}

void SlupMgr::BuildCables(const vm::Float3& a, const vm::Float3& b, float thickness, float sag, float phase)
{
    // Longer wires hang deeper: 40 units with a sag of 0.35 give w = 40 * 0.03 * 0.35 = 0.42, and
    // the middle point drops 0.8 * 0.42 = 0.336.
    const float w = vm::Distance(a, b) * SAG_PER_LENGTH * sag;
    const vm::Float3 ab{b.x - a.x, b.y - a.y, b.z - a.z};
    vm::Float3 points[WIRE_POINTS];
    for (int i = 0; i < WIRE_POINTS; ++i) {
        points[i] = Add(a, ab, WIRE_FRACTION[i]);
        points[i].y -= w * WIRE_DROP[i];
    }
    // Neighbouring pieces get the same point, weight and phase where they meet, which keeps the
    // wire closed while it sways.
    for (int i = 0; i + 1 < WIRE_POINTS; ++i)
        BuildCableSpan(points[i], points[i + 1], thickness, WIRE_WEIGHT[i], WIRE_WEIGHT[i + 1], phase);
}

void SlupMgr::BuildCableSpan(const vm::Float3& s, const vm::Float3& e, float thickness, float weightStart,
                             float weightEnd, float phase)
{
    // The reserve is tested before anything is written, so a piece goes in whole or not at all.
    if (thickness < MIN_THICKNESS || !m_bMapped || m_dwVertices > CABLE_VB_VERTICES - CABLE_PIECE_RESERVE ||
        m_Verts.size() < CABLE_VB_VERTICES)
        return;
    const vm::Float3 along{e.x - s.x, e.y - s.y, e.z - s.z};
    // A piece this short gives no dependable direction for the orientation below; only this piece
    // is left out, not the wire.
    if (vm::Distance(s, e) < MIN_PIECE)
        return;
    strOrientation orientation;
    InitOrientation(&orientation);
    SetOrientationDirection(&along, &orientation);
    const vm::Float3 r = orientation.vRight;
    // Thickness 0.1 gives a flat ribbon 0.14 wide and an upright one 0.1 high. The two cross along
    // the cable, so it shows from the side as well as from above.
    const float h = thickness * HALF_WIDTH;
    const float v = thickness * HALF_HEIGHT;
    const vm::Float3 up{0.0f, 1.0f, 0.0f};

    const uint32_t cs = SwayColour(phase, weightStart);
    const uint32_t ce = SwayColour(phase, weightEnd);
    strCableVertex* out = &m_Verts[m_dwVertices];
    // The flat ribbon, then the upright one (its upper vertices marked red).
    out[0] = Vertex(Add(s, r, -h), cs, 0.0f, 0.7f);
    out[1] = Vertex(Add(e, r, -h), ce, 0.0f, 0.4f);
    out[2] = Vertex(Add(s, r, h), cs, 1.0f, 0.7f);
    out[3] = Vertex(Add(s, r, h), cs, 1.0f, 0.7f);
    out[4] = Vertex(Add(e, r, -h), ce, 0.0f, 0.3f);
    out[5] = Vertex(Add(e, r, h), ce, 1.0f, 0.3f);
    out[6] = Vertex(Add(s, up, -v), cs, 1.0f, 0.7f);
    out[7] = Vertex(Add(s, up, v), cs | PLUS_RED, 0.0f, 0.7f);
    out[8] = Vertex(Add(e, up, -v), ce, 1.0f, 0.3f);
    out[9] = Vertex(Add(s, up, v), cs | PLUS_RED, 0.0f, 0.7f);
    out[10] = Vertex(Add(e, up, v), ce | PLUS_RED, 0.0f, 0.3f);
    out[11] = Vertex(Add(e, up, -v), ce, 1.0f, 0.3f);
    // Must match the twelve vertices written above, or the next piece would overlap this one or
    // leave a gap.
    m_dwVertices += CABLE_PIECE_VERTICES;
    m_dwTriangles += CABLE_PIECE_VERTICES / 3;
}

void SlupMgr::Render()
{
    Render(pImmediateContext);
}

void SlupMgr::Render(gpu::Context* context)
{
    if (!context || !m_pCableVB || m_dwTriangles == 0)
        return;
    // Paired with EndWorldSprites below; the cable's own bindings go between the two.
    BeginWorldSprites(context, g_iCableEffect);
    // The renderer's wind sways the cables.
    context->SetConstantBuffers(gpu::Stage::Vertex, 3, 1, &g_pCBMovementParams);
    BindCableMode(context, m_pModeCB);
    Renderer.SetTexture(context, Renderer.GetTexture(SLUP_TEXTURE, false), 0);
    const uint32_t stride = CABLE_VERTEX_BYTES, offset = 0;
    context->SetVertexBuffers(0, 1, &m_pCableVB, &stride, &offset);
    context->Draw(m_dwTriangles * 3, 0);
    EndWorldSprites(context);
}

void SlupMgr::Clear()
{
    m_Lines.clear();
    // clear alone keeps the capacity; this asks the vector to give the memory back as well.
    m_Lines.shrink_to_fit();
    gpu::SafeRelease(m_pCableVB);
    gpu::SafeRelease(m_pModeCB);
    // CreateCableVB fills this again together with the next buffer. The position of the last
    // rebuild is not touched here; ResetLimits takes care of that.
    m_Verts.clear();
    m_Verts.shrink_to_fit();
    m_bMapped = false;
    m_dwVertices = 0;
    m_dwTriangles = 0;
}
