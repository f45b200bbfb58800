/*
 * Does nothing with the object, so its contents stay unchanged.
 */
#include "core/ObjectOps.h"

void UpdatePalletBoxContents(HOBJECT) {}
