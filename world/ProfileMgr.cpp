#include "world/ProfileMgr.h"

// Stand-in for the profile subsystem, which reads the eight "%s\save\%i.prf" files.
void CProfileMgr::LoadAll() {}
