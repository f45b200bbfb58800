#include "core/BezierMovers.h"

void UpdateBezierMovers() {}
