// Finishing an engine object before it takes part in the game: once per
// object (its finished byte), lazily from the visibility pass or directly
// by whoever makes an object mid-game. The finishing step marks vegetation
// and hedges, fixes light and projector ranges, offers the object to the
// world's managers (silos, stations, information points, fruit buildings,
// windmills), gives meshes their physics description, vehicle and static
// collision body, frees empty actions and sets the update distance.
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstdint>

// Range a world-file projector of at most PROJECTOR_SHORT_RANGE gets.
constexpr int32_t PROJECTOR_SHORT_RANGE = 80;
constexpr int32_t PROJECTOR_FINISHED_RANGE = 180;
// Range a light of at most LIGHT_TINY_RANGE gets.
constexpr int32_t LIGHT_TINY_RANGE = 1;
constexpr int32_t LIGHT_FINISHED_RANGE = 60;

void FinalizeObject(HOBJECT object);
