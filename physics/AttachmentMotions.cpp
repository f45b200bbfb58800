// The motions of the machines' attachments.
#include "physics/Physics.h"

// The bodies are empty, so after MoveAttachment a part keeps exactly the place UpdateAttachments
// read from its parent's socket.
void EPhysics::SpinWheelAttachments(HOBJECT) {}
void EPhysics::UpdateHeaderFold(HOBJECT) {}
void EPhysics::MoveAttachment(HOBJECT, int32_t, const strOrientation*, vm::Float3*, strOrientation*) {}
void EPhysics::TurnWheelAttachment(HOBJECT, int32_t, strOrientation*) {}
void EPhysics::CompleteFold(HOBJECT) {}
