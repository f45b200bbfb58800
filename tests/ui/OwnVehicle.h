// A vehicle of a test's own, without a world: an engine object with a
// vehicle record and a description, linked as the game links them.
#pragma once

#include "core/objects/Object.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include <memory>

struct strOwnVehicle {
    std::unique_ptr<strVehicleDsc> dsc = std::make_unique<strVehicleDsc>();
    strTruck truck;
    std::unique_ptr<strObject> object = std::make_unique<strObject>();
    strOwnVehicle()
    {
        truck.pDsc = dsc.get();
        truck.hObject = object.get();
        object->hTruck = &truck;
    }
    ~strOwnVehicle() { object->hTruck = nullptr; }
    strOwnVehicle(const strOwnVehicle&) = delete;
    strOwnVehicle& operator=(const strOwnVehicle&) = delete;
};
