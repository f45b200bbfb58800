// The sockets of a skinned model: named points on its bones, read from the
// "sockets.txt" beside the model file.
#include "render/skin/SkinModel.h"

#include "core/base/CNumber.h"
#include "core/base/ScriptLine.h"
#include "core/console/Console.h"
#include "platform/os/Os.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int SOCKET_LINE_CHARS = 512;
constexpr char SOCKET_FILE[] = "\\sockets.txt";

float Number(const char* line, int word)
{
    return static_cast<float>(CStrToDouble(GetToken(line, word)));
}

// Reads one socket line into the next socket; false when reading must stop.
bool ReadSocket(strSkinMesh* model, const char* line)
{
    char name[SCRIPT_TOKEN_BUFFER];
    char boneName[SCRIPT_TOKEN_BUFFER];
    std::snprintf(name, sizeof(name), "%s", GetToken(line, 0));
    if (!name[0])
        return true;   // an empty line
    std::snprintf(boneName, sizeof(boneName), "%s", GetToken(line, 1));
    strBone* bone = FindBone(model, boneName);
    if (!bone) {
        LogStr4("LoadSockets: Cannot find bone ", boneName, " for ", model->szName);
        return true;
    }
    if (model->dwNumSockets >= MAX_SKINMESH_SOCKETS) {
        LogStr2("MAX_SKINMESH_SOCKETS EXCEEDED for ", model->szName);
        return false;
    }
    strSkinSocket& socket = model->Sockets[model->dwNumSockets++];
    CopySkinName(socket.szName, sizeof(socket.szName), name, "Socket");
    CopySkinName(socket.szBone, sizeof(socket.szBone), boneName, "Bone");
    socket.pBone = bone;
    socket.vOffset = vm::Float3{Number(line, 2), Number(line, 3), Number(line, 4)};
    socket.vRotation = vm::Float3{Number(line, 5), Number(line, 6), Number(line, 7)};
    return true;
}

} // namespace

void LoadSockets(strSkinMesh* model)
{
    if (!model)
        return;
    // The socket file lies in the model's folder; a name without a folder has none.
    const char* slash = std::strrchr(model->szName, '\\');
    if (!slash)
        return;
    char path[SKIN_NAME + sizeof(SOCKET_FILE)];
    std::snprintf(path, sizeof(path), "%.*s%s", static_cast<int>(slash - model->szName), model->szName, SOCKET_FILE);
    CScriptFile file;
    if (!file.Open(path)) {
        LogStr2("Cannot open socket file ", path);
        return;
    }
    char line[SOCKET_LINE_CHARS + 1];
    for (;;) {
        file.ReadLine(line, SOCKET_LINE_CHARS);
        if (!ReadSocket(model, line))
            break;
        if (file.AtEnd())
            break;
    }
}
