#include "environment/FX.h"

CFX::CFX() = default;
CFX::~CFX() = default;

void CFX::RemoveEffect(strFXInstance* instance)
{
    delete instance;
}
