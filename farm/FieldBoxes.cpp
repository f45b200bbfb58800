// The field boxes: the world box each bound field's square covers, which
// FindFieldAt, FindPlantAt and the crop rebuild test before the local
// transform. A box is a conservative pre-test: a point it leaves out lies in
// no part of the square, so every look-up answers as the plain test does.
//
// The box is worked out from the inverse world matrix the plain test uses
// (local = (x, y, z, 1) x inverse, divided by its w), as the square's four
// corners solved back to world x and z in double precision, then grown by
// 1 cm, which covers the plain test's float rounding for fields within
// FIELD_BOX_REACH of the origin.
#include "farm/PlantMgr.h"

#include "core/objects/Object.h"
#include "core/objects/ObjectStamp.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

constexpr double SQUARE_HALF = 0.5;
constexpr float W_TOLERANCE = 1.0e-4f;

// The square's box from the object's inverse world matrix: false when the
// square is tilted (its local x or z changes with the world height), the
// matrix is not affine or not invertible, or the box reaches past
// FIELD_BOX_REACH.
bool SquareBox(HOBJECT mesh, float* minX, float* maxX, float* minZ, float* maxZ)
{
    if (!mesh || !mesh->bActive || mesh->ObjectType != OBJECT_MESH)
        return false;
    const float(&inv)[4][4] = mesh->mWorldInv.m;
    for (const auto& row : inv)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    // The world height must reach neither local x, local z nor w.
    if (inv[1][0] != 0.0f || inv[1][2] != 0.0f || inv[1][3] != 0.0f || inv[0][3] != 0.0f || inv[2][3] != 0.0f)
        return false;
    const double w = inv[3][3];
    if (!(std::fabs(w - 1.0) <= W_TOLERANCE))
        return false;
    // (local x, local z) * w = (x, z) * [a b; c d] + (e, f)
    const double a = inv[0][0], b = inv[0][2], c = inv[2][0], d = inv[2][2];
    const double e = inv[3][0], f = inv[3][2];
    const double det = a * d - b * c;
    if (!(std::fabs(det) > 0.0) || !std::isfinite(1.0 / det))
        return false;
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (int k = 0; k < 4; ++k) {
        const double u = ((k & 1) ? SQUARE_HALF : -SQUARE_HALF) * w - e;
        const double v = ((k & 2) ? SQUARE_HALF : -SQUARE_HALF) * w - f;
        // (x, z) = (u, v) * inverse of [a b; c d]
        const double x = (u * d - v * c) / det;
        const double z = (v * a - u * b) / det;
        lo[0] = std::min(lo[0], x);
        hi[0] = std::max(hi[0], x);
        lo[1] = std::min(lo[1], z);
        hi[1] = std::max(hi[1], z);
    }
    const double reach = FIELD_BOX_REACH;
    if (!(lo[0] >= -reach && hi[0] <= reach && lo[1] >= -reach && hi[1] <= reach))
        return false;
    *minX = static_cast<float>(lo[0] - FIELD_BOX_GROWTH);
    *maxX = static_cast<float>(hi[0] + FIELD_BOX_GROWTH);
    *minZ = static_cast<float>(lo[1] - FIELD_BOX_GROWTH);
    *maxZ = static_cast<float>(hi[1] + FIELD_BOX_GROWTH);
    return true;
}

bool IsFinite(const vm::Float3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

} // namespace

bool EPlantMgr::ReadFieldBox(uint32_t field, HOBJECT mesh, strFieldBoxView* view) const
{
    if (field >= static_cast<uint32_t>(MAX_GRASS) || !mesh)
        return false;
    const strFieldBox& box = m_FieldState[field].Box;
    const uint32_t generation = box.dwGeneration.load(std::memory_order_acquire);
    if (generation & 1u)
        return false;
    const HOBJECT owner = box.hMesh.load(std::memory_order_relaxed);
    const int32_t slot = box.iSlot.load(std::memory_order_relaxed);
    const uint32_t stamp = box.dwStamp.load(std::memory_order_relaxed);
    const strFieldBoxView read{field, 1, box.fMinX.load(std::memory_order_relaxed),
                               box.fMaxX.load(std::memory_order_relaxed), box.fMinZ.load(std::memory_order_relaxed),
                               box.fMaxZ.load(std::memory_order_relaxed)};
    std::atomic_thread_fence(std::memory_order_acquire);
    if (box.dwGeneration.load(std::memory_order_relaxed) != generation || owner != mesh ||
        ObjectWorldStamp(slot) != stamp)
        return false;
    *view = read;
    return true;
}

bool EPlantMgr::OutsideFieldBox(uint32_t field, HOBJECT mesh, const vm::Float3& point) const
{
    // A height that is not finite reaches local x and z even on a level
    // square (inf x 0): the plain test decides there.
    if (!IsFinite(point))
        return false;
    strFieldBoxView view;
    return ReadFieldBox(field, mesh, &view) && !view.MayHold(point.x, point.z);
}

void WriteFieldBox(strFieldBox* box, HOBJECT mesh)
{
    const uint32_t generation = box->dwGeneration.load(std::memory_order_relaxed);
    box->dwGeneration.store(generation + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    if (SquareBox(mesh, &minX, &maxX, &minZ, &maxZ)) {
        box->hMesh.store(mesh, std::memory_order_relaxed);
        box->iSlot.store(mesh->iSlot, std::memory_order_relaxed);
        box->dwStamp.store(ObjectWorldStamp(mesh->iSlot), std::memory_order_relaxed);
        box->fMinX.store(minX, std::memory_order_relaxed);
        box->fMaxX.store(maxX, std::memory_order_relaxed);
        box->fMinZ.store(minZ, std::memory_order_relaxed);
        box->fMaxZ.store(maxZ, std::memory_order_relaxed);
    } else {
        box->hMesh.store(nullptr, std::memory_order_relaxed);
    }
    box->dwGeneration.store(generation + 2, std::memory_order_release);
}

void EPlantMgr::TakeFieldBox(uint32_t field, HOBJECT mesh)
{
    if (field < static_cast<uint32_t>(MAX_GRASS))
        WriteFieldBox(&m_FieldState[field].Box, mesh);
}

void EPlantMgr::ForgetFieldBox(uint32_t field) { TakeFieldBox(field, nullptr); }

void EPlantMgr::RefreshFieldBoxes()
{
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    for (uint32_t i = 0; i < count; ++i) {
        const strFieldBox& box = m_FieldState[i].Box;
        const HOBJECT owner = box.hMesh.load(std::memory_order_relaxed);
        if (!owner)
            continue;   // never taken, or the mesh cannot have one
        strFieldBoxView view;
        const HOBJECT mesh = m_FieldState[i].pFieldMesh.load();
        if (mesh != owner)
            ForgetFieldBox(i);   // bound elsewhere without BindFieldMeshes: the plain test
        else if (!ReadFieldBox(i, mesh, &view))
            TakeFieldBox(i, mesh);   // the mesh moved
    }
}

uint32_t EPlantMgr::ListFieldsMeeting(float x0, float x1, float z0, float z1, float y, strFieldBoxView* fields) const
{
    const bool boxed = std::isfinite(y);
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    uint32_t listed = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const strField& rec = m_Grass[i];
        if (!rec.pPlants || !rec.dwPlants)
            continue;
        strFieldBoxView view{i, 0, 0.0f, 0.0f, 0.0f, 0.0f};
        const HOBJECT mesh = m_FieldState[i].pFieldMesh.load();
        if (boxed && ReadFieldBox(i, mesh, &view) &&
            !(view.fMinX <= x1 && view.fMaxX >= x0 && view.fMinZ <= z1 && view.fMaxZ >= z0))
            continue;
        fields[listed++] = view;
    }
    return listed;
}

strPlant* EPlantMgr::FindPlantAmong(const vm::Float3& point, const strFieldBoxView* fields, uint32_t count,
                                    int32_t* fieldIndex)
{
    for (uint32_t k = 0; k < count; ++k) {
        const strFieldBoxView& view = fields[k];
        if (!view.MayHold(point.x, point.z))
            continue;
        const HOBJECT mesh = m_FieldState[view.dwField].pFieldMesh.load();
        if (strPlant* cell = FieldCellAt(view.dwField, mesh, point)) {
            if (fieldIndex)
                *fieldIndex = static_cast<int32_t>(view.dwField);
            return cell;
        }
    }
    return nullptr;
}
