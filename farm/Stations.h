// Stations and information points: the places where the player sells, buys
// and reads about the world.
//
// Stand-in until the stations are built (fields, crops and farm economy):
// nothing is registered. The farm subsystem replaces this unit.
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstdint>
#include <cstdio>

class CStations {
public:
    // A finished world object is offered; each takes it when its file or
    // name is one of theirs.
    static void RegisterStation(HOBJECT object);
    static void RegisterInfoPoint(HOBJECT object);
    // The 64 station records cleared (kind 0, owner -1, amount 0), count 0.
    static void ResetStations();
    static void ClearInfoPoints();
    static void UpdateInfoPoints();
    static void Update();
    // The player stands at a station: its kind (StationKind 0-10) into *kind
    // when given. Stand-in: never at one.
    static bool GetCurrentStation(int32_t* kind);
    // The stations section of a saved game (stand-in: moves no bytes until the
    // farm subsystem adds its section); false when it cannot be read.
    static bool Save(FILE* file);
    static bool Load(FILE* file);

    // Fuel in the player's own tank (1000 at the start). Stand-in field until
    // the stations are built; the animals' biorefinery adds to it.
    static float m_fHomeFuel;
};
