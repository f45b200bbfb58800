// A header's bar parts and the sprayers.
//
// Stand-ins until they are built: each only notes its call while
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

void EPhysics::UpdateHeaderBar(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateHeaderBar", vehicle); }
void EPhysics::UpdateBoomlessSprayer(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateBoomlessSprayer", vehicle); }
void EPhysics::UpdateSprayerBars(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateSprayerBars", vehicle); }
