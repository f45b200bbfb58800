// The game object: drives the game after the engine (enter and leave worlds,
// the per-frame game update).
#pragma once

// Stand-in until the game object is built: initialisation opens the menu or
// requests the start world, and the frame update does nothing.
class CMainGame {
public:
    CMainGame();
    virtual ~CMainGame();
    void Init();
    void Update();
};

extern CMainGame& MainGame;
