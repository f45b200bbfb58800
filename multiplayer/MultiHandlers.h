// The handlers of the records that the host sync of joining players
// (MultiHostSync.cpp), the field and orchard sync (MultiFieldSync.cpp) and the
// relayed vehicle actions (MultiRelay.cpp) take, each record already read
// whole.
#pragma once

#include "multiplayer/Messages.h"

// The client's handlers of the server's records 7 to 12 and of the relayed
// records 506 to 515 and 517 (514 goes to the plant manager).
void OnReceiveServerInfo(const MsgServerInfo_t& msg);
void OnReceiveServerInfoPola(const MsgServerInfoPola_t& msg);
void OnReceiveServerInfoPol(const MsgServerInfoPol_t& msg);
void QueueInfoPojazdu(const MsgServerInfoPojazdu& msg);
void OnReceiveServerSyncField(const MsgServerSyncField_t& msg);
void OnReceiveServerSyncOrchard(const MsgServerSyncOrchard_t& msg);
void OnReceiveClientWsiadz(const MsgClientWsiadz_t& msg);
void OnReceiveClientWysiadz(const MsgClientWysiadz_t& msg);
void OnReceiveClientZaczep(const MsgClientZaczep_t& msg);
void OnReceiveClientOdczep(const MsgClientOdczep_t& msg);
void OnReceiveClientZaczepP(const MsgClientZaczepP_t& msg);
void OnReceiveClientOdczepP(const MsgClientOdczepP_t& msg);
void OnReceiveClientImplementAction(const MsgClientImplementAction_t& msg);
void OnReceiveBuyField(const MsgClientBuyField_t& msg);
void OnReceiveFieldWork(const MsgClientFieldWork_t& msg);
void OnReceiveClientFieldCells(const MsgClientWorkingEffects_t& msg);
void OnReceiveTruckSynchroMulti(const MsgClientTruckSynchroMulti_t& msg);

// The player of a slot (below MULTI_AVATARS) sits in the vehicle: its
// remote-driver mark, its driver figure (a vehicle's, one only), the slot's
// avatar in it.
void SeatRemotePlayer(HOBJECT vehicle, uint32_t slot);
// The listen server's own part of a player getting into (506) or out of
// (507) a vehicle: the avatar's vehicle and its driver figure.
void ApplyClientWsiadz(const strPesel& vehicle, uint32_t slot);
void ApplyClientWysiadz(const strPesel& vehicle, uint32_t slot);
