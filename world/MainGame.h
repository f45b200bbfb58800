// The game object: drives the game after the engine (enter and leave worlds,
// the per-frame game update).
#pragma once

#include <cstdint>

// Stand-in until the game object is built: initialisation opens the menu or
// requests the start world, and the frame update runs the menu's update and
// counts its frames as the start-up frame counter (the real counter is reset
// when a world is entered and counted by the world start-up steps).
class CMainGame {
public:
    CMainGame();
    virtual ~CMainGame();
    void Init();
    void Update();
    // The engine's enter-world step and world clean-up call these.
    void OnEnterWorld();
    void OnLeaveWorld();
    // The overlay over the scene (HUD, quest texts, debug texts).
    void Render();
    // Queues a world start from an action or a quest command.
    void SetWorldToStart(const char* worldName);
    // The player's mouse look, from the engine update.
    void UpdatePlayerLook();

    // Frames since the current world was entered.
    uint32_t m_StartupFrames = 0;
};

extern CMainGame& MainGame;
