// The state of one world-file read and the keyword groups the reader runs
// for every line (WorldMgr.cpp, WorldSections.cpp, WorldKeywords.cpp).
// Internal to the world reader.
#pragma once

#include "core/Object.h"
#include "core/Orientation.h"
#include "world/WorldMgr.h"

#include <cstdint>
#include <cstring>

// Locals of one EWorldMgr::LoadWorld run, reset at its start.
struct strWorldReadState {
    strObjectParams Params;        // of the last object line; its type picks the section table
    HOBJECT hCurrent = nullptr;    // the last object made (null after a failed creation)
    bool bSectionOpen = false;     // from a successful creation until the section ends
    strOrientation Scratch;        // direction keywords
    // The angles of the last direction keywords (degrees).
    float fSkyLightPitch = 0.0f;
    float fSkyLightRotation = 0.0f;
    float fLensFlarePitch = 0.0f;
    float fLensFlareRotation = 0.0f;
};

// The line's keyword equals the text exactly, letter case included.
inline bool IsWorldKeyword(const EWorldMgr& mgr, const char* keyword)
{
    return std::strcmp(mgr.m_Keyword, keyword) == 0;
}

// Numbers of the line by the C library's rules (a missing value reads 0).
int32_t WorldWordInt(EWorldMgr& mgr, const char* line, int n);
float WorldWordFloat(EWorldMgr& mgr, const char* line, int n);
int32_t WorldRestInt(EWorldMgr& mgr, const char* line);
float WorldRestFloat(EWorldMgr& mgr, const char* line);

// World-wide keywords, in the reader's order: "fog0" to "global_ambient_light",
// then "background_color" to "Dasaturation", and "WorldTerrain" last of all.
void ReadWorldLookKeywords(EWorldMgr& mgr, strWorldReadState& state, const char* line);
void ReadWorldSkyKeywords(EWorldMgr& mgr, strWorldReadState& state, const char* line);
void ReadWorldTerrainKeyword(EWorldMgr& mgr, const char* line);

// The table of the open section's object kind.
void ReadSectionKeywords(EWorldMgr& mgr, strWorldReadState& state, const char* line);
