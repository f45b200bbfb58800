// The plant manager's tables and look-ups: start values, the crop economy
// and its price walk, the field squares, and the player's current field.
#include "farm/PlantMgr.h"

#include "core/base/Log.h"
#include "core/base/Random.h"
#include "core/base/TextCase.h"
#include "core/objects/Object.h"
#include "core/objects/RayTest.h"
#include "physics/Physics.h"
#include "player/Player.h"

#include <algorithm>
#include <cstring>

namespace {

// Crop economy, crop index 0..10: yield per cell, shop price, base price per 1000 units.
constexpr float CROP_YIELD[CROP_TABLE_SIZE] = {12, 15, 11, 16, 8, 4.5f, 6, 8, 40, 80, 30};
constexpr float CROP_SHOP_PRICE[CROP_TABLE_SIZE] = {500, 400, 450, 610, 850, 680, 650, 360, 200, 310, 310};
constexpr float CROP_BASE_PRICE[CROP_TABLE_SIZE] = {500, 500, 500, 900, 1100, 760, 460, 420, 450, 370, 80};
constexpr int WALKED_CROPS = 10;               // crop index 10 keeps its factor
constexpr float PRICE_STEP = 0.1f;
constexpr float PRICE_MIN = 0.7f;
constexpr float PRICE_MAX = 1.4f;

constexpr float SQUARE_HALF = 0.5f;
constexpr float CURRENT_FIELD_UP = 2.0f;       // IsOnCurrentField's ground ray
constexpr float CURRENT_FIELD_DOWN = 4.0f;
constexpr float GROUND_UP = 20.0f;             // ProjectToGround's ray
constexpr float GROUND_DOWN = 80.0f;
constexpr float AHEAD_OF_PLAYER = 6.0f;

// The point in the object's local space lies in its unit square.
bool InSquare(HOBJECT mesh, const vm::Float3& point)
{
    if (!mesh->bActive || mesh->ObjectType != OBJECT_MESH)
        return false;
    vm::Float3 local{};
    ObjectWorldToLocal(&point, &local, mesh);
    return local.x >= -SQUARE_HALF && local.x <= SQUARE_HALF && local.z >= -SQUARE_HALF && local.z <= SQUARE_HALF;
}

// The first ground hit from `up` above to `down` below the point; false when none.
bool GroundUnder(const vm::Float3& point, float up, float down, vm::Float3* hit)
{
    const vm::Float3 from{point.x, point.y + up, point.z};
    const vm::Float3 to{point.x, point.y - down, point.z};
    strIntersectResult result;
    InitIntersectResult(&result);
    if (!IntersectSegmentTo(from, to, RayFilterGround, nullptr, &result))
        return false;
    *hit = result.vPoint;
    return true;
}

} // namespace

void ResetFieldState(FieldState* state, HOBJECT mesh)
{
    state->pFieldMesh = mesh;
    state->bMarked = 0;
    state->iGrowsCopy = 0;
    state->fRand1 = state->fRand2 = 0.0f;
    state->fPloughed = state->fCultivated = state->fSown = state->fCut = 0.0f;
    state->fTreated = state->fZero = state->fRipe = 0.0f;
    std::fill(std::begin(state->fCrop), std::end(state->fCrop), 0.0f);
    state->fAreaHa = 0.0f;
    state->bWorkAllowed = 0;
    // A box belongs to the mesh it was taken from: none until the next binding.
    WriteFieldBox(&state->Box, nullptr);
}

EPlantMgr::EPlantMgr()
{
    std::memset(m_Grass, 0, sizeof(m_Grass));
    std::memset(m_CutQueue, 0, sizeof(m_CutQueue));
    std::memset(m_CutInbox, 0, sizeof(m_CutInbox));
    std::memset(m_ToolQueue, 0, sizeof(m_ToolQueue));
    std::memset(m_ToolInbox, 0, sizeof(m_ToolInbox));
    for (int crop = 0; crop < CROP_TABLE_SIZE; ++crop) {
        m_fCropYield[crop] = CROP_YIELD[crop];
        m_fCropShopPrice[crop] = CROP_SHOP_PRICE[crop];
        m_fCropBasePrice[crop] = CROP_BASE_PRICE[crop];
        m_fCropPriceFactor[crop] = 1.0f;
    }
    RandomizeCropPrices();
}

// The global instance lives until the process ends; the records it owns
// (cells, vertex arrays, tree arrays) are freed by ReleaseAll at world leave.
EPlantMgr::~EPlantMgr() = default;

void EPlantMgr::LogRecordSizes()
{
    LogInt("sizeof(strPlant) == ", static_cast<int32_t>(sizeof(strPlant)));
    LogInt("sizeof(strDrzewko) == ", static_cast<int32_t>(sizeof(strDrzewko)));
}

void EPlantMgr::RandomizeCropPrices()
{
    for (int crop = 0; crop < WALKED_CROPS; ++crop) {
        switch (GameRand() % 3) {
        case 1: m_fCropPriceFactor[crop] += PRICE_STEP; break;
        case 2: m_fCropPriceFactor[crop] -= PRICE_STEP; break;
        default: break;
        }
        m_fCropPriceFactor[crop] = std::clamp(m_fCropPriceFactor[crop], PRICE_MIN, PRICE_MAX);
    }
}

int EPlantMgr::NextRand() { return GameRandFrom(&m_dwRandState); }

uint8_t EPlantMgr::IsFieldBought(uint32_t field) const
{
    return field < static_cast<uint32_t>(MAX_GRASS) ? m_Grass[field].bBought : 0;
}

bool EPlantMgr::FindFieldAt(const vm::Float3& point, int32_t* index) const
{
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    for (uint32_t i = 0; i < count; ++i) {
        const HOBJECT mesh = m_FieldState[i].pFieldMesh.load();
        if (mesh && !OutsideFieldBox(i, mesh, point) && InSquare(mesh, point)) {
            if (index)
                *index = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

bool EPlantMgr::IsPointOnField(uint32_t field, const vm::Float3& point) const
{
    if (field >= static_cast<uint32_t>(MAX_GRASS))
        return false;
    const HOBJECT mesh = m_FieldState[field].pFieldMesh.load();
    return mesh && InSquare(mesh, point);
}

bool EPlantMgr::IsOnCurrentField(vm::Float3* point) const
{
    if (!point || m_dwCurrentField >= static_cast<uint32_t>(MAX_GRASS))
        return false;
    const vm::Float3 before = *point;
    vm::Float3 ground{};
    if (GroundUnder(before, CURRENT_FIELD_UP, CURRENT_FIELD_DOWN, &ground))
        *point = ground;
    return IsPointOnField(m_dwCurrentField, before);
}

void EPlantMgr::ProjectToGround(vm::Float3* point)
{
    vm::Float3 ground{};
    if (point && GroundUnder(*point, GROUND_UP, GROUND_DOWN, &ground))
        *point = ground;
}

void EPlantMgr::UpdateCurrentField()
{
    m_dwCurrentField = MAX_GRASS;
    const HOBJECT vehicle = Player.m_bJazda ? Player.m_hObject : nullptr;
    const HTRUCK truck = vehicle ? vehicle->hTruck : nullptr;
    const HOBJECT hitched = truck ? GetRearHitchedObject(truck) : nullptr;
    // The point 6 m ahead along the current vehicle's forward axis (the
    // player's own when on foot).
    const HOBJECT forwardOf = vehicle ? vehicle : Player.m_hObject;
    vm::Float3 ahead = Player.m_vPosition;
    if (forwardOf) {
        const float(&m)[4][4] = forwardOf->mWorld.m;
        ahead = vm::Float3{ahead.x + m[2][0] * AHEAD_OF_PLAYER, ahead.y + m[2][1] * AHEAD_OF_PLAYER,
                           ahead.z + m[2][2] * AHEAD_OF_PLAYER};
    }
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    for (uint32_t i = 0; i < count; ++i) {
        const HOBJECT mesh = m_FieldState[i].pFieldMesh.load();
        if (!m_Grass[i].bEnabled || !mesh || !mesh->bActive || !mesh->bVisible)
            continue;
        const bool on = InSquare(mesh, Player.m_vPosition) || (hitched && InSquare(mesh, hitched->vPosition)) ||
                        InSquare(mesh, ahead);
        if (on) {
            // Its statistics are refreshed by the worker's next pass
            // (RefreshCurrentFieldCut), which owns them.
            m_dwCurrentField = i;
            return;
        }
    }
}

int EPlantMgr::FindField(const char* fieldName) const
{
    if (!fieldName || !fieldName[0])
        return -1;
    const uint32_t count = std::min<uint32_t>(m_dwGrass.load(), MAX_GRASS);
    for (uint32_t i = 0; i < count; ++i)
        if (StrCmpNoCase(m_Grass[i].szMeshes[0], fieldName) == 0)
            return static_cast<int>(i);
    return -1;
}
