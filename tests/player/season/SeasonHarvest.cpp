// Steps 4 and 5: the crop ripened; cut, unloaded, carried and sold.
//
// 4. Days pass by the tablet's services: a later day of the month is
//    clicked, and at the month's end the farmer sleeps into the next; field01's
//    crop grows through its stages (its cells and the ground's picture) until
//    it is ripe, the HUD's date following the calendar.
// 5. The hero walks to "combine01", climbs in and drives up to its header
//    with Q held: hitched. R lowers it, T switches the combine on, and it cuts
//    a pass south along field01 and waits there. The tractor (the drill off
//    it by Q) backs onto "graintrailer01"'s drawbar by the gate (Q) and parks
//    it on "wysyp_skup01"'s line after a long straight run north from beyond
//    the field. The combine comes alongside, cutting, on the line its pipe's
//    reach east of the box, swings the pipe out (F) and unloads (V); the
//    tractor pulls the trailer north to the buyer's point, R tips it, and the
//    money grows by the buyer's price of what it poured.
#include "tests/player/season/Season.h"

#include "tests/player/MenuPointer.h"

#include "core/app/App.h"
#include "core/base/NumberText.h"
#include "core/engine/WorkerThreads.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "physics/machines/SocketRead.h"
#include "ui/Panel.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace season {

namespace {

using namespace playtest;

constexpr int CMD_TABLET = 17;
// A crop grows a stage past 30, 60 and 100 days from its sowing day: ripe
// (stage 3) from the 101st day (and withered past the 140th).
constexpr uint32_t RIPE_AGE = 101;
constexpr uint32_t RIPE_STAGE = 3;
// The tablet's tab of the services, and its sleep button.
constexpr const char* SERVICES_TAB = ">NT16";
constexpr const char* SLEEP_BUTTON = ">NT30";

// The texts one drawn frame shows with the HUD, recorded instead of drawn.
std::vector<std::string> s_Texts;

std::vector<std::string> HudTexts()
{
    s_Texts.clear();
    SetScreenTextHook([](const char* text, uint32_t, float, float, float, bool, bool) { s_Texts.emplace_back(text); });
    const uint8_t hud = g_Settings.DrawHUD;
    g_Settings.DrawHUD = 1;
    HandleMessages();
    EXPECT_TRUE(Engine.UpdateFrameTime());
    EXPECT_TRUE(RunFrame());
    g_Settings.DrawHUD = hud;
    SetScreenTextHook(nullptr);
    return s_Texts;
}

bool Shows(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The calendar's month of a day of the year, and the day in it.
void MonthAndDay(uint32_t dayOfYear, uint32_t* month, uint32_t* day)
{
    *month = MONTHS_IN_YEAR - 1;
    for (uint32_t m = 0; m + 1 < uint32_t(MONTHS_IN_YEAR); ++m)
        if (dayOfYear < EEnv::m_dwMonthStart[m + 1]) {
            *month = m;
            break;
        }
    *day = dayOfYear - EEnv::m_dwMonthStart[*month];
}

// The HUD's date, drawn, is the calendar's: the day of the month counted
// from 1 and the month's name.
void ExpectHudDate(uint32_t dayOfYear)
{
    uint32_t month = 0, day = 0;
    MonthAndDay(dayOfYear, &month, &day);
    const std::vector<std::string> texts = HudTexts();
    EXPECT_TRUE(Shows(texts, std::to_string(day + 1))) << "day " << day + 1 << " of month " << month;
    EXPECT_TRUE(Shows(texts, EEnv::GetMonthName(month))) << "month " << month;
}

// field01's sown cells: how many, by stage, the crop and the sowing day the
// most of them share.
struct Crop {
    uint32_t sown = 0;
    std::array<uint32_t, 8> stages{};
    uint32_t cropKind = 0;   // crop index + 1
    uint32_t sowingDay = 0;
    uint32_t Ripe() const { return stages[3] + stages[4] + stages[5]; }
};

Crop ReadCrop(int field)
{
    Crop crop;
    const strField& rec = PlantMgr.m_Grass[field];
    std::vector<uint32_t> days(256, 0);
    WorkerLock plants(EWorker::Plants);
    for (uint32_t i = 0; i < rec.dwPlants; ++i) {
        const uint32_t flags = PlantFlagsOf(rec.pPlants[i]);
        if (!(flags & PF_EXISTS) || !(flags & PF_SOWN) || !CropKindOf(flags))
            continue;
        ++crop.sown;
        ++crop.stages[StageOf(flags)];
        crop.cropKind = CropKindOf(flags);
        ++days[SowingDayOf(flags)];
    }
    crop.sowingDay = static_cast<uint32_t>(std::max_element(days.begin(), days.end()) - days.begin());
    return crop;
}

// Whole frames drawn (the fields' rebuilt cells reach the renderer as
// frames are drawn), then a picture of the ground without the HUD.
Picture ShootGround(const char* name)
{
    DrawFrames(6);
    std::filesystem::create_directories(PLAYER_TEST_OUTPUT_DIR);
    return Shoot(std::string(PLAYER_TEST_OUTPUT_DIR) + "/season-growth-" + name + ".png");
}

// The screen's box around field01's ground within 40 m of the camera.
ScreenBox NearFieldBox(int field)
{
    ScreenBox box(WIDTH, HEIGHT);
    const strField& rec = PlantMgr.m_Grass[field];
    const vm::Float3 eye = g_Camera.vPosition;
    for (uint32_t gz = 0; gz < rec.dwWys; gz += 2)
        for (uint32_t gx = 0; gx < rec.dwSzer; gx += 2) {
            const strPlant& cell = rec.pPlants[gx + gz * rec.dwSzer];
            const vm::Float3 p{cell.fX, cell.fY, cell.fZ};
            if (HorizontalDistance(p, eye) < 40.0f)
                box.Add(p);
        }
    return box;
}

// The tablet opened by its key on the services' tab. The cursor keeps to
// the tablet's area, which a drawn page sets.
void OpenServices()
{
    Tap(sdltest::SC_M, CMD_TABLET, 2);
    ASSERT_NO_FATAL_FAILURE(ExpectPage(PAGE_TABLET_OVERVIEW));
    ASSERT_NO_FATAL_FAILURE(DrawFrames(1));
    ASSERT_NO_FATAL_FAILURE(Click(SERVICES_TAB));
    ASSERT_NO_FATAL_FAILURE(ExpectPage(PAGE_TABLET_SERVICES));
    ASSERT_NO_FATAL_FAILURE(DrawFrames(1));
}

// One move of the calendar towards the day of the year: a later day of this
// month clicked, or, on the month's last day, a night's sleep into the next.
void PassDaysTowards(uint32_t target)
{
    uint32_t month = 0, day = 0;
    MonthAndDay(Env.m_dwDayOfYear, &month, &day);
    const uint32_t lastDay = EEnv::m_dwMonthLength[month] - 1;
    const uint32_t before = Env.m_dwDayOfYear;
    ASSERT_NO_FATAL_FAILURE(OpenServices());
    if (day < lastDay) {
        const uint32_t to = std::min(lastDay, day + (target - before));
        ASSERT_NO_FATAL_FAILURE(Click(std::to_string(to + 1).c_str()));
        EXPECT_EQ(Env.m_dwDayOfYear, before + (to - day));
        EXPECT_FALSE(Menu.m_bOn);
    } else {
        ASSERT_NO_FATAL_FAILURE(Click(SLEEP_BUTTON));
        ASSERT_TRUE(Player.m_bSleeping);
        // Half a game hour a second asleep: a day is 48 s of frames.
        ASSERT_GE(FramesUntil(60 * SECOND, [] { return !Player.m_bSleeping; }), 0) << "still asleep";
        EXPECT_EQ(Env.m_dwDayOfYear, before + 1);
    }
    EXPECT_GE(Env.m_fPora, 6.0f);
    EXPECT_LT(Env.m_fPora, 7.0f);
}

} // namespace

void WaitForRipeCrop()
{
    const int field = PlantMgr.FindField("field01");
    ASSERT_GE(field, 0);
    const strField& rec = PlantMgr.m_Grass[field];
    ASSERT_NE(rec.pPlants, nullptr);
    const Crop sown = ReadCrop(field);
    ASSERT_GT(sown.sown, rec.dwPlants / 2) << "field01 is not sown";
    ASSERT_EQ(sown.stages[0], sown.sown) << "the crop has come up before any day passed";
    ASSERT_LE(sown.sowingDay, Env.m_dwDayOfYear);
    const uint32_t ripeDay = sown.sowingDay + RIPE_AGE;
    ASSERT_LT(ripeDay, DAYS_IN_YEAR) << "the crop ripens next year";
    ExpectHudDate(Env.m_dwDayOfYear);

    // Every move of the calendar: the HUD's date is the calendar's and the
    // cells have the stage their age gives them. Pictures of the ground at
    // the first stage the crop shows and at the ripe one.
    const ScreenBox box = NearFieldBox(field);
    ASSERT_GT(box.Area(), 0u) << "field01 is not in sight";
    std::vector<Picture> grounds;
    uint32_t lastStage = 0;
    for (int move = 0; move < 16 && Env.m_dwDayOfYear < ripeDay; ++move) {
        ASSERT_NO_FATAL_FAILURE(PassDaysTowards(ripeDay));
        const uint32_t age = Env.m_dwDayOfYear - sown.sowingDay;
        const uint32_t stage = age > 100 ? 3 : age > 60 ? 2 : age > 30 ? 1 : 0;
        // The plant worker grows the cells once the drawn frames have taken
        // in its last work: within a few drawn frames.
        int took = 0;
        while (took < 60 && ReadCrop(field).stages[stage] < sown.sown * 9 / 10) {
            ASSERT_NO_FATAL_FAILURE(DrawFrames(1));
            ++took;
        }
        EXPECT_LT(took, 60) << "day " << Env.m_dwDayOfYear << ": fewer than 90 % of the sown cells at stage " << stage;
        ExpectHudDate(Env.m_dwDayOfYear);
        if (stage != lastStage || grounds.empty()) {
            grounds.push_back(ShootGround(std::to_string(stage).c_str()));
            lastStage = stage;
        }
    }
    ASSERT_EQ(Env.m_dwDayOfYear, ripeDay);
    const Crop ripe = ReadCrop(field);
    EXPECT_EQ(ripe.sown, sown.sown);
    EXPECT_GE(ripe.Ripe(), sown.sown * 9 / 10);
    EXPECT_EQ(ripe.stages[RIPE_STAGE], ripe.Ripe());

    // The ground's picture changed with the stages.
    ASSERT_GE(grounds.size(), 2u);
    for (size_t i = 1; i < grounds.size(); ++i)
        EXPECT_GT(box.Differing(grounds[i - 1], grounds[i]), box.Area() / 50)
            << "stage pictures " << i - 1 << " and " << i << " in " << box.x0 << "," << box.y0 << " - " << box.x1
            << "," << box.y1;
    ShootStep(4, "ripe");
}


namespace {

constexpr int CMD_LOWER_RAISE = 20, CMD_PIPE = 21, CMD_UNLOAD = 22, CMD_ON_OFF = 23, CMD_ATTACH = 33;
// What the buyer pays per 1000 units of each crop index (0-10), times the
// crop's price factor; each frame's pay is truncated to whole money.
constexpr std::array<double, 11> BUYER_PRICES = {500, 500, 500, 900, 1100, 760, 460, 420, 450, 370, 80};
// The combine's pipe pours 10 units a stream tick: what the trailer gets may
// differ from what the tank lost by one tick.
constexpr double STREAM_TICK = 10.0;
// A tipped box pours until its fill is down to this share.
constexpr double TIPPED_FILL = 0.001;
constexpr int32_t TIPPER_CLOSED = 1, TIPPER_TIPPED = 5;   // the box down and shut; tipped and standing
constexpr float CUT_SPEED = 3.0f, ROAD_SPEED = 5.0f;   // m/s
constexpr float CREEP_SPEED = 0.8f, CREEP_RUN = 4.0f;  // m/s, and m before a stop that must be exact
constexpr float POUR_BEHIND_MIDDLE = 1.2f;   // m behind the box's middle (its half-length is 2.2 m)
constexpr float CREEP_MISS = 0.4f;   // m the pipe's outlet may stop short of or past where it pours
// field01: x -54..46, z -90..-30; "wysyp_skup01" at -25, -26 on its north-west.
constexpr float FIELD_SOUTH = -90.0f;
constexpr float PULL_AWAY = 12.0f;   // m the tractor pulls the trailer straight on after hitching it
constexpr float TRAILER_PARK_Z = -62.0f;   // where the trailer's box waits for the combine
constexpr float TURN_FROM_Z = -42.0f;   // where the combine, backed into the field, begins its turn south
constexpr float LINE_UP_RUN = 10.0f;   // m the combine backs away from its header to line up on it

// The combine's pipe: its first attachment with a swing target.
int PipeAttachment(const strTruck& t)
{
    for (int j = 0; j < TRUCK_ATTACHMENTS; ++j)
        if (t.PipeTarget[j] != 0.0f && t.hAttachments[j])
            return j;
    return -1;
}

// F swings the pipe out (or in): until it stands at its end.
void SwingPipe(HOBJECT combine, bool out)
{
    strTruck& c = *combine->hTruck;
    const int pipe = PipeAttachment(c);
    ASSERT_GE(pipe, 0);
    Tap(sdltest::SC_F, CMD_PIPE, 2);
    ASSERT_EQ(c.CmdPipeOn, out ? 1 : 0);
    ASSERT_GE(FramesUntil(20 * SECOND,
                          [&] { return out ? c.PipeAngle[pipe] >= c.PipeTarget[pipe] : c.PipeAngle[pipe] <= 0.0f; }),
              0)
        << "pipe at " << c.PipeAngle[pipe] << " of " << c.PipeTarget[pipe];
}

// The pipe's outlet in the combine's frame: across (right positive) and along.
struct Outlet {
    float across = 0.0f, along = 0.0f;
};

Outlet PipeOutlet(HOBJECT combine)
{
    const strTruck& c = *combine->hTruck;
    vm::Float3 outlet{};
    EXPECT_TRUE(ReadSocketOrOrigin(c.hAttachments[PipeAttachment(c)], "rash", &outlet, nullptr));
    const vm::Float3 d{outlet.x - combine->vPosition.x, 0.0f, outlet.z - combine->vPosition.z};
    const strOrientation& o = combine->Orientation;
    return {d.x * o.vRight.x + d.z * o.vRight.z, d.x * o.vForward.x + d.z * o.vForward.z};
}

// The cells of the field cut, and the tank.
uint32_t CutCells(int field)
{
    const strField& rec = PlantMgr.m_Grass[field];
    uint32_t cut = 0;
    for (uint32_t i = 0; i < rec.dwPlants; ++i)
        cut += (PlantFlagsOf(rec.pPlants[i]) & PF_CUT) ? 1 : 0;
    return cut;
}

// Where the game measures a trailer's distance to a place that takes its
// load from: its tipping box's origin, or the trailer's "trailer" socket.
vm::Float3 TipPoint(HOBJECT trailer)
{
    const strTruck& g = *trailer->hTruck;
    if (g.hTrolleyAttachment)
        return g.hTrolleyAttachment->vPosition;
    vm::Float3 at{};
    ReadSocketOrOrigin(trailer, "trailer", &at, nullptr);
    return at;
}

// The driven vehicle crept on along the direction by the distance (back,
// when it is negative), and stopped.
void CreepBy(const vm::Float3& direction, float distance)
{
    const vm::Float3 at = Player.m_hObject->vPosition;
    ASSERT_TRUE(DriveAlong(at, Along(at, direction, distance), CREEP_SPEED, distance < 0.0f, 20 * SECOND));
    ASSERT_TRUE(StopVehicle());
}

// The tractor backed onto the trailer's drawbar and Q: hitched. It comes out
// of the field past the drawbar's eye, turns to face south-east away from it
// and backs north-west onto it (the cultivator stands east of the eye).
void HitchTrailer(HOBJECT tractor, HOBJECT trailer)
{
    strTruck& t = *tractor->hTruck;
    const vm::Float3 eye = DrawbarEye(trailer);
    const float hookBehind = std::abs(t.Hak.vLocal.z);
    const vm::Float3 away{0.70710678f, 0.0f, -0.70710678f};   // south-east
    const vm::Float3 stand = Along(eye, away, hookBehind);
    const vm::Float3 start = Along(stand, away, 11.0f);
    if (tractor->vPosition.z > YARD_FENCE_Z) {
        ASSERT_NO_FATAL_FAILURE(DriveThrough({At(GATE_X + 1.5f, YARD_FENCE_Z + 5.0f)}, 2.0f, 3.0f));
        ASSERT_TRUE(DriveAlong(At(GATE_X + 1.0f, YARD_FENCE_Z + 5.0f), At(GATE_X + 1.0f, YARD_FENCE_Z - 5.0f), 3.0f,
                               false, 60 * SECOND));
    }
    ASSERT_NO_FATAL_FAILURE(DriveThrough({Along(stand, away, 6.0f)}, 2.0f, 3.0f));
    ASSERT_NO_FATAL_FAILURE(DriveThrough({start}, 1.5f, 3.0f));
    ASSERT_TRUE(StopVehicle());
    ASSERT_TRUE(DriveAlong(start, Along(stand, away, 0.3f), 1.0f, true, 60 * SECOND));
    ASSERT_TRUE(StopVehicle());
    Tap(sdltest::SC_Q, CMD_ATTACH, 3);
    ASSERT_EQ(t.hRearPartner, trailer) << "hook " << HorizontalDistance(HookPoint(tractor), DrawbarEye(trailer))
                                       << " m from the drawbar's eye";
}

} // namespace

void HarvestAndSell()
{
    const HOBJECT combine = Vehicle("combine01");
    const HOBJECT header = Vehicle("header01");
    const HOBJECT trailer = Vehicle("graintrailer01");
    const HOBJECT tractor = Vehicle("tractor01");
    const HOBJECT buyer = Engine.FindObjectByName("wysyp_skup01", false, false);
    ASSERT_TRUE(combine && header && trailer && tractor && buyer);
    strTruck& c = *combine->hTruck;
    strTruck& g = *trailer->hTruck;
    const int field = PlantMgr.FindField("field01");
    ASSERT_GE(field, 0);

    // The combine, and its header hitched: backed out along the header's
    // middle line (the combine may stand turned when it wakes from standing
    // frozen), then steered up to the header along that line with Q held.
    ASSERT_NO_FATAL_FAILURE(WalkInto(combine));
    const vm::Float3& ahead = header->Orientation.vForward;
    const float behindHeader = DistanceAlong(header->vPosition, combine->vPosition, ahead);
    const vm::Float3 lineUp = Along(header->vPosition, ahead, behindHeader - LINE_UP_RUN);
    ASSERT_TRUE(DriveAlong(Along(header->vPosition, ahead, behindHeader), lineUp, 1.5f, true, 30 * SECOND))
        << "the combine at " << combine->vPosition.x << ", " << combine->vPosition.z;
    ASSERT_TRUE(StopVehicle());
    SetKey(sdltest::SC_Q, CMD_ATTACH, true);
    const vm::Float3 headerAt = header->vPosition;
    const bool reached = DriveAlong(lineUp, headerAt, 1.5f, false, 30 * SECOND,
                                    [&] { return c.hFrontPartner == header; });
    SetKey(sdltest::SC_Q, CMD_ATTACH, false);
    ASSERT_TRUE(reached && c.hFrontPartner == header)
        << "the header never hitched: combine at " << combine->vPosition.x << ", " << combine->vPosition.z
        << ", header at " << header->vPosition.x << ", " << header->vPosition.z;
    ASSERT_TRUE(StopVehicle(15 * SECOND));

    // Where the pipe pours, tried once.
    ASSERT_NO_FATAL_FAILURE(SwingPipe(combine, true));
    const Outlet outlet = PipeOutlet(combine);
    ASSERT_NO_FATAL_FAILURE(SwingPipe(combine, false));
    ASSERT_LT(outlet.across, -3.0f) << "the pipe pours on the combine's left";

    // Round into the field; the header lowered (R) and the combine on (T);
    // a pass south, where it waits for the trailer. Backed into the field
    // along the header's line, then a right turn of 6.5 m round to the
    // south within the field (north of it the implements by the gate stand
    // in the header's way), onto the pass's line.
    const vm::Float3 hitchedAt = header->vPosition;
    ASSERT_TRUE(DriveAlong(hitchedAt, At(hitchedAt.x, TURN_FROM_Z), 2.0f, true, 30 * SECOND))
        << "the combine at " << combine->vPosition.x << ", " << combine->vPosition.z;
    ASSERT_TRUE(StopVehicle());
    ASSERT_NO_FATAL_FAILURE(DriveThrough({At(-1.0f, TURN_FROM_Z + 6.5f), At(4.0f, TURN_FROM_Z + 9.0f)}, 3.0f, 3.0f));
    ASSERT_TRUE(DriveAlong(At(8.5f, TURN_FROM_Z + 9.0f), At(8.5f, -40.0f), 3.0f, false, 60 * SECOND))
        << "the combine at " << combine->vPosition.x << ", " << combine->vPosition.z;
    const double tankBefore = c.CargoMass;
    const uint32_t cutBefore = CutCells(field);
    ASSERT_GE(FramesUntil(2 * SECOND, [&] { return c.CmdLowerOn == 1; }), 0) << "the header is not raised";
    Tap(sdltest::SC_R, CMD_LOWER_RAISE);
    ASSERT_GE(FramesUntil(10 * SECOND, [&] { return std::abs(c.HeaderLiftShown) < 0.01f; }), 0);
    Tap(sdltest::SC_T, CMD_ON_OFF);
    ASSERT_EQ(c.CmdWorkOn, 1);
    ASSERT_TRUE(DriveAlong(At(8.5f, -40.0f), At(8.5f, FIELD_SOUTH + 5.0f), CUT_SPEED, false, 90 * SECOND));
    ASSERT_TRUE(StopVehicle());

    // The tractor: the seed drill, if still on it, off (Q); the trailer
    // hitched and parked on the buyer's line west of the combine's pass,
    // straight after a long run north from beyond the field.
    ASSERT_NO_FATAL_FAILURE(GetOut());
    ASSERT_NO_FATAL_FAILURE(WalkInto(tractor));
    strTruck& t = *tractor->hTruck;
    if (t.hRearPartner && t.hRearPartner != trailer) {
        ASSERT_NO_FATAL_FAILURE(SetDownImplement());
        Frames(SECOND);
    }
    ASSERT_NO_FATAL_FAILURE(HitchTrailer(tractor, trailer));
    Frames(2 * SECOND);   // past the hitch's pause before Q acts again
    const float behind = HorizontalDistance(tractor->vPosition, BoxCentre(trailer));
    const float line = buyer->vPosition.x;
    // Straight on the way it faces until the trailer, hitched across it,
    // follows in line; then in wide turns round to the line.
    const vm::Float3 pullFrom = tractor->vPosition;
    ASSERT_TRUE(DriveAlong(pullFrom, Along(pullFrom, tractor->Orientation.vForward, PULL_AWAY), 2.0f, false,
                           30 * SECOND));
    ASSERT_NO_FATAL_FAILURE(
        DriveThrough({At(0.0f, -45.0f), At(-12.0f, -70.0f), At(line + 8.0f, FIELD_SOUTH - 16.0f)}, 2.5f, ROAD_SPEED));
    ASSERT_TRUE(DriveAlong(At(line, FIELD_SOUTH - 16.0f), At(line, TRAILER_PARK_Z + behind), 2.0f, false, 90 * SECOND))
        << "the tractor at " << tractor->vPosition.x << ", " << tractor->vPosition.z;
    ASSERT_TRUE(StopVehicle());
    const vm::Float3 boxForward = trailer->Orientation.vForward;
    const vm::Float3 boxRight = trailer->Orientation.vRight;
    // Where the grain is poured: in the box's rear half, so that the
    // header, level with the pipe, stays clear of the tractor ahead.
    const vm::Float3 box = Along(BoxCentre(trailer), boxForward, -POUR_BEHIND_MIDDLE);

    // The combine brought alongside, its pipe's outlet over the box: from
    // beyond the field north on the line the outlet's reach east of the
    // box, cutting on the way, until the outlet is level with where it
    // pours.
    ASSERT_NO_FATAL_FAILURE(GetOut());
    ASSERT_NO_FATAL_FAILURE(WalkInto(combine));
    const vm::Float3 lineStart = Along(Along(box, boxRight, -outlet.across), boxForward, -30.0f);
    ASSERT_NO_FATAL_FAILURE(
        DriveThrough({At(6.5f, FIELD_SOUTH - 2.0f), At(0.0f, FIELD_SOUTH - 8.0f)}, 3.0f, ROAD_SPEED));
    const float lineIn = std::min(FIELD_SOUTH - 8.0f, lineStart.z - 10.0f);   // south of the line's start
    ASSERT_TRUE(DriveAlong(At(lineStart.x, lineIn), lineStart, ROAD_SPEED, false, 60 * SECOND))
        << "the combine at " << combine->vPosition.x << ", " << combine->vPosition.z;
    const vm::Float3 lineEnd = Along(Along(box, boxRight, -outlet.across), boxForward, -outlet.along);
    // Getting out switched it off: T on again.
    if (!c.CmdWorkOn)
        Tap(sdltest::SC_T, CMD_ON_OFF);
    ASSERT_EQ(c.CmdWorkOn, 1);
    // The last metres at a creep, so that it stops with the outlet over the box.
    const vm::Float3 nearEnd = Along(lineEnd, boxForward, -CREEP_RUN);
    ASSERT_TRUE(DriveAlong(lineStart, nearEnd, CUT_SPEED, false, 90 * SECOND))
        << "the combine at " << combine->vPosition.x << ", " << combine->vPosition.z;
    ASSERT_TRUE(DriveAlong(nearEnd, lineEnd, CREEP_SPEED, false, 30 * SECOND))
        << "the combine at " << combine->vPosition.x << ", " << combine->vPosition.z;
    ASSERT_TRUE(StopVehicle());
    Tap(sdltest::SC_T, CMD_ON_OFF);
    ASSERT_EQ(c.CmdWorkOn, 0);
    const uint32_t cut = CutCells(field) - cutBefore;
    const double harvested = c.CargoMass - tankBefore;
    EXPECT_GT(cut, 100u);
    EXPECT_GT(harvested, 0.0);

    // The pipe out (F) and the tank unloaded (V) into the trailer.
    ASSERT_NO_FATAL_FAILURE(SwingPipe(combine, true));
    vm::Float3 outletAt{};
    ASSERT_TRUE(ReadSocketOrOrigin(c.hAttachments[PipeAttachment(c)], "rash", &outletAt, nullptr));
    // Short of the box or past it: crept on or back by what the pipe misses.
    const float missed = DistanceAlong(outletAt, box, boxForward);
    if (std::abs(missed) > CREEP_MISS) {
        ASSERT_NO_FATAL_FAILURE(CreepBy(boxForward, missed));
        ASSERT_TRUE(ReadSocketOrOrigin(c.hAttachments[PipeAttachment(c)], "rash", &outletAt, nullptr));
    }
    EXPECT_LT(HorizontalDistance(box, outletAt), 1.0f)
        << "the outlet " << DistanceAlong(outletAt, box, boxForward) << " m short of where it pours and "
        << DistanceAlong(outletAt, box, boxRight) << " m to its left";
    const double tankFull = c.CargoMass;
    const double trailerBefore = g.CargoMass;
    Tap(sdltest::SC_V, CMD_UNLOAD, 2);
    ASSERT_EQ(c.CmdCtrl2On, 1);
    ASSERT_GE(FramesUntil(60 * SECOND, [&] { return c.CmdCtrl2On == 0; }), 0) << "tank at " << c.CargoMass;
    Frames(3 * SECOND);   // the last grain lands
    EXPECT_EQ(c.CargoMass, 0.0);
    const double sold = g.CargoMass;
    EXPECT_NEAR(g.CargoMass - trailerBefore, tankFull - c.CargoMass, STREAM_TICK);
    ASSERT_GT(sold, 0.0);
    ASSERT_NO_FATAL_FAILURE(SwingPipe(combine, false));
    // The header raised (R) for the road, as the continued game brings it back.
    Tap(sdltest::SC_R, CMD_LOWER_RAISE);
    ASSERT_EQ(c.CmdLowerOn, 1);
    float lift = c.HeaderLiftShown;
    EXPECT_GE(FramesUntil(10 * SECOND,
                          [&] {
                              const bool still = c.HeaderLiftShown == lift;
                              lift = c.HeaderLiftShown;
                              return still && std::abs(lift) > 0.01f;
                          }),
              0)
        << "the header's lift " << c.HeaderLiftShown;

    // Out on the combine's right, round its back, to the tractor.
    ASSERT_TRUE(StopVehicle(15 * SECOND));
    ASSERT_NO_FATAL_FAILURE(ClimbOut());
    const vm::Float3 round = Along(BoxCentre(trailer), boxForward, -7.0f);
    ASSERT_TRUE(WalkTo(At(Player.m_vPosition.x, round.z), 1.0f));
    ASSERT_TRUE(WalkTo(Along(round, boxRight, -2.5f), 1.0f));
    // The tractor pulls the trailer north to the buyer's point.
    ASSERT_NO_FATAL_FAILURE(GetOut());
    ASSERT_TRUE(WalkTo(At(Player.m_vPosition.x, round.z), 1.0f));
    ASSERT_TRUE(WalkTo(Along(round, trailer->Orientation.vRight, -2.5f), 1.0f));
    ASSERT_NO_FATAL_FAILURE(WalkInto(tractor));
    // Straight on past the combine's header first.
    const vm::Float3 clear = At(line, tractor->vPosition.z + 14.0f);
    ASSERT_TRUE(DriveAlong(At(line, tractor->vPosition.z), clear, 3.0f, false, 60 * SECOND))
        << "the tractor at " << tractor->vPosition.x << ", " << tractor->vPosition.z;
    // Straight behind the tractor now: it stops where the point the game
    // tips from (the box's hinge, on its side) stands on the buyer's, the
    // last metres at a creep.
    const vm::Float3 tipFrom = TipPoint(trailer);
    const float tipBehind = tractor->vPosition.z - tipFrom.z;
    const vm::Float3 tipStop =
        At(buyer->vPosition.x + tractor->vPosition.x - tipFrom.x, buyer->vPosition.z + tipBehind);
    const vm::Float3 tipNear = At(tipStop.x, tipStop.z - CREEP_RUN);
    ASSERT_TRUE(DriveAlong(clear, tipNear, 3.0f, false, 60 * SECOND))
        << "the tractor at " << tractor->vPosition.x << ", " << tractor->vPosition.z;
    ASSERT_TRUE(DriveAlong(tipNear, tipStop, CREEP_SPEED, false, 30 * SECOND))
        << "the tractor at " << tractor->vPosition.x << ", " << tractor->vPosition.z;
    ASSERT_TRUE(StopVehicle());
    // Short of the point or past it: crept on or back by what it misses.
    const vm::Float3 towards = tractor->Orientation.vForward;
    const vm::Float3 tip = TipPoint(trailer);
    const float tipMissed = DistanceAlong(tip, buyer->vPosition, towards);
    Note("[season] at the buyer: tractor %.2f, %.2f, tips from %.2f, %.2f (%.2f behind), point %.2f, %.2f\n",
         tractor->vPosition.x, tractor->vPosition.z, tip.x, tip.z, tipBehind, buyer->vPosition.x, buyer->vPosition.z);
    if (std::abs(tipMissed) > 1.0f) {
        ASSERT_NO_FATAL_FAILURE(CreepBy(towards, tipMissed));
        ASSERT_TRUE(SetDirection(false));
    }
    ASSERT_GE(FramesUntil(SECOND, [&] { return g.MayUnload == 1; }), 0)
        << "the trailer may not tip here: it tips from " << TipPoint(trailer).x << ", " << TipPoint(trailer).z
        << ", the buyer's point at " << buyer->vPosition.x << ", " << buyer->vPosition.z;

    // R tips the box; every frame that pours is paid the buyer's price of
    // what it poured, truncated.
    const int32_t kind = g.iCargoKind;
    ASSERT_GE(kind, 0);
    ASSERT_LT(kind, int32_t(BUYER_PRICES.size()));
    const double factor = PlantMgr.m_fCropPriceFactor[kind];
    Trip().moneyBeforeHarvestSale = g_GameState.Money;
    int64_t expected = g_GameState.Money;
    Tap(sdltest::SC_R, CMD_LOWER_RAISE);
    for (int frame = 0; frame < 60 * SECOND && g.CargoFill > TIPPED_FILL && !::testing::Test::HasFatalFailure();
         ++frame) {
        const double mass = g.CargoMass;
        MainLoopFrame(std::chrono::milliseconds(1));
        const double poured = mass - g.CargoMass;
        expected += static_cast<int64_t>(BUYER_PRICES[size_t(kind)] * poured * 0.001 * static_cast<float>(factor));
    }
    EXPECT_LE(g.CargoFill, TIPPED_FILL);
    EXPECT_NEAR(double(g_GameState.Money), double(expected), 1.0);
    const double untruncated = BUYER_PRICES[size_t(kind)] * (sold - g.CargoMass) * 0.001 * factor;
    EXPECT_LE(g_GameState.Money - Trip().moneyBeforeHarvestSale, untruncated + 1.0);
    EXPECT_GT(g_GameState.Money - Trip().moneyBeforeHarvestSale, 0.9 * untruncated);
    EXPECT_TRUE(Shows(HudTexts(), FormatThousands(g_GameState.Money)));
    // Seen from behind the tractor: the box tipped at the buyer.
    ASSERT_NO_FATAL_FAILURE(CameraMode(3));
    ShootStep(5, "sold");
    // Once the box stands tipped, R lets it down and closes it: the trailer
    // stands as it is saved.
    ASSERT_GE(FramesUntil(30 * SECOND, [&] { return g.iTrolleyState == TIPPER_TIPPED; }), 0)
        << "tipping state " << g.iTrolleyState;
    Tap(sdltest::SC_R, CMD_LOWER_RAISE);
    EXPECT_GE(FramesUntil(30 * SECOND, [&] { return g.iTrolleyState == TIPPER_CLOSED; }), 0)
        << "tipping state " << g.iTrolleyState;
}

} // namespace season
