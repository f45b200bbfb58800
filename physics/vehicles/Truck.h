// One vehicle instance, hung off its engine object's `hTruck` and made with
// `new` by AddTruck when the object's mesh is a description's prefab.
//
// Every Bullet object made for the vehicle (chassis box, compound shape,
// chassis motion state and body, raycaster, raycast vehicle, attachment
// bodies with their boxes, motion states and joints, the trailer walls) is
// kept here and freed exactly once by DestroyTruck. Groups of later work
// (hitch links and joints, machine work state, bale sockets, per-frame
// machine state) join as they are built.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>

struct strVehicleDsc;
class btRigidBody;
class btCollisionShape;
class btCompoundShape;
class btMotionState;
class btTypedConstraint;
class btGeneric6DofConstraint;
class btHingeConstraint;
struct strSound;
struct strFXInstance;
struct btVehicleRaycaster;
class btRaycastVehicle;

constexpr int TRUCK_WHEELS = 16;
constexpr int TRUCK_ATTACHMENTS = 16;
constexpr int TRUCK_PISTONS = 31;
constexpr int TRUCK_NAME = 256;
constexpr int TRUCK_SOCKET = 64;
constexpr int TRUCK_SAPLING_OFFSETS = 20;
constexpr int TRUCK_ORCHARD_WORKERS = 8;
constexpr int TRUCK_PALLET_BOXES = 8;          // boxes riding at an orchard machine's box sockets
constexpr int TRUCK_BAR_PARTS = 16;
constexpr int TRUCK_GRAB_JOINTS = 3;
constexpr int TRUCK_LIGHTS = 32;   // light lines of each kind
constexpr int TRUCK_WORKING_FX = 32;   // "working_FX" entries of a description
constexpr int TRUCK_SCROLL_ENTRIES = 8;   // scrolling-texture entries of each kind

constexpr int TRUCK_BALE_SOCKETS = 32;        // a bale trailer's sockets "b01".."b32"
constexpr int TRUCK_BALE_SOCKET_NAME = 64;
constexpr int TRUCK_BALE_SLOTS = 128;         // slots of a bale trailer's grid
constexpr int TRUCK_CRATE_VALUES = 8;         // a loaded pallet box's values kept per slot
constexpr int TRUCK_BALE_KIND_NAME = 256;
constexpr int TRUCK_FRUIT_CRATE_KINDS = 4;     // a lorry's fruit-crate kinds

// Bullet's suspension tuning, as the raycast vehicle takes it.
struct strVehicleTuning {
    float fSuspensionStiffness = 5.88f;
    float fSuspensionCompression = 0.83f;
    float fSuspensionDamping = 0.88f;
    float fMaxSuspensionTravelCm = 500.0f;
    float fFrictionSlip = 10.5f;
    float fMaxSuspensionForce = 6000.0f;
};

// A body of the vehicle with everything it owns.
struct strTruckBody {
    btRigidBody* pBody = nullptr;
    btCollisionShape* pShape = nullptr;
    btMotionState* pMotionState = nullptr;
    btTypedConstraint* pJoint = nullptr;
};

// An effect the vehicle keeps: the instance and the number it was spawned
// with.
struct strTruckGlow {
    strFXInstance* pInstance = nullptr;
    uint32_t dwNumber = 0;
};

// A hook socket: on, its name and its point in the vehicle's space.
struct strTruckHook {
    uint8_t bOn = 0;
    char szSocket[TRUCK_SOCKET] = {};
    vm::Float4 vLocal{0.0f, 0.0f, 0.0f, 0.0f};
};

// A three-point linkage's LiftState: never moved (the lower/raise action
// treats it as lowered), lowered (working), raising, raised, lowering.
constexpr int32_t LIFT_UNTOUCHED = 0, LIFT_LOWERED = 1, LIFT_RAISING = 2, LIFT_RAISED = 3, LIFT_LOWERING = 4;
// A fold's FoldState (and a combine's header's HeaderFoldState): unfolded,
// folding, folded, unfolding.
constexpr int32_t FOLD_UNFOLDED = 0, FOLD_FOLDING = 1, FOLD_FOLDED = 2, FOLD_UNFOLDING = 3;

// The machine state last sent to the other players (the payload of the
// vehicle-values message after the vehicle's Pesel): 56 bytes, written out
// field by field (WriteSyncedState) at these offsets.
struct strSyncedState {
    float Fuel = 0.0f;           // 0
    int32_t CargoKind = 0;       // 4
    double CargoMass = 0.0;      // 8
    double CargoFill = 0.0;      // 16
    double BalerFill = 0.0;      // 24
    double TankLevel = 0.0;      // 32
    double TankFill = 0.0;       // 40
    float Dirt = 0.0f;           // 48, the object's
    float Wear = 0.0f;           // 52, the object's
};
constexpr int SYNCED_STATE_BYTES = 56;
static_assert(sizeof(strSyncedState) == SYNCED_STATE_BYTES, "the synced state block is 56 bytes");

// The block's little-endian image, SYNCED_STATE_BYTES long.
void WriteSyncedState(const strSyncedState& state, uint8_t* out);
// The vehicle's live values as a block (its record's and, dirt and wear, its
// object's); and a block's values made the vehicle's live ones.
strSyncedState LiveSyncedState(const strObject& vehicle);
void SetLiveSyncedState(strObject& vehicle, const strSyncedState& state);

struct strTruck {
    const strVehicleDsc* pDsc = nullptr;   // first member
    HOBJECT hObject = nullptr;
    char szName[TRUCK_NAME] = {};
    uint32_t dwWheels = 0;
    uint8_t reverse_wheels = 0;
    uint8_t player_can_drive = 0;

    // Kind bytes copied from the description.
    uint8_t przyczepa = 0, kombajn = 0, traktor = 0, heder = 0, standard_heder = 0, tur = 0, prasa = 0,
            kostkujaca = 0, sadzarka = 0, siewnik = 0, siewnik_duzy = 0, kosiarka = 0, plug = 0, kultywator = 0,
            bale_wrapper = 0, side_bale_wrapper = 0, grain = 0, staly = 0, nawoz = 0, plynny = 0, special1 = 0,
            potatoes_harvester = 0, bush_harvester = 0, tree_platform = 0, zaczep3p = 0;
    float korekcja_kierownicy = -0.17f;
    float skala_kierowcy = 1.0f;
    float Wysokosc_Podniesienia3P = 0.34f;
    float Wahanie3P1 = 0.4f, Wahanie3P2 = 0.2f, Wahanie3P3 = 0.32f;
    float Przesuniecie3P2 = 0.0f;
    int32_t iWrapperLift = 0, iWrapperElevator = 0, iWrapperWrapper = 0, iWrapperBacklift = 0, iWrapperStretch = -1;
    uint8_t DE = 0, FR = 0, UK = 0, US = 0;
    int32_t klasa = 0;
    float fFuel = 0.0f;
    char szEngineSound[TRUCK_NAME] = {};
    int32_t iFoldState[2] = {0, 2};     // the fold pair: the working end state first, then the folded one
    int32_t FoldState = 0;              // now: an end state, 1 or 3 while moving
    int32_t iPanelFoldState[2] = {0, 2};
    int32_t iCargoKind = 0;             // goods kind of the load: the crop index, 10 silage
    double CargoMass = 0.0;             // the load carried, kilograms
    double CargoFill = 0.0;             // CargoMass as a share of "grain_capacity" (CapacityShare)
    // The tank level and its share; a dung trailer ("dung") keeps its dung
    // load and share here.
    double dTankContent = 100.0;
    double dFillFactor = 1.0;

    // Chassis and wheels.
    btCollisionShape* pChassisBox = nullptr;     // the compound's child
    btCompoundShape* pCompound = nullptr;
    btMotionState* pChassisMotionState = nullptr;
    btRigidBody* m_carChassis = nullptr;
    btVehicleRaycaster* m_vehicleRayCaster = nullptr;
    btRaycastVehicle* m_vehicle = nullptr;
    strVehicleTuning Tuning;
    strVehicleTuning DefaultTuning;
    HOBJECT hWheels[TRUCK_WHEELS] = {};
    float fWheelRadius[TRUCK_WHEELS] = {};
    uint8_t bFront[TRUCK_WHEELS] = {};
    uint8_t bRear[TRUCK_WHEELS] = {};
    uint8_t bInvisible[TRUCK_WHEELS] = {};
    char szWheelSocket[TRUCK_WHEELS][TRUCK_SOCKET] = {};

    // Parts made as engine objects.
    HOBJECT hPistons[TRUCK_PISTONS] = {};
    uint32_t dwPistons = 0;
    HOBJECT hAttachments[TRUCK_ATTACHMENTS] = {};
    char szAttachmentSocket[TRUCK_ATTACHMENTS][TRUCK_SOCKET] = {};
    uint8_t bAttachmentStable[TRUCK_ATTACHMENTS] = {};
    uint8_t bAttachmentGrain[TRUCK_ATTACHMENTS] = {};
    uint8_t bAttachmentMudguard[TRUCK_ATTACHMENTS] = {};
    int32_t iAttachmentParent[TRUCK_ATTACHMENTS] = {};   // -1 the vehicle
    strTruckBody AttachmentBodies[TRUCK_ATTACHMENTS];
    uint32_t dwAttachments = 0;
    HOBJECT hWheelAttachments[TRUCK_ATTACHMENTS] = {};
    int32_t iWheelAttachmentParent[TRUCK_ATTACHMENTS] = {};   // -1 the vehicle
    uint32_t dwWheelAttachments = 0;
    HOBJECT hRollers[TRUCK_ATTACHMENTS] = {};
    // Animated attachments: skinned models at their sockets, each playing
    // its animation in a loop.
    HOBJECT hSkinAttachments[TRUCK_ATTACHMENTS] = {};
    int32_t SkinAttachmentParent[TRUCK_ATTACHMENTS] = {};   // -1 the vehicle, as iAttachmentParent
    char szSkinSocket[TRUCK_ATTACHMENTS][TRUCK_SOCKET] = {};
    char szSkinAnimation[TRUCK_ATTACHMENTS][TRUCK_SOCKET] = {};
    uint32_t dwSkinAttachments = 0;
    // The combine's lift part (an attachment) with its socket, and its
    // hydraulics.
    HOBJECT hLiftPart = nullptr;
    char szLiftSocket[TRUCK_SOCKET] = {};
    HOBJECT hLiftHydraulics = nullptr;
    // The attachment (or animated attachment) that draws the furrows; one of
    // the parts above, not owned twice.
    HOBJECT hFurrowAttachment = nullptr;
    HOBJECT hTrolleyAttachment = nullptr;
    HOBJECT hFront3PAttachment = nullptr;
    // The tipping box's gate, hook, their pistons and the tipping ram's
    // pistons 1 to 4, and its tipping state (1 once built, TrailerTipping.cpp)
    // with its three values: tilt, hook, gate.
    HOBJECT hTrolleyGate = nullptr;
    HOBJECT hTrolleyHook = nullptr;
    HOBJECT hTrolleyGatePiston = nullptr;
    HOBJECT hTrolleyHookPiston = nullptr;
    HOBJECT hTrolleyPistons[4] = {};
    int32_t iTrolleyState = 0;
    float fTrolleyValues[3] = {};
    HOBJECT hZ3P[3] = {};
    HOBJECT hShafts[4] = {};
    HOBJECT hLinkagePistons[2] = {};
    HOBJECT hSteeringWheel = nullptr;
    char szSteeringWheelSocket[TRUCK_SOCKET] = {};
    HOBJECT hManureFork = nullptr;
    HOBJECT hSmallBale = nullptr;
    HOBJECT hDriver = nullptr;

    // The two walls of a bale trailer.
    strTruckBody Walls[2];

    // Hooks; the front three-point hitch's point in the vehicle's space.
    strTruckHook Hak, HakGorny, Zaczep3P, HakSiewnik;
    vm::Float4 vFront3P{0.0f, 0.0f, 0.0f, 0.0f};

    // Hitch links and joints (null when not in use). The vehicle that holds
    // a joint owns it; a trailer owns its drawbar body, the body's compound,
    // the drawbar and thill objects, and the body's box and motion state,
    // which it keeps in its object's second shape and motion state.
    HOBJECT m_hThill = nullptr;
    btCompoundShape* m_pZaczepShape = nullptr;
    HOBJECT m_hZaczep = nullptr;
    vm::Float4 m_vZaczepSocket{0.0f, 0.0f, 0.0f, 0.0f};      // the trailer's drawbar socket, trailer space
    vm::Float4 m_vSocketPrzyczepy{0.0f, 0.0f, 0.0f, 0.0f};   // the drawbar's trailer end, drawbar space
    vm::Float4 m_vSocketTraktora{0.0f, 0.0f, 0.0f, 0.0f};    // the drawbar's tractor end, drawbar space
    char m_szSocketTraktora[TRUCK_SOCKET] = {};
    btRigidBody* btZaczep = nullptr;                     // the drawbar body
    btGeneric6DofConstraint* m_pZaczepJoint = nullptr;   // trailer chassis - drawbar body
    vm::Float4 m_vHederPivot{0.0f, 0.0f, 0.0f, 0.0f};        // the header hinge's pivot, own space
    btGeneric6DofConstraint* m_pHakJoint = nullptr;       // tractor - trailer without drawbar
    btGeneric6DofConstraint* m_pFrontJoint = nullptr;     // tractor - front implement
    btGeneric6DofConstraint* m_p3PJoint = nullptr;        // tractor - three-point implement
    btGeneric6DofConstraint* m_pDrawbarJoint = nullptr;   // tractor - a trailer's drawbar body
    btHingeConstraint* m_pHederJoint = nullptr;           // combine - header
    // The tractor end of the drawbar in world space (the trailer's own hook
    // without a drawbar body), read from its socket every frame by
    // EPhysics::UpdateThill.
    vm::Float3 vDrawbarHook{0.0f, 0.0f, 0.0f};

    // Hitch partners, set on both vehicles of a hitch to the other one (null:
    // none): the rear link for drawbar, no-drawbar and three-point hitches,
    // the front link for front implements and headers.
    HOBJECT hRearPartner = nullptr;
    HOBJECT hFrontPartner = nullptr;

    // Three-point linkage (ThreePointLinkage.cpp): it sets the limits of the
    // tractor's m_p3PJoint and m_pFrontJoint (made and freed by hitching)
    // every frame. The lift values: rear, the implement's height in the rear
    // joint's frame (its lower linear Y limit); front, -0.4 lowered to 0
    // raised.
    float LiftValue[2] = {};                            // rear, front
    // On an implement: its sideways swing behind a tractor, -0.56..0.56.
    float SideDeviation = 0.0f;

    // Driving controls (cleared after every use) and their smoothed steering.
    uint8_t bDriven = 0;
    float fThrottle = 0.0f;
    float fSteering = 0.0f;
    float fBrake = 0.0f;
    float fSmoothSteering = 0.0f;
    uint8_t bRefreshPending = 0;
    uint8_t bOwned = 0;
    uint8_t bFreezeLog = 0;
    vm::Float3 vSaplingOffsets[TRUCK_SAPLING_OFFSETS] = {};

    // Parking: a parked vehicle counts its parked time and, once it has
    // stood long enough, is frozen into static bodies.
    uint8_t bParked = 0;
    float fParkedTime = 0.0f;
    uint8_t bFrozen = 0;
    uint32_t dwAwakeCounter = 0;    // while above 0 the vehicle is not frozen (180 once built)
    float fWakeTimer = 0.0f;        // when it runs out the chassis is active again
    // The chassis's activation state before a quest hid the vehicle; 0
    // while it is not hidden.
    int32_t iStateBeforeHide = 0;

    // Hitches asked for after a saved game was loaded, carried out by the
    // step once the delay counter is 0 (null: none).
    HOBJECT hPendingRearPartner = nullptr;
    HOBJECT hPendingHeader = nullptr;
    HOBJECT hPending3PPartner = nullptr;
    HOBJECT hPendingGrab = nullptr;
    int32_t iHitchDelay = 0;

    // A header trolley's header (null when empty).
    HOBJECT hCarriedHeader = nullptr;
    // The combine's shown header-lift angle (radians, 0 lowered), kept by
    // the attachment motions: the header hinge's limits follow it.
    float HeaderLiftShown = 0.0f;

    // The cab door's angle (radians), 0 shut; the player opens and closes it.
    float fDoorAngle = 0.0f;

    // Engine temperature, 0 when cold; the driving update raises it.
    float fEngineTemperature = 0.0f;
    // A combine overloaded by cutting too fast alternates pauses and shakes:
    // shaking now, and the time left of the present pause or shake.
    uint8_t bOverloadShake = 0;
    float fOverloadShakeTimer = 0.0f;
    // The combine's looping mowing sound (null when none).
    strSound* hMowingSound = nullptr;

    // Work objects of the machines, deleted with the vehicle: the orchard
    // machines' worker figures and saplings, a header's bar parts.
    HOBJECT OrchardWorkers[TRUCK_ORCHARD_WORKERS] = {};
    HOBJECT Saplings[TRUCK_SAPLING_OFFSETS] = {};
    HOBJECT BarParts[TRUCK_BAR_PARTS] = {};
    // The pallet boxes riding at an orchard machine's box sockets (null when
    // none): cargo of the machine, not loose goods.
    HOBJECT PalletBoxes[TRUCK_PALLET_BOXES] = {};
    // The box sockets found in the present frame: the boxes in use.
    uint32_t PalletBoxCount = 0;
    // The header bar's travel phase of its first part (0..1), and a
    // sprayer's time to its next spray (HeaderBarSprayers.cpp).
    float BarPhase = 0.0f;
    float SprayTimer = 0.0f;
    // The front loader's three joints while it holds a bale.
    btGeneric6DofConstraint* GrabJoints[TRUCK_GRAB_JOINTS] = {};
    // Per attachment, the red projector and glow of an alarm lamp while on.
    HOBJECT LampProjector[TRUCK_ATTACHMENTS] = {};
    strFXInstance* LampGlow[TRUCK_ATTACHMENTS] = {};
    uint32_t LampGlowNumber[TRUCK_ATTACHMENTS] = {};   // spawn numbers of LampGlow

    // Gearbox: the gear, the speed range and the direction of travel chosen
    // by the driver (kept across getting out and in).
    uint32_t dwGear = 0;
    uint32_t dwRange = 0;
    uint8_t bReverse = 0;

    // Machine work state read by the driving. The machine work (actions,
    // linkage, balers, planters, front loader) keeps these.
    uint8_t CmdLowerOn = 0, CmdPipeOn = 0, CmdCtrl2On = 0, CmdWorkOn = 0;
    int32_t FoldWorkState = 0;          // the unfolded end state: 0, or 2 with "reverse_fold"
    // The fold cycle of an implement hitched to a combine (0..3, as FoldState).
    int32_t HeaderFoldState = 0;
    double BalerFill = 0.0;             // the round baler's chamber, 0..1
    int32_t LiftState[2] = {};          // rear, front three-point linkage (LIFT_*)
    int32_t PloughSide = -1;
    float WheelRollDistance = 0.0f;
    // The tree planter: 0 idle, 1 reaching, 2 planting, 3 finishing; and
    // whether the running planting clip is the right-hand one.
    int32_t PlanterState = 0;
    uint8_t PlanterRightHand = 0;
    int32_t iBaleEjectPhase = -1;       // -1 idle; 0 door opening, 1 bale rolling out, 2 door closing
    // The balers (Balers.cpp): BalerFill at a square baler's last working
    // effect; the round bale being ejected (null once it is a body, deleted
    // with the baler before) and how far it has rolled out (0..2.8); the
    // door and flap angles the attachment motions show; hay pressed from
    // grass (the bales get "haygrass.tga" / "haygrass_box.tga"). A square
    // baler's chamber bale is its hSmallBale.
    float fBaleEffectFill = 0.0f;
    HOBJECT hEjectedBale = nullptr;
    float fBaleProgress = 0.0f;
    float fBalerDoorAngle = 0.0f;
    float fBalerFlapAngle = 0.0f;
    uint8_t bGrassHay = 0;
    int32_t FrontLightLevel = 0;       // 0 off; a tractor's work lights at 2
    uint8_t bRearLightsOn = 0;
    uint8_t bReverseLightsOn = 0;
    // One glow per light line of each kind while lit, with its spawn number
    // (touched only while CFX::IsSameEffect holds); a projector per lit front
    // line with the projector flag; the front lines lit as work lights.
    strTruckGlow FrontGlows[TRUCK_LIGHTS];
    strTruckGlow RearGlows[TRUCK_LIGHTS];
    strTruckGlow ReverseGlows[TRUCK_LIGHTS];
    HOBJECT hLampProjectors[TRUCK_LIGHTS] = {};
    uint8_t bWorkLight[TRUCK_LIGHTS] = {};
    // The field work's byte for a tool of this vehicle working the ground;
    // set by the soil passes, cleared when the vehicle's rear hitch is broken.
    uint8_t bToolInGround = 0;
    HOBJECT GrabbedObject = nullptr;
    // Wheel bumps on worked soil (first four wheels).
    float fWheelBump[4] = {};
    float fWheelSampleTimer[4] = {};
    vm::Float3 vWheelSamplePoint[4] = {};
    // Front loader: its arm part, arm and bucket angles (0 lowest and fully
    // open), whether lowering is allowed, and the load it carries.
    HOBJECT FrontLoaderArm = nullptr;
    HOBJECT FrontLoaderTool = nullptr;
    // The two ends of the working width ("s0", "s1"), world points; a
    // header's line is copied to its combine every frame.
    vm::Float3 WorkLineStart{0.0f, 0.0f, 0.0f};
    vm::Float3 WorkLineEnd{0.0f, 0.0f, 0.0f};
    // Turn of each alarm-lamp attachment about its up axis, 0..2 pi.
    float LampAngle[TRUCK_ATTACHMENTS] = {};
    // The hay load shown in a round baler's chamber (made on first use,
    // deleted with the vehicle) and its turn about the vehicle's right axis.
    HOBJECT HayObject = nullptr;
    float HayAngle = 0.0f;
    float HayAngleMax = 0.0f;
    float fLoaderArmAngle = 0.0f;
    float fLoaderBucketAngle = 0.0f;
    float fLoaderLoweringAllowed = 1.0f;
    HOBJECT hLoaderLoad = nullptr;

    // Cargo state the machine actions read. A trailer's tipping box is
    // hTrolleyAttachment and its tipping state iTrolleyState; MayUnload says
    // whether it may start tipping where it stands; WrapperBale is the bale a
    // bale wrapper holds for wrapping (CargoAccessors.h). MayUnload is set on
    // the unload-state tick (TrailerUnloadState.cpp).
    uint8_t MayUnload = 0;
    HOBJECT WrapperBale = nullptr;
    // The bale wrapper's state (0 idle, 1 lifting, 2 passing, 3 wrapping, 4
    // tipping, 5 rolling off), the angles of its elevator, table and lift
    // parts, which the attachment motions show, and the time or progress
    // within the state (RakeWrapper.cpp).
    int32_t WrapperState = 0;
    float WrapperElevatorAngle = 0.0f;
    float WrapperWrapAngle = 0.0f;
    float WrapperLiftAngle = 0.0f;
    float WrapperTimer = 0.0f;
    // The spreader's disc angle that its atomizer parts turn by: it grows by
    // 2 pi a second while the spreader works (kept within 0..2 pi).
    float SpreaderDiscAngle = 0.0f;
    // The spreader (ImplementAnimations.cpp): seconds since its last spread,
    // which atomizer spreads next (set "atomizer1", clear "atomizer2"), and
    // whether it spread this frame (hitched, on, and lifted when mounted).
    float SpreaderTimer = 0.0f;
    uint8_t SpreaderToggle = 0;
    uint8_t SpreaderWorking = 0;
    // Wheels a trailer's drawbar object carries (SteerTowedWheels): set per
    // wheel line when it was placed at its socket there this frame (the
    // wheel pass then leaves it); the socket's last point (once seen) and
    // the wheel's roll, 0..2 pi.
    uint8_t WheelOnDrawbar[TRUCK_WHEELS] = {};
    uint8_t WheelDrawbarSeen[TRUCK_WHEELS] = {};
    vm::Float3 WheelDrawbarLast[TRUCK_WHEELS] = {};
    float WheelDrawbarSpin[TRUCK_WHEELS] = {};

    // Attachment motions (AttachmentMotions.cpp), per attachment: the copied
    // "rotate_cmd0" value (a rotor's speed, or a combine's header-lift
    // target) and the rotor or lift angle; the pipe's target, tilt and
    // angle ("rotate_cmd1"); a "rotate_cmd3" part's speed and angle; a
    // "rotate_cmd4" part's full fold angle and its progress 0..1; a
    // "lift_cmd4" part's progress; a "wobbly" part's wobble; a stand's drop.
    float SpinSpeed[TRUCK_ATTACHMENTS] = {};
    float SpinAngle[TRUCK_ATTACHMENTS] = {};
    float PipeTarget[TRUCK_ATTACHMENTS] = {};
    float PipeTilt[TRUCK_ATTACHMENTS] = {};
    float PipeAngle[TRUCK_ATTACHMENTS] = {};
    float TurnSpeed[TRUCK_ATTACHMENTS] = {};
    float TurnAngle[TRUCK_ATTACHMENTS] = {};
    float FoldAngle[TRUCK_ATTACHMENTS] = {};
    float FoldProgress[TRUCK_ATTACHMENTS] = {};
    float LiftProgress[TRUCK_ATTACHMENTS] = {};
    float WobbleAngle[TRUCK_ATTACHMENTS] = {};
    float StandOffset[TRUCK_ATTACHMENTS] = {};
    // Roll angle of each wheel attachment, 0..2 pi.
    float WheelAttachmentSpin[TRUCK_ATTACHMENTS] = {};
    // A "special1" header's fold progress 0..1; a "standard_heder" header's
    // reel, knife and auger angles.
    float HeaderFoldProgress = 0.0f;
    float HeaderSpin[3] = {};
    // The world point grain leaves the unloading part ("zboze"), and the
    // time to the next stream effect.
    vm::Float3 UnloadPoint{0.0f, 0.0f, 0.0f};
    float StreamTimer = 0.0f;

    // Per-frame machine state (MachineUpdate.cpp). WheelRollDistance above
    // spins the wheels. Per wheel line: the height (world y) the wheel mesh
    // was placed at last frame; the field-covering value under it (0..1,
    // written by the field tracks) and that value smoothed, which sinks the
    // mesh; the centre it was placed at this frame, twice (the wheel effects
    // read the second copy).
    float WheelShownHeight[TRUCK_WHEELS] = {};
    float WheelCover[TRUCK_WHEELS] = {};
    float WheelCoverShown[TRUCK_WHEELS] = {};
    vm::Float3 WheelCentre[TRUCK_WHEELS] = {};
    vm::Float3 WheelCentreCopy[TRUCK_WHEELS] = {};
    // The wheels' dust and tracks (WheelEffects.cpp). Per wheel line: where
    // WheelCover was last probed; the end of the last track piece or field
    // print, the wheel's right axis there and the strip's running texture
    // coordinate; whether a strip is being laid (cleared off the terrain, in
    // high covering, on a field, far from the camera, and when the vehicle
    // is moved or placed). Per vehicle: the times to the next dust puffs and
    // to the next strip check.
    vm::Float3 CoverProbePoint[TRUCK_WHEELS] = {};
    vm::Float3 TrackPoint[TRUCK_WHEELS] = {};
    vm::Float3 TrackDirection[TRUCK_WHEELS] = {};
    float TrackTexCoord[TRUCK_WHEELS] = {};
    uint8_t TrackStarted[TRUCK_WHEELS] = {};
    float WheelDustTimer = 0.0f;
    float WheelTrackTimer = 0.0f;
    // The player's vehicle's wheels that stood in water in the last wheel
    // pass; four or more wear the vehicle out.
    int32_t WaterWheelCount = 0;
    // The network placed a remote vehicle's wheels itself: the next update
    // skips its wheel pass and clears this.
    uint8_t WheelsPlacedByNetwork = 0;
    // Hitched to a vehicle that another player drives; the network places it.
    uint8_t RemotelyHitched = 0;
    // The driver figure plays a turning animation.
    uint8_t DriverTurning = 0;
    strSyncedState SyncedState;
    // Hitch points in world coordinates, refreshed every update from the
    // sockets of "hak", "hak_gorny", "zaczep3p" and "zaczep_front3p"; a
    // missing socket leaves the last point.
    vm::Float3 HookPoint{0.0f, 0.0f, 0.0f};
    vm::Float3 UpperHookPoint{0.0f, 0.0f, 0.0f};
    vm::Float3 Hitch3PPoint{0.0f, 0.0f, 0.0f};
    vm::Float3 FrontHitch3PPoint{0.0f, 0.0f, 0.0f};
    // Set when the world is finished for a vehicle standing within 200 of
    // the player's home.
    uint8_t bAtHome = 0;

    // Field work (Harvest.cpp, SoilWork.cpp, WorkingEffects.cpp). A combine's
    // tank is iCargoKind, CargoMass and CargoFill; a drill's seed kind,
    // amount and fill ratio are the same three. The combine's straw waiting
    // for the outlet, its harvesting-now and straw-done-this-frame bytes, the
    // outlet's timer and its straw-cloud and drop timers; the unloading
    // timer that keeps a combine from filling its cut list while above 0.
    double StrawAmount = 0.0;
    uint8_t bHarvestingNow = 0;
    uint8_t bStrawDone = 0;
    float StrawOutletTimer = 0.0f;
    float StrawCloudTimer = 0.0f;
    float StrawDropTimer = 0.0f;
    float UnloadingTimer = 0.0f;
    // A soil implement's working-effect timer and furrow strip: active on a
    // field, its start pair and current pair of points (ends 0 and 1).
    float WorkEffectTimer = 0.0f;
    uint8_t bStripActive = 0;
    int32_t iStripField = 0;
    vm::Float3 StripStart[2] = {};
    vm::Float3 StripNow[2] = {};
    float StripLift = 0.0f;
    // Per "working_FX" entry, where its socket last painted the covering.
    vm::Float3 WorkFXPainted[TRUCK_WORKING_FX] = {};
    // A baler's pick-up: the fill-speed value its pick-ups raise.
    float BalerFillSpeed = 0.0f;
    // Scrolling textures and cargo streams (CargoStreams.cpp): the present
    // offset, 0..1, of each "track", "move_on_operate" and "move_on_unload"
    // entry; the seconds left in which the machine counts as working (set
    // by bHarvestingNow) and as unloading. The stream shares StreamTimer
    // and UnloadPoint above.
    float TrackScroll[TRUCK_SCROLL_ENTRIES] = {};
    float OperateScroll[TRUCK_SCROLL_ENTRIES] = {};
    float UnloadScroll[TRUCK_SCROLL_ENTRIES] = {};
    float OperateTimer = 0.0f;
    float UnloadTimer = 0.0f;

    // A bale trailer's sockets "b01".."b32" (BaleSockets.cpp): the names its
    // model has, in that order, how many, and the bale fixed to each.
    char BaleSocketNames[TRUCK_BALE_SOCKETS][TRUCK_BALE_SOCKET_NAME] = {};
    uint32_t BaleSocketCount = 0;
    uint8_t BaleSocketUsed[TRUCK_BALE_SOCKETS] = {};
    HOBJECT BaleSocketObjects[TRUCK_BALE_SOCKETS] = {};
    // Its grid of bales loaded by hand (BaleGrids.cpp): the next free slot,
    // the slots built (0: no grid), each slot's point in the trailer's model
    // space and object, a pallet box's flag and its eight values, the model
    // file every loaded object shares, and a quarter of the trailer's extent
    // along its third model axis.
    uint32_t LoadedBales = 0;
    uint32_t dwMaxKostek = 0;
    float BaleSlots[TRUCK_BALE_SLOTS][3] = {};
    HOBJECT LoadedBaleObjects[TRUCK_BALE_SLOTS] = {};
    uint8_t LoadedCrateFlags[TRUCK_BALE_SLOTS] = {};
    int32_t LoadedCrateData[TRUCK_BALE_SLOTS][TRUCK_CRATE_VALUES] = {};
    char BaleKindName[TRUCK_BALE_KIND_NAME] = {};
    float BaleGridQuarter = 0.0f;
    // A lorry's fruit crates by crate kind (kept in ".sav.frt").
    int32_t FruitCrateCounts[TRUCK_FRUIT_CRATE_KINDS] = {};
};
