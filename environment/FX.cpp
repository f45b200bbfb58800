/*
 * Implements an effect system that shows nothing: creating and finding effects gives null, and
 * updating, drawing and releasing buffers have empty bodies, so callers must cope with a null
 * instance.
 */
#include "environment/FX.h"

CFX::CFX() = default;
CFX::~CFX() = default;

strFXInstance* CFX::CreateEffect(const char*, const vm::Float3*)
{
    return nullptr;
}

void CFX::RenderSprites() {}

const strFXDefinition* CFX::FindDef(const char*)
{
    return nullptr;
}

strFXInstance* CFX::AddEffect(const strFXDefinition*, const vm::Float3*)
{
    return nullptr;
}

void CFX::RemoveEffect(strFXInstance* instance)
{
    delete instance;
}

void CFX::Update() {}
void CFX::OnEnterWorld() {}
void CFX::RemoveAllEffects() {}
void CFX::ReleaseSparkBuffers() {}
void CFX::ReleaseSpriteBuffers() {}
void CFX::ReleaseDistortionNormals() {}
void CFX::RenderDistortion() {}
