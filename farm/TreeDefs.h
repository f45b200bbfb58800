// Orchard definitions: the fruit trees of the world's orchards, and the
// player's seedling stock (one count per tree definition).
//
// Stand-in until the orchards are built (fields, crops and farm economy):
// no definitions are read; the seedling stock is kept and saved. The farm
// subsystem replaces this unit.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int MAX_TREE_DEFS = 16;

class TreeDefs {
public:
    // World entry: reads the orchard definitions.
    static void Read();
    // The seedling-stock section of a saved game: the 16 counts as int32, 64
    // bytes (zeros until the orchards fill the stock); false on a failed
    // write or a short read (the stock is then left as it was).
    static bool Save(FILE* file);
    static bool Load(FILE* file);

    static int32_t SeedlingStock[MAX_TREE_DEFS];

    // The tree kinds: whether each is a bush, and how many are defined.
    // Settable until the definitions are read (economy: "scripts\orchard.txt").
    static uint8_t bBush[MAX_TREE_DEFS];
    static uint32_t dwDefs;
    static bool IsBush(int32_t kind) { return kind >= 0 && kind < MAX_TREE_DEFS && bBush[kind]; }
};
