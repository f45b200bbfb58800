// Fields and orchards kept alike between the players: the listen server
// streams a bought field's cells (or an orchard's trees) to a guest who comes
// near it, one chunk every 0.05 s; every tool-work item queued here goes to
// the others (514), who queue it unsent; the working effects of one machine
// pass go as one batch (515); a field purchase goes to the others (513).
//
// A machine works the fields in one world only: where its driver is, or the
// driver of the vehicle it hangs on; an undriven one on the host
// (CMulti::WorksHere). The other worlds get its cells by 514 and 515.
//
// Counts and indices off the network are used only within the tables they
// index: the readers keep the counts within their arrays, the handlers here
// drop a field, first cell or first tree beyond this world's.
#include "multiplayer/Multi.h"

#include "core/base/Log.h"
#include "core/engine/Engine.h"
#include "core/engine/WorkerThreads.h"
#include "core/objects/Object.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Messages.h"
#include "multiplayer/MultiHandlers.h"
#include "multiplayer/MultiServer.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr float FIELD_SYNC_PERIOD = 0.05f;      // seconds between two chunks
constexpr float FIELD_SYNC_NEAR = 500.0f;       // a field's centre this near the player
constexpr float FIELD_SYNC_REACH = 200.0f;      // ... and its reach at least this
constexpr uint32_t FIELD_SYNC_AVATAR_FRAMES = 49;
constexpr const char* CHUNK_SEND_FAILED = "Failed to send update data to client! size of data == ";

uint32_t FieldCount() { return std::min<uint32_t>(PlantMgr.m_dwGrass.load(), MAX_GRASS); }

bool IsOrchard(uint32_t field) { return PlantMgr.m_Orchards[field].bIsOrchard != 0; }

// A plain field with its cell grid, or an orchard with its trees.
bool HasContent(uint32_t field)
{
    if (IsOrchard(field))
        return PlantMgr.m_pOrchardTrees[field] && PlantMgr.m_Orchards[field].dwTrees;
    const strField& rec = PlantMgr.m_Grass[field];
    return rec.bEnabled && rec.pPlants && rec.dwPlants;
}

// 200, or the larger horizontal extent of the world box of the field's
// defining mesh object when that is larger.
float FieldReach(uint32_t field)
{
    char name[FIELD_NAME_CHARS];
    std::snprintf(name, sizeof(name), "%s", PlantMgr.m_Grass[field].szMeshes[0]);
    const HOBJECT mesh = name[0] ? Engine.FindObjectByName(name, false, false) : nullptr;
    if (!mesh)
        return FIELD_SYNC_REACH;
    const float extent = std::max(mesh->vWorldMax.x - mesh->vWorldMin.x, mesh->vWorldMax.z - mesh->vWorldMin.z);
    return std::max(FIELD_SYNC_REACH, extent);
}

bool IsFieldNear(uint32_t field, const vm::Float3& player)
{
    const vm::Float3& centre = PlantMgr.m_Coverings[field].vCentre;
    const float distance = std::hypot(player.x - centre.x, player.z - centre.z);
    return distance <= FIELD_SYNC_NEAR && distance <= FieldReach(field);
}

bool IsDrivenHere(HOBJECT vehicle) { return Player.m_bJazda && Player.m_hObject == vehicle; }

// A field index of a received record within this world's fields; a bad one
// logs "PlantMgr.m_dwGrass EXCEEDED!" when asked.
bool FieldInWorld(uint32_t field, bool log)
{
    if (field < FieldCount())
        return true;
    if (log)
        LogLine("PlantMgr.m_dwGrass EXCEEDED!");
    return false;
}

} // namespace

// ---- The listen server's stream ----------------------------------------------------------

void CMultiServer::UpdateFieldSync(float frameTime)
{
    m_fFieldSyncTimer += frameTime;
    if (m_fFieldSyncTimer < FIELD_SYNC_PERIOD)
        return;
    m_fFieldSyncTimer = 0.0f;
    if (m_dwSyncField < SERVER_FIELD_SYNC_IDLE) {
        SendFieldChunk();
        return;
    }
    const uint32_t fields = std::min<uint32_t>(FieldCount(), SERVER_FIELDS);
    for (uint32_t slot = 1; slot < SERVER_MAX_PLAYERS; ++slot) {
        const strMultiAvatar& avatar = Multi.m_Avatars[slot];
        if (!m_Players[slot].bConnected || !avatar.bFieldListSent || avatar.dwFrames <= FIELD_SYNC_AVATAR_FRAMES)
            continue;
        for (uint32_t field = 0; field < fields; ++field) {
            if (m_FieldSyncDone[slot][field] || !HasContent(field) || !PlantMgr.m_Grass[field].bBought ||
                !IsFieldNear(field, m_States[slot].vPosition))
                continue;
            StartFieldSync(slot, field);
            return;
        }
    }
}

void CMultiServer::StartFieldSync(uint32_t slot, uint32_t field)
{
    if (slot >= SERVER_MAX_PLAYERS || field >= std::min<uint32_t>(FieldCount(), SERVER_FIELDS))
        return;
    m_dwSyncField = field;
    m_dwSyncNext = 0;
    m_dwSyncSlot = slot;
    m_bSyncOrchard = IsOrchard(field) ? 1 : 0;
    char line[64];
    std::snprintf(line, sizeof(line), "%s%u", "Serwer zaczyna synchronizowac pole #", field);
    LogLine(line);
    MultiConsole(m_bSyncOrchard ? "Start synchronising orchard" : "Start synchronising field");
}

void CMultiServer::FinishFieldSync(bool done)
{
    if (done && m_dwSyncSlot < SERVER_MAX_PLAYERS && m_dwSyncField < SERVER_FIELDS)
        m_FieldSyncDone[m_dwSyncSlot][m_dwSyncField] = 1;
    m_dwSyncField = SERVER_FIELD_SYNC_IDLE;
}

void CMultiServer::SendSyncChunk(const uint8_t* bytes, uint32_t size, uint32_t count, uint32_t total,
                                 const char* finished)
{
    // Reliable: a lost chunk would leave that part of the guest's field old
    // for good, though the field counts as sent.
    if (!SendToClient(m_dwSyncSlot, bytes, size, true))
        LogInt(CHUNK_SEND_FAILED, static_cast<int32_t>(size));
    m_dwSyncNext += count;
    if (m_dwSyncNext >= total) {
        MultiConsole(finished);
        FinishFieldSync(true);
    }
}

void CMultiServer::SendFieldChunk()
{
    const uint32_t field = m_dwSyncField;
    if (m_dwSyncSlot >= SERVER_MAX_PLAYERS || !m_Players[m_dwSyncSlot].bConnected || field >= FieldCount()) {
        FinishFieldSync(false);
        return;
    }
    // The field became an orchard, or one stopped being one: the stream
    // ends, and the next step streams the field as it is now.
    if ((IsOrchard(field) ? 1 : 0) != m_bSyncOrchard) {
        MultiConsole("Field synch aborted - !orchard");
        FinishFieldSync(false);
        return;
    }
    if (m_bSyncOrchard) {
        SendOrchardChunk();
        return;
    }
    const strField& rec = PlantMgr.m_Grass[field];
    const uint32_t n = rec.pPlants ? rec.dwPlants : 0;
    const uint32_t k = m_dwSyncNext;
    if (k >= n) {
        FinishFieldSync(true);
        return;
    }
    MsgServerSyncField_t msg;
    msg.dwField = field;
    msg.dwFirstCell = k;
    msg.dwCells = std::min(n - k, MSG_FIELD_CELLS);
    for (uint32_t i = 0; i < msg.dwCells; ++i) {
        const strPlant& cell = rec.pPlants[k + i];
        msg.Cells[i] = strMsgPlantCell{cell.fX, cell.fY, cell.fZ, PlantFlagsOf(cell), cell.iCellTag};
    }
    uint8_t bytes[MsgServerSyncField_t::SIZE];
    WriteMessage(msg, bytes);
    SendSyncChunk(bytes, sizeof(bytes), msg.dwCells, n, "Field synchronised");
}

void CMultiServer::SendOrchardChunk()
{
    const uint32_t field = m_dwSyncField;
    const strDrzewko* trees = PlantMgr.m_pOrchardTrees[field];
    const uint32_t n = trees ? PlantMgr.m_Orchards[field].dwTrees : 0;
    if (n == 0) {
        MultiConsole("Orchard synch aborted - !orchard");
        FinishFieldSync(true);
        return;
    }
    const uint32_t k = m_dwSyncNext;
    if (k >= n) {
        FinishFieldSync(true);
        return;
    }
    MsgServerSyncOrchard_t msg;
    msg.dwField = field;
    msg.dwFirstTree = k;
    msg.dwTrees = std::min(n - k, MSG_ORCHARD_TREES);
    for (uint32_t i = 0; i < msg.dwTrees; ++i)
        std::memcpy(msg.Trees[i], &trees[k + i], sizeof(strDrzewko));
    uint8_t bytes[MsgServerSyncOrchard_t::SIZE];
    WriteMessage(msg, bytes);
    SendSyncChunk(bytes, sizeof(bytes), msg.dwTrees, n, "Orchard synchronised");
}

// ---- The guest's chunks ------------------------------------------------------------------

void OnReceiveServerSyncField(const MsgServerSyncField_t& msg)
{
    if (!FieldInWorld(msg.dwField, true))
        return;
    const uint32_t field = msg.dwField;
    if (IsOrchard(field))
        PlantMgr.ConvertOrchardToField(field);
    strField& rec = PlantMgr.m_Grass[field];
    if (!rec.pPlants || !rec.dwPlants) {
        LogLine("OnReceiveServerSyncField: Brak zdefiniowanych danych pola!");
        return;
    }
    if (msg.dwFirstCell >= rec.dwPlants)
        return;
    {
        WorkerLock plants(EWorker::Plants);
        const uint32_t count = std::min(msg.dwCells, rec.dwPlants - msg.dwFirstCell);
        for (uint32_t i = 0; i < count; ++i) {
            const strMsgPlantCell& from = msg.Cells[i];
            strPlant& cell = rec.pPlants[msg.dwFirstCell + i];
            cell.fX = from.fX;
            cell.fY = from.fY;
            cell.fZ = from.fZ;
            SetPlantFlags(cell, from.PlantFlags);
            cell.iCellTag = from.iGrowth;
        }
    }
    PlantMgr.QueueFieldRefresh(field, false);
}

void OnReceiveServerSyncOrchard(const MsgServerSyncOrchard_t& msg)
{
    if (!FieldInWorld(msg.dwField, true))
        return;
    const uint32_t field = msg.dwField;
    if (!IsOrchard(field))
        PlantMgr.ZamienPoleNaSad(field);
    strDrzewko* trees = PlantMgr.m_pOrchardTrees[field];
    const uint32_t n = trees ? PlantMgr.m_Orchards[field].dwTrees : 0;
    if (n == 0) {
        LogLine("OnReceiveServerSyncOrchard: Brak zdefiniowanych danych sadu!");
        return;
    }
    if (msg.dwFirstTree >= n)
        return;
    {
        WorkerLock plants(EWorker::Plants);
        WorkerLock grass(EWorker::Grass);
        const uint32_t count = std::min(msg.dwTrees, n - msg.dwFirstTree);
        for (uint32_t i = 0; i < count; ++i) {
            strDrzewko& tree = trees[msg.dwFirstTree + i];
            // The tree shown here goes; the update shows the new one.
            for (uint32_t handle : {tree.hDrzewko, tree.hFruit})
                if (HOBJECT object = TreeObject(handle))
                    Engine.DeleteObject(object);
            std::memcpy(&tree, msg.Trees[i], sizeof(strDrzewko));
            tree.hDrzewko = 0;
            tree.hFruit = 0;
        }
    }
    PlantMgr.m_bRefreshOrchards = 1;
    PlantMgr.QueueFieldRefresh(field, false);
}

// ---- Tool work (514) ------------------------------------------------------------------------

void CMulti::SendFieldWork(uint8_t workKind, uint8_t field, const vm::Float3& a, const vm::Float3& b,
                           const vm::Float3& c, uint8_t crop, uint8_t notify)
{
    if (!m_pGameClient || !m_bMultiOn)
        return;
    MsgClientFieldWork_t msg;
    msg.bWorkKind = workKind;
    msg.bField = field;
    msg.vFrom = a;
    msg.vTo = b;
    msg.vDirection = c;
    msg.bCrop = crop;
    msg.bNotify = notify;
    SendRecordToServer(msg, true);
}

void OnReceiveFieldWork(const MsgClientFieldWork_t& msg)
{
    if (!FieldInWorld(msg.bField, false))
        return;
    // Queued unsent, as the other player's own item: not his own work here.
    PlantMgr.QueueToolWorkUnsent(msg.bWorkKind, msg.bField, &msg.vFrom, &msg.vTo, &msg.vDirection, msg.bCrop, 0);
}

// ---- Working-effect batches (515) ----------------------------------------------------------

void CMulti::BeginFieldCells(HOBJECT machine, uint32_t field)
{
    if (!m_pGameClient || !m_bMultiOn || !machine)
        return;
    m_bFieldCellsOpen = 1;
    m_FieldCells = MsgClientWorkingEffects_t{};
    m_FieldCells.Machine = machine->Pesel;
    m_FieldCells.bField = static_cast<uint8_t>(field);
}

void CMulti::AddFieldCell(uint32_t effect, uint8_t paint, uint8_t reverse)
{
    if (!m_bFieldCellsOpen || m_FieldCells.bEntries >= MSG_EFFECT_ENTRIES_MAX)
        return;
    const uint32_t i = m_FieldCells.bEntries++;
    m_FieldCells.Effect[i] = static_cast<uint8_t>(effect);
    m_FieldCells.Mark[i] = paint;
    m_FieldCells.Reverse[i] = reverse;
}

void CMulti::SendFieldCells()
{
    if (!m_bFieldCellsOpen)
        return;
    m_bFieldCellsOpen = 0;
    if (m_FieldCells.bEntries == 0)
        return;
    SendRecordToServer(m_FieldCells, true);
}

void OnReceiveClientFieldCells(const MsgClientWorkingEffects_t& msg)
{
    if (!FieldInWorld(msg.bField, false))
        return;
    const HOBJECT machine = Engine.FindObjectByPesel(&msg.Machine);
    if (!machine)
        return;
    // An effect number beyond the machine's is refused by SpawnWorkingFX.
    for (uint32_t i = 0; i < msg.bEntries && i < MSG_EFFECT_ENTRIES_MAX; ++i)
        PlantMgr.SpawnWorkingFX(msg.bField, machine, msg.Effect[i], msg.Mark[i], msg.Reverse[i], 0);
}

// ---- Field purchase (513) -------------------------------------------------------------------

void CMulti::SendBuyField(int32_t field)
{
    if (!m_pGameClient || !m_bMultiOn || field < 0 || static_cast<uint32_t>(field) >= FieldCount())
        return;
    MsgClientBuyField_t msg;
    msg.dwField = static_cast<uint32_t>(field);
    msg.bOrchard = IsOrchard(msg.dwField) ? 1 : 0;
    SendRecordToServer(msg, true);
}

void OnReceiveBuyField(const MsgClientBuyField_t& msg)
{
    if (!FieldInWorld(msg.dwField, false))
        return;
    const uint32_t field = msg.dwField;
    char line[64];
    std::snprintf(line, sizeof(line), "%s%u", "OnReceiveBuyField ", field);
    LogLine(line);
    PlantMgr.m_Grass[field].bBought = 1;
    if (msg.bOrchard && !IsOrchard(field))
        PlantMgr.ZamienPoleNaSad(field);
    else if (!msg.bOrchard && IsOrchard(field))
        PlantMgr.ConvertOrchardToField(field);
}

// ---- Where a machine works ----------------------------------------------------------------

bool CMulti::WorksHere(HOBJECT machine) const
{
    if (!m_bMultiOn || !machine)
        return true;
    // A machine nobody can drive follows the vehicle it hangs on.
    HOBJECT vehicle = machine;
    const strTruck* t = machine->hTruck;
    if (t && !(t->pDsc && t->pDsc->player_can_drive)) {
        const HOBJECT partner = t->hRearPartner ? t->hRearPartner : t->hFrontPartner;
        if (partner)
            vehicle = partner;
    }
    // The player drives it here, or a hired worker of this world (whose
    // vehicles exist only here).
    if (IsDrivenHere(vehicle) || vehicle->bAIVehicle)
        return true;
    if (vehicle->bPlayerInside)
        return false;
    return m_bHost != 0;
}
