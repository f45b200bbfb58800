// The world file reader: the file is read whole into memory and cut into
// lines; each line's keyword is tested against the keyword groups in a fixed
// order. This unit holds the reading, the words of a line, the object lines
// and the general object keywords; the section tables and the world-wide
// keywords have units of their own.
#include "world/WorldMgr.h"

#include "core/actions/BezierMovers.h"
#include "core/base/CNumber.h"
#include "core/base/FileUtil.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "platform/os/Os.h"
#include "world/WorldReadState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int MESH_FILE_LIMIT = 256;
// Larger world files are refused without being read.
constexpr uint64_t MAX_WORLD_FILE_BYTES = uint64_t{1} << 28;

// Cuts the next line out of the contents from *pos into `line` (which holds
// WORLD_LINE_CHARS + 1). Lines end at LF (a CR before it is dropped), at a
// lone CR (the character after it is kept), at the end of the contents, or
// after WORLD_LINE_CHARS characters, in which case the rest is the next line.
// Tabs become blanks. Files with CR LF and with LF line ends read the same.
void CutLine(const char* data, size_t size, size_t* pos, char* line)
{
    size_t n = 0;
    size_t i = *pos;
    while (i < size && n < static_cast<size_t>(WORLD_LINE_CHARS)) {
        const char c = data[i++];
        if (c == '\n')
            break;
        if (c == '\r') {
            if (i < size && data[i] == '\n')
                ++i;
            break;
        }
        line[n++] = c == '\t' ? ' ' : c;
    }
    line[n] = 0;
    *pos = i;
}

// Copies `length` characters into the value buffer (the source may lie in it).
const char* StoreValue(char* buffer, const char* from, size_t length)
{
    length = std::min(length, static_cast<size_t>(WORLD_VALUE_BUFFER - 1));
    std::memmove(buffer, from, length);
    buffer[length] = 0;
    return buffer;
}

// The world's bezier file: the text after the path's last '.' becomes "bzr"
// (a path without a '.' gives the bare name "bzr").
std::string BezierFileName(const char* path)
{
    const char* dot = std::strrchr(path, '.');
    if (!dot)
        return "bzr";
    return std::string(path, static_cast<size_t>(dot - path + 1)) + "bzr";
}

void ReadBezierFile(const char* worldPath)
{
    const std::string name = BezierFileName(worldPath);
    FILE* file = plat::OpenFile(name.c_str(), "rt");
    if (!file)
        return;
    TraceEngineStep("LoadBezierNodes");
    LoadBezierNodes(file, name.c_str());
}

// ---- Object lines -------------------------------------------------------------

void EndSection(strWorldReadState& state) { state.bSectionOpen = false; }

void StartObjectLine(strWorldReadState& state, uint8_t type)
{
    EndSection(state);
    ResetObjectParams(&state.Params);
    state.Params.ObjectType = type;
}

void MakeObject(strWorldReadState& state)
{
    state.hCurrent = Engine.AddObject(&state.Params);
    if (!state.hCurrent)
        return;   // AddObject has logged why; the section's lines are ignored
    state.hCurrent->bWorldFile = 1;
    state.bSectionOpen = true;
}

// "mesh" and "skinmesh": no object (the current one stays) for a file name
// of fewer than 2 characters or, for meshes, a terrain prefab.
void ReadModelLine(EWorldMgr& mgr, strWorldReadState& state, const char* line, uint8_t type)
{
    StartObjectLine(state, type);
    if (type == OBJECT_MESH && ContainsNoCase(GetToken(line, 1), "prefabs\\terrain"))
        return;
    const char* file = mgr.GetWord(line, 1);
    if (std::strlen(file) < 2)
        return;
    safe_string_copy(file, type == OBJECT_MESH ? "mesh file name" : "skin mesh file name", MESH_FILE_LIMIT,
                     state.Params.szFileName);
    MakeObject(state);
}

void ReadObjectLines(EWorldMgr& mgr, strWorldReadState& state, const char* line)
{
    if (IsWorldKeyword(mgr, "editor_undo_pesel")) {
        // Written by the world editor; the game does not use it.
    }
    if (IsWorldKeyword(mgr, "world_general_properties"))
        EndSection(state);
    if (IsWorldKeyword(mgr, "mesh"))
        ReadModelLine(mgr, state, line, OBJECT_MESH);
    if (IsWorldKeyword(mgr, "skinmesh"))
        ReadModelLine(mgr, state, line, OBJECT_SKINMESH);
    if (IsWorldKeyword(mgr, "projector")) {
        StartObjectLine(state, OBJECT_PROJECTOR);
        MakeObject(state);
    }
    if (IsWorldKeyword(mgr, "light")) {
        StartObjectLine(state, OBJECT_LIGHT);
        MakeObject(state);
    }
    HOBJECT object = state.hCurrent;
    if (!object)
        return;
    if (IsWorldKeyword(mgr, "pesel")) {
        object->Pesel.dwTime = static_cast<uint32_t>(WorldWordInt(mgr, line, 1));
        object->Pesel.dwRand = static_cast<uint32_t>(WorldWordInt(mgr, line, 2));
        object->Pesel.dwSlot = static_cast<uint32_t>(WorldWordInt(mgr, line, 3));
    }
    if (IsWorldKeyword(mgr, "container_pesel")) {
        for (int i = 0; i < 3; ++i)
            object->ContainerPesel[i] = WorldWordInt(mgr, line, i + 1);
    }
}

// ---- General object keywords (the current object, section open or not) --------

void ReadObjectSectorKeywords(EWorldMgr& mgr, HOBJECT object, const char* line)
{
    if (!object)
        return;
    if (IsWorldKeyword(mgr, "sector_idx"))
        object->bSector = static_cast<uint8_t>(WorldRestInt(mgr, line));
    if (IsWorldKeyword(mgr, "ignore_calculating_player_visibility") && object->ObjectType == OBJECT_LIGHT)
        object->bIgnorePlayerVisibility = WorldRestInt(mgr, line) != 0 ? 1 : 0;
    if (IsWorldKeyword(mgr, "light_linear_scatter") &&
        IsLightOrProjector(object))
        object->bLinearScatter = WorldRestInt(mgr, line) != 0 ? 1 : 0;
}

void ReadObjectLinkKeywords(EWorldMgr& mgr, HOBJECT object, const char* line)
{
    if (!object)
        return;
    if (IsWorldKeyword(mgr, "disappear_range"))
        object->iLightRange = WorldWordInt(mgr, line, 1);
    if (IsWorldKeyword(mgr, "link_by_socket"))
        ReadWorldTie(mgr, object, line, TIE_NAME_LIMIT, "szObjectName", "szSocketName");
    if (IsWorldKeyword(mgr, "blinking1")) {
        strBlinking blinking;
        blinking.bOn = WorldWordInt(mgr, line, 1) != 0 ? 1 : 0;
        for (int i = 0; i < 6; ++i)
            blinking.fValues[i] = WorldWordFloat(mgr, line, i + 2);
        SetObjectBlinking(&blinking, object);
    }
}

// One line, through every keyword group in order.
void ProcessLine(EWorldMgr& mgr, strWorldReadState& state, const char* line)
{
    ReadObjectLines(mgr, state, line);
    ReadWorldLookKeywords(mgr, state, line);
    ReadObjectSectorKeywords(mgr, state.hCurrent, line);
    ReadWorldSkyKeywords(mgr, state, line);
    ReadObjectLinkKeywords(mgr, state.hCurrent, line);
    mgr.ReadSetFx(line, state.hCurrent);
    mgr.ReadBezierMoving(line, state.hCurrent);
    if (state.bSectionOpen)
        ReadSectionKeywords(mgr, state, line);
    ReadWorldTerrainKeyword(mgr, line);
}

} // namespace

// ---- Values of a line ------------------------------------------------------------

const char* EWorldMgr::GetWord(const char* line, int n)
{
    if (!line || n < 0)
        return StoreValue(m_Value, "", 0);
    const char* p = line;
    for (int i = 0;; ++i) {
        while (*p == ' ')
            ++p;
        if (!*p)
            return StoreValue(m_Value, "", 0);
        const char* start = p;
        while (*p && *p != ' ')
            ++p;
        if (i == n)
            return StoreValue(m_Value, start, static_cast<size_t>(p - start));
    }
}

const char* EWorldMgr::GetValue(const char* line)
{
    if (!line)
        return StoreValue(m_Value, "", 0);
    const char* p = line;
    while (*p == ' ')
        ++p;
    while (*p && *p != ' ')
        ++p;
    while (*p == ' ')
        ++p;
    size_t length = std::strlen(p);
    while (length > 0 && p[length - 1] == ' ')
        --length;
    return StoreValue(m_Value, p, length);
}

int32_t WorldWordInt(EWorldMgr& mgr, const char* line, int n)
{
    return static_cast<int32_t>(CStrToLong(mgr.GetWord(line, n)));
}

float WorldWordFloat(EWorldMgr& mgr, const char* line, int n)
{
    return static_cast<float>(CStrToDouble(mgr.GetWord(line, n)));
}

int32_t WorldRestInt(EWorldMgr& mgr, const char* line)
{
    return static_cast<int32_t>(CStrToLong(mgr.GetValue(line)));
}

float WorldRestFloat(EWorldMgr& mgr, const char* line)
{
    return static_cast<float>(CStrToDouble(mgr.GetValue(line)));
}

void safe_string_copy(const char* source, const char* label, int limit, char* destination)
{
    if (!destination || limit <= 0)
        return;
    if (!source)
        source = "";
    if (std::strlen(source) < static_cast<size_t>(limit)) {
        std::memmove(destination, source, std::strlen(source) + 1);
        return;
    }
    static const char* const kTooLong = "ERROR: safe_string_copy() Source String Too Long!";
    const char* name = label ? label : "";
    AppendLineToFile(nullptr, kTooLong);
    AppendLineToFile(nullptr, name);
    Console.Print(kTooLong);
    Console.Print(name);
    destination[0] = 0;
}

// ---- Reading the file --------------------------------------------------------------

bool EWorldMgr::LoadWorld(const char* path)
{
    if (!path)
        return false;
    // A file that cannot be read, or an empty one, is no world.
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(path, MAX_WORLD_FILE_BYTES, &bytes) != EFileRead::Ok || bytes.empty())
        return false;
    const char* data = reinterpret_cast<const char*>(bytes.data());
    const size_t size = bytes.size();

    strWorldReadState state;
    char line[WORLD_LINE_CHARS + 2];
    size_t pos = 0;
    while (pos < size) {
        // A quit asked meanwhile (SIGTERM, SIGINT) ends the reading between
        // lines, so between objects: the world is not read whole.
        if (plat::QuitSignalled())
            return false;
        CutLine(data, size, &pos, line);
        if (std::strchr(line, '>'))
            TextMgr.ExpandKeys(line, WORLD_LINE_CHARS + 1);
        std::strcpy(m_Keyword, GetWord(line, 0));
        ProcessLine(*this, state, line);
    }
    std::vector<uint8_t>().swap(bytes);

    ReadBezierFile(path);
    return true;
}
