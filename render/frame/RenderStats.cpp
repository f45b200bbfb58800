/*
 * Holds the shared render counters and sets them back to zero.
 */
#include "render/frame/RenderStats.h"

strRenderStats g_RenderStats = {};

void ResetRenderStats()
{
    g_RenderStats = {};
}
