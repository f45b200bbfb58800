// The name colour's file: "scripts\multi_color.txt" into one opaque colour.
// Any text reads without harm, the same text gives the same colour, and the
// colour is always opaque.
#include "tests/fuzz/FuzzTarget.h"

#include "multiplayer/Multi.h"

FUZZ_TARGET(multi_color_txt)(const uint8_t* data, size_t size)
{
    fuzz::WriteGameFile("scripts\\multi_color.txt", data, size);
    const uint32_t first = ReadMultiColor();
    FUZZ_CHECK(ReadMultiColor() == first);
    FUZZ_CHECK((first >> 24) == 0xFFu);
}
