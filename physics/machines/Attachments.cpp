// The attachments of the machines, placed every frame: each attachment hangs
// on a socket of the vehicle, of an earlier attachment or of an animated
// attachment, so a part follows its parent in the same frame; the work line
// of headers, trailers and potato harvesters; the visibility rules; and the
// cargo heaps inside trailers and potato harvesters.
//
// Parent numbers are read through the attachment-number resolver: a number
// out of range (or naming a part the vehicle lacks) is a missing parent, logged
// as such every frame. A part whose parent is missing or whose socket cannot
// be read stays where it was; its motions and visibility still run.
#include "physics/Physics.h"
#include "physics/machines/AttachmentNumbers.h"
#include "physics/machines/AttachmentParts.h"
#include "physics/machines/MachineParts.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "audio/SoundMgr.h"
#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "render/Renderer.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr float WORK_LINE_HALF = 3.0f;          // half width without "s0" / "s1"
constexpr double HIDE_IF_EMPTY_BELOW = 0.02;    // "hide_if_empty" shows the part from this fill
constexpr float HEAP_HEIGHT_PER_FILL = 11.0f;
// Scaled by the load multiplier just as the uncapped height is, so the cap is 15 only for a
// multiplier of 1.
constexpr float HEAP_HEIGHT_CAP = 15.0f;
constexpr float HEAP_SELF_LOADING_HEIGHT = 5.0f;
constexpr float HEAP_WIDTH_PER_FILL = 0.03f;
constexpr double HEAP_HIDDEN_BELOW = 0.001;
// The alarm lamp of a full tank: on above these fills, within this distance
// of the camera; turning half a turn a second.
constexpr double LAMP_FULL = 1.0;
constexpr double LAMP_TRAILER_FULL = 0.9;
constexpr float LAMP_RANGE_FROM_CAMERA = 120.0f;
constexpr uint32_t WARNING_COMBINE_FULL = 12;
constexpr uint32_t WARNING_MACHINE_FULL = 13;
constexpr float LAMP_WARNING_SECONDS = 5.0f;
constexpr float PI = 3.14159265f;
constexpr float LAMP_CONE = 2.51327f;   // 0.8 pi
constexpr float LAMP_PROJECTOR_RANGE = 8.0f;
constexpr float LAMP_POWER = 1.8f;
constexpr char LAMP_SOCKET[] = "alarm";
// The hay load of a round baler: drawn above this fill, scaled by it.
constexpr double HAY_SHOWN_ABOVE = 0.05;
constexpr float HAY_SCALE_MIN = 0.05f;
constexpr float HAY_TURN_PER_SECOND = 2.0f;
constexpr char HAY_FILE[] = "prefabs\\pojazdy\\baller01_A\\hay.X";
constexpr char HAY_GRASS_TEXTURE[] = "haygrass.tga";
constexpr int32_t BALE_IDLE = -1;
// The bale wrapper's state in which its stretch part shows.
constexpr int32_t WRAPPER_STRETCHING = 3;
constexpr char LAMP_GLOW_SPRITE[] = "spr_swiatlo_tyl_red_nie_uzywac.tga";
constexpr char LAMP_PROJECTOR_TEXTURE[] = "proj_red.tga";

// "s0" and "s1" on the vehicle, else 3 to either side one ahead; a header
// hands its line to its combine.
void UpdateWorkLine(HOBJECT vehicle, strTruck* t, const strVehicleDsc& d)
{
    // Other vehicles keep whatever line was last written to them, for example the one a hitched
    // partner copied in below.
    if (!d.heder && !d.przyczepa && !d.potatoes_harvester)
        return;
    // If "s0" reads and "s1" does not, the start has already been overwritten. The fallback
    // therefore sets both ends again, so a line never mixes a socket with a computed point.
    const bool read = ReadSocketOrOrigin(vehicle, "s0", &t->WorkLineStart, nullptr) &&
                      ReadSocketOrOrigin(vehicle, "s1", &t->WorkLineEnd, nullptr);
    if (!read) {
        const strOrientation& o = vehicle->Orientation;
        // At the origin, facing +z with right along +x, the line runs from (-3, 0, 1) to (3, 0,
        // 1).
        const vm::Float3 ahead = Along(vehicle->vPosition, o.vForward, 1.0f);
        t->WorkLineStart = Along(ahead, o.vRight, -WORK_LINE_HALF);
        t->WorkLineEnd = Along(ahead, o.vRight, WORK_LINE_HALF);
    }
    // The copy is made for any of the three kinds that has a front partner, not just for a header.
    HOBJECT front = t->hFrontPartner;
    if (front && front->hTruck) {
        front->hTruck->WorkLineStart = t->WorkLineStart;
        front->hTruck->WorkLineEnd = t->WorkLineEnd;
    }
}

// The first matching case decides alone. A part marked both visible_when_attached and
// hide_if_empty follows the hitch and ignores the fill. The vehicle's own visibility counts only
// in the last case.
void ApplyVisibility(HOBJECT vehicle, const strTruck* t, const strVehicleDsc& d, uint32_t j, HOBJECT part)
{
    const strDscAttachment& a = d.attachment[j];
    if (d.invisible)
        SetVisible(part, true);
    else if (a.visible_when_attached)
        SetVisible(part, t->hRearPartner != nullptr || t->hFrontPartner != nullptr);
    else if (d.bale_wrapper && static_cast<int32_t>(j) == t->iWrapperStretch)
        SetVisible(part, t->WrapperBale != nullptr && t->WrapperState == WRAPPER_STRETCHING);
    else if (a.hide_if_empty)
        SetVisible(part, t->CargoFill >= HIDE_IF_EMPTY_BELOW);
    else
        SetVisible(part, Visible(vehicle));
}

// Null means no replacement texture is named: for a description without grain, and for cargo kinds
// other than 8, 9 and 10.
const char* HeapTexture(const strVehicleDsc& d, int32_t kind)
{
    if (!d.grain)
        return nullptr;
    switch (kind) {
    case 8: return "potatoes_trailer.tga";
    case 9: return "beets_trailer.tga";
    case 10: return "corn_silage.tga";
    default: return nullptr;
    }
}

// Draws the growing bale inside a "prasa" that is neither "kostkujaca" nor "samozbierajaca". On an
// early return the hay object is left as it is, neither hidden nor deleted here.
void UpdateHayLoad(HOBJECT vehicle, strTruck* t, const strVehicleDsc& d)
{
    if (!d.prasa || d.kostkujaca || d.samozbierajaca || t->BalerFill <= HAY_SHOWN_ABOVE ||
        t->iBaleEjectPhase != BALE_IDLE)
        return;
    // Created on first need and then reused. If creation fails the handle stays null, so the next
    // call tries again.
    if (!t->HayObject)
        t->HayObject = Engine.AddObjectFromFile(OBJECT_MESH, HAY_FILE, OBJFLAG_DRAWABLE, 0, &vehicle->vPosition,
                                                nullptr, nullptr);
    HOBJECT hay = t->HayObject;
    if (!hay)
        return;
    // The two scaled axes grow with the fill while the middle one stays full size: a fill of 0.4
    // gives (0.4, 1, 0.4), and a fill of 1.2 is held at 1.
    const float s = std::clamp(static_cast<float>(t->BalerFill), HAY_SCALE_MIN, 1.0f);
    const vm::Float3 scale{s, 1.0f, s};
    SetObjectScale(&scale, hay);
    vm::Float3 P{0.0f, 0.0f, 0.0f};
    strOrientation O;
    ReadSocketOrOrigin(vehicle, "hay", &P, &O);
    const vm::Float3 forward = vehicle->Orientation.vForward;
    // First a quarter turn about the vehicle's forward axis, then the rolling angle about its
    // right axis. Rotations do not commute, so swapping the two would tilt the bale differently.
    RotateOrientationAxis(&forward, &O, PI * 0.5f);
    Physics.KeepMachineAwake(vehicle);
    // A frame of 0.02 s adds 0.04 radians. The angle stops at HayAngleMax, so the hay turns on
    // only while that limit is ahead of it.
    t->HayAngle = std::min(t->HayAngle + HAY_TURN_PER_SECOND * Engine.m_FrameTime, t->HayAngleMax);
    const vm::Float3 right = vehicle->Orientation.vRight;
    RotateOrientationAxis(&right, &O, t->HayAngle);
    // Set on each call, so a change of bGrassHay shows in the next frame; null is passed for other
    // hay.
    UseTexture(hay, t->bGrassHay ? HAY_GRASS_TEXTURE : nullptr, true);
    Engine.SetObjectTransform(hay, &P, &O, false, false);
}

} // namespace

// Runs the steps in dependency order. Animated attachments go first because attachments may hang
// on them; the attachments follow; then the animated ones that hang on parts are placed again, and
// the wheel attachments come after both possible kinds of parent.
void EPhysics::UpdateAttachments(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateAttachments", vehicle);
    if (!vehicle || !vehicle->hTruck || !vehicle->hTruck->pDsc)
        return;
    strTruck* t = vehicle->hTruck;
    const strVehicleDsc& d = *t->pDsc;

    // 1.-3. The mowing sound goes with the vehicle; the front-loader parts
    // are found again by the motions; a trailer's parts that keep a steady
    // orientation take the tractor's.
    if (t->hMowingSound)
        SoundMgr.SetSoundPosition(&vehicle->vPosition, t->hMowingSound);
    // Cleared before the attachment loop, so a part found in an earlier frame does not linger.
    t->FrontLoaderArm = nullptr;
    t->FrontLoaderTool = nullptr;
    // Points into the live object rather than at a copy, and is used only within this call.
    const strOrientation* base =
        d.przyczepa && t->hRearPartner ? &t->hRearPartner->Orientation : &vehicle->Orientation;

    // 4.-6.
    SpinWheelAttachments(vehicle);
    UpdateHeaderFold(vehicle);
    UpdateWorkLine(vehicle, t, d);
    PlaceAnimatedAttachments(vehicle, t, d, AnimatedPass::All);

    // 7. The attachments, parents before their children.
    const uint32_t count = std::min<uint32_t>(t->dwAttachments, TRUCK_ATTACHMENTS);
    // Index order is what puts parents first. Attachment 2 on parent 0 reads a socket that has
    // already moved this frame; with parent 5 it would read the transform left from the previous
    // frame.
    for (uint32_t j = 0; j < count; ++j) {
        const int32_t parentNumber = t->iAttachmentParent[j];
        const char* socket = t->szAttachmentSocket[j];
        HOBJECT parent = AttachmentParentOf(vehicle, t, parentNumber);
        // Starting from the vehicle's own placement gives the motions below usable input when the
        // socket cannot be read. That placement is not passed to the engine for the part.
        vm::Float3 P = vehicle->vPosition;
        strOrientation O;
        CopyOrientation(&O, &vehicle->Orientation);
        const bool read = parent && ReadSocketOrOrigin(parent, socket, &P, &O);
        if (parent && !read)
            LogStr4(parentNumber < 0 ? "FAILED reading attachment socket " : "FAILED reading attachment socket (iADo)",
                    socket, " dla ", vehicle->szName);
        HOBJECT part = t->hAttachments[j];
        if (!part)
            continue;
        // Cargo heaps get no dirt and wear. PlaceAttachments gives them their scale and texture.
        if (!t->bAttachmentGrain[j])
            CreateDirtyWornBuffer(vehicle, part);
        // This part gets its dirt and wear here, but this loop neither moves it nor changes its
        // visibility.
        if (part == t->hTrolleyAttachment)
            continue;
        // A lamp reads its socket and sets its transform itself, so P and O from above are not
        // used for it.
        if (d.attachment[j].alarm_lamp) {
            UpdateAlarmLamp(vehicle, static_cast<int32_t>(j));
            continue;
        }
        // Receives P and O by address, so it has to run before the transform is handed over.
        MoveAttachment(vehicle, static_cast<int32_t>(j), base, &P, &O);
        if (read)
            Engine.SetObjectTransform(part, &P, &O, false, true);
        ApplyVisibility(vehicle, t, d, j, part);
    }

    // 8.-12.
    PlaceAnimatedAttachments(vehicle, t, d, AnimatedPass::OnParts);
    PlaceWheelAttachments(vehicle, t, d);
    CompleteFold(vehicle);
    PlaceLiftHydraulics(vehicle, t, d);
    UpdateHayLoad(vehicle, t, d);
}

// Scales, raises and textures the cargo heaps of trailers and potato harvesters. UpdateAttachments
// also writes a heap's transform and visibility, so the later of the two calls decides what is
// drawn. Heaps sit on their parents' sockets, which is a further reason to place the parents
// first.
void EPhysics::PlaceAttachments(HOBJECT vehicle)
{
    if (!vehicle || !vehicle->hTruck || !vehicle->hTruck->pDsc)
        return;
    strTruck* t = vehicle->hTruck;
    const strVehicleDsc& d = *t->pDsc;
    if (!d.przyczepa && !d.potatoes_harvester)
        return;
    const bool selfLoadingBaler = d.prasa && d.samozbierajaca;
    // Later choices override earlier ones: the cargo fill is the default, "dung" replaces it, and
    // a self-loading baler's own fill replaces both.
    double fill = t->CargoFill;
    if (d.dung)
        fill = t->dFillFactor;
    if (selfLoadingBaler)
        fill = t->BalerFill;
    const float f = static_cast<float>(fill);
    const float c = d.mnoznik_skali_ladunku;
    const float c2 = d.mnoznik_skali_ladunku_x;

    const uint32_t count = std::min<uint32_t>(t->dwAttachments, TRUCK_ATTACHMENTS);
    for (uint32_t j = 0; j < count; ++j) {
        HOBJECT heap = t->hAttachments[j];
        if (!heap || !t->bAttachmentGrain[j])
            continue;
        const int32_t parentNumber = t->iAttachmentParent[j];
        // The count is cast to signed so that -1, the vehicle, passes the test; compared as
        // unsigned it would be huge and fail. Numbers from 16 up, the animated attachments, are
        // refused here.
        HOBJECT parent = parentNumber < static_cast<int32_t>(count)
                             ? ResolveAttachmentNumber(t, AttachmentNumbering::Parent, parentNumber)
                             : nullptr;
        if (!parent) {
            LogStr2("Attach to attachment (instead of machine) out of range for ", vehicle->szName);
            continue;
        }
        vm::Float3 P{0.0f, 0.0f, 0.0f};
        strOrientation O;
        if (!ReadSocketOrOrigin(parent, t->szAttachmentSocket[j], &P, &O)) {
            LogStr4(parentNumber < 0 ? "FAILED reading attachment socket " : "FAILED reading attachment_zboze socket (iADo)",
                    t->szAttachmentSocket[j], " dla ", d.name);
            continue;
        }
        // With c = 1, a fill of 0.5 gives 6.5 and a fill of 1.5 would give 17.5 but is capped at
        // 15. A self-loading baler at fill 1 gives 6 and has no cap. The added 1 keeps an empty
        // heap at its model's own height.
        float height = selfLoadingBaler ? c * f * HEAP_SELF_LOADING_HEIGHT + 1.0f
                                        : std::min(c * f * HEAP_HEIGHT_PER_FILL + 1.0f, c * HEAP_HEIGHT_CAP);
        const vm::Float3 scale{c2 * f * HEAP_WIDTH_PER_FILL + 1.0f, height, 1.0f};
        SetObjectScale(&scale, heap);
        // Rises with the fill up to c and no further: with c = 0.8, half full lifts by 0.4, or by
        // 0.2 on a potato harvester.
        float lift = std::min(c, c * f);
        if (d.potatoes_harvester)
            lift *= 0.5f;
        // The lift follows the socket's up axis, not the world's, so the heap stays in a tipped
        // body.
        const vm::Float3 at = Along(P, O.vUp, lift);
        Engine.SetObjectTransform(heap, &at, &O, false, false);
        UseTexture(heap, HeapTexture(d, t->iCargoKind), true);
        SetVisible(heap, fill >= HEAP_HIDDEN_BELOW);
    }
}

// Keeps its state per attachment index: the angle, the glow with its number, and the projector.
// The lamp is posed first, because the projector later reads a socket on the lamp itself.
void EPhysics::UpdateAlarmLamp(HOBJECT vehicle, int32_t j)
{
    if (!vehicle || !vehicle->bActive || !vehicle->hTruck || !vehicle->hTruck->pDsc || j < 0 ||
        j >= TRUCK_ATTACHMENTS)
        return;
    strTruck* t = vehicle->hTruck;
    const strVehicleDsc& d = *t->pDsc;
    HOBJECT lamp = t->hAttachments[j];
    if (!lamp || !(d.kombajn || d.potatoes_harvester || d.traktor))
        return;

    HOBJECT rear = t->hRearPartner;
    const strTruck* rt = rear ? rear->hTruck : nullptr;
    // A full partner behind also lights the lamp, provided it carries grain or is self-loading.
    const bool rearFull = rt && rt->pDsc && (rt->pDsc->grain || rt->pDsc->samozbierajaca) &&
                          rt->CargoFill > LAMP_TRAILER_FULL;
    // The tests are strict. At a fill of 0.95 a combine's lamp stays off and a potato harvester's
    // is on; a combine needs more than 1, or a rear partner above 0.9.
    const bool on = vehicle->fCameraDistance < LAMP_RANGE_FROM_CAMERA &&
                    (t->CargoFill > LAMP_FULL || (d.potatoes_harvester && t->CargoFill > LAMP_TRAILER_FULL) ||
                     rearFull);
    if (on) {
        // The warning appears when the player has either this vehicle or its rear partner, and its
        // time is set back to 5 seconds on each call while the lamp is on.
        if (vehicle == Player.m_hObject || (rear && rear == Player.m_hObject)) {
            Panel.m_dwWarning = d.kombajn ? WARNING_COMBINE_FULL : WARNING_MACHINE_FULL;
            Panel.m_fWarningTime = LAMP_WARNING_SECONDS;
        }
        KeepMachineAwake(vehicle);
        t->LampAngle[j] += PI * Engine.m_FrameTime;
        // One subtraction is enough while a frame lasts under two seconds, since the step is then
        // less than a full turn.
        if (t->LampAngle[j] > 2.0f * PI)
            t->LampAngle[j] -= 2.0f * PI;
    }

    vm::Float3 P{0.0f, 0.0f, 0.0f};
    strOrientation O;
    // Runs with the lamp off as well, so an unlit lamp still rides along at its last angle. The
    // socket is read from the vehicle; the stored parent number plays no part.
    if (ReadSocketOrOrigin(vehicle, t->szAttachmentSocket[j], &P, &O)) {
        const vm::Float3 up = O.vUp;
        RotateOrientationAxis(&up, &O, t->LampAngle[j]);
        Engine.SetObjectTransform(lamp, &P, &O, false, true);
    } else {
        LogStr3(vehicle->szName, " FAILED to read attachment socket ", t->szAttachmentSocket[j]);
    }

    if (!on) {
        if (t->LampProjector[j])
            Engine.DeleteObject(t->LampProjector[j]);
        t->LampProjector[j] = nullptr;
        // The number must still match the effect behind the pointer, so that a different effect
        // found there is not removed.
        if (CFX::IsSameEffect(t->LampGlow[j], t->LampGlowNumber[j]))
            FX.RemoveEffect(t->LampGlow[j]);
        t->LampGlow[j] = nullptr;
        t->LampGlowNumber[j] = 0;
        return;
    }
    if (!CFX::IsSameEffect(t->LampGlow[j], t->LampGlowNumber[j])) {
        strFXDef def;
        InitLightGlowDefinition(&def, LAMP_GLOW_SPRITE, false);
        t->LampGlow[j] = FX.AddEffect(&def, lamp, LAMP_SOCKET, 1);
        t->LampGlowNumber[j] = t->LampGlow[j] ? t->LampGlow[j]->m_dwNumber : 0;
    }
    // If the projector cannot be created, null is stored and the next lit call tries again.
    if (!t->LampProjector[j]) {
        strObjectParams params;
        params.ObjectType = OBJECT_PROJECTOR;
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", LAMP_PROJECTOR_TEXTURE);
        HOBJECT projector = Engine.AddObject(&params);
        if (projector) {
            SetProjectorCone(projector, LAMP_CONE);
            SetLightRange(projector, LAMP_PROJECTOR_RANGE);
            projector->fLightIntensity[0] = LAMP_POWER;
            projector->fLightIntensity[1] = LAMP_POWER;
        }
        t->LampProjector[j] = projector;
    }
    if (t->LampProjector[j]) {
        vm::Float3 at{0.0f, 0.0f, 0.0f};
        strOrientation facing;
        // Read from the lamp after its transform was set, so the beam turns with it in the same
        // frame.
        if (ReadSocketOrOrigin(lamp, LAMP_SOCKET, &at, &facing))
            Engine.SetObjectTransform(t->LampProjector[j], &at, &facing, false, false);
        else
            LogStr3(vehicle->szName, " FAILED to read socket \"alarm\" for alarm mirror ", lamp->szFileName);
    }
}
