// The plain field look-ups and crop walk (see the header).
#include "tests/farm/CropRebuildReference.h"

#include "core/base/MathUtil.h"
#include "core/objects/Object.h"

#include <algorithm>
#include <cmath>

namespace {

// Metres by crop level 0, 1 and 2: half the side of the square walked and also the radius kept.
constexpr float CROP_RANGE[3] = {280.0f, 380.0f, 520.0f};
constexpr float CROP_STEP = 1.3f;

// The edges count as inside. A local coordinate that is not a number fails the comparisons, so the
// point is outside.
bool InSquare(HOBJECT mesh, const vm::Float3& point)
{
    if (!mesh->bActive || mesh->ObjectType != OBJECT_MESH)
        return false;
    vm::Float3 local{};
    ObjectWorldToLocal(&point, &local, mesh);
    return local.x >= -0.5f && local.x <= 0.5f && local.z >= -0.5f && local.z <= 0.5f;
}

} // namespace

// Where fields overlap, the lowest index wins. On a miss *index keeps the caller's value.
bool ReferenceFindFieldAt(const EPlantMgr& mgr, const vm::Float3& point, int32_t* index)
{
    const uint32_t count = std::min<uint32_t>(mgr.m_dwGrass.load(), MAX_GRASS);
    for (uint32_t i = 0; i < count; ++i) {
        const HOBJECT mesh = mgr.m_FieldState[i].pFieldMesh.load();
        if (mesh && InSquare(mesh, point)) {
            if (index)
                *index = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

// A field whose square holds the point but has no cell there is passed over, so a later
// overlapping field can still answer.
strPlant* ReferenceFindPlantAt(EPlantMgr& mgr, const vm::Float3& point, int32_t* fieldIndex)
{
    const uint32_t count = std::min<uint32_t>(mgr.m_dwGrass.load(), MAX_GRASS);
    for (uint32_t i = 0; i < count; ++i) {
        strField& rec = mgr.m_Grass[i];
        const HOBJECT mesh = mgr.m_FieldState[i].pFieldMesh.load();
        if (!rec.pPlants || !rec.dwPlants || !mesh || !mesh->bActive || mesh->ObjectType != OBJECT_MESH)
            continue;
        vm::Float3 local{};
        ObjectWorldToLocal(&point, &local, mesh);
        if (local.x < -0.5f || local.x > 0.5f || local.z < -0.5f || local.z > 0.5f)
            continue;
        const float dx = point.x - mesh->vWorldMin.x;
        const float dz = point.z - mesh->vWorldMin.z;
        // Written negated so that a NaN offset is rejected too, before the casts below.
        if (!(dx >= 0.0f && dz >= 0.0f))
            continue;
        // Cells run along the world axes from the box's minimum corner, even in a turned field: dx
        // 3.0 and dz 1.5 give column 2, row 1, which is cell 12 when dwSzer is 10.
        const float column = dx / 1.3f;
        const float row = dz / 1.3f;
        // Compared as floats first, since casting a value too large for uint32_t is undefined.
        if (!(column < static_cast<float>(rec.dwSzer)) || !(row < static_cast<float>(rec.dwWys)))
            continue;
        const size_t cell = static_cast<uint32_t>(column) + static_cast<size_t>(static_cast<uint32_t>(row)) * rec.dwSzer;
        if (cell >= rec.dwPlants)
            continue;
        if (fieldIndex)
            *fieldIndex = static_cast<int32_t>(i);
        return &rec.pPlants[cell];
    }
    return nullptr;
}

void ReferenceBuildCropInstances(EPlantGrassMgr& grass)
{
    if (!PlantMgr.m_dwGrass.load())
        return;
    const int32_t level = grass.m_iCropLevel.load();
    const float range = CROP_RANGE[level <= 0 ? 0 : (level == 1 ? 1 : 2)];
    const vm::Float3 camera = grass.m_vCamera;
    // The second condition ends the walk where floats are too coarse for the step: near 1e8 they
    // lie 8 apart, so adding 1.3 changes nothing and the loop would never finish.
    for (float z = camera.z - range; z < camera.z + range && z + CROP_STEP != z; z += CROP_STEP) {
        for (float x = camera.x - range; x < camera.x + range && x + CROP_STEP != x; x += CROP_STEP) {
            int32_t field = -1;
            const strPlant* cell = ReferenceFindPlantAt(PlantMgr, vm::Float3{x, camera.y, z}, &field);
            if (!cell || field < 0 || field >= MAX_GRASS)
                continue;
            const uint32_t flags = PlantFlagsOf(*cell);
            const bool orchard = PlantMgr.m_Orchards[field].bIsOrchard != 0;
            if (orchard && CropKindOf(flags) != PF_GRASS_KIND)
                continue;
            const vm::Float3 centre{cell->fX, cell->fY, cell->fZ};
            const float dx = centre.x - camera.x, dz = centre.z - camera.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            // Measured to the cell's centre, not the walk point; this cuts the square's corners,
            // as 200 m by 200 m is 283 m away.
            if (d > range)
                continue;
            const vm::Float3 hashed{centre.x * 0.01f, centre.y * 0.01f, centre.z * 0.01f};
            float f = 1.0f;
            if (!EPlantGrassMgr::CropThinning(d, PositionHash(&hashed), &f))
                continue;
            // Must follow the thinning, which writes f as well.
            if (orchard && (flags & PF_CUT))
                f = 0.5f;
            grass.AddCropInstance(flags, centre, f);
        }
    }
}
