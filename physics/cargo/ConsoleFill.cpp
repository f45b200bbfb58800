// The developer console's "fill" and "seed": the load and the cargo kind of
// the vehicle of the player's current object, or of what it tows.
//
// The console reads its number with strtod, which takes "nan": a number that
// is not one counts as 0, so that no load, share or kind becomes NaN (a kind
// made from NaN would not even be a number).
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "core/base/Log.h"
#include "core/objects/Object.h"
#include "player/Player.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float COMBINE_FILL_MAX = 1.2f;
constexpr float COMBINE_KIND_MAX = 6.0f;
constexpr float TRAILER_KIND_MAX = 10.0f;
constexpr int32_t KIND_POTATOES = 8;
constexpr int32_t KIND_BEETS = 9;
constexpr int32_t KIND_PLANTER = 8;

float Clamped(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }
float Number(float x) { return std::isnan(x) ? 0.0f : x; }

strTruck* CurrentVehicle()
{
    HOBJECT object = Player.m_hObject;
    strTruck* t = object ? object->hTruck : nullptr;
    return t && t->pDsc ? t : nullptr;
}

strTruck* Behind(const strTruck* t)
{
    strTruck* r = t->hRearPartner ? t->hRearPartner->hTruck : nullptr;
    return r && r->pDsc ? r : nullptr;
}

void SetTank(strTruck* t, double share, double tank)
{
    t->dFillFactor = share;
    t->dTankContent = tank;
}

} // namespace

void EPhysics::ConsoleFill(float x)
{
    strTruck* t = CurrentVehicle();
    if (!t)
        return;
    x = Number(x);
    const strVehicleDsc& d = *t->pDsc;
    // 1.-3. The vehicle itself.
    if (t->kombajn) {
        t->CargoFill = Clamped(x, 0.0f, COMBINE_FILL_MAX);
        t->CargoMass = t->CargoFill * d.grain_capacity;
        return;
    }
    if (t->potatoes_harvester) {
        t->CargoFill = Clamped(x, 0.0f, 1.0f);
        t->iCargoKind = d.beets_only ? KIND_BEETS : KIND_POTATOES;
        t->CargoMass = t->CargoFill * d.grain_capacity;
        return;
    }
    if (d.sprayer) {
        // The tank takes the number as given, its share clamped (kept as
        // the console always did).
        SetTank(t, Clamped(x, 0.0f, 1.0f), x * d.grain_capacity);
        return;
    }
    // 4. What is hitched behind.
    strTruck* r = Behind(t);
    if (!r) {
        LogLine("Nie ma przyczepy");
        return;
    }
    const strVehicleDsc& rd = *r->pDsc;
    const double c = Clamped(x, 0.0f, 1.0f);
    if (r->grain || r->siewnik) {
        r->CargoFill = c;
        r->CargoMass = c * rd.grain_capacity;
        char line[DSC_NAME + 128];
        std::snprintf(line, sizeof(line), "Ustawiam fill dla %s na %f kilo (grain capacity == %f).", rd.name,
                      r->CargoMass, rd.grain_capacity);
        LogLine(line);
    }
    if (!r->przyczepa)
        return;
    if (r->nawoz)
        SetTank(r, c, c * rd.grain_capacity);
    if (rd.sprayer)
        SetTank(r, c, c * rd.grain_capacity);
    if (rd.potatoes_harvester) {
        r->CargoFill = c;
        r->CargoMass = c * rd.grain_capacity;
        r->iCargoKind = rd.potatoes_only ? KIND_POTATOES : KIND_BEETS;
    }
    if (r->prasa)
        r->BalerFill = c;
    if (r->sadzarka)
        r->iCargoKind = KIND_PLANTER;
}

void EPhysics::ConsoleSeed(float x)
{
    strTruck* t = CurrentVehicle();
    if (!t)
        return;
    x = Number(x);
    if (t->kombajn) {
        t->iCargoKind = static_cast<int32_t>(Clamped(x, 0.0f, COMBINE_KIND_MAX));
        return;
    }
    strTruck* r = Behind(t);
    if (!r)
        return;
    if (r->grain || r->siewnik)
        r->iCargoKind = static_cast<int32_t>(Clamped(x, 0.0f, TRAILER_KIND_MAX));
    if (r->sadzarka)
        r->iCargoKind = KIND_PLANTER;
}
