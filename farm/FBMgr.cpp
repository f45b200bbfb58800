// The buildings: registering world objects by their model files, applying a
// kind's level (the meshes every building of the kind shows), the daily
// fruit processing and the per-frame update.
//
// A level's mesh is "prefabs\world\buildings\<name>_nocenter.x". A built
// fruit factory (level 1) shows its main mesh and three extra meshes a, b
// and c, and gets its conveyor belts.
#include "farm/FBMgr.h"

#include "core/base/Log.h"
#include "core/base/TextCase.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "player/Player.h"
#include "world/MainGame.h"
#include "world/SaveMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float HOME_RANGE = 250.0f;          // yard buildings, horizontal from "home"
constexpr int32_t MIN_RANGE = 1;              // an object's range below 1.0 is no building
constexpr uint32_t LEVEL_MESH_FLAGS = 0x0D;
constexpr uint32_t EXTRA_B_FLAGS = 0x8D;      // mesh b is left out of the ray tests
constexpr uint32_t REAPPLY_FRAME = 30;        // a loaded game shows its levels again
constexpr uint32_t CONVEYORS_AFTER_FRAME = 50;
constexpr int MAX_LEVELS = 3;

struct strFBKindDsc {
    const char* model;                 // the model file name contains it
    int levels;
    const char* meshes[MAX_LEVELS];    // the main mesh of each level
};

constexpr strFBKindDsc KINDS[FB_KINDS] = {
    {"buildings\\shed_upg", 2, {"shed_upg1", "shed_upg3"}},
    {"buildings\\gas_station_upg", 2, {"gas_station_upg1", "gas_station_upg2"}},
    {"buildings\\car_service_home_upg", 2, {"car_service_home_upg1", "car_service_home_upg2"}},
    {"buildings\\sheep_barn_upg", 3, {"sheep_barn_upg1", "sheep_barn_upg2", "sheep_barn_upg3"}},
    {"buildings\\cowshed_upg", 3, {"cowshed_upg1", "cowshed_upg2", "cowshed_upg3"}},
    {"buildings\\henhouse_upg", 3, {"henhouse_upg1", "henhouse_upg3", "henhouse_upg5"}},
    {"buildings\\stable_upg", 3, {"stable_upg1", "stable_upg2", "stable_upg3"}},
    {"buildings\\biorafinery_upg", 2, {"biorafinery_upg1", "biorafinery_upg2"}},
    {nullptr, 0, {}},
    {"buildings\\fruit_frozen_upg", 2, {"fruit_frozen_upg0", "fruit_frozen_upg1"}},
    {"buildings\\fruit_canned_upg", 2, {"fruit_canned_upg0", "fruit_canned_upg1"}},
    {"buildings\\fruit_jam_upg", 2, {"fruit_jam_upg0", "fruit_jam_upg1"}},
    {"buildings\\fruit_syrup_upg", 2, {"fruit_syrup_upg0", "fruit_syrup_upg1"}},
};

// The order registration tests the kinds in.
constexpr int32_t FRUIT_ORDER[] = {FB_KIND_SYRUP, FB_KIND_FROZEN_FRUIT, FB_KIND_CANNED_FRUIT, FB_KIND_JAM};
constexpr int32_t YARD_ORDER[] = {FB_KIND_SHED,     FB_KIND_GAS_STATION, FB_KIND_CAR_SERVICE, FB_KIND_SHEEP_BARN,
                                  FB_KIND_COWSHED,  FB_KIND_HENHOUSE,    FB_KIND_STABLE,      FB_KIND_BIOREFINERY};

// A fruit factory's belts: markers "<prefix>_start<n>" / "<prefix>_stop<n>", n = 1..count.
struct strFBConveyorSet {
    const char* prefix;
    int count;
    int32_t product;
};
constexpr strFBConveyorSet CONVEYOR_SETS[] = {
    {"fruit_conv_frozen", 5, FB_PRODUCT_FROZEN},
    {"fruit_conv_canned", 3, FB_PRODUCT_CANNED},
    {"fruit_conv_jam", 3, FB_PRODUCT_JAM},
    {"fruit_conv_syrup", 5, FB_PRODUCT_SYRUP},
};

bool IsFruitFactory(int32_t kind) { return kind >= FB_KIND_FROZEN_FRUIT && kind <= FB_KIND_SYRUP; }

void MeshPath(char* path, size_t size, const char* mesh, const char* suffix)
{
    std::snprintf(path, size, "prefabs\\world\\buildings\\%s%s_nocenter.x", mesh, suffix);
}

// A level mesh at the building's place; null when it cannot be made.
HOBJECT PlaceMesh(const strFBBuilding& building, const char* path, uint32_t flags)
{
    const HOBJECT mesh = Engine.AddObjectFromFile(OBJECT_MESH, path, flags, 0, nullptr, nullptr, nullptr);
    if (!mesh)
        return nullptr;
    Engine.SetObjectTransform(mesh, &building.vPosition, &building.Orientation, false, true);
    const vm::Float3 one{1.0f, 1.0f, 1.0f};
    SetObjectScale(&one, mesh);
    UpdateObjectMatrix(mesh);
    return mesh;
}

void DeleteIfPresent(HOBJECT& object)
{
    if (object)
        Engine.DeleteObject(object);
    object = nullptr;
}

// stock := min(stock + amount, limit), summed without wrapping (inputs near
// 2^32 from a side file would otherwise wrap a stock round to a small value).
void AddProduct(uint32_t& stock, uint32_t amount)
{
    const uint64_t sum = static_cast<uint64_t>(stock) + amount;
    stock = static_cast<uint32_t>(std::min<uint64_t>(sum, FB_PRODUCT_LIMIT));
}

} // namespace

FBMgr::FBMgr() = default;
FBMgr::~FBMgr() = default;

void FBMgr::Reset()
{
    m_dwBuildings = 0;
    for (int32_t& level : m_UpgradeLevels)
        level = 0;
    for (strFBBuilding& building : m_Buildings)
        building = strFBBuilding{};
}

void FBMgr::RegisterBuilding(HOBJECT object)
{
    if (!object || object->ObjectType != OBJECT_MESH || !object->bWorldFile || object->bVegetation ||
        object->iLightRange < MIN_RANGE)
        return;
    const HOBJECT home = Player.m_hHome;
    const float distance = home ? HorizontalDistance(home->vPosition, object->vPosition) : 0.0f;
    if (m_dwBuildings >= static_cast<uint32_t>(MAX_FB_BUILDINGS)) {
        LogLine("MAX_FB_BUILDINGS EXCEEDED!");
        return;
    }
    int32_t kind = -1;
    if (g_Settings.FruitWorldStarted)
        for (int32_t k : FRUIT_ORDER)
            if (ContainsNoCase(object->szFileName, KINDS[k].model)) {
                kind = k;
                break;
            }
    if (kind < 0) {
        if (distance > HOME_RANGE)
            return;
        for (int32_t k : YARD_ORDER)
            if (ContainsNoCase(object->szFileName, KINDS[k].model)) {
                kind = k;
                break;
            }
    }
    if (kind < 0)
        return;
    strFBBuilding& building = m_Buildings[m_dwBuildings];
    building = strFBBuilding{};
    building.kind = kind;
    building.hObject = object;
    building.vPosition = object->vPosition;
    CopyOrientation(&building.Orientation, &object->Orientation);
    ++m_dwBuildings;
}

void FBMgr::SetUpgradeLevel(int32_t kind, int32_t level)
{
    // The tablet and the network may ask for any kind: only 0..12 have a level.
    if (kind < 0 || kind >= FB_KINDS) {
        LogInt("FBMgr::SetUpgradeLevel - no such building kind ", kind);
        return;
    }
    if (kind == FB_KIND_NONE)
        return;
    m_UpgradeLevels[kind] = level;
    const strFBKindDsc& dsc = KINDS[kind];
    if (level < 0 || level >= dsc.levels)
        return;   // stored, but no mesh shows it
    const bool built = IsFruitFactory(kind) && level == 1;
    char main[256];
    MeshPath(main, sizeof(main), dsc.meshes[level], "");
    for (uint32_t i = 0; i < m_dwBuildings && i < static_cast<uint32_t>(MAX_FB_BUILDINGS); ++i) {
        strFBBuilding& building = m_Buildings[i];
        if (building.kind != kind)
            continue;
        DeleteIfPresent(building.hObject);
        for (HOBJECT& extra : building.hExtra)
            DeleteIfPresent(extra);
        building.hObject = PlaceMesh(building, main, LEVEL_MESH_FLAGS);
        if (built) {
            static const char* const SUFFIXES[3] = {"a", "b", "c"};
            for (int e = 0; e < 3; ++e) {
                char path[256];
                MeshPath(path, sizeof(path), dsc.meshes[level], SUFFIXES[e]);
                building.hExtra[e] = PlaceMesh(building, path, e == 1 ? EXTRA_B_FLAGS : LEVEL_MESH_FLAGS);
            }
        }
        if (level != 0 && IsFruitFactory(kind)) {
            const strFBConveyorSet& set = CONVEYOR_SETS[kind - FB_KIND_FROZEN_FRUIT];
            for (int n = 1; n <= set.count; ++n) {
                char start[64];
                char stop[64];
                std::snprintf(start, sizeof(start), "%s_start%i", set.prefix, n);
                std::snprintf(stop, sizeof(stop), "%s_stop%i", set.prefix, n);
                CreateConveyor(start, stop, set.product);
            }
        }
        if (building.hObject)
            building.hObject->bVisible = 1;
    }
}

void FBMgr::ClearProducts()
{
    for (uint32_t& stock : m_ProductStock)
        stock = 0;
    for (uint32_t& input : m_FruitInput)
        input = 0;
}

void FBMgr::ProcessFruitDaily()
{
    const bool canned = m_UpgradeLevels[FB_KIND_CANNED_FRUIT] != 0;
    const bool jam = m_UpgradeLevels[FB_KIND_JAM] != 0;
    const bool syrup = m_UpgradeLevels[FB_KIND_SYRUP] != 0;
    // The frozen-fruit line always counts, built or not.
    const uint32_t lines = 1u + (canned ? 1u : 0u) + (jam ? 1u : 0u) + (syrup ? 1u : 0u);
    for (uint32_t& input : m_FruitInput) {
        if (input == 0)
            continue;
        AddProduct(m_ProductStock[FB_PRODUCT_FROZEN], input / (2 * lines));
        if (canned)
            AddProduct(m_ProductStock[FB_PRODUCT_CANNED], input / (2 * lines));
        if (syrup)
            AddProduct(m_ProductStock[FB_PRODUCT_SYRUP], input / (3 * lines));
        if (jam)
            AddProduct(m_ProductStock[FB_PRODUCT_JAM], input / (4 * lines));
        input = 0;
    }
    for (uint32_t& stock : m_ProductStock)
        stock = std::min(stock, FB_PRODUCT_LIMIT);
}

void FBMgr::Update()
{
    if (SaveMgr.m_bWorldFromSave && MainGame.m_StartupFrames == REAPPLY_FRAME)
        for (int32_t kind = 0; kind < FB_KINDS; ++kind)
            SetUpgradeLevel(kind, m_UpgradeLevels[kind]);
    if (MainGame.m_StartupFrames > CONVEYORS_AFTER_FRAME)
        AnimateConveyors();
}
