// Farm animals: the herds of the world and their care.
//
// Stand-in until the animals are built (fields, crops and farm economy): no
// animal exists. The farm subsystem replaces this unit.
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstdio>

class CAnimalMgr {
public:
    static void OnEnterWorld();
    static void OnLeaveWorld();
    static void Update();
    // The animals section of a saved game (stand-in: moves no bytes until the
    // farm subsystem adds its section); false when it cannot be read.
    static bool Save(FILE* file);
    static bool Load(FILE* file);
    // The animals' daily step for a number of days (6:00) and their monthly
    // ageing (a new month). Stand-ins: noted in the stand-in journal.
    static void HandleNowyDzien(int days);
    static void HandleNewMonth();
    // The dung heap ("dung_pile") the front loader scoops from, and the dung
    // stock. Stand-ins: no heap and no dung until the animals exist.
    static HOBJECT DungHeap();
    static float m_fDung;
};
