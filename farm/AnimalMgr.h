// Farm animals: the herds of the world and their care.
//
// Stand-in until the animals are built (fields, crops and farm economy): no
// animal exists. The farm subsystem replaces this unit.
#pragma once

class CAnimalMgr {
public:
    static void OnEnterWorld();
    static void OnLeaveWorld();
    static void Update();
};
