// Game controllers and force feedback.
#pragma once

// Stand-in until the input-device subsystem lands: no controller is detected,
// and creating or releasing the devices does nothing.
void CreateDirectInput();
void ReleaseDirectInput();
int GetControllerCount();
const char* GetControllerName(int index);
// Selects the controller with this index; -1 selects none.
void SelectController(int index);
int GetSelectedController();
