#include "environment/Terrain.h"

ETerrain::ETerrain() = default;
ETerrain::~ETerrain() = default;

void ETerrain::Update() {}
