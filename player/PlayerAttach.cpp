// The hitching checks of the driving update: a trailer behind, a three-point
// implement, a front implement, a header. Each check walks the vehicle list,
// remembers the best candidate of the frame for the HUD's hints and, with the
// attach command down, hitches it, or unhitches what hangs on the vehicle.
// A timer per check keeps one press from both hitching and unhitching. The
// header check also puts a combine's header on a header trolley and takes it
// back.
#include "player/Player.h"

#include "audio/SoundMgr.h"
#include "core/base/Orientation.h"
#include "core/console/Console.h"
#include "core/input/CommandMgr.h"
#include "core/objects/Object.h"
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "physics/cargo/CargoAccessors.h"
#include "physics/machines/MachineParts.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "world/QuestSystem.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int CMD_ATTACH = 33;
constexpr float CHECK_PAUSE = 1.2f;        // a check acts again this long after it acted
constexpr float DETACH_PAUSE = 1.5f;       // a trailer stays hitched at least this long
// Speed windows, m/s.
constexpr float TRAILER_MIN_SPEED = -4.0f, TRAILER_MAX_SPEED = 6.0f;
constexpr float LINKAGE_MIN_SPEED = -2.0f, LINKAGE_MAX_SPEED = 4.0f;
// Upright: the object's up axis dotted with the world up at least this.
constexpr float TRAILER_UPRIGHT = 0.35f, THREE_POINT_UPRIGHT = 0.8f, FRONT_UPRIGHT = 0.5f, HEADER_UPRIGHT = 0.6f;
// Reach between the two hitch points.
constexpr float TRAILER_REACH_HEIGHT = 1.4f, TRAILER_REACH = 0.85f;
constexpr float THREE_POINT_REACH = 1.0f;
constexpr float FRONT_REACH = 1.0f, FRONT_REACH_HEIGHT = 1.0f;
constexpr float HEADER_REACH = 0.45f, HEADER_REACH_HEIGHT = 0.8f;   // between the two "heder" sockets
// Horizontal forward axes of vehicle and implement agree at least this much.
constexpr float THREE_POINT_ALIGN = 0.9f, FRONT_ALIGN = 0.67f, HEADER_ALIGN = 0.76f;
// The header lift is at rest while its angle stays within this of 0.
constexpr float LIFT_AT_REST = 0.02f;
constexpr int32_t GRAIN_COMBINE_ID = 4;    // the combine that pulls grain trailers
constexpr float ATTACH_RANGE = 80.0f, QUIET_RANGE = 40.0f;

strTruck* Record(HOBJECT object) { return object ? object->hTruck : nullptr; }

bool AttachDown() { return CommandMgr.IsCommandHeld(CMD_ATTACH); }

bool Within(float v, float lo, float hi) { return v >= lo && v <= hi; }

vm::Float3 World(HOBJECT object, const vm::Float4& local)
{
    const vm::Float3 p{local.x, local.y, local.z};
    vm::Float3 out = object->vPosition;
    ObjectLocalToWorld(&p, &out, object);
    return out;
}

float Horizontal(const vm::Float3& a, const vm::Float3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The dot of two forward axes laid flat (0 when one stands on end).
float FlatDot(const vm::Float3& fa, const vm::Float3& fb)
{
    const float la = std::sqrt(fa.x * fa.x + fa.z * fa.z);
    const float lb = std::sqrt(fb.x * fb.x + fb.z * fb.z);
    if (la < 1.0e-6f || lb < 1.0e-6f)
        return 0.0f;
    return (fa.x * fb.x + fa.z * fb.z) / (la * lb);
}

float FlatForwardDot(HOBJECT a, HOBJECT b) { return FlatDot(a->Orientation.vForward, b->Orientation.vForward); }

// What every candidate must be: an active object other than the vehicle,
// with a vehicle record, driven by no hired worker or traffic, the player's,
// and upright.
strTruck* CommonCandidate(HOBJECT object, HOBJECT vehicle, float upright)
{
    if (!object || object == vehicle || !object->bActive || object->bAIVehicle)
        return nullptr;
    strTruck* t = Record(object);
    if (!t || !t->bOwned || object->Orientation.vUp.y < upright)
        return nullptr;
    return t;
}

// The nearest object of the vehicle list that meets the common conditions
// and the check's own: `measure` gives the distance the check compares, or
// below 0 for an object that does not qualify. Ties keep the first in list
// order.
template <class Measure>
HOBJECT Nearest(HOBJECT vehicle, float upright, Measure measure)
{
    HOBJECT best = nullptr;
    float bestDistance = 0.0f;
    for (uint32_t i = 0; i < Physics.m_dwTrucks && i < MAX_VEHICLES; ++i) {
        HOBJECT object = Physics.m_hTrucks[i];
        const strTruck* c = CommonCandidate(object, vehicle, upright);
        if (!c)
            continue;
        const float distance = measure(object, *c);
        if (distance < 0.0f)
            continue;
        if (!best || distance < bestDistance) {
            best = object;
            bestDistance = distance;
        }
    }
    return best;
}

// The winner becomes the check's candidate with its hint flag; true when the
// attach command is down to hitch it.
bool Remember(HOBJECT best, HOBJECT& candidate, uint8_t& found)
{
    if (!best)
        return false;
    candidate = best;
    found = 1;
    return AttachDown();
}

// The vehicle's hook point: its upper hook when it has one.
vm::Float3 HookPoint(HOBJECT vehicle)
{
    const strTruck* t = Record(vehicle);
    return World(vehicle, DescriptionOf(t).hak_gorny ? t->HakGorny.vLocal : t->Hak.vLocal);
}

// The trailer's point: the tractor end of its drawbar, or its own hook
// point without a drawbar object.
vm::Float3 DrawbarEnd(HOBJECT trailer)
{
    const strTruck* t = Record(trailer);
    if (t->m_hZaczep)
        return World(t->m_hZaczep, t->m_vSocketTraktora);
    return World(trailer, t->Hak.vLocal);
}

void LogName(const char* what, HOBJECT object)
{
    char line[OBJECT_NAME + 64];
    std::snprintf(line, sizeof(line), "%s%s", what, object ? object->szName : "");
    Console.Print(line);
}

void LightsOff(HOBJECT partner)
{
    Physics.ReverseLightsOff(partner);
    Physics.FrontLightsOff(partner);
    Physics.RearLightsOff(partner);
}

// A trailer or implement takes the vehicle's lights: front, rear and
// reversing, each that is on.
void LightsFollow(HOBJECT vehicle, HOBJECT towed)
{
    const strTruck* t = Record(vehicle);
    if (!t)
        return;
    if (t->FrontLightLevel > 0)
        Physics.FrontLightsOn(towed);
    if (t->bRearLightsOn)
        Physics.RearLightsOn(towed);
    if (t->bReverseLightsOn)
        Physics.ReverseLightsOn(towed);
}

void PlayAt(const char* file, HOBJECT vehicle, float range)
{
    const vm::Float3 point = HookPoint(vehicle);
    SoundMgr.PlaySound3DOnce(file, &point, range);
}

// A front implement or a header hitched by the player: the log line, the
// hitch, the quest hook, the message to the other players and the sound.
void HitchFrontLink(HOBJECT vehicle, HOBJECT implement)
{
    LogName("Zaczepiam ", implement);
    Physics.Zaczep(vehicle, implement);
    QuestSystem::HandleAttach(implement);
    Multi.SendZaczepP(implement, vehicle);
    PlayAt("sounds\\attach_fwd.wav", vehicle, QUIET_RANGE);
}

// The front partner let go of by the player: the sound, the quest hook, the
// unhitch and the message.
void UnhitchFrontLink(HOBJECT vehicle, HOBJECT partner)
{
    PlayAt("sounds\\attach_bck.wav", vehicle, QUIET_RANGE);
    QuestSystem::HandleDetach(partner);
    Physics.OdczepP(vehicle);
    Multi.SendOdczepP(vehicle);
}

// The rear partner let go of by the player: the sound, the partner's lights
// off, the quest hook, the unhitch (the rear hitch, else the front one) and
// the message.
void UnhitchRearLink(HOBJECT vehicle, HOBJECT partner)
{
    PlayAt("sounds\\attach_bck.wav", vehicle, QUIET_RANGE);
    if (partner) {
        LightsOff(partner);
        QuestSystem::HandleDetach(partner);
    }
    Physics.DetachHitched(vehicle, true);
    Multi.SendOdczep(vehicle);
}

} // namespace

void ClearHitchHints(CPlayer& p)
{
    p.m_hTrailerCandidate = p.m_hThreePointCandidate = p.m_hFrontCandidate = p.m_hHeaderCandidate = nullptr;
    p.m_bTrailerFound = p.m_bThreePointFound = p.m_bFrontFound = p.m_bHeaderFound = 0;
    p.m_bTrolleyToLoad = p.m_bTrolleyToUnload = 0;
}

HOBJECT CPlayer::GetHintState() const
{
    if (m_bThreePointFound)
        return m_hThreePointCandidate;
    if (m_bFrontFound)
        return m_hFrontCandidate;
    return nullptr;
}

void CPlayer::CheckTrailerHitch()
{
    // 1.
    m_hTrailerCandidate = nullptr;
    m_bTrailerFound = 0;
    m_fTrailerTimer += m_fFrameTime;
    HOBJECT vehicle = m_hObject;
    strTruck* t = Record(vehicle);
    if (!m_bJazda || m_fTrailerTimer < CHECK_PAUSE || !t || !(t->traktor || t->kombajn))
        return;
    // 2.
    if (HOBJECT partner = t->hRearPartner) {
        const strTruck* p = Record(partner);
        if (p && p->zaczep3p)
            return;
        if (m_fTrailerTimer > DETACH_PAUSE && m_fDetachTimer > DETACH_PAUSE && !m_hFrontCandidate && AttachDown()) {
            Console.Print("Wolam OdczepPrzyczepe z CMD_ATTACH_BCK");
            OdczepPrzyczepe();
            return;
        }
    }
    // 3.
    if (!Within(m_fSpeed, TRAILER_MIN_SPEED, TRAILER_MAX_SPEED))
        return;
    const strVehicleDsc& vd = DescriptionOf(t);
    const vm::Float3 hook = HookPoint(vehicle);
    const vm::Float3& forward = vehicle->Orientation.vForward;
    const HOBJECT best = Nearest(vehicle, TRAILER_UPRIGHT, [&](HOBJECT object, const strTruck& c) {
        if (!c.przyczepa || c.hRearPartner || c.zaczep3p)
            return -1.0f;
        const strVehicleDsc& cd = DescriptionOf(&c);
        if (cd.zaczep3p || cd.truck_only != vd.truck_only || cd.orchard != vd.orchard)
            return -1.0f;
        if (vd.old_manual && !cd.old_tractors_can_attach)
            return -1.0f;
        if (t->kombajn && !(vd.kombajn_id == GRAIN_COMBINE_ID ? c.grain != 0 : cd.header_trolley != 0))
            return -1.0f;
        // 4.
        const vm::Float3 end = DrawbarEnd(object);
        const float across = Horizontal(hook, end);
        if (std::fabs(end.y - hook.y) > TRAILER_REACH_HEIGHT || across > TRAILER_REACH)
            return -1.0f;
        const vm::Float3 to{object->vPosition.x - vehicle->vPosition.x, object->vPosition.y - vehicle->vPosition.y,
                            object->vPosition.z - vehicle->vPosition.z};
        if (to.x * forward.x + to.y * forward.y + to.z * forward.z > 0.0f)
            return -1.0f;
        return across;
    });
    // 5.
    if (Remember(best, m_hTrailerCandidate, m_bTrailerFound))
        ZaczepPrzyczepe();
}

void CPlayer::ZaczepPrzyczepe()
{
    HOBJECT vehicle = m_hObject;
    strTruck* t = Record(vehicle);
    HOBJECT trailer = m_hTrailerCandidate;
    if (!t || t->hRearPartner || !(t->traktor || t->kombajn) || !trailer)
        return;
    m_fTrailerTimer = 0.0f;
    LogName("Player.ZaczepPrzyczepe ", trailer);
    Physics.Zaczep(vehicle, trailer);
    QuestSystem::HandleAttach(trailer);
    LightsFollow(vehicle, trailer);
    Multi.SendZaczep(vehicle, trailer, 0);
    PlayAt("sounds\\attach_machine.wav", vehicle, ATTACH_RANGE);
}

void CPlayer::OdczepPrzyczepe()
{
    HOBJECT vehicle = m_hObject;
    strTruck* t = Record(vehicle);
    if (!t)
        return;
    HOBJECT partner = t->hRearPartner;
    const strTruck* p = Record(partner);
    if (p && p->bale_wrapper && WrapperBale(partner))
        return;
    m_fTrailerTimer = 0.0f;
    m_fDetachTimer = 0.0f;
    LogName("Player.OdczepPrzyczepe ", vehicle);
    UnhitchRearLink(vehicle, partner);
}

void CPlayer::CheckThreePointHitch()
{
    // 1.
    m_hThreePointCandidate = nullptr;
    m_bThreePointFound = 0;
    m_fThreePointTimer += m_fFrameTime;
    if (!m_bJazda) {
        Console.Print("Wychodze z Zaczepienie3P no !m_bJazda");
        return;
    }
    HOBJECT vehicle = m_hObject;
    strTruck* t = Record(vehicle);
    if (m_fThreePointTimer < CHECK_PAUSE || m_fFrontTimer < CHECK_PAUSE || !t || !t->traktor || !t->zaczep3p ||
        !Within(m_fSpeed, LINKAGE_MIN_SPEED, LINKAGE_MAX_SPEED))
        return;
    // 2.
    if (HOBJECT partner = t->hRearPartner) {
        const strTruck* p = Record(partner);
        if (!p || !p->zaczep3p)
            return;
        if (!m_hFrontCandidate && AttachDown() && t->LiftState[0] == LIFT_LOWERED) {
            Odczep3P();
            m_fThreePointTimer = 0.0f;
            return;
        }
    }
    // 3.
    const strVehicleDsc& vd = DescriptionOf(t);
    const vm::Float3 point = World(vehicle, t->Zaczep3P.vLocal);
    const vm::Float3& forward = vehicle->Orientation.vForward;
    const HOBJECT best = Nearest(vehicle, THREE_POINT_UPRIGHT, [&](HOBJECT object, const strTruck& c) {
        if (!c.przyczepa || !c.zaczep3p || c.hRearPartner)
            return -1.0f;
        const strVehicleDsc& cd = DescriptionOf(&c);
        if (cd.front3p || cd.orchard != vd.orchard)
            return -1.0f;
        const vm::Float3 other = World(object, c.Zaczep3P.vLocal);
        const float distance = Distance(point, other);
        if (distance > THREE_POINT_REACH || FlatForwardDot(vehicle, object) < THREE_POINT_ALIGN)
            return -1.0f;
        const vm::Float3 back{point.x - other.x, point.y - other.y, point.z - other.z};
        if (back.x * forward.x + back.y * forward.y + back.z * forward.z <= 0.0f)
            return -1.0f;
        return distance;
    });
    if (Remember(best, m_hThreePointCandidate, m_bThreePointFound))
        AttachThreePoint();
}

void CPlayer::AttachThreePoint()
{
    HOBJECT vehicle = m_hObject;
    strTruck* t = Record(vehicle);
    HOBJECT implement = m_hThreePointCandidate;
    if (!t || !t->traktor || !t->zaczep3p || t->hRearPartner || !implement)
        return;
    m_fThreePointTimer = 0.0f;
    LogName("Zaczepiam ", implement);
    Physics.Zaczep3P(vehicle, implement);
    LightsFollow(vehicle, implement);
    QuestSystem::HandleAttach(implement);
    Multi.SendZaczep(vehicle, implement, 1);
    PlayAt("sounds\\attach_fwd.wav", vehicle, QUIET_RANGE);
}

void CPlayer::Odczep3P()
{
    HOBJECT vehicle = m_hObject;
    strTruck* t = Record(vehicle);
    if (!t || !t->hRearPartner)
        return;
    HOBJECT partner = t->hRearPartner;
    Console.Print("Odczep3P");
    m_fThreePointTimer = 0.0f;
    m_fDetachTimer = 0.0f;
    UnhitchRearLink(vehicle, partner);
}

void CPlayer::CheckFrontHitch()
{
    // 1.
    m_hFrontCandidate = nullptr;
    m_bFrontFound = 0;
    m_fFrontTimer += m_fFrameTime;
    HOBJECT vehicle = m_hObject;
    strTruck* t = Record(vehicle);
    const strVehicleDsc& vd = DescriptionOf(t);
    if (!m_bJazda || m_fFrontTimer < CHECK_PAUSE || m_fThreePointTimer < CHECK_PAUSE || !t || !t->traktor ||
        !vd.zaczep_front3p || !Within(m_fSpeed, LINKAGE_MIN_SPEED, LINKAGE_MAX_SPEED))
        return;
    // 2.
    if (t->hFrontPartner) {
        if (!m_hThreePointCandidate && !m_hTrailerCandidate && AttachDown()) {
            DetachFront();
            m_fFrontTimer = 0.0f;
        }
        return;
    }
    // 3.
    const vm::Float3 point = World(vehicle, t->vFront3P);
    const HOBJECT best = Nearest(vehicle, FRONT_UPRIGHT, [&](HOBJECT object, const strTruck& c) {
        if (!c.przyczepa || c.hRearPartner || c.hFrontPartner)
            return -1.0f;
        const strVehicleDsc& cd = DescriptionOf(&c);
        if (!cd.front3p || cd.orchard != vd.orchard)
            return -1.0f;
        const vm::Float3 other = World(object, c.vFront3P);
        const float across = Horizontal(point, other);
        if (across > FRONT_REACH || std::fabs(other.y - point.y) > FRONT_REACH_HEIGHT ||
            FlatForwardDot(vehicle, object) < FRONT_ALIGN)
            return -1.0f;
        return across;
    });
    if (Remember(best, m_hFrontCandidate, m_bFrontFound))
        AttachFront();
}

void CPlayer::AttachFront()
{
    HOBJECT vehicle = m_hObject;
    strTruck* t = Record(vehicle);
    HOBJECT implement = m_hFrontCandidate;
    if (!t || !t->traktor || t->hFrontPartner || !implement)
        return;
    m_fFrontTimer = 0.0f;
    HitchFrontLink(vehicle, implement);
}

void CPlayer::DetachFront()
{
    HOBJECT vehicle = m_hObject;
    strTruck* t = Record(vehicle);
    if (!t || !t->hFrontPartner)
        return;
    m_fFrontTimer = 0.0f;
    m_fDetachTimer = 0.0f;
    UnhitchFrontLink(vehicle, t->hFrontPartner);
}

void CPlayer::CheckHeaderHitch()
{
    // 1.
    m_hHeaderCandidate = nullptr;
    m_bHeaderFound = 0;
    m_bTrolleyToLoad = 0;
    m_bTrolleyToUnload = 0;
    m_fHeaderTimer += m_fFrameTime;
    HOBJECT combine = m_hObject;
    strTruck* t = Record(combine);
    if (m_fHeaderTimer < CHECK_PAUSE || !m_bJazda || !t || !t->kombajn || !t->hLiftPart)
        return;
    // 2.
    HOBJECT ahead = Physics.FindHeaderTrolleyAhead(combine);
    HOBJECT nearby = Physics.FindNearestHeaderTrolley(combine);
    if (!ahead && !nearby && !Within(t->HeaderLiftShown, -LIFT_AT_REST, LIFT_AT_REST))
        return;
    // 3.
    if (m_fDetachTimer > CHECK_PAUSE) {
        if (nearby) {
            m_bTrolleyToLoad = 1;
            if (AttachDown()) {
                Physics.PutHeaderOnTrolley(combine, nearby);
                m_fDetachTimer = 0.0f;
                return;
            }
        } else if (ahead) {
            m_hHeaderCandidate = ahead->hTruck->hCarriedHeader;
            m_bTrolleyToUnload = 1;
            if (AttachDown()) {
                Physics.TakeHeaderFromTrolley(ahead, combine);
                m_hHeaderCandidate = nullptr;
                m_fDetachTimer = 0.0f;
                return;
            }
        }
    }
    // 4.
    if (t->hFrontPartner && !t->hRearPartner && m_fDetachTimer > CHECK_PAUSE && AttachDown()) {
        DetachHeader();
        return;
    }
    // 5.
    if (!Within(m_fSpeed, TRAILER_MIN_SPEED, TRAILER_MAX_SPEED))
        return;
    vm::Float3 lift{0.0f, 0.0f, 0.0f};
    strOrientation liftTurn;
    ReadSocketOrOrigin(t->hLiftPart, "heder", &lift, &liftTurn);
    const int32_t id = DescriptionOf(t).kombajn_id;
    const HOBJECT best = Nearest(combine, HEADER_UPRIGHT, [&](HOBJECT object, const strTruck& c) {
        // A header on a trolley is taken back through the trolley only:
        // hitched directly, the trolley would go on carrying it against
        // the combine's hinge.
        if (!c.heder || c.hFrontPartner || DescriptionOf(&c).kombajn_id != id || Physics.FindTrolleyCarrying(object))
            return -1.0f;
        vm::Float3 socket{0.0f, 0.0f, 0.0f};
        strOrientation turn;
        ReadSocketOrOrigin(object, "heder", &socket, &turn);
        const float across = Horizontal(lift, socket);
        if (across > HEADER_REACH || std::fabs(socket.y - lift.y) > HEADER_REACH_HEIGHT ||
            FlatDot(liftTurn.vForward, turn.vForward) < HEADER_ALIGN)
            return -1.0f;
        return across;
    });
    if (Remember(best, m_hHeaderCandidate, m_bHeaderFound))
        AttachHeader();
}

void CPlayer::AttachHeader()
{
    HOBJECT combine = m_hObject;
    strTruck* t = Record(combine);
    HOBJECT header = m_hHeaderCandidate;
    if (!t || !t->kombajn || t->hRearPartner || !header)
        return;
    m_fHeaderTimer = 0.0f;
    HitchFrontLink(combine, header);
}

void CPlayer::DetachHeader()
{
    HOBJECT combine = m_hObject;
    strTruck* t = Record(combine);
    if (!t || !t->hFrontPartner)
        return;
    m_fHeaderTimer = 0.0f;
    m_fDetachTimer = 0.0f;
    UnhitchFrontLink(combine, t->hFrontPartner);
}
