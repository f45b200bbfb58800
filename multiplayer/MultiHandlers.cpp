// Stand-ins until the host sync, the field and orchard sync and the relayed
// vehicle actions are built (see MultiHandlers.h).
#include "multiplayer/MultiHandlers.h"

#include "multiplayer/MultiServer.h"

void OnReceiveClientWsiadz(const MsgClientWsiadz_t&) {}
void OnReceiveClientWysiadz(const MsgClientWysiadz_t&) {}
void OnReceiveClientZaczep(const MsgClientZaczep_t&) {}
void OnReceiveClientOdczep(const MsgClientOdczep_t&) {}
void OnReceiveClientZaczepP(const MsgClientZaczepP_t&) {}
void OnReceiveClientOdczepP(const MsgClientOdczepP_t&) {}
void OnReceiveClientImplementAction(const MsgClientImplementAction_t&) {}
void OnReceiveTruckSynchroMulti(const MsgClientTruckSynchroMulti_t&) {}
void ApplyClientWsiadz(const strPesel&, uint32_t) {}
void ApplyClientWysiadz(const strPesel&, uint32_t) {}
