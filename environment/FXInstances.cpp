// Effect instances: the table, spawning, the per-frame update and removal.
#include "environment/FX.h"

#include "audio/SoundMgr.h"
#include "core/engine/Engine.h"

CFX::CFX()
{
    for (strFXInstance& instance : m_Instances)
        instance = strFXInstance{};
    for (strFXDef& def : m_FXCache)
        ClearFxDefinition(&def);
    for (strFXSpriteBucket& bucket : m_Buckets) {
        bucket = strFXSpriteBucket{};
        bucket.m_dwPass = FX_PASS_NONE;
    }
    ClearFxDefinition(&m_ScratchDef);
    ClearFxDefinition(&m_ScratchAfter);
    ClearFxDefinition(&m_ScratchEvery);
}

CFX::~CFX() = default;

bool CFX::IsSameEffect(const strFXInstance* instance, uint32_t number)
{
    return instance && number != 0 && instance->m_bUsed && instance->m_dwNumber == number;
}

void CFX::RemoveEffect(strFXInstance* instance)
{
    if (!instance || !instance->m_bUsed)
        return;
    if (instance->m_hObject)
        Engine.DeleteObject(instance->m_hObject);
    if (instance->m_hSound) {
        SoundMgr.StopSound(instance->m_hSound);
        SoundMgr.DeleteSound(instance->m_hSound);
    }
    *instance = strFXInstance{};
}

void CFX::RemoveAllEffects()
{
    for (strFXInstance& instance : m_Instances)
        RemoveEffect(&instance);
}

void CFX::RebuildFreeList()
{
    uint32_t stored = 0;
    for (uint32_t& entry : m_dwFreeList)
        entry = 0;
    for (uint32_t slot = 1; slot < MAX_FX_INSTANCES && stored < FX_FREE_LIST; ++slot)
        if (!m_Instances[slot].m_bUsed)
            m_dwFreeList[stored++] = slot;
}

void CFX::Release()
{
    ReleaseSparkBuffers();
    RemoveAllEffects();
    ReleaseSpriteBuffers();
    ReleaseDistortionNormals();
}

// Not yet spawned: every spawn is refused.
strFXInstance* CFX::CreateEffect(const char*, const vm::Float3*)
{
    return nullptr;
}
strFXInstance* CFX::CreateEffectFromDef(const strFXDef*, const vm::Float3*, const strOrientation*)
{
    return nullptr;
}
strFXInstance* CFX::AddEffect(const strFXDef*, HOBJECT, const char*, uint8_t)
{
    return nullptr;
}
void CFX::Update() {}
void CFX::UpdateInstance(strFXInstance*) {}
uint32_t CFX::ColorAtLife(const strFXInstance*) const
{
    return 0;
}
uint32_t CFX::AlphaAtLife(const strFXInstance*) const
{
    return 0;
}
