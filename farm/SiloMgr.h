// Silos: the grain silos of the world and their bins.
//
// Stand-in until the silos are built (fields, crops and farm economy): no
// silo is registered. The farm subsystem replaces this unit.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>

class SiloMgr {
public:
    // A finished world object is offered; registered when its file or
    // sockets are a silo's.
    static void RegisterSilo(HOBJECT object);
    // Gives the silo object a bin at an upgrade level.
    static void Dokup(HOBJECT silo, int32_t bin, int32_t level);
    // Fills the silo's bin with the new game's starting stock.
    static void SetStartingStock(HOBJECT silo, int32_t bin);
    static void Update();
    // A harvest of a crop index reaches the silos. Stand-in until the silos
    // are built (silos): the amounts are only added up per crop, for the
    // silos to take over.
    static void AddHarvest(float amount, int32_t crop);
    static float m_fHarvestRecorded[11];
    // One falling unit of goods of a kind reaches the point: true when a
    // silo took it. Stand-in until the silos are built (field work): noted
    // in the stand-in journal, and the answer of m_pPourAt, which tests set;
    // no silo takes it while that is null.
    static bool PourAt(const vm::Float3& point, int32_t kind);
    using PourAtFn = bool (*)(const vm::Float3& point, int32_t kind);
    static inline PourAtFn m_pPourAt = nullptr;
    // The silo whose loading spout serves the player or his trailer (its
    // index into *index when given); stand-in: never one.
    static bool FindLoadingSilo(uint32_t* index);
    // The silo is the potato and beet store; stand-in: no silo is.
    static bool IsRootCropStore(uint32_t index);
    // World entry: no silo is being unloaded.
    static void ClearUnloading();
    // World leave: every silo is released.
    static void ReleaseAll();
    // The silos section of a saved game (stand-in: moves no bytes until the
    // farm subsystem adds its section); false when it cannot be read.
    static bool Save(FILE* file);
    static bool Load(FILE* file);
};
