#include "render/meshes/MeshSockets.h"

#include "core/base/CNumber.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/objects/Object.h"
#include "platform/os/Os.h"

#include <cstdio>
#include <cstring>
#include <string>

uint32_t MeshSocketsMgr::m_dwFiles = 0;
MeshSocketFile MeshSocketsMgr::m_Files[MAX_FILES_WITH_SOCKETS];

namespace {

constexpr char SOCKET_FOLDER[] = "scripts\\mesh_sockets\\";

// Start of word n of the line (its end when the line has fewer words).
const char* WordStart(const char* line, int n)
{
    while (*line == ' ')
        ++line;
    for (int i = 0; i < n && *line; ++i) {
        while (*line && *line != ' ')
            ++line;
        while (*line == ' ')
            ++line;
    }
    return line;
}

float ReadNumber(const char* line, int n)
{
    return static_cast<float>(CStrToDouble(WordStart(line, n)));
}

// The table's files by mesh name, so that a lookup reads only the files of
// its mesh: an open-addressed table of the first file of each name (file
// number + 1, 0 for an empty slot), and for each file the next file of the
// same name (file number + 1, 0 after the last), in the table's order.
constexpr uint32_t MESH_NAME_SLOTS = 1024;   // a power of two, above MAX_FILES_WITH_SOCKETS
static_assert(MESH_NAME_SLOTS > MAX_FILES_WITH_SOCKETS && (MESH_NAME_SLOTS & (MESH_NAME_SLOTS - 1)) == 0);
uint16_t g_FirstFileOfName[MESH_NAME_SLOTS];
uint16_t g_NextFileOfName[MAX_FILES_WITH_SOCKETS];

// FNV-1a over the name with A-Z folded to a-z, as StrCmpNoCase compares.
uint32_t NameSlot(const char* name)
{
    uint32_t hash = 2166136261u;
    for (const char* c = name; *c; ++c) {
        unsigned char ch = static_cast<unsigned char>(*c);
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<unsigned char>(ch - 'A' + 'a');
        hash = (hash ^ ch) * 16777619u;
    }
    return hash & (MESH_NAME_SLOTS - 1);
}

// The slot of the name's first file, or the empty slot where it would go.
uint32_t FindNameSlot(const MeshSocketFile* files, const char* name)
{
    uint32_t slot = NameSlot(name);
    while (g_FirstFileOfName[slot] != 0 && StrCmpNoCase(files[g_FirstFileOfName[slot] - 1].szMeshName, name) != 0)
        slot = (slot + 1) & (MESH_NAME_SLOTS - 1);
    return slot;
}

void ForgetNames()
{
    std::memset(g_FirstFileOfName, 0, sizeof(g_FirstFileOfName));
    std::memset(g_NextFileOfName, 0, sizeof(g_NextFileOfName));
}

// File f, the newest of the table, joins the files of its name.
void AddName(const MeshSocketFile* files, uint32_t f)
{
    const uint32_t slot = FindNameSlot(files, files[f].szMeshName);
    g_NextFileOfName[f] = 0;
    if (g_FirstFileOfName[slot] == 0) {
        g_FirstFileOfName[slot] = static_cast<uint16_t>(f + 1);
        return;
    }
    uint32_t last = g_FirstFileOfName[slot] - 1u;
    while (g_NextFileOfName[last] != 0)
        last = g_NextFileOfName[last] - 1u;
    g_NextFileOfName[last] = static_cast<uint16_t>(f + 1);
}

} // namespace

uint32_t MeshSocketsMgr::LoadAll()
{
    const std::vector<plat::FolderEntry> entries = plat::ListFolder(SOCKET_FOLDER);
    if (entries.empty())
        return 0;
    m_dwFiles = 0;
    ForgetNames();
    for (const plat::FolderEntry& entry : entries) {
        if (m_dwFiles >= MAX_FILES_WITH_SOCKETS) {
            Console.Print("ERROR in  MeshSocketsMgr: MAX_FILES_WITH_SOCKETS exceeded!");
            break;
        }
        if (entry.isFolder)
            continue;
        const std::string path = SOCKET_FOLDER + entry.name;
        if (!ReadFile(path.c_str()))
            LogStr2("\nProblem with Mesh Socket file: ", path.c_str());
    }
    return m_dwFiles;
}

bool MeshSocketsMgr::ReadFile(const char* path)
{
    if (m_dwFiles >= MAX_FILES_WITH_SOCKETS) {
        Console.Print("ERROR in  MeshSocketsMgr: MAX_FILES_WITH_SOCKETS exceeded!");
        return false;
    }
    CScriptFile file;
    if (!path || !file.Open(path))
        return false;
    MeshSocketFile& entry = m_Files[m_dwFiles];
    entry.szMeshName[0] = 0;
    entry.dwSockets = 0;
    char meshName[MESH_SOCKET_FILE_NAME] = {};
    char line[MESH_SOCKET_LINE_CHARS + 1];
    for (;;) {
        file.ReadLine(line, MESH_SOCKET_LINE_CHARS);
        if (IsFirstWord(line, "mesh_filename")) {
            char name[MESH_SOCKET_FILE_NAME];
            if (GetWord(line, 1, name, sizeof(name)) < sizeof(name))
                std::memcpy(meshName, name, sizeof(name));
            else   // the field holds no more: such a name could never be found
                LogStr2("MeshSocketsMgr: mesh file name too long in ", path);
        } else if (IsFirstWord(line, "socket")) {
            MeshSocket& socket = entry.Sockets[entry.dwSockets];
            if (GetWord(line, 1, socket.szName, sizeof(socket.szName)) < sizeof(socket.szName)) {
                socket.x = ReadNumber(line, 2);
                socket.y = ReadNumber(line, 3);
                socket.z = ReadNumber(line, 4);
                ++entry.dwSockets;
            } else {
                LogStr2("MeshSocketsMgr: socket name too long in ", path);
            }
        }
        // Kept as the game reads it: a full entry ends the file even when
        // the last socket was its last line.
        if (entry.dwSockets >= MAX_SOCKETS_IN_ONE_FILE) {
            Console.Print("ERROR in  MeshSocketsMgr: MAX_SOCKETS_IN_ONE_FILE exceeded!");
            break;
        }
        if (file.AtEnd())
            break;
    }
    std::memcpy(entry.szMeshName, meshName, sizeof(meshName));
    AddName(m_Files, m_dwFiles);
    ++m_dwFiles;
    return true;
}

const MeshSocket* MeshSocketsMgr::FindSocket(HOBJECT object, const char* socketName)
{
    if (!object || !socketName || object->ObjectType != OBJECT_MESH)
        return nullptr;
    // The files of the object's mesh in the table's order: the earliest that
    // has the socket wins.
    for (uint32_t next = g_FirstFileOfName[FindNameSlot(m_Files, object->szFileName)]; next != 0;
         next = g_NextFileOfName[next - 1]) {
        const MeshSocketFile& file = m_Files[next - 1];
        for (uint32_t s = 0; s < file.dwSockets; ++s)
            if (StrCmpNoCase(file.Sockets[s].szName, socketName) == 0)
                return &file.Sockets[s];
    }
    return nullptr;
}

bool MeshSocketsMgr::GetSocketPosition(HOBJECT object, const char* socketName, vm::Float3* position)
{
    const MeshSocket* socket = position ? FindSocket(object, socketName) : nullptr;
    if (!socket)
        return false;
    const vm::Float3 local{socket->x, socket->z, socket->y};
    ObjectLocalToWorld(&local, position, object);
    return true;
}

bool MeshSocketsMgr::GetSocketOffset(HOBJECT object, const char* socketName, vm::Float3* offset)
{
    const MeshSocket* socket = offset ? FindSocket(object, socketName) : nullptr;
    if (!socket)
        return false;
    *offset = vm::Float3{socket->x, socket->z, socket->y};
    return true;
}

bool MeshSocketsMgr::IsFirstWord(const char* line, const char* keyword)
{
    return IsKeyword(line, keyword);
}

size_t MeshSocketsMgr::GetWord(const char* line, int n, char* word, size_t wordSize)
{
    const char* start = line ? WordStart(line, n) : "";
    size_t length = 0;
    while (start[length] && start[length] != ' ')
        ++length;
    if (word && wordSize > 0) {
        const size_t copied = length < wordSize ? length : wordSize - 1;
        std::memcpy(word, start, copied);
        word[copied] = 0;
    }
    return length;
}
