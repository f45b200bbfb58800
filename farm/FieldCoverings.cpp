// Field coverings: a render-target texture per field near the camera, 16
// texels per plant cell, into which the ground state is painted with brush
// quads (a band of rows a frame at first, then the queued stamps of machines
// and wheels); the one-texel probe of the wheel tracks; the field passes.
//
// Covering texels: blue is the ground's height for the wheels (255 fallow,
// ploughed, cultivated and tyre brushes, 85 sown, 106 orchard), red the
// furrow relief, green darkening; the alpha stays as cleared. A texel no
// brush reached is (0, 0, 0, 1) and probes as 1.
//
// Texture v runs as on the field mesh: a stamp at v = 1 lands on the
// covering's first texel row, which the mesh's row 0 (v = 1) samples.
#include "farm/PlantMgr.h"

#include "core/base/Log.h"
#include "core/base/TextCase.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/device/RenderStates.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "render/frame/FrameConstants.h"
#include "render/frame/MeshPassState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gpu = plat::gpu;

namespace {

// Sets the covering's size from the field's cell counts: a field of 40 x 30 cells gets a texture
// of 640 x 480 texels.
constexpr uint32_t COVERING_TEXELS_PER_CELL = 16;
// The two frame limits are kept apart on purpose. A field undrawn for 5 to 60 frames neither gains
// nor loses a covering, so one at the edge of the draw distance doesn't have its texture made and
// dropped over and over.
constexpr uint32_t CREATE_BELOW_FRAMES = 5;        // drawn this lately: the field gets a covering
constexpr uint32_t RELEASE_ABOVE_FRAMES = 60;      // undrawn this long and far: it loses it
constexpr float RELEASE_DISTANCE = 500.0f;
constexpr double SLOW_COVERING_SECONDS = 0.01;

constexpr float COVERING_NEAR = 0.1f;
constexpr float COVERING_FAR = 100.0f;
// The camera sits at height 1 looking down, so quads at -10 are 11 units away, inside the near and
// far planes of 0.1 and 100.
constexpr float STAMP_DEPTH = -10.0f;              // the quads' height in the covering camera's space
constexpr float BRUSH_HALF_TEXELS = 5.6f;          // half size of a brush at scale 1

// Twenty steps of 0.67 m. The next band starts at the depth where this one ended, so the row on
// the border is painted by the next band even if float rounding leaves it out of this one.
constexpr float PAINT_BAND = 13.4f;                // metres of field depth a frame
constexpr float PAINT_STEP = 0.67f;                // metres between stamps
constexpr float PAINT_SCALE = 0.8f;
// Progress starts at 0 and grows by 13.4 a band, so being below this limit identifies the first
// band, the one that clears the texture. Clearing in a later band would wipe the rows already
// painted.
constexpr float PAINT_CLEAR_BELOW = 0.1f;
constexpr float COVERING_CLEAR[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// Brush textures (m_BrushTextures) by their place in the brush list.
constexpr int BRUSH_FALLOW = 0;
constexpr int BRUSH_PLOUGHED = 1;
constexpr int BRUSH_FURROWS = 2;
constexpr int BRUSH_CULTIVATED = 3;
constexpr int BRUSH_SOWN = 4;
constexpr int BRUSH_TYRE = 5;
constexpr int BRUSH_TRACTOR_TYRE = 6;
constexpr int BRUSH_ORCHARD = 7;

// Repaint kinds: their brush and scale; any other kind paints fallow at 1.
struct strRepaintKind {
    int brush;
    float scale;
};
constexpr strRepaintKind REPAINT_KINDS[] = {
    {BRUSH_FURROWS, 1.6f}, {BRUSH_CULTIVATED, 1.0f}, {BRUSH_SOWN, 1.0f},
    {BRUSH_TYRE, 1.2f},    {BRUSH_TRACTOR_TYRE, 1.2f}, {BRUSH_TRACTOR_TYRE, 0.6f},
};
constexpr strRepaintKind REPAINT_OTHER{BRUSH_FALLOW, 1.0f};

// Position (3), normal (3), two more axis vectors (3 + 3) and texture coordinates (2). The vertex
// array in StampCoveringBrush and the stride in FlushCoveringStamps both follow this layout.
constexpr uint32_t STAMP_VERTEX_FLOATS = 14;
constexpr uint32_t STAMP_VERTEX_BYTES = STAMP_VERTEX_FLOATS * sizeof(float);   // 56
constexpr uint32_t STAMP_QUAD_VERTICES = 6;

// The probe: (1 - blue / 255) x 1.2 - 0.2, within 0..1.
constexpr float PROBE_SCALE = 1.2f;
constexpr float PROBE_OFFSET = 0.2f;

// What the render targets were before a covering was bound.
struct strSavedTargets {
    gpu::RenderTargetView* views[gpu::MAX_RENDER_TARGETS] = {};
    gpu::DepthStencilView* depth = nullptr;
    gpu::Viewport viewport{};
};

// Redirects drawing into the covering, with no depth buffer and a viewport of the covering's own
// size, so that one camera unit stays one texel. Each call is paired with RestoreTargets,
// otherwise the drawing that follows would land in the covering.
void BindCovering(gpu::Context* ctx, const strFieldCovering& cover, strSavedTargets* saved)
{
    ctx->GetRenderTargets(saved->views, &saved->depth);
    saved->viewport = ctx->GetViewport();
    gpu::RenderTargetView* target = cover.pTargetView;
    ctx->SetRenderTargets(1, &target, nullptr);
    gpu::Viewport viewport{};
    viewport.width = static_cast<float>(cover.dwTexelWidth);
    viewport.height = static_cast<float>(cover.dwTexelHeight);
    viewport.maxDepth = 1.0f;
    ctx->SetViewport(viewport);
}

void RestoreTargets(gpu::Context* ctx, const strSavedTargets& saved)
{
    ctx->SetRenderTargets(gpu::MAX_RENDER_TARGETS, saved.views, saved.depth);
    ctx->SetViewport(saved.viewport);
}

// Creation can yield the texture and still fail on a view, so all three are tested. Without them
// the field is not painted and RepaintCoverings empties its queue.
bool HasCovering(const strFieldCovering& cover)
{
    return cover.pTexture && cover.pTargetView && cover.pResourceView;
}

// Slot 0 stands for no texture. The null result is bound as it is, or in the field pass stands in
// for a missing covering.
gpu::ShaderResourceView* BrushView(uint32_t slot)
{
    const strTexture* entry = slot ? Renderer.TextureOfSlot(slot) : nullptr;
    return entry ? entry->pView : nullptr;
}

// The covering camera: from (0, 1, 0) down at the origin, z up the picture,
// one unit a texel; transposed for the shaders.
vm::Float4x4 CoveringCamera(uint32_t width, uint32_t height)
{
    const vm::Matrix view = vm::MatrixLookAtLH(vm::VectorSet(0.0f, 1.0f, 0.0f, 0.0f), vm::VectorZero(),
                                               vm::VectorSet(0.0f, 0.0f, 1.0f, 0.0f));
    // The picture is as wide and high as the covering has texels, centred on the origin: for a
    // width of 640, x runs from -320 to 320. StampCoveringBrush places its quads in these units.
    const vm::Matrix projection = vm::MatrixOrthographicLH(static_cast<float>(width), static_cast<float>(height),
                                                           COVERING_NEAR, COVERING_FAR);
    vm::Float4x4 out{};
    vm::StoreFloat4x4(out, vm::MatrixTranspose(vm::MatrixMultiply(view, projection)));
    return out;
}

} // namespace

// ---- Lifecycle -------------------------------------------------------------------

void EPlantMgr::UpdateCoveringTargets()
{
    // The cap keeps the index within the per-field arrays whatever the field counter holds; the
    // other loops over fields here do the same.
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    for (uint32_t i = 0; i < count; ++i) {
        const strFieldCovering& cover = m_Coverings[i];
        if (cover.pTexture) {
            const vm::Float3& p = m_Grass[i].vPosition;
            const vm::Float3& c = g_Camera.vPosition;
            const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
            // The counter is advanced and reset by the main field pass in DrawFieldPasses, so it
            // counts main passes, not calls of this method. Both conditions must hold: a near
            // field behind the camera keeps its covering, and so does a distant one drawn
            // recently.
            if (cover.dwFramesSinceDrawn > RELEASE_ABOVE_FRAMES &&
                std::sqrt(dx * dx + dy * dy + dz * dz) > RELEASE_DISTANCE)
                ReleaseCoveringTarget(i);
        } else if (cover.dwFramesSinceDrawn < CREATE_BELOW_FRAMES) {
            // If the texture cannot be created, pTexture stays null and the next call tries again
            // for as long as the field is being drawn.
            CreateCoveringTarget(i);
        }
    }
}

// Builds the texture, its two views and the camera buffer, and leaves the covering unpainted;
// RepaintCoverings then fills it over the following calls. It releases what the field held before,
// so it may be called on a field that already has a covering.
void EPlantMgr::CreateCoveringTarget(uint32_t field)
{
    if (field >= std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS))
        return;
    const double start = plat::Seconds();
    ReleaseCoveringTarget(field);
    strFieldCovering& cover = m_Coverings[field];
    const strField& rec = m_Grass[field];
    cover.dwTexelWidth = rec.dwSzer * COVERING_TEXELS_PER_CELL;
    cover.dwTexelHeight = rec.dwWys * COVERING_TEXELS_PER_CELL;
    // A field without cells, or a missing device, ends here with the old covering already released
    // and nothing in its place.
    if (!cover.dwTexelWidth || !cover.dwTexelHeight || !g_pDevice)
        return;

    gpu::TextureDesc desc;
    desc.format = gpu::Format::Rgba8;
    desc.width = cover.dwTexelWidth;
    desc.height = cover.dwTexelHeight;
    desc.mipLevels = 1;
    desc.bindFlags = gpu::BIND_RENDER_TARGET | gpu::BIND_SHADER_RESOURCE;
    cover.pTexture = g_pDevice->CreateTexture(desc, nullptr);
    if (!cover.pTexture) {
        LogLine("FAILED to create field def target texture2D!");
    } else {
        cover.pTargetView = g_pDevice->CreateRenderTargetView(cover.pTexture, nullptr);
        if (!cover.pTargetView)
            LogLine("FAILED to create field def target RTV texture2D!");
        cover.pResourceView = g_pDevice->CreateShaderResourceView(cover.pTexture, nullptr);
        if (!cover.pResourceView)
            LogLine("FAILED to create field def target RV texture2D!");
    }

    // The camera first (VSSimplest reads it); the two products after it are
    // copies nothing reads.
    CBMatricesSimple matrices{};
    matrices.mViewProj = CoveringCamera(cover.dwTexelWidth, cover.dwTexelHeight);
    matrices.mShadowNearProj = matrices.mViewProj;
    matrices.mShadowFarProj = matrices.mViewProj;
    // The camera depends on the covering's size, so each covering has its own buffer, made once
    // here and not updated per stamp.
    cover.CBMatricesSimple = g_pDevice->CreateBuffer(
        {static_cast<uint32_t>(sizeof(matrices)), gpu::Usage::Default, gpu::BIND_CONSTANT_BUFFER}, &matrices);
    if (!cover.CBMatricesSimple)
        LogLine("FAILED to create CBMatricesSimple");

    // Both values restart together: the new texture has undefined content, so painting has to
    // begin with the first band, which clears it.
    cover.bPainted = 0;
    m_fPaintProgress[field] = 0.0f;
    const double seconds = plat::Seconds() - start;
    if (seconds > SLOW_COVERING_SECONDS)
        LogFloatB("Field texture creation time: ", seconds);
}

void EPlantMgr::ReleaseCoveringTarget(uint32_t field)
{
    if (field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    strFieldCovering& cover = m_Coverings[field];
    // Stamps still waiting for this field are dropped, because a later flush would draw them with
    // the camera buffer that is released below.
    if (m_dwStampQuads && m_dwStampField == field)
        m_dwStampQuads = 0;
    gpu::SafeRelease(cover.pResourceView);
    gpu::SafeRelease(cover.pTargetView);
    gpu::SafeRelease(cover.pTexture);
    gpu::SafeRelease(cover.CBMatricesSimple);
    cover.bPainted = 0;
    m_fPaintProgress[field] = 0.0f;
    // The stamp buffer lives while any covering does.
    if (m_pStampBatch &&
        std::none_of(std::begin(m_Coverings), std::end(m_Coverings), [](const strFieldCovering& c) { return c.pTexture; }))
        gpu::SafeRelease(m_pStampBatch);
}

// ---- Painting --------------------------------------------------------------------

void EPlantMgr::QueueCoveringRepaint(uint32_t field, uint8_t kind, const vm::Float3& position,
                                     const vm::Float3& direction)
{
    if (field >= std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS))
        return;
    strFieldCovering& cover = m_Coverings[field];
    // A full queue drops the new stamp and keeps the older ones; the log line is the sole trace of
    // the loss.
    if (cover.dwRepaints >= static_cast<uint32_t>(MAX_POKRYCIE_KOLEJKA)) {
        LogUnsigned("MAX_POKRYCIE_KOLEJKA EXCEEDED for field ", field);
        return;
    }
    cover.Repaints[cover.dwRepaints++] = strCoveringRepaint{kind, position, direction};
}

// Moves each covering one step on: an unpainted one gets its next band, a painted one gets its
// queued stamps. Painting comes first, so a covering whose last band is done in this call also
// takes its queued stamps in this call.
void EPlantMgr::RepaintCoverings()
{
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    for (uint32_t i = 0; i < count; ++i) {
        strFieldCovering& cover = m_Coverings[i];
        if (cover.pTexture && !cover.bPainted)
            PaintCovering(i);
        // Stamps that arrive while the field is still being painted are discarded. Applied early,
        // they could be covered by a later band; kept, they would fill the queue.
        if (!cover.bPainted || !HasCovering(cover))
            cover.dwRepaints = 0;
        if (cover.bPainted && cover.dwRepaints)
            ApplyCoveringRepaints(i);
    }
}

// Paints one band of rows per call and remembers how far it got. A field 30 m deep takes three
// calls, starting at 0, 13.4 and 26.8 m; in the third the step to 30.15 m passes the edge, so a
// last row is stamped at 30 m and the covering is marked painted.
void EPlantMgr::PaintCovering(uint32_t field)
{
    strFieldCovering& cover = m_Coverings[field];
    const strField& rec = m_Grass[field];
    gpu::Context* ctx = pImmediateContext;
    // Leaving here keeps bPainted at 0, so RepaintCoverings tries again on its next call.
    if (!ctx || !HasCovering(cover) || !rec.pPlants || !rec.dwSzer || !rec.dwWys)
        return;
    const double start = plat::Seconds();
    strSavedTargets saved;
    BindCovering(ctx, cover, &saved);
    const float progress = m_fPaintProgress[field];
    if (progress < PAINT_CLEAR_BELOW)
        ctx->ClearRenderTarget(cover.pTargetView, COVERING_CLEAR);

    const float depth = static_cast<float>(rec.dwWys) * PLANT_CELL_SIZE;   // K
    const float width = static_cast<float>(rec.dwSzer) * PLANT_CELL_SIZE;  // M
    const float bandEnd = progress + PAINT_BAND;
    const bool orchard = m_Orchards[field].bIsOrchard != 0;
    // One stamp a cell position: the brush of the cell's state. The far
    // edges (Q = M, J = K) name the last column and row, not the cell after.
    auto stamp = [&](float q, float j) {
        const uint32_t row = std::min(static_cast<uint32_t>(j / PLANT_CELL_SIZE), rec.dwWys - 1);
        const uint32_t column = std::min(static_cast<uint32_t>(q / PLANT_CELL_SIZE), rec.dwSzer - 1);
        const uint64_t cell = static_cast<uint64_t>(row) * rec.dwSzer + column;
        // Guards the plant array when it holds fewer plants than columns x rows.
        if (cell >= rec.dwPlants)
            return;
        int brush = BRUSH_FALLOW;
        // The tests run from the latest stage of work to the earliest, so a cell that carries
        // several flags shows the most advanced one: sown before cultivated before ploughed. In an
        // orchard the cell's flags are not consulted.
        const uint32_t flags = PlantFlagsOf(rec.pPlants[cell]);
        if (orchard)
            brush = BRUSH_ORCHARD;
        else if (flags & PF_SOWN)
            brush = BRUSH_SOWN;
        else if (flags & PF_CULTIVATED)
            brush = BRUSH_CULTIVATED;
        else if (flags & PF_PLOUGHED)
            brush = BRUSH_PLOUGHED;
        StampCoveringBrush(q / width, j / depth, field, PAINT_SCALE, m_BrushTextures[brush], nullptr);
    };
    // A row of stamps every 0.67 m, and one on the far edge when the steps
    // stop short of it (else a strip of the covering stays cleared).
    auto stampRow = [&](float j) {
        // Each position is computed from k, not summed up, so rounding errors don't build up along
        // the row. After the loop q is the first step beyond the width: for 10 m that is 10.05,
        // the last stamp was at 9.38, and the extra one goes to 10.
        float q = 0.0f;
        for (uint32_t k = 0; (q = static_cast<float>(k) * PAINT_STEP) <= width; ++k)
            stamp(q, j);
        if (q - PAINT_STEP < width)
            stamp(width, j);
    };
    bool finished = false;
    for (uint32_t i = 0;; ++i) {
        const float j = progress + static_cast<float>(i) * PAINT_STEP;
        if (j > depth) {
            // The previous row fell short of the far edge, so one more is put exactly on it. When
            // a step landed on the edge, no second row is needed.
            if (j - PAINT_STEP < depth)
                stampRow(depth);
            finished = true;
            break;
        }
        if (j > bandEnd)
            break;
        stampRow(j);
    }
    // Stamps are only collected until a flush, and a flush draws into whatever target is bound. It
    // must therefore come before RestoreTargets, or the last stamps would end up in the caller's
    // picture.
    FlushCoveringStamps();
    RestoreTargets(ctx, saved);
    const double seconds = plat::Seconds() - start;
    if (seconds >= SLOW_COVERING_SECONDS)
        LogFloatB("Repaint time: ", seconds);
    if (finished)
        cover.bPainted = 1;
    else
        m_fPaintProgress[field] = bandEnd;
}

// Draws the queued stamps in the order they came in, so later marks lie over earlier ones, and
// then empties the queue. Nothing is drawn on a covering that is not fully painted.
void EPlantMgr::ApplyCoveringRepaints(uint32_t field)
{
    strFieldCovering& cover = m_Coverings[field];
    gpu::Context* ctx = pImmediateContext;
    if (!ctx || !cover.bPainted || !HasCovering(cover) || !cover.dwRepaints)
        return;
    strSavedTargets saved;
    BindCovering(ctx, cover, &saved);
    const uint32_t count = std::min<uint32_t>(cover.dwRepaints, MAX_POKRYCIE_KOLEJKA);
    for (uint32_t i = 0; i < count; ++i) {
        const strCoveringRepaint& item = cover.Repaints[i];
        // Just the horizontal part of the direction counts; a slope doesn't change the brush's
        // size.
        float dx = item.vDirection.x, dz = item.vDirection.z;
        float length = std::sqrt(dx * dx + dz * dz);
        // A direction without a horizontal part would divide by zero. With a length of 1 the axes
        // come out as zeros, which StampCoveringBrush takes as no rotation.
        if (length == 0.0f)
            length = 1.0f;
        // After this step (dx, dz) has length 1. Direction (0, 1) gives the axes (1, 0) and (0,
        // 1), an unturned brush; direction (1, 0) gives (0, -1) and (1, 0), a quarter turn.
        dx /= length;
        dz /= length;
        // Facing the direction: its z axis along it, its x axis to the right.
        const float axes[4] = {dz, -dx, dx, dz};
        const strRepaintKind& kind =
            item.byKind < std::size(REPAINT_KINDS) ? REPAINT_KINDS[item.byKind] : REPAINT_OTHER;
        // World metres become a fraction of the field, with the centre at 0.5: on a field 100 m
        // wide, a wheel 25 m towards positive x from the centre gives u = 0.75. The offsets are
        // taken along the world axes, without the mesh's rotation.
        const float u = (item.vPosition.x - cover.vCentre.x) / cover.m_fPoleSzer + 0.5f;
        const float v = (item.vPosition.z - cover.vCentre.z) / cover.m_fPoleWys + 0.5f;
        StampCoveringBrush(u, v, field, kind.scale, m_BrushTextures[kind.brush], axes);
    }
    FlushCoveringStamps();
    cover.dwRepaints = 0;
    RestoreTargets(ctx, saved);
}

// Appends one brush quad to the array in memory; the drawing happens in FlushCoveringStamps. The
// caller must have bound this field's covering beforehand and must flush before restoring the
// targets, since a full batch or a change of brush may draw at any call.
void EPlantMgr::StampCoveringBrush(float u, float v, uint32_t field, float scale, uint32_t brush,
                                   const float* axes)
{
    if (!m_pBrushQuad || field >= static_cast<uint32_t>(MAX_GRASS))
        return;
    const strFieldCovering& cover = m_Coverings[field];
    // A batch is drawn with one brush texture and one covering camera, so quads that differ in
    // either cannot share it. Flushing at the change also keeps the stamps in their painting
    // order.
    if (m_dwStampQuads && (m_dwStampBrush != brush || m_dwStampField != field))
        FlushCoveringStamps();

    // At the painting scale of 0.8 the half size is 4.48 texels, so a brush covers just under 9
    // texels each way.
    const float half = scale * BRUSH_HALF_TEXELS;
    float ax = 1.0f, az = 0.0f, bx = 0.0f, bz = 1.0f;   // the quad's x and z axes
    if (axes) {
        // The axes are brought to length 1 so that they turn the brush without scaling it. If
        // either has no length, the unturned default above stays.
        const float la = std::sqrt(axes[0] * axes[0] + axes[1] * axes[1]);
        const float lb = std::sqrt(axes[2] * axes[2] + axes[3] * axes[3]);
        if (la > 0.0f && lb > 0.0f) {
            ax = axes[0] / la;
            az = axes[1] / la;
            bx = axes[2] / lb;
            bz = axes[3] / lb;
        }
    }
    // Fractions become texels from the covering's centre: with a width of 640, u = 0.75 gives 160
    // and u = 0 gives -320, the left edge.
    const float cx = (u - 0.5f) * static_cast<float>(cover.dwTexelWidth);
    const float cz = (v - 0.5f) * static_cast<float>(cover.dwTexelHeight);
    // Corners by their sign along x and z, with their texture coordinates.
    struct strCorner {
        float sx, sz, tu, tv;
    };
    // Two triangles that share a diagonal. The texture's top (tv = 0) lies on the positive z side,
    // so the brush picture points along the direction of the stamp.
    constexpr strCorner CORNERS[STAMP_QUAD_VERTICES] = {
        {-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1},
    };
    // The loop writes 6 x 14 = 84 floats per quad, and STAMP_QUAD_FLOATS has to match that, or
    // neighbouring quads would overlap or leave gaps in the array.
    float* out = m_StampQuads + static_cast<size_t>(m_dwStampQuads) * STAMP_QUAD_FLOATS;
    for (const strCorner& c : CORNERS) {
        const float vertex[STAMP_VERTEX_FLOATS] = {
            cx + half * (c.sx * ax + c.sz * bx), STAMP_DEPTH, cz + half * (c.sx * az + c.sz * bz),
            0, 1, 0,  1, 0, 0,  0, 0, 1,  c.tu, c.tv};
        std::memcpy(out, vertex, sizeof(vertex));
        out += STAMP_VERTEX_FLOATS;
    }
    m_dwStampBrush = brush;
    m_dwStampField = field;
    ++m_dwStampQuads;
    // Flushing as soon as the batch is full keeps the next quad within the array. With batching
    // off, each stamp is drawn at once.
    if (!m_bBatchStamps || m_dwStampQuads >= STAMP_BATCH_QUADS)
        FlushCoveringStamps();
}

// Uploads the collected quads and draws them with one call into the target that is bound at the
// moment.
void EPlantMgr::FlushCoveringStamps()
{
    const uint32_t quads = m_dwStampQuads;
    // The count is cleared before any of the early returns, so stamps that cannot be drawn are
    // dropped and not retried, and the array always starts afresh.
    m_dwStampQuads = 0;
    gpu::Context* ctx = pImmediateContext;
    if (!quads || !ctx || m_dwStampField >= static_cast<uint32_t>(MAX_GRASS))
        return;
    const strFieldCovering& cover = m_Coverings[m_dwStampField];
    // One stamp goes through the brush quad buffer; more through the batch.
    gpu::Buffer* buffer = m_pBrushQuad;
    // The batch buffer is made on first need, with room for a full batch, so its size never has to
    // change. ReleaseCoveringTarget frees it with the last covering, after which it is made again
    // here.
    if (quads > 1) {
        if (!m_pStampBatch && g_pDevice)
            m_pStampBatch = g_pDevice->CreateBuffer(
                {STAMP_BATCH_QUADS * STAMP_QUAD_VERTICES * STAMP_VERTEX_BYTES, gpu::Usage::Dynamic,
                 gpu::BIND_VERTEX_BUFFER},
                nullptr);
        buffer = m_pStampBatch;
    }
    if (!buffer)
        return;
    void* mapped = ctx->MapDiscard(buffer);
    if (!mapped) {
        LogLine("Failed to lock PAutoMap m_pVB!");
        return;
    }
    std::memcpy(mapped, m_StampQuads, static_cast<size_t>(quads) * STAMP_QUAD_FLOATS * sizeof(float));
    ctx->Unmap(buffer);

    EffectMgr.Apply(g_iMeshSimplestEffect, ctx);
    ctx->SetInputLayout(g_pArVertexLayout);
    const uint32_t stride = STAMP_VERTEX_BYTES, offset = 0;
    ctx->SetVertexBuffers(0, 1, &buffer, &stride, &offset);
    gpu::ShaderResourceView* view = BrushView(m_dwStampBrush);
    ctx->SetShaderResources(gpu::Stage::Pixel, 0, 1, &view);
    // This field's own camera maps texel units onto the bound covering; another field's buffer
    // would misplace the stamps wherever the sizes differ.
    gpu::Buffer* camera = cover.CBMatricesSimple;
    ctx->SetConstantBuffers(gpu::Stage::Vertex, 0, 1, &camera);
    ctx->SetConstantBuffers(gpu::Stage::Pixel, 0, 1, &camera);
    ctx->SetBlendState(g_pBlendStamp);
    ctx->SetDepthStencilState(g_pDepthOff, 0);
    ctx->SetRasterizerState(g_pRasterizerCullNone);
    ctx->SetTopology(gpu::Topology::TriangleList);
    ctx->Draw(quads * STAMP_QUAD_VERTICES, 0);
    ++m_dwStampDraws;
    // Blending is the one state put back. Depth, culling, topology and the shader bindings stay as
    // set here, so drawing that follows has to set its own.
    ctx->SetBlendState(g_pBlendOpaque);
}

// ---- The probe -------------------------------------------------------------------

float EPlantMgr::ProbeFieldCovering(const vm::Float3& point)
{
    // Finds the first field whose square holds the point and reads the single covering texel
    // beneath it. The result is 0 when there is no such field, no covering or no readable texel,
    // the same value that fully blue ground gives.
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    uint32_t field = count;
    vm::Float3 local{};
    for (uint32_t i = 0; i < count; ++i) {
        const HOBJECT mesh = m_FieldState[i].pFieldMesh.load();
        if (!mesh || !mesh->bActive || mesh->ObjectType != OBJECT_MESH)
            continue;
        ObjectWorldToLocal(&point, &local, mesh);
        // The mesh's square spans -0.5 to 0.5 in local x and z, edges included. The height is not
        // tested, so a point far above the field still counts.
        if (local.x >= -0.5f && local.x <= 0.5f && local.z >= -0.5f && local.z <= 0.5f) {
            field = i;
            break;
        }
    }
    if (field == count)
        return 0.0f;
    if (!m_pProbeTexture) {
        LogLine("!m_pProbeTexture");
        return 0.0f;
    }
    const strFieldCovering& cover = m_Coverings[field];
    if (!cover.pTexture || !cover.pResourceView || !pImmediateContext || !cover.dwTexelWidth ||
        !cover.dwTexelHeight)
        return 0.0f;
    const float u = local.x + 0.5f;
    // Turned round because texel rows count down from the positive z edge: local z = 0.5 gives row
    // 0, where a stamp at v = 1 lands.
    const float v = 1.0f - (local.z + 0.5f);
    // The square's far edges (u or v of 1) lie on the last texel.
    const uint32_t x = std::min(static_cast<uint32_t>(u * static_cast<float>(cover.dwTexelWidth)),
                                cover.dwTexelWidth - 1);
    const uint32_t y = std::min(static_cast<uint32_t>(v * static_cast<float>(cover.dwTexelHeight)),
                                cover.dwTexelHeight - 1);
    float rgba[4] = {};
    if (!pImmediateContext->ReadTexel(cover.pTexture, 0, 0, x, y, rgba))
        return 0.0f;
    // Returns the channel to its stored whole number from 0 to 255, so the result doesn't hang on
    // the float conversion.
    const float blue = std::round(rgba[2] * 255.0f);
    // Blue 0 gives 1.0, 85 gives 0.6, 106 about 0.5, and 255 gives -0.2, which the clamp raises to
    // 0. The offset makes blue values from about 213 up read as 0.
    return std::clamp((1.0f - blue / 255.0f) * PROBE_SCALE - PROBE_OFFSET, 0.0f, 1.0f);
}

// ---- Field passes ------------------------------------------------------------------

namespace {

// The pictures of the field passes, by name.
enum EFieldPicture : int {
    // The order matters. The first six are bound in one loop to consecutive registers, and each
    // ground picture must be followed directly by its normal map, which is fetched as ground + 1.
    // The name table below uses the same order.
    FP_PLOUGHED, FP_PLOUGHED_NORMAL, FP_CULTIVATED, FP_CULTIVATED_NORMAL, FP_SOWN, FP_SOWN_NORMAL,
    FP_FERTILISER, FP_CLOUDS, FP_DETAIL, FP_FALLOW, FP_FALLOW_NORMAL, FP_FARMLAND, FP_FARMLAND_NORMAL,
    FP_GRASS, FP_GRASS_NORMAL, FP_COUNT
};
constexpr const char* FIELD_PICTURE_NAMES[FP_COUNT] = {
    "ter_gleba_zaorane.tga",       "ter_gleba_zaorane_normal.tga", "ter_gleba_skultywowane.tga",
    "ter_gleba_skultywowane_normal.tga", "ter_gleba_obsiane.tga", "ter_gleba_obsiane_normal.tga",
    "spr_fertilizer_lezy.tga",     "tc_clouds.tga",               "det_fields.tga",
    "ter_gleba_ugor.tga",          "ter_gleba_ugor_normal.tga",   "ter_farmland001.tga",
    "ter_farmland001_normal.tga",  "ter_grass002_spring.tga",     "ter_grass002_normal.tga"};

// Registers of the field passes.
constexpr uint32_t FR_GROUND = 0, FR_GROUND_NORMAL = 1, FR_DETAIL = 2, FR_COVERING = 3, FR_PLOUGHED = 4,
                   FR_FERTILISER = 13, FR_CLOUDS = 15;
constexpr uint32_t CB_FRAME_MATRICES = 0, CB_FRAME_SCENE = 1, CB_FIELD_TESS = 5;
constexpr uint32_t STENCIL_REFERENCE = 1;
constexpr uint32_t FIELD_VERTEX_BYTES = 52;

// Tessellation values (near metres, far metres, full factor) and draw
// distance per field detail level.
struct strFieldLevel {
    // The second value also serves as the far distance in FieldRefines. The fourth is not taken
    // from this table: RenderFields puts its detail picture flag there.
    float tess[4];
    float drawDistance;
};
constexpr strFieldLevel FIELD_LEVELS[3] = {
    {{12.0f, 20.0f, 32.0f, 0.0f}, 240.0f},
    {{32.0f, 48.0f, 64.0f, 0.0f}, 360.0f},
    {{64.0f, 96.0f, 128.0f, 0.0f}, 500.0f},
};
constexpr float BACK_CAM_DISTANCE = 140.0f;
constexpr float AUTO_MAP_DISTANCE = 240.0f;

// Picture slots found once and kept while the table holds them.
uint32_t g_FieldPictureSlots[FP_COUNT] = {};

gpu::ShaderResourceView* FieldPicture(int picture)
{
    uint32_t& slot = g_FieldPictureSlots[picture];
    const strTexture* entry = slot ? Renderer.TextureOfSlot(slot) : nullptr;
    // The slot may since have been given to another texture, so the name is compared as well
    // before the remembered slot is trusted. On a mismatch the picture is looked up again by name.
    if (!entry || StrCmpNoCase(entry->matchName, FIELD_PICTURE_NAMES[picture]) != 0) {
        slot = Renderer.GetTexture(FIELD_PICTURE_NAMES[picture], false);
        entry = slot ? Renderer.TextureOfSlot(slot) : nullptr;
    }
    return entry ? entry->pView : nullptr;
}

void BindView(gpu::Context* ctx, gpu::Stage stage, uint32_t reg, gpu::ShaderResourceView* view)
{
    ctx->SetShaderResources(stage, reg, 1, &view);
}

void BindBuffer(gpu::Context* ctx, gpu::Stage stage, uint32_t reg, gpu::Buffer* buffer)
{
    ctx->SetConstantBuffers(stage, reg, 1, &buffer);
}

} // namespace

// The three passes share their field loop; they differ in the pass kind.
enum class EFieldPass : uint8_t { Main, BackCam, AutoMap };

// A field is refined only where the hull stage could give a patch more than
// one part: with ploughed ground and some of it nearer the camera than the
// level's far distance. Otherwise it is drawn as plain triangles, the same
// picture without the tessellator.
static bool FieldRefines(const strFieldCovering& cover, const vm::Float3& camera, float tessFar)
{
    if (!cover.bPloughedGround)
        return false;
    // The distance to the field's box along one axis, 0 while the camera is within its range. For
    // a box from x = 100 to 200, a camera at 70 gives 30 and one at 150 gives 0.
    const float dx = std::max({cover.vMin.x - camera.x, 0.0f, camera.x - cover.vMax.x});
    const float dz = std::max({cover.vMin.z - camera.z, 0.0f, camera.z - cover.vMax.z});
    // Squares are compared, which saves the root. With a far distance of 48 the limit is 2304:
    // offsets of 30 and 30 give 1800 and the field is refined, 30 and 40 give 2500 and it is drawn
    // flat.
    return dx * dx + dz * dz < tessFar * tessFar;
}

// Binds what the fields have in common once, then goes through them, skipping the distant ones and
// changing per field the ground pictures, covering, buffers and, where needed, the effect.
static void DrawFieldPasses(EPlantMgr& mgr, gpu::Context* ctx, EFieldPass pass, const vm::Float3& centre,
                            float drawDistance, float tessFar)
{
    const bool tessellated = pass != EFieldPass::AutoMap;
    // The tessellated passes switch between the refined and the flat effect
    // per field; -1 until the first field picks one.
    int refining = -1;
    if (!tessellated)
        EffectMgr.Apply(g_iFieldSimpleEffect, ctx);
    ctx->SetInputLayout(g_pFieldVertexLayout);
    ctx->SetTopology(gpu::Topology::TriangleList);
    ctx->SetDepthStencilState(g_pDepthDefault, STENCIL_REFERENCE);
    ctx->SetBlendState(g_pBlendOpaque);
    // For the map pass this function leaves the matrix register alone, so the map's view has to be
    // in place before the call.
    if (tessellated) {
        for (gpu::Stage stage : {gpu::Stage::Vertex, gpu::Stage::Hull, gpu::Stage::Domain, gpu::Stage::Pixel})
            BindBuffer(ctx, stage, CB_FRAME_MATRICES, g_pCBMatrices);
    }
    for (gpu::Stage stage : {gpu::Stage::Hull, gpu::Stage::Domain, gpu::Stage::Pixel})
        BindBuffer(ctx, stage, CB_FIELD_TESS, mgr.m_pFourFloats);
    for (gpu::Stage stage : {gpu::Stage::Hull, gpu::Stage::Domain, gpu::Stage::Pixel})
        BindBuffer(ctx, stage, CB_FRAME_SCENE, g_pCBSceneParams);
    meshpass::SetPassSamplers(ctx, gpu::Stage::Pixel);
    if (tessellated)
        meshpass::SetPassSamplers(ctx, gpu::Stage::Domain);

    const gpu::Stage pixel = gpu::Stage::Pixel, domain = gpu::Stage::Domain;
    // Ploughed, cultivated and sown ground, each with its normal map, go to registers 4 to 9.
    for (int i = 0; i < 6; ++i) {
        BindView(ctx, pixel, FR_PLOUGHED + i, FieldPicture(FP_PLOUGHED + i));
        if (tessellated)
            BindView(ctx, domain, FR_PLOUGHED + i, FieldPicture(FP_PLOUGHED + i));
    }
    BindView(ctx, pixel, FR_FERTILISER, FieldPicture(FP_FERTILISER));
    BindView(ctx, pixel, FR_CLOUDS, FieldPicture(FP_CLOUDS));
    BindView(ctx, pixel, FR_DETAIL, FieldPicture(FP_DETAIL));
    // Clears the register so that the map doesn't pick up a covering left bound by an earlier
    // pass.
    if (!tessellated)
        BindView(ctx, pixel, FR_COVERING, nullptr);

    const uint32_t count = std::min<uint32_t>(mgr.m_dwGrass.load(), MAX_GRASS);
    for (uint32_t i = 0; i < count; ++i) {
        strFieldCovering& cover = mgr.m_Coverings[i];
        const strField& rec = mgr.m_Grass[i];
        // Counted before the distance test, so that fields out of range grow older. The other two
        // passes leave the counter alone, and UpdateCoveringTargets therefore judges by the main
        // view.
        if (pass == EFieldPass::Main)
            ++cover.dwFramesSinceDrawn;
        // The rear view shows the current field even when its position lies beyond the draw
        // distance, as it may for a large field the player is standing on.
        const bool always = pass == EFieldPass::BackCam && i == mgr.m_dwCurrentField.load();
        if (!always && HorizontalDistance(centre, rec.vPosition) > drawDistance)
            continue;
        if (tessellated) {
            // Until the last band is painted, the plain fallow brush is shown in place of the
            // covering, so a half-painted texture is not seen.
            gpu::ShaderResourceView* covering = cover.bPainted && cover.pResourceView
                                                    ? cover.pResourceView
                                                    : BrushView(mgr.m_BrushTextures[BRUSH_FALLOW]);
            BindView(ctx, pixel, FR_COVERING, covering);
            BindView(ctx, domain, FR_COVERING, covering);
        }
        // Reset before the buffers are checked: a field in range counts as drawn even while it has
        // no mesh buffers.
        if (pass == EFieldPass::Main)
            cover.dwFramesSinceDrawn = 0;
        const bool orchard = mgr.m_Orchards[i].bIsOrchard != 0;
        int ground = FP_FALLOW;
        if (orchard)
            ground = pass == EFieldPass::Main ? FP_FARMLAND : FP_GRASS;
        BindView(ctx, pixel, FR_GROUND, FieldPicture(ground));
        BindView(ctx, pixel, FR_GROUND_NORMAL, FieldPicture(ground + 1));
        if (!cover.pFieldVB || !cover.pFieldIB || !rec.pVertices || !rec.pIndices || !rec.dwIndices)
            continue;
        if (tessellated) {
            const int refines = FieldRefines(cover, centre, tessFar) ? 1 : 0;
            // The effect and topology are switched together, and just when the kind changes from
            // one field to the next. Patches need the hull stage of the refined effect, and plain
            // triangles must not reach it.
            if (refines != refining) {
                EffectMgr.Apply(refines ? g_iFieldEffect : g_iFieldFlatEffect, ctx);
                ctx->SetTopology(refines ? gpu::Topology::PatchList3 : gpu::Topology::TriangleList);
                refining = refines;
            }
        }
        const uint32_t stride = FIELD_VERTEX_BYTES, offset = 0;
        ctx->SetVertexBuffers(0, 1, &cover.pFieldVB, &stride, &offset);
        ctx->SetIndexBuffer(cover.pFieldIB, gpu::IndexFormat::Uint32, 0);
        ctx->DrawIndexed(rec.dwIndices, 0, 0);
    }
}

void EPlantMgr::RenderFields(gpu::Context* context)
{
    gpu::Context* ctx = context ? context : pImmediateContext;
    if (!ctx || !m_dwGrass.load())
        return;
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    if (g_Settings.DrawFields) {
        const strFieldLevel& level = FIELD_LEVELS[std::clamp(g_Settings.FieldDetailLevel, 0, 2)];
        // The fourth value tells the pixel stage whether "det_fields" is there.
        const float values[4] = {level.tess[0], level.tess[1], level.tess[2],
                                 FieldPicture(FP_DETAIL) ? 1.0f : 0.0f};
        // Must come before the draw, and RenderFieldsBackCam later reads the same buffer without
        // writing it.
        if (m_pFourFloats)
            ctx->UpdateSubresource(m_pFourFloats, values);
        DrawFieldPasses(*this, ctx, EFieldPass::Main, g_Camera.vPosition, level.drawDistance, level.tess[1]);
        ctx->SetRasterizerState(g_pRasterizerCullBack);
        // The last field may have left the patch topology bound, which drawing without a hull
        // stage cannot use.
        ctx->SetTopology(gpu::Topology::TriangleList);
    }
    ctx->SetBlendState(nullptr);
}

// Relies on RenderFields having filled the tessellation buffer earlier with the same detail level;
// here the far distance is merely read from the table again for the choice between refined and
// flat.
void EPlantMgr::RenderFieldsBackCam(gpu::Context* context)
{
    gpu::Context* ctx = context ? context : pImmediateContext;
    if (!ctx || !m_dwGrass.load())
        return;
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    if (g_Settings.DrawFields) {
        // The tessellation values are the main view's of this frame.
        const float tessFar = FIELD_LEVELS[std::clamp(g_Settings.FieldDetailLevel, 0, 2)].tess[1];
        DrawFieldPasses(*this, ctx, EFieldPass::BackCam, g_Camera.vPosition, BACK_CAM_DISTANCE, tessFar);
        ctx->SetRasterizerState(g_pRasterizerCullBack);
        ctx->SetTopology(gpu::Topology::TriangleList);
    }
    ctx->SetBlendState(nullptr);
}

void EPlantMgr::RenderFieldsAutoMap(const vm::Float3* centre)
{
    gpu::Context* ctx = pImmediateContext;
    if (!centre || !ctx || !m_dwGrass.load())
        return;
    ctx->SetRasterizerState(g_pRasterizerCullBack);
    if (g_Settings.DrawFields) {
        // Fields are chosen by their distance from the given centre, not from the camera. The last
        // argument is 0 because this pass doesn't refine.
        DrawFieldPasses(*this, ctx, EFieldPass::AutoMap, *centre, AUTO_MAP_DISTANCE, 0.0f);
        ctx->SetRasterizerState(g_pRasterizerCullBack);
    }
    ctx->SetBlendState(nullptr);
}

void EPlantMgr::EndRenderFieldsAutoMap()
{
    gpu::Context* ctx = pImmediateContext;
    if (!ctx)
        return;
    // Puts back the depth and blend states and binds the scene constants to the pixel stage again,
    // for the drawing that follows the map.
    ctx->SetDepthStencilState(g_pDepthDefault, STENCIL_REFERENCE);
    ctx->SetBlendState(nullptr);
    BindBuffer(ctx, gpu::Stage::Pixel, CB_FRAME_SCENE, g_pCBSceneParams);
}
