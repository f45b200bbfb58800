#include "multiplayer/Multi.h"

CMulti::CMulti() = default;
CMulti::~CMulti() = default;
