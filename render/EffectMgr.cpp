/*
 * Toggles one initialised flag; Init and Release touch nothing else.
 */
#include "render/EffectMgr.h"

EEffectMgr::EEffectMgr() = default;
EEffectMgr::~EEffectMgr() = default;

void EEffectMgr::Init() { m_bInitialised = 1; }

void EEffectMgr::Release() { m_bInitialised = 0; }
