// The factors from the reference screen's units to this screen's pixels, as
// the menu and the HUD lay themselves out.
#pragma once

#include "core/engine/Settings.h"

inline float SX() { return g_Settings.UIScaleX; }
inline float SY() { return g_Settings.UIScaleY; }
