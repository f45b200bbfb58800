#include "multiplayer/Multi.h"

#include "core/engine/StandInCalls.h"
#include "core/objects/Object.h"

#include <cstdio>

CMulti::CMulti() = default;
CMulti::~CMulti() = default;

void CMulti::Init() {}
void CMulti::Update(int) {}
void CMulti::OnEnterWorld() {}
void CMulti::ClearVehicleInfoQueue() {}
// Stand-in: no multiplayer game runs, so there is no client to send to; the
// call is noted.
void CMulti::SendServerInfoToAll() { NoteStandInCall("CMulti::SendServerInfoToAll", nullptr); }
// Stand-in until the online layer: no server starts; the call and its name
// are noted.
void CMulti::StartServer(const char* name) { NoteStandInCall("CMulti::StartServer", name); }
void CMulti::DrawStatus() {}
void CMulti::SendWsiadz(HOBJECT, int32_t) {}
void CMulti::SendWysiadz(HOBJECT) {}
void CMulti::SendZaczep(HOBJECT vehicle, HOBJECT, int32_t kind)
{
    char text[STANDIN_CALL_TEXT];
    std::snprintf(text, sizeof(text), "%s %d", vehicle ? vehicle->szName : "", static_cast<int>(kind));
    NoteStandInCall("CMulti::SendZaczep", text);
}
void CMulti::SendZaczepP(HOBJECT implement, HOBJECT)
{
    NoteStandInCall("CMulti::SendZaczepP", implement ? implement->szName : nullptr);
}
void CMulti::SendOdczep(HOBJECT vehicle)
{
    NoteStandInCall("CMulti::SendOdczep", vehicle ? vehicle->szName : nullptr);
}
void CMulti::SendOdczepP(HOBJECT vehicle)
{
    NoteStandInCall("CMulti::SendOdczepP", vehicle ? vehicle->szName : nullptr);
}
void CMulti::SendTruckSynchroMulti(HOBJECT vehicle)
{
    NoteStandInCall("CMulti::SendTruckSynchroMulti", vehicle ? vehicle->szName : nullptr);
}
void CMulti::SendImplementAction(HOBJECT vehicle, int32_t action)
{
    char text[STANDIN_CALL_TEXT];
    std::snprintf(text, sizeof(text), "%s %d", vehicle ? vehicle->szName : "", static_cast<int>(action));
    NoteStandInCall("CMulti::SendImplementAction", text);
}
bool CMulti::IsDrivenByOtherPlayer(HOBJECT) const { return false; }
void CMulti::SendBuyField(int32_t field)
{
    char text[STANDIN_CALL_TEXT];
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(field));
    NoteStandInCall("CMulti::SendBuyField", text);
}
void CMulti::SendFieldWork(uint8_t, uint8_t, const vm::Float3&, const vm::Float3&, const vm::Float3&, uint8_t, uint8_t)
{
    NoteStandInCall("CMulti::SendFieldWork", nullptr);
}
void CMulti::BeginFieldCells(HOBJECT vehicle, uint32_t)
{
    NoteStandInCall("CMulti::BeginFieldCells", vehicle ? vehicle->szName : nullptr);
}
void CMulti::AddFieldCell(uint32_t effect, uint8_t paint, uint8_t reverse)
{
    char text[STANDIN_CALL_TEXT];
    std::snprintf(text, sizeof(text), "%u %u %u", static_cast<unsigned>(effect), static_cast<unsigned>(paint),
                  static_cast<unsigned>(reverse));
    NoteStandInCall("CMulti::AddFieldCell", text);
}
void CMulti::SendFieldCells() { NoteStandInCall("CMulti::SendFieldCells", nullptr); }
