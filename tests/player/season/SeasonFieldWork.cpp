// Steps 2 and 3: field01 ploughed; seed bought at the shop and sown.
#include "tests/player/season/Season.h"

#include "tests/player/MenuPointer.h"

#include "core/app/App.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectOps.h"
#include "farm/PlantMgr.h"
#include "physics/vehicles/Truck.h"
#include "player/Player.h"
#include "render/meshes/MeshSockets.h"
#include "ui/Menu.h"
#include "tests/world/ScreenPoint.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace season {

namespace {

using playtest::Frames;
using playtest::FramesUntil;

constexpr int CMD_LOWER_RAISE = 20, CMD_ATTACH = 33;
constexpr float HITCH_GAP = 0.3f;      // the linkage stopped this far short of the implement's hitch
constexpr float ROAD_SPEED = 4.5f;     // m/s, in the yard and on the tracks (the top gear's)
constexpr float WORK_SPEED = 4.5f;     // m/s, working the field
constexpr float RUN_IN = 10.0f;        // metres beyond the field's edge where a pass begins and ends
constexpr float HEADLAND = 10.0f;      // metres beyond a pass's end where the turn runs
constexpr float STEERING_ERROR = 0.4f; // metres the passes overlap for the driver's wander
constexpr float OBSTACLE_CLEAR = 3.0f; // metres kept between a machine in the field and the implement's end
constexpr double GROUND_CHANGE = 12.0; // the field's mean colour moves at least this far (sum over R, G, B)
constexpr float DETOUR_RUN = 10.0f;    // metres along the pass in which it swings round such a machine
constexpr float DETOUR_SPEED = 2.0f;   // m/s on the swing

// The cells of the field that exist, and of them those with all the flags.
struct strCellCount {
    uint32_t existing = 0, flagged = 0;
    double Share() const { return existing ? static_cast<double>(flagged) / existing : 0.0; }
};

strCellCount CountCells(int field, uint32_t flags)
{
    strCellCount count;
    const strField& g = PlantMgr.m_Grass[field];
    for (uint32_t k = 0; g.pPlants && k < g.dwPlants; ++k) {
        const uint32_t f = PlantFlagsOf(g.pPlants[k]);
        if (!(f & PF_EXISTS))
            continue;
        ++count.existing;
        if ((f & flags) == flags)
            ++count.flagged;
    }
    return count;
}

// The field's square in the world (x0 < x1, z0 < z1), from its cells.
struct strArea {
    float x0, x1, z0, z1;
};

strArea FieldArea(int field)
{
    strArea a{1e9f, -1e9f, 1e9f, -1e9f};
    const strField& g = PlantMgr.m_Grass[field];
    for (uint32_t k = 0; g.pPlants && k < g.dwPlants; ++k) {
        a.x0 = std::min(a.x0, g.pPlants[k].fX);
        a.x1 = std::max(a.x1, g.pPlants[k].fX);
        a.z0 = std::min(a.z0, g.pPlants[k].fZ);
        a.z1 = std::max(a.z1, g.pPlants[k].fZ);
    }
    // The outer cells' centres lie half a cell inside the edges.
    const float half = 0.5f * PLANT_CELL_SIZE;
    return strArea{a.x0 - half, a.x1 + half, a.z0 - half, a.z1 + half};
}

// The box a vehicle covers on the ground (its mesh box's corners).
strArea Footprint(HOBJECT object)
{
    strArea a{1e9f, -1e9f, 1e9f, -1e9f};
    for (int i = 0; i < 8; ++i) {
        const vm::Float4 local{(i & 1) ? object->vMeshMax.x : object->vMeshMin.x,
                               (i & 2) ? object->vMeshMax.y : object->vMeshMin.y,
                               (i & 4) ? object->vMeshMax.z : object->vMeshMin.z, 1.0f};
        const vm::Float3 p = playtest::ModelToWorld(object, local);
        a.x0 = std::min(a.x0, p.x);
        a.x1 = std::max(a.x1, p.x);
        a.z0 = std::min(a.z0, p.z);
        a.z1 = std::max(a.z1, p.z);
    }
    return a;
}

// Straight back onto the implement standing in line behind: reversed
// until the linkage stands just short of the implement's hitch, stopped,
// and Q hitches it; the linkage then raises it.
void ReverseOntoAndHitch(HOBJECT tractor, HOBJECT implement)
{
    strTruck& t = *tractor->hTruck;
    const strTruck& i = *implement->hTruck;
    const vm::Float3 linkage = playtest::ModelToWorld(tractor, t.Zaczep3P.vLocal);
    const vm::Float3 hitch = playtest::ModelToWorld(implement, i.Zaczep3P.vLocal);
    const vm::Float3& f = tractor->Orientation.vForward;
    const vm::Float3 target{tractor->vPosition.x + hitch.x - linkage.x + f.x * HITCH_GAP, 0.0f,
                            tractor->vPosition.z + hitch.z - linkage.z + f.z * HITCH_GAP};
    ASSERT_TRUE(DriveTo(target, 0.15f, 1.0f, true, 30 * SECOND))
        << tractor->szName << " at " << tractor->vPosition.x << ", " << tractor->vPosition.z << " never backed to "
        << target.x << ", " << target.z;
    ASSERT_TRUE(StopVehicle());
    ASSERT_GE(FramesUntil(2 * SECOND, [] { return Player.m_bThreePointFound == 1; }), 0)
        << "no hitch offered: linkage " << Distance(playtest::ModelToWorld(tractor, t.Zaczep3P.vLocal), hitch)
        << " m from " << implement->szName << "'s hitch";
    playtest::Tap(sdltest::SC_Q, CMD_ATTACH);
    ASSERT_EQ(t.hRearPartner, implement);
    ASSERT_GE(FramesUntil(10 * SECOND, [&] { return t.LiftState[0] == LIFT_RAISED; }), 0);
    ASSERT_TRUE(SetDirection(false));
}

// The same for an implement whose line the tractor has driven out along
// (facing the way the implement faces): back along that line until the
// tractor's centre stands where the linkage meets the implement's hitch,
// stopped, and Q.
void ReverseAlongLineAndHitch(HOBJECT tractor, HOBJECT implement)
{
    strTruck& t = *tractor->hTruck;
    const vm::Float3 hitch = playtest::ModelToWorld(implement, implement->hTruck->Zaczep3P.vLocal);
    const vm::Float3& ahead = implement->Orientation.vForward;
    const float reach = std::abs(t.Zaczep3P.vLocal.z) + HITCH_GAP;
    const float along = playtest::DistanceAlong(hitch, tractor->vPosition, ahead);
    const vm::Float3 from = playtest::Along(hitch, ahead, along), to = playtest::Along(hitch, ahead, reach);
    ASSERT_TRUE(DriveAlong(from, to, 0.8f, true, 60 * SECOND))
        << tractor->szName << " at " << tractor->vPosition.x << ", " << tractor->vPosition.z << " never backed to "
        << to.x << ", " << to.z;
    ASSERT_TRUE(StopVehicle());
    ASSERT_GE(FramesUntil(2 * SECOND, [] { return Player.m_bThreePointFound == 1; }), 0)
        << "no hitch offered: linkage " << Distance(playtest::ModelToWorld(tractor, t.Zaczep3P.vLocal), hitch)
        << " m from " << implement->szName << "'s hitch";
    playtest::Tap(sdltest::SC_Q, CMD_ATTACH);
    ASSERT_EQ(t.hRearPartner, implement);
    ASSERT_GE(FramesUntil(10 * SECOND, [&] { return t.LiftState[0] == LIFT_RAISED; }), 0);
    ASSERT_TRUE(SetDirection(false));
}

// R, and the linkage at the state.
void LowerOrRaise(const strTruck& t, int state)
{
    if (t.LiftState[0] == state)
        return;
    playtest::Tap(sdltest::SC_R, CMD_LOWER_RAISE, 2);
    ASSERT_GE(FramesUntil(10 * SECOND, [&] { return t.LiftState[0] == state; }), 0)
        << "lift " << t.LiftState[0] << ", wanted " << state;
}

// The ground's strip one pass works: across the implement, the reach of
// its two work points (moved `out` further apart, as the game moves a
// drill's) plus a cell's reach either side (a cell is worked when its
// centre lies within a cell's size of the work line), but no wider than
// the circle round the line's middle within which the game looks for
// cells (0.6 of the line's length, at least 2.6 m).
float WorkedWidth(HOBJECT implement, const char* a, const char* b, float out = 0.0f)
{
    constexpr float SEARCH_SHARE = 0.6f, SEARCH_LEAST = 2.6f;
    vm::Float3 pa{}, pb{};
    EXPECT_TRUE(MeshSocketsMgr::GetSocketPosition(implement, a, &pa)) << a;
    EXPECT_TRUE(MeshSocketsMgr::GetSocketPosition(implement, b, &pb)) << b;
    const vm::Float3& r = implement->Orientation.vRight;
    const float across = std::abs(playtest::DistanceAlong(pa, pb, r) + 2.0f * out);
    return std::min(across + 2.0f * PLANT_CELL_SIZE, 2.0f * std::max(SEARCH_SHARE * across, SEARCH_LEAST));
}

// Passes across the field from east to west and back: first the north
// half's lines westwards, each followed by the south half's line of the same
// rank eastwards, so that every turn on the headland crosses half the field
// and needs no tight loop. The lines lie the implement's worked `width` less
// the driver's wander apart, the north half's from half a spacing inside the
// north edge and the south half's from half a spacing inside the south edge:
// what the lines have to spare overlaps where the halves meet, where the
// implement's strips, offset to the side the tractor drives, would leave a
// gap. A pass begins and ends a run-in beyond the field's edges, so that the
// tractor is straight on its line before it reaches the field. A pass that
// would meet a machine standing in the field swings round it to the south,
// the implement's end kept clear of it.
struct strPass {
    std::vector<vm::Float3> points;   // west to east or east to west, headland to headland
};

std::vector<strPass> PlanPasses(const strArea& field, float width, const std::vector<strArea>& obstacles)
{
    const float spacing = width - STEERING_ERROR;
    const float margin = 0.5f * width + OBSTACLE_CLEAR;   // from a machine to the tractor's centre line
    const int lines = static_cast<int>(std::ceil((field.z1 - field.z0) / spacing));
    const int half = (lines + 1) / 2;
    std::vector<strPass> passes;
    const auto line = [&](float z, bool east) {
        const float west = field.x0 - RUN_IN, eastEnd = field.x1 + RUN_IN;
        strPass pass;
        pass.points.push_back(At(west, z));
        for (const strArea& o : obstacles) {
            if (z > o.z1 + margin || z < o.z0 - margin)
                continue;
            const float detour = o.z0 - margin;
            pass.points.push_back(At(o.x0 - margin - DETOUR_RUN, z));
            pass.points.push_back(At(o.x0 - margin, detour));
            pass.points.push_back(At(o.x1 + margin, detour));
            pass.points.push_back(At(o.x1 + margin + DETOUR_RUN, z));
        }
        pass.points.push_back(At(eastEnd, z));
        if (!east)
            std::reverse(pass.points.begin(), pass.points.end());
        passes.push_back(pass);
    };
    const int south = lines - half;
    for (int k = 0; k < half; ++k) {
        line(field.z1 - spacing * (0.5f + static_cast<float>(k)), false);
        if (k < south)
            line(field.z0 + spacing * (0.5f + static_cast<float>(south - 1 - k)), true);
    }
    return passes;
}

// One pass worked: the implement lowered at its start, the tractor driven
// along its legs (the straight ones at working speed, the swings slower),
// raised at its end.
void WorkPass(HOBJECT tractor, const strTruck& t, const strPass& pass, size_t n)
{
    for (size_t k = 0; k + 1 < pass.points.size(); ++k) {
        if (k == 0) {
            ASSERT_NO_FATAL_FAILURE(LowerOrRaise(t, LIFT_LOWERED));
        }
        const bool straight = std::abs(pass.points[k].z - pass.points[k + 1].z) < 0.01f;
        ASSERT_TRUE(
            DriveAlong(pass.points[k], pass.points[k + 1], straight ? WORK_SPEED : DETOUR_SPEED, false, 90 * SECOND))
            << "pass " << n << " leg " << k << ": the tractor at " << tractor->vPosition.x << ", "
            << tractor->vPosition.z << ", fuel " << t.fFuel << ", speed " << Player.m_fSpeed;
    }
    ASSERT_NO_FATAL_FAILURE(LowerOrRaise(t, LIFT_RAISED));
}

// From the end of one pass round the headland to the start of the next:
// out beyond the end, along the headland, and in towards the next line from
// further out, so that the tractor meets it straight.
void TurnOnHeadland(const strArea& field, const vm::Float3& from, const vm::Float3& to, float maxSpeed)
{
    const float out = from.x > 0.5f * (field.x0 + field.x1) ? 1.0f : -1.0f;   // east headland: +1
    const float towards = to.z < from.z ? -1.0f : 1.0f;
    const vm::Float3 a = At(from.x + out * HEADLAND, from.z + towards * 5.0f);
    const vm::Float3 b = At(from.x + out * HEADLAND, to.z - towards * 5.0f);
    ASSERT_TRUE(DriveTo(a, 2.0f, maxSpeed, false, 60 * SECOND));
    ASSERT_TRUE(DriveTo(b, 2.0f, maxSpeed, false, 60 * SECOND));
}

constexpr int CMD_MENU = 11;

// At the station of the kind, stopped, Enter opens its page.
void OpenStationPage(int32_t kind, int32_t page)
{
    ASSERT_TRUE(StopVehicle());
    ASSERT_GE(FramesUntil(5 * SECOND, [&] { return playtest::CurrentStationKind() == kind; }), 0)
        << "at " << Player.m_hObject->vPosition.x << ", " << Player.m_hObject->vPosition.z << " no station "
        << kind;
    const int opened = playtest::PressEnterForAPage();
    ASSERT_GE(opened, 0) << "Enter opened no page at station " << kind;
    playtest::ExpectPage(page);
    Frames(5);
}

// Escape closes the page; it is let go before the next frame, so that the
// game does not take it for the main menu's key.
void ClosePage()
{
    sdltest::PushKey(sdltest::SC_ESCAPE, true);
    sdltest::PushKey(sdltest::SC_ESCAPE, false);
    EXPECT_TRUE(frametest::HandleMessagesUntil(
        [] { return Menu.m_bOn == 0 && !CommandMgr.IsCommandHeld(CMD_MENU); }));
    Frames(5);
    ASSERT_EQ(Menu.m_bOn, 0);
}

const vm::Float3 FUEL_STATION{27.0f, 0.0f, -29.0f};   // on field01's north edge, near its east end
constexpr float REFUEL_BELOW = 0.35f;                 // of the tank: the field's work turns aside to the fuel station

// At the fuel station the tank filled (its page's first button).
void Refuel(const strTruck& t)
{
    ASSERT_NO_FATAL_FAILURE(DriveThrough({FUEL_STATION}, 2.0f, ROAD_SPEED));
    ASSERT_NO_FATAL_FAILURE(OpenStationPage(STATION_FUEL, PAGE_FUEL_STATION));
    ASSERT_NO_FATAL_FAILURE(playtest::ClickItem(playtest::ItemStartingWith(">MS40")));
    EXPECT_NEAR(t.fFuel, t.pDsc->Tank, 0.05f);
    if (Menu.m_bOn) {
        ASSERT_NO_FATAL_FAILURE(ClosePage());
    }
    Note("[season] refuelled at frame %d\n", Engine.m_FrameNumber);
}

// From the end of the last pass round on the headland and back into the
// field on a line further in, stopped there facing into the field.
void BackIntoField(const strArea& area, const vm::Float3& end)
{
    const float out = end.x > 0.5f * (area.x0 + area.x1) ? 1.0f : -1.0f;
    const float inwards = end.z < 0.5f * (area.z0 + area.z1) ? 1.0f : -1.0f;
    const vm::Float3 round = At(end.x + out * HEADLAND, end.z + inwards * 4.0f);
    const vm::Float3 back = At(end.x, end.z + inwards * 9.0f);
    const vm::Float3 in = At(end.x - out * (RUN_IN + 10.0f), end.z + inwards * 9.0f);
    ASSERT_NO_FATAL_FAILURE(DriveThrough({round, back, in}, 2.0f, ROAD_SPEED));
    ASSERT_TRUE(StopVehicle());
}

// The passes worked in turn with the headland's turns between them until
// `share` of the field is worked (low on fuel at the east end, the tractor
// turns aside to the fuel station first); `afterPass` notes and checks each
// pass. Then round on the headland and back into the field, stopped, while
// the worker takes the last queued work.
void WorkField(HOBJECT tractor, const strTruck& t, const strArea& area, const std::vector<strPass>& passes,
               const std::function<double()>& share, const std::function<void(size_t)>& afterPass)
{
    constexpr double ENOUGH = 0.95;
    ASSERT_FALSE(passes.empty());
    size_t n = 0;
    for (;; ++n) {
        ASSERT_NO_FATAL_FAILURE(WorkPass(tractor, t, passes[n], n));
        ASSERT_NO_FATAL_FAILURE(afterPass(n));
        if (n + 1 >= passes.size() || share() >= ENOUGH)
            break;
        vm::Float3 from = passes[n].points.back();
        if (t.fFuel < REFUEL_BELOW * t.pDsc->Tank && from.x > FUEL_STATION.x) {
            ASSERT_NO_FATAL_FAILURE(Refuel(t));
            from = At(from.x, FUEL_STATION.z);
        }
        ASSERT_NO_FATAL_FAILURE(TurnOnHeadland(area, from, passes[n + 1].points.front(), ROAD_SPEED));
    }
    ASSERT_NO_FATAL_FAILURE(BackIntoField(area, passes[n].points.back()));
    Frames(2 * SECOND);
}

// The field's ground as it is drawn: the share of its mesh's vertices (one
// a cell) whose ploughed weight is up.
double PloughedGroundShare(int field)
{
    const strField& g = PlantMgr.m_Grass[field];
    uint32_t up = 0;
    for (uint32_t k = 0; g.pVertices && k < g.dwVertices; ++k)
        if (g.pVertices[k].fGround[0] > 0.5f)
            ++up;
    return g.dwVertices ? static_cast<double>(up) / g.dwVertices : 0.0;
}

// The mean colour of the field's ground as the picture shows it: the cell
// centres every few metres that land in the picture's lower part, away from
// the edges and outside the boxes of the driven vehicle and what it carries.
struct strGroundLook {
    double r = 0.0, g = 0.0, b = 0.0;
    int points = 0;
};

strGroundLook LookOfField(const playtest::Picture& picture, int field, HOBJECT vehicle)
{
    constexpr float SAMPLE_EVERY = 2.6f;   // metres
    playtest::ScreenBox machines(picture.w, picture.h);
    machines.AddCorners(vehicle);
    machines.AddCorners(vehicle->hTruck ? vehicle->hTruck->hRearPartner : nullptr);
    strGroundLook look;
    const strField& g = PlantMgr.m_Grass[field];
    const int step = static_cast<int>(SAMPLE_EVERY / PLANT_CELL_SIZE);
    for (uint32_t gz = 0; g.pPlants && gz < g.dwWys; gz += step)
        for (uint32_t gx = 0; gx < g.dwSzer; gx += step) {
            const strPlant& cell = g.pPlants[gx + gz * g.dwSzer];
            float x = 0.0f, y = 0.0f;
            if (!(PlantFlagsOf(cell) & PF_EXISTS) ||
                !worldtest::ScreenPoint({cell.fX, cell.fY, cell.fZ}, picture.w, picture.h, &x, &y))
                continue;
            const int px = static_cast<int>(x), py = static_cast<int>(y);
            // Below the sky and clear of the HUD's panels on either side.
            if (px < picture.w * 22 / 100 || px >= picture.w * 80 / 100 || py < picture.h / 3 || py >= picture.h - 8)
                continue;
            if (px >= machines.x0 && px <= machines.x1 && py >= machines.y0 && py <= machines.y1)
                continue;
            const size_t p = (static_cast<size_t>(py) * static_cast<size_t>(picture.w) + static_cast<size_t>(px)) * 4;
            look.r += picture.rgba[p];
            look.g += picture.rgba[p + 1];
            look.b += picture.rgba[p + 2];
            ++look.points;
        }
    if (look.points) {
        look.r /= look.points;
        look.g /= look.points;
        look.b /= look.points;
    }
    return look;
}

// A picture without the HUD after a drawn frame (the field's rebuilt ground
// is taken in at drawing), its file in the output folder. Few frames are
// drawn: near a ploughed field a drawn frame takes long on a software
// rasteriser.
playtest::Picture GroundPicture(const char* name)
{
    playtest::DrawFrames(1);
    return playtest::Shoot(std::string(PLAYER_TEST_OUTPUT_DIR) + "/" + name, true, false);
}

// The step's picture with the HUD, as ShootStep writes it, kept.
playtest::Picture StepPicture(int step, const char* what)
{
    return playtest::Shoot(std::string(PLAYER_TEST_OUTPUT_DIR) + "/season-" + std::to_string(step) + "-" + what +
                               ".png",
                           true, true);
}

} // namespace

void PloughField()
{
    const HOBJECT tractor = Vehicle("tractor01");
    const HOBJECT plough = Vehicle("plough01");
    const HOBJECT combine = Vehicle("combine01");
    ASSERT_TRUE(tractor && plough && combine);
    const int field = PlantMgr.FindField("field01");
    ASSERT_GE(field, 0);
    strTruck& t = *tractor->hTruck;
    const int frameAtStart = Engine.m_FrameNumber;

    // 2a. The hero walks to the tractor and climbs in; the plough stands in
    // line behind it: back onto it and hitch it.
    ASSERT_NO_FATAL_FAILURE(WalkInto(tractor));
    ASSERT_NO_FATAL_FAILURE(ReverseOntoAndHitch(tractor, plough));
    Note("[season] plough hitched at frame %d\n", Engine.m_FrameNumber - frameAtStart);

    // 2b. Out of the yard through the gate, east of the fire, and on to the
    // field's north-east corner.
    const strArea area = FieldArea(field);
    Note("[season] field01 %.1f..%.1f x %.1f..%.1f\n", area.x0, area.x1, area.z0, area.z1);
    const float width = WorkedWidth(plough, "plow0", "plow1");
    Note("[season] plough works %.2f m\n", width);
    ASSERT_NO_FATAL_FAILURE(DriveThrough({At(-1.5f, -1.0f), At(-1.5f, -12.0f), At(-1.0f, -20.0f)}, 1.5f, ROAD_SPEED));
    Note("[season] out of the gate at frame %d\n", Engine.m_FrameNumber - frameAtStart);
    const strArea box = Footprint(combine);
    Note("[season] combine01 %.1f..%.1f x %.1f..%.1f\n", box.x0, box.x1, box.z0, box.z1);
    const std::vector<strPass> passes = PlanPasses(area, width, {box});
    ASSERT_NO_FATAL_FAILURE(DriveThrough(
        {At(8.0f, -27.0f), At(area.x1 + RUN_IN + HEADLAND, passes.front().points.front().z + 5.0f)}, 2.0f, ROAD_SPEED));
    const auto share = [&] { return CountCells(field, PF_PLOUGHED).Share(); };

    // The field's ground before the plough, seen from behind the tractor on
    // the first pass's line short of the field's edge.
    ASSERT_NO_FATAL_FAILURE(playtest::CameraMode(3));
    const vm::Float3 lineStart = passes.front().points.front();
    ASSERT_TRUE(DriveTo(lineStart, 2.0f, ROAD_SPEED));
    ASSERT_TRUE(DriveAlong(lineStart, At(lineStart.x - 3.0f, lineStart.z), 2.0f));
    ASSERT_TRUE(StopVehicle());
    const strGroundLook fallow = LookOfField(GroundPicture("season-field01-fallow.png"), field, tractor);
    Note("[season] fallow %.1f %.1f %.1f from %d points\n", fallow.r, fallow.g, fallow.b, fallow.points);

    // 2c. The passes, the plough lowered across the field; then back into
    // the field, stopped: the ploughed ground seen from behind the tractor.
    ASSERT_NO_FATAL_FAILURE(WorkField(tractor, t, area, passes, share, [&](size_t n) {
        Note("[season] pass %zu done at frame %d: %.3f ploughed, fuel %.1f\n", n, Engine.m_FrameNumber - frameAtStart,
             share(), t.fFuel);
    }));
    const strCellCount ploughed = CountCells(field, PF_PLOUGHED);
    Trip().fieldPloughedShare = ploughed.Share();
    EXPECT_GE(ploughed.Share(), 0.9) << ploughed.flagged << " of " << ploughed.existing << " cells ploughed";
    // The ground as drawn: the field's vertices carry the ploughed ground,
    // and the picture's field is no longer the colour it had.
    const double drawn = PloughedGroundShare(field);
    EXPECT_GE(drawn, 0.9) << "of field01's ground drawn ploughed";
    const strGroundLook turned = LookOfField(StepPicture(2, "ploughed"), field, tractor);
    Note("[season] ploughed %.1f %.1f %.1f from %d points, drawn %.3f\n", turned.r, turned.g, turned.b, turned.points,
         drawn);
    Note("[season] ploughed at frame %d, fuel %.1f\n", Engine.m_FrameNumber - frameAtStart, t.fFuel);
    EXPECT_GE(turned.points, 20);
    EXPECT_GE(std::abs(turned.r - fallow.r) + std::abs(turned.g - fallow.g) + std::abs(turned.b - fallow.b),
              GROUND_CHANGE)
        << "field01's ground looks as before: " << turned.r << ", " << turned.g << ", " << turned.b;
}

namespace {

constexpr int SEED_BATCHES = 4;        // of the shop's 100 units: enough for the whole field
constexpr float DRILL_OUT = 0.4f;      // the game moves the drill's "s1" this far along its right axis, "s0" against it

// The amount a page's label shows after the text of the key and ": " (the
// first such label from the top), in whole money: the game keeps money in
// whole units and charges the whole part.
int32_t PriceShown(const char* key)
{
    const std::string prefix = std::string(TextMgr.GetText(key)) + ": ";
    const EMenuItem* found = nullptr;
    for (const EMenuItem* item = Menu.m_pItems; item; item = item->m_pNext)
        if (item->m_iType == MENU_LABEL && std::strncmp(item->m_szText, prefix.c_str(), prefix.size()) == 0 &&
            (!found || item->m_fY < found->m_fY))
            found = item;
    EXPECT_NE(found, nullptr) << prefix;
    if (!found)
        return -1;
    std::string digits;
    for (const char* c = found->m_szText + prefix.size(); *c && *c != '.'; ++c)
        if (*c >= '0' && *c <= '9')
            digits += *c;
        else if (*c != ' ')
            break;
    EXPECT_FALSE(digits.empty()) << found->m_szText;
    return digits.empty() ? -1 : std::stoi(digits);
}

// What the HUD's fill figure of the driven machine says ("NN%"), read from
// the text a drawn frame puts on the dashboard; -1 when none is drawn.
int g_FillShown = -1;

void OnHudText(const char* text, uint32_t, float x, float y, float, bool, bool)
{
    // The fill's figure stands at 868, 724 of the HUD's 1024 x 768 layout.
    if (std::abs(x - 868.0f * g_Settings.UIScaleX) < 1.0f && std::abs(y - 724.0f * g_Settings.UIScaleY) < 1.0f)
        g_FillShown = std::atoi(text);
}

template <class Draw>
int FillShownByHud(Draw draw)
{
    g_FillShown = -1;
    SetScreenTextHook(&OnHudText);
    draw();
    SetScreenTextHook(nullptr);
    return g_FillShown;
}

} // namespace

void SetDownImplement()
{
    ASSERT_TRUE(Player.m_bJazda && Player.m_hObject && Player.m_hObject->hTruck);
    strTruck& t = *Player.m_hObject->hTruck;
    ASSERT_TRUE(StopVehicle());
    ASSERT_NO_FATAL_FAILURE(LowerOrRaise(t, LIFT_LOWERED));
    Frames(SECOND);
    playtest::Tap(sdltest::SC_Q, CMD_ATTACH);
    ASSERT_GE(FramesUntil(2 * SECOND, [&] { return t.hRearPartner == nullptr; }), 0);
    Frames(SECOND);
}

void BuySeedAndSow()
{
    const HOBJECT tractor = Vehicle("tractor01");
    const HOBJECT seeder = Vehicle("seeder01");
    ASSERT_TRUE(tractor && seeder);
    const int field = PlantMgr.FindField("field01");
    ASSERT_GE(field, 0);
    strTruck& t = *tractor->hTruck;
    strTruck& drill = *seeder->hTruck;
    const strArea area = FieldArea(field);

    // 3a. Across the field to the agricultural shop west of the gate; Enter
    // opens its seed page, whose top row buys wheat: the money falls by the
    // row's price each time.
    ASSERT_NO_FATAL_FAILURE(DriveThrough({At(-32.0f, -40.0f), At(-32.0f, -23.0f)}, 2.0f, ROAD_SPEED));
    ASSERT_NO_FATAL_FAILURE(OpenStationPage(STATION_AGRO_SHOP, PAGE_SHOP_SEEDS));
    const float seedBefore = CStations::m_fSeeds[0];
    for (int n = 0; n < SEED_BATCHES; ++n) {
        const int32_t price = PriceShown(">MS51");
        ASSERT_GT(price, 0);
        const int32_t money = g_GameState.Money;
        ASSERT_NO_FATAL_FAILURE(playtest::ClickItem(playtest::ItemStartingWith(">MS52")));
        EXPECT_EQ(g_GameState.Money, money - price) << "batch " << n;
    }
    EXPECT_FLOAT_EQ(CStations::m_fSeeds[0], seedBefore + SEED_BATCHES * 100.0f);
    ASSERT_NO_FATAL_FAILURE(ClosePage());

    // 3b. The plough left on the meadow north of the field's west end.
    ASSERT_NO_FATAL_FAILURE(DriveThrough({At(-45.0f, -24.0f)}, 2.0f, ROAD_SPEED));
    ASSERT_NO_FATAL_FAILURE(SetDownImplement());

    // 3c. The drill south of the gate, its linkage towards the field: round
    // through the field, along the track north of it and onto the drill's
    // line, out along it, and straight back onto the drill.
    const vm::Float3 hitch = playtest::ModelToWorld(seeder, drill.Zaczep3P.vLocal);
    const vm::Float3& ahead = seeder->Orientation.vForward;
    const vm::Float3 onLine = playtest::Along(hitch, ahead, 6.0f), outOnLine = playtest::Along(hitch, ahead, 22.0f);
    ASSERT_NO_FATAL_FAILURE(
        DriveThrough({At(-30.0f, -40.0f), At(hitch.x + 16.0f, -40.0f), At(hitch.x + 16.0f, onLine.z)}, 2.0f,
                 ROAD_SPEED));
    ASSERT_NO_FATAL_FAILURE(DriveThrough({At(hitch.x + 5.0f, onLine.z)}, 1.0f, 2.0f));
    ASSERT_TRUE(DriveAlong(At(hitch.x, hitch.z), At(outOnLine.x, outOnLine.z), 2.0f));
    ASSERT_NO_FATAL_FAILURE(ReverseAlongLineAndHitch(tractor, seeder));
    Note("[season] drill hitched, fuel %.1f\n", t.fFuel);

    // 3d. At the fuel station the tank filled.
    ASSERT_NO_FATAL_FAILURE(DriveThrough({At(hitch.x, -32.0f)}, 2.0f, ROAD_SPEED));
    ASSERT_NO_FATAL_FAILURE(Refuel(t));

    // 3e. At the yard storage east of the field the drill is filled from
    // the bought seed (its page's wheat row); the HUD shows it full.
    ASSERT_NO_FATAL_FAILURE(DriveThrough({At(45.0f, -70.0f), At(83.0f, -79.0f)}, 2.0f, ROAD_SPEED));
    ASSERT_NO_FATAL_FAILURE(OpenStationPage(STATION_STORAGE, PAGE_STORAGE));
    const float stock = CStations::m_fSeeds[0];
    ASSERT_NO_FATAL_FAILURE(playtest::ClickItem(playtest::ItemStartingWith(">MS32")));
    EXPECT_EQ(drill.iCargoKind, 0);
    EXPECT_GT(drill.CargoMass, 0.0);
    EXPECT_NEAR(CStations::m_fSeeds[0] + drill.CargoMass, stock, 0.01);
    ASSERT_NO_FATAL_FAILURE(ClosePage());
    const int fullShown = FillShownByHud([] { playtest::DrawFrames(1); });
    EXPECT_EQ(fullShown, static_cast<int>(drill.CargoFill * 100.0));
    EXPECT_GT(fullShown, 0);

    // 3f. The passes with the drill lowered until the field is sown; the
    // HUD's fill falls pass by pass.
    const float width = WorkedWidth(seeder, "s0", "s1", DRILL_OUT);
    const std::vector<strPass> passes = PlanPasses(area, width, {Footprint(Vehicle("combine01"))});
    Note("[season] drill works %.2f m: %zu passes\n", width, passes.size());
    ASSERT_NO_FATAL_FAILURE(
        DriveThrough({At(area.x1 + RUN_IN + HEADLAND, passes.front().points.front().z + 5.0f)}, 2.0f, ROAD_SPEED));
    const auto share = [&] { return CountCells(field, PF_SOWN).Share(); };
    double fill = drill.CargoFill;
    ASSERT_NO_FATAL_FAILURE(WorkField(tractor, t, area, passes, share, [&](size_t n) {
        Note("[season] sowing pass %zu: %.3f sown, fill %.3f, fuel %.1f\n", n, share(), drill.CargoFill, t.fFuel);
        EXPECT_LT(drill.CargoFill, fill) << "pass " << n;
        fill = drill.CargoFill;
    }));
    // Left for the crop to grow: field01 sown, the tractor with the drill
    // stopped in the field near where the last pass ended, facing the crop.
    const strCellCount sown = CountCells(field, PF_SOWN);
    EXPECT_GE(sown.Share(), 0.9) << sown.flagged << " of " << sown.existing << " cells sown";
    // The step's picture shows the HUD's fill, lower than when the drill was filled.
    const int last = FillShownByHud([] { ShootStep(3, "sown"); });
    EXPECT_LT(last, fullShown);
    EXPECT_EQ(last, static_cast<int>(drill.CargoFill * 100.0));
}

} // namespace season
