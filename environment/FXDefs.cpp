// Effect definitions: the defaults, the cache and its look-up.
#include "environment/FX.h"

#include "core/base/TextCase.h"

void ClearFxDefinition(strFXDef* def)
{
    *def = strFXDef{};
    def->m_dwTexFlags = 1;
}

void ResetFxDefinition(strFXDef* def)
{
    ClearFxDefinition(def);
    def->m_vScale = {1.0f, 1.0f, 1.0f};
    def->m_fLifeTime = 1.0f;
    def->m_fSpinSpeed = 90.0f;
    def->m_fAnimFPS = 25.0f;
    def->m_dwNumFrames = 64;
    for (int32_t k = 0; k < FX_KEYS; ++k) {
        def->m_vColor[k] = {1.0f, 1.0f, 1.0f};
        def->m_fAlpha[k] = 1.0f;
    }
}

void InitFxDefinition(strFXDef* def)
{
    ResetFxDefinition(def);
}

void CFX::ClearCache()
{
    for (strFXDef& def : m_FXCache)
        ClearFxDefinition(&def);
}

strFXDef* CFX::FindDef(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    for (strFXDef& def : m_FXCache)
        if (def.m_szName[0] && StrCmpNoCase(def.m_szName, name) == 0)
            return &def;
    return nullptr;
}

// Not yet read: the effect files, the blood-drop lists and the bug report.
void CFX::OnEnterWorld()
{
    ClearCache();
    RemoveAllEffects();
    RebuildFreeList();
}
void CFX::LoadAfxFiles() {}
void CFX::ParseAfxFile(const char*) {}
void CFX::LinkSubEffects() {}
void CFX::LoadBloodDrops() {}
void CFX::CreateTextureParams() {}
void CFX::WriteBugReport() {}
