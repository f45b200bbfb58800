// The working effects of the machines: a machine's "working_FX" entries
// spawned at their sockets, with the track they paint into the field
// covering; and a header's bar parts, the small meshes that travel along its
// bar (HeaderBarSprayers.cpp moves them), made once when the header is built
// and deleted with it.
#include "farm/PlantMgr.h"
#include "physics/Physics.h"
#include "physics/machines/AttachmentNumbers.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "environment/FX.h"
#include "multiplayer/Multi.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float PAINT_EVERY = 0.5f;       // metres the socket moves between two stamps
constexpr float PAINT_OWN_AXIS = 1.15f;   // a move this long or more takes the object's axis
constexpr uint32_t BAR_PARTS_V2 = 2;
constexpr uint32_t BAR_PARTS_V3 = 16;   // 8 on the left bar, then 8 on the right
constexpr uint32_t BAR_PART_FLAGS = 0x81;
constexpr uint32_t BAR_PART_FLAGS2 = 0x18000000;

} // namespace

int EPlantMgr::SpawnWorkingFX(uint32_t field, HOBJECT machine, uint32_t n, uint8_t paint, uint8_t reverse,
                              uint8_t send)
{
    strTruck* t = machine ? machine->hTruck : nullptr;
    if (!t || !t->pDsc || n >= t->pDsc->dwWorkingFX || n >= static_cast<uint32_t>(DSC_WORKING_FX))
        return 0;
    const strDscWorkingFX& entry = t->pDsc->working_FX[n];
    if (send)
        Multi.AddFieldCell(n, paint, reverse);

    // The part the entry names; one not made (or a number naming nothing)
    // is logged and the machine stands for it.
    HOBJECT on = machine;
    if (entry.attachment != 0) {
        on = ResolveAttachmentNumber(t, AttachmentNumbering::WorkingEffect, entry.attachment);
        if (!on) {
            const bool skinned = entry.attachment >= TRUCK_ATTACHMENTS;
            LogStr2Unsigned(skinned ? "working FX cannot find skinmesh attachment #" : "working FX cannot find attachment #",
                            "", static_cast<uint32_t>(entry.attachment));
            on = machine;
        }
    }

    vm::Float3 socket{};
    if (!ReadSocketOrOrigin(on, entry.socket, &socket, nullptr)) {
        char line[192];
        std::snprintf(line, sizeof(line), "Working FX cannot read socket \"%s\" from %s", entry.socket, on->szName);
        LogLine(line);
        return 0;
    }
    if (strFXInstance* effect = FX.CreateEffect(entry.name, &socket)) {
        effect->m_hParent = on;
        std::snprintf(effect->m_szSocket, sizeof(effect->m_szSocket), "%s", entry.socket);
    }

    if (paint && n < static_cast<uint32_t>(TRUCK_WORKING_FX)) {
        vm::Float3& last = t->WorkFXPainted[n];
        const vm::Float3 move{socket.x - last.x, socket.y - last.y, socket.z - last.z};
        const float moved = std::sqrt(move.x * move.x + move.y * move.y + move.z * move.z);
        if (moved > PAINT_EVERY) {
            vm::Float3 direction = on->Orientation.vForward;
            const float flat = std::hypot(move.x, move.z);
            if (moved < PAINT_OWN_AXIS && flat > 0.0f)
                direction = vm::Float3{move.x / flat, 0.0f, move.z / flat};
            if (reverse)
                direction = vm::Float3{-direction.x, -direction.y, -direction.z};
            QueueCoveringRepaint(field, static_cast<uint8_t>(paint - 1), socket, direction);
            last = socket;
        }
    }
    return 1;
}

void EPhysics::CreateWorkEffectObjects(HOBJECT header)
{
    strTruck* t = header ? header->hTruck : nullptr;
    if (!t || !t->heder || !t->pDsc)
        return;
    const strVehicleDsc& d = *t->pDsc;
    const uint32_t n = d.heder_V3 ? BAR_PARTS_V3 : d.heder_V2 ? BAR_PARTS_V2 : 0;
    const char* mesh = d.heder_V3 ? d.heder_V3_prefab : d.heder_V2_prefab;
    static_assert(BAR_PARTS_V3 <= static_cast<uint32_t>(TRUCK_BAR_PARTS), "the record holds every bar part");
    for (uint32_t i = 0; i < n; ++i)
        t->BarParts[i] = Engine.AddObjectFromFile(OBJECT_MESH, mesh, BAR_PART_FLAGS, BAR_PART_FLAGS2,
                                                  &header->vPosition, nullptr, &header->Orientation);
}
