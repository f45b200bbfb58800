#include "core/Mouse.h"

EMouse::EMouse() = default;
EMouse::~EMouse() = default;

void EMouse::Create() { m_bCreated = 1; }

void EMouse::Release() { m_bCreated = 0; }
