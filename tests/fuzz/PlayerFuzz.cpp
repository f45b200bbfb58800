// The player's section of a saved game, read on its own in a game with no
// world loaded: a section either loads or is refused, and what it read into
// the player's name fields is always terminated.
#include "tests/fuzz/FuzzTarget.h"

#include "physics/Physics.h"
#include "player/Player.h"
#include "world/GameState.h"

#include <new>

FUZZ_TARGET(player_section)(const uint8_t* data, size_t size)
{
    FILE* file = fuzz::OpenInput(data, size);
    FUZZ_CHECK(file != nullptr);
    const bool loaded = Player.Load(file);
    std::fclose(file);
    FUZZ_CHECK(fuzz::IsTerminated(Player.m_szMovingObjectName, sizeof(Player.m_szMovingObjectName)));
    FUZZ_CHECK(fuzz::IsTerminated(Player.m_szMovingSocketName, sizeof(Player.m_szMovingSocketName)));
    FUZZ_CHECK(fuzz::IsTerminated(Player.m_szPathName, sizeof(Player.m_szPathName)));
    // Nothing of a world exists to get into or to build a station at.
    FUZZ_CHECK(Player.m_hVehicleToGetInto == nullptr && Player.m_hMeteoMast == nullptr);
    FUZZ_CHECK(!loaded || size >= 473 - 4);
    // The next input starts from a new player and game state.
    Player.~CPlayer();
    new (&Player) CPlayer();
    g_GameState = strGameState{};
}
