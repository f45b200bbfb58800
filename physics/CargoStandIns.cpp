#include "physics/Physics.h"
