// Stand-in until the CORE part lands: the multiplayer client and listen
// server that the avatars send through. No client exists, so nothing is
// sent and the avatars stay still.
#include "multiplayer/Multi.h"

const char* CMulti::LocalPersonaName() const { return ""; }
bool CMulti::SendToServer(const void*, uint32_t, bool) { return false; }
bool CMulti::SendToClientSlot(uint32_t, const void*, uint32_t, bool) { return false; }
bool CMulti::HasListenServer() const { return false; }
uint32_t CMulti::OwnSlot() const { return static_cast<uint32_t>(m_iLocalPlayer); }
plat::OnlineClient* CMulti::OnlineLayer() { return nullptr; }
