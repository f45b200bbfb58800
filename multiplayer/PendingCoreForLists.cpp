// Stand-in until the CORE part lands: the client's online layer is the one
// the game started (multiplayer/OnlineClient.cpp); the multiplayer client
// (CMultiClient) replaces this file.
#include "multiplayer/Multi.h"

#include "multiplayer/OnlineClient.h"

plat::OnlineClient* CMulti::OnlineLayer() { return ::OnlineLayer(); }
