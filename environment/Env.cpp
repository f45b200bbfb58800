#include "environment/Env.h"

EEnv::EEnv() = default;
EEnv::~EEnv() = default;

void EEnv::Update(int) {}

void EEnv::UpdateWeather() {}
