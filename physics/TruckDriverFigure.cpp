// The seated driver figure of a vehicle: one of three animated models at the
// vehicle's "kierowca" socket, playing its "drive" animation.
#include "physics/Physics.h"
#include "physics/Truck.h"

#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectOps.h"
#include "render/MeshSockets.h"

#include <cstdio>

namespace {

constexpr uint32_t DRIVER_FLAGS = 0x3000181;
constexpr uint32_t PART_EXTRA_FLAG = 0x2000;
constexpr char DRIVER_SOCKET[] = "kierowca";
constexpr const char* DRIVER_MODELS[3] = {"models\\postacie\\kierowcy\\driver1\\driver1.x",
                                          "models\\postacie\\kierowcy\\driver2\\driver2.x",
                                          "models\\postacie\\kierowcy\\driver3\\driver3.x"};

} // namespace

void EPhysics::AddDriverFigure(int32_t number, HOBJECT object)
{
    if (!object || !object->hTruck)
        return;
    // Removing the old figure first keeps at most one per vehicle. It also comes before the socket
    // lookup, so a vehicle without the socket loses its figure and ends up with none.
    RemoveDriverFigure(object);
    vm::Float3 seat{0.0f, 0.0f, 0.0f};
    if (!MeshSocketsMgr::GetSocketPosition(object, DRIVER_SOCKET, &seat))
        return;
    // A negative number still picks one of the three.
    const int32_t which = (number % 3 + 3) % 3;
    // For number -1 the remainder is -1, adding 3 gives 2, and the third model loads; 4 gives
    // index 1.
    HOBJECT figure = Engine.AddObjectFromFile(OBJECT_SKINMESH, DRIVER_MODELS[which], DRIVER_FLAGS, 0, &seat, nullptr,
                                              &object->Orientation);
    if (!figure)
        return;
    // The name is built from the figure's slot, so it can only be set once the object exists.
    std::snprintf(figure->szName, sizeof(figure->szName), "kierowca%i", figure->iSlot);
    LogStr2(figure->szName, " stworzony");
    figure->dwExtraFlags |= PART_EXTRA_FLAG;
    figure->vScale = vm::Float3{1.0f, 1.0f, 1.0f};
    PlayObjectAnimation(figure, "drive", 1, 1.0f);
    object->hTruck->hDriver = figure;
}

// Does nothing when there is no figure, so repeated calls are harmless.
void EPhysics::RemoveDriverFigure(HOBJECT object)
{
    if (!object || !object->hTruck || !object->hTruck->hDriver)
        return;
    HOBJECT figure = object->hTruck->hDriver;
    // The link is cleared before the delete, so the vehicle no longer refers to the figure while
    // it is being deleted.
    object->hTruck->hDriver = nullptr;
    Engine.DeleteObject(figure);
}
