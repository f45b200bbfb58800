// Held background workers, for pictures of the running game that must differ
// only by what the game's own frames change.
#pragma once

#include "core/engine/WorkerThreads.h"
#include "environment/Terrain.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"

namespace playtest {

// The background workers (the terrain patches, the plant cells and the grass
// tables) run on the clock, and a drawn frame takes over whatever they have
// finished when it finds them free; so which picture first shows the grass
// and ground built for the camera's new place depends on how busy the
// machine is. For the pictures their passes are held: each worker's current
// pass ends, then its pass is run once more here and its results are taken
// over, so the pictures differ only by what the game's own frames change.
class HeldWorkers {
public:
    HeldWorkers()
    {
        Hold(EWorker::Terrain, [] { Terrain.Update(); }, [] { Terrain.Rebuild(); });
        Hold(EWorker::Plants, [] { PlantMgr.MTUpdate(); }, [] {
            if (PlantMgr.m_bFieldDataReady.load())
                PlantMgr.CheckIfRebuild();
        });
        Hold(EWorker::Grass, [] { PlantGrassMgr.MTUpdate(); }, [] { PlantGrassMgr.CheckIfRebuild(); });
    }
    ~HeldWorkers()
    {
        SetWorkerPass(EWorker::Terrain, [] { Terrain.Update(); });
        SetWorkerPass(EWorker::Plants, [] { PlantMgr.MTUpdate(); });
        SetWorkerPass(EWorker::Grass, [] { PlantGrassMgr.MTUpdate(); });
    }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

private:
    // Results left from before are taken over, the pass runs at the camera of
    // now, and its results are taken over too.
    static void Hold(EWorker worker, WorkerPass pass, void (*collect)())
    {
        WorkerLock lock(worker);
        SetWorkerPass(worker, nullptr);
        collect();
        pass();
        collect();
    }
};

} // namespace playtest
