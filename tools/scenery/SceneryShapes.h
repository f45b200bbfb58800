// The sizes of the sample world's repeated scenery (a pine, a bush, a fence
// post), shared by the models, the billboard atlas that pictures them and the
// generator that places them. Metres; each model stands on its origin.
#pragma once

#include <array>

namespace scenery {

// The pine: a trunk under three needle tiers (cones), 12 m high and 5.2 m
// across at its widest tier.
constexpr float PINE_TRUNK_RADIUS = 0.3f;
constexpr float PINE_TRUNK_HEIGHT = 3.5f;
struct PineTier {
    float base, radius, height;
};
constexpr std::array<PineTier, 3> PINE_TIERS = {{{2.5f, 2.6f, 4.5f}, {5.2f, 2.0f, 4.0f}, {7.8f, 1.3f, 4.2f}}};
constexpr float PINE_HEIGHT = 12.0f;
constexpr float PINE_WIDTH = 5.2f;

// The bush: leaf cards 2.4 m wide and 1.6 m high.
constexpr float BUSH_WIDTH = 2.4f;
constexpr float BUSH_HEIGHT = 1.6f;

// The fence post: a square post.
constexpr float POST_WIDTH = 0.14f;
constexpr float POST_HEIGHT = 1.3f;

// The kinds' model files (game paths) and the atlas cells of the billboard
// kinds (uLeft, vTop, uRight, vBottom) as "scripts\multiple_objects.txt"
// gives them.
constexpr const char* PINE_FILE = "prefabs\\trees\\pine01.x";
constexpr const char* BUSH_FILE = "prefabs\\trees\\bush01.x";
constexpr const char* POST_FILE = "prefabs\\fences\\fence_post01.x";
constexpr std::array<float, 4> PINE_CELL = {0.0f, 0.0f, 0.25f, 0.25f};
constexpr std::array<float, 4> BUSH_CELL = {0.25f, 0.0f, 0.5f, 0.25f};

} // namespace scenery
