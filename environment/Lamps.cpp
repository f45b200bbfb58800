/*
 * Gives world objects lights, projectors and effects at night while they are near the camera,
 * matching each object's file name against definitions read from a script. The regular update
 * either takes all lamps down by day or, once the camera has moved far enough, rescans the meshes,
 * adding lamps in range and freeing those out of it. An object and its lamp slot point at each
 * other, and a slot without an owner is free, so both links must be set and cleared together. A
 * lit lamp keeps no pointer to its definition, so reloading the script leaves it as it is.
 */
#include "environment/Lamps.h"

#include "core/base/FileDamage.h"
#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/base/TextCopy.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "render/frame/Camera.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

strLampDef g_LampDefs[MAX_LAMP_DEFS];
uint32_t g_dwLampDefs = 0;
strLamp g_Lamps[MAX_LAMPS];
// Where the camera stood at the last night scan. The large z puts it far from the camera
// horizontally, so the first night update scans at once.
vm::Float3 g_vLampRefreshPosition{0.0f, 9999.0f, 9999.0f};

namespace {

// By day the refresh position moves far away, so that the first night frame
// refreshes at once.
constexpr vm::Float3 DAY_REFRESH_POSITION{0.0f, 0.0f, 99999.0f};
constexpr vm::Float3 WORLD_REFRESH_POSITION{0.0f, 9999.0f, 9999.0f};
// The projector points down (a quarter turn about the object's right axis);
// a "left" one turns on about the object's forward axis.
constexpr float PROJECTOR_DOWN_TURN = vm::PI * 0.5f;
// Minus 135 degrees, applied after the downward turn.
constexpr float PROJECTOR_LEFT_TURN = -vm::PI * 0.75f;

float TokenFloat(const char* line, int n) { return static_cast<float>(std::atof(GetToken(line, n))); }

// Lines depend on their order: "lamp" opens a definition, and each later line changes the one
// opened last.
void ReadLampLine(const char* line)
{
    if (IsKeyword(line, "lamp")) {
        // There is no room check here. The caller must stop before the table is full, as
        // LoadLampDefs does before each line.
        strLampDef& def = g_LampDefs[g_dwLampDefs++];
        CopyCut(def.szName, GetToken(line, 1));
        // FindLampDef compares exactly, so capitals in the script would otherwise never match a
        // lower-case file name.
        ToLowerString(def.szName);
        // A definition without a "light" line lights its projector white and
        // one without a "left" line points it down, whatever the slot's
        // definition in the previous world's script said.
        def.vColour = vm::Float3{255.0f, 255.0f, 255.0f};
        def.bLeft = 0;
        return;
    }
    // Part lines before the first "lamp" have no definition to go to and are ignored.
    if (g_dwLampDefs == 0)
        return;
    strLampDef& def = g_LampDefs[g_dwLampDefs - 1];
    if (IsKeyword(line, "light")) {
        CopyCut(def.szLightSocket, GetToken(line, 1));
        def.fLightRange = TokenFloat(line, 2);
        def.fLightIntensity = TokenFloat(line, 3);
        def.vColour = vm::Float3{TokenFloat(line, 4), TokenFloat(line, 5), TokenFloat(line, 6)};
        def.bLight = 1;
    } else if (IsKeyword(line, "projector")) {
        CopyCut(def.szProjectorSocket, GetToken(line, 1));
        def.fProjectorRange = TokenFloat(line, 2);
        def.fProjectorIntensity = TokenFloat(line, 3);
        def.fProjectorCone = TokenFloat(line, 4);
        CopyCut(def.szProjectorTexture, GetToken(line, 5));
        def.bProjector = 1;
    } else if (IsKeyword(line, "fx")) {
        // Effects past the limit are dropped without a message. The count also serves as the index
        // of the next free entry.
        if (def.dwFx >= MAX_LAMP_FX)
            return;
        CopyCut(def.szFxName[def.dwFx], GetToken(line, 1));
        CopyCut(def.szFxSocket[def.dwFx], GetToken(line, 2));
        ++def.dwFx;
    } else if (IsKeyword(line, "left")) {
        def.bLeft = 1;
    }
}

// The socket's point on the object; a missing socket is logged and the part
// stands at the object's own position.
vm::Float3 PartPosition(HOBJECT object, const char* socket, const char* message)
{
    vm::Float3 at = object->vPosition;
    if (!GetObjectSocket(object, socket, &at, nullptr)) {
        // The position is set again so that the result does not depend on what the failed lookup
        // left in it.
        at = object->vPosition;
        LogStr3(object->szFileName, message, socket);
    }
    return at;
}

vm::Float3 LampColour(const strLampDef& def)
{
    // The script gives colours from 0 to 255 and the objects take 0 to 1: 255, 128, 0 becomes 1,
    // about 0.5, 0.
    return vm::Float3{def.vColour.x / 255.0f, def.vColour.y / 255.0f, def.vColour.z / 255.0f};
}

void AddLampLight(strLamp& lamp, HOBJECT object, const strLampDef& def)
{
    strObjectParams params;
    params.ObjectType = OBJECT_LIGHT;
    params.iFlags = 1;
    params.fRadius = def.fLightRange;
    params.fLightIntensity = def.fLightIntensity;
    params.vPosition = PartPosition(object, def.szLightSocket, " FAILED to read light socket ");
    lamp.hLight = Engine.AddObject(&params);
    // A failed light leaves the handle null and the lamp in place. AddLamp goes on to the other
    // parts, and FreeLamp skips the null.
    if (!lamp.hLight) {
        LogLine("FAILED to create light for a lamp!");
        return;
    }
    const vm::Float3 colour = LampColour(def);
    SetObjectDiffuse(&colour, lamp.hLight);
}

void AddLampProjector(strLamp& lamp, HOBJECT object, const strLampDef& def)
{
    strObjectParams params;
    params.ObjectType = OBJECT_PROJECTOR;
    params.iFlags = 1;
    params.fRadius = def.fProjectorRange;
    params.fLightIntensity = def.fProjectorIntensity;
    // The script gives the cone in degrees: 90 becomes about 1.57.
    params.fCone = def.fProjectorCone * vm::PI / 180.0f;
    std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", def.szProjectorTexture);
    params.vPosition = PartPosition(object, def.szProjectorSocket, " FAILED to read projector socket ");
    // The object's axes before any turn: both turns are about them.
    const vm::Float3 right = object->Orientation.vRight;
    const vm::Float3 forward = object->Orientation.vForward;
    // The turns below work on this copy, so the object itself keeps its orientation.
    CopyOrientation(&params.Orientation, &object->Orientation);
    RotateOrientationAxis(&right, &params.Orientation, PROJECTOR_DOWN_TURN);
    if (def.bLeft)
        RotateOrientationAxis(&forward, &params.Orientation, PROJECTOR_LEFT_TURN);
    lamp.hProjector = Engine.AddObject(&params);
    if (!lamp.hProjector) {
        LogLine("FAILED to create projector for a lamp!");
        return;
    }
    const vm::Float3 colour = LampColour(def);
    SetObjectDiffuse(&colour, lamp.hProjector);
    if (lamp.hProjector->bLightOrProjector)
        std::snprintf(lamp.hProjector->szFileName, sizeof(lamp.hProjector->szFileName), "%s",
                      def.szProjectorTexture);
}

void AddLampEffects(strLamp& lamp, HOBJECT object, const strLampDef& def)
{
    const uint32_t count = def.dwFx < MAX_LAMP_FX ? def.dwFx : MAX_LAMP_FX;
    for (uint32_t k = 0; k < count; ++k) {
        const vm::Float3 at = PartPosition(object, def.szFxSocket[k], " FAILED to read FX socket ");
        strFXInstance* fx = FX.CreateEffect(def.szFxName[k], &at);
        // Null for an unknown effect, slot 0 for a refused spawn.
        if (!fx || fx == &FX.m_Instances[0]) {
            LogStr2("Failed to create FX for a lamp: ", def.szFxName[k]);
            // A failed effect leaves its own entry null, and the remaining effects are still
            // tried.
            continue;
        }
        lamp.pFx[k] = fx;
        // Effect instances live in a shared array, so the pointer alone cannot tell whether the
        // entry still holds this lamp's effect. FreeLamp checks pointer and number together before
        // it removes anything.
        lamp.dwFxNumber[k] = fx->m_dwNumber;
    }
}

// Deletes the lamp's parts, unlinks its owner and frees the slot.
void FreeLamp(strLamp& lamp)
{
    // The slot is cleared before the parts go, so that nothing reached from
    // the deletions finds the lamp half removed.
    const strLamp parts = lamp;
    lamp = strLamp{};
    // RemoveLamp has already cleared the owner's link, but RemoveAllLamps has not and relies on
    // this. The comparison leaves alone an owner that points to another slot.
    if (parts.hOwner && parts.hOwner->pLamp == &lamp)
        parts.hOwner->pLamp = nullptr;
    if (parts.hLight)
        Engine.DeleteObject(parts.hLight);
    if (parts.hProjector)
        Engine.DeleteObject(parts.hProjector);
    for (uint32_t k = 0; k < MAX_LAMP_FX; ++k)
        if (CFX::IsSameEffect(parts.pFx[k], parts.dwFxNumber[k]))
            FX.RemoveEffect(parts.pFx[k]);
}

} // namespace

void InitLampTables()
{
    // The tables are wiped without deleting any light, projector or effect, so this suits only a
    // start with no lamp lit. RemoveAllLamps is the way to take lit lamps down.
    std::memset(static_cast<void*>(g_LampDefs), 0, sizeof(g_LampDefs));
    g_dwLampDefs = 0;
    std::memset(static_cast<void*>(g_Lamps), 0, sizeof(g_Lamps));
    g_vLampRefreshPosition = WORLD_REFRESH_POSITION;
}

void UpdateLamps()
{
    const float hour = Env.m_fPora;
    // Night runs across midnight, hence the "or" between the bounds. An hour equal to either bound
    // counts as day. Repeated day calls cost little, since free slots are skipped.
    if (!(hour < LAMP_NIGHT_END || hour > LAMP_NIGHT_START)) {
        RemoveAllLamps();
        g_vLampRefreshPosition = DAY_REFRESH_POSITION;
        return;
    }
    // Lamps are rechecked only after this much camera movement, so one may appear or go late by up
    // to that distance.
    if (vm::HorizontalDistance(g_Camera.vPosition, g_vLampRefreshPosition) > LAMP_REFRESH_DISTANCE) {
        UpdateLampsNearCamera();
        g_vLampRefreshPosition = g_Camera.vPosition;
    }
}

void UpdateLampsNearCamera()
{
    const vm::Float3 camera = g_Camera.vPosition;
    for (int32_t i = FIRST_MESH; i < END_MESHES; ++i) {
        strObject* object = &Engine.m_hObjects[i];
        if (!object->bActive || object->bVegetation)
            continue;
        const float d = vm::HorizontalDistance(camera, object->vPosition);
        // An object exactly at the range keeps its present state. The distance is tested before
        // the name lookup, which compares strings.
        if (object->pLamp) {
            if (d > LAMP_RANGE)
                RemoveLamp(object);
        } else if (d < LAMP_RANGE) {
            if (const strLampDef* def = FindLampDef(object))
                AddLamp(object, def);
        }
    }
}

const strLampDef* FindLampDef(HOBJECT object)
{
    if (!object || !object->bActive || object->bVegetation || object->hTruck)
        return nullptr;
    // When two definitions share a name, the first one wins. The result points into the table and
    // is good only until the definitions are loaded again.
    for (uint32_t i = 0; i < g_dwLampDefs && i < MAX_LAMP_DEFS; ++i)
        if (std::strcmp(g_LampDefs[i].szName, object->szFileName) == 0)
            return &g_LampDefs[i];
    return nullptr;
}

void AddLamp(HOBJECT object, const strLampDef* def)
{
    if (!object || !def)
        return;
    if (object->pLamp) {
        LogLine("Warning: AddLamp h->pLamp already has a lamp entry!");
        return;
    }
    strLamp* lamp = nullptr;
    for (strLamp& slot : g_Lamps)
        if (!slot.hOwner) {
            lamp = &slot;
            break;
        }
    if (!lamp) {
        LogLine("MAX_LAMPS exceeded!");
        return;
    }
    *lamp = strLamp{};
    // Both links are set before any part is created, so the slot already counts as taken. They
    // stay even if every part fails, which keeps later scans from trying this object again while
    // it is in range.
    lamp->hOwner = object;
    object->pLamp = lamp;
    if (def->bLight)
        AddLampLight(*lamp, object, *def);
    if (def->bProjector)
        AddLampProjector(*lamp, object, *def);
    AddLampEffects(*lamp, object, *def);
}

void RemoveLamp(HOBJECT object)
{
    if (!object || !object->pLamp)
        return;
    strLamp* lamp = object->pLamp;
    object->pLamp = nullptr;
    // A pointer from outside the table is only unlinked; nothing is freed for it.
    if (lamp >= g_Lamps && lamp < g_Lamps + MAX_LAMPS)
        FreeLamp(*lamp);
}

void ClearLampDefs()
{
    g_dwLampDefs = 0;
    // Only the name, the part flags and the effect count are reset. Old sockets and numbers stay
    // behind cleared flags, and ReadLampLine resets the colour and the "left" flag when it reuses
    // the entry.
    for (strLampDef& def : g_LampDefs) {
        def.szName[0] = 0;
        def.bLight = 0;
        def.bProjector = 0;
        def.dwFx = 0;
    }
}

void RemoveAllLamps()
{
    for (strLamp& lamp : g_Lamps)
        if (lamp.hOwner)
            FreeLamp(lamp);
}

void LoadLampDefs()
{
    // Clearing comes first, so a script that cannot be opened leaves no definitions rather than
    // those of the previous world.
    ClearLampDefs();
    CScriptFile file;
    if (file.Open(LAMPS_SCRIPT)) {
        char line[SCRIPT_LINE_CHARS + 1];
        while (file.ReadNextLine(line, SCRIPT_LINE_CHARS)) {
            if (g_dwLampDefs >= MAX_LAMP_DEFS) {
                LogLine("MAX_LAMP_DEFS EXCEEDED!");
                LogFileFault(LAMPS_SCRIPT, "lines past the lamp table's end left out");
                break;
            }
            ReadLampLine(line);
        }
    }
    LogUnsigned("LampDefs read: ", g_dwLampDefs);
}

// Forces a scan at the next night update. Lamps already lit are not removed here.
void ResetLampUpdateState() { g_vLampRefreshPosition = WORLD_REFRESH_POSITION; }
