/*
 * Brings the player into a world, advances them once per frame and clears up when the world ends.
 * OnEnterWorld resets the state left by the last world, makes the hero and then places it, because
 * placing needs the hero to exist. Update runs one mode per frame, tried in the order sleeping,
 * getting in, driving, walking; free flight and the crash-test camera take the place of ordinary
 * walking. The modes share m_vPosition and m_LookOrientation, which are passed on to the physics
 * controller and the camera. m_hHero is the walking figure, while m_hObject is the current object
 * and may be a vehicle, a difference OnLeaveWorld depends on.
 */
#include "player/Player.h"

#include "core/actions/ActionContext.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/input/Mouse.h"
#include "core/objects/FinalizeObject.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/RayTest.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "environment/GroundMgr.h"
#include "farm/PlantMgr.h"
#include "farm/SiloMgr.h"
#include "farm/Stations.h"
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "player/PlayerVectors.h"
#include "render/frame/Camera.h"
#include "ui/Menu.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/QuestSystem.h"
#include "world/SaveMgr.h"
#include "world/TrafficMgr.h"

#include <cmath>
#include <cstring>

namespace {

using playervectors::RandomUnit;

constexpr char HERO_FILE[] = "prefabs\\special\\hero.x";
constexpr char START_POINT[] = "game_start_point";
constexpr uint32_t HERO_FLAGS = 2048;
constexpr uint32_t HERO_FLAGS2 = (1u << 27) | (1u << 28);
constexpr uint32_t EXTRA_PLAYER_HERO = 0x80;
constexpr uint32_t PLAYER_WORLD_FRAMES = 15;     // the walking begins after these
constexpr uint32_t NO_CLIP_FRAME = 27;           // a "no_clip" level flies from here
constexpr float TWO_PI = 6.2831853f;

// Commands of the key bindings the dispatcher reads.
constexpr int CMD_FORWARD = 3;
constexpr int CMD_BACK = 4;
constexpr int CMD_LEFT = 5;
constexpr int CMD_RIGHT = 6;
// Update reads both binding slots of this command itself through KeyDown, while the other commands
// here go through IsCommandHeld.
constexpr int CMD_MENU = 11;
constexpr int CMD_TABLET = 17;
constexpr int CMD_USE = 18;
constexpr int CMD_HUD_FIRST = 83;                // F1-F4: 83-86
constexpr int CMD_MULTI_CONSOLE = 87;
// An index into the key states rather than a command number, so the bindings have no effect on it.
constexpr int KEY_ENTER = 28;

// The page of each station kind (StationKind 0-10); kind 6 has none.
constexpr MenuPageId STATION_PAGES[] = {PAGE_STORAGE,        PAGE_FUEL_STATION, PAGE_FUEL_TANK, PAGE_BANK,
                                        PAGE_MACHINE_STORE,  PAGE_SHOP_SEEDS,   PAGE_NONE,      PAGE_SALE_POINT,
                                        PAGE_WORKSHOP,       PAGE_FRUIT_FACTORY, PAGE_TRAIN_STATION};

// The work effects preloaded at world entry, at a point 3 below the start.
constexpr const char* WORK_EFFECTS[] = {
    "afx_plusk", "belowanie", "dymek_rura", "e_belowanie", "afx_koszenie", "afx_koszenie", "afx_koszenie",
    "e_oranie", "e_siano", "fx_plusk_poziom", "fx_water_ripple", "fx_water_ripple_small", "oranie", "siano",
    "wysyp", "wysyp_klosy", "wysyp_siano", "afx_fertilizer"};
// The list has 18 entries, so entering a world makes 5 x 18 = 90 CreateEffect calls. Names
// repeated in the list get proportionally more: "afx_koszenie" is made 15 times.
constexpr int WORK_EFFECT_ROUNDS = 5;
constexpr int TEST_WORLD_DECALS = 800;

// The crash-test camera's closed loop, travelled at 40 a second.
constexpr vm::Float3 CRASH_TEST_LOOP[] = {
    {1480.0f, 3.0f, 1071.0f}, {182.0f, 6.0f, 969.0f}, {177.0f, 3.0f, -1420.0f}, {1474.0f, 3.0f, -1444.0f},
    {997.0f, 10.0f, -326.0f}};
// Taken from the array, so points can be added without other changes. Neighbouring points,
// including last and first, must differ, because UpdateCrashTest divides by the distance between
// them.
constexpr uint32_t CRASH_TEST_POINTS = sizeof(CRASH_TEST_LOOP) / sizeof(CRASH_TEST_LOOP[0]);
constexpr float CRASH_TEST_SPEED = 40.0f;
constexpr char CRASH_TEST_DRIVER[] = "models\\postacie\\kierowcy\\kierowca1\\kierowca1.x";

// Key 0 counts as not down, so an empty binding slot holding 0 does not react. The upper bound
// keeps the index inside m_KeyStates.
bool KeyDown(int key) { return key > 0 && key < MAX_KEY_CODES && CommandMgr.m_KeyStates[key] != 0; }

// The first active object of the name among the searched slots (A-Z folded).
HOBJECT FindActiveNamed(const char* name) { return Engine.FindObjectByName(name, false, false); }

// The game is running: a world runs and no menu is shown.
bool GameRunning() { return g_Settings.GameActive && !Menu.m_bOn; }

// In a multiplayer game a start point moves forward by a random 0..1.5
// along the marker's forward axis, so that players do not stand in one.
vm::Float3 StartPosition(HOBJECT marker)
{
    // Works on a copy, so the marker itself stays put. Each call draws a new random distance, so
    // two calls for the same marker give different points in a multiplayer game.
    vm::Float3 p = marker->vPosition;
    if (Multi.m_bMultiOn) {
        const float d = RandomUnit() * 1.5f;
        p.x += marker->Orientation.vForward.x * d;
        p.y += marker->Orientation.vForward.y * d;
        p.z += marker->Orientation.vForward.z * d;
    }
    return p;
}

// The look orientation is the mouse-look yaw and pitch.
void LookFromMouse(strOrientation* o)
{
    // Roll is fixed at 0, which keeps the horizon level whatever the yaw and pitch are.
    SetOrientationEuler(o, static_cast<float>(Mouse.m_State.yaw), static_cast<float>(Mouse.m_State.pitch), 0.0f);
}

} // namespace

CPlayer::CPlayer()
{
    InitOrientation(&m_CabCameraOrientation);
    InitOrientation(&m_LookOrientation);
    InitOrientation(&m_VehicleOrientation);
    // Free play until a menu chooses the game mode.
    g_GameState.FreePlayFlag = 1;
}

CPlayer::~CPlayer() = default;

// Makes the hero object and its physics controller, then preloads the work effects. OnEnterWorld
// calls it before PlaceAtStartPoint, which moves the hero made here and creates the controller
// again at the final position.
void TworzDaneBelowania()
{
    CPlayer& p = Player;
    p.m_fCrouchOffset = 0.0f;
    HOBJECT hero = Engine.AddObjectFromFile(OBJECT_MESH, HERO_FILE, HERO_FLAGS, HERO_FLAGS2, nullptr, nullptr, nullptr);
    p.m_hObject = hero;
    p.m_hHero = hero;
    // Without a hero both handles stay null, and the controller and effects below are skipped.
    // OnEnterWorld still carries on, so later code has to test the handles.
    if (!hero) {
        Console.Print("FATAL - brak Player.m_hObject");
        return;
    }
    hero->dwExtraFlags = EXTRA_PLAYER_HERO;
    std::snprintf(hero->szName, sizeof(hero->szName), "%s", "hero");
    FinalizeObject(hero);

    vm::Float3 start{0.0f, 0.0f, 0.0f};
    strOrientation heading;
    if (HOBJECT marker = FindActiveNamed(START_POINT)) {
        start = StartPosition(marker);
        heading = marker->Orientation;
    }
    Engine.SetObjectTransform(hero, &start, &heading, false, true);
    Physics.CreatePlayerController(&start);

    const vm::Float3 below{start.x, start.y - 3.0f, start.z};
    for (int round = 0; round < WORK_EFFECT_ROUNDS; ++round)
        for (const char* name : WORK_EFFECTS)
            FX.CreateEffect(name, &below);

    // Only worlds with "test.w" in their name get this row of decals. They lie 0.125 apart along
    // z, from -100 for i = 0 to -100 + 0.125 * 799 = -0.125 for the last.
    if (std::strstr(Engine.m_CurrentWorld, "test.w")) {
        Console.Print("TworzDaneBelowania()");
        for (int i = 0; i < TEST_WORLD_DECALS; ++i)
            g_PGroundMgr.AddEffect(vm::Float3{0.0f, 0.0f, 1.0f}, vm::Float3{-20.0f, -0.02f, -100.0f + 0.125f * i}, 0,
                                vm::Float3{0.0f, 1.0f, 0.0f});
        Console.Print("exit TworzDaneBelowania()");
    }
}

// Resets the state before anything is made, since the handles still refer to objects of the
// previous world. The order after that matters: home marker, hero, placement, then light.
void CPlayer::OnEnterWorld()
{
    // The world state of the last world goes.
    m_hCarriedObject = nullptr;
    m_hPickUpCandidate = nullptr;
    m_hTargetTrailer = nullptr;
    m_bPathMove = 0;
    m_bMovingOnObject = 0;
    m_hMeteoMast = m_hMeteoCups = m_hMeteoVane = nullptr;
    ClearHitchHints(*this);
    m_fTrailerTimer = m_fThreePointTimer = m_fFrontTimer = m_fHeaderTimer = m_fDetachTimer = 0.0f;
    m_bTrailerFullHint = 0;
    m_bNotNowHint = 0;
    m_fTimeCarried = m_fTimeSincePickUp = m_fCarryProbeTimer = 0.0f;
    m_fLookProbeTimer = m_fGroundProbeTimer = 0.0f;
    m_fStepTimer = m_fJumpSoundTimer = 0.0f;
    m_fTimeInVehicle = m_fExitCheckTimer = m_fTimeSinceExit = 0.0f;
    m_fCruiseTimer = 0.0f;
    m_hGroundObject = nullptr;
    m_bOnGround = 1;
    m_bOnGroundBefore = 0;
    m_bJumping = 0;
    m_bInWater = 0;
    // PLAYER_NO_FALL marks that no fall is being measured, so a height from the last world cannot
    // count as the start of one.
    m_fFallStartHeight = PLAYER_NO_FALL;
    m_fSpeed = 0.0f;
    m_bJazda = 0;
    m_bExitPossible = 0;
    m_hUsableObject = nullptr;
    m_hVehicleToGetInto = nullptr;
    m_bTransition = 0;
    g_GameState.GameFailed = 0;
    g_GameState.SpeedRange = 0;
    m_fDrivingEffectValue = 0.2f;

    // The world's home marker is known before the hero is made: finishing
    // the hero's mesh reports a missing home, and the world has one.
    m_hHome = FindActiveNamed("home");
    TworzDaneBelowania();
    PlaceAtStartPoint();

    // Stays 0 until Update reaches the walking branch with at least PLAYER_WORLD_FRAMES startup
    // frames done.
    m_bWorldEntered = 0;
    m_bMovementRadius = 0;
    m_fCameraSmoothing = 0.0f;

    // A small light at the camera.
    m_hHeroLight = Engine.AddObjectFromFile(OBJECT_LIGHT, "", 1, 0, nullptr, nullptr, nullptr);
    // The light is optional: if it cannot be made, the set-up is skipped, and Update tests the
    // handle before moving it.
    if (HOBJECT light = m_hHeroLight) {
        light->vColour = vm::Float3{0.8f, 0.9f, 0.7f};
        UpdateObjectMatrix(light);
        if (light->bLightOrProjector) {
            light->iLightRange = 4;
            light->bLinearScatter = 0;
            UpdateObjectMatrix(light);
        }
        light->fLightIntensity[0] = 0.5f;
        light->fLightIntensity[1] = 0.5f;
        UpdateObjectMatrix(light);
        light->bLightOn = 1;
        UpdateObjectMatrix(light);
    }

    g_TrafficMgr.ResetSpawnCursors();
    m_bSleeping = 0;

    // Looked up once more after the hero and start position are done, and this result is the one
    // kept. A missing home is only reported, so m_hHome may be null while the world runs.
    m_hHome = FindActiveNamed("home");
    if (!m_hHome)
        Console.Print("NIE MA HOME");

    m_fWaterDip = 0.0f;
    m_fTimeOutOfWater = 0.0f;
}

// Puts hero, controller, look and camera at the start marker together, so that they agree on one
// position. Without a marker it returns at once and leaves them all as they were.
void CPlayer::PlaceAtStartPoint()
{
    HOBJECT marker = FindActiveNamed(START_POINT);
    if (!marker)
        return;
    m_vPosition = StartPosition(marker);
    const uint8_t type = marker->ObjectType;
    // The marker's own orientation is used only for these four object types; for others the
    // heading keeps its initial value.
    const bool oriented = type == OBJECT_MESH || type == OBJECT_PROJECTOR || type == OBJECT_SPRITE ||
                          type == OBJECT_SKINMESH;
    strOrientation heading;
    if (oriented)
        heading = marker->Orientation;

    if (m_hHero)
        Engine.SetObjectTransform(m_hHero, &m_vPosition, &heading, false, true);
    m_vWalkVector = vm::Float3{0.0f, 0.0f, 0.0f};
    m_fFallStartHeight = PLAYER_NO_FALL;
    m_hGroundObject = nullptr;

    Physics.CreatePlayerController(&m_vPosition);
    Physics.WarpPlayer(&m_vPosition);

    // The look turns along the marker's axis flattened onto the ground.
    const vm::Float3 axis = heading.vForward;
    // Length of the axis with its height left out. An axis pointing straight up or down has almost
    // none, so yaw stays 0 and the division below is avoided.
    const float flat = std::sqrt(axis.x * axis.x + axis.z * axis.z);
    float yaw = 0.0f;
    if (flat > 1e-6f) {
        // The clamp keeps rounding from pushing the ratio past 1, where acos gives NaN. As acos
        // cannot tell left from right, the sign comes from x: axis (1, 0, 0) gives acos(0) = 1.57,
        // and (-1, 0, 0) gives -1.57.
        yaw = std::acos(std::fmin(1.0f, std::fmax(-1.0f, axis.z / flat)));
        if (axis.x < 0.0f)
            yaw = -yaw;
    }
    // The mouse state has to take the new yaw as well, since look orientations are rebuilt from
    // it; otherwise the view would turn back to the old direction.
    Mouse.m_State.yaw = yaw;
    Mouse.m_State.pitch = 0.0;
    m_fCameraYaw = yaw;
    LookFromMouse(&m_LookOrientation);

    UpdateFootCameraPosition();
    g_QuestSystem.fOutsideTimer = 0.0f;
    g_QuestSystem.fWaitTimer = 0.0f;
}

// Undoes what the world gave the player and clears the handles, so none outlives its object.
// Getting out of a vehicle comes before the traffic is removed and before the choice of what to
// delete, as both depend on it.
void CPlayer::OnLeaveWorld()
{
    m_bSleeping = 0;
    m_hMeteoMast = m_hMeteoCups = m_hMeteoVane = nullptr;
    m_hHome = nullptr;
    m_hPickUpCandidate = nullptr;
    m_hCarriedObject = nullptr;
    Engine.DeleteObject(m_hHeroLight);
    m_hHeroLight = nullptr;
    Engine.DeleteObject(m_hCrashTestDriver);
    m_hCrashTestDriver = nullptr;
    // A player still moving on an object is hidden in the physics, so that is ended here and the
    // controller is brought back to m_vPosition.
    if (m_bMovingOnObject) {
        m_bMovingOnObject = 0;
        Physics.m_bPlayerHidden = 0;
        Physics.WarpPlayer(&m_vPosition);
    }
    if (m_bJazda)
        GetOut(&m_vPosition);
    g_TrafficMgr.RemoveAll();
    g_Settings.CurrentFOV = g_Settings.FOV;
    g_GameState.GameFailed = 0;
    // While driving GetOut made the hero current again; a vehicle left as
    // the current object is the world's, deleted with it.
    HOBJECT current = m_hObject;
    // At most one object is deleted here. Usually current and m_hHero are the same, and the first
    // branch removes it once; if current is a vehicle or null, the second removes the hero.
    if (current && !current->hTruck)
        Engine.DeleteObject(current);
    else if (m_hHero && m_hHero != current)
        Engine.DeleteObject(m_hHero);
    m_hObject = nullptr;
    m_hHero = nullptr;
    m_hUsableObject = nullptr;
    m_hGroundObject = nullptr;
    m_hVehicleToGetInto = nullptr;
}

// Called once per frame. Timers and place flags are brought up to date first because the modes
// share them; after that one mode runs, and most branches return early.
void CPlayer::Update()
{
    if (m_bSleeping)
        return;
    const float dt = Engine.m_FrameTime;
    m_dFrameTime = dt;
    m_fFrameTime = dt;
    m_fCruiseTimer += dt;
    m_fTimeSinceExit += dt;
    m_fDetachTimer += dt;

    // The menu key opens the main menu once per press.
    const bool menuDown = KeyDown(CommandMgr.m_Bindings[CMD_MENU][0]) || KeyDown(CommandMgr.m_Bindings[CMD_MENU][1]);
    // The latch follows the key even while a menu is open or a save is pending. A key held through
    // either does not open the menu afterwards: it has to be released and pressed again.
    if (menuDown && !m_bMenuKeyLatch && !Menu.m_bOn && !SaveMgr.m_bSavePending) {
        m_bMenuKeyLatch = 1;
        Menu.On(PAGE_MAIN);
        return;
    }
    m_bMenuKeyLatch = menuDown ? 1 : 0;

    m_bAtLoadingSilo = SiloMgr::FindLoadingSilo(nullptr) ? 1 : 0;
    m_bOnBuyableField = 0;
    const uint32_t field = PlantMgr.m_dwCurrentField;
    // Comparing unsigned rejects every index of MAX_GRASS or more before the array is read. An
    // unbought field with bNoOwnerNeeded set is offered only in free play or once m_dwYear is no
    // longer 0.
    if (field < static_cast<uint32_t>(MAX_GRASS) && !PlantMgr.m_Grass[field].bBought &&
        (!PlantMgr.m_Grass[field].bNoOwnerNeeded || g_GameState.FreePlayFlag || Env.m_dwYear != 0))
        m_bOnBuyableField = 1;

    if (m_hMeteoMast)
        UpdateMeteoStation(0);

    // Getting in is tested before driving, so the transition runs to its end before UpdateDriving
    // takes over.
    if (m_bTransition) {
        UpdateGettingIn();
        g_TrafficMgr.SyncVehicles();
        g_TrafficMgr.Update();
        Physics.Update();
        return;
    }
    if (m_bJazda) {
        UpdateDriving();
        g_TrafficMgr.SyncVehicles();
        g_TrafficMgr.Update();
        return;
    }

    // Walking.
    m_dTotalTime += dt;
    m_fTimeOutOfWater = m_bInWater ? 0.0f : m_fTimeOutOfWater + dt;
    ClearHitchHints(*this);
    m_fTimeCarried = m_hCarriedObject ? m_fTimeCarried + dt : 0.0f;
    UpdateHeadMotion();
    // During the first startup frames only the timers and head motion run: no input, movement or
    // traffic update is reached from here.
    if (MainGame.m_StartupFrames < PLAYER_WORLD_FRAMES)
        return;
    // Saved before any movement, so it holds the position at the start of this frame.
    m_vPreviousPosition = m_vPosition;
    m_bWorldEntered = 1;
    if (g_GameState.GameFailed)
        return;

    // Free flight wins when both are on. Either one writes m_vPosition directly, without
    // collision.
    if (g_Settings.Mucha || m_bCrashTest) {
        if (g_Settings.Mucha)
            UpdateFreeFlight();
        else
            UpdateCrashTest();
        Physics.Update();
        SetCameraPosition(&m_vPosition);
        SetCameraTransform(&m_LookOrientation);
        UpdateViewMatrix();
        // Carries the controller along to the flown position, so walking resumes there and not
        // where the flight began.
        Physics.WarpPlayer(&m_vPosition);
    } else {
        ProbeLookAt();
        UpdateCarrying();
        // A path move replaces both input and falling, but UpdateWalking still follows it.
        if (m_bPathMove) {
            UpdateBezierMove();
        } else {
            if (!Menu.m_bOn)
                HandleInput();
            UpdateFalling();
        }
        UpdateWalking();
        // When this reports true the frame ends here, so the body size, traffic and light steps
        // below are skipped.
        if (CheckGetIn())
            return;
        // Inside a radius under 10 the player is reported as standing still on the ground,
        // whatever UpdateWalking worked out.
        if (m_bMovementRadius && m_fMovementRadius < 10.0f) {
            m_bRunning = 0;
            m_bMoving = 0;
            m_bOnGround = 1;
        }
        if (!Menu.m_bOn)
            UpdateFootCameraPosition();
    }

    // Half sizes: the body is 0.5 wide and 1.84 tall standing, or 0.8 tall crouched.
    m_vHalfExtents = vm::Float3{0.25f, m_bCrouched ? 0.4f : 0.92f, 0.25f};
    // This comes after the mode was chosen, so flying starts on the next frame. It is set again
    // every walking frame, so such a level turns free flight back on if something clears it.
    if (MainGame.m_StartupFrames >= NO_CLIP_FRAME) {
        if (const strAILevel* level = GameAI::SelectedLevel(); level && level->bNoClip)
            g_Settings.Mucha = 1;
    }
    m_fStandingTime = m_bCrouched ? 0.0f : m_fStandingTime + dt;
    g_TrafficMgr.SyncVehicles();
    g_TrafficMgr.Update();
    // Moved last so that it follows the camera position already worked out for this frame.
    if (m_hHeroLight) {
        const vm::Float3 eye = g_Camera.vPosition;
        SetObjectPosition(&eye, m_hHeroLight, false);
    }
}

// Handles the keys that act once per press, after passing movement to the vehicle or foot handler.
// Each such key has its own latch, so holding it does not repeat the action.
void CPlayer::HandleInput()
{
    if (!GameRunning() || MainGame.m_StartupFrames < PLAYER_WORLD_FRAMES || m_bSleeping)
        return;
    if (m_bJazda)
        HandleVehicleInput();
    else
        HandleFootInput();

    // HUD keys F1-F3 choose a layout and show the HUD, F4 hides or shows it,
    // F5 the multiplayer console lines.
    for (int i = 0; i < 4; ++i) {
        if (!PressedOnce(CommandMgr.IsCommandHeld(CMD_HUD_FIRST + i), &m_bHudKeyLatch[i]))
            continue;
        if (i < 3) {
            Panel.m_dwGpsPage = static_cast<uint32_t>(i);
            Panel.m_bPanelsHidden = 0;
        } else {
            Panel.m_bPanelsHidden = Panel.m_bPanelsHidden ? 0 : 1;
        }
    }
    if (PressedOnce(CommandMgr.IsCommandHeld(CMD_MULTI_CONSOLE), &m_bConsoleKeyLatch))
        Multi.m_bConsoleLinesShown = Multi.m_bConsoleLinesShown ? 0 : 1;

    // PressedOnce stands first so that the latch is updated even during a save. With the tests
    // swapped, a key held through the save would open the tablet as soon as it ended.
    if (PressedOnce(CommandMgr.IsCommandHeld(CMD_TABLET), &m_bTabletKeyLatch) && !SaveMgr.m_bSavePending)
        Menu.On(PAGE_TABLET_OVERVIEW);

    // The Enter key opens the page of the place the player stands at.
    if (!PressedOnce(KeyDown(KEY_ENTER), &m_bEnterKeyLatch) || SaveMgr.m_bSavePending)
        return;
    // The places are tried in a fixed order: loading silo, station, field for sale. Only the first
    // match counts, so a station without a page still keeps the field page from opening.
    uint32_t silo = 0;
    int32_t kind = -1;
    if (m_bAtLoadingSilo && SiloMgr::FindLoadingSilo(&silo)) {
        Menu.On(SiloMgr::IsRootCropStore(silo) ? PAGE_SILO_OTHER : PAGE_SILO);
    } else if (CStations::GetCurrentStation(&kind)) {
        // The range test has to come before the table is read, because kind starts at -1. Kind 6
        // passes it but holds PAGE_NONE, which the second test turns away.
        if (kind >= 0 && kind < static_cast<int32_t>(sizeof(STATION_PAGES) / sizeof(STATION_PAGES[0])) &&
            STATION_PAGES[kind] >= 0)
            Menu.On(STATION_PAGES[kind]);
    } else if (m_bOnBuyableField && (!Multi.m_bMultiOn || Multi.m_bHost)) {
        Menu.On(PAGE_FIELD_PURCHASE);
    }
}

// Ties the player to the place where they stand at the time of the call. The limit lasts until
// m_bMovementRadius is cleared, as OnEnterWorld does.
void CPlayer::SetMovementRadius(float radius)
{
    m_bMovementRadius = 1;
    m_vMovementCentre = m_vPosition;
    m_fMovementRadius = radius;
}

// Brings the player back when they have strayed too far. It does not test m_bMovementRadius, so
// the caller must know that a limit is set.
void CPlayer::EnforceMovementRadius()
{
    // A radius this small pins the player to the centre and stops the walk, with no distance to
    // work out.
    if (m_fMovementRadius < 0.1f) {
        m_vPosition = m_vMovementCentre;
        const vm::Float3 centre = m_vMovementCentre;
        TeleportTo(&centre);
        m_vWalkVector = vm::Float3{0.0f, 0.0f, 0.0f};
        return;
    }
    const vm::Float3 d{m_vPosition.x - m_vMovementCentre.x, m_vPosition.y - m_vMovementCentre.y,
                       m_vPosition.z - m_vMovementCentre.z};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The 0.1 of slack avoids a teleport for each tiny step over the edge. It also means distance
    // is at least 0.2 below, so the division cannot be by zero.
    if (distance < m_fMovementRadius + 0.1f)
        return;
    // Scales the offset back to the radius, keeping its direction. With radius 20 and offset (15,
    // 0, 20) the distance is 25 and k = 0.8, so the player lands at centre + (12, 0, 16).
    const float k = m_fMovementRadius / distance;
    const vm::Float3 edge{m_vMovementCentre.x + d.x * k, m_vMovementCentre.y + d.y * k, m_vMovementCentre.z + d.z * k};
    TeleportTo(&edge);
    m_fCameraGlideTime = 0.2f;
}

// Turns the look towards the mouse direction, then moves along the look's own axes. Looking up or
// down while going forward therefore also changes the height.
void CPlayer::UpdateFreeFlight()
{
    if (MainGame.m_StartupFrames < PLAYER_WORLD_FRAMES || !GameRunning())
        return;
    const float dt = m_fFrameTime;
    strOrientation target;
    LookFromMouse(&target);
    // Higher values turn more slowly. At 0.5 and a frame of 0.016 s the step is 0.51 * 6.283 *
    // 0.016 = 0.051, about 5% of the remaining turn; below 0.01 the look jumps straight to the
    // mouse.
    const float smoothness = g_Settings.MSmoothness;
    if (smoothness < 0.01f)
        m_LookOrientation = target;
    else
        // A long frame would carry the turn past its target: at most all the way.
        SlerpOrientation(&target.qRotation, &m_LookOrientation, std::fmin(1.0f, (1.01f - smoothness) * TWO_PI * dt));

    const float step = g_Settings.MuchaSpeed * dt;
    const vm::Float3 f = m_LookOrientation.vForward;
    const vm::Float3 r = m_LookOrientation.vRight;
    auto move = [this](vm::Float3 axis, float amount) {
        m_vPosition.x += axis.x * amount;
        m_vPosition.y += axis.y * amount;
        m_vPosition.z += axis.z * amount;
    };
    // The keys are tested separately, so opposite ones cancel out and two at right angles add up
    // to about 1.41 times the speed.
    if (CommandMgr.IsCommandHeld(CMD_FORWARD))
        move(f, step);
    if (CommandMgr.IsCommandHeld(CMD_BACK))
        move(f, -step);
    if (CommandMgr.IsCommandHeld(CMD_LEFT))
        move(r, -step);
    if (CommandMgr.IsCommandHeld(CMD_RIGHT))
        move(r, step);

    if (PressedOnce(CommandMgr.IsCommandHeld(CMD_USE), &m_bUseKeyLatch) && m_hUsableObject)
        Engine.RunAction(&g_ActionContext, m_hUsableObject, true);
}

// Moves the view along the loop by time, not by frames. Segment and progress are kept between
// calls, so the trip goes on from where it stopped.
void CPlayer::UpdateCrashTest()
{
    const float dt = m_fFrameTime;
    m_dwCrashTestSegment %= CRASH_TEST_POINTS;
    vm::Float3 a = CRASH_TEST_LOOP[m_dwCrashTestSegment];
    vm::Float3 b = CRASH_TEST_LOOP[(m_dwCrashTestSegment + 1) % CRASH_TEST_POINTS];
    vm::Float3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    m_fCrashTestProgress += CRASH_TEST_SPEED * dt;
    // A loop, because a long frame may pass more than one point. The surplus carries over, which
    // keeps the speed even: progress 2400 on the 2389-long second segment becomes 11 on the third.
    while (m_fCrashTestProgress >= length) {
        m_fCrashTestProgress -= length;
        m_dwCrashTestSegment = (m_dwCrashTestSegment + 1) % CRASH_TEST_POINTS;
        a = CRASH_TEST_LOOP[m_dwCrashTestSegment];
        b = CRASH_TEST_LOOP[(m_dwCrashTestSegment + 1) % CRASH_TEST_POINTS];
        d = vm::Float3{b.x - a.x, b.y - a.y, b.z - a.z};
        length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    const float t = m_fCrashTestProgress / length;
    vm::Float3 point{a.x + d.x * t, a.y + d.y * t, a.z + d.z * t};

    // Dropped onto the ground and raised 4.
    const vm::Float3 top{point.x, point.y + 40.0f, point.z};
    vm::Float3 bottom{point.x, point.y - 40.0f, point.z};
    // On a hit, bottom is overwritten with the point struck. Without one, the height interpolated
    // from the loop stays. Ground at height 2 puts the view at 6.
    if (TestLineOfSight(&top, &bottom, m_hObject, false, false))
        point.y = bottom.y;
    point.y += 4.0f;

    // Taken from the loop segment and not from the ground height, so bumps lift the view without
    // tilting it.
    const vm::Float3 direction{d.x / length, d.y / length, d.z / length};
    SetOrientationDirection(&direction, &m_LookOrientation);
    m_vPosition = point;
    if (m_hObject)
        SetObjectPosition(&point, m_hObject, false);

    // Made on the first crash-test frame and tried again each frame if that fails. OnLeaveWorld
    // deletes it.
    if (!m_hCrashTestDriver) {
        const vm::Float3 scale{0.01f, 0.01f, 0.01f};
        m_hCrashTestDriver = Engine.AddObjectFromFile(OBJECT_SKINMESH, CRASH_TEST_DRIVER, 1, 0, &point, &scale, nullptr);
        if (m_hCrashTestDriver)
            PlayObjectAnimation(m_hCrashTestDriver, "drive", 1, 1.0f);
    }
    if (m_hCrashTestDriver) {
        const vm::Float3 ahead{point.x + direction.x * 4.0f, point.y + direction.y * 4.0f, point.z + direction.z * 4.0f};
        Engine.SetObjectTransform(m_hCrashTestDriver, &ahead, &m_LookOrientation, false, false);
    }
    for (const char* effect : {"e_belowanie", "afx_koszenie"}) {
        // Each frame starts both effects 18 ahead, shifted by up to 6 in x and z: a random 0.75
        // gives (1.5 - 1) * 6 = 3. The 3 taken off the height undoes most of the 4 added above.
        const vm::Float3 spot{point.x + direction.x * 18.0f + (RandomUnit() * 2.0f - 1.0f) * 6.0f,
                              point.y + direction.y * 18.0f - 3.0f,
                              point.z + direction.z * 18.0f + (RandomUnit() * 2.0f - 1.0f) * 6.0f};
        FX.CreateEffect(effect, &spot);
    }
}
