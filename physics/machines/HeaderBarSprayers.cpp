// A header's bar parts and the sprayers.
//
// The bar parts of a "heder_V2" or "heder_V3" header travel along its bar
// from the start socket to the end socket and round again while the machine
// carrying the header is switched on. The header hangs on its combine by the
// front link (the header hitch sets the front partner on both), so the
// carrying machine is the header's front partner.
//
// A switched-on sprayer sprays every 0.05 s: spray effects at the nozzles of
// its unfolded booms (or, without booms, its working effects), the sprayed
// strip handed to the fields as spray work, and 0.4 of its tank used. An
// empty tank switches it off, sent to the other players.
//
// While m_bNoteMachineBehaviours is set, each behaviour notes its call with
// the vehicle's name in the call journal, so that tests can see the order
// the machine update runs them in.
#include "physics/Physics.h"
#include "physics/cargo/CapacityShare.h"
#include "physics/machines/MachineParts.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "environment/FX.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"
#include "ui/Menu.h"

#include <cstdio>

namespace {

constexpr uint32_t BAR_PARTS_V2 = 2;
constexpr uint32_t BAR_PARTS_V3_SIDE = 8;   // on each of the two bars
constexpr float BAR_RATE_V3 = 0.2f;         // of the "heder_V2" rate

constexpr float SPRAY_TICK = 0.05f;
constexpr double SPRAY_USE = 0.4;
constexpr float SPRAY_BEHIND = 4.0f;
constexpr float BOOMLESS_BEHIND = 0.4f;
// Along a boom's "spryskiwacz" socket: four nozzles at these offsets on its
// right axis.
constexpr float NOZZLE_OFFSETS[] = {-2.0f, -0.75f, 0.75f, 2.0f};
// Otherwise up to 20 nozzle sockets of each of these forms.
constexpr const char* NOZZLE_FORMS[] = {"sl%i", "sr%i", "s%i"};
constexpr int NOZZLES_PER_FORM = 20;
constexpr char SPRAY_EFFECT[] = "afx_spray";
// HUD warning 10: the tank is empty.
constexpr uint32_t WARNING_TANK_EMPTY = 10;
constexpr float WARNING_SECONDS = 5.0f;

// The point the share e of the way from one point to the other.
vm::Float3 Between(const vm::Float3& from, const vm::Float3& to, float e)
{
    return {from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e, from.z + (to.z - from.z) * e};
}

// p + a x + b f
vm::Float3 Offset(const vm::Float3& p, const vm::Float3& x, float a, const vm::Float3& f, float b)
{
    return {p.x + a * x.x + b * f.x, p.y + a * x.y + b * f.y, p.z + a * x.z + b * f.z};
}

// One end of the bar; a missing socket is logged and leaves the header's
// own position.
vm::Float3 BarEnd(HOBJECT header, const char* socket, const char* missing)
{
    vm::Float3 point{0.0f, 0.0f, 0.0f};
    if (!ReadSocketOrOrigin(header, socket, &point, nullptr))
        LogStr2(header->szFileName, missing);
    return point;
}

void PlacePart(HOBJECT part, const vm::Float3& at, const strOrientation& orientation)
{
    if (part)
        Engine.SetObjectTransform(part, &at, &orientation, false, false);
}

void ShowWarning(uint32_t warning)
{
    Panel.m_dwWarning = warning;
    Panel.m_fWarningTime = WARNING_SECONDS;
}


uint8_t CurrentField() { return static_cast<uint8_t>(PlantMgr.m_dwCurrentField.load()); }

// The steps every sprayer tick begins with; false when the tick ends there:
// an unhitched trailed sprayer switches itself off, a sprayer working in
// another world sprays nothing here, the tick waits for its time, and an
// empty tank switches the sprayer off (sent).
bool BeginSprayTick(EPhysics& physics, HOBJECT sprayer, strTruck* t)
{
    // 1.
    if (!t->hRearPartner && t->przyczepa) {
        t->CmdWorkOn = 0;
        return false;
    }
    // The tick sprays in the world the sprayer works in; the others get its
    // cells and its tank.
    if (!Multi.WorksHere(sprayer))
        return false;
    // 2.
    t->SprayTimer -= physics.m_fDt;
    if (t->SprayTimer > 0.0f)
        return false;
    t->SprayTimer = SPRAY_TICK;
    // 3.
    if (t->dTankContent <= 0.0) {
        t->dTankContent = 0.0;
        ShowWarning(WARNING_TANK_EMPTY);
        physics.MachineCmdOnOff(sprayer, true);
        return false;
    }
    return true;
}

// The sprayed strip, `half` to each side of the sprayer and `behind` back,
// goes to the fields; then the tank is used.
void SprayStrip(HOBJECT sprayer, strTruck* t, float half, float behind)
{
    // 5.
    const vm::Float3 P = sprayer->vPosition;
    const vm::Float3 X = sprayer->Orientation.vRight;
    const vm::Float3 F = sprayer->Orientation.vForward;
    const vm::Float3 A = Offset(P, X, half, F, -behind);
    const vm::Float3 B = Offset(P, X, -half, F, -behind);
    PlantMgr.QueueToolWork(WK_SPRAY, CurrentField(), &A, &B, &F, 0, 1);
    // 6.
    t->dTankContent -= SPRAY_USE;
    if (t->dTankContent <= 0.0) {
        t->dTankContent = 0.0;
        ShowWarning(WARNING_TANK_EMPTY);
    }
    t->dFillFactor = CapacityShare(t->dTankContent, DescriptionOf(t).grain_capacity);
}

// 4. Spray effects at the nozzles of each unfolded boom part.
void SprayFromBooms(const strTruck* t)
{
    for (int k = 0; k < TRUCK_ATTACHMENTS; ++k) {
        HOBJECT boom = t->hAttachments[k];
        if (!boom || t->FoldAngle[k] == 0.0f)
            continue;
        vm::Float3 S{0.0f, 0.0f, 0.0f};
        strOrientation O;
        if (ReadSocketOrOrigin(boom, "spryskiwacz", &S, &O)) {
            for (const float a : NOZZLE_OFFSETS) {
                const vm::Float3 at = Offset(S, O.vRight, a, O.vForward, 0.0f);
                FX.CreateEffect(SPRAY_EFFECT, &at);
            }
            continue;
        }
        for (const char* form : NOZZLE_FORMS) {
            for (int i = 0; i < NOZZLES_PER_FORM; ++i) {
                char socket[16];
                std::snprintf(socket, sizeof(socket), form, i);
                if (ReadSocketOrOrigin(boom, socket, &S, nullptr))
                    FX.CreateEffect(SPRAY_EFFECT, &S);
            }
        }
    }
}

} // namespace

void EPhysics::UpdateHeaderBar(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateHeaderBar", vehicle);
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->heder)
        return;
    const strVehicleDsc& d = DescriptionOf(t);
    // 1. The parts travel while the carrying machine is switched on.
    const strTruck* carrier = t->hFrontPartner ? t->hFrontPartner->hTruck : nullptr;
    if (carrier && carrier->CmdWorkOn) {
        t->BarPhase += d.heder_V2 ? m_fDt : BAR_RATE_V3 * m_fDt;
        if (t->BarPhase > 1.0f)
            t->BarPhase -= 1.0f;
    }
    // 2.
    const uint32_t n = d.heder_V3 ? BAR_PARTS_V3_SIDE : d.heder_V2 ? BAR_PARTS_V2 : 0;
    if (n == 0)
        return;
    const strOrientation& O = vehicle->Orientation;
    float e = t->BarPhase;
    const float step = 1.0f / static_cast<float>(n);
    if (d.heder_V2) {
        // 3. One bar (also when "heder_V3" is there too).
        const vm::Float3 S = BarEnd(vehicle, "bar_start", " - failed to read socket bar_start");
        const vm::Float3 E = BarEnd(vehicle, "bar_end", " - failed to read socket bar_end");
        for (uint32_t i = 0; i < n; ++i) {
            PlacePart(t->BarParts[i], Between(S, E, e), O);
            e += step;
            if (e > 1.0f)
                e -= 1.0f;
        }
        return;
    }
    // 4. A left and a right bar, their parts in step.
    const vm::Float3 SL = BarEnd(vehicle, "bar_start_left", " - failed to read socket bar_start");
    const vm::Float3 EL = BarEnd(vehicle, "bar_end_left", " - failed to read socket bar_end");
    const vm::Float3 SR = BarEnd(vehicle, "bar_start_right", " - failed to read socket bar_start");
    const vm::Float3 ER = BarEnd(vehicle, "bar_end_right", " - failed to read socket bar_end");
    for (uint32_t i = 0; i < n; ++i) {
        PlacePart(t->BarParts[i], Between(SL, EL, e), O);
        PlacePart(t->BarParts[i + n], Between(SR, ER, e), O);
        e += step;
        if (e > 1.0f)
            e -= 1.0f;
    }
}

void EPhysics::UpdateSprayerBars(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateSprayerBars", vehicle);
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !DescriptionOf(t).sprayer || !t->CmdWorkOn || !BeginSprayTick(*this, vehicle, t))
        return;
    SprayFromBooms(t);
    SprayStrip(vehicle, t, DescriptionOf(t).width, SPRAY_BEHIND);
}

void EPhysics::UpdateBoomlessSprayer(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateBoomlessSprayer", vehicle);
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !DescriptionOf(t).sprayer || !DescriptionOf(t).bez_spryskiwaczy || !t->CmdWorkOn ||
        !BeginSprayTick(*this, vehicle, t))
        return;
    const strVehicleDsc& d = DescriptionOf(t);
    const uint32_t field = PlantMgr.m_dwCurrentField.load();
    Multi.BeginFieldCells(vehicle, field);
    for (uint32_t n = 0; n < d.dwWorkingFX && n < static_cast<uint32_t>(DSC_WORKING_FX); ++n)
        PlantMgr.SpawnWorkingFX(field, vehicle, n, 0, 0, 1);
    Multi.SendFieldCells();
    SprayStrip(vehicle, t, 0.5f * d.width, BOOMLESS_BEHIND);
}
