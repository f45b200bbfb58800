// At the wheel, with a fixed frame time: the gear keys' timing, the manual
// models' 5500 cap with its hint and the 5900 of a shift, the CVT and
// automatic engine turns, steering back to the centre, the idle brake, fuel
// and revs, and the engine sound's pitch and silence.
#include "audio/SoundMgr.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/input/Controllers.h"
#include "core/input/Mouse.h"
#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "platform/sound/Sound.h"
#include "player/Player.h"
#include "tests/player/DrivingFixture.h"
#include "ui/Menu.h"
#include "world/GameState.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

using namespace drivingtest;

// Each row puts the truck in a known gear and range, holds one key for a given time and compares
// both indexes. Letting go before 0.3 s shifts a gear, and each 0.6 s of holding steps a range, so
// 1.3 s passes 0.6 and 1.2 and gives two steps.
TEST_F(Driving, GearKeysTapForAGearHoldForRangesAndStayWithinTheTables)
{
    const struct {
        int command;
        float seconds;
        // Counts, while the gear and range below are indexes from 0. With 4 gears the last index
        // is 3, which is why a tap up in gear 3 changes nothing.
        int32_t gears, ranges;
        uint32_t gear, range;       // before
        uint32_t wantGear, wantRange;
    } cases[] = {
        {CMD_GEAR_UP, 0.2f, 4, 4, 1, 1, 2, 1},     // a tap: one gear up
        {CMD_GEAR_UP, 0.45f, 4, 4, 1, 1, 1, 1},    // between 0.3 and 0.6 s: nothing
        {CMD_GEAR_UP, 1.3f, 4, 4, 1, 1, 1, 3},     // two ranges, no gear
        {CMD_GEAR_DOWN, 0.2f, 4, 4, 1, 1, 0, 1},
        {CMD_GEAR_DOWN, 1.3f, 4, 4, 1, 2, 1, 0},
        {CMD_GEAR_UP, 0.2f, 4, 4, 3, 0, 3, 0},     // top gear stays
        {CMD_GEAR_DOWN, 0.2f, 4, 4, 0, 0, 0, 0},   // bottom gear stays
        {CMD_GEAR_UP, 0.2f, 12, 9, 7, 0, 7, 0},    // counts beyond the tables: gear 7 at most
        {CMD_GEAR_UP, 3.0f, 12, 9, 0, 2, 0, 3},    // range 3 at most
    };
    // All four inputs are written anew for each row because HoldFor changes the same truck the
    // next row uses.
    for (const auto& c : cases) {
        g_GameState.ManualGears = c.gears;
        g_GameState.ManualRanges = c.ranges;
        m_Truck->dwGear = c.gear;
        m_Truck->dwRange = c.range;
        HoldFor(c.command, c.seconds);
        EXPECT_EQ(m_Truck->dwGear, c.wantGear) << c.command << " " << c.seconds << " s";
        // Checked for taps as well, so a key that moved both the gear and the range would fail
        // here.
        EXPECT_EQ(m_Truck->dwRange, c.wantRange) << c.command << " " << c.seconds << " s";
    }
}

TEST_F(Driving, KeysWaitForTheFirstSecondAndActOncePerPress)
{
    CPlayer& p = *m_Player;
    constexpr int CMD_THROTTLE = 3;
    constexpr int CMD_DIRECTION = 80;
    // The first second after getting in: no key acts.
    p.m_fTimeInVehicle = 0.5f;
    // The key stays down through the next three updates. Only the time in the vehicle and then the
    // wear change, so each change of the pedal comes from those.
    Key(CMD_THROTTLE, true);
    p.HandleVehicleInput();
    EXPECT_EQ(p.m_fThrottlePedal, 0.0f);
    // The key held since before the wait ended works without a new press, since the throttle
    // follows the key's state.
    p.m_fTimeInVehicle = 5.0f;
    p.HandleVehicleInput();
    EXPECT_EQ(p.m_fThrottlePedal, 1.0f);
    // Worn out: no throttle, message 27.
    m_Object->fWear = 1.0f;
    // The pedal was 1 after the update before, so the 0 shows that wear takes the throttle away
    // even while the key is still down.
    p.HandleVehicleInput();
    EXPECT_EQ(p.m_fThrottlePedal, 0.0f);
    EXPECT_EQ(Panel.m_dwWarning, 27u);
    EXPECT_EQ(Panel.m_fWarningTime, 5.0f);
    // Key and wear go back to normal so that neither affects the direction and speed key checks
    // below.
    Key(CMD_THROTTLE, false);
    m_Object->fWear = 0.0f;
    // The direction key toggles once a press and pauses the gearbox.
    for (const uint8_t want : {1, 0}) {
        Key(CMD_DIRECTION, true);
        for (int i = 0; i < 5; ++i)
            p.HandleVehicleInput();
        EXPECT_EQ(m_Truck->bReverse, want);
        // A negative shift timer means a shift is in progress, and the manual gearbox gives no
        // torque during it.
        EXPECT_FLOAT_EQ(p.m_fShiftTimer, -0.2f);
        // The release needs an update of its own. Without it the next round's press would look
        // like the same press still held, and the direction would not change back.
        Key(CMD_DIRECTION, false);
        p.HandleVehicleInput();
    }
    // CVT speed keys choose a range and the forward direction.
    g_GameState.Cvt = 1;
    // Starts in reverse so that the 0 expected below can only come from the speed key.
    m_Truck->bReverse = 1;
    Key(37, true);   // key 3
    p.HandleVehicleInput();
    EXPECT_EQ(g_GameState.SpeedRange, 3);
    EXPECT_EQ(m_Truck->bReverse, 0);
    Key(37, false);
    // and the gear keys do not shift them.
    HoldFor(CMD_GEAR_UP, 0.2f);
    // The same 0.2 s tap raises the gear by one in a manual model, so gear 0 here shows that the
    // CVT setting turns the gear keys off.
    EXPECT_EQ(m_Truck->dwGear, 0u);
}

// Calls UpdateGearbox alone with chosen gear, speed and shift timer, then reads the three values
// it leaves: engine turns, top speed hint and drive input.
TEST_F(Driving, ManualModelsCapAt5500WithTheirHintAndReadFullRevsWithoutTorqueWhileShifting)
{
    CPlayer& p = *m_Player;
    const struct {
        uint32_t gear, range;
        // A shift timer of 1 means the gear is engaged and -0.1 means a shift is under way. During
        // a shift the throttle decides the turns: pedal 1 gives 5900, pedal 0.2 stays at 5500.
        float speed, shiftTimer, throttle;
        float revs;
        bool hint, torque;
    } cases[] = {
        {0, 0, 0.0f, 1.0f, 1.0f, 400.0f, false, true},     // standing: at least 400
        {0, 0, 20.0f, 1.0f, 1.0f, 5500.0f, true, true},    // top of the gear
        {7, 3, 60.0f, 1.0f, 1.0f, 5500.0f, true, true},
        {2, 1, 20.0f, -0.1f, 1.0f, 5900.0f, true, false},  // shifting with throttle
        {2, 1, 20.0f, -0.1f, 0.2f, 5500.0f, true, false},  // shifting without
        {9, 6, 60.0f, 1.0f, 1.0f, 5500.0f, true, true},    // beyond the tables: the last gear and range
    };
    for (const auto& c : cases) {
        m_Truck->dwGear = c.gear;
        m_Truck->dwRange = c.range;
        p.m_fSpeed = c.speed;
        p.m_fShiftTimer = c.shiftTimer;
        p.m_fThrottlePedal = c.throttle;
        p.UpdateGearbox();
        EXPECT_FLOAT_EQ(p.m_fEngineSpeedValue, c.revs) << c.gear << "/" << c.speed;
        // The indexes are limited as the gearbox is expected to limit them. Gear 9 in range 6 uses
        // the entries of gear 7 in range 3, so that row must give the same turns and hint as the
        // 7/3 row.
        const float d = ManualRangeFactors[std::min(c.range, 3u)] * ManualGearRatios[std::min(c.gear, 7u)];
        // The hint falls as the product of range factor and gear ratio grows. It is 0 while the
        // engine is below its cap, as in the standing row.
        EXPECT_FLOAT_EQ(p.m_fTopSpeedHint, c.hint ? 12959.07f / (d * 32.0f * 60.0f) : 0.0f) << c.gear;
        if (c.torque)
            EXPECT_GT(p.m_fDriveInput, 0.0f) << c.gear;
        else
            EXPECT_EQ(p.m_fDriveInput, 0.0f) << c.gear;
    }
}

TEST_F(Driving, CvtAndAutomaticEngineTurnsStayWithin900And5900)
{
    CPlayer& p = *m_Player;
    p.m_fThrottlePedal = 1.0f;
    p.m_bForward = 1;
    for (const bool cvt : {true, false}) {
        g_GameState.Cvt = cvt ? 1 : 0;
        // The two flags are set as opposites, so each pass tests one drive model and the other
        // cannot take over.
        m_Dsc->automatic = cvt ? 0 : 1;
        // The curve segment tells the turns: 900 lies in segment 1, 5900 in 11.
        const struct {
            float speed;
            int segment;
        } cases[] = {{0.0f, 1}, {0.1f, 1}, {-200.0f, 11}, {200.0f, 11}};
        for (const auto& c : cases) {
            p.m_fSpeed = c.speed;
            // Both methods return the torque curve segment they used. At 0 and 0.1 the turns are
            // held up at the lower limit, and at 200 either way they are held down at the upper
            // one.
            EXPECT_EQ(cvt ? p.UpdateCvtDrive() : p.UpdateAutomaticGearbox(), c.segment) << cvt << " " << c.speed;
            // In these two models the field holds the speed's size divided by 12, not engine turns
            // as in the manual one. Speeds of -200 and 200 both give about 16.67.
            EXPECT_FLOAT_EQ(p.m_fEngineSpeedValue, std::fabs(c.speed) / 12.0f);
            // Past the curve's last point the torque turns negative (the drive
            // models never let it push backwards).
            EXPECT_TRUE(std::isfinite(p.m_fDriveInput)) << cvt << " " << c.speed;
            if (c.segment == 1) {
                EXPECT_GT(p.m_fDriveInput, 0.0f) << cvt << " " << c.speed;
            }
        }
    }
}

TEST_F(Driving, SteeringComesBackToTheCentreWithoutOvershooting)
{
    CPlayer& p = *m_Player;
    Key(CMD_RIGHT, true);
    // The keys move the steering input first and UpdateSteering then turns the wheels towards it,
    // so both calls are made each frame in this order.
    for (int i = 0; i < 50; ++i) {
        p.HandleVehicleInput();
        p.UpdateSteering();
    }
    // The wheels must be well off the centre before the release. Otherwise the return loop below
    // would pass without testing anything.
    ASSERT_GT(p.m_fSteeringInput, 0.5f);
    ASSERT_GT(p.m_fSteering, 0.3f);
    // Both keys: no change.
    const float held = p.m_fSteeringInput;
    Key(CMD_LEFT, true);
    p.HandleVehicleInput();
    EXPECT_NEAR(p.m_fSteeringInput, held, 1e-6f);
    Key(CMD_LEFT, false);
    Key(CMD_RIGHT, false);
    // Released: the input and the wheels return and stop at the centre.
    for (int i = 0; i < 300; ++i) {
        // Kept from before the update, so the loop can check that the input does not grow on any
        // frame. A value below 0 would mean it had swung past the centre.
        const float input = p.m_fSteeringInput;
        p.HandleVehicleInput();
        p.UpdateSteering();
        ASSERT_GE(p.m_fSteeringInput, 0.0f) << i;
        ASSERT_LE(p.m_fSteeringInput, input) << i;
        ASSERT_GE(p.m_fSteering, 0.0f) << i;
    }
    // Exactly 0 is expected, so the last step has to stop at the centre and not hover around it.
    EXPECT_EQ(p.m_fSteeringInput, 0.0f);
    EXPECT_EQ(p.m_fSteering, 0.0f);
    // Held to the full lock: never beyond it.
    Key(CMD_LEFT, true);
    for (int i = 0; i < 200; ++i)
        p.HandleVehicleInput();
    EXPECT_FLOAT_EQ(p.m_fSteeringInput, -0.62831855f);
    // The input already rests at the normal lock. With this flag one more update moves it one
    // frame's step further, which shows a wider limit reached gradually and not by a jump.
    m_Dsc->tight_wheel_turn = 1;
    p.HandleVehicleInput();
    EXPECT_FLOAT_EQ(p.m_fSteeringInput, -0.62831855f - DT * 1.0995574f * 1.2f);
}

TEST_F(Driving, WithoutPedalsAManualVehicleBrakesItself)
{
    CPlayer& p = *m_Player;
    // The idle brake is weaker during a shift: 660 a second against 1440 with the gear engaged.
    const struct {
        float shiftTimer;
        float brake;
    } cases[] = {{1.0f, 1440.0f * DT}, {-0.1f, 660.0f * DT}};
    for (const auto& c : cases) {
        p.m_fShiftTimer = c.shiftTimer;
        p.m_fThrottlePedal = 0.0f;
        p.m_fBrakeInput = 0.0f;
        // A large drive input is left in place on purpose. The throttle of 0 below shows that it
        // does not reach the wheels without the pedal.
        p.m_fDriveInput = 1000.0f;
        p.DriveManual();
        // The second row expects less than the first left behind, so the brake is set afresh on
        // each call and not added up.
        EXPECT_FLOAT_EQ(m_Truck->fBrake, c.brake) << c.shiftTimer;
        EXPECT_EQ(m_Truck->fThrottle, 0.0f);
    }
}

TEST_F(Driving, FuelUseHalvesAtFullSkillAndNoFuelStopsTheRevs)
{
    CPlayer& p = *m_Player;
    // Returns the fuel burnt by one UpdateRevs. Skill, revs and tank are reset on each call, so
    // the results can be compared with each other.
    const auto use = [&](float skill) {
        p.m_fStatistics[0] = skill;
        p.m_fEngineSpeedValue = 3000.0f;   // target 1
        p.m_fRevs = 1.0f;
        m_Truck->fFuel = 1.0f;
        p.UpdateRevs();
        // The revs start at their target and must stay there, so the fuel used is that of steady
        // running.
        EXPECT_FLOAT_EQ(p.m_fRevs, 1.0f);
        return 1.0f - m_Truck->fFuel;
    };
    const float untrained = use(0.0f);
    EXPECT_NEAR(untrained, DT * 0.034f, 1e-6f);
    EXPECT_NEAR(use(100.0f), untrained * 0.5f, 1e-6f);
    // Skill 250 saves no more than skill 100: the saving stops at half.
    EXPECT_NEAR(use(250.0f), untrained * 0.5f, 1e-6f);

    // The tank counts as empty somewhat above zero, so 0.005 stops the engine just as 0 does.
    for (const float fuel : {0.005f, 0.0f}) {
        m_Truck->fFuel = fuel;
        p.m_fRevs = 1.0f;
        p.UpdateRevs();
        EXPECT_EQ(p.m_fRevs, 0.0f) << fuel;
    }
    // Fuel is put back first, so that wear alone accounts for the revs dropping to 0.
    m_Truck->fFuel = 50.0f;
    m_Object->fWear = 1.0f;
    p.m_fRevs = 1.0f;
    p.UpdateRevs();
    EXPECT_EQ(p.m_fRevs, 0.0f);
}

TEST_F(Driving, RevsAndFuelStayFiniteWithoutTopSpeedOrPower)
{
    CPlayer& p = *m_Player;
    // With no power a top speed derived from it is 0 as well, so a division by either would give
    // infinity or NaN.
    m_Dsc->BHP = 0.0f;
    const struct {
        bool cvt, automatic, sprayer;
        float maxVel;
    } kinds[] = {
        {false, true, false, 0.0f},   // automatic without "max_vel"
        {false, true, false, 1.0f},
        {true, false, true, 0.5f},    // CVT sprayer: a limit but no top speed
        {true, false, false, 0.0f},
    };
    for (const auto& k : kinds) {
        g_GameState.Cvt = k.cvt ? 1 : 0;
        m_Dsc->automatic = k.automatic ? 1 : 0;
        m_Dsc->sprayer = k.sprayer ? 1 : 0;
        m_Dsc->max_vel = k.maxVel;
        // Standing, forward, backward and well above any limit in the table, as each can lead
        // through a different branch.
        for (const float speed : {0.0f, 3.0f, -2.0f, 40.0f}) {
            m_Truck->fFuel = 50.0f;
            p.m_fSpeed = speed;
            p.m_bForward = speed > 0.0f ? 1 : 0;
            p.m_fThrottlePedal = 1.0f;
            p.m_fRevs = 0.5f;
            // The gearbox runs first because it works out the drive input, and the revs come last,
            // as in one frame of driving.
            p.UpdateGearbox();
            p.UpdateDriveForce();
            EXPECT_TRUE(std::isfinite(k.cvt ? p.RevsCvt() : p.RevsAutomatic())) << k.cvt << " " << k.maxVel << " " << speed;
            p.UpdateRevs();
            EXPECT_TRUE(std::isfinite(p.m_fRevs)) << k.cvt << " " << k.maxVel << " " << speed;
            // A NaN would stay in the tank for good, since any sum with NaN is NaN again.
            EXPECT_TRUE(std::isfinite(m_Truck->fFuel)) << k.cvt << " " << k.maxVel << " " << speed;
            EXPECT_TRUE(std::isfinite(m_Truck->fThrottle)) << k.cvt << " " << k.maxVel << " " << speed;
        }
    }
}

TEST_F(Driving, EngineFrequencyFollowsTheRevsWithinItsClampAndFallsSilentWithoutFuel)
{
    SoundMgr.Init();
    // An assert, because the lines below use the sound's buffer and cannot go on without a device.
    ASSERT_NE(SoundMgr.m_pDS, nullptr) << "no sound device";
    CPlayer& p = *m_Player;
    p.StartEngineSound("sounds\\engine_idle02.wav");   // a 24,000 Hz loop
    ASSERT_NE(p.m_hEngineSound, nullptr);
    // The frequency is base plus change times the whole part of revs times 50. Revs 0.999 give
    // 49.95, so 49 steps. The clamp runs from 100 to 200000: 190000 + 300 x 130 = 229000 is cut to
    // 200000, and -5000 + 10 x 50 = -4500 is lifted to 100.
    const struct {
        int32_t base, change;
        float revs;
        float hz;
    } cases[] = {
        {24000, 300, 0.0f, 24000.0f},
        {24000, 300, 1.0f, 24000.0f + 300.0f * 50.0f},
        {24000, 300, 2.6f, 24000.0f + 300.0f * 130.0f},
        {24000, 300, 1.234f, 24000.0f + 300.0f * 61.0f},   // whole steps: 61.7 counts 61
        {20000, 450, 0.999f, 20000.0f + 450.0f * 49.0f},
        {190000, 300, 2.6f, 200000.0f},   // clamped high
        {-5000, 10, 1.0f, 100.0f},        // clamped low
    };
    for (const auto& c : cases) {
        m_Dsc->engine_frequency_base = c.base;
        m_Dsc->engine_frequency_change = c.change;
        p.m_fRevs = c.revs;
        // The update does its work only when this timer has run out. Without the reset the next
        // row would still hear the pitch of the row before.
        p.m_fEngineSoundTimer = 0.0f;
        p.UpdateEngineSound();
        // Pitch is relative to the file's own 24,000 Hz, so 1 means the loop plays as recorded.
        EXPECT_FLOAT_EQ(p.m_hEngineSound->pBuffer->Pitch(), c.hz / 24000.0f) << c.base << " " << c.revs;
        EXPECT_FLOAT_EQ(p.m_hEngineSound->vPos.y, p.m_vPosition.y);
    }
    // The next update waits 0.1 to 0.2 s.
    EXPECT_GE(p.m_fEngineSoundTimer, 0.1f);
    EXPECT_LE(p.m_fEngineSoundTimer, 0.2f);
    m_Truck->fFuel = 0.01f;
    p.m_fEngineSoundTimer = 0.0f;
    p.UpdateEngineSound();
    EXPECT_EQ(p.m_hEngineSound->fVolume, 0.0f);
    // Besides the zero volume, the silent sound is moved 1000 below the player.
    EXPECT_FLOAT_EQ(p.m_hEngineSound->vPos.y, p.m_vPosition.y - 1000.0f);
    // The engine sound is released while the sound system still runs, and the handle is cleared
    // with it.
    p.StopEngineSound();
    EXPECT_EQ(p.m_hEngineSound, nullptr);
    SoundMgr.Shutdown();
}

} // namespace

namespace {

TEST_F(Driving, EngineHeatsWithHighRevsAndAnOverloadedCombineAndCoolsOtherwise)
{
    CPlayer& p = *m_Player;
    // The rates are per minute, hence DT / 60. A combine cutting at 6.0 heats by its excess over
    // 4.4444447, about 1.56 a minute, and raises warning 14. At normal revs the engine drifts to a
    // middle temperature: 0.2 rises and 0.6 falls.
    const struct {
        bool cvt, combine, headerRaised, working;
        float speed, revs, temperature;
        float want;          // the temperature after one frame
        uint32_t warning;
    } cases[] = {
        {false, false, false, false, 0.0f, 2.5f, 0.5f, 0.5f + 0.75f * DT / 60.0f, 0},
        {false, false, false, false, 0.0f, 1.0f, 0.6f, 0.6f - 0.6f * DT / 60.0f, 0},
        {true, false, false, false, 0.0f, 2.5f, 0.6f, 0.6f - 0.6f * DT / 60.0f, 0},   // no heating on CVT
        {false, false, false, false, 0.0f, 1.0f, 0.2f, 0.2f + 0.4f * DT / 60.0f, 0},  // warming up
        {true, true, false, true, 6.0f, 1.0f, 0.5f, 0.5f + (6.0f - 4.4444447f) * DT / 60.0f, 14},
        {true, true, true, true, 6.0f, 1.0f, 0.5f, 0.5f - 0.6f * DT / 60.0f, 0},       // header raised: no cutting
    };
    for (const auto& c : cases) {
        g_GameState.Cvt = c.cvt ? 1 : 0;
        m_Truck->kombajn = c.combine ? 1 : 0;
        // Set means the header is up, whatever the flag's name suggests. The last two rows differ
        // in this flag alone, and it turns heating into cooling.
        m_Truck->CmdLowerOn = c.headerRaised ? 1 : 0;
        m_Truck->CmdWorkOn = c.working ? 1 : 0;
        m_Truck->fEngineTemperature = c.temperature;
        p.m_fSpeed = c.speed;
        p.m_fRevs = c.revs;
        // Cleared for each row, or the 14 of the overloaded combine would still stand in the row
        // after it.
        Panel.m_dwWarning = 0;
        p.UpdateEngineHeat();
        EXPECT_NEAR(m_Truck->fEngineTemperature, c.want, 1e-6f) << c.revs << " " << c.speed;
        EXPECT_EQ(Panel.m_dwWarning, c.warning) << c.revs << " " << c.speed;
    }
    Panel.m_dwWarning = 0;
    Panel.m_fWarningTime = 0.0f;
}

TEST_F(Driving, ReversingBeepsEverySecondUnlessTheVehicleHasNoBeep)
{
    CPlayer& p = *m_Player;
    m_Truck->bReverse = 1;
    p.UpdateReverseBeep();
    // The timer stands in for the beep itself: a beep sets it to 1 s, and later updates count it
    // down by the frame time.
    EXPECT_FLOAT_EQ(p.m_fReverseBeepTimer, 1.0f);
    p.UpdateReverseBeep();
    EXPECT_FLOAT_EQ(p.m_fReverseBeepTimer, 1.0f - DT);
    // A beep is due again at 0. The timer staying at 0 shows that the vehicle's flag skipped it.
    p.m_fReverseBeepTimer = 0.0f;
    m_Dsc->no_back_beep = 1;
    p.UpdateReverseBeep();
    EXPECT_EQ(p.m_fReverseBeepTimer, 0.0f);
}

} // namespace

namespace {

TEST_F(Driving, AControllerSteersByItsCurveAndSplitsThrottleFromBrake)
{
    CPlayer& p = *m_Player;
    g_Controllers.deviceCount = 1;
    g_Controllers.selected = 0;
    g_GameState.ControllerSteeringOption = 0.0f;   // a square curve
    // One axis serves both pedals: negative is throttle, positive is brake. Steering is squared
    // with its sign kept and scaled to the full lock, so 0.5 gives 0.25 of it and -1 gives all of
    // it to the left.
    const struct {
        float steer, pedal;
        float fuel;
        float wantSteer, wantThrottle, wantBrake;
    } cases[] = {
        {0.5f, -0.8f, 50.0f, 0.25f * 0.62831855f, 0.8f, 0.0f},
        {-1.0f, 0.6f, 50.0f, -0.62831855f, 0.0f, 0.6f},
        {0.02f, -1.5f, 50.0f, 0.0f, 1.0f, 0.0f},      // dead zone; throttle at most 1
        {0.5f, -0.8f, 0.005f, 0.25f * 0.62831855f, 0.0f, 0.0f},   // no fuel: neither
    };
    for (const auto& c : cases) {
        g_Controllers.axes[0] = c.steer;
        g_Controllers.axes[1] = c.pedal;
        m_Truck->fFuel = c.fuel;
        // Switched on again for each row, since the update before has ended it.
        p.m_bCruiseControl = 1;
        p.HandleVehicleInput();
        EXPECT_NEAR(p.m_fSteeringInput, c.wantSteer, 1e-6f) << c.steer << " " << c.pedal;
        EXPECT_FLOAT_EQ(p.m_fThrottlePedal, c.wantThrottle) << c.steer << " " << c.pedal;
        EXPECT_FLOAT_EQ(p.m_fBrakeInput, c.wantBrake) << c.steer << " " << c.pedal;
        EXPECT_EQ(p.m_bCruiseControl, 0);   // beyond +-0.2 it ends
    }
    // The controller state is global. Left selected, it would go on steering in the tests that
    // follow.
    g_Controllers.selected = -1;
    g_Controllers.deviceCount = 0;
    g_Controllers.axes[0] = g_Controllers.axes[1] = 0.0f;
}

TEST_F(Driving, CvtSpeedRangesCapTheSpeedAndBrakeAboveTheCap)
{
    CPlayer& p = *m_Player;
    g_GameState.Cvt = 1;
    m_Dsc->BHP = 150.0f;
    m_Dsc->max_vel = 0.0f;   // top speed from the power: 150 / 240 x 18
    p.m_fThrottlePedal = 1.0f;
    p.m_fDriveInput = 1000.0f;
    // Range 0 sets no cap, so the target is the top speed of 11.25. Range 2 caps it at 5.69449,
    // and range 4 ends just under the top speed.
    const struct {
        int32_t range;
        float speed;
        float target;
        bool drives;
    } cases[] = {
        {0, 2.0f, 11.25f, true},
        {2, 2.0f, 5.69449f, true},
        {2, 7.0f, 5.69449f, false},   // above the range's cap: brakes
        {4, 2.0f, 11.24999f, true},   // the cap never above the top speed
    };
    for (const auto& c : cases) {
        g_GameState.SpeedRange = c.range;
        p.m_fSpeed = c.speed;
        // Zeroed so that the brake read below comes from this call.
        m_Truck->fBrake = 0.0f;
        p.DriveCvt();
        EXPECT_FLOAT_EQ(p.m_fTopSpeed, 11.25f);
        EXPECT_NEAR(p.m_fTargetSpeed, c.target, 1e-4f) << c.range << " " << c.speed;
        if (c.drives) {
            EXPECT_GT(m_Truck->fThrottle, 0.0f) << c.range << " " << c.speed;
        } else {
            EXPECT_EQ(m_Truck->fThrottle, 0.0f) << c.range;
            // The brake grows with the excess speed: 7 - 5.69449 = 1.30551, times 80 and 9 gives
            // about 940 a second.
            EXPECT_NEAR(m_Truck->fBrake, (c.speed - c.target) * 80.0f * DT * 9.0f, 1e-3f) << c.range;
        }
    }
}

} // namespace

namespace {

TEST_F(Driving, TheFrontLoaderArmFollowsTheMouseWithinItsLimits)
{
    CPlayer& p = *m_Player;
    // The vehicle's own object serves as the arm. The pointer is only borrowed, as the fixture's
    // smart pointer keeps the ownership.
    m_Truck->FrontLoaderArm = m_Object.get();
    m_Dsc->movable_ext = 1;
    // Angles are 0 at the bottom and negative when raised. The step is limited first and the angle
    // after it: -1.09 - 0.02 = -1.11 is held at -1.1, and -0.01 + 0.02 = 0.01 is held at 0.
    const struct {
        bool limited;
        float start, move, allowed;
        float want;
    } cases[] = {
        {false, -0.5f, -1.0f, 1.0f, -0.52f},   // raising: at most 0.02 a frame
        {false, -0.5f, 0.0001f, 1.0f, -0.49f},  // 0.0001 in 0.01 s: 0.01 a frame
        {false, -1.09f, -1.0f, 1.0f, -1.1f},   // the arm's limit
        {true, -0.59f, -1.0f, 1.0f, -0.6f},    // "frontloader_limited"
        {false, -0.5f, 1.0f, 0.0f, -0.5f},     // lowering waits for the loader
        {false, -0.01f, 1.0f, 1.0f, 0.0f},     // 0 is the lowest
    };
    for (const auto& c : cases) {
        m_Dsc->frontloader_limited = c.limited ? 1 : 0;
        m_Truck->fLoaderArmAngle = c.start;
        m_Truck->fLoaderLoweringAllowed = c.allowed;
        Mouse.m_State.buttons[0] = 1;
        Mouse.m_State.moveY = c.move;
        p.UpdateFrontLoaderManure();
        EXPECT_NEAR(m_Truck->fLoaderArmAngle, c.want, 1e-6f) << c.start << " " << c.move;
    }
    // The bucket with the right button, within -0.7..0.
    Mouse.m_State.buttons[0] = 0;
    Mouse.m_State.buttons[1] = 1;
    Mouse.m_State.moveY = -1.0f;
    // A full step of 0.02 would reach -0.71, so the result shows the limit at work.
    m_Truck->fLoaderBucketAngle = -0.69f;
    p.UpdateFrontLoaderManure();
    EXPECT_FLOAT_EQ(m_Truck->fLoaderBucketAngle, -0.7f);
    // The mouse is global too, so a held button or movement must not carry over into other tests.
    Mouse.m_State = strMouseState{};
}

} // namespace
