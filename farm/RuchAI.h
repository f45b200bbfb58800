// Hired workers and crop-dusting planes: the jobs the player hands out.
//
// Stand-in until the hired workers are built (fields, crops and farm
// economy): no job slot is ever in use and no plane flies. The farm
// subsystem replaces this unit.
#pragma once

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
};
