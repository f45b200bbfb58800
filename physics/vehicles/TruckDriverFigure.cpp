// The seated driver figure of a vehicle: one of three animated models at the
// vehicle's "kierowca" socket, playing its "drive" animation and leaning into
// the turns.
#include "physics/Physics.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"

#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectOps.h"
#include "player/Player.h"
#include "render/meshes/MeshSockets.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr uint32_t DRIVER_FLAGS = 0x3000181;
constexpr uint32_t PART_EXTRA_FLAG = 0x2000;
constexpr char DRIVER_SOCKET[] = "kierowca";
constexpr const char* DRIVER_MODELS[3] = {"models\\postacie\\kierowcy\\driver1\\driver1.x",
                                          "models\\postacie\\kierowcy\\driver2\\driver2.x",
                                          "models\\postacie\\kierowcy\\driver3\\driver3.x"};
// Out of the cab camera's sight: how far the figure sinks.
constexpr float HIDDEN_BELOW = 16.0f;
// The turning animations play near the camera only, beyond a dead band of
// steering, held at the steering's share of their length.
constexpr float TURN_RANGE = 30.0f;
constexpr float TURN_DEAD_BAND = 0.004f;
constexpr float TURN_TIME_PER_STEERING = 0.15f * 12.5f;

} // namespace

void EPhysics::AddDriverFigure(int32_t number, HOBJECT object)
{
    if (!object || !object->hTruck)
        return;
    RemoveDriverFigure(object);
    vm::Float3 seat{0.0f, 0.0f, 0.0f};
    if (!MeshSocketsMgr::GetSocketPosition(object, DRIVER_SOCKET, &seat))
        return;
    // A negative number still picks one of the three.
    const int32_t which = (number % 3 + 3) % 3;
    HOBJECT figure = Engine.AddObjectFromFile(OBJECT_SKINMESH, DRIVER_MODELS[which], DRIVER_FLAGS, 0, &seat, nullptr,
                                              &object->Orientation);
    if (!figure)
        return;
    std::snprintf(figure->szName, sizeof(figure->szName), "kierowca%i", figure->iSlot);
    LogStr2(figure->szName, " stworzony");
    figure->dwExtraFlags |= PART_EXTRA_FLAG;
    figure->vScale = vm::Float3{1.0f, 1.0f, 1.0f};
    PlayObjectAnimation(figure, "drive", 1, 1.0f);
    object->hTruck->hDriver = figure;
}

void EPhysics::RemoveDriverFigure(HOBJECT object)
{
    if (!object || !object->hTruck || !object->hTruck->hDriver)
        return;
    HOBJECT figure = object->hTruck->hDriver;
    object->hTruck->hDriver = nullptr;
    Engine.DeleteObject(figure);
}

void EPhysics::UpdateDriverFigure(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->hDriver)
        return;
    HOBJECT figure = t->hDriver;
    // Without its socket the figure stands at the vehicle's own pose.
    vm::Float3 seat{0.0f, 0.0f, 0.0f};
    strOrientation orientation;
    if (!ReadSocketOrOrigin(vehicle, DRIVER_SOCKET, &seat, &orientation))
        LogStr2("Failed to read socket \"kierowca\" from ", vehicle->szFileName);
    // The cab view does not show the player's own driver; nor does any view
    // while he climbs in or out of this vehicle.
    if (Player.m_bJazda && Player.m_hObject == vehicle && Player.m_dwCameraMode < 2)
        seat.y -= HIDDEN_BELOW;
    if (Player.m_bTransition && Player.m_hTransitionVehicle == vehicle)
        seat.y -= HIDDEN_BELOW;
    Engine.SetObjectTransform(figure, &seat, &orientation, false, true);
    figure->dwFlags |= OBJFLAG_DRAWABLE;

    if (vehicle->bAIVehicle || vehicle->fCameraDistance >= TURN_RANGE)
        return;
    const float steering = t->fSmoothSteering;
    if (steering < -TURN_DEAD_BAND || steering > TURN_DEAD_BAND) {
        PlayObjectAnimation(figure, steering < 0.0f ? "drive_left" : "drive_right", 0, 1.0f);
        SetObjectAnimTime(figure, std::fabs(steering * TURN_TIME_PER_STEERING));
        t->DriverTurning = 1;
    } else if (t->DriverTurning) {
        PlayObjectAnimation(figure, "drive", 1, 1.0f);
        SetObjectAnimTime(figure, 0.0f);
        t->DriverTurning = 0;
    }
}
