// The terrain's seven layer textures: named by the world's terrain script
// "scripts\terrain\<name>.txt" (one line a layer: texture name and detail
// density), loaded with their normal maps.
#include "render/textures/TextureTable.h"

#include "core/base/CNumber.h"
#include "core/base/ScriptLine.h"
#include "platform/os/Os.h"

#include <cstdio>

void ETextureTable::SetTerrainName(const char* name)
{
    std::snprintf(m_TerrainName, sizeof(m_TerrainName), "%s", name ? name : "");
}

void ETextureTable::LoadTerrainLayers()
{
    if (!m_TerrainName[0])
        return;
    char path[TERRAIN_NAME_CHARS + 32];
    std::snprintf(path, sizeof(path), "scripts\\terrain\\%s.txt", m_TerrainName);
    CScriptFile f;
    if (!f.Open(path))
        return;
    for (int i = 0; i < TERRAIN_LAYERS; ++i) {
        // Lines past the end of the file read empty: no texture, density 0.
        char line[SCRIPT_LINE_CHARS + 1];
        f.ReadLine(line, SCRIPT_LINE_CHARS);
        std::snprintf(m_TerrainLayers.names[i], TEXTURE_NAME_CHARS, "%s", GetToken(line, 0));
        m_TerrainLayers.detailDensity[i] = static_cast<float>(CStrToDouble(GetToken(line, 1)));
    }
    CreateTerrainLayerTextures();
}

void ETextureTable::CreateTerrainLayerTextures()
{
    for (int i = 0; i < TERRAIN_LAYERS; ++i) {
        strTexture* layer = nullptr;
        if (m_TerrainLayers.names[i][0]) {
            layer = LoadTexture(m_TerrainLayers.names[i], false, true);
            if (layer)
                RebuildTextureParams(layer);
        }
        m_TerrainLayers.pLayers[i] = layer;
    }
}
