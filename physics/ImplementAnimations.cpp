// The implements' animations: rollers, the plough's side and animations, the
// spreader, the wheels of towed machines.
//
// Stand-ins until they are built: the per-frame ones only note their call
// while m_bNoteMachineBehaviours is set; no plough animation plays and no
// plough turns over, so its side stays as it is.
#include "physics/Physics.h"

#include "core/engine/StandInCalls.h"
#include "physics/Truck.h"

#include <cstdio>

namespace {

void Note(const EPhysics& physics, const char* name, HOBJECT vehicle)
{
    if (physics.m_bNoteMachineBehaviours)
        NoteStandInCall(name, vehicle ? vehicle->szName : nullptr);
}

} // namespace

void EPhysics::UpdateRollers(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateRollers", vehicle); }
void EPhysics::UpdatePloughSide(HOBJECT vehicle) { Note(*this, "EPhysics::UpdatePloughSide", vehicle); }
void EPhysics::UpdateSpreader(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateSpreader", vehicle); }
void EPhysics::SteerTowedWheels(HOBJECT) {}

void EPhysics::PlayPloughAnimation(HOBJECT plough, bool raise, bool, bool)
{
    char text[STANDIN_CALL_TEXT];
    std::snprintf(text, sizeof(text), "%s %s", plough ? plough->szName : "", raise ? "raise" : "lower");
    NoteStandInCall("EPhysics::PlayPloughAnimation", text);
}

void EPhysics::TurnPlough(HOBJECT plough)
{
    NoteStandInCall("EPhysics::TurnPlough", plough ? plough->szName : nullptr);
}
