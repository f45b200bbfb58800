/*
 * Keeps an object's own copy of its effect name, removes its attached effect, and ends its sound
 * once the camera is out of range.
 */
#include "core/ObjectOps.h"

#include "audio/SoundMgr.h"
#include "core/Object.h"
#include "core/ObjectBlocks.h"
#include "environment/FX.h"

#include <cstdio>

namespace {

void RemoveAttachedEffect(HOBJECT object)
{
    if (object->pEffect) {
        FX.RemoveEffect(object->pEffect);
        object->pEffect = nullptr;
    }
}

} // namespace

void SetObjectFx(const char* effectName, HOBJECT object)
{
    if (!object)
        return;
    if (!effectName || !effectName[0]) {
        delete[] object->pEffectName;
        object->pEffectName = nullptr;
        RemoveAttachedEffect(object);
        return;
    }
    // Allocated once at full size and reused for later names, until an empty name deletes it.
    if (!object->pEffectName)
        object->pEffectName = new char[OBJECT_EFFECT_NAME]();
    // The engine attaches an object's effect again by its own stored name.
    if (effectName != object->pEffectName)
        std::snprintf(object->pEffectName, OBJECT_EFFECT_NAME, "%s", effectName);
    RemoveAttachedEffect(object);
}

void UpdateObjectSound(HOBJECT object)
{
    strObjectSound* sound = object ? object->pObjectSound : nullptr;
    if (!sound)
        return;
    // With a range of 100, distance 101 stops the sound but exactly 100 does not. Nulling the
    // handle afterwards keeps later frames from touching the deleted sound.
    if (object->fCameraDistance > sound->fRange && sound->hSound && SoundMgr.IsSoundPlaying(sound->hSound)) {
        SoundMgr.StopSound(sound->hSound);
        SoundMgr.DeleteSound(sound->hSound);
        sound->hSound = nullptr;
    }
}
