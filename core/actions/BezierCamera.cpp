// The console's bezier camera: marker objects travelling the named paths
// (the camera's path and, when given, its target's path). The mouse's state
// is kept while it runs and put back when it ends.
#include "core/actions/BezierMovers.h"

#include "core/base/ScriptLine.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectOps.h"

#include <cstdio>
#include <cstring>

// The single console camera. It holds both marker handles, the two path names, the saved mouse
// state and the active byte that the command tests.
strBezierCamera g_BezierCamera;

namespace {

constexpr const char* MARKER_FILE = "prefabs\\special\\marker.x";
constexpr uint32_t MARKER_FLAGS = 128;

// A marker on the path, moving round it for as long as the camera runs.
HOBJECT AddMarker(const char* name, const char* path)
{
    HOBJECT marker = Engine.AddObjectFromFile(OBJECT_MESH, MARKER_FILE, MARKER_FLAGS, 0, nullptr, nullptr, nullptr);
    if (!marker)
        return nullptr;
    // The marker gets its name and path record before it is started, since the mover looks up the
    // start node by the name in that record.
    std::snprintf(marker->szName, sizeof(marker->szName), "%s", name);
    strBezierMovingParameter parameter;
    InitBezierMovingParameter(&parameter);
    parameter.bEnabled = 1;
    std::snprintf(parameter.szStartNode, sizeof(parameter.szStartNode), "%s", path);
    SetObjectBezierParameter(&parameter, marker);
    StartObjectBezier(marker);
    return marker;
}

void RemoveMarker(HOBJECT* marker)
{
    // A marker that is no longer active has already been deleted, so only its handle is dropped.
    if (*marker && (*marker)->bActive) {
        if ((*marker)->pBezierState)
            (*marker)->pBezierState->bMoving = 0;
        Engine.DeleteObject(*marker);
    }
    *marker = nullptr;
}

} // namespace

void BezierCameraCommand(const char* arguments)
{
    strBezierCamera& camera = g_BezierCamera;
    // A running camera is ended first, even when a new one follows. Otherwise BezierCameraOn would
    // save the mouse state of the running camera over the one to be put back.
    if (camera.bActive)
        BezierCameraOff(&camera);
    if (!arguments || !arguments[0])
        return;
    char path[BEZIER_CAMERA_PATH];
    // The first word is the camera's path and the rest of the line the target's, so a line with
    // one word runs without a target.
    std::snprintf(path, sizeof(path), "%s", GetToken(arguments, 0));
    BezierCameraOn(&camera, path, GetLineRest(arguments));
    camera.bActive = 1;
}

void BezierCameraOn(strBezierCamera* camera, const char* path, const char* target)
{
    if (!camera || !path || !path[0])
        return;
    std::snprintf(camera->szPath, sizeof(camera->szPath), "%s", path);
    std::snprintf(camera->szTarget, sizeof(camera->szTarget), "%s", target ? target : "");
    camera->SavedMouse = Mouse.m_State;
    camera->hCamera = AddMarker("Bezier camera", camera->szPath);
    if (!camera->hCamera) {
        Console.Print("Camera mesh not created!");
        return;
    }
    if (camera->szTarget[0]) {
        // A target marker that cannot be made is only reported; the camera keeps its own marker
        // and goes on.
        camera->hTarget = AddMarker("Bezier target", camera->szTarget);
        if (!camera->hTarget)
            Console.Print("Target mesh not created!");
    }
}

void BezierCameraOff(strBezierCamera* camera)
{
    if (!camera)
        return;
    RemoveMarker(&camera->hCamera);
    RemoveMarker(&camera->hTarget);
    // The saved state is put back without a test, so call this only after BezierCameraOn has saved
    // one.
    Mouse.m_State = camera->SavedMouse;
    camera->bActive = 0;
}

bool IsBezierCameraOn()
{
    return g_BezierCamera.bActive != 0;
}

void ClearBezierEnterValues()
{
    // Only the handles are dropped and nothing is deleted. A later BezierCameraOff then finds no
    // markers to remove and still puts the mouse back.
    g_BezierCamera.hCamera = nullptr;
    g_BezierCamera.hTarget = nullptr;
}
