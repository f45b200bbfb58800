// Orchard definitions: the fruit trees of the world's orchards.
//
// Stand-in until the orchards are built (fields, crops and farm economy):
// nothing is read. The farm subsystem replaces this unit.
#pragma once

class TreeDefs {
public:
    // World entry: reads the orchard definitions.
    static void Read();
};
