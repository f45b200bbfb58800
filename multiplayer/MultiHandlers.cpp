// Stand-ins until the host sync and the field and orchard sync are built (see
// MultiHandlers.h; the relayed vehicle actions are in MultiRelay.cpp).
#include "multiplayer/MultiHandlers.h"

#include "multiplayer/MultiServer.h"

void OnReceiveServerInfo(const MsgServerInfo_t&) {}
void OnReceiveServerInfoPola(const MsgServerInfoPola_t&) {}
void OnReceiveServerInfoPol(const MsgServerInfoPol_t&) {}
void QueueInfoPojazdu(const MsgServerInfoPojazdu&) {}
void OnReceiveServerSyncField(const MsgServerSyncField_t&) {}
void OnReceiveServerSyncOrchard(const MsgServerSyncOrchard_t&) {}
void OnReceiveBuyField(const MsgClientBuyField_t&) {}
void OnReceiveFieldWork(const MsgClientFieldWork_t&) {}
void OnReceiveClientFieldCells(const MsgClientWorkingEffects_t&) {}
void UpdateHostSync() {}
void UpdateInfoPojazdow() {}
void CMultiServer::UpdateFieldSync() {}
