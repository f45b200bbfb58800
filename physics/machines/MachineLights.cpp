// The vehicle lights: front, rear and reversing glows (light sprites built in
// code and attached at their sockets) and the lamp projectors of the front
// lights. The glows and projectors belong to their vehicle: switching the
// lights off, and so deleting the vehicle, removes them.
#include "core/base/Orientation.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "physics/Physics.h"
#include "physics/machines/AttachmentNumbers.h"
#include "physics/machines/MachineParts.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include <cstdio>

namespace {

constexpr char FRONT_SPRITE[] = "spr_swiatlo_przod.tga";
constexpr char REAR_SPRITE[] = "spr_swiatlo_tyl_red_nie_uzywac.tga";
constexpr char LAMP_TEXTURE[] = "proj_car_lamp.tga";
constexpr float LAMP_CONE = 1.8849558f;
constexpr float LAMP_RANGE = 75.0f;
constexpr float LAMP_POWER = 2.0f;
constexpr float WORK_LAMP_POWER = 2.2f;
// In radians, like the half turn below: 0.1 is about 5.7 degrees.
constexpr float LAMP_PITCH_DOWN = 0.1f;
constexpr float HALF_TURN = 3.14159265f;
// A tractor's front level with its work lights on.
constexpr int32_t LEVEL_WORK_LIGHTS = 2;

// One kind of light: its lines and their messages for a missing parent (an
// attachment, an animated attachment).
struct strLightKind {
    // Borrowed from the vehicle description, not copied, so a kind must not outlive the
    // description it was built from.
    const strDscLight* lines;
    // The count as described, not yet limited to the vehicle's light slots; loops go through
    // LineCount instead.
    uint32_t count;
    const char* missing;
    const char* missingAnimated;
    const char* sprite;
};

strLightKind Front(const strVehicleDsc& d)
{
    return {d.swiatlo_przod, d.dwSwiatloPrzod, " - Cannot read forward light attachment #",
            " - Cannot read forward light attachmentS #", FRONT_SPRITE};
}

strLightKind Rear(const strVehicleDsc& d)
{
    return {d.swiatlo_tyl, d.dwSwiatloTyl, " - Cannot read rear light attachment #",
            " - Cannot read rear light attachmentS #", REAR_SPRITE};
}

strLightKind Reverse(const strVehicleDsc& d)
{
    // Reversing lights use the same sprite as the front ones; only their lines and messages
    // differ.
    return {d.swiatlo_cofania, d.dwSwiatloCofania, " - Cannot read back light attachment #",
            " - Cannot read back light attachmentS #", FRONT_SPRITE};
}

// Line i of a kind uses slot i of the vehicle's glow, projector and work light arrays, so the
// count is cut to TRUCK_LIGHTS. Without the cut, a longer description would index past their ends.
uint32_t LineCount(const strLightKind& kind)
{
    return kind.count < static_cast<uint32_t>(TRUCK_LIGHTS) ? kind.count : TRUCK_LIGHTS;
}

// The object a light line hangs on: the part its number names, else the
// vehicle (logged with the number as described: an animated attachment's
// less 16).
HOBJECT LightParent(HOBJECT vehicle, const strTruck* t, const strLightKind& kind, int32_t number)
{
    HOBJECT parent = ResolveAttachmentNumber(t, AttachmentNumbering::Light, number);
    if (parent)
        return parent;
    // Number 18 is logged as animated attachment 2, while 16 still counts as a plain attachment
    // and is logged as 16.
    const bool animated = number > 16;
    char line[OBJECT_NAME + 96];
    std::snprintf(line, sizeof(line), "%s%s%i", vehicle->szName, animated ? kind.missingAnimated : kind.missing,
                  animated ? number - 16 : number);
    Console.Print(line);
    return vehicle;
}

// The glow of a light line, attached to its parent at its socket.
strTruckGlow AddGlow(HOBJECT parent, const char* socket, const char* sprite, bool workLight)
{
    strFXDef def;
    InitLightGlowDefinition(&def, sprite, workLight);
    strTruckGlow glow;
    glow.pInstance = FX.AddEffect(&def, parent, socket, 1);
    // The effect's number is kept beside its pointer, because the pointer alone does not show that
    // it still names this glow. The two are checked together before a removal. A failed creation
    // leaves a null pointer and number 0.
    glow.dwNumber = glow.pInstance ? glow.pInstance->m_dwNumber : 0;
    return glow;
}

void RemoveGlows(strTruckGlow* glows)
{
    // Goes through the whole array rather than the described lines, so it needs no description.
    // Each slot is reset afterwards, so a repeated call finds no old glow to remove.
    for (int i = 0; i < TRUCK_LIGHTS; ++i) {
        if (CFX::IsSameEffect(glows[i].pInstance, glows[i].dwNumber))
            FX.RemoveEffect(glows[i].pInstance);
        glows[i] = strTruckGlow{};
    }
}

// Every line of the kind lit (rear and reversing lights).
void LightAll(HOBJECT vehicle, strTruck* t, const strLightKind& kind, strTruckGlow* glows)
{
    for (uint32_t i = 0; i < LineCount(kind); ++i) {
        HOBJECT parent = LightParent(vehicle, t, kind, kind.lines[i].number);
        // A glow still held in the slot is removed first; overwriting the slot would lose the only
        // record of it kept here.
        if (CFX::IsSameEffect(glows[i].pInstance, glows[i].dwNumber))
            FX.RemoveEffect(glows[i].pInstance);
        glows[i] = AddGlow(parent, kind.lines[i].socket, kind.sprite, false);
    }
}

// Whether a light sits ahead of its parent (horizontally, along the
// parent's forward axis).
bool PointsForward(HOBJECT parent, const char* socket)
{
    vm::Float3 at{0.0f, 0.0f, 0.0f};
    ReadSocketOrOrigin(parent, socket, &at, nullptr);
    const vm::Float3& f = parent->Orientation.vForward;
    // The dot product of the horizontal offset and the forward axis. With the parent at z 5 facing
    // along +z and the socket at z 7, it is 2, so the light is ahead; a socket at z 4 gives -1. A
    // light exactly level with its parent gives 0 and counts as not ahead.
    return (at.x - parent->vPosition.x) * f.x + (at.z - parent->vPosition.z) * f.z > 0.0f;
}

// Creates the lamp without placing it; PlaceLampProjectors gives it its transform. Returns null
// when the engine cannot create the object, and the caller's slot then stays empty.
HOBJECT AddLampProjector(float power)
{
    strObjectParams params;
    params.ObjectType = OBJECT_PROJECTOR;
    std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", LAMP_TEXTURE);
    HOBJECT lamp = Engine.AddObject(&params);
    if (!lamp) {
        Console.Print("Swiatlo przod FAILED");
        return nullptr;
    }
    SetProjectorCone(lamp, LAMP_CONE);
    SetLightRange(lamp, LAMP_RANGE);
    lamp->fLightIntensity[0] = power;
    lamp->fLightIntensity[1] = power;
    return lamp;
}

HOBJECT RearPartner(const strTruck* t) { return t ? t->hRearPartner : nullptr; }

} // namespace

// Raises the front lights by one level per call. A tractor goes from 0 to 1 with its forward
// lights, then to 2 with the others as work lights; any other vehicle lights all its lines at once
// and stops at 1.
void EPhysics::FrontLightsOn(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc)
        return;
    const strLightKind kind = Front(*t->pDsc);
    // With no front lines the level stays at 0, so the vehicle does not count as lit.
    if (kind.count == 0 || t->FrontLightLevel >= (t->traktor ? LEVEL_WORK_LIGHTS : 1))
        return;
    const bool workLights = t->traktor && t->FrontLightLevel == 1;
    for (uint32_t i = 0; i < LineCount(kind); ++i) {
        const strDscLight& line = kind.lines[i];
        HOBJECT parent = LightParent(vehicle, t, kind, line.number);
        // Skips the lines of the other level. At level 0 workLights is false, so lights not ahead
        // of their parent are passed over; at level 1 it is true, so the forward ones, already
        // lit, are left alone.
        if (t->traktor && PointsForward(parent, line.socket) == workLights)
            continue;
        if (CFX::IsSameEffect(t->FrontGlows[i].pInstance, t->FrontGlows[i].dwNumber))
            FX.RemoveEffect(t->FrontGlows[i].pInstance);
        t->bWorkLight[i] = workLights ? 1 : 0;
        t->FrontGlows[i] = AddGlow(parent, line.socket, kind.sprite, workLights);
        // Only flagged lines cast a lamp beam, and a projector already in the slot is kept rather
        // than created twice.
        if (line.flag && !t->hLampProjectors[i])
            t->hLampProjectors[i] = AddLampProjector(workLights ? WORK_LAMP_POWER : LAMP_POWER);
    }
    // Must come before the placing, which returns at once while the level is 0 and would leave the
    // new projectors unplaced.
    ++t->FrontLightLevel;
    PlaceLampProjectors(vehicle);
}

// Drops straight to level 0 from any level. Projectors are separate engine objects, so they are
// deleted here one by one, and their slots cleared so that a later switch-on creates new ones.
void EPhysics::FrontLightsOff(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t)
        return;
    RemoveGlows(t->FrontGlows);
    for (int i = 0; i < TRUCK_LIGHTS; ++i) {
        if (t->hLampProjectors[i])
            Engine.DeleteObject(t->hLampProjectors[i]);
        t->hLampProjectors[i] = nullptr;
        t->bWorkLight[i] = 0;
    }
    t->FrontLightLevel = 0;
}

void EPhysics::RearLightsOn(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    // The flag stops a second call from rebuilding the glows; with no rear lines it stays clear.
    if (!t || !t->pDsc || t->bRearLightsOn || t->pDsc->dwSwiatloTyl == 0)
        return;
    LightAll(vehicle, t, Rear(*t->pDsc), t->RearGlows);
    t->bRearLightsOn = 1;
}

void EPhysics::RearLightsOff(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t)
        return;
    RemoveGlows(t->RearGlows);
    t->bRearLightsOn = 0;
}

void EPhysics::ReverseLightsOn(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc || t->bReverseLightsOn || t->pDsc->dwSwiatloCofania == 0)
        return;
    LightAll(vehicle, t, Reverse(*t->pDsc), t->ReverseGlows);
    t->bReverseLightsOn = 1;
}

void EPhysics::ReverseLightsOff(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t)
        return;
    RemoveGlows(t->ReverseGlows);
    t->bReverseLightsOn = 0;
}

// Sets each projector from its socket's position and heading at the time of the call. Slots
// without a projector are skipped.
void EPhysics::PlaceLampProjectors(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc || t->FrontLightLevel <= 0)
        return;
    const strLightKind kind = Front(*t->pDsc);
    for (uint32_t i = 0; i < LineCount(kind); ++i) {
        HOBJECT lamp = t->hLampProjectors[i];
        if (!lamp)
            continue;
        // Finds the same parent as LightParent, but without logging a missing attachment again.
        HOBJECT parent = ResolveAttachmentNumber(t, AttachmentNumbering::Light, kind.lines[i].number);
        if (!parent)
            parent = vehicle;
        vm::Float3 at{0.0f, 0.0f, 0.0f};
        strOrientation o;
        ReadSocketOrOrigin(parent, kind.lines[i].socket, &at, &o);
        // Both axes are copied before any turn, since the rotations change the orientation they
        // come from. The half turn must follow the pitch and use the unpitched up axis: the work
        // lamp then faces backwards with the same downward tilt. Turning first and pitching about
        // the old right axis would tilt it upwards.
        const vm::Float3 right = o.vRight;
        const vm::Float3 up = o.vUp;
        RotateOrientationAxis(&right, &o, LAMP_PITCH_DOWN);
        if (t->bWorkLight[i])
            RotateOrientationAxis(&up, &o, HALF_TURN);
        Engine.SetObjectTransform(lamp, &at, &o, false, false);
    }
}

// A tractor steps through off, driving lights, work lights and off again; other vehicles alternate
// between on and off. The vehicle's own level decides for its rear partner too.
void EPhysics::ToggleLights(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t)
        return;
    HOBJECT partner = RearPartner(t);
    const bool allOff = t->traktor ? t->FrontLightLevel >= LEVEL_WORK_LIGHTS : t->FrontLightLevel > 0;
    if (allOff) {
        // The partner may be null; the switching methods return at once for a null vehicle.
        for (HOBJECT v : {vehicle, partner}) {
            FrontLightsOff(v);
            RearLightsOff(v);
        }
        return;
    }
    // The step to work lights concerns the tractor alone, so the partner and the rear lights stay
    // as they are.
    if (t->traktor && t->FrontLightLevel == 1) {
        FrontLightsOn(vehicle);
        return;
    }
    for (HOBJECT v : {vehicle, partner}) {
        FrontLightsOn(v);
        RearLightsOn(v);
    }
}
