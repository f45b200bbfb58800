// Starting and ending the online layer for the game (identities, the peer
// channel, listen servers, server lists: platform/online/Online.h).
#pragma once

#include "platform/online/Online.h"

// Game start: reads "online.cfg" from the user folder (the persona defaults to
// the current profile's name) and starts the layer. False when it runs in its
// null form (the game plays alone). Another protocol version: tests only (a
// game of another version, whose peers refuse it).
bool OnlineInit(uint32_t protocolVersion = plat::ONLINE_PROTOCOL_VERSION);
// Game end: closes every connection (the peers are told).
void OnlineShutdown();
// The running layer; null before OnlineInit and after OnlineShutdown.
plat::OnlineClient* OnlineLayer();
// The options the layer started with; the listen server starts with them too.
const plat::OnlineStartOptions& OnlineOptions();
