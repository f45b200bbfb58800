// The drive models' and the driving update's numbers, worked by hand from
// their formulas at a few inputs: the torque curves of the four drive
// models with their ratios, power factors and slope factors; the manual
// drive's gear force caps and slope; the speed limits of a loaded potato
// harvester; the overload shake of a combine cutting too fast.
#include "tests/player/DrivingFixture.h"

#include <cmath>
#include <memory>

namespace {

using namespace drivingtest;

enum class Model { Manual, OldManual, Cvt, Automatic };

// The vehicle's forward and up axes pitched by the angle (radians, nose up
// when positive) about its right axis, facing +z.
void Pitch(CPlayer& p, float angle)
{
    p.m_vVehicleForward = vm::Float3{0.0f, std::sin(angle), std::cos(angle)};
    p.m_vVehicleUp = vm::Float3{0.0f, std::cos(angle), -std::sin(angle)};
}

// Each row: the model and its inputs, then the engine speed value, the slope
// factor and the drive input worked out by hand from the models' formulas.
// Curve values are taken from the segment's upper point:
// T(r + 1) + (n - 500 r) x 0.002 x (T(r + 1) - T(r)); the last point is 2.0.
TEST_F(Driving, TheDriveModelsFollowTheirCurvesRatiosAndFactors)
{
    CPlayer& p = *m_Player;
    const struct {
        const char* what;
        Model model;
        float bhp;
        uint32_t gear, range;       // manual, old manual
        int32_t oldGears;           // old manual forward gear count
        bool oldCar;
        uint8_t cvtValue, cvtSwitch2;
        bool combine;
        int32_t speedRange, klasa;
        float maxVel;
        float speed, throttle, pitch;
        float engine, slope, drive;   // by hand
    } cases[] = {
        // Manual: d = range factor x gear ratio; n = |v| x 0.42441317 x d x 32 x 60;
        // drive = curve x throttle x d x 32 x 2.368421 x 10, curve 0.9 x (1040 ... 1214).
        // d = 1.0 x 3.0; n = 4889.2397 (segment 9: 1188 + 389.24 x 0.002 x (1188 - 1368)).
        {"manual 2/2 at 2 m/s", Model::Manual, 40, 1, 1, 0, false, 0, 0, false, 0, 0, 28, 2.0f, 1.0f, 0.0f,
         4889.2397f, 1.0f, 2382533.8f},
        // d = 1.2 x 5.0; n = 2444.6199 (segment 4: 1380.6 + 444.62 x 0.002 x 46.8).
        {"manual 1/1 at 0.5 m/s, half throttle", Model::Manual, 40, 0, 0, 0, false, 0, 0, false, 0, 0, 28, 0.5f, 0.5f,
         0.0f, 2444.6199f, 1.0f, 3233670.9f},
        // n held at 5500: segment 11 ends at 2.0, so 2.0 x 3 x 32 x 2.368421 x 10.
        {"manual 2/2 at the top of the gear", Model::Manual, 40, 1, 1, 0, false, 0, 0, false, 0, 0, 28, 20.0f, 1.0f,
         0.0f, 5500.0f, 1.0f, 4547.3683f},
        // Old manual, 5 gears (row 4), gear 2: d = 2.2; n = 5378.1637.
        {"old manual 5 gears, gear 3", Model::OldManual, 40, 2, 0, 5, false, 0, 0, false, 0, 0, 28, 3.0f, 1.0f, 0.0f,
         5378.1637f, 1.0f, 1701460.0f},
        // "old_car": d = 3.0 x 0.25; n = 3055.7748.
        {"old manual old car, gear 2", Model::OldManual, 40, 1, 0, 5, true, 0, 0, false, 0, 0, 28, 5.0f, 1.0f, 0.0f,
         3055.7748f, 1.0f, 844345.62f},
        // CVT: k = min(BHP x 0.007142857, 1.8) (x 1.5 / x 0.9 with the value's
        // second switch on / off) x 0.65 x slope; n = |v| x 0.42441317 x 0.55 x 30.6 x 60
        // within 900..5900; drive = curve(k) x throttle x 0.55 x 30.6 x 2.368421 x 10.
        // BHP 150, 4 m/s: n = 1714.2897, engine value 4 / 12.
        {"CVT without the value", Model::Cvt, 150, 0, 0, 0, false, 0, 0, false, 0, 0, 0, 4.0f, 1.0f, 0.0f,
         4.0f / 12.0f, 1.0f, 387688.42f},
        {"CVT with the value, second switch off", Model::Cvt, 150, 0, 0, 0, false, 1, 0, false, 0, 0, 0, 4.0f, 1.0f,
         0.0f, 4.0f / 12.0f, 1.0f, 348919.58f},
        {"CVT with the value, second switch on", Model::Cvt, 150, 0, 0, 0, false, 1, 1, false, 0, 0, 0, 4.0f, 1.0f, 0.0f,
         4.0f / 12.0f, 1.0f, 581532.63f},
        // k capped at 1.8, x 1.5 below 3.0555556 m/s, n at least 900.
        {"CVT 300 BHP at 2 m/s, half throttle", Model::Cvt, 300, 0, 0, 0, false, 0, 0, false, 0, 0, 0, 2.0f, 0.5f,
         0.0f, 2.0f / 12.0f, 1.0f, 460305.36f},
        // A combine in a speed range: x 1.2, x 2 below 2 m/s, x 1.5; the throttle becomes 1.
        {"CVT combine in range 2 at 1 m/s", Model::Cvt, 150, 0, 0, 0, false, 0, 0, true, 2, 0, 0, 1.0f, 0.0f, 0.0f,
         1.0f / 12.0f, 1.0f, 1315158.1f},
        // Slope, 0.3 rad nose up at 6 m/s: w = cos^4 0.3, C = (1 - w) x 1.2,
        // factor (C + 1)^2.5 = 1.5789037; nose down (1 - C)^2.5 = 0.5716378.
        {"CVT 0.3 rad uphill", Model::Cvt, 150, 0, 0, 0, false, 0, 0, false, 0, 0, 0, 6.0f, 1.0f, 0.3f, 0.5f, 1.5789037f,
         590082.15f},
        {"CVT 0.3 rad downhill", Model::Cvt, 150, 0, 0, 0, false, 0, 0, false, 0, 0, 0, 6.0f, 1.0f, -0.3f, 0.5f,
         0.5716378f, 213637.62f},
        // Below 5 m/s the term is x 4: (1 + 0.80175)^2.5 is capped at 2.9.
        {"CVT 0.3 rad uphill at 4 m/s", Model::Cvt, 150, 0, 0, 0, false, 0, 0, false, 0, 0, 0, 4.0f, 1.0f, 0.3f,
         4.0f / 12.0f, 2.9f, 1124296.4f},
        // Forward axis higher than 0.5: D = ((1 - (u.y - 0.5) x 2) x D)^2.
        {"CVT 0.6 rad uphill", Model::Cvt, 150, 0, 0, 0, false, 0, 0, false, 0, 0, 0, 6.0f, 1.0f, 0.6f, 0.5f, 1.9778530f,
         739181.07f},
        // Higher than 0.75: 0.9.
        {"CVT 0.9 rad uphill", Model::Cvt, 150, 0, 0, 0, false, 0, 0, false, 0, 0, 0, 6.0f, 1.0f, 0.9f, 0.5f, 0.9f,
         336356.13f},
        // A combine's term above 0.2 is doubled; out of a range k x 0.65.
        {"CVT combine 0.3 rad uphill", Model::Cvt, 150, 0, 0, 0, false, 0, 0, true, 0, 0, 0, 6.0f, 1.0f, 0.3f, 0.5f,
         2.3227905f, 564261.25f},
        // Automatic: e = min(BHP x 0.01, 1.8) x 0.5 x slope; h = (1 - class x 0.09) x 0.18;
        // n = |v| x 0.42441317 x h x 30.6 x 60 within 900..5900;
        // drive = curve(e) x throttle x h x 30.6 x 2.368421 x 15, x 2 below
        // "max_vel" x 0.25 / 3.6, else x 1.3 below "max_vel" x 0.64 / 3.6.
        {"automatic class 1 at 10 m/s", Model::Automatic, 100, 0, 0, 0, false, 0, 0, false, 0, 1, 40, 10.0f, 1.0f,
         0.0f, 10.0f / 12.0f, 1.0f, 125332.62f},
        {"automatic at 2 m/s: doubled", Model::Automatic, 100, 0, 0, 0, false, 0, 0, false, 0, 0, 40, 2.0f, 1.0f, 0.0f,
         2.0f / 12.0f, 1.0f, 292735.70f},
        {"automatic class 3 at 5 m/s: x 1.3", Model::Automatic, 100, 0, 0, 0, false, 0, 0, false, 0, 3, 40, 5.0f, 1.0f,
         0.0f, 5.0f / 12.0f, 1.0f, 138903.09f},
        // Slope term x 2 below 5 m/s, cap 2.3: (1 + 0.40087)^2.5 = 2.3228 -> 2.3.
        {"automatic 0.3 rad uphill at 4 m/s", Model::Automatic, 250, 0, 0, 0, false, 0, 0, false, 0, 0, 10, 4.0f, 1.0f,
         0.3f, 4.0f / 12.0f, 2.3f, 605962.90f},
        {"automatic 0.3 rad uphill at 6 m/s", Model::Automatic, 100, 0, 0, 0, false, 0, 0, false, 0, 0, 10, 6.0f, 1.0f,
         0.3f, 0.5f, 1.5789037f, 231100.74f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_GameState = strGameState{};
        g_GameState.Cvt = c.model == Model::Cvt ? 1 : 0;
        g_GameState.CvtValue = c.cvtValue;
        g_GameState.CvtSwitch2 = c.cvtSwitch2;
        g_GameState.OldManual = c.model == Model::OldManual ? 1 : 0;
        g_GameState.SpeedRange = c.speedRange;
        m_Dsc->automatic = c.model == Model::Automatic ? 1 : 0;
        m_Dsc->BHP = c.bhp;
        m_Dsc->max_vel = c.maxVel;
        m_Dsc->old_car = c.oldCar ? 1 : 0;
        m_Dsc->old_manual_gears[0] = c.oldGears;
        m_Truck->kombajn = c.combine ? 1 : 0;
        m_Truck->klasa = c.klasa;
        m_Truck->dwGear = c.gear;
        m_Truck->dwRange = c.range;
        m_Truck->bReverse = 0;
        p.m_bForward = 1;
        p.m_fShiftTimer = 1.0f;
        p.m_fSpeed = c.speed;
        p.m_fThrottlePedal = c.throttle;
        Pitch(p, c.pitch);
        p.UpdateGearbox();
        EXPECT_NEAR(p.m_fEngineSpeedValue, c.engine, std::fabs(c.engine) * 2e-5f);
        if (c.model == Model::Cvt || c.model == Model::Automatic) {
            EXPECT_NEAR(p.m_fSlopeFactor, c.slope, 2e-5f);
        }
        EXPECT_NEAR(p.m_fDriveInput, c.drive, c.drive * 5e-5f);
    }
}

// A potato harvester hitched behind the fixture's tractor.
class DrivingWithHarvester : public Driving {
protected:
    void SetUp() override
    {
        Driving::SetUp();
        m_Harvester = std::make_unique<strTruck>();
        m_Harvester->potatoes_harvester = 1;
        m_Harvester->przyczepa = 1;
        m_HarvesterObject = std::make_unique<strObject>();
        m_HarvesterObject->bActive = 1;
        m_HarvesterObject->hTruck = m_Harvester.get();
        m_Harvester->hObject = m_HarvesterObject.get();
        m_Truck->hRearPartner = m_HarvesterObject.get();
    }

    std::unique_ptr<strTruck> m_Harvester;
    std::unique_ptr<strObject> m_HarvesterObject;
};

// The manual drive: the force D x 50 x 0.009 x dt (D = drive input x 3.9, x 4
// below 0.5 m/s) capped by the gear, then in a forward gear the slope: with
// Q = 1 - cos^4(pitch), G = (+-1) x (4Q below 3 m/s, else Q) + 1, x 1.4 for a
// combine, G^4 capped at 2.8 (3.6). Above the limit L the brake is
// (|v| - L) x 80 x dt, applied x 9. A potato harvester carrying potatoes
// limits the manual drive to the tool speeds by gear and the CVT to 5.6944447.
TEST_F(DrivingWithHarvester, TheDrivingUpdateCapsForceBySlopeAndGearAndSlowsALoadedHarvester)
{
    CPlayer& p = *m_Player;
    m_Truck->hRearPartner = nullptr;
    const struct {
        const char* what;
        float driveInput, speed, pitch, bhp;
        uint32_t gear;
        bool reverse, combine, oldCar;
        float force;   // by hand
    } forces[] = {
        {"gear 1 cap", 1.0e6f, 1.0f, 0.0f, 200, 0, false, false, false, 2000.0f},
        {"gear 2 cap", 1.0e6f, 1.0f, 0.0f, 200, 1, false, false, false, 1900.0f},
        {"gear 3 cap", 1.0e6f, 1.0f, 0.0f, 200, 2, false, false, false, 1800.0f},
        {"gear 4 cap", 1.0e6f, 1.0f, 0.0f, 200, 3, false, false, false, 1700.0f},
        {"gear 5 cap", 1.0e6f, 1.0f, 0.0f, 200, 4, false, false, false, 1600.0f},
        {"gear 6 cap", 1.0e6f, 1.0f, 0.0f, 200, 5, false, false, false, 1400.0f},
        {"gear 8 cap", 1.0e6f, 1.0f, 0.0f, 200, 7, false, false, false, 1400.0f},
        {"level: 1000 x 3.9 x 0.45 x 0.01", 1000.0f, 1.0f, 0.0f, 200, 0, false, false, false, 17.55f},
        {"below 0.5 m/s x 4", 1000.0f, 0.2f, 0.0f, 200, 0, false, false, false, 70.2f},
        {"uphill below 3 m/s: 1.66812^4 capped 2.8", 1000.0f, 1.0f, 0.3f, 200, 0, false, false, false, 49.14f},
        {"uphill at 4 m/s: 1.16703^4", 1000.0f, 4.0f, 0.3f, 200, 0, false, false, false, 32.554897f},
        {"downhill at 4 m/s: 0.83297^4", 1000.0f, 4.0f, -0.3f, 200, 0, false, false, false, 8.4484877f},
        {"combine level: 1.4^4 capped 3.6", 1000.0f, 4.0f, 0.0f, 200, 0, false, true, false, 63.18f},
        {"combine downhill: (0.83297 x 1.4)^4", 1000.0f, 4.0f, -0.3f, 200, 0, false, true, false, 32.455710f},
        {"reverse x -0.75, no slope", 1000.0f, -1.0f, 0.3f, 200, 0, true, false, false, -13.1625f},
        {"old car x 0.7", 1000.0f, 1.0f, 0.0f, 200, 0, false, false, true, 12.285f},
    };
    for (const auto& c : forces) {
        SCOPED_TRACE(c.what);
        m_Dsc->BHP = c.bhp;
        m_Dsc->old_car = c.oldCar ? 1 : 0;
        m_Dsc->max_vel = 50.0f;
        m_Truck->kombajn = c.combine ? 1 : 0;
        m_Truck->dwGear = c.gear;
        m_Truck->bReverse = c.reverse ? 1 : 0;
        p.m_fTopSpeedHint = 0.0f;
        p.m_fThrottlePedal = 1.0f;
        p.m_fDriveInput = c.driveInput;
        p.m_fSpeed = c.speed;
        Pitch(p, c.pitch);
        m_Truck->fBrake = 0.0f;
        p.DriveManual();
        EXPECT_NEAR(m_Truck->fThrottle, c.force, std::fabs(c.force) * 2e-5f);
        EXPECT_EQ(m_Truck->fBrake, 0.0f);
    }

    // Above the limit: no force, brake (|v| - L) x 80 x dt x 9. Without a
    // load L = BHP x 0.005 x 17.11111; a loaded harvester by gear 5.0 (up to
    // the fourth gear), 4.7222223, 4.4444447, 4.1666669.
    m_Truck->hRearPartner = m_HarvesterObject.get();
    m_Truck->kombajn = 0;
    m_Truck->bReverse = 0;
    m_Dsc->BHP = 40.0f;
    m_Dsc->old_car = 0;
    Pitch(p, 0.0f);
    const struct {
        double load;
        uint32_t gear;
        float brake;
    } limits[] = {
        {0.0, 0, (6.0f - 3.4222220f) * 0.8f * 9.0f},
        {500.0, 0, 7.2f},
        {500.0, 3, 7.2f},
        {500.0, 4, 9.2f},
        {500.0, 5, 11.2f},
        {500.0, 7, 13.2f},
    };
    for (const auto& c : limits) {
        SCOPED_TRACE(c.gear);
        m_Harvester->CargoMass = c.load;
        m_Truck->dwGear = c.gear;
        p.m_fTopSpeedHint = 0.0f;
        p.m_fThrottlePedal = 1.0f;
        p.m_fDriveInput = 1000.0f;
        p.m_fSpeed = 6.0f;
        p.DriveManual();
        EXPECT_EQ(m_Truck->fThrottle, 0.0f);
        EXPECT_NEAR(m_Truck->fBrake, c.brake, 1e-4f) << c.load;
    }

    // CVT, range 0: the target speed is the throttle x the limit; BHP 150
    // gives the top speed 150 / 240 x 18 = 11.25.
    g_GameState.Cvt = 1;
    m_Dsc->BHP = 150.0f;
    m_Dsc->max_vel = 0.0f;
    for (const double load : {0.0, 500.0}) {
        m_Harvester->CargoMass = load;
        p.m_fSpeed = 2.0f;
        p.m_fThrottlePedal = 1.0f;
        p.DriveCvt();
        EXPECT_FLOAT_EQ(p.m_fTargetSpeed, load > 0.0 ? 5.6944447f : 11.25f) << load;
    }
}

// A combine cutting faster than 4.4444447 m/s shakes: a pause of f + 0.6 s,
// then a shake of 1.2 - f s, again and again, f = (|v| - 4.4444447) x 0.2
// within 0..1. Slower, it stops at once.
TEST_F(Driving, AnOverloadedCombinePausesAndShakesByItsSpeed)
{
    CPlayer& p = *m_Player;
    g_GameState.Cvt = 1;
    m_Truck->kombajn = 1;
    m_Truck->CmdWorkOn = 1;
    m_Truck->CmdLowerOn = 0;
    const struct {
        float speed;
        float pause, shake;   // by hand, seconds
    } cases[] = {
        {5.4444447f, 0.8f, 1.0f},    // f = 0.2
        {6.9444447f, 1.1f, 0.7f},    // f = 0.5
        {12.0f, 1.6f, 0.2f},         // f clamped to 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        p.m_fSpeed = c.speed;
        m_Truck->bOverloadShake = 0;
        m_Truck->fOverloadShakeTimer = 0.0f;
        // Frames of DT: the count in each state until it changes.
        const auto frames = [&](uint8_t state) {
            int n = 0;
            while (m_Truck->bOverloadShake == state && n < 1000) {
                p.UpdateEngineHeat();
                ++n;
            }
            return n;
        };
        // The first frame arms the pause; it ends after pause / DT more frames.
        EXPECT_NEAR(frames(0), std::lround(c.pause / DT) + 1, 1);
        EXPECT_NEAR(frames(1), std::lround(c.shake / DT), 1);
        EXPECT_NEAR(frames(0), std::lround(c.pause / DT), 1);
        EXPECT_EQ(Panel.m_dwWarning, 14u);
    }
    // Slower than the overload, or the header raised: no shake.
    m_Truck->bOverloadShake = 1;
    m_Truck->fOverloadShakeTimer = 0.5f;
    p.m_fSpeed = 4.4f;
    p.UpdateEngineHeat();
    EXPECT_EQ(m_Truck->bOverloadShake, 0);
    EXPECT_EQ(m_Truck->fOverloadShakeTimer, 0.0f);
    Panel.m_dwWarning = 0;
    Panel.m_fWarningTime = 0.0f;
}

} // namespace
