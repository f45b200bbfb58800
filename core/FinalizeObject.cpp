/*
 * Sets an object's finished flag; a null handle is ignored.
 */
#include "core/FinalizeObject.h"

#include "core/Object.h"

void FinalizeObject(HOBJECT object)
{
    if (object)
        object->bFinished = 1;
}
