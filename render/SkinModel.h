// Skinned models shared by file name, and the animation descriptions read at
// engine start.
//
// Stand-in until the skinned models are built (rendering): the description
// script is not read, so there are no descriptions. The skinned-model unit
// replaces this one.
#pragma once

void LoadAnimationDescriptions();
// The shut-down forgets every description.
void ClearAnimationDescriptions();
int AnimationDescriptionCount();
