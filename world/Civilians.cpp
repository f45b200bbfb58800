#include "world/Civilians.h"

void CCivilians::ResetZones()
{
    s_bZonesRegistered = false;
    s_fCreateInterval = CIVILIAN_CREATE_INTERVAL;
}

void CCivilians::OnEnterWorld() {}
void CCivilians::RegisterZones() { s_bZonesRegistered = true; }
void CCivilians::CreateCivilians() {}
void CCivilians::Update() {}
void CCivilians::RemoveAll() {}
