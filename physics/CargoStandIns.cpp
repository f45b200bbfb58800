// Stand-in for the trailer unload state and the bale wrapper's held bale:
// the values are only kept, as set. The cargo and bale work replaces it.
#include "physics/CargoStandIns.h"

#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "physics/Truck.h"

bool MayUnload(HOBJECT trailer)
{
    return trailer && trailer->hTruck && trailer->hTruck->MayUnload;
}

void SetMayUnload(HOBJECT trailer, bool mayUnload)
{
    if (trailer && trailer->hTruck)
        trailer->hTruck->MayUnload = mayUnload ? 1 : 0;
}

HOBJECT WrapperBale(HOBJECT wrapper)
{
    return wrapper && wrapper->hTruck ? wrapper->hTruck->WrapperBale : nullptr;
}

void SetWrapperBale(HOBJECT wrapper, HOBJECT bale)
{
    if (wrapper && wrapper->hTruck)
        wrapper->hTruck->WrapperBale = bale;
}

// The trailer's tipping box and unloading: noted (while the machine
// behaviours are noted) with the trailer's name; nothing tips.
void EPhysics::UpdateTrailerUnloading(HOBJECT trailer)
{
    NoteMachineBehaviour("EPhysics::UpdateTrailerUnloading", trailer);
}
