// The game object: drives the game on top of the engine. It initialises the
// game once after the engine, sets up and cleans up every world, runs the
// per-frame game update with its frame-counted world start-up, draws the
// overlay over the scene, flies the scripted camera, queues world starts from
// actions and quests, and joins a server given by "+connect".
//
// Update order of a game frame (MainGameUpdate.cpp): the frames-since-load
// counter, the multiplayer frame, then the menu, the join or the world:
// start-up steps, level dialogues, farm, townspeople, tyre tracks, stations,
// music, windmills, silos, animals, workers; then either the camera flight or
// (while GameActive) quests, player, world scripts, effects, rain, save
// countdown and dust; last the HUD's frame time and the sound manager.
#pragma once

#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>

class ERect;

constexpr int CAMERA_LOOK_AT_NAME = 76;

// Start-up frame landmarks of a world.
constexpr uint32_t STARTUP_LOADING_FRAMES = 49;     // loading frames drawn below this
constexpr uint32_t STARTUP_PLAYER_FRAME = 15;       // player look from here; update from the 16th
constexpr uint32_t STARTUP_DIALOGUE_STOP = 19;
constexpr uint32_t STARTUP_WORLD_READY = 21;
constexpr uint32_t STARTUP_TRAFFIC_AFTER = 22;
constexpr uint32_t STARTUP_MULTI_RUNNING = 28;
constexpr uint32_t STARTUP_LOADING_RELEASE = 39;
constexpr uint32_t STARTUP_FADE_HOLD = 40;
constexpr uint32_t STARTUP_NEW_GAME = 50;

class CMainGame {
public:
    CMainGame();
    virtual ~CMainGame();
    CMainGame(const CMainGame&) = delete;
    CMainGame& operator=(const CMainGame&) = delete;

    // Once, after the engine has started.
    void Init();
    // The engine's enter-world step and world clean-up call these.
    void OnEnterWorld();
    void OnLeaveWorld();
    // The per-frame game update, after the engine update.
    void Update();
    // The frame-counted world start-up steps (from Update).
    void UpdateWorldStart();
    // The player's mouse look, from the engine update.
    void UpdatePlayerLook();
    // The overlay over the scene (HUD, quest texts, debug texts).
    void Render();
    // The black rectangle drawn while a world start is queued.
    void DrawWorldStartFade();
    // The fade's rectangle goes with the world's textures.
    void ReleaseWorldStartFade();
    // The game overlay's full-screen rectangle (the world-start fade), null
    // before the first fade; the credits darken the screen with it.
    static ERect* OverlayRect();
    // Deletes every object named "self_delete".
    void DeleteSelfDeleteObjects();
    // Queues a world start from an action or a quest command; an empty or
    // null name does nothing.
    void SetWorldToStart(const char* worldName);
    // One frame of a scripted camera flight.
    void UpdateCameraMove();
    // The game object's section of a saved game (MainGameSave.cpp): the far
    // distance and the camera flight; false on a short read or a bad string.
    bool Save(FILE* file);
    bool Load(FILE* file);

    uint8_t m_bInitialised = 0;
    float m_fFade = 0.0f;                    // opacity of the world-start fade, 0..1
    uint8_t m_bWorldStartRequested = 0;
    uint8_t m_bCameraMoveActive = 0;
    vm::Float3 m_vCameraMovePosition{0.0f, 0.0f, 0.0f};
    vm::Float3 m_vCameraMoveDirection{0.0f, 0.0f, 0.0f};   // unit, fixed at the start of the flight
    float m_fCameraMoveSpeed = 0.0f;         // units per second
    char m_CameraLookAt[CAMERA_LOOK_AT_NAME] = {};
    // Frames since the current world was entered.
    uint32_t m_StartupFrames = 0;
    // The world runs behind the menu rather than as a game; a new game's
    // request clears it.
    uint8_t m_bMenuWorld = 0;
};

extern CMainGame& MainGame;

// Starts a camera flight from the start object along the line to the
// destination object, looking at the look-at object (quest command
// camera_move). A missing object is logged and no flight starts.
void CameraMove(const char* lookAtName, const char* startName, const char* destName, float speed);

// The game state of a new game or a join: no failure, "Difficulty" 0, the
// save manager's loading and loaded-from-save flags clear, the new-game
// bytes of strGameState clear, Money 20,000 and no loan, every world-script
// variable reset, the start-up frame counter 0 and no task text.
void ResetGameStateForNewGame();

// The "+connect" join, each frame while it is pending and no world is loaded.
void UpdateConnect();
// The join timer of UpdateConnect (seconds).
extern float g_fConnectTimer;
// Whether the join has asked for the internet server list yet.
extern bool g_bConnectListAsked;
