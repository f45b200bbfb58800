#include "core/PalletBox.h"

void UpdatePalletBoxContents(HOBJECT) {}
