/*
 * Hangs a machine's parts on sockets: animated attachments, wheel attachments and a combine's lift
 * cylinder. The first two kinds resolve a stored parent number to an object, read a position and
 * orientation from a socket on it, and hand these to the engine. The lift cylinder takes its place
 * from one socket on the lift and one on the combine. Socket reads use the parent's transform at
 * that moment, so a parent has to be placed before its child, or the child trails by a frame. A
 * failed read is logged and the part keeps its old transform, while its visibility or dirt is
 * still updated.
 */
#include "physics/machines/AttachmentParts.h"

#include "physics/Physics.h"
#include "physics/machines/AttachmentNumbers.h"
#include "physics/machines/MachineParts.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "render/skin/SkinMesh.h"

#include <algorithm>
#include <cstdio>

namespace {

// An unhitched "invisible" implement's furrow part is drawn this much higher.
constexpr float FURROW_LIFT_UNHITCHED = 0.54f;
constexpr char HYDRAULIC_SOCKET[] = "hydraulic";

// Cuts a stored count to the size of the per-truck arrays, so the loops below cannot index past
// them.
uint32_t Count(uint32_t made) { return std::min<uint32_t>(made, TRUCK_ATTACHMENTS); }

} // namespace

// The lookup itself needs just t; vehicle supplies the name for the log. Nothing is cached, so a
// bad number is logged again on each call.
HOBJECT AttachmentParentOf(HOBJECT vehicle, const strTruck* t, int32_t parent)
{
    HOBJECT object = ResolveAttachmentNumber(t, AttachmentNumbering::Parent, parent);
    if (!object) {
        char text[160];
        std::snprintf(text, sizeof(text), "%s cannot find attachment to attach to: %d", vehicle->szName, parent);
        LogLine(text);
    }
    return object;
}

void PlaceAnimatedAttachments(HOBJECT vehicle, strTruck* t, const strVehicleDsc& d, AnimatedPass pass)
{
    const uint32_t count = Count(t->dwSkinAttachments);
    for (uint32_t s = 0; s < count; ++s) {
        const int32_t number = t->SkinAttachmentParent[s];
        // A negative number means the vehicle itself is the parent. The first pass has already
        // placed those parts, and the attachments moved since then do not affect them.
        if (pass == AnimatedPass::OnParts && number < 0)
            continue;
        const char* socket = t->szSkinSocket[s];
        HOBJECT parent = AttachmentParentOf(vehicle, t, number);
        vm::Float3 P{0.0f, 0.0f, 0.0f};
        strOrientation O;
        const bool read = parent && ReadSocketOrOrigin(parent, socket, &P, &O);
        if (parent && !read) {
            if (number < 0)
                LogStr4("FAILED reading attachment skinmesh socket ", socket, " dla ", vehicle->szName);
            else
                LogStr4("FAILED reading attachment S socket (iADo)", socket, " from ", parent->szFileName);
        }
        // The null check follows the socket read, so an empty slot can still log a bad parent or
        // socket.
        HOBJECT part = t->hSkinAttachments[s];
        if (!part)
            continue;
        // With "invisible" set, the part is shown whatever the vehicle's own visibility. The
        // furrow lift has to be added to P before the transform is set below.
        if (d.invisible) {
            SetVisible(part, true);
            if (part == t->hFurrowAttachment && !t->hRearPartner)
                P.y += FURROW_LIFT_UNHITCHED;
        } else {
            SetVisible(part, Visible(vehicle));
        }
        Physics.CreateDirtyWornBuffer(vehicle, part);
        if (read)
            Engine.SetObjectTransform(part, &P, &O, false, false);   // else it stays where it was
        // Its animation advances here, once a frame, posed at its new place
        // (the engine's own skinned-mesh pass leaves it alone).
        if (pass == AnimatedPass::All && part->pSkinMesh)
            part->pSkinMesh->Update();
    }
}

void PlaceWheelAttachments(HOBJECT vehicle, strTruck* t, const strVehicleDsc& d)
{
    const uint32_t count = Count(t->dwWheelAttachments);
    for (uint32_t w = 0; w < count; ++w) {
        const int32_t number = t->iWheelAttachmentParent[w];
        // The socket name comes from the description and the parent number from the truck, both by
        // the same index w, so the two arrays must keep the same order.
        const char* socket = d.attachment_wheel[w].socket;
        HOBJECT parent = AttachmentParentOf(vehicle, t, number);
        vm::Float3 P{0.0f, 0.0f, 0.0f};
        strOrientation O;
        const bool read = parent && ReadSocketOrOrigin(parent, socket, &P, &O);
        if (parent && !read) {
            if (number < 0) {
                LogStr4("FAILED reading attachment socket W ", socket, " dla ", vehicle->szName);
            } else {
                LogStr4("FAILED reading attachment socket W (iADo)", socket, " z ", parent->szName);
                LogStr2("Object to read from: ", parent->szFileName);
                LogStr2("Socket to read from: ", socket);
            }
        }
        HOBJECT part = t->hWheelAttachments[w];
        if (!part)
            continue;
        // The roll is applied to O before the engine receives it. It also runs after a failed
        // read, on an orientation that is then dropped.
        Physics.TurnWheelAttachment(vehicle, static_cast<int32_t>(w), &O);
        if (read)
            Engine.SetObjectTransform(part, &P, &O, false, false);   // else it stays where it was
        if (d.invisible) {
            SetVisible(part, true);
        } else {
            Physics.CreateDirtyWornBuffer(vehicle, part);
            SetVisible(part, Visible(vehicle));
        }
    }
}

void PlaceLiftHydraulics(HOBJECT vehicle, strTruck* t, const strVehicleDsc& d)
{
    HOBJECT lift = t->hLiftPart;
    if (!d.kombajn || !lift)
        return;
    if (HOBJECT cylinder = t->hLiftHydraulics) {
        vm::Float3 at{0.0f, 0.0f, 0.0f};
        vm::Float3 from{0.0f, 0.0f, 0.0f};
        strOrientation facing;
        const bool onLift = ReadSocketOrOrigin(lift, HYDRAULIC_SOCKET, &at, &facing);
        if (!onLift)
            LogStr2("Lift hydraulics failed to read socket hydraulic from heder lift ", lift->szFileName);
        const bool onCombine = ReadSocketOrOrigin(vehicle, HYDRAULIC_SOCKET, &from, nullptr);
        if (!onCombine)
            LogStr2("Lift hydraulics failed to read socket hydraulic from combine ", vehicle->szFileName);
        // The direction needs both ends, so one failed read leaves the cylinder where it was. With
        // the combine's socket at (0, 1, 0) and the lift's at (0, 1, 2), the cylinder sits at the
        // lift's socket and faces (0, 0, 2).
        if (onLift && onCombine) {
            const vm::Float3 direction{at.x - from.x, at.y - from.y, at.z - from.z};
            SetOrientationDirection(&direction, &facing);
            Engine.SetObjectTransform(cylinder, &at, &facing, false, false);
        }
        Physics.CreateDirtyWornBuffer(vehicle, cylinder);
    }
    Physics.CreateDirtyWornBuffer(vehicle, lift);
}
