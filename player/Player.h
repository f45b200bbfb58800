// The player: the walking figure, the driver of a vehicle and the owner of the
// cameras that follow them. One instance lives for the whole process; its
// world-scoped objects (the hero mesh, the walking body, a small light, the
// weather station) are made when a world starts and deleted when it is left.
//
// The class is split over several files by area:
//   Player.cpp               object, states, per-frame order, input dispatcher,
//                            world entry and exit, developer modes
//   PlayerFoot.cpp           walking, jumping, crouching, falls, steps, voices,
//                            ground under the feet, teleports, paths, riding
//   PlayerCarry.cpp          carrying bales and pallet boxes, the look probe
//   PlayerFootCamera.cpp     mouse look, eye point, head bob and head motion
//   PlayerVehicleCamera.cpp  cab and chase views
//   PlayerVehicleInput.cpp   driving keys and the gearbox models
//   PlayerDriving.cpp        the driving update: steering, drive force, revs,
//                            fuel, engine heat, skill
//   PlayerDrivingEffects.cpp wheel bumps, tool jolts, pose, exhaust, engine
//                            sound, reverse beep, roof test, front loader
//   PlayerGetIn.cpp          get-in/get-out checks, GetIn/GetOut, the climbing
//                            transitions and the cab door
//   PlayerAttach.cpp         hitching checks while driving
//   PlayerSave.cpp           the player section of a saved game
//   WeatherStation.cpp       the weather station
#pragma once

#include "core/base/Orientation.h"
#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>

struct strTexture;
struct strSound;

// Frames of crouching forced by the world script's "Crouch" and by a
// crouching teleport; counted down each frame.
constexpr int32_t PLAYER_FORCED_CROUCH_FRAMES = 3;
constexpr int PLAYER_STATISTICS = 11;
constexpr uint32_t SKILL_DEALER = 9;
// The discount c of a dealer bonus: bonus x 0.01 held to 0..1.
float DealerDiscountOf(float bonus);
constexpr size_t PLAYER_NAME_CHARS = 64;          // object and path names, terminator included
constexpr size_t PLAYER_SOCKET_NAME_CHARS = 67;   // a socket name, terminator included
constexpr float PLAYER_NO_FALL = -1.0e8f;         // fall start height meaning "none"

// Gear ratio tables of the drive models, fixed at program start.
extern const float ManualGearRatios[8];
extern const float ManualRangeFactors[4];
extern const float OldManualRatioTable[8][8];

class CPlayer {
public:
    CPlayer();
    virtual ~CPlayer();
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    // --- object, states, per-frame order (Player.cpp) ---
    void OnEnterWorld();
    void OnLeaveWorld();
    void PlaceAtStartPoint();
    void Update();
    void HandleInput();
    void SetMovementRadius(float radius);
    void EnforceMovementRadius();
    void UpdateFreeFlight();
    void UpdateCrashTest();

    // --- on foot (PlayerFoot.cpp) ---
    void HandleFootInput();
    void UpdateWalking();
    void UpdateFalling();
    void SetCrouch(bool on);
    void ProbeGroundUnderFeet();
    void CheckStepOnAction();
    void PlayStepSound();
    void PlayJumpVoice();
    void PlayFallVoice();
    void SpawnTestSoldier(int kind);
    void TeleportTo(const vm::Float3* point);
    void StartBezierMove(const char* pathName, uint8_t fast);
    void StopBezierMove();
    void UpdateBezierMove();
    void StartMovingOnObject(const char* objectName, const char* socketName);
    void StopMovingOnObject();
    void UpdateMovingOnObject();

    // --- carrying and the look probe (PlayerCarry.cpp) ---
    void UpdateCarrying();
    void HoldCarriedObject();
    void PickUpObject();
    void ThrowCarriedObject();
    void ProbeLookAt();

    // --- cameras (PlayerFootCamera.cpp, PlayerVehicleCamera.cpp) ---
    void UpdateFootCamera();
    void UpdateFootCameraPosition();
    void UpdateHeadMotion();
    void UpdateVehicleCamera();
    void UpdateCabCamera();

    // --- driving keys and gearbox (PlayerVehicleInput.cpp) ---
    void HandleVehicleInput();
    int UpdateGearbox();
    int UpdateCvtDrive();
    int UpdateAutomaticGearbox();
    int UpdateOldManualGearbox();
    int UpdateManualGearbox();

    // --- driving update (PlayerDriving.cpp) ---
    void UpdateDriving();
    void SampleVelocity();
    void UpdateSteering();
    void UpdateDriveForce();
    void DriveManual();
    void DriveCvt();
    void DriveAutomatic();
    void UpdateParking();
    void UpdateRevs();
    float RevsManual();
    float RevsAutomatic();
    float RevsCvt();
    void UpdateEngineHeat();

    // --- driving effects (PlayerDrivingEffects.cpp) ---
    void ReleaseTrailerBrake();
    void UpdateWheelBumps();
    void BumpWheels(HOBJECT vehicle);
    void UpdateToolJolts();
    void UpdateVehiclePose();
    void UpdateExhaust();
    void ExhaustPuff();
    void StartEngineSound(const char* file);
    void UpdateEngineSound();
    void StopEngineSound();
    void UpdateReverseBeep();
    void TestRoof();
    void UpdateFrontLoaderManure();

    // --- getting in and out (PlayerGetIn.cpp) ---
    bool CheckGetIn();
    bool GetIn();
    bool CheckGetOut();
    void GetOut(const vm::Float3* point);
    void UpdateGettingIn();
    void UpdateGettingOut();
    void OpenCabDoor(HOBJECT vehicle);
    void CloseCabDoor(HOBJECT vehicle);

    // --- hitching checks while driving (PlayerAttach.cpp) ---
    void CheckTrailerHitch();
    void CheckThreePointHitch();
    void CheckFrontHitch();
    void CheckHeaderHitch();
    // The hitching the checks carry out with the attach command.
    void ZaczepPrzyczepe();
    void OdczepPrzyczepe();
    void AttachThreePoint();
    void Odczep3P();
    void AttachFront();
    void DetachFront();
    void AttachHeader();
    void DetachHeader();
    // The object the HUD's hitching hints point at: the three-point candidate
    // when its flag is set, else the front candidate when its flag is set,
    // else null.
    HOBJECT GetHintState() const;

    // --- weather station (WeatherStation.cpp) ---
    void UpdateMeteoStation(uint8_t force);

    // --- saved game (PlayerSave.cpp) ---
    // The player section; false when it cannot be written or read (the
    // stream then stops). A missing file does nothing and succeeds.
    bool Save(FILE* file);
    bool Load(FILE* file);

    // ===== Fields =====
    // Common key latches: tablet (17), HUD F1-F4 (83-86), multiplayer console (87).
    uint8_t m_bTabletKeyLatch = 0;
    uint8_t m_bHudKeyLatch[4] = {};
    uint8_t m_bConsoleKeyLatch = 0;

    // Getting in and out.
    uint8_t m_bTransitionIn = 0;            // 1 getting in, 0 getting out
    int32_t m_iTransitionPhase = 0;         // 0 or 1
    float m_fTransitionProgress = 0.0f;     // metres done in the current phase
    float m_fTransitionStepTimer = 0.0f;    // seconds since the last metal step sound
    HOBJECT m_hHome = nullptr;              // the world object named "home"
    uint8_t m_bTransition = 0;              // a get-in or get-out transition runs

    float m_fStatistics[PLAYER_STATISTICS] = {};   // skills 0..100 (index 0: driving)
    // The skill rule of driving and field work (PlayerSkills.cpp): skill k
    // grows by max(1 - max(skill, 0) * 0.01, 0.05) * amount, only with no
    // menu open and at 0.1 m/s or more either way; one at 100 or more is set
    // to 100. A changed whole-number part shows the skill notice for 5 s.
    void GrowSkill(uint32_t skill, float amount);
    // The same rule without the menu and speed conditions: hiring a worker,
    // which the tablet does while its menu is open.
    void GrowSkillAtOrder(uint32_t skill, float amount);
    // The dealer bonus (skill 9, 0..100) and the discount c it gives the
    // station prices: the bonus x 0.01 held to 0..1.
    float DealerBonus() const { return m_fStatistics[SKILL_DEALER]; }
    float DealerDiscount() const { return DealerDiscountOf(DealerBonus()); }
    HOBJECT m_hTransitionVehicle = nullptr;

    // Cruise control.
    uint8_t m_bCruiseControl = 0;
    float m_fCruiseSpeed = 0.0f;            // m/s
    float m_fCruiseTimer = 0.0f;

    // Crash-test developer mode ("TestWywalania").
    uint8_t m_bCrashTest = 0;
    float m_fCrashTestProgress = 0.0f;
    uint32_t m_dwCrashTestSegment = 0;
    HOBJECT m_hCrashTestDriver = nullptr;

    HOBJECT m_hHeroLight = nullptr;         // small point light at the camera
    uint8_t m_bLightsKeyLatch = 0;
    float m_fCrouchOffset = 0.0f;           // 0 standing, -0.4 crouched
    float m_fLookProbeTimer = 0.0f;
    float m_fGroundProbeTimer = 0.0f;

    // Head motion while running.
    int32_t m_iHeadMotionSample = 0;
    float m_fHeadMotionSampleTime = 0.0f;
    vm::Float3 m_vHeadOffset{0.0f, 0.0f, 0.0f};
    vm::Float3 m_vHeadAngles{0.0f, 0.0f, 0.0f};
    float m_fHeadMotionWeight = 0.0f;
    float m_fHeadBobRunningTime = 0.0f;
    float m_fStandingTime = 0.0f;           // seconds since standing up (0 crouched)

    uint8_t m_bVehicleKeyLatch[4] = {};     // once-per-press latches of the driving keys
    uint8_t m_bReserved1[2] = {};           // saved and loaded only
    uint8_t m_bJumpKeyLatch = 0;

    double m_dFrameTime = 0.0;              // the frame's seconds, copied at each player step
    float m_fFrameTime = 0.0f;
    double m_dTotalTime = 0.0;              // seconds of walking frames

    // Hitching while driving: each check's candidate of the frame (null:
    // none) and the HUD's hint flags for them, cleared at every walking
    // frame; the trolley hints of the header check.
    HOBJECT m_hTrailerCandidate = nullptr;
    HOBJECT m_hThreePointCandidate = nullptr;
    HOBJECT m_hFrontCandidate = nullptr;
    HOBJECT m_hHeaderCandidate = nullptr;
    uint8_t m_bTrailerFound = 0;
    uint8_t m_bThreePointFound = 0;
    uint8_t m_bFrontFound = 0;
    uint8_t m_bHeaderFound = 0;
    uint8_t m_bTrolleyToLoad = 0;
    uint8_t m_bTrolleyToUnload = 0;

    // Carrying.
    HOBJECT m_hPickUpCandidate = nullptr;
    HOBJECT m_hCarriedObject = nullptr;
    float m_fCarryProbeTimer = 0.0f;
    float m_fTimeCarried = 0.0f;
    float m_fTimeSincePickUp = 0.0f;        // since the last pick-up or drop
    uint8_t m_bMayLoadOrDrop = 0;
    HOBJECT m_hTargetTrailer = nullptr;
    uint8_t m_bTrailerFullHint = 0;
    uint8_t m_bNotNowHint = 0;

    float m_fCameraGlideTime = 0.0f;
    uint8_t m_bReserved2[2] = {};           // saved and loaded only

    // Chase view.
    float m_fZoomTarget = 0.0f;
    float m_fZoom = 0.0f;
    float m_fSwing = 0.0f;
    float m_fSteering = 0.0f;               // current steering -1..1

    // Vehicle cameras.
    float m_fLag = 0.0f;
    float m_fCabYaw = 0.0f;                 // also the chase view's orbit yaw
    float m_fCabPitch = 0.0f;               // also the chase view's orbit pitch
    vm::Float3 m_vLookAtTarget{0.0f, 0.0f, 0.0f};
    vm::Float3 m_vCameraPosition{0.0f, 0.0f, 0.0f};
    strOrientation m_CabCameraOrientation;

    // Driving inputs and outputs.
    float m_fSlopeFactor = 1.0f;
    uint8_t m_bForward = 0;                 // the driven vehicle moves forward
    float m_fThrottlePedal = 0.0f;          // 0..1
    float m_fBrakeInput = 0.0f;             // 0..1
    float m_fShiftTimer = 0.0f;             // -0.2 at a change, raised again by the driving update
    float m_fSteeringInput = 0.0f;          // radians
    float m_fDriveInput = 0.0f;
    vm::Float3 m_vVelocity{0.0f, 0.0f, 0.0f};
    vm::Float3 m_vMovingDirection{0.0f, 0.0f, 1.0f};
    vm::Float3 m_vLastPosition{0.0f, 0.0f, 0.0f};
    float m_fRevs = 0.0f;                   // 0..2.6; 1 stands for 3000 turns a minute (manual)
    float m_fTopSpeed = 0.0f;
    float m_fTargetSpeed = 0.0f;
    float m_fRevsBonus = 0.0f;
    float m_fEngineHeatTimer = 0.0f;
    float m_fDrivingFactor1 = 1.0f;
    float m_fDrivingFactor2 = 1.0f;
    strSound* m_hEngineSound = nullptr;
    float m_fEngineSoundTimer = 0.0f;
    float m_fExhaustTimer = 0.0f;
    float m_fReverseBeepTimer = 0.0f;
    float m_fToolJoltTimer = 0.0f;
    uint8_t m_bRoof = 0;
    float m_fDrivingEffectValue = 0.2f;     // set to 0.2 at world entry
    // Seconds since each hitching check last acted, grown by dt in its own
    // check, and since the last detaching, grown by every player update.
    float m_fTrailerTimer = 0.0f;
    float m_fThreePointTimer = 0.0f;
    float m_fFrontTimer = 0.0f;
    float m_fHeaderTimer = 0.0f;
    float m_fDetachTimer = 0.0f;

    // Gear keys on a geared vehicle: hold and repeat times of commands 21, 22.
    float m_fGearUpHoldTime = 0.0f;
    float m_fGearUpRepeatTime = 0.0f;
    float m_fGearDownHoldTime = 0.0f;
    float m_fGearDownRepeatTime = 0.0f;
    uint8_t m_bDirectionKeyLatch = 0;       // command 80
    uint8_t m_bCameraKeyLatch = 0;          // command 16
    uint8_t m_bHornKeyLatch = 0;            // command 19
    uint8_t m_bSpeedKeyLatch[4] = {};       // commands 35-38
    uint8_t m_bMachineKeyLatch[5] = {};     // commands 20-24

    // Weather station.
    HOBJECT m_hMeteoMast = nullptr;
    HOBJECT m_hMeteoCups = nullptr;
    HOBJECT m_hMeteoVane = nullptr;
    float m_fMeteoCupAngle = 0.0f;
    float m_fMeteoVaneTarget = 0.0f;
    float m_fMeteoVaneAngle = 0.0f;
    float m_fMeteoVaneTimer = 0.0f;

    float m_fTopSpeedHint = 0.0f;           // manual models: speed where the engine reaches 5500

    uint8_t m_bJumping = 0;
    uint8_t m_bMovementPressed = 0;
    uint8_t m_bSkipWalk = 0;
    float m_fJumpSoundTimer = 0.0f;
    float m_fStepTimer = 0.0f;
    uint8_t m_bFoot = 0;                    // left (1) or right (0)
    float m_fWalkSpeedLimit = 0.0f;

    vm::Float3 m_vGroundObjectPosition{0.0f, 0.0f, 0.0f};   // remembered position of the object under the feet
    vm::Float3 m_vGroundObjectMovement{0.0f, 0.0f, 0.0f};
    uint8_t m_bPlaced = 0;
    int32_t m_iForcedCrouchFrames = 0;
    float m_fSideLean = 0.0f;
    float m_fHeadBobPhase = 0.0f;

    // Movement radius (world actions, quest command 36).
    float m_fMovementRadius = 0.0f;
    vm::Float3 m_vMovementCentre{0.0f, 0.0f, 0.0f};

    // Walking along a bezier path.
    int32_t m_iPathPhase = 0;
    char m_szPathName[PLAYER_NAME_CHARS] = {};
    double m_dPathDistance = 0.0;
    double m_dPathLength = 0.0;
    vm::Float3 m_vPathPoint{0.0f, 0.0f, 0.0f};

    float m_fCameraSmoothing = 0.0f;        // set by world actions
    float m_fEngineSpeedValue = 0.0f;       // manual: turns a minute; CVT/automatic: |speed| / 12
    float m_fSlopeTerm = 0.0f;

    // Riding on an object's socket.
    uint8_t m_bMovingOnObject = 0;
    char m_szMovingObjectName[PLAYER_NAME_CHARS] = {};
    char m_szMovingSocketName[PLAYER_SOCKET_NAME_CHARS] = {};

    HOBJECT m_hVehicleToGetInto = nullptr;  // the vehicle in front of the player on foot
    uint8_t m_bAtLoadingSilo = 0;
    uint8_t m_bOnBuyableField = 0;
    float m_fHeadMotionRunningTime = 0.0f;

    uint8_t m_bMovementRadius = 0;          // the movement-radius limit is on
    uint8_t m_bPathMove = 0;
    uint8_t m_bPathMoveFast = 0;
    uint8_t m_bCrouched = 0;
    uint8_t m_bOnGround = 1;
    uint8_t m_bOnGroundBefore = 0;
    uint8_t m_bRunning = 0;
    uint8_t m_bMoving = 0;
    uint8_t m_bMovingBackward = 0;
    uint8_t m_bStrafingLeft = 0;
    uint8_t m_bStrafingRight = 0;
    float m_fEyeHeight = 0.7f;

    uint8_t m_bDeveloperKeyLatch[3] = {};   // commands 68, 72, 73
    uint8_t m_bMenuKeyLatch = 0;

    HOBJECT m_hGroundObject = nullptr;      // the object under the feet
    uint8_t m_bInWater = 0;
    float m_fWaterDip = 0.0f;
    float m_fTimeOutOfWater = 0.0f;

    vm::Float3 m_vPosition{0.0f, 0.0f, 0.0f};
    vm::Float3 m_vPreviousPosition{0.0f, 0.0f, 0.0f};
    vm::Float3 m_vWalkVector{0.0f, 0.0f, 0.0f};
    vm::Float3 m_vHalfExtents{0.25f, 0.92f, 0.25f};
    strOrientation m_LookOrientation;
    float m_fSpeed = 0.0f;                  // signed speed of the driven vehicle, m/s
    // Forward, right and up of the look orientation at the end of the last
    // camera step (the vehicle's axes while driving).
    vm::Float3 m_vPrevForward{0.0f, 0.0f, 1.0f};
    vm::Float3 m_vPrevRight{1.0f, 0.0f, 0.0f};
    vm::Float3 m_vPrevUp{0.0f, 1.0f, 0.0f};
    uint8_t m_bWorldEntered = 0;

    float m_fLookDistance = 0.0f;
    vm::Float3 m_vLookPoint{0.0f, 0.0f, 0.0f};
    float m_fFallStartHeight = PLAYER_NO_FALL;
    uint8_t m_bUseKeyLatch = 0;

    HOBJECT m_hObject = nullptr;            // the hero on foot, the vehicle while driving
    HOBJECT m_hHero = nullptr;
    HOBJECT m_hUsableObject = nullptr;
    uint8_t m_bJazda = 0;                   // driving

    uint8_t m_bExitPossible = 0;
    float m_fTimeInVehicle = 0.0f;
    float m_fExitCheckTimer = 0.0f;
    float m_fTimeSinceExit = 0.0f;

    strOrientation m_VehicleOrientation;
    vm::Float3 m_vVehicleForward{0.0f, 0.0f, 1.0f};
    vm::Float3 m_vVehicleRight{1.0f, 0.0f, 0.0f};
    vm::Float3 m_vVehicleUp{0.0f, 1.0f, 0.0f};

    uint32_t m_dwCameraMode = 1;            // 0/1 cab, 2 near chase, 3 far chase
    uint8_t m_bEnterKeyLatch = 0;
    // Set while the player sleeps (the clock runs at sleep speed); the
    // environment clears it at 6:00.
    uint8_t m_bSleeping = 0;

    // Kept for the engine and the world actions.
    strTexture* m_pPaletteTexture = nullptr;   // "palette_texture.dds", handed over at world entry
    float m_fHeightValue = 0.0f;
    float m_fCameraYaw = 0.0f;              // radians about the vertical axis
    // Mouse-look deltas of the frame, cleared before the look runs.
    float m_fLookDeltaX = 0.0f;
    float m_fLookDeltaY = 0.0f;
};

// A once-per-press key: true on the frame it goes down; the latch then
// follows the key.
inline bool PressedOnce(bool down, uint8_t* latch)
{
    const bool fresh = down && !*latch;
    *latch = down ? 1 : 0;
    return fresh;
}

// Clears the hitching checks' candidates and hint flags.
void ClearHitchHints(CPlayer& player);

// Builds the weather station at the world's "meteo" marker, once.
void CreateMeteoStation();
// Creates the hero and its walking body and preloads the work effects.
void TworzDaneBelowania();

extern CPlayer& Player;
