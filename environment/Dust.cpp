#include "environment/Dust.h"

// Stand-ins: no dust yet.
void CDust::Update() {}
void CDust::Release() {}
void CDust::ClearGridReady() {}
void CDust::Render() {}
