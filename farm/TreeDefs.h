// Orchard definitions: the kinds of fruit trees and bushes that the orchards
// grow ("scripts\orchard.txt", read at every world entry), and the player's
// seedling stock (one count per tree definition).
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int MAX_TREE_DEFS = 16;
constexpr int TREE_DEF_MODELS = 8;            // models of one list
constexpr int TREE_DEF_NAME_CHARS = 64;       // names hold 63 characters and the end mark
constexpr int TREE_DEF_PATH_CHARS = 256;      // model paths hold 255 characters and the end mark
constexpr float TREE_DEF_PRICE = 10.0f;
constexpr float TREE_DEF_PLONEK = 10.0f;

// strTreeDef: one tree kind. A model list holds "prefabs\orchard\" and the
// script's value; the fruit models go with each grown-tree model (its fruit
// stages 0..count-1).
struct strTreeDef {
    char szName[TREE_DEF_NAME_CHARS] = {};
    char szSeedlingName[TREE_DEF_NAME_CHARS] = {};   // the name shown for the seedling
    char szSeedlings[TREE_DEF_MODELS][TREE_DEF_PATH_CHARS] = {};
    uint8_t bBush = 0;
    float fPrice = TREE_DEF_PRICE;
    uint32_t dwSeedlings = 0;
    char szSmallTrees[TREE_DEF_MODELS][TREE_DEF_PATH_CHARS] = {};
    uint32_t dwSmallTrees = 0;
    char szGrownTrees[TREE_DEF_MODELS][TREE_DEF_PATH_CHARS] = {};
    uint32_t dwGrownTrees = 0;
    char szFruits[TREE_DEF_MODELS][TREE_DEF_MODELS][TREE_DEF_PATH_CHARS] = {};
    uint32_t dwFruits[TREE_DEF_MODELS] = {};
    float fPlonek = TREE_DEF_PLONEK;   // yield
};

class TreeDefs {
public:
    // Every value of the record back to its default.
    static void ClearDef(strTreeDef* def);
    // Clears the records in use and the count.
    static void Reset();
    // World entry: the definitions of "scripts\orchard.txt" (none when the
    // script is missing).
    static void Read();
    // The seedling-stock section of a saved game: the 16 counts as int32, 64
    // bytes; false on a failed write or a short read (the stock is then left
    // as it was).
    static bool Save(FILE* file);
    static bool Load(FILE* file);

    static int32_t SeedlingStock[MAX_TREE_DEFS];

    // The definitions (records past the count stay cleared) and their count.
    static strTreeDef Defs[MAX_TREE_DEFS];
    static uint32_t dwDefs;
    static bool IsBush(int32_t kind) { return kind >= 0 && kind < MAX_TREE_DEFS && Defs[kind].bBush; }
};
