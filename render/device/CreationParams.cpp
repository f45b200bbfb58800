/*
 * Reads physics values for mesh objects from a script and finds them by file name. Loading appends
 * an entry for each wildcart line while the table has room, and later physics lines fill the open
 * entry. Lookup scans in load order and returns a pointer into the manager's own table.
 */
#include "render/device/CreationParams.h"

#include "core/base/CNumber.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "platform/os/Os.h"
#include "render/meshes/MeshMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void EMeshMgr::LoadCreationParams()
{
    CScriptFile file;
    if (!file.Open("scripts\\creation_params.txt"))
        return;
    // Stays null until an entry opens, so earlier physics lines are skipped.
    strCreationParams* open = nullptr;
    char line[SCRIPT_LINE_CHARS + 1];
    do {
        file.ReadLine(line, SCRIPT_LINE_CHARS);
        // In a do-while, continue goes to the AtEnd test, so a comment on the last line still ends
        // the loop.
        if (line[0] == '/' && line[1] == '/')
            continue;
        if (IsKeyword(line, "wildcart")) {
            // The table is full: the entry is refused, and so are its
            // physics lines (they would overwrite the last entry).
            open = nullptr;
            if (m_dwCreationParams >= static_cast<uint32_t>(MAX_CREATION_PARAMS)) {
                LogStr2("ERROR in EMeshMgr: MAX_CREATION_PARAMS exceeded! ", GetToken(line, 1));
                continue;
            }
            open = &CreationParamsTable[m_dwCreationParams++];
            std::snprintf(open->szFragment, sizeof(open->szFragment), "%s", GetToken(line, 1));
        } else if (open && IsKeyword(line, "physics")) {
            // Clamped before narrowing: where long has 64 bits, 3000000000 is stored as
            // 2147483647.
            open->iPhysicsKind = static_cast<int32_t>(std::clamp<long>(CStrToLong(GetToken(line, 1)), INT32_MIN, INT32_MAX));
            open->fPhysicsValue = static_cast<float>(CStrToDouble(GetToken(line, 2)));
            std::snprintf(open->szPhysicsText, sizeof(open->szPhysicsText), "%s", GetToken(line, 3));
        }
    } while (!file.AtEnd());
}

const strCreationParams* EMeshMgr::FindCreationParams(const char* objectFileName) const
{
    if (!objectFileName || !objectFileName[0])
        return nullptr;
    char name[MESH_NAME];
    std::snprintf(name, sizeof(name), "%s", objectFileName);
    ToLowerString(name);
    for (uint32_t i = 0; i < m_dwCreationParams; ++i) {
        char fragment[CREATION_PARAMS_TEXT];
        std::snprintf(fragment, sizeof(fragment), "%s", CreationParamsTable[i].szFragment);
        ToLowerString(fragment);
        // The first match wins, so "oldtree" must be listed before "tree" to be reached for
        // "OldTree01".
        if (std::strstr(name, fragment))
            return &CreationParamsTable[i];
    }
    return nullptr;
}
