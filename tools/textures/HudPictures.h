// The HUD's pictures: the LCD glyphs (digits, letters, colon, dot, slash and
// percent drawn from a 5 x 7 pattern table, white on clear so that the HUD
// tints them), the crop and fruit icons, the direction pointer's arrows and
// marker, the GPS panel's buttons and markers, the dashboard lamps, the
// clock's sun and moon pictures, the currency, gear, fuel and fill
// pictures. Each is named as the HUD asks for it, with the ".dds" ending
// the renderer looks for.
#pragma once

#include "tools/textures/Image.h"

#include <string>
#include <vector>

namespace ddsw {

struct strHudPicture {
    std::string name;
    Image image;
};

// The 5 x 7 pattern of a glyph character ('0'-'9', 'A'-'Z', ':', '.', '/',
// '%', '!'): seven rows of five bits, the top row first, the leftmost pixel the
// highest bit; all clear for any other character.
const uint8_t* GlyphPattern(char c);

// Every HUD picture but the plain white box ("bialy.dds", a utility
// texture).
std::vector<strHudPicture> HudPictures();

} // namespace ddsw
