// Crop-dusting planes: one straight flight at 80 m across the field, the
// whole field sprayed the first time the plane passes over it.
#include "farm/RuchAI.h"

// Stand-ins until the planes are built: no plane flies.
void CRuchAI::SpawnPlane(int32_t) {}
void CRuchAI::UpdatePlane(int) {}
void CRuchAI::DeletePlane(int) {}
void CRuchAI::DeleteAllPlanes() {}
