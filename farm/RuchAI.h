// Hired workers and crop-dusting planes: the jobs the player hands out.
//
// Stand-in until the hired workers are built (fields, crops and farm
// economy): no job slot is ever in use and no plane flies. The farm
// subsystem replaces this unit.
#pragma once

#include "core/objects/ObjectHandle.h"

constexpr int MAX_HIRED_JOBS = 4;

class CRuchAI {
public:
    static bool IsJobInUse(int slot);
    // Ends the job of the slot (the worker leaves the machine).
    static void KonczRobote(int slot);
    static void DeleteAllPlanes();
    static void Update();
    // A save was requested: every worker job ends at once and every flying
    // plane's spraying is applied to its field (stand-in: none runs).
    static void FinishAllJobs();
    // The machine is driven by a hired worker. Stand-in until the hired
    // workers are built: the answer of m_pIsHiredMachine, which tests set;
    // no machine is hired while that is null.
    static bool IsHiredMachine(HOBJECT machine);
    using IsHiredMachineFn = bool (*)(HOBJECT machine);
    static inline IsHiredMachineFn m_pIsHiredMachine = nullptr;
};
