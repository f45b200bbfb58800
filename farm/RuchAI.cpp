#include "farm/RuchAI.h"

// Stand-ins: no job is ever handed out yet.
bool CRuchAI::IsJobInUse(int) { return false; }
void CRuchAI::KonczRobote(int) {}
void CRuchAI::DeleteAllPlanes() {}
void CRuchAI::Update() {}
void CRuchAI::FinishAllJobs() {}
bool CRuchAI::IsHiredMachine(HOBJECT machine) { return m_pIsHiredMachine && m_pIsHiredMachine(machine); }
