// Named socket points of static meshes: where a plough touches the ground,
// where a bale or a trailer is attached. They come from the text files of
// the folder "scripts\mesh_sockets\", each naming one mesh file:
//
//   mesh_filename <mesh file>   the mesh these sockets belong to (last wins)
//   socket <name> <x> <y> <z>   one socket, in the modelling convention
//
// Lines may be 5000 characters long. The modelling convention swaps the
// second and third axes: a socket written x y z lies at (x, z, y) in the
// mesh's space. The table is filled once at engine start and never changes.
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstddef>
#include <cstdint>

namespace vm { struct Float3; }

constexpr uint32_t MAX_FILES_WITH_SOCKETS = 640;
constexpr uint32_t MAX_SOCKETS_IN_ONE_FILE = 60;
constexpr int MESH_SOCKET_NAME = 44;
constexpr int MESH_SOCKET_FILE_NAME = 256;
constexpr int MESH_SOCKET_LINE_CHARS = 5000;

struct MeshSocket {
    char szName[MESH_SOCKET_NAME];
    float x, y, z;   // as written in the file
};

struct MeshSocketFile {
    char szMeshName[MESH_SOCKET_FILE_NAME];
    uint32_t dwSockets;
    MeshSocket Sockets[MAX_SOCKETS_IN_ONE_FILE];
};

class MeshSocketsMgr {
public:
    // Engine start: reads every file of "scripts\mesh_sockets\" in listing
    // order into the table; returns the number of files read. A missing or
    // empty folder returns 0 and leaves the table as it was.
    static uint32_t LoadAll();
    // Reads one socket file into the next free table entry; false when it
    // cannot be opened or the table is full.
    static bool ReadFile(const char* path);

    // The socket's point through the world matrix of a mesh object. False
    // for null arguments, objects that are not meshes, or no such socket
    // (mesh and socket names compare ignoring the case of A-Z; the earliest
    // file of the mesh that has the socket wins).
    static bool GetSocketPosition(HOBJECT object, const char* socketName, vm::Float3* position);
    // The same search; the point in the mesh's own space.
    static bool GetSocketOffset(HOBJECT object, const char* socketName, vm::Float3* offset);

    // The line's first word equals the keyword ignoring the case of A-Z.
    static bool IsFirstWord(const char* line, const char* keyword);
    // Copies word n (0 is the keyword; words are separated by runs of
    // blanks) into `word` (wordSize bytes, cut to fit); a missing word is
    // empty. Returns the word's full length in the line.
    static size_t GetWord(const char* line, int n, char* word, size_t wordSize);

private:
    static const MeshSocket* FindSocket(HOBJECT object, const char* socketName);

    static uint32_t m_dwFiles;
    static MeshSocketFile m_Files[MAX_FILES_WITH_SOCKETS];
};
