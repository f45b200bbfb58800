// The upgradeable and fruit-processing buildings: the yard buildings near
// "home" (shed, gas station, car service, sheep barn, cowshed, henhouse,
// stable, biorefinery) and, in the world "fruit", the four fruit factories.
// Each building kind has one upgrade level, which chooses the mesh every
// registered building of the kind shows; a built fruit factory runs conveyor
// belts of ten crates each, and once a game day the delivered fruit becomes
// the four product stocks.
//
// Saved: the levels of kinds 0..7 as the save stream's last section (8
// int32, 32 bytes), and the side file "%s\save\save%i%i.fbm" (88 bytes, no
// header): the 13 levels, the 4 product stocks and the 5 fruit inputs, each
// a little-endian 32-bit value. Main thread only.
#pragma once

#include "core/base/Orientation.h"
#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>

constexpr int MAX_FRUIT_KINDS = 5;            // the fruit amounts of a crate the factories take
constexpr int FB_KINDS = 13;                  // building kinds 0..12 (FBKind)
constexpr int FB_SAVED_KINDS = 8;             // the saved game's last section: kinds 0..7
constexpr int MAX_FB_BUILDINGS = 32;
constexpr int MAX_FB_TASMOCIAG = 16;          // conveyor belts (tasmociag)
constexpr int FB_CRATES = 10;                 // crates on one belt
constexpr int FB_PRODUCTS = 4;
constexpr uint32_t FB_PRODUCT_LIMIT = 100000;
constexpr int FB_SIDE_FILE_BYTES = 88;

// FBKind: the building kinds.
constexpr int32_t FB_KIND_SHED = 0;
constexpr int32_t FB_KIND_GAS_STATION = 1;
constexpr int32_t FB_KIND_CAR_SERVICE = 2;
constexpr int32_t FB_KIND_SHEEP_BARN = 3;
constexpr int32_t FB_KIND_COWSHED = 4;
constexpr int32_t FB_KIND_HENHOUSE = 5;
constexpr int32_t FB_KIND_STABLE = 6;
constexpr int32_t FB_KIND_BIOREFINERY = 7;
constexpr int32_t FB_KIND_NONE = 8;           // no building is ever of this kind
constexpr int32_t FB_KIND_FROZEN_FRUIT = 9;
constexpr int32_t FB_KIND_CANNED_FRUIT = 10;
constexpr int32_t FB_KIND_JAM = 11;
constexpr int32_t FB_KIND_SYRUP = 12;

// The product stocks, in the order they are kept and saved; a conveyor's
// product chooses its crate mesh.
constexpr int32_t FB_PRODUCT_FROZEN = 0;
constexpr int32_t FB_PRODUCT_CANNED = 1;
constexpr int32_t FB_PRODUCT_SYRUP = 2;
constexpr int32_t FB_PRODUCT_JAM = 3;

// One registered building.
struct strFBBuilding {
    int32_t kind = 0;              // FBKind
    HOBJECT hObject = nullptr;     // the registered object, then the level's main mesh
    HOBJECT hExtra[3] = {};        // meshes a, b, c of a built fruit factory
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};
    strOrientation Orientation;    // identity until registered
};

// One conveyor belt: ten crates running from the start marker to the stop
// marker, turning (all but frozen fruit) as they go.
struct strFBConveyor {
    uint8_t bInUse = 0;
    HOBJECT hCrates[FB_CRATES] = {};
    float fProgress[FB_CRATES] = {};   // 0 at the start marker, 1 at the stop marker
    float fSpin[FB_CRATES] = {};       // radians about the vertical axis, 0..2 pi
    vm::Float3 vStart{0.0f, 0.0f, 0.0f};
    vm::Float3 vStop{0.0f, 0.0f, 0.0f};
    int32_t product = 0;               // FB_PRODUCT_*
};

class FBMgr {
public:
    FBMgr();
    virtual ~FBMgr();
    FBMgr(const FBMgr&) = delete;
    FBMgr& operator=(const FBMgr&) = delete;

    // World entry: no buildings, every level 0 (product stocks and fruit
    // inputs are left as they are).
    void Reset();
    // A finished world object is offered; it becomes a building when its
    // model file names one of the kinds (see FBMgr.cpp for the rules).
    void RegisterBuilding(HOBJECT object);
    // Stores the level of the kind and rebuilds the meshes of every building
    // of it; a kind outside 0..12 is ignored with a line, kind 8 silently.
    void SetUpgradeLevel(int32_t kind, int32_t level);
    // A belt between the two named markers, its crates of the product's mesh.
    void CreateConveyor(const char* startName, const char* stopName, int32_t product);
    // World leave: every belt freed, its crates deleted.
    void DeleteConveyors();
    // The crates move while the camera is within 80 of an end of their belt.
    void AnimateConveyors();
    // A new game: product stocks and fruit inputs 0 (a world entry keeps
    // them; a loaded game takes them from its side file).
    void ClearProducts();
    // The game day changed: the fruit inputs become products.
    void ProcessFruitDaily();
    // Each game frame: the levels again at frame 30 of a loaded game, the
    // belts from frame 51 on.
    void Update();

    // The ".fbm" side file of the current saved-game slot, written and read
    // right after the save stream. Save: false when a write fails (no file
    // outside a save is no failure). Load: the per-user file, else the game
    // folder's; a missing file changes nothing; always true.
    bool Save();
    bool Load();
    // The stream's last section: the levels of kinds 0..7 as 8 int32 (32
    // bytes); false on a failed write or a short read (the levels are then
    // left as they were).
    bool SaveUpgradeLevels(FILE* file);
    bool LoadUpgradeLevels(FILE* file);
    // The side file's 88 bytes on an open file (Save and Load use them).
    bool WriteSideFile(FILE* file) const;
    void ReadSideFile(FILE* file);

    strFBBuilding m_Buildings[MAX_FB_BUILDINGS];
    uint32_t m_dwBuildings = 0;
    // The upgrade level of each building kind; 0 after Reset.
    int32_t m_UpgradeLevels[FB_KINDS] = {};
    strFBConveyor m_Conveyors[MAX_FB_TASMOCIAG];
    // Frozen fruit, canned fruit, syrup, jam; each at most FB_PRODUCT_LIMIT.
    uint32_t m_ProductStock[FB_PRODUCTS] = {};
    // Fruit kinds 0..4 delivered to the factories and not yet processed.
    uint32_t m_FruitInput[MAX_FRUIT_KINDS] = {};
};

extern FBMgr& g_FBMgr;
