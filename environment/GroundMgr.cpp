#include "environment/GroundMgr.h"

PGroundMgr::PGroundMgr() = default;
PGroundMgr::~PGroundMgr() = default;

void PGroundMgr::Clear() { m_DecalCount = 0; }
void PGroundMgr::ClearEffects() { m_DecalCount = 0; }

void PGroundMgr::Init() { m_bInitialised = 1; }

void PGroundMgr::Update() {}

void PGroundMgr::Release() { m_bInitialised = 0; }

void PGroundMgr::Reset() { m_DecalCount = 0; }

void PGroundMgr::LoadTextures() {}
void PGroundMgr::AddEffect(const vm::Float3&, const vm::Float3&, int32_t, const vm::Float3&) {}

void PGroundMgr::Render(plat::gpu::Context*) {}
bool PGroundMgr::Save(FILE*) { return true; }
bool PGroundMgr::Load(FILE*) { return true; }
