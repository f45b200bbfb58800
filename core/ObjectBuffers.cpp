/*
 * Releasing nulls the object's five buffer fields and accepts a null object; creating and writing
 * have no effect.
 */
#include "core/ObjectBuffers.h"

#include "core/Object.h"

void CreateObjectBuffer(HOBJECT) {}

void WriteObjectBuffer(HOBJECT, const void*, uint32_t) {}

void ReleaseObjectBuffers(HOBJECT object)
{
    if (!object)
        return;
    object->pCBLWorld = nullptr;
    object->CBWorld = nullptr;
    object->pMachineBuffer = nullptr;
    object->pCBSkyShadowWorldView = nullptr;
    object->pCBMatrices = nullptr;
}
