#include "environment/FX.h"

CFX::CFX() = default;
CFX::~CFX() = default;

strFXInstance* CFX::CreateEffect(const char*, const vm::Float3*)
{
    return nullptr;
}

void CFX::RemoveEffect(strFXInstance* instance)
{
    delete instance;
}
