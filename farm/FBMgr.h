// The fruit-processing and upgradeable buildings.
//
// Stand-in until the fields, crops and farm economy subsystem is built: only
// the number of fruit kinds (which sizes a pallet box's fruit amounts), the
// daily fruit input amounts and the upgrade levels exist. The farm subsystem
// replaces this unit.
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstdint>
#include <cstdio>

constexpr int MAX_FRUIT_KINDS = 5;
constexpr int32_t FB_KIND_FROZEN_FRUIT = 9;   // the frozen-fruit factory
constexpr int FB_KINDS = 13;                  // building kinds 0..12 (FBKind)
constexpr int FB_SAVED_KINDS = 8;             // the saved game's last section: kinds 0..7

class FBMgr {
public:
    FBMgr();
    virtual ~FBMgr();
    FBMgr(const FBMgr&) = delete;
    FBMgr& operator=(const FBMgr&) = delete;

    // World entry: the buildings' states back to their start.
    void Reset();
    void Update();
    // World leave: the conveyors' objects.
    void DeleteConveyors();
    void SetUpgradeLevel(int32_t kind, int32_t level);
    // The buildings' daily step (6:00 and a skipped day). Stand-in: noted in
    // the stand-in journal.
    void ProcessFruitDaily();
    // The ".fbm" side file of the current saved-game slot, written and read
    // right after the save stream is closed (stand-ins: nothing is written
    // until the farm subsystem adds it); false when it cannot be read.
    bool Save();
    bool Load();
    // The stream's last section: the upgrade levels of the building kinds
    // 0..7 as 8 int32 (32 bytes); false on a failed write or a short read
    // (the levels are then left as they were).
    bool SaveUpgradeLevels(FILE* file);
    bool LoadUpgradeLevels(FILE* file);

    // The upgrade level of each building kind; 0 after Reset.
    int32_t m_UpgradeLevels[FB_KINDS] = {};

    // Fruit input amounts, one per fruit kind, shared out among the
    // processing lines each day.
    int32_t m_FruitInput[MAX_FRUIT_KINDS] = {};

    // A finished world object is offered; a fruit-processing or upgradeable
    // building takes it when the file is one of theirs.
    void RegisterBuilding(HOBJECT object);
};

extern FBMgr& g_FBMgr;
