// Silos: the player's grain silos and the potato and beet store.
//
// Which world objects are silos, the bins each silo has bought (bin b holds
// goods kind b and carries an upgrade mesh), how much each goods kind may
// hold and holds, and the points where trailers are emptied ("parking") and
// filled ("wsyp", the spout). Harvests go straight into the silos; goods
// falling at a silo's parking point pour in; the silo page starts loading a
// trailer from a bin, carried out frame by frame through falling-goods
// effects. The saved game's section 12 restores bins, upgrades and contents.
//
// Goods kinds (the index of the capacity and contents tables): 0 wheat,
// 1 corn, 2 barley, 3 rape, 4 pea, 5 soya (the ordinary silo's bins 1-6),
// 6 and 7 not stored (capacity stays 0), 8 potatoes, 9 beets (the potato
// and beet store, 100000 each from the start). Main thread only.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>

constexpr int MAX_SILO = 16;
constexpr int SILO_BINS = 6;          // bins 0-5, goods kinds 0-5
constexpr int SILO_GOODS = 10;        // goods kinds 0-9
constexpr int SILO_UPGRADES = 4;      // upgrades 0-3
constexpr float SILO_STORE_CAPACITY = 100000.0f;   // kinds 8 and 9 of every entry
// Bin capacity and price by upgrade 0-3 (no upgrade: capacity 0).
constexpr float SILO_BIN_CAPACITY[SILO_UPGRADES] = {100000.0f, 250000.0f, 500000.0f, 1500000.0f};
constexpr int32_t SILO_UPGRADE_PRICE[SILO_UPGRADES] = {5000, 10000, 20000, 50000};

// One registered silo; a default entry is a free one.
struct strSilo {
    HOBJECT hSilo = nullptr;
    uint8_t bRootCropStore = 0;   // a "beets_storage" object
    int32_t iLevel[SILO_BINS] = {-1, -1, -1, -1, -1, -1};   // the bought upgrade, -1 none
    int32_t iUpgrade[SILO_BINS] = {};                        // set with the level
    HOBJECT hUpgradeMesh[SILO_BINS] = {};
    float fCapacity[SILO_GOODS] = {0, 0, 0, 0, 0, 0, 0, 0, SILO_STORE_CAPACITY, SILO_STORE_CAPACITY};
    float fContents[SILO_GOODS] = {};
    vm::Float3 vParking{0.0f, 0.0f, 0.0f};   // the object's socket "parking"
};

class SiloMgr {
public:
    // A finished world object is offered (and each object a saved game
    // names); registered when it is a silo's mesh near "home".
    static void RegisterSilo(HOBJECT object);
    // Buys upgrade 0-3 of bin 0-5 of a registered silo: the bin's mesh,
    // capacity and level. Takes no money (the callers do). True when the
    // upgrade was built; false on every refusal (each logged).
    static bool Dokup(HOBJECT silo, int32_t bin, int32_t upgrade);
    // The silo's contents of the goods kind become the starting stock 5000
    // (not capped).
    static void SetStartingStock(HOBJECT silo, int32_t kind);
    // Each frame of the game update: the loading of a trailer, then the
    // silo nearest to the player becomes the current one.
    static void Update();
    // A harvest delivered straight to storage: every silo of the kind's
    // type gets the whole amount, capped at its capacity.
    static void AddHarvest(double amount, int32_t kind);
    // One falling unit of goods of a kind lands at the point: true when a
    // silo's parking point took it (a kind without a store hits like a kind
    // above 10 and adds nothing).
    static bool PourAt(const vm::Float3& point, int32_t kind);
    // The point lies within 3 (horizontal) of the parking point of a silo of
    // the type (ordinary silo, or the potato and beet store).
    static bool IsNearParking(const vm::Float3& point, bool rootCropStore);
    // The silo whose loading spout serves the player or his trailer (its
    // index into *index when given).
    static bool FindLoadingSilo(uint32_t* index);
    // The registered silo is the potato and beet store.
    static bool IsRootCropStore(uint32_t index);
    // The share of the kind's capacity the silo holds, for the silo pages:
    // 0 for a capacity of 0 (a bin not bought) or an index out of the table.
    static double FillShare(uint32_t index, int32_t kind);
    // The silo page starts loading the player's trailer from the current
    // silo with goods of the kind.
    static void StartLoading(int32_t kind);
    // One step of filling the trailer from the current silo.
    static void UpdateUnloading();
    // World entry: no trailer is being loaded.
    static void ClearUnloading();
    // World leave: the upgrade meshes are deleted and every entry cleared.
    static void ReleaseAll();
    // The saved game's section 12 (see SiloMgr.cpp); false when a write
    // fails or the section cannot be read.
    static bool Save(FILE* file);
    static bool Load(FILE* file);

    static inline strSilo m_Silos[MAX_SILO] = {};
    static inline uint32_t m_dwSilo = 0;
    static inline int32_t m_iMainSilo = 0;          // the last registered "silo_base"
    static inline uint32_t m_dwCurrentSilo = 0;     // the silo nearest to the player
    static inline uint8_t m_bLoading = 0;           // a trailer is filled from the current silo
    static inline int32_t m_iLoadingKind = 0;
    static inline float m_fLoadingTimer = 0.0f;
};
