// The shader-effect manager: the fixed list of effects compiled from
// "shaders\*.hlsl", their input layouts and the shared states.
//
// Stand-in until the shader effects are built (rendering): nothing is
// compiled; it only knows whether it was initialised. The effect manager
// replaces this unit.
#pragma once

#include <cstdint>

class EEffectMgr {
public:
    EEffectMgr();
    virtual ~EEffectMgr();
    EEffectMgr(const EEffectMgr&) = delete;
    EEffectMgr& operator=(const EEffectMgr&) = delete;

    void Init();
    void Release();

    uint8_t m_bInitialised = 0;
};

extern EEffectMgr& EffectMgr;
