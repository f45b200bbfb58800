// The state of one world-file read and the keyword groups the reader runs
// for every line (WorldMgr.cpp, WorldSections.cpp, WorldKeywords.cpp).
// Internal to the world reader.
#pragma once

#include "core/objects/Object.h"
#include "world/WorldMgr.h"

#include <cstdint>
#include <cstring>

// The file's angles are degrees.
constexpr float DEGREES_TO_RADIANS = 3.1415927f * 0.0055555557f;
// Object and socket names of the "link_by_socket" keywords (the light's own
// keyword has a smaller limit).
constexpr int TIE_NAME_LIMIT = 1000;

// Locals of one EWorldMgr::LoadWorld run, reset at its start.
struct strWorldReadState {
    strObjectParams Params;        // of the last object line; its type picks the section table
    HOBJECT hCurrent = nullptr;    // the last object made (null after a failed creation)
    bool bSectionOpen = false;     // from a successful creation until the section ends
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

// A tie line: w1 flag, w2 object name and w3 socket name, each copied within
// `limit` (at most TIE_NAME_LIMIT) under its label, handed to
// EEngine::TieObject for the object.
void ReadWorldTie(EWorldMgr& mgr, HOBJECT object, const char* line, int limit, const char* targetLabel,
                  const char* socketLabel);

// World-wide keywords, in the reader's order: "fog0" to "global_ambient_light",
// then "background_color" to "Dasaturation", and "WorldTerrain" last of all.
void ReadWorldLookKeywords(EWorldMgr& mgr, strWorldReadState& state, const char* line);
void ReadWorldSkyKeywords(EWorldMgr& mgr, strWorldReadState& state, const char* line);
void ReadWorldTerrainKeyword(EWorldMgr& mgr, const char* line);

// The mesh section's own light-control keywords ("mesh_light_control_params",
// "mesh_light_control2_light", "mesh_light_control_light0" to "...6").
void ReadMeshLightControl(EWorldMgr& mgr, HOBJECT object, const char* line);

// The table of the open section's object kind.
void ReadSectionKeywords(EWorldMgr& mgr, strWorldReadState& state, const char* line);
