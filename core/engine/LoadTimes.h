// Load timers: the time spent creating the world's physics and loading the
// mesh cache files, logged once at the 30th start-up frame of a world.
#pragma once

struct strLoadTimes {
    float fPhysicsCreation = 0.0f;
    float fOptLoading = 0.0f;
};

extern strLoadTimes& g_LoadTimes;

// Called by every engine update; logs the two times at the game object's
// 30th start-up frame. Nothing writes the timers yet, so both log 0.
void LogLoadTimes();
