// The online client interface (identities, peer-to-peer channel, servers).
#pragma once

// Stand-in until the multiplayer subsystem is built: the online services are
// never available.
bool OnlineInit();
void OnlineShutdown();
