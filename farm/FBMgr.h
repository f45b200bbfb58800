// The fruit-processing and upgradeable buildings.
//
// Stand-in until the fields, crops and farm economy subsystem is built: only
// the number of fruit kinds (which sizes a pallet box's fruit amounts) and the
// daily fruit input amounts exist. The farm subsystem replaces this unit.
#pragma once

#include <cstdint>

constexpr int MAX_FRUIT_KINDS = 5;

class FBMgr {
public:
    FBMgr();
    virtual ~FBMgr();
    FBMgr(const FBMgr&) = delete;
    FBMgr& operator=(const FBMgr&) = delete;

    // Fruit input amounts, one per fruit kind, shared out among the
    // processing lines each day.
    int32_t m_FruitInput[MAX_FRUIT_KINDS] = {};
};

extern FBMgr& g_FBMgr;
