// Townspeople: people walking and idling in the world's spawn zones.
//
// Stand-in until the townspeople are built (world, scripting and game flow):
// no zone or body exists; the frame time, the zones' registered flag and the
// creation interval are kept. The townspeople unit replaces this one.
#pragma once

constexpr float CIVILIAN_CREATE_INTERVAL = 0.1f;

class CCivilians {
public:
    // World entry: zones unregistered, counters cleared, creation interval 0.1 s.
    static void ResetZones();
    static void OnEnterWorld();
    static void RegisterZones();
    // The timed creation step.
    static void CreateCivilians();
    static void Update();
    // World leave: every townsperson removed, the body pool emptied.
    static void RemoveAll();

    static inline float s_fFrameTime = 0.0f;
    static inline bool s_bZonesRegistered = false;
    static inline float s_fCreateInterval = CIVILIAN_CREATE_INTERVAL;
};
