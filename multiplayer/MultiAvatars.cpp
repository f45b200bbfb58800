// The other players' avatars: a driver figure that walks where that player
// walks, or the vehicle he drives moved along with a driver on its seat. The
// records are filled from the listen server's world updates; every frame the
// objects move halfway towards the reported places. The same records hold the
// names and colours the players announce, which the HUD's name tags show.
#include "multiplayer/Multi.h"

#include "multiplayer/Messages.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/base/ScriptLine.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "physics/Physics.h"
#include "physics/vehicles/MovingVehicles.h"
#include "physics/vehicles/Truck.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* COLOR_FILE = "scripts\\multi_color.txt";
// The slot number picks the model in AddAvatar, so two players in different slots never share a
// figure.
constexpr const char* AVATAR_MODELS[MULTI_AVATARS] = {"models\\postacie\\kierowcy\\driver1\\driver1.x",
                                                      "models\\postacie\\kierowcy\\driver2\\driver2.x",
                                                      "models\\postacie\\kierowcy\\driver3\\driver3.x"};
constexpr float STEP_REACH = 1.2f;        // farthest an object stays behind its reported place
constexpr float FIGURE_DROP = 0.64f;      // the player's reported point above the figure's feet
constexpr float HITCHED_SLACK = 0.03f;    // hitched objects closer than this stay put
constexpr float MIN_FORWARD = 0.001f;     // a shorter forward vector keeps the rotation
// Also the offset of the rear vehicle's wheels in an avatar's vWheels and qWheels; it has to agree
// with the 4 used in CopyWorldUpdate.
constexpr uint32_t PLACED_WHEELS = 4;

// Turns the orientation to face the forward vector (flattened to the ground
// for a figure); a vector too short to give a direction leaves it as it is.
void FaceForward(const vm::Float3& forward, bool flat, strOrientation* orientation)
{
    vm::Float3 direction = forward;
    if (flat)
        direction.y = 0.0f;
    // Measured after the flattening, so a figure whose player looks straight up or down has almost
    // nothing left of the vector and keeps its heading.
    if (vm::Length(direction) < MIN_FORWARD)
        return;
    SetOrientationDirection(&direction, orientation);
}

// The vehicle, stepped towards the reported place and turned to the
// reported forward vector.
void StepVehicle(HOBJECT vehicle, const vm::Float3& target, const vm::Float3& forward)
{
    // Only the position is eased; the heading is taken over at once. The orientation is worked on
    // as a copy and reaches the vehicle through PlaceTruck.
    const vm::Float3 next = StepTowards(vehicle->vPosition, target);
    strOrientation orientation = vehicle->Orientation;
    FaceForward(forward, false, &orientation);
    Physics.PlaceTruck(&next, vehicle, &orientation);
}

// The vehicle's first four wheels (no more than it has) at the reported
// places and rotations, stepped there or put there at once.
void PlaceWheels(strTruck* truck, const vm::Float3* places, const vm::Float4* rotations, bool step)
{
    // The callers pass pointers to runs of four entries, so a truck with six wheels has only its
    // first four placed here, and one with two reads only two entries.
    const uint32_t count = std::min(truck->dwWheels, PLACED_WHEELS);
    for (uint32_t i = 0; i < count; ++i) {
        HOBJECT wheel = truck->hWheels[i];
        if (!wheel)
            continue;
        const vm::Float3 place = step ? StepTowards(wheel->vPosition, places[i]) : places[i];
        strOrientation orientation = wheel->Orientation;
        // The reported rotation replaces the old one without easing, even when the place is
        // stepped. UpdateOrientation has to follow the change and come before the transform is
        // set.
        orientation.qRotation = rotations[i];
        UpdateOrientation(&orientation);
        Engine.SetObjectTransform(wheel, &place, &orientation, false, false);
    }
    truck->WheelsPlacedByNetwork = 1;
}

// The avatar's vehicle is no longer driven from here.
void ReleaseVehicle(HOBJECT vehicle)
{
    vehicle->bPlayerInside = 0;
    Physics.RemoveDriverFigure(vehicle);
}

} // namespace

uint32_t ReadMultiColor()
{
    CScriptFile file;
    if (!file.Open(COLOR_FILE))
        return MULTI_DEFAULT_COLOR;
    uint32_t channels[3] = {};
    for (uint32_t& channel : channels) {
        char line[SCRIPT_LINE_CHARS + 1] = {};
        file.ReadLine(line, SCRIPT_LINE_CHARS);
        const long value = std::strtol(GetToken(line, 0), nullptr, 10);
        // Out-of-range values on either side become 255, so -5 gives full brightness and not 0.
        channel = value < 0 || value > 255 ? 255u : static_cast<uint32_t>(value);
    }
    return 0xFF000000u + channels[0] * 65536u + channels[1] * 256u + channels[2];
}

// Returns the point halfway to the target, after first pulling a start that is too far off up to
// STEP_REACH from it. From 5 units away the start moves to 1.2 and the result lies 0.6 from the
// target; from 1 unit away it lies 0.5 from it. No frame time enters, so the speed of approach
// depends on how often this is called. The division is reached only with a distance above
// STEP_REACH, so never with zero.
vm::Float3 StepTowards(const vm::Float3& current, const vm::Float3& target)
{
    vm::Float3 from = current;
    const vm::Float3 offset = vm::Sub(current, target);
    const float distance = vm::Length(offset);
    if (distance > STEP_REACH)
        from = vm::Add(target, vm::Scale(offset, STEP_REACH / distance));
    return vm::Lerp(from, target, 0.5f);
}

// A null name becomes an empty one and a long name is cut to AVATAR_NAME_MAX characters, with the
// terminator kept in the extra byte.
MsgClientUpAndRunning_t MakeUpAndRunning(uint32_t slot, const char* name, uint32_t colour)
{
    MsgClientUpAndRunning_t msg;
    msg.bSlot = static_cast<uint8_t>(slot);
    std::snprintf(msg.szName, AVATAR_NAME_MAX + 1, "%s", name ? name : "");
    msg.dwColor = colour;
    return msg;
}

// Stores what the server reported and touches no object. A slot that is not connected just loses
// its flags here; its figure goes when UpdateAvatarObjects next finds it inactive.
void CMulti::CopyWorldUpdate(const MsgServerWorldUpdate_t& update)
{
    for (uint32_t s = 0; s < MULTI_AVATARS; ++s) {
        strMultiAvatar& a = m_Avatars[s];
        const strMultiPlayerState& state = update.States[s];
        if (!update.bConnected[s]) {
            a.bActive = 0;
            a.bRegistered = 0;
            continue;
        }
        a.bActive = 1;
        // While the get-in or get-out has not arrived, the places stay.
        if (a.bInVehicle == state.bDriving) {
            a.vPosition = state.vPosition;
            a.vRearPosition = state.vRearPosition;
            a.vFrontPosition = state.vFrontPosition;
            a.vRearBodyPosition = state.vRearBodyPosition;
            a.vForward = state.vForward;
            a.vRearForward = state.vRearForward;
            a.vFrontForward = state.vFrontForward;
            a.vRearBodyForward = state.vRearBodyForward;
            // Changes only together with the places, so bDriving always tells whether the stored
            // places belong to a vehicle or to a walking player.
            a.bDriving = state.bDriving;
        }
        a.bMoving = state.bMoving;
        // Entries 0 to 3 hold the driven vehicle's wheels and 4 to 7 those of the vehicle at its
        // rear. They are copied even while the places above are held back.
        std::copy(state.vWheels, state.vWheels + 4, a.vWheels);
        std::copy(state.vRearWheels, state.vRearWheels + 4, a.vWheels + 4);
        std::copy(state.qWheels, state.qWheels + 4, a.qWheels);
        std::copy(state.qRearWheels, state.qRearWheels + 4, a.qWheels + 4);
    }
}

// Stores the name and colour announced for a slot. The slot can come straight from a network
// record, so one outside the array is dropped.
void CMulti::RegisterPlayer(uint32_t slot, const char* name, uint32_t colour)
{
    if (slot >= MULTI_AVATARS)
        return;
    strMultiAvatar& a = m_Avatars[slot];
    a.bRegistered = 1;
    std::snprintf(a.szName, AVATAR_NAME_MAX + 1, "%s", name ? name : "");
    a.dwColor = colour;
}

void CMulti::SendUpAndRunning()
{
    if (!OnlineLayer() || !m_bMultiOn)
        return;
    const uint32_t own = OwnSlot();
    const uint32_t colour = ReadMultiColor();
    if (own < MULTI_AVATARS)
        m_Avatars[own].dwColor = colour;
    const MsgClientUpAndRunning_t msg = MakeUpAndRunning(own, LocalPersonaName(), colour);
    SendRecordToServer(msg, true);
    // The host's own game registers itself.
    if (HasListenServer())
        RegisterPlayer(0, msg.szName, msg.dwColor);
}

// Sends every known player the names of the others, so that a newcomer and the earlier players
// learn of each other. Slot 0, the host, is sent without the known test and gets no records
// itself. With slots 1 and 2 known, slot 1 is told of 0 and 2, and slot 2 of 0 and 1.
void CMulti::SendPlayerNames()
{
    if (!HasListenServer())
        return;
    const auto known = [this](uint32_t s) { return m_Avatars[s].bActive && m_Avatars[s].bRegistered; };
    for (uint32_t k = 1; k < MULTI_AVATARS; ++k) {
        if (!known(k))
            continue;
        for (uint32_t i = 0; i < MULTI_AVATARS; ++i) {
            if (i == k || (i != 0 && !known(i)))
                continue;
            const MsgClientUpAndRunning_t msg = MakeUpAndRunning(i, m_Avatars[i].szName, m_Avatars[i].dwColor);
            SendRecordToSlot(k, msg, true);
        }
    }
}

void CMulti::UpdateAvatars()
{
    if (!OnlineLayer())
        return;
    // Refreshed before the objects are handled, because UpdateAvatarObjects uses it to tell which
    // slot must not be shown.
    m_iLocalPlayer = static_cast<int32_t>(OwnSlot());
    UpdateAvatarObjects(LocalPersonaName());
}

void CMulti::UpdateAvatarObjects(const char* persona)
{
    // The host's own name and colour are filled in here as long as slot 0 has no name yet.
    if (m_iLocalPlayer == 0 && !m_Avatars[0].szName[0]) {
        std::snprintf(m_Avatars[0].szName, AVATAR_NAME_MAX + 1, "%s", persona ? persona : "");
        m_Avatars[0].dwColor = ReadMultiColor();
    }
    for (uint32_t s = 0; s < MULTI_AVATARS; ++s) {
        strMultiAvatar& a = m_Avatars[s];
        if (!a.bActive) {
            if (a.hObject)
                RemoveAvatar(s);
            a.dwFrames = 0;
            a.bRegistered = 0;
            continue;
        }
        // The local player gets no avatar. A figure already present in his slot is only hidden,
        // not deleted.
        if (static_cast<int32_t>(s) == m_iLocalPlayer) {
            if (a.hObject)
                SetObjectFlags(0, a.hObject, OBJFLAG_DRAWABLE);
            continue;
        }
        if (!a.hObject)
            AddAvatar(s);
        // Loading the figure can fail; hObject then stays null, and the next call tries again.
        if (!a.hObject)
            continue;
        // The walking figure is hidden while its player is in a vehicle, where a separate driver
        // figure takes the seat.
        SetObjectFlags(a.bInVehicle ? 0 : OBJFLAG_DRAWABLE, a.hObject, OBJFLAG_DRAWABLE);
        ++a.dwFrames;
        // Animations start only when the moving flag changes; starting them on each call would
        // hold them at their beginning.
        if (a.bMoving && !a.bPrevMoving)
            PlayObjectAnimation(a.hObject, "run1", 1, 1.0f);
        else if (!a.bMoving && a.bPrevMoving)
            PlayObjectAnimation(a.hObject, "idle1", 1, 1.0f);
        a.bPrevMoving = a.bMoving;

        // bInVehicle and bDriving can disagree for a while around a get-in or get-out. Neither
        // branch then places anything, so a figure is not sent to a vehicle's place, nor a vehicle
        // to a walker's.
        if (!a.bInVehicle) {
            if (!a.bDriving) {
                // A reported height of 10.00 puts the figure's feet at 9.36.
                const vm::Float3 target{a.vPosition.x, a.vPosition.y - FIGURE_DROP, a.vPosition.z};
                const vm::Float3 next = StepTowards(a.hObject->vPosition, target);
                strOrientation orientation = a.hObject->Orientation;
                FaceForward(a.vForward, true, &orientation);
                Engine.SetObjectTransform(a.hObject, &next, &orientation, false, false);
            }
            if (a.hVehicle)
                ReleaseVehicle(a.hVehicle);
        } else if (a.bDriving && a.hVehicle) {
            PlaceDrivenVehicle(s);
        }
    }
}

// Needs a set hVehicle, which the caller tests. The driven vehicle moves first, then its wheels,
// then whatever is hitched at the rear and the front.
void CMulti::PlaceDrivenVehicle(uint32_t slot)
{
    const strMultiAvatar& a = m_Avatars[slot];
    HOBJECT vehicle = a.hVehicle;
    StepVehicle(vehicle, a.vPosition, a.vForward);
    strTruck* truck = vehicle->hTruck;
    if (!truck)
        return;
    vehicle->bPlayerInside = 1;
    // Added only while the seat is empty, so repeated calls do not pile up driver figures.
    if (!truck->hDriver)
        Physics.AddDriverFigure(static_cast<int32_t>(slot), vehicle);
    PlaceWheels(truck, a.vWheels, a.qWheels, true);

    HOBJECT rear = truck->hRearPartner;
    if (rear && rear->hTruck) {
        rear->hTruck->RemotelyHitched = 1;
        // Keeps a hitched vehicle from being nudged every frame: 0.02 off it stays, 0.05 off it is
        // moved to 0.025.
        if (vm::Length(vm::Sub(rear->vPosition, a.vRearPosition)) > HITCHED_SLACK)
            StepVehicle(rear, a.vRearPosition, a.vRearForward);
        // These wheels are put in place at once, with no halfway step. The front vehicle has no
        // reported wheels, so only its body is moved.
        PlaceWheels(rear->hTruck, a.vWheels + PLACED_WHEELS, a.qWheels + PLACED_WHEELS, false);
        PlaceDrawbarBody(rear, &a.vRearBodyPosition);
    }
    HOBJECT front = truck->hFrontPartner;
    if (front && front->hTruck) {
        front->hTruck->RemotelyHitched = 1;
        if (vm::Length(vm::Sub(front->vPosition, a.vFrontPosition)) > HITCHED_SLACK)
            StepVehicle(front, a.vFrontPosition, a.vFrontForward);
    }
}

void CMulti::AddAvatar(uint32_t slot)
{
    // A slot that already has a figure is left alone; a second load would lose the handle of the
    // first.
    if (slot >= MULTI_AVATARS || m_Avatars[slot].hObject)
        return;
    const uint32_t model = slot % MULTI_AVATARS;
    LogUnsigned("Dodaje avatar #", model);
    HOBJECT figure =
        Engine.AddObjectFromFile(OBJECT_SKINMESH, AVATAR_MODELS[model], OBJECT_DEFAULT_FLAGS, 0, nullptr, nullptr,
                                 nullptr);
    strMultiAvatar& a = m_Avatars[slot];
    a.hObject = figure;
    // Matches the idle animation started below, so a player who is already moving switches to the
    // run on the same update.
    a.bPrevMoving = 0;
    if (!figure)
        return;
    PlayObjectAnimation(figure, "idle1", 1, 1.0f);
    const vm::Float3 one{1.0f, 1.0f, 1.0f};
    SetObjectScale(&one, figure);
    UpdateObjectMatrix(figure);
}

// A slot's avatar goes: out of the vehicle it drove (which forgets its
// driver), the host's sync marks for the slot cleared, the figure deleted.
void CMulti::ForgetAvatar(uint32_t slot)
{
    // Does not test hObject; both callers do so first. The vehicle is released before its handle
    // is cleared, since the release needs it.
    strMultiAvatar& a = m_Avatars[slot];
    a.bInVehicle = 0;
    if (a.hVehicle) {
        ReleaseVehicle(a.hVehicle);
        a.hVehicle = nullptr;
    }
    a.bServerInfoSent = 0;
    a.bFieldListSent = 0;
    a.bSeatAnnounced = 0;
    ClearSentToSlot(slot);
    Engine.DeleteObject(a.hObject);
    a.hObject = nullptr;
}

void CMulti::RemoveAvatar(uint32_t slot)
{
    if (slot >= MULTI_AVATARS || !m_Avatars[slot].hObject)
        return;
    m_Avatars[slot].bRegistered = 0;
    ForgetAvatar(slot);
}

void CMulti::RemoveAllAvatars()
{
    // Clearing bActive as well keeps UpdateAvatarObjects from creating the figures again until a
    // world update reports the players as connected.
    for (uint32_t s = 0; s < MULTI_AVATARS; ++s) {
        m_Avatars[s].bActive = 0;
        m_Avatars[s].bRegistered = 0;
        if (m_Avatars[s].hObject)
            ForgetAvatar(s);
    }
}
