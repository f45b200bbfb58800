// Farm animals: the herds of the world and their care.
//
// Stand-in until the animals are built (fields, crops and farm economy): no
// animal exists. The farm subsystem replaces this unit.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>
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
    // The dung heap ("dung_pile") the front loader scoops from: the dung
    // pile's place object (null until the animals find their places).
    static HOBJECT DungHeap();

    // A service place of the yard, found by object name at world start.
    struct strServicePlace {
        HOBJECT hObject = nullptr;
        vm::Float3 vPosition{};
        uint8_t bExists = 0;
    };
    // The manure filling point, the grass place, the dung pile, the silage place.
    static strServicePlace m_ManurePlace;
    static strServicePlace m_GrassPlace;
    static strServicePlace m_DungPlace;
    static strServicePlace m_SilagePlace;

    // Stocks with their capacities (the ones the fields and loaders use).
    static float m_fDung;
    static float m_fDungCapacity;
    static float m_fSilage;
    static float m_fSilageCapacity;
};
