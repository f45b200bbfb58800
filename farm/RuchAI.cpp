#include "farm/RuchAI.h"

// Stand-ins: no job is ever handed out yet.
void CRuchAI::Zlecam(int32_t, int32_t, float) {}
void CRuchAI::SpawnWorker(int) {}
void CRuchAI::UpdateWorker(int) {}
bool CRuchAI::IsJobInUse(int) { return false; }
void CRuchAI::KonczRobote(int) {}
void CRuchAI::NextLaneTarget(strRuchAIJob&) {}
void CRuchAI::Update() {}
void CRuchAI::FinishAllJobs() {}
bool CRuchAI::IsHiredMachine(HOBJECT machine) { return m_pIsHiredMachine && m_pIsHiredMachine(machine); }
