#include "core/ActionContext.h"

// No action starts the action camera yet, so there is nothing to animate.
void UpdateActionCamera() {}
