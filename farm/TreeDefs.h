// Orchard definitions: the fruit trees of the world's orchards.
//
// Stand-in until the orchards are built (fields, crops and farm economy):
// nothing is read. The farm subsystem replaces this unit.
#pragma once

#include <cstdio>

class TreeDefs {
public:
    // World entry: reads the orchard definitions.
    static void Read();
    // The seedling stock (one count per tree definition) section of a saved game (stand-in: moves no bytes until the
    // farm subsystem adds its section); false when it cannot be read.
    static bool Save(FILE* file);
    static bool Load(FILE* file);
};
