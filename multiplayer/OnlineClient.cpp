#include "multiplayer/OnlineClient.h"

#include "core/console/Console.h"

// Stand-in for the multiplayer subsystem's online layer.
bool OnlineInit()
{
    Console.Print("Online services not available");
    return false;
}

void OnlineShutdown() {}
