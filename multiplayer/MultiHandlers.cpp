// Stand-ins until the field and orchard sync is built (see MultiHandlers.h;
// the host sync is in MultiHostSync.cpp, the relayed vehicle actions in
// MultiRelay.cpp).
#include "multiplayer/MultiHandlers.h"

#include "multiplayer/MultiServer.h"

void OnReceiveServerSyncField(const MsgServerSyncField_t&) {}
void OnReceiveServerSyncOrchard(const MsgServerSyncOrchard_t&) {}
void OnReceiveBuyField(const MsgClientBuyField_t&) {}
void OnReceiveFieldWork(const MsgClientFieldWork_t&) {}
void OnReceiveClientFieldCells(const MsgClientWorkingEffects_t&) {}
void CMultiServer::UpdateFieldSync() {}
