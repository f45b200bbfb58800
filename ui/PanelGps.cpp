// The HUD's GPS panel, bottom left: page 0 the GPS map's picture, page 1 the
// field underfoot and the driven machine's load, page 2 the farm (money,
// loan, fields, forecast, then the crates or bales in hand or the animals),
// and the three page buttons on its left edge.
#include "ui/Panel.h"
#include "ui/PanelVehicle.h"

#include "core/app/App.h"
#include "core/base/NumberText.h"
#include "core/base/TextCase.h"
#include "core/base/TextMgr.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "farm/AnimalMgr.h"
#include "farm/PlantMgr.h"
#include "farm/TreeDefs.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "platform/gpu/Device.h"
#include "player/Player.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "ui/AutoMap.h"
#include "ui/Menu.h"
#include "world/GameState.h"
#include "ui/UiScale.h"

#include <algorithm>
#include <cstdio>

namespace gpu = plat::gpu;

namespace {

// The panel, on the 1024 x 768 screen: narrower while it shows the map.
constexpr float GPS_LEFT = 20.0f;
constexpr float GPS_TOP = 610.0f;
constexpr float GPS_RIGHT_MAP = 220.0f;
constexpr float GPS_RIGHT_PAGES = 300.0f;
constexpr float GPS_BOTTOM = 750.0f;
constexpr float BUTTON_LEFT = 21.0f;
constexpr float BUTTON_RIGHT = 53.0f;
constexpr float BUTTON_TOP = 611.0f;
constexpr float BUTTON_BOTTOM = 749.0f;
constexpr float MAP_INSET = 34.0f;         // the map starts right of the buttons
constexpr float MAP_OVERHANG = 0.125f;     // of the screen height above and below: the picture's middle 80 %

// The text pages: lines 12 apart from 5 below the top, 41 + 4 in.
constexpr float TEXT_INSET_SX = 41.0f;
constexpr float TEXT_INSET_SY = 4.0f;
constexpr float FIRST_LINE = 5.0f;
constexpr float LINE_STEP = 12.0f;
constexpr float TEXT_SIZE = 10.0f;
constexpr float CROP_COLUMN_INDENT = 20.0f;
constexpr float ITEM_INDENT = 10.0f;
constexpr float ANIMAL_INDENT = 20.0f;

constexpr float DRY_BELOW = 0.35f;
constexpr float RAIN_ABOVE = 0.75f;
constexpr int32_t COMBINE_WITH_TANK_BEHIND = 4;   // "kombajn_id" of a combine whose load rides behind
constexpr int32_t BALE_KIND = 7;
constexpr double BALE_UNITS = 10000.0;
constexpr int32_t SHOWN_TREE_KINDS = 8;           // the tree counts take kinds 0-7
constexpr int CRATE_FRUITS = 5;
constexpr int LINE_CHARS = 256;

const char* T(const char* key) { return TextMgr.GetText(key); }

using panel::Dsc;
using panel::DrivenTruck;
using panel::HitchedTruck;

// A page's text lines, one under the other; an empty text keeps its line.
class CPageLines {
public:
    CPageLines(float x, float y) : m_X(x), m_Y(y) {}
    void Line(const char* text)
    {
        if (text && text[0])
            DrawScreenText(text, Panel.m_dwTextColor, m_X, m_Y, TEXT_SIZE, false, false);
        m_Y += LINE_STEP * SY();
    }
    template <typename... A> void Format(const char* format, A... args)
    {
        char text[LINE_CHARS];
        if (std::snprintf(text, sizeof(text), format, args...) < 0)
            text[0] = '\0';
        Line(text);
    }
    // The same with the first character upper-cased.
    template <typename... A> void FormatUpper(const char* format, A... args)
    {
        char text[LINE_CHARS];
        if (std::snprintf(text, sizeof(text), format, args...) < 0)
            text[0] = '\0';
        text[0] = ToUpperChar(text[0]);
        Line(text);
    }
    float m_X, m_Y;
};

// The page's text column and its second column.
float TextX(float left) { return left + TEXT_INSET_SX * SX() + TEXT_INSET_SY * SY(); }
float SecondColumnX(float left, float right)
{
    return TextX(left) + (right - 1.0f * SX() - (left + TEXT_INSET_SX * SX())) / 2.0f;
}

// The crop names by cargo kind: 0-10 the menu's cached names, any other kind
// (a damaged or foreign value, negative ones too) the unknown text.
const char* CropName(int32_t kind)
{
    if (kind < 0 || kind >= MENU_GOODS)
        return T(">NT09");
    return Menu.m_szCropNames[kind];
}

const char* TreeKindName(int32_t kind)
{
    if (kind < 0 || kind >= static_cast<int32_t>(std::min<uint32_t>(TreeDefs::dwDefs, MAX_TREE_DEFS)))
        return T(">NT09");
    return TreeDefs::Defs[kind].szName;
}

// A round baler's chamber is one bale in the making: its fill reads as a
// load; a square baler's fill starts over with every bale and says nothing.
bool CountsBales(const strVehicleDsc& dsc) { return !dsc.kostkujaca; }

struct strLoadSource {
    const strTruck* truck = nullptr;
    int32_t kind = 0;
    double amount = 0.0;
    double capacity = 0.0;
};

// The load the page shows for the driven vehicle; false when none. Later
// sources win; a baler that counts no bales discards those found before.
bool FindLoadSource(strLoadSource* source)
{
    const strTruck* v = DrivenTruck();
    if (!v)
        return false;
    const strTruck* h = HitchedTruck(v);
    bool found = false;
    auto take = [&](const strTruck& t, int32_t kind, double amount) {
        source->truck = &t;
        source->kind = kind;
        source->amount = amount;
        source->capacity = Dsc(t).grain_capacity;
        found = true;
    };
    if (h && h->nawoz)
        take(*h, h->iCargoKind, h->dTankContent);
    if (Dsc(*v).sprayer)
        take(*v, v->iCargoKind, v->dTankContent);
    if (Dsc(*v).siewnik)
        take(*v, v->iCargoKind, v->CargoMass);
    if (h && Dsc(*h).siewnik)
        take(*h, h->iCargoKind, h->CargoMass);
    if (h && h->prasa) {
        if (CountsBales(Dsc(*h))) {
            take(*h, BALE_KIND, std::clamp(h->BalerFill * BALE_UNITS, 0.0, BALE_UNITS));
            source->capacity = BALE_UNITS;
        } else {
            found = false;
        }
    }
    if (v->kombajn && Dsc(*v).kombajn_id != COMBINE_WITH_TANK_BEHIND)
        take(*v, v->iCargoKind, v->CargoMass);
    if (h && h->przyczepa && (h->grain || h->siewnik))
        take(*h, h->iCargoKind, h->CargoMass);
    return found;
}

// An amount shown as a whole number (never a wrapped-around negative one).
unsigned Whole(double value) { return static_cast<unsigned>(std::max(value, 0.0)); }

// After one empty line, the load of the driven vehicle when it has one.
void LoadLine(CPageLines& lines)
{
    strLoadSource s;
    if (!FindLoadSource(&s))
        return;
    lines.Line("");
    if (Dsc(*s.truck).orchard)
        lines.Format("%s %u %s %s (%s: %u)", T(">NT08"), Whole(s.amount), T(">MS30b"), TreeKindName(s.kind),
                     T(">MS06"), Whole(s.capacity));
    else
        lines.Format("%s %.0f %s %s (%s: %.0f)", T(">NT08"), s.amount, T(">MS28"), CropName(s.kind), T(">MS06"),
                     s.capacity);
}

// The player's current field, MAX_GRASS when there is none.
uint32_t CurrentField()
{
    const uint32_t field = PlantMgr.m_dwCurrentField.load();
    return field < std::min<uint32_t>(PlantMgr.m_dwGrass.load(), MAX_GRASS) ? field : MAX_GRASS;
}

void FieldPage(float left, float top, float right)
{
    const uint32_t field = CurrentField();
    CPageLines lines(TextX(left), top + FIRST_LINE * SY());
    lines.Line(T(">G37"));
    if (field == MAX_GRASS) {
        lines.Line(T(">NT01"));
        LoadLine(lines);
        return;
    }
    const FieldState& state = PlantMgr.m_FieldState[field];
    lines.Line(PlantMgr.m_Grass[field].szMeshes[0]);
    lines.Format("%s: %s", T(">G38"), T(PlantMgr.m_Grass[field].bBought ? ">G41" : ">G39"));
    lines.Format("%s: %.2f %s", T(">MS90"), state.fAreaHa, T(">MS91"));
    lines.Format("%s: %.0f%%", T(">MP03"), state.fPloughed * 100.0f);
    lines.Format("%s: %.0f%%", T(">MP04"), state.fCultivated * 100.0f);
    lines.Format("%s: %.0f%%/%.0f%%", T(">MP06"), state.fTreated * 100.0f, state.fZero * 100.0f);
    lines.Format("%s: %.0f%%", T(">MP05"), state.fSown * 100.0f);
    LoadLine(lines);

    CPageLines crops(SecondColumnX(left, right) + CROP_COLUMN_INDENT * SY(), top + FIRST_LINE * SY());
    bool heading = false;
    for (int c = 0; c < FIELD_STAT_CROPS; ++c) {
        if (state.fCrop[c] <= 0.0f)
            continue;
        if (!heading)
            crops.Format("%s:", T(">MP08"));
        heading = true;
        crops.Format("%s: %.2f%%", CropName(c), state.fCrop[c] * 100.0f);
    }
    if (state.fRipe > 0.0f)
        crops.Format("%s: %.2f%%", T(">MP09"), state.fRipe * 100.0f);
    if (state.fCut > 0.0f)
        crops.Format("%s: %.2f%%", T(">MP10"), state.fCut * 100.0f);
}

void OrchardPage(float left, float top, float right, uint32_t field)
{
    const FieldState& state = PlantMgr.m_FieldState[field];
    CPageLines lines(TextX(left), top + FIRST_LINE * SY());
    lines.Line(T(">G37a"));
    lines.Format("%s.", PlantMgr.m_Grass[field].szMeshes[0]);
    lines.Format("%s: %s", T(">G38"), T(PlantMgr.m_Grass[field].bBought ? ">G41" : ">G39"));
    lines.Format("%s: %.2f %s", T(">MS90a"), state.fAreaHa, T(">MS91"));
    lines.Format("%s: %.0f%%/%.0f%%", T(">MP06"), state.fTreated * 100.0f, state.fZero * 100.0f);
    LoadLine(lines);

    // The trees per kind; kinds past the first eight (and empty slots) are
    // not counted.
    uint32_t counts[SHOWN_TREE_KINDS] = {};
    const strDrzewko* trees = PlantMgr.m_pOrchardTrees[field];
    for (uint32_t i = 0; trees && i < PlantMgr.m_Orchards[field].dwTrees; ++i)
        if (trees[i].byKind < SHOWN_TREE_KINDS)
            ++counts[trees[i].byKind];
    CPageLines kinds(SecondColumnX(left, right) + CROP_COLUMN_INDENT * SY(), top + FIRST_LINE * SY());
    bool heading = false;
    for (int k = 0; k < SHOWN_TREE_KINDS; ++k) {
        if (!counts[k])
            continue;
        if (!heading)
            kinds.Format("%s:", T(">MP08"));
        heading = true;
        kinds.Format("%s: %u", TreeKindName(k), counts[k]);
    }
}

// The fruit lines of a crate or a trailer's crates, under their heading.
void FruitLines(float x, float top, const char* heading, const int32_t (&counts)[CRATE_FRUITS])
{
    CPageLines lines(x, top);
    lines.FormatUpper("%s", T(heading));
    lines.m_X = x + ITEM_INDENT * SY();
    for (int k = 0; k < CRATE_FRUITS; ++k)
        if (counts[k] != 0)
            lines.FormatUpper("%s: %i %s", Menu.m_szOrchardTexts[k], counts[k], T(">MS30"));
}

// The second column of the farm page: the crate in hand, the crates on the
// hitched trailer, the lorry's counted load, else the animals.
void FarmGoods(float x, float top)
{
    const HOBJECT carried = Player.m_hCarriedObject;
    if (carried && carried->bPalletBox) {
        int32_t counts[CRATE_FRUITS] = {};
        std::copy_n(carried->iPalletContents, CRATE_FRUITS, counts);
        FruitLines(x, top, ">FC022", counts);
        return;
    }
    const strTruck* h = HitchedTruck(DrivenTruck());
    if (h && !Dsc(*h).truck_only) {
        int32_t sums[CRATE_FRUITS] = {};
        bool loaded = false;
        const uint32_t slots = std::min<uint32_t>(h->dwMaxKostek, TRUCK_BALE_SLOTS);
        for (uint32_t s = 0; s < slots; ++s) {
            if (!h->LoadedCrateFlags[s])
                continue;
            loaded = true;
            for (int k = 0; k < CRATE_FRUITS; ++k)
                sums[k] += h->LoadedCrateData[s][k];
        }
        if (loaded) {
            FruitLines(x, top, ">FC023", sums);
            return;
        }
    }
    if (h && Dsc(*h).truck_only && std::any_of(std::begin(h->FruitCrateCounts), std::end(h->FruitCrateCounts),
                                               [](int32_t n) { return n != 0; })) {
        static const char* const COUNT_KEYS[TRUCK_FRUIT_CRATE_KINDS] = {">FC025", ">FC026", ">FC025", ">FC025"};
        CPageLines lines(x, top);
        lines.FormatUpper("%s", T(">FC024"));
        lines.m_X = x + ITEM_INDENT * SY();
        for (int k = 0; k < TRUCK_FRUIT_CRATE_KINDS; ++k)
            if (h->FruitCrateCounts[k] != 0)
                lines.FormatUpper("%s %i", T(COUNT_KEYS[k]), h->FruitCrateCounts[k]);
        return;
    }
    static const char* const ANIMAL_KEYS[ANIMAL_SPECIES] = {">NT10", ">NT11", ">NT12", ">NT10a", ">NT11a", ">NT12a"};
    CPageLines lines(x + ANIMAL_INDENT * SY(), top);
    lines.FormatUpper("%s:", T(">MP66"));
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        lines.FormatUpper("%s: %i", T(ANIMAL_KEYS[s]), CAnimalMgr::m_iCount[s]);
}

const char* ForecastText(float rain)
{
    if (rain < DRY_BELOW)
        return T(">NT05");
    if (rain > RAIN_ABOVE)
        return T(">NT07");
    return T(">NT06");
}

void FarmPage(float left, float top, float right)
{
    CPageLines lines(TextX(left), top + FIRST_LINE * SY());
    lines.Format("%s: %s %s", T(">M04"), FormatThousands(g_GameState.Money), T(">M09"));
    lines.Format("%s: %s %s", T(">MS48"), FormatThousands(g_GameState.Loan), T(">M09"));
    int32_t bought = 0;
    float area = 0.0f;
    const uint32_t fields = std::min<uint32_t>(PlantMgr.m_dwGrass.load(), MAX_GRASS);
    for (uint32_t f = 0; f < fields; ++f) {
        if (!PlantMgr.m_Grass[f].bBought)
            continue;
        ++bought;
        area += PlantMgr.m_FieldState[f].fAreaHa;
    }
    lines.Format("%s: %i", T(">MP61"), bought);
    lines.Format("%s: %.2f %s", T(">MP62"), area, T(">MS91"));
    if (g_GameState.WeatherStationOwned) {
        static const char* const DAY_KEYS[3] = {">NT02", ">NT03", ">NT04"};
        for (int d = 0; d < 3; ++d)
            lines.Format("%s: %s", T(DAY_KEYS[d]), ForecastText(g_GameState.Forecast[d]));
    } else {
        lines.Format("%s: %s", T(">MP58"), T(">MP59"));
        lines.Line(T(">MP60"));
    }
    FarmGoods(SecondColumnX(left, right), top + FIRST_LINE * SY());
}

// The GPS map's picture over the panel right of the buttons: the quad
// reaches an eighth of the screen height past the viewport's top and
// bottom, so the viewport shows the picture's middle 80 % vertically.
void MapView(float left, float top, float right, float bottom)
{
    if (!CPAutoMap::m_pMapSRV)
        return;
    const float sx = SX(), sy = SY();
    gpu::Context* ctx = pImmediateContext;
    gpu::Viewport kept;
    if (ctx) {
        kept = ctx->GetViewport();
        gpu::Viewport view;
        view.x = left + MAP_INSET * sx;
        view.y = top + 1.0f * sy;
        view.width = (right - 1.0f * sx) - view.x;
        view.height = (bottom - 1.0f * sy) - view.y;
        ctx->SetViewport(view);
    }
    ERect& box = Panel.m_Box;
    const float w = static_cast<float>(g_Settings.ScreenWidth), h = static_cast<float>(g_Settings.ScreenHeight);
    if (box.m_bCreated)
        box.SetRect(0.0f, -MAP_OVERHANG * h, w, (1.0f + MAP_OVERHANG) * h);
    box.SetColor(0xFFFFFFFFu);
    if (ctx) {
        gpu::ShaderResourceView* view = CPAutoMap::m_pMapSRV;
        ctx->SetShaderResources(gpu::Stage::Pixel, 0, 1, &view);
        EffectMgr.Apply(g_iCinematicRectEffect, ctx);
    }
    box.Draw(false);
    if (ctx) {
        EffectMgr.Apply(g_iRectEffect, ctx);
        ctx->SetViewport(kept);
    }
}

} // namespace

void CPanel::DrawGpsPanel()
{
    TraceEngineStep("CPanel::DrawGpsPanel");
    if (m_dwGpsPage >= PANEL_GPS_PAGES)
        m_dwGpsPage = 0;
    const float sx = SX(), sy = SY();
    const float left = GPS_LEFT * sx, top = GPS_TOP * sy, bottom = GPS_BOTTOM * sy;
    const float right = (m_dwGpsPage == 0 ? GPS_RIGHT_MAP : GPS_RIGHT_PAGES) * sx;
    DrawBox(left, top, right, bottom, PanelColors[0]);
    if (m_dwGpsPage == 0) {
        MapView(left, top, right, bottom);
    } else if (m_dwGpsPage == 1) {
        const uint32_t field = CurrentField();
        if (field != MAX_GRASS && PlantMgr.m_Orchards[field].bIsOrchard)
            OrchardPage(left, top, right, field);
        else
            FieldPage(left, top, right);
    } else {
        FarmPage(left, top, right);
    }

    const float y0 = BUTTON_TOP * sy, y3 = BUTTON_BOTTOM * sy;
    for (uint32_t n = 0; n < PANEL_GPS_PAGES; ++n) {
        ERect& button = m_GpsButtons[n][m_dwGpsPage == n ? 1 : 0];
        button.SetRect(BUTTON_LEFT * sx, y0 + (y3 - y0) * static_cast<float>(n) / 3.0f, BUTTON_RIGHT * sx,
                       n + 1 == PANEL_GPS_PAGES ? y3 : y0 + (y3 - y0) * static_cast<float>(n + 1) / 3.0f);
        button.Draw(true);
    }
}
