// An object's looping sound (started near the camera, stopped beyond its
// range or while its world-script variable is not set) and its attached
// effect (named at once, started once the world is ready).
#include "core/objects/ObjectOps.h"

#include "audio/SoundMgr.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectBlocks.h"
#include "environment/FX.h"
#include "world/GameAI.h"
#include "world/MainGame.h"

#include <cstdio>

namespace {

// Effects are attached from this start-up frame on; earlier only the name is
// kept, and the object pass attaches the effect once the world is ready.
constexpr uint32_t FX_START_FRAME = 15;

void StopObjectSound(strObjectSound* sound)
{
    if (!sound->hSound)
        return;
    if (SoundMgr.IsSoundPlaying(sound->hSound))
        SoundMgr.StopSound(sound->hSound);
    SoundMgr.DeleteSound(sound->hSound);
    sound->hSound = nullptr;
}

// A removed effect is never left referenced by its object.
void RemoveAttachedEffect(HOBJECT object)
{
    if (CFX::IsSameEffect(object->pEffect, object->dwEffectNumber))
        FX.RemoveEffect(object->pEffect);
    object->pEffect = nullptr;
    object->dwEffectNumber = 0;
}

} // namespace

void SetObjectSound(HOBJECT object, const char* file, float range, const char* variable)
{
    if (!object)
        return;
    if (strObjectSound* old = object->pObjectSound) {
        StopObjectSound(old);
        delete old;
        object->pObjectSound = nullptr;
    }
    if (!file || !file[0])
        return;
    auto* sound = new strObjectSound();
    std::snprintf(sound->szFile, sizeof(sound->szFile), "%s", file);
    sound->fRange = range;
    if (variable)
        std::snprintf(sound->szVariable, sizeof(sound->szVariable), "%s", variable);
    sound->iLooping = 1;
    object->pObjectSound = sound;
    object->bNeedsUpdate = 1;
}

void GetObjectSound(HOBJECT object, char* fileOut, char* variableOut, float* range)
{
    if (!object)
        return;
    const strObjectSound* sound = object->pObjectSound;
    if (fileOut)
        std::snprintf(fileOut, OBJECT_SOUND_FILE, "%s", sound ? sound->szFile : "");
    if (variableOut)
        std::snprintf(variableOut, OBJECT_SOUND_VARIABLE, "%s", sound ? sound->szVariable : "");
    if (range)
        *range = sound ? sound->fRange : 0.0f;
}

void UpdateObjectSound(HOBJECT object)
{
    strObjectSound* sound = object ? object->pObjectSound : nullptr;
    if (!sound)
        return;
    if (object->fCameraDistance > sound->fRange) {
        StopObjectSound(sound);
        return;
    }
    const bool needsVariable = sound->szVariable[0] != 0;
    const bool playing = sound->hSound && SoundMgr.IsSoundPlaying(sound->hSound);
    if (!playing) {
        // A sound that ended by itself is replaced by a new one.
        if (sound->hSound)
            StopObjectSound(sound);
        if (needsVariable && !GameAI::IsVariableSet(sound->szVariable))
            return;
        sound->hSound =
            SoundMgr.StartSound3D(&object->vPosition, sound->szFile, sound->fRange, sound->iLooping != 0 ? 1 : 0, 0);
        return;
    }
    if (needsVariable && !GameAI::IsVariableSet(sound->szVariable))
        StopObjectSound(sound);
}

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
    if (!object->pEffectName)
        object->pEffectName = new char[OBJECT_EFFECT_NAME]();
    // The object pass attaches the effect again by the object's own stored name.
    if (effectName != object->pEffectName)
        std::snprintf(object->pEffectName, OBJECT_EFFECT_NAME, "%s", effectName);
    RemoveAttachedEffect(object);
    if (MainGame.m_StartupFrames < FX_START_FRAME)
        return;

    const strFXDef* found = FX.FindDef(object->pEffectName);
    if (!found)
        return;
    strFXInstance* effect = FX.CreateEffectFromDef(found, &object->vPosition, &object->Orientation);
    object->pEffect = effect;
    object->dwEffectNumber = effect ? effect->m_dwNumber : 0;
}
