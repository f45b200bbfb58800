// The engine: frame clock, quit request, world-start request, and the
// engine's share of every frame.
#pragma once

#include "core/objects/Object.h"

#include <cstdint>

struct strActionContext;
namespace plat::gpu { class Context; }

constexpr int ENGINE_EXIT_TEXT = 256;
constexpr int ENGINE_WORLD_NAME = 132;

class EEngine {
public:
    EEngine();
    virtual ~EEngine();
    EEngine(const EEngine&) = delete;
    EEngine& operator=(const EEngine&) = delete;

    // Start-up of the engine's managers, once (EngineInit.cpp).
    void Init();
    bool UpdateFrameTime();
    // The engine's share of a frame; false when the engine is not initialised
    // or "UpdateEngine" is off (EngineUpdate.cpp).
    bool Update();
    // The object pass, the action camera, the visibility pass and the facing
    // pass of a frame.
    void UpdateObjects();
    // The engine holds the keyboard and reads it directly / gives it up, so
    // that keys arrive as window messages (developer console, menu).
    void KeyboardDirectModeOn();
    void KeyboardDirectModeOff();
    // Shut-down of the engine's managers, once (EngineInit.cpp).
    void Shutdown();

    // ---- The frame's drawing ----
    // The camera of the frame: view and projection (EngineCamera.cpp).
    void UpdateCamera();
    // The camera matrices of the frame and the objects' combined matrices.
    void UpdateMotionMatrices();
    // What is drawn over the lit scene: sky, rain, skeletons, translucent
    // subsets, tracks, distortion, dust, power lines and lens flares.
    void RenderWorldEffects(plat::gpu::Context* context);
    // Draws the 3D world through the renderer (EngineRender.cpp).
    void Render();

    // ---- Visibility (EngineVisibility.cpp) ----
    // The visibility test of a mesh or skinned mesh: refreshes its camera
    // distances and in-front byte, then decides its visible byte (kept as it
    // was when neither refreshing nor changed).
    void TestObjectVisibility(HOBJECT object, bool refresh);
    // The visibility test of a light or projector.
    void TestLightVisibility(HOBJECT object);

    // Runs the object's action with the action context (null object:
    // nothing); byPlayer when the player used the object.
    void RunAction(strActionContext* context, HOBJECT object, bool byPlayer);
    // Runs the action of the drawable object with that name.
    void FireAction(const char* name, bool byPlayer);
    // The camera sits in `from` and looks at `at` (engine camera; null
    // `from` ends the look).
    void ForceCameraToLook(HOBJECT from, HOBJECT at);

    // Queues a world to start at the end of the frame.
    void SetWorldToStart(const char* worldName);
    // Sets the quit flag with a text to show after shut-down.
    void Quit(const char* exitText);

    uint64_t GetTickMs() const { return m_Tick; }

    // ---- Object table (ObjectTable.cpp, ObjectIdentity.cpp, ObjectFind.cpp) ----
    // Failures are logged and give null.
    HOBJECT AddObject(const strObjectParams* params);
    // Null position, scale or orientation keep the defaults.
    HOBJECT AddObjectFromFile(uint8_t objectType, const char* fileName, uint32_t flags, uint32_t flags2,
                              const vm::Float3* position, const vm::Float3* scale, const strOrientation* orientation);
    void DeleteObject(HOBJECT object);
    void DeleteAllObjects();
    // Deletes the objects whose delete-me byte is set (end of the frame).
    void DeleteFlaggedObjects();
    // Names the object with its kind's prefix and the number (at least four
    // digits), the number raised until no other object has the name.
    void MakeObjectName(HOBJECT object, int32_t number);
    // Reads or creates "save\NamePrefixes.cfg".
    void LoadNamePrefixes();
    // First match in slot order (sprites never); names compared ignoring the case of A-Z.
    HOBJECT FindObjectByName(const char* name, bool onlyDrawable, bool onlyVehicles) const;
    HOBJECT FindObjectByPesel(const strPesel* pesel) const;
    // A mesh object of the file, made (and finished) when there is none.
    HOBJECT FindOrAddMeshByFile(const char* fileName);
    void SetObjectTransform(HOBJECT object, const vm::Float3* position, const strOrientation* orientation,
                            bool keepPrevious, bool movePhysics);
    // Clears the table and sets the cursor and the marks to their start values.
    void ClearObjectTable();

    // ---- Ties to another object's socket (ObjectTie.cpp) ----
    // Ties the object to the target's socket (tie off unties). Before the
    // engine is initialised the request is remembered and carried out by
    // ResolvePendingTies when a world is entered.
    void TieObject(HOBJECT object, bool tie, const char* targetName, const char* socketName);
    void RememberTie(HOBJECT object, const char* targetName, const char* socketName);
    void ResolvePendingTies();
    // Every frame (camera step): tied objects follow their target's socket.
    void UpdateTies();
    // One slot of that update.
    void UpdateTie(strObject* object);

    // ---- Worlds (WorldStart.cpp) ----
    // Releases everything of the current world.
    void LeaveWorld();
    // The engine's set-up after a world file was read.
    void OnEnterWorld();

    // Object table
    uint32_t m_MeshCursor = 0;          // lowest free mesh slot (END_MESHES when none)
    char m_NamePrefixes[4][4] = {};     // meshes, skinned meshes, lights, sprites
    uint32_t m_TotalObjects = 0;
    // One past the highest slot in use of each kind (ObjectSlots.h walks
    // the table up to them).
    int32_t m_MeshMark = FIRST_MESH;
    int32_t m_SkinMeshMark = FIRST_SKINMESH;
    int32_t m_LightMark = FIRST_LIGHT;
    int32_t m_SpriteMark = FIRST_SPRITE;
    int32_t m_ProjectorMark = FIRST_PROJECTOR;
    strObject m_hObjects[MAX_OBJECTS];

    // Frame timing
    double m_LastTime = 0.0;
    float m_RateAccumulator = 0.0f;
    float m_LastRates[3] = {};
    float m_AverageRate = 0.0f;
    uint32_t m_FramesInWindow = 0;
    float m_FrameTime = 0.0f;
    uint32_t m_FrameNumber = 0;
    uint64_t m_Tick = 0;
    uint64_t m_PrevTick = 0;
    uint64_t m_CounterTicksPerMs = 0;
    int64_t m_CounterAtConstruction = 0;
    float m_WorldClock = 0.0f;
    uint8_t m_bWorldClockRunning = 0;

    // Keyboard
    uint8_t m_bKeyboard = 0;            // the engine holds the keyboard
    uint8_t m_bKeyboardDirectMode = 0;  // the keyboard is read directly (set by the key bindings)
    uint8_t m_bConsoleKeyHeld = 0;      // the developer-console key was down in the previous frame

    // Per-frame object statistics
    uint32_t m_NumVisibilityTests = 0;

    // Requests and state flags
    uint8_t m_bInitialised = 0;
    uint8_t m_bQuit = 0;
    uint8_t m_bExitText = 0;
    char m_ExitText[ENGINE_EXIT_TEXT] = {};
    uint8_t m_bWorldLoading = 0;
    uint8_t m_bWorldLoaded = 0;
    uint8_t m_bWorldReady = 0;
    uint8_t m_bScriptedCamera = 0;      // the camera is not the player's this frame
    // The forced look: the camera sits in "from" (hidden meanwhile, its flags
    // kept aside) and looks at "at".
    HOBJECT m_hForcedLookFrom = nullptr;
    HOBJECT m_hForcedLookAt = nullptr;
    uint32_t m_dwForcedLookSavedFlags = 0;
    // The frame's camera as UpdateMotionMatrices found it.
    vm::Float4x4 m_mFrameView{};
    vm::Float4x4 m_mFrameProjection{};
    vm::Float4x4 m_mFrameInvView{};
    vm::Float3 m_vFrameCamera{0.0f, 0.0f, 0.0f};
    char m_WorldToStart[ENGINE_WORLD_NAME] = {};
    char m_CurrentWorld[256] = {};
    char m_SecondWorld[256] = {};

private:
    void ObjectPass();
    void HedgeRustle(HOBJECT object);
    void VisibilityPass();
    void FacingPass();
};

extern EEngine& Engine;

// The animation step of the visible skinned meshes (camera step).
void UpdateSkinnedMeshes();
// Debug drawing of the skeletons of the visible skinned meshes within 50
// units of the camera.
void DrawObjectSkeletons(plat::gpu::Context* context);

// Leaves the current world and starts the named one ("*..." loads none);
// false when the world file cannot be read, and when a quit signal (SIGTERM,
// SIGINT) stopped the reading of the world's files (no world is current
// then, and the main loop's next event is the quit).
bool StartWorld(EEngine* engine, const char* name);
// Hides or shows every object of a sector.
void SetSectorHidden(bool hidden, int32_t sector);
// Deletes every object at or beyond the distance from the camera.
void WipeOut(EEngine* engine, float distance);
