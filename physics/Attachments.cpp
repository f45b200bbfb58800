// The attachments of the machines, placed every frame: each attachment hangs
// on a socket of the vehicle, of an earlier attachment or of an animated
// attachment, so a part follows its parent in the same frame; the work line
// of headers, trailers and potato harvesters; the visibility rules; and the
// cargo heaps inside trailers and potato harvesters.
//
// Parent numbers are read through the attachment-number resolver: a number
// out of range (or naming a part the vehicle lacks) is a missing parent, logged
// as such every frame; the part then stays where it was.
#include "physics/AttachmentNumbers.h"
#include "physics/Physics.h"
#include "physics/SocketRead.h"
#include "physics/Truck.h"
#include "physics/VehicleDsc.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/engine/StandInCalls.h"
#include "core/objects/Object.h"
#include "render/Renderer.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr float WORK_LINE_HALF = 3.0f;          // half width without "s0" / "s1"
// CargoFill is compared with this: a fill of 0.01 hides the part, 0.05 shows it.
constexpr double HIDE_IF_EMPTY_BELOW = 0.02;    // "hide_if_empty" shows the part from this fill
constexpr float HEAP_HEIGHT_PER_FILL = 11.0f;
// Multiplied by the vehicle's load scale before use, so a scale of 2 allows a height of 30.
constexpr float HEAP_HEIGHT_CAP = 15.0f;
constexpr float HEAP_SELF_LOADING_HEIGHT = 5.0f;
constexpr float HEAP_WIDTH_PER_FILL = 0.03f;
constexpr double HEAP_HIDDEN_BELOW = 0.001;

void SetVisible(HOBJECT part, bool visible)
{
    if (visible)
        part->dwFlags |= OBJFLAG_DRAWABLE;
    else
        part->dwFlags &= ~OBJFLAG_DRAWABLE;
}

bool Visible(HOBJECT object) { return (object->dwFlags & OBJFLAG_DRAWABLE) != 0; }

void LogMissingParent(HOBJECT vehicle, int32_t parent)
{
    char text[160];
    std::snprintf(text, sizeof(text), "%s cannot find attachment to attach to: %d", vehicle->szName, parent);
    LogLine(text);
}

// The object the stored parent number names; null (logged) when it names
// nothing.
HOBJECT ParentOf(HOBJECT vehicle, const strTruck* t, int32_t parent)
{
    HOBJECT object = ResolveAttachmentNumber(t, AttachmentNumbering::Parent, parent);
    if (!object)
        LogMissingParent(vehicle, parent);
    return object;
}

// The point k lengths of a away from p; a negative k goes the other way.
vm::Float3 Along(const vm::Float3& p, const vm::Float3& a, float k)
{
    return {p.x + a.x * k, p.y + a.y * k, p.z + a.z * k};
}

// "s0" and "s1" on the vehicle, else 3 to either side one ahead; a header
// hands its line to its combine.
void UpdateWorkLine(HOBJECT vehicle, strTruck* t, const strVehicleDsc& d)
{
    if (!d.heder && !d.przyczepa && !d.potatoes_harvester)
        return;
    // Both sockets must be found. If either is missing, the fallback below overwrites both ends,
    // so a line never mixes one socket with one computed end.
    const bool read = ReadSocketOrOrigin(vehicle, "s0", &t->WorkLineStart, nullptr) &&
                      ReadSocketOrOrigin(vehicle, "s1", &t->WorkLineEnd, nullptr);
    if (!read) {
        const strOrientation& o = vehicle->Orientation;
        // With the vehicle at the origin, forward (0, 0, 1) and right (1, 0, 0), the line runs
        // from (-3, 0, 1) to (3, 0, 1).
        const vm::Float3 ahead = Along(vehicle->vPosition, o.vForward, 1.0f);
        t->WorkLineStart = Along(ahead, o.vRight, -WORK_LINE_HALF);
        t->WorkLineEnd = Along(ahead, o.vRight, WORK_LINE_HALF);
    }
    HOBJECT front = t->hFrontPartner;
    if (front && front->hTruck) {
        front->hTruck->WorkLineStart = t->WorkLineStart;
        front->hTruck->WorkLineEnd = t->WorkLineEnd;
    }
}

// The first matching rule wins, so the order is the priority: a part with both
// visible_when_attached and hide_if_empty follows the partners and ignores the fill. Parts of an
// invisible vehicle are shown regardless of the other rules; a part without a rule copies the
// vehicle's own drawable flag.
void ApplyVisibility(HOBJECT vehicle, const strTruck* t, const strVehicleDsc& d, uint32_t j, HOBJECT part)
{
    const strDscAttachment& a = d.attachment[j];
    if (d.invisible)
        SetVisible(part, true);
    else if (a.visible_when_attached)
        SetVisible(part, t->hRearPartner != nullptr || t->hFrontPartner != nullptr);
    else if (a.hide_if_empty)
        SetVisible(part, t->CargoFill >= HIDE_IF_EMPTY_BELOW);
    else
        SetVisible(part, Visible(vehicle));
}

// A null name, or a texture that yields no slot above 0, removes the override. This also clears
// what an earlier cargo left on the heap.
void UseTexture(HOBJECT object, const char* texture)
{
    const TextureSlot slot = texture ? Renderer.GetTexture(texture, true) : 0;
    object->bTextureOverride = slot > 0 ? 1 : 0;
    object->bOverrideSubset = 0;
    object->iOverrideTexture = slot > 0 ? static_cast<int32_t>(slot) : 0;
}

// Null means no override: the heap keeps its own look for other cargo kinds and on vehicles
// without the grain flag.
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

} // namespace

// Places the parts in index order, reading each parent's socket from where the parent stands at
// that moment. A parent must therefore have a lower index than its child; one with a higher index
// would be read at its old place, and the child would lag behind it.
void EPhysics::UpdateAttachments(HOBJECT vehicle)
{
    if (m_bNoteMachineBehaviours)
        NoteStandInCall("EPhysics::UpdateAttachments", vehicle ? vehicle->szName : nullptr);
    if (!vehicle || !vehicle->hTruck || !vehicle->hTruck->pDsc)
        return;
    strTruck* t = vehicle->hTruck;
    const strVehicleDsc& d = *t->pDsc;

    // Found again on each call, so it is null when no part carries the frontloader flag; if
    // several do, the last one counts.
    t->FrontLoaderArm = nullptr;
    UpdateWorkLine(vehicle, t, d);

    const uint32_t count = std::min<uint32_t>(t->dwAttachments, TRUCK_ATTACHMENTS);
    for (uint32_t j = 0; j < count; ++j) {
        HOBJECT part = t->hAttachments[j];
        const int32_t parentNumber = t->iAttachmentParent[j];
        // Resolved before the part itself is tested, so a bad parent number is logged even for an
        // empty slot.
        HOBJECT parent = ParentOf(vehicle, t, parentNumber);
        if (!part)
            continue;
        const strDscAttachment& a = d.attachment[j];
        // Stands before the skips below, so the arm is recorded even when this loop does not move
        // it.
        if (a.frontloader)
            t->FrontLoaderArm = part;
        // The trolley keeps its place and visibility here; only its parent number has been
        // checked.
        if (part == t->hTrolleyAttachment)
            continue;
        // A lamp hangs on the vehicle's own socket whatever its parent number says, and its
        // visibility is left alone.
        if (a.alarm_lamp) {
            UpdateAlarmLamp(vehicle, static_cast<int32_t>(j));
            continue;
        }
        vm::Float3 P{0.0f, 0.0f, 0.0f};
        strOrientation O;
        if (!parent)
            continue;   // the part stays where it was
        if (!ReadSocketOrOrigin(parent, t->szAttachmentSocket[j], &P, &O)) {
            if (parentNumber < 0)
                LogStr4("FAILED reading attachment socket ", t->szAttachmentSocket[j], " dla ", vehicle->szName);
            else
                LogStr4("FAILED reading attachment socket (iADo)", t->szAttachmentSocket[j], " dla ", vehicle->szName);
            continue;   // the part stays where it was
        }
        // Gets the socket's place and orientation and may change both, so it has to run before
        // they are given to the part.
        MoveAttachment(vehicle, static_cast<int32_t>(j), &P, &O);
        Engine.SetObjectTransform(part, &P, &O, false, true);
        ApplyVisibility(vehicle, t, d, j, part);
    }
}

// Scales and lifts the cargo heaps by the fill. Heaps sit in the same part list that
// UpdateAttachments walks, and that method puts them back on the bare socket with its own
// visibility rules, so for a heap the call that runs later decides. Parents are read where they
// stand now.
void EPhysics::PlaceAttachments(HOBJECT vehicle)
{
    NoteStandInCall("EPhysics::PlaceAttachments", vehicle ? vehicle->szName : nullptr);
    if (!vehicle || !vehicle->hTruck || !vehicle->hTruck->pDsc)
        return;
    strTruck* t = vehicle->hTruck;
    const strVehicleDsc& d = *t->pDsc;
    if (!d.przyczepa && !d.potatoes_harvester)
        return;
    const bool selfLoadingBaler = d.prasa && d.samozbierajaca;
    // The later choice wins: a self-loading baler uses BalerFill even when it also has the dung
    // flag, and CargoFill counts only when neither applies.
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
        // The count is cast to signed so that a negative parent number still reaches the resolver;
        // compared as unsigned it would be huge and fail the test. Numbers from the count upwards
        // are treated as missing.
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
        // With load scale 1, a half fill gives 0.5 * 11 + 1 = 6.5 and a full one 12; the cap of 15
        // is reached only at a fill of about 1.27. A self-loading baler grows more slowly and has
        // no cap: half full it gives 3.5.
        float height = selfLoadingBaler ? c * f * HEAP_SELF_LOADING_HEIGHT + 1.0f
                                        : std::min(c * f * HEAP_HEIGHT_PER_FILL + 1.0f, c * HEAP_HEIGHT_CAP);
        // Width barely grows, to 1.03 at full fill with an x scale of 1, and the length never
        // changes.
        const vm::Float3 scale{c2 * f * HEAP_WIDTH_PER_FILL + 1.0f, height, 1.0f};
        SetObjectScale(&scale, heap);
        // The lift stops growing at a fill of 1: with scale 2, a fill of 0.25 lifts by 0.5, and
        // fills of 1 and 1.5 both lift by 2. A potato harvester gets half of that.
        float lift = std::min(c, c * f);
        if (d.potatoes_harvester)
            lift *= 0.5f;
        // Moves along the socket's up direction rather than the world's, so the heap stays in line
        // with a tilted box.
        const vm::Float3 at = Along(P, O.vUp, lift);
        Engine.SetObjectTransform(heap, &at, &O, false, false);
        UseTexture(heap, HeapTexture(d, t->iCargoKind));
        // Depends on the fill alone, not on whether the vehicle is drawn. An empty heap has still
        // been placed and scaled above; it is just not shown.
        SetVisible(heap, fill >= HEAP_HIDDEN_BELOW);
    }
}

void EPhysics::UpdateAlarmLamp(HOBJECT vehicle, int32_t j)
{
    // The index is checked here because it is used directly on the fixed-size part arrays.
    if (!vehicle || !vehicle->hTruck || j < 0 || j >= TRUCK_ATTACHMENTS)
        return;
    strTruck* t = vehicle->hTruck;
    HOBJECT lamp = t->hAttachments[j];
    if (!lamp)
        return;
    vm::Float3 P{0.0f, 0.0f, 0.0f};
    strOrientation O;
    if (!ReadSocketOrOrigin(vehicle, t->szAttachmentSocket[j], &P, &O)) {
        LogStr3(vehicle->szName, " FAILED to read attachment socket ", t->szAttachmentSocket[j]);
        return;
    }
    // Copied because the turn changes O, and the axis must not change with it.
    const vm::Float3 up = O.vUp;
    // The angle counts from the socket's freshly read orientation, so turns do not add up from
    // call to call; the lamp spins only as far as LampAngle itself changes.
    RotateOrientationAxis(&up, &O, t->LampAngle[j]);
    Engine.SetObjectTransform(lamp, &P, &O, false, true);
}
