#include "core/Controllers.h"

// Stand-in for the input-device subsystem (keyboard, mouse, controllers and
// force feedback): its own issue replaces this file.

namespace {
int s_SelectedController = -1;
}

void CreateDirectInput() {}
void ReleaseDirectInput() {}
int GetControllerCount() { return 0; }
const char* GetControllerName(int) { return ""; }
void SelectController(int index) { s_SelectedController = index; }
int GetSelectedController() { return s_SelectedController; }
