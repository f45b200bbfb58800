// Creation parameters: physics values for every mesh object whose file name
// contains a fragment, read from "scripts\creation_params.txt".
//
//   // comment                     (a line whose first two characters are //)
//   wildcart <fragment>            opens the next entry
//   physics <kind> <value> <text>  the open entry's physics description
#pragma once

#include <cstdint>

constexpr int MAX_CREATION_PARAMS = 128;
constexpr int CREATION_PARAMS_TEXT = 256;

struct strCreationParams {
    char szFragment[CREATION_PARAMS_TEXT] = {};   // part of an object file name
    int32_t iPhysicsKind = 0;
    float fPhysicsValue = 0.0f;
    char szPhysicsText[CREATION_PARAMS_TEXT] = {};
};
