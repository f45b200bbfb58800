/*
 * Lays flat square decals on the ground and keeps each in three places: a table entry, twelve
 * vertices in a CPU copy, and the same bytes in a vertex buffer. Decal i of a kind owns vertices
 * 12·i to 12·i + 11, so its index finds all three. Changes go to the table and the copy and widen
 * a dirty byte range, which is sent from the frame update or just before the draw. Tables and
 * buffers must be set up before a decal can be added, and textures are looked up after that,
 * because the lookup walks the kinds set up. Removal hides a decal and never compacts the table,
 * so indexes hold until the kind is cleared.
 */
#include "environment/GroundMgr.h"

#include "core/base/Random.h"
#include "core/base/SaveStream.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/MeshPassState.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace gpu = plat::gpu;

namespace {

struct strKindSetup {
    const char* texture;
    // halfSize is the distance from the centre to a corner, not half a side: 3.0 gives a square
    // with sides of about 4.24. lift raises the centre above the given point, and jitter bounds
    // the random shift on x and z.
    float halfSize, lift, jitter;
    uint8_t enabled, hasGeometry, randomTurn, atlasQuarter;
};

// The position in this array becomes the kind's id, which saved games store and GROUND_STRIP_KIND
// refers to, so reordering the rows would change what old saves mean. A row with hasGeometry 0
// gets no table or buffer, and AddEffect ignores that kind.
constexpr strKindSetup KIND_SETUP[GROUND_KINDS_SET_UP] = {
    {"spr_siano.tga", 3.0f, 0.4f, 1.5f, 1, 1, 1, 0},
    {"bialy.tga", 1.6f, 0.1f, 0.8f, 0, 0, 0, 1},
    {"spr_fertilizer_lezy.tga", 12.2f, 0.1f, 6.8f, 1, 1, 1, 0},
    {"bialy.tga", 2.0f, 0.1f, 0.8f, 0, 0, 0, 1},
    {"bialy.tga", 2.0f, 0.1f, 0.8f, 0, 0, 0, 1},
    {"spr_trawa_lezy.tga", 4.0f, 0.35f, 1.0f, 1, 1, 1, 0},
};

constexpr uint32_t DECAL_BYTES = GROUND_DECAL_VERTICES * GROUND_VERTEX_STRIDE;
constexpr float QUARTER_TURN = std::numbers::pi_v<float> / 2.0f;

// The random shift of one axis: sign from one draw, size from a second.
float Shift(float jitter)
{
    // The size factor is at most 65535/65536, so the shift stays strictly below the jitter. With
    // jitter 1.5, a second draw of 32768 gives 0.75 either way.
    const float sign = (GameRand() & 1) ? -1.0f : 1.0f;
    const int r = GameRand();
    return sign * static_cast<float>(r & 0xFFFF) * jitter / 65536.0f;
}

// A horizontal vector turned by `angle` about the up axis (left-handed: +x
// toward -z for a positive angle).
vm::Float3 TurnY(const vm::Float3& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {v.x * c + v.z * s, 0.0f, -v.x * s + v.z * c};
}


strGroundVertex Vertex(const vm::Float3& p, float u, float v) { return {p, {1.0f, 1.0f, 1.0f, 1.0f}, u, v}; }

} // namespace

PGroundMgr::PGroundMgr() { Clear(); }

PGroundMgr::~PGroundMgr() { Release(); }

void PGroundMgr::Clear()
{
    // This also runs from the constructor. It works there because the member initialisers have
    // already set every pointer to null, so there is nothing to delete.
    Release();
    for (uint32_t k = 0; k < MAX_GROUND_KINDS; ++k) {
        m_Kinds[k] = GroundEffectKind{};
        m_pVB[k] = nullptr;
        m_pVertices[k] = nullptr;
        m_dwDirtyFirst[k] = m_dwDirtyEnd[k] = 0;
    }
    m_dwKinds = 0;
}

void PGroundMgr::CreateKindVB(uint32_t kind)
{
    if (!m_pVertices[kind])
        m_pVertices[kind] = new strGroundVertex[GROUND_VB_DECALS * GROUND_DECAL_VERTICES]();
    // The old pointer is overwritten, so the caller must have released the previous buffer.
    // Without a device it stays null, the failure is printed, and AddEffect then refuses decals of
    // this kind.
    if (g_pDevice)
        m_pVB[kind] = g_pDevice->CreateBuffer({GROUND_VB_BYTES, gpu::Usage::Default, gpu::BIND_VERTEX_BUFFER}, nullptr);
    if (!m_pVB[kind]) {
        char line[64];
        std::snprintf(line, sizeof(line), "%s%u", "FAILED to create PGroundMgr m_pVB ", kind);
        Console.Print(line);
    }
}

void PGroundMgr::Init()
{
    // The loop below overwrites the table and buffer pointers, so a second Init would leak them
    // without this release.
    Release();
    for (uint32_t k = 0; k < GROUND_KINDS_SET_UP; ++k) {
        const strKindSetup& s = KIND_SETUP[k];
        GroundEffectKind& kind = m_Kinds[k];
        kind = GroundEffectKind{};
        kind.id = static_cast<int32_t>(k);
        std::snprintf(kind.szTexture, sizeof(kind.szTexture), "%s", s.texture);
        kind.fHalfSize = s.halfSize;
        kind.fLift = s.lift;
        kind.fJitter = s.jitter;
        kind.bEnabled = s.enabled;
        kind.bHasGeometry = s.hasGeometry;
        kind.bRandomTurn = s.randomTurn;
        kind.bAtlasQuarter = s.atlasQuarter;
        if (kind.bHasGeometry) {
            CreateKindVB(k);
            // The table is made even when the buffer failed, so Load still reads through that
            // kind's records although AddEffect adds none of them. The trailing () zeroes the
            // slots, which ClearDecals counts on.
            kind.pEffects = new strGroundEffect[GROUND_EFFECT_TABLE]();
        }
    }
    m_dwKinds = GROUND_KINDS_SET_UP;
}

void PGroundMgr::Release()
{
    for (uint32_t k = 0; k < MAX_GROUND_KINDS; ++k) {
        gpu::SafeRelease(m_pVB[k]);
        delete[] m_pVertices[k];
        m_pVertices[k] = nullptr;
        delete[] m_Kinds[k].pEffects;
        m_Kinds[k].pEffects = nullptr;
        // The counts go together with the tables, so no later loop over dwCount can reach freed
        // memory. The texture pointer is only dropped, not released here.
        m_Kinds[k].dwCount = m_Kinds[k].dwTriangles = 0;
        m_Kinds[k].pTexture = nullptr;
        m_dwDirtyFirst[k] = m_dwDirtyEnd[k] = 0;
    }
    m_dwKinds = 0;
}

void PGroundMgr::ClearDecals(uint32_t kind)
{
    GroundEffectKind& k = m_Kinds[kind];
    // Slots from the count on were never written since the table was last
    // cleared (decals are only added at the count): zeroing the ones in use
    // zeroes the table.
    if (k.pEffects)
        std::memset(static_cast<void*>(k.pEffects), 0, sizeof(strGroundEffect) * k.dwCount);
    // The count must be reset after the memset, which takes its length from it. The old vertices
    // stay in the copy and the buffer; a triangle count of 0 keeps them from being drawn until new
    // decals overwrite them.
    k.dwCount = 0;
    k.dwTriangles = 0;
}

void PGroundMgr::Reset()
{
    // All slots are walked, not just the kinds set up, so this also works before Init or after
    // Release. The texture pointers are dropped, so LoadTextures has to run again for the next
    // world.
    for (uint32_t k = 0; k < MAX_GROUND_KINDS; ++k) {
        ClearDecals(k);
        m_Kinds[k].pTexture = nullptr;
    }
}

void PGroundMgr::ClearEffects()
{
    for (uint32_t k = 0; k < MAX_GROUND_KINDS; ++k)
        ClearDecals(k);
}

void PGroundMgr::LoadTextures()
{
    // Drawn with the material binding: each with its normal map.
    for (uint32_t k = 0; k < m_dwKinds; ++k)
        m_Kinds[k].pTexture = Renderer.TextureOfSlot(Renderer.GetTexture(m_Kinds[k].szTexture, true));
}

void PGroundMgr::MarkDirty(uint32_t kind, uint32_t firstByte, uint32_t endByte)
{
    // Equal ends mean nothing is pending. Without this case the minimum below would always be 0,
    // and each upload would start at the beginning of the buffer.
    if (m_dwDirtyFirst[kind] == m_dwDirtyEnd[kind]) {
        m_dwDirtyFirst[kind] = firstByte;
        m_dwDirtyEnd[kind] = endByte;
        return;
    }
    if (firstByte < m_dwDirtyFirst[kind])
        m_dwDirtyFirst[kind] = firstByte;
    // One span covers all writes, including the untouched bytes between them: changing decals 2
    // and 10 sends bytes 864 to 4752, nine decals of 432 bytes.
    if (endByte > m_dwDirtyEnd[kind])
        m_dwDirtyEnd[kind] = endByte;
}

void PGroundMgr::WriteVertices(uint32_t kind, uint32_t firstVertex, const strGroundEffect& e)
{
    strGroundVertex* v = m_pVertices[kind] + firstVertex;
    for (uint32_t t = 0; t < 4; ++t) {
        // The square is a fan of four triangles around the centre, written without an index
        // buffer. The mask closes the ring, so the last triangle joins corner 3 to corner 0.
        // Corner order sets the winding, which matters because Render culls back faces.
        const uint32_t a = t, b = (t + 1) & 3;
        v[t * 3 + 0] = Vertex(e.vCenter, e.fU[0], e.fV[0]);
        v[t * 3 + 1] = Vertex(e.vCorner[a], e.fU[1 + a], e.fV[1 + a]);
        v[t * 3 + 2] = Vertex(e.vCorner[b], e.fU[1 + b], e.fV[1 + b]);
    }
    MarkDirty(kind, firstVertex * GROUND_VERTEX_STRIDE, firstVertex * GROUND_VERTEX_STRIDE + DECAL_BYTES);
}

void PGroundMgr::Upload(uint32_t kind)
{
    if (m_dwDirtyFirst[kind] == m_dwDirtyEnd[kind])
        return;
    if (m_pVB[kind] && m_pVertices[kind] && pImmediateContext) {
        const gpu::Box box{m_dwDirtyFirst[kind], 0, 0, m_dwDirtyEnd[kind], 1, 1};
        // The box counts bytes, since the resource is a buffer. The source pointer must be the
        // data for the box's left edge, not the start of the copy, hence the added offset.
        pImmediateContext->UpdateSubresource(m_pVB[kind], &box,
                                             reinterpret_cast<const uint8_t*>(m_pVertices[kind]) + box.left);
    }
    m_dwDirtyFirst[kind] = m_dwDirtyEnd[kind] = 0;
}

void PGroundMgr::AddEffect(const vm::Float3* direction, const vm::Float3* position, uint32_t kindIndex,
                           const vm::Float3* normal)
{
    if (kindIndex >= m_dwKinds || !position || !normal || !m_Kinds[kindIndex].pEffects)
        return;
    GroundEffectKind& kind = m_Kinds[kindIndex];
    // Removed decals still count here, so hiding some makes no room. Only clearing the kind does.
    if (kind.dwCount >= MAX_GROUND_EFFECTS) {
        char line[64];
        std::snprintf(line, sizeof(line), "%s%u", "MAX_GROUND_EFFECTS OVERFLOW for ", kind.dwCount);
        Console.Print(line);
        return;
    }
    if (!m_pVB[kindIndex] || !m_pVertices[kindIndex])
        return;

    float sx = 0.0f, sz = 0.0f;
    if (kind.fJitter > 0.0f) {
        sx = Shift(kind.fJitter);
        sz = Shift(kind.fJitter);
    }
    strGroundEffect& e = kind.pEffects[kind.dwCount];
    e = strGroundEffect{};
    // The shift is applied to the centre before the corners are derived from it, so the whole
    // square moves. The height comes from the given point and is not looked up again at the
    // shifted place.
    e.vCenter = {position->x + sx, position->y + kind.fLift, position->z + sz};

    vm::Float3 facing{1.0f, 0.0f, 0.0f};
    if (direction)
        facing = vm::Normalised({direction->x, 0.0f, direction->z});
    // The normal is only stored. All corners take the centre's height, so the square lies level
    // whatever the slope.
    e.vNormal = Normalised(*normal);

    // Starting at an eighth of a turn lines the sides, not the corners, up with the facing. Facing
    // +x with a half size of 4, corner 0 lies at about (+2.83, -2.83) from the centre and corner 1
    // at (-2.83, -2.83).
    float turn = QUARTER_TURN / 2.0f;
    const int r = GameRand();
    // Whole quarter turns leave the outline unchanged and only turn the texture on it. The draw
    // above is made either way, so this flag does not alter the random sequence.
    if (kind.bRandomTurn)
        turn += static_cast<float>(r & 3) * QUARTER_TURN;
    for (uint32_t c = 0; c < 4; ++c) {
        const vm::Float3 axis = TurnY(facing, turn + static_cast<float>(c) * QUARTER_TURN);
        e.vCorner[c] = {e.vCenter.x + axis.x * kind.fHalfSize, e.vCenter.y, e.vCenter.z + axis.z * kind.fHalfSize};
    }

    // The texture is treated as a 4 by 4 grid and one cell is picked. Remainders 3 and 1 give u
    // from 0.75 to 1 and v from 0.25 to 0.5, with the centre at 0.875, 0.375.
    float ua = 0.0f, va = 0.0f, ub = 1.0f, vb = 1.0f;
    if (kind.bAtlasQuarter) {
        ua = static_cast<float>(GameRand() % 4) * 0.25f;
        va = static_cast<float>(GameRand() % 4) * 0.25f;
        ub = ua + 0.25f;
        vb = va + 0.25f;
    }
    const float us[5] = {(ua + ub) * 0.5f, ua, ub, ub, ua};
    const float vs[5] = {(va + vb) * 0.5f, va, va, vb, vb};
    std::memcpy(e.fU, us, sizeof(us));
    std::memcpy(e.fV, vs, sizeof(vs));
    e.fFadeIn = 1.0f;

    // Triangles grow by four for each decal, so this equals dwCount · 12: the third decal starts
    // at vertex 24. RemoveEffect and MoveStripEffect work the offset out from the index, so the
    // two counts must stay in step.
    WriteVertices(kindIndex, kind.dwTriangles * 3, e);
    kind.dwTriangles += 4;
    ++kind.dwCount;
}

void PGroundMgr::RemoveEffect(uint32_t index, uint32_t kindIndex)
{
    if (kindIndex >= m_dwKinds || !m_Kinds[kindIndex].pEffects)
        return;
    GroundEffectKind& kind = m_Kinds[kindIndex];
    // Only decals in use: the table's other slots have no vertices.
    if (index >= kind.dwCount)
        return;
    strGroundEffect& e = kind.pEffects[index];
    // Only the heights change; x and z stay. The decal's triangles are still drawn, but far below
    // the ground.
    e.vCenter.y = GROUND_HIDDEN_Y;
    for (vm::Float3& corner : e.vCorner)
        corner.y = GROUND_HIDDEN_Y;
    e.bRemoved = 1;
    if (m_pVertices[kindIndex])
        WriteVertices(kindIndex, index * GROUND_DECAL_VERTICES, e);
}

void PGroundMgr::MoveStripEffect(const vm::Float3* center, uint32_t index)
{
    if (m_dwKinds <= GROUND_STRIP_KIND || !center || !m_Kinds[GROUND_STRIP_KIND].pEffects)
        return;
    GroundEffectKind& kind = m_Kinds[GROUND_STRIP_KIND];
    if (index >= kind.dwCount)
        return;
    strGroundEffect& e = kind.pEffects[index];
    // The offset must be taken before the centre is replaced. A hidden decal has its centre and
    // corners at the same depth, so this offset also brings it back up to the new height. The
    // given centre is used as it is, with no lift or shift added.
    const vm::Float3 delta{center->x - e.vCenter.x, center->y - e.vCenter.y, center->z - e.vCenter.z};
    e.vCenter = *center;
    for (vm::Float3& corner : e.vCorner) {
        const vm::Float3 moved{corner.x + delta.x, corner.y + delta.y, corner.z + delta.z};
        // The shrink compounds: a centre-to-corner distance of 4 becomes 2.4 after one move and
        // 1.44 after two.
        corner = {e.vCenter.x + (moved.x - e.vCenter.x) * GROUND_MOVE_SHRINK,
                  e.vCenter.y + (moved.y - e.vCenter.y) * GROUND_MOVE_SHRINK,
                  e.vCenter.z + (moved.z - e.vCenter.z) * GROUND_MOVE_SHRINK};
    }
    e.bRemoved = 0;
    e.fFadeIn = GROUND_FADE_MOVED;
    if (m_pVertices[GROUND_STRIP_KIND])
        WriteVertices(GROUND_STRIP_KIND, index * GROUND_DECAL_VERTICES, e);
}

void PGroundMgr::Update()
{
    // A moved decal climbs from 0.1 to 1 in about 2.6 seconds (0.9 / 0.35). A frame time of zero
    // skips the scan of the decals, but the pending vertices are still uploaded.
    const float step = GROUND_FADE_RATE * Engine.m_FrameTime;
    for (uint32_t k = 0; k < m_dwKinds; ++k) {
        GroundEffectKind& kind = m_Kinds[k];
        if (kind.pEffects && step > 0.0f)
            for (uint32_t i = 0; i < kind.dwCount; ++i)
                if (kind.pEffects[i].fFadeIn < 1.0f)
                    kind.pEffects[i].fFadeIn = std::fmin(1.0f, kind.pEffects[i].fFadeIn + step);
        Upload(k);
    }
}

void PGroundMgr::Render(gpu::Context* context)
{
    gpu::Context* ctx = meshpass::PassContext(context);
    if (!ctx || g_iPGroundEffect < 0)
        return;
    ctx->SetInputLayout(g_pSpriteVertexLayout);
    EffectMgr.Apply(g_iPGroundEffect, ctx);
    ctx->SetDepthStencilState(g_pDepthDefault, meshpass::STENCIL_REF);
    ctx->SetBlendState(g_pBlendOpaque);
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    meshpass::BindFrameBuffers(ctx, g_pCBMatrices);
    for (uint32_t k = 0; k < m_dwKinds; ++k) {
        GroundEffectKind& kind = m_Kinds[k];
        if (kind.dwTriangles == 0 || !m_pVB[k] || !kind.bEnabled)
            continue;
        // What was written after this frame's update goes up before the draw.
        Upload(k);
        if (kind.pTexture) {
            meshpass::CollectMaterial(Renderer, kind.pTexture, kind.pTexture, true, meshpass::EEnvironmentView::Plain);
            meshpass::BindMaterialViews(ctx, gpu::Stage::Pixel, meshpass::MATERIAL_VIEWS_WITH_PASS_VIEW);
            meshpass::BindTextureParams(ctx, kind.pTexture);
        }
        gpu::Buffer* vb = m_pVB[k];
        const uint32_t stride = GROUND_VERTEX_STRIDE;
        const uint32_t offset = 0;
        ctx->SetVertexBuffers(0, 1, &vb, &stride, &offset);
        ctx->Draw(kind.dwTriangles * 3, 0);
    }
}

bool PGroundMgr::Save(FILE* file)
{
    bool ok = true;
    for (uint32_t k = 0; k < MAX_GROUND_KINDS; ++k) {
        // A kind left out here loads as empty, because Load clears every kind before reading.
        // Removed decals are written too, so the indexes of the others survive a save.
        const GroundEffectKind& kind = m_Kinds[k];
        if (k >= m_dwKinds || !kind.bEnabled || !kind.pEffects || kind.dwCount == 0)
            continue;
        // A failed write does not stop the rest; the failure is remembered and returned at the
        // end.
        ok &= WriteInt32(file, kind.id);
        ok &= WriteInt32(file, static_cast<int32_t>(kind.dwCount));
        for (uint32_t i = 0; i < kind.dwCount; ++i) {
            const strGroundEffect& e = kind.pEffects[i];
            ok &= WriteFloat(file, e.vCenter.x);
            ok &= WriteFloat(file, e.vCenter.y);
            ok &= WriteFloat(file, e.vCenter.z);
            const uint8_t removed = e.bRemoved ? 1 : 0;
            ok &= WriteBytes(file, &removed, 1);
        }
    }
    // The marker equals MAX_GROUND_KINDS, the first id out of range, and that is how Load
    // recognises it. Raising the number of kinds above it would turn the marker into a valid id.
    ok &= WriteInt32(file, GROUND_SAVE_END);
    return ok;
}

bool PGroundMgr::Load(FILE* file)
{
    // Decals of the running world go first: the saved ones replace them.
    ClearEffects();
    for (;;) {
        int32_t id = 0;
        if (!ReadInt32(&id, file))
            return true;   // the stream ended
        if (id < 0 || id >= static_cast<int32_t>(MAX_GROUND_KINDS) || !m_Kinds[id].pEffects)
            return true;   // the end marker, or a kind without a table
        const uint32_t kindIndex = static_cast<uint32_t>(id);
        GroundEffectKind& kind = m_Kinds[kindIndex];
        int32_t count = 0;
        if (!ReadInt32(&count, file))
            return false;
        // A kind met twice starts again: its triangles follow its count.
        ClearDecals(kindIndex);
        // A negative count reads no decals. Decals past the table's limit are refused by
        // AddEffect, but their bytes are still consumed, so the next record is found in the right
        // place.
        for (int32_t i = 0; i < count; ++i) {
            vm::Float3 point;
            uint8_t removed = 0;
            if (!ReadFloat(&point.x, file) || !ReadFloat(&point.y, file) || !ReadFloat(&point.z, file))
                return false;
            // The facing is not saved, so each decal gets a random one. The separate sign draws
            // let it point into any of the four quadrants.
            float dx = static_cast<float>(GameRand() & 0xFFFF) / 65536.0f;
            float dz = static_cast<float>(GameRand() & 0xFFFF) / 65536.0f;
            if (GameRand() & 1)
                dx = -dx;
            if (GameRand() & 1)
                dz = -dz;
            const vm::Float3 direction = vm::Normalised({dx, 0.0f, dz});
            // The saved height already includes the lift, which AddEffect adds again. For kind 5 a
            // stored 10.35 goes in as 10.0 and comes out as 10.35.
            point.y -= kind.fLift;
            const vm::Float3 up{0.0f, 1.0f, 0.0f};
            const uint32_t before = kind.dwCount;
            AddEffect(&direction, &point, kindIndex, &up);
            if (!ReadBytes(&removed, file, 1))
                return false;
            // Only a decal this record added is hidden.
            if (removed && kind.dwCount > before)
                RemoveEffect(before, kindIndex);
        }
    }
}
