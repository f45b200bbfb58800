// The render statistics the scene passes count into: subsets drawn and
// polygons (faces) drawn since the last reset. The debug statistics print
// them with "PrintPolygonCount"; the scene resets them at its start.
#pragma once

#include <cstdint>

struct strRenderStats {
    uint32_t dwSubsets;
    uint32_t dwPolygons;
};

extern strRenderStats g_RenderStats;

void ResetRenderStats();
// One subset drawn with `faces` faces.
inline void CountRenderedSubset(uint32_t faces)
{
    ++g_RenderStats.dwSubsets;
    g_RenderStats.dwPolygons += faces;
}
// Faces only (the translucent pass counts no subsets).
inline void CountRenderedPolygons(uint32_t faces)
{
    g_RenderStats.dwPolygons += faces;
}
