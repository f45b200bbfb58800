// What the machines' parts share: a vehicle's description (or none), a point
// moved along an axis, a part shown or hidden or drawn with another texture,
// and the glow sprite of a light
// or an alarm lamp.
#pragma once

#include "core/objects/Object.h"
#include "environment/FX.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "render/Renderer.h"

#include <cstdio>

// The vehicle's description; a record without one (or no record) has none
// of its keywords.
inline const strVehicleDsc& DescriptionOf(const strTruck* t)
{
    static const strVehicleDsc none{};
    return t && t->pDsc ? *t->pDsc : none;
}

// The point p moved by k along the axis.
inline vm::Float3 Along(const vm::Float3& p, const vm::Float3& axis, float k)
{
    return {p.x + axis.x * k, p.y + axis.y * k, p.z + axis.z * k};
}

inline void SetVisible(HOBJECT part, bool visible)
{
    if (visible)
        part->dwFlags |= OBJFLAG_DRAWABLE;
    else
        part->dwFlags &= ~OBJFLAG_DRAWABLE;
}

inline bool Visible(HOBJECT object) { return (object->dwFlags & OBJFLAG_DRAWABLE) != 0; }

// Draws the object with the texture instead of its own (none when the
// texture is null or cannot be had).
inline void UseTexture(HOBJECT object, const char* texture, bool withNormalMap = false)
{
    const TextureSlot slot = texture ? Renderer.GetTexture(texture, withNormalMap) : 0;
    object->bTextureOverride = slot > 0 ? 1 : 0;
    object->bOverrideSubset = 0;
    object->iOverrideTexture = slot > 0 ? static_cast<int32_t>(slot) : 0;
}

// An endless additive light sprite of the texture at full colour, facing the
// light, and backwards too for a work light.
inline void InitLightGlowDefinition(strFXDef* def, const char* sprite, bool facingBack)
{
    constexpr float FULL = 255.0f;
    InitFxDefinition(def);
    def->m_dwType = FX_TYPE_SPRITE;
    std::snprintf(def->m_szFiles[0], sizeof(def->m_szFiles[0]), "%s", sprite);
    def->m_dwFiles = 1;
    for (int k = 0; k < 2; ++k) {
        def->m_vColor[k] = vm::Float3{FULL, FULL, FULL};
        def->m_fAlpha[k] = FULL;
    }
    def->m_dwColors = 2;
    def->m_dwAlphas = 2;
    def->m_bAdditive = 1;
    def->m_bLightSprite = 1;
    def->m_fLifeTime = -1.0f;
    def->m_bFacingLight = 1;
    def->m_bFacingBack = facingBack ? 1 : 0;
}
