// Stand-ins for the machine behaviours that the per-frame machine update runs
// but that are not built yet: each does nothing to the machine. They are
// replaced by the work that builds them: the machine attachments and the
// front-loader grab (UpdateAttachments, UpdateFrontLoaderGrab), the rake and
// the bale wrapper
// (UpdateRake, UpdateWrapper, FindWrapperBale, PlaceWrapperBale), the wheel
// effects (UpdateWheelDust, UpdateWheelTracks), the implement animations
// (UpdateRollers, UpdatePloughSide, UpdateSpreader), the header bar and the
// sprayers, the scrolling textures and cargo streams, and the orchard
// machines.
//
// While m_bNoteMachineBehaviours is set, each notes its call with the
// vehicle's name in the stand-in journal, so that tests can see the order the
// update runs them in; otherwise they note nothing, since the update runs
// them for every vehicle every frame.
#include "physics/Physics.h"

#include "core/engine/StandInCalls.h"

namespace {

void Note(const EPhysics& physics, const char* name, HOBJECT vehicle)
{
    if (physics.m_bNoteMachineBehaviours)
        NoteStandInCall(name, vehicle ? vehicle->szName : nullptr);
}

} // namespace

void EPhysics::UpdateWrapper(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateWrapper", vehicle); }
void EPhysics::FindWrapperBale(HOBJECT vehicle) { Note(*this, "EPhysics::FindWrapperBale", vehicle); }
void EPhysics::PlaceWrapperBale(HOBJECT vehicle) { Note(*this, "EPhysics::PlaceWrapperBale", vehicle); }
void EPhysics::UpdateFrontLoaderGrab(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateFrontLoaderGrab", vehicle); }
void EPhysics::UpdateRake(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateRake", vehicle); }
void EPhysics::UpdateTrackScroll(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateTrackScroll", vehicle); }
void EPhysics::UpdateOperateScroll(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateOperateScroll", vehicle); }
void EPhysics::UpdateUnloadScroll(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateUnloadScroll", vehicle); }
void EPhysics::UpdateTreePlanter(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateTreePlanter", vehicle); }
void EPhysics::UpdateTreePlatform(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateTreePlatform", vehicle); }
void EPhysics::UpdateBushHarvester(HOBJECT vehicle) { Note(*this, "EPhysics::UpdateBushHarvester", vehicle); }

