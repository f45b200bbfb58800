// The wheels' dust and tracks.
//
// Stand-ins until the wheel effects are built: each only notes its call while
// m_bNoteMachineBehaviours is set.
#include "physics/Physics.h"

#include "core/engine/StandInCalls.h"

namespace {

void Note(const EPhysics& physics, const char* name, HOBJECT vehicle)
{
    if (physics.m_bNoteMachineBehaviours)
        NoteStandInCall(name, vehicle ? vehicle->szName : nullptr);
}

} // namespace

void EPhysics::UpdateWheelDust(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateWheelDust", vehicle); }
void EPhysics::UpdateWheelTracks(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateWheelTracks", vehicle); }
