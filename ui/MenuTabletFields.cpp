// Pages 81 and 82 of the tablet: the GPS map on the left, on the right what
// lies under the cursor. Page 81 describes the field there (owner, area,
// soil, the work done, an orchard's trees); page 82 the player's vehicle
// nearest to it, which a click chooses for the player to get into.
#include "ui/MenuTablet.h"

#include "core/app/App.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "farm/PlantMgr.h"
#include "farm/TreeDefs.h"
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "ui/UiScale.h"

#include <cstdio>
#include <utility>

namespace {

// Draws text about the field or vehicle that lies under the cursor on the map. The two draw
// functions turn the cursor into a world point with TabletMapToWorld, look up what is there and
// pass it to FieldLines or VehicleLines. The search is repeated at each draw; what outlasts it is
// the vehicle a click stores in m_pChosenVehicle. The field lines share one running y that stands
// at the last line written, so a row is added before a line is drawn. Text goes out between
// ERect::EndDraw and ERect::BeginDraw, which leaves rectangle drawing open for whatever follows.
constexpr float CENTRE_X = 512.0f;   // ScaleX units
constexpr float TEXT_X = 156.0f;     // right of the centre, ScaleY units from here on
constexpr float TEXT_Y = 144.0f;
constexpr float INDENT = 20.0f;
constexpr float FIELD_ROW = 16.0f;
constexpr float TEXT_SIZE = 12.0f;
// Also the size of the counting array in OrchardLines, so a kind has to be tested against it
// before it is used as an index.
constexpr uint32_t COUNTED_TREE_KINDS = 8;
constexpr int32_t FIELD_CROPS = 10;
constexpr float VEHICLE_REACH = 40.0f;
constexpr float VEHICLE_BELOW_NAME = 48.0f;
constexpr float PICTURE_MARGIN = 10.0f;
constexpr float PICTURE_FAR_EDGE = 72.0f;
constexpr float VEHICLE_LINES_X = 80.0f;   // ScaleX units right of the picture's column
constexpr float VEHICLE_ROW = 24.0f;
constexpr float CHOOSE_BELOW = 48.0f;
constexpr int LINE_CHARS = 256;


const char* Text(const char* key) { return TextMgr.GetText(key); }

// "%s: %.2f%%" from the key's text and the share.
void ShareLine(const char* key, float share, float x, float y)
{
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s: %.2f%%", Text(key), share * 100.0f);
    DrawTabletText(line, x, y, TEXT_SIZE);
}

// "%s: %.2f%% / %.2f%%": the fertilised-or-sprayed share and the one beside it.
void TreatedLine(const FieldState& state, float x, float y)
{
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s: %.2f%% / %.2f%%", Text(">MP06"), state.fTreated * 100.0f,
                  state.fZero * 100.0f);
    DrawTabletText(line, x, y, TEXT_SIZE);
}

// The ">MP08" heading before the first of a list.
void ListHeading(bool& first, float x, float& y, float row)
{
    if (!first)
        return;
    first = false;
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s:", Text(">MP08"));
    y += row;
    DrawTabletText(line, x, y, TEXT_SIZE);
}

// The trees of the orchard by kind (kinds 0-7 that are defined).
void OrchardLines(uint32_t field, float x, float& y, float row)
{
    uint32_t counts[COUNTED_TREE_KINDS] = {};
    const strDrzewko* trees = PlantMgr.m_pOrchardTrees[field];
    const uint32_t kinds = TreeDefs::dwDefs;
    // A field without a tree array counts nothing, whatever dwTrees says. Trees of a kind beyond
    // the array or the loaded definitions are left out, so the lines may add up to fewer than
    // dwTrees.
    for (uint32_t i = 0; trees && i < PlantMgr.m_Orchards[field].dwTrees; ++i) {
        const uint32_t kind = trees[i].byKind;
        if (kind < COUNTED_TREE_KINDS && kind < kinds)
            ++counts[kind];
    }
    bool first = true;
    for (uint32_t kind = 0; kind < COUNTED_TREE_KINDS; ++kind) {
        if (counts[kind] == 0)
            continue;
        ListHeading(first, x, y, row);
        char line[LINE_CHARS];
        // The precision limits how many characters of the name are read, so a name that fills its
        // field without a terminator does not run on.
        std::snprintf(line, sizeof(line), "%.*s: %u", TREE_DEF_NAME_CHARS, TreeDefs::Defs[kind].szName, counts[kind]);
        y += row;
        DrawTabletText(line, x, y, TEXT_SIZE);
    }
}

// y is a reference, so each "y += row" both places the line and moves the caller's position. The
// first four lines appear even at zero; crops, ripe and cut appear only above it, and the lines
// after them close up.
void FieldWorkLines(const EMenu& menu, const FieldState& state, float x, float& y, float row)
{
    ShareLine(">MP03", state.fPloughed, x, y += row);
    ShareLine(">MP04", state.fCultivated, x, y += row);
    TreatedLine(state, x, y += row);
    ShareLine(">MP05", state.fSown, x, y += row);
    bool first = true;
    for (int32_t crop = 0; crop < FIELD_CROPS && crop < FIELD_STAT_CROPS; ++crop) {
        // Written as a negated comparison so that a share that is not a number is skipped along
        // with zero and negative ones.
        if (!(state.fCrop[crop] > 0.0f))
            continue;
        ListHeading(first, x, y, row);
        char line[LINE_CHARS];
        std::snprintf(line, sizeof(line), "%s: %.2f%%", menu.m_szGoodNames[crop], state.fCrop[crop] * 100.0f);
        y += row;
        DrawTabletText(line, x + INDENT * SY(), y, TEXT_SIZE);
    }
    if (state.fRipe > 0.0f)
        ShareLine(">MP09", state.fRipe, x, y += row);
    if (state.fCut > 0.0f)
        ShareLine(">MP10", state.fCut, x, y += row);
}

// The index is used unchecked in several PlantMgr arrays; DrawTabletFields tests its range before
// calling. The heading stands at the left edge and the rest is indented by 20.
void FieldLines(const EMenu& menu, uint32_t field)
{
    const float sy = SY();
    float x = CENTRE_X * SX() + TEXT_X * sy;
    float y = TEXT_Y * sy;
    const bool orchard = PlantMgr.m_Orchards[field].bIsOrchard != 0;
    DrawTabletText(Text(orchard ? ">G37a" : ">G37"), x, y, TEXT_SIZE);
    x += INDENT * sy;
    const float row = FIELD_ROW * sy;
    const FieldState& state = PlantMgr.m_FieldState[field];
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s: %s", Text(">G38"), Text(PlantMgr.m_Grass[field].bBought ? ">G41" : ">G39"));
    DrawTabletText(line, x, y += row, TEXT_SIZE);
    std::snprintf(line, sizeof(line), "%s: %.2f %s", Text(">MS90"), state.fAreaHa, Text(">MS91"));
    DrawTabletText(line, x, y += row, TEXT_SIZE);
    std::snprintf(line, sizeof(line), "%s", PlantMgr.GetSoilClassText(field));
    DrawTabletText(line, x, y += row, TEXT_SIZE);
    if (orchard) {
        TreatedLine(state, x, y += row);
        OrchardLines(field, x, y, row);
    } else {
        FieldWorkLines(menu, state, x, y, row);
    }
}

// CVT2 counts only when CVT is set; without CVT the answer is the same whatever CVT2 holds.
const char* GearboxKey(const strVehicleDsc& dsc)
{
    if (!dsc.CVT)
        return ">MS72";
    return dsc.CVT2 ? ">MS71" : ">MS70";
}

// The vehicle's picture, when it names one that is loaded, at the menu's
// overlay rectangle.
void DrawVehiclePicture(EMenu& menu, const strVehicleDsc& dsc, float x, float y)
{
    if (!dsc.icon[0])
        return;
    const TextureSlot slot = Renderer.GetTexture(dsc.icon, false);
    const strTexture* texture = slot ? Renderer.TextureOfSlot(slot) : nullptr;
    ERect& picture = menu.m_Darken;
    if (!texture || !texture->pView || !picture.m_bCreated)
        return;
    picture.SetRect(x - PICTURE_MARGIN * SX(), y - PICTURE_MARGIN * SY(), x + PICTURE_FAR_EDGE * SX(),
                    y + PICTURE_FAR_EDGE * SY());
    ERect::BeginDraw();
    if (pImmediateContext)
        Renderer.SetTexture(pImmediateContext, slot, 0);
    picture.Draw(false);
    ERect::EndDraw();
}

void VehicleLines(EMenu& menu, strObject& vehicle)
{
    const strTruck& truck = *vehicle.hTruck;
    const strVehicleDsc& dsc = *truck.pDsc;
    const float sy = SY();
    float x = CENTRE_X * SX() + TEXT_X * sy;
    float y = TEXT_Y * sy;
    char named[LINE_CHARS + DSC_NAME];
    std::snprintf(named, sizeof(named), "%s %s.", Text(">MP12"), dsc.name);
    DrawTabletText(named, x, y, TEXT_SIZE);
    char line[LINE_CHARS];
    x += INDENT * sy;
    y += VEHICLE_BELOW_NAME * sy;
    DrawVehiclePicture(menu, dsc, x, y);
    const float lineX = x + VEHICLE_LINES_X * SX();
    const float row = VEHICLE_ROW * sy;
    // Starts one row too high because each line adds a row first. At scale 1, y is 144 + 48 = 192
    // and lineY 168, so the first line lands on 192, level with the picture's origin.
    float lineY = y - row;
    // A vehicle may have both flags, one or neither. With one, the three lines stand at 192, 216
    // and 240 at scale 1, and the closing hint at 240 + 48 = 288.
    for (const auto& [flag, key] : {std::pair{truck.traktor, ">MS59"}, std::pair{truck.kombajn, ">MS60"}}) {
        if (!flag)
            continue;
        std::snprintf(line, sizeof(line), "%s.", Text(key));
        DrawTabletText(line, lineX, lineY += row, TEXT_SIZE);
    }
    std::snprintf(line, sizeof(line), "%i %s.", static_cast<int>(dsc.BHP), Text(">MS67"));
    DrawTabletText(line, lineX, lineY += row, TEXT_SIZE);
    std::snprintf(line, sizeof(line), "%s: %s.", Text(">MS69"), Text(GearboxKey(dsc)));
    DrawTabletText(line, lineX, lineY += row, TEXT_SIZE);
    DrawTabletText(Text(">MP13"), x, lineY + CHOOSE_BELOW * sy, TEXT_SIZE);
}

} // namespace

// Finds the nearest vehicle the player may take, or null when none is in reach. Distances stay
// squared to save the root, and height is ignored. The limit is 40 * 40 = 1600 and must be
// undercut: offsets of 24 and 32 give exactly 1600 and are refused, 30 and 20 give 1300 and pass.
// On a tie the earlier vehicle in the list stays.
strObject* ChooseTabletVehicle(const vm::Float3& point)
{
    strObject* chosen = nullptr;
    float best = VEHICLE_REACH * VEHICLE_REACH;
    const uint32_t count = Physics.m_dwTrucks < MAX_VEHICLES ? Physics.m_dwTrucks : MAX_VEHICLES;
    for (uint32_t i = 0; i < count; ++i) {
        strObject* object = Physics.m_hTrucks[i];
        // An occupied vehicle is passed over only in a multiplayer game; alone, the player can
        // still pick the one he sits in.
        if (!object || !object->bActive || object->bAIVehicle || (Multi.m_bMultiOn && object->bPlayerInside))
            continue;
        const strTruck* truck = object->hTruck;
        if (!truck || !truck->player_can_drive || !truck->bOwned)
            continue;
        const float dx = object->vPosition.x - point.x, dz = object->vPosition.z - point.z;
        const float d = dx * dx + dz * dz;
        if (d < best) {
            best = d;
            chosen = object;
        }
    }
    return chosen;
}

// The tabs are the only items added here. The text on the right depends on the cursor, so it is
// drawn afresh and not built as menu items.
void BuildTabletMapPage(EMenu& menu)
{
    ShowMapUnderTablet(menu);
    AddTabletTabs(menu);
}

void ActOnTabletMapPage(EMenu& menu, const EMenuItem& item) { ActOnTabletTab(menu, item.m_iId, false); }

void DrawTabletFields(EMenu& menu)
{
    DrawTabletMapStart(menu);
    vm::Float3 point{};
    if (!TabletMapToWorld(menu.m_MapRect, menu.m_fCursorX, menu.m_fCursorY, point))
        return;
    int32_t field = -1;
    // The range is tested while the index is still signed; after the cast in the call a negative
    // value would be a huge one.
    if (PlantMgr.FindFieldAt(point, &field) && field >= 0 && field < MAX_GRASS) {
        ERect::EndDraw();
        FieldLines(menu, static_cast<uint32_t>(field));
        ERect::BeginDraw();
    }
    menu.UpdateTabletMapCursor();
}

void DrawTabletVehicles(EMenu& menu)
{
    DrawTabletMapStart(menu);
    menu.UpdateTabletMapCursor();
    if (menu.m_iPage != PAGE_TABLET_VEHICLES)
        return;   // the cursor's remote order has shown the shop
    vm::Float3 point{};
    strObject* vehicle = nullptr;
    if (TabletMapToWorld(menu.m_MapRect, menu.m_fCursorX, menu.m_fCursorY, point))
        vehicle = ChooseTabletVehicle(point);
    ERect::EndDraw();
    if (!vehicle)
        DrawTabletText(Text(">MP11"), CENTRE_X * SX() + TEXT_X * SY(), TEXT_Y * SY(), TEXT_SIZE);
    else
        VehicleLines(menu, *vehicle);
    ERect::BeginDraw();
    // Uses the vehicle found in this same call, so the click takes the one whose lines are on the
    // page. A click with none in reach leaves an earlier choice as it was.
    if (vehicle && TabletClickedThisFrame(menu))
        menu.m_pChosenVehicle = vehicle;
}
