// The trailer's tipping permission (worked out by UpdateTrailerUnloadState)
// and the bale wrapper's held bale (set and cleared by the bale wrapper,
// RakeWrapper.cpp).
#include "physics/cargo/CargoAccessors.h"

#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"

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
