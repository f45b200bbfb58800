/*
 * Keeps a description count that stays zero, since loading reads nothing.
 */
#include "render/SkinModel.h"

namespace {
int s_AnimationDescriptions = 0;
}

void LoadAnimationDescriptions() {}

void ClearAnimationDescriptions() { s_AnimationDescriptions = 0; }

int AnimationDescriptionCount() { return s_AnimationDescriptions; }
