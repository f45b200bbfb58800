// The hydraulic pistons of a vehicle: each "piston" line's object sits at its
// source socket and points at its target socket, on the vehicle or on its
// attachments, every time the vehicle's parts are placed.
#include "core/base/Orientation.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "physics/Physics.h"
#include "physics/machines/AttachmentNumbers.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include <cmath>
#include <cstdio>

namespace {

// Beyond this distance from the camera a vehicle's pistons are hidden and
// not placed.
constexpr float PISTONS_SHOWN_WITHIN = 120.0f;
// Sockets closer than this give no direction.
constexpr float PISTON_MIN_LENGTH = 0.01f;
// Upper bound for one log line; snprintf cuts a longer text instead of writing past the buffer.
constexpr size_t PISTON_LINE = OBJECT_NAME + 2 * DSC_SOCKET + 96;

void Log(const char* line) { Console.Print(line); }

// The three parts are joined without separators, so `what` brings its own leading space and
// closing "#": " missing piston #" with i = 3 ends the line in "missing piston #3".
void LogNumbered(const char* vehicle, const char* what, uint32_t i)
{
    char line[PISTON_LINE];
    std::snprintf(line, sizeof(line), "%s%s%u", vehicle, what, i);
    Log(line);
}

// One end's object: the attachment its number names, else the vehicle (a
// number out of 0..15 and a missing attachment each log their line).
HOBJECT EndObject(HOBJECT vehicle, const strTruck* t, int32_t number, uint32_t i, const char* wrong,
                  const char* missing)
{
    // Checked before resolving so that a bad number and an absent attachment log different lines.
    // Both fall back to the vehicle, so the caller always has an object to read a socket from.
    if (AttachmentSlotOf(AttachmentNumbering::Piston, number).table == AttachmentTable::None) {
        LogNumbered(vehicle->szName, wrong, i);
        return vehicle;
    }
    HOBJECT end = ResolveAttachmentNumber(t, AttachmentNumbering::Piston, number);
    if (!end) {
        LogNumbered(vehicle->szName, missing, i);
        return vehicle;
    }
    return end;
}

// A failed read is logged but does not stop the piston: the caller goes on with whatever point is
// in `at`, which starts at zero so that it is defined in any case.
vm::Float3 EndPoint(HOBJECT vehicle, HOBJECT end, const char* socket, const char* which, uint32_t i)
{
    vm::Float3 at{0.0f, 0.0f, 0.0f};
    if (!ReadSocketOrOrigin(end, socket, &at, nullptr)) {
        char line[PISTON_LINE];
        std::snprintf(line, sizeof(line), "%s FAILED to read %s socket \"%s\" from \"%s\" for piston #%i",
                      vehicle->szName, which, socket, end->szName, static_cast<int>(i));
        Log(line);
    }
    return at;
}

} // namespace

// Only the drawable bit is copied; the object's other flags stay. With either handle null nothing
// changes.
void EPhysics::CopyVisibility(HOBJECT object, HOBJECT model)
{
    if (!object || !model)
        return;
    if (model->dwFlags & OBJFLAG_DRAWABLE)
        object->dwFlags |= OBJFLAG_DRAWABLE;
    else
        object->dwFlags &= ~OBJFLAG_DRAWABLE;
}

void EPhysics::UpdatePistons(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc)
        return;
    const strVehicleDsc& d = *t->pDsc;
    // Capped because n indexes both the vehicle's piston objects and the description's piston
    // lines.
    const uint32_t count = t->dwPistons < static_cast<uint32_t>(TRUCK_PISTONS) ? t->dwPistons : TRUCK_PISTONS;
    for (uint32_t n = 0; n < count; ++n) {
        // Log lines count from 1: slot 0 is reported as piston #1.
        const uint32_t i = n + 1;
        HOBJECT piston = t->hPistons[n];
        if (!piston) {
            LogNumbered(vehicle->szName, " missing piston #", i);
            continue;
        }
        CreateDirtyWornBuffer(vehicle, piston);
        // This comes before the socket reads, so a distant vehicle skips them. The cleared flag is
        // set again by CopyVisibility below once the vehicle is back in range.
        if (vehicle->fCameraDistance > PISTONS_SHOWN_WITHIN) {
            piston->dwFlags &= ~OBJFLAG_DRAWABLE;
            continue;
        }
        const strDscPiston& line = d.piston[n];
        HOBJECT source = EndObject(vehicle, t, line.attachment1, i, " wrong source attachment number for piston #",
                                   " - no source attachment for piston #");
        HOBJECT target = EndObject(vehicle, t, line.attachment2, i, " wrong target attachment number for piston #",
                                   " - no target attachment for piston #");
        const vm::Float3 from = EndPoint(vehicle, source, line.socket1, "src", i);
        const vm::Float3 to = EndPoint(vehicle, target, line.socket2, "tgt", i);

        vm::Float3 direction{to.x - from.x, to.y - from.y, to.z - from.z};
        const float length =
            std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        // The division is skipped here, so a zero length never divides; the piston is still placed
        // at its source with the raw difference as direction.
        if (length < PISTON_MIN_LENGTH) {
            LogNumbered(vehicle->szName, " - piston source and target TOO CLOSE for piston #", i);
            char text[PISTON_LINE];
            std::snprintf(text, sizeof(text), "Source: %s %s", line.socket1, source->szName);
            Log(text);
            std::snprintf(text, sizeof(text), "Target: %s %s", line.socket2, target->szName);
            Log(text);
        } else {
            // Scaled to length 1: a difference of (0, 3, 4) has length 5 and becomes (0, 0.6,
            // 0.8).
            direction = vm::Float3{direction.x / length, direction.y / length, direction.z / length};
        }
        strOrientation o;
        SetOrientationDirection(&direction, &o);
        Engine.SetObjectTransform(piston, &from, &o, false, false);
        // Undoes the hiding by distance. For an invisible vehicle the source object decides
        // instead, which is the vehicle itself when EndObject fell back to it.
        CopyVisibility(piston, d.invisible ? source : vehicle);
    }
}
