/*
 * Update only runs the texture reports; the two clear methods zero separate arrays, independently
 * of it.
 */
#include "render/Renderer.h"

ERenderer::ERenderer() = default;
ERenderer::~ERenderer() = default;

void ERenderer::Update()
{
    UpdateTextureReports();
}

void ERenderer::ClearDrawStatistics()
{
    for (uint32_t& s : m_DrawStatistics)
        s = 0;
}

void ERenderer::ClearCounters()
{
    m_Counters[0] = 0;
    m_Counters[1] = 0;
}
