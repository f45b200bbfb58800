/*
 * Defines the shared mirror value, starting at 0, and panel and mirror methods with empty bodies,
 * so calling them changes nothing.
 */
#include "physics/PhysicsPanel.h"

float EPhysicsMirror::s_fMirrorValue = 0.0f;

// Stand-ins: no panel or mirror resources exist yet.
void EPhysicsPanel::LoadTextures() {}
void EPhysicsPanel::Release() {}
void EPhysicsPanel::Render() {}

void EPhysicsMirror::CreateWhiteRect() {}
void EPhysicsMirror::CreateResources() {}
void EPhysicsMirror::ClearState() {}
void EPhysicsMirror::Release() {}
void EPhysicsMirror::ReleaseDeviceObject() {}
void EPhysicsMirror::Update() {}
