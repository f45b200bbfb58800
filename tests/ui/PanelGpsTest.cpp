// The HUD's GPS panel through the drawing recorder: the page value, the
// panel's widths and its buttons, the field page with the machine's load
// (which source wins), its orchard form, and the farm page (forecast words,
// the crate in hand, the animals). A field, a vehicle with a machine behind
// it and an orchard are set up by hand; no world, no GPU.
#include "core/base/TextMgr.h"
#include "core/objects/Object.h"
#include "farm/AnimalMgr.h"
#include "farm/PlantMgr.h"
#include "farm/TreeDefs.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "tests/ui/HudRecorder.h"
#include "tests/ui/OwnVehicle.h"
#include "ui/AutoMap.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float SX = CHudRecorder::SX;
constexpr float SY = CHudRecorder::SY;
constexpr uint32_t COLORS[PANEL_COLORS] = {0xC1252525u, 0xC23C797Eu, 0x83FFFFFFu, 0xC4E0E0E0u, 0xC53CA531u};
constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t TEXT = 0xFFFBFBA5u;   // m_dwTextColor

// At 1280 x 720: the panel from 20 SX, 610 SY to 750 SY; the text from
// 41 SX + 4 SY in, 5 SY down, 12 SY a line; the second column halfway
// between the text inset and 1 SX inside the right edge (300 SX).
constexpr float LEFT = 20 * SX, TOP = 610 * SY, BOTTOM = 750 * SY;
constexpr float TEXT_X = LEFT + 41 * SX + 4 * SY;
constexpr float COLUMN_X = TEXT_X + (300 * SX - 1 * SX - (LEFT + 41 * SX)) / 2;
constexpr float CROP_X = COLUMN_X + 20 * SY;
float LineY(int n) { return TOP + 5 * SY + static_cast<float>(n) * 12 * SY; }

std::string K(const char* key) { return TextMgr.GetText(key); }
template <typename... A> std::string F(const char* format, A... args)
{
    char text[512];
    std::snprintf(text, sizeof(text), format, args...);
    return text;
}
// The first letter upper-cased (the texts here are plain ASCII).
std::string Upper(std::string s)
{
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}
strHudCall Line(const std::string& text, float x, int n) { return HudText(text, x, LineY(n), TEXT, 10, 0); }

class PanelGpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(m_Colors, PanelColors, sizeof(m_Colors));
        std::memcpy(PanelColors, COLORS, sizeof(COLORS));
        Panel.ForEachPicture([](ERect& r, const char*) { r.SetColor(WHITE); });
        Menu.CacheTexts();
        m_GameState = g_GameState;
        g_GameState = strGameState{};
        m_Grass = PlantMgr.m_dwGrass.load();
        m_Current = PlantMgr.m_dwCurrentField.load();
        PlantMgr.m_dwGrass = 0;
        PlantMgr.m_dwCurrentField = MAX_GRASS;
        std::memcpy(m_Animals, CAnimalMgr::m_iCount, sizeof(m_Animals));
        std::memset(CAnimalMgr::m_iCount, 0, sizeof(CAnimalMgr::m_iCount));
        m_TreeDefs = TreeDefs::dwDefs;
        Panel.m_dwGpsPage = 1;
    }
    void TearDown() override
    {
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        Player.m_hCarriedObject = nullptr;
        g_GameState = m_GameState;
        for (int f = 0; f < 2; ++f) {
            PlantMgr.m_Grass[f].bBought = 0;
            PlantMgr.m_Grass[f].szMeshes[0][0] = '\0';
            PlantMgr.m_Orchards[f] = strOrchard{};
            PlantMgr.m_pOrchardTrees[f] = nullptr;
            ResetFieldState(&PlantMgr.m_FieldState[f], nullptr);
        }
        PlantMgr.m_dwGrass = m_Grass;
        PlantMgr.m_dwCurrentField = m_Current;
        std::memcpy(CAnimalMgr::m_iCount, m_Animals, sizeof(m_Animals));
        TreeDefs::Reset();
        TreeDefs::dwDefs = m_TreeDefs;
        CPAutoMap::m_pMapSRV = nullptr;
        Panel.m_dwGpsPage = 0;
        std::memcpy(PanelColors, m_Colors, sizeof(m_Colors));
    }

    // The player drives V; H is hitched behind it once asked for.
    strTruck& V()
    {
        Player.m_bJazda = 1;
        Player.m_hObject = m_Vehicle.object.get();
        return m_Vehicle.truck;
    }
    strVehicleDsc& VD() { return *m_Vehicle.dsc; }
    strTruck& H()
    {
        V().hRearPartner = m_Hitched.object.get();
        return m_Hitched.truck;
    }
    strVehicleDsc& HD() { return *m_Hitched.dsc; }

    // Field 0 (of two), the player standing on it.
    FieldState& StandOnField(const char* name, bool bought)
    {
        PlantMgr.m_dwGrass = 2;
        PlantMgr.m_dwCurrentField = 0;
        std::snprintf(PlantMgr.m_Grass[0].szMeshes[0], FIELD_NAME_CHARS, "%s", name);
        PlantMgr.m_Grass[0].bBought = bought ? 1 : 0;
        return PlantMgr.m_FieldState[0];
    }

    std::vector<strHudCall> Draw()
    {
        m_Rec.Clear();
        Panel.DrawGpsPanel();
        return m_Rec.Calls();
    }
    // The texts drawn, in order.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const strHudCall& c : Draw())
            if (c.kind == EHudCall::Text)
                texts.push_back(c.name);
        return texts;
    }
    // The load line of page 1 off any field: the third text, empty when
    // there is none.
    std::string LoadText()
    {
        Panel.m_dwGpsPage = 1;
        const std::vector<std::string> texts = Texts();
        return texts.size() > 2 ? texts[2] : std::string();
    }

    CHudRecorder m_Rec;
    strOwnVehicle m_Vehicle, m_Hitched;
    uint32_t m_Colors[PANEL_COLORS] = {};
    strGameState m_GameState;
    uint32_t m_Grass = 0, m_Current = 0, m_TreeDefs = 0;
    int32_t m_Animals[ANIMAL_SPECIES] = {};
};

// The buttons at 21 SX - 53 SX over 611 SY - 749 SY in thirds; the one of
// the page shown in its selected picture.
std::vector<strHudCall> Buttons(int page)
{
    const float y0 = 611 * SY, y3 = 749 * SY;
    const float ys[4] = {y0, y0 + (y3 - y0) / 3, y0 + 2 * (y3 - y0) / 3, y3};
    std::vector<strHudCall> calls;
    for (int n = 0; n < 3; ++n)
        calls.push_back(HudPicture(F("hud_gps_button_%d_%d.tga", n + 1, n == page ? 1 : 0).c_str(), 21 * SX, ys[n],
                                   53 * SX, ys[n + 1], WHITE));
    return calls;
}

// A page past the last shows page 0 and the value becomes 0; page 0's panel
// is 200 SX wide, the text pages' 280 SX; the buttons stay. The map's
// picture covers the screen and an eighth of its height above and below
// (the viewport then shows its middle 80 %); without a picture nothing.
TEST_F(PanelGpsTest, PagesWidthsAndButtons)
{
    Panel.m_dwGpsPage = 2;
    std::vector<strHudCall> farm = Draw();
    ASSERT_FALSE(farm.empty());
    ExpectCalls({farm.front()}, {HudBox(LEFT, TOP, 300 * SX, BOTTOM, COLORS[0])}, "page 2 box");
    ExpectCalls(std::vector<strHudCall>(farm.end() - 3, farm.end()), Buttons(2), "page 2 buttons");

    Panel.m_dwGpsPage = 3;
    std::vector<strHudCall> want = {HudBox(LEFT, TOP, 220 * SX, BOTTOM, COLORS[0])};
    for (const strHudCall& b : Buttons(0))
        want.push_back(b);
    ExpectCalls(Draw(), want, "page 3, no map picture");
    EXPECT_EQ(Panel.m_dwGpsPage, 0u);

    static int s_Picture = 0;   // stands for the map's view: no GPU behind this recorder
    CPAutoMap::m_pMapSRV = reinterpret_cast<plat::gpu::ShaderResourceView*>(&s_Picture);
    want.insert(want.begin() + 1, HudBox(0, -0.125f * 720, 1280, 1.125f * 720, WHITE));
    ExpectCalls(Draw(), want, "page 0 with the map picture");
}

// Page 1 on a bought field: the field's lines, the crop shares in the
// second column (crops above 0, then growing and cut); then off the field.
TEST_F(PanelGpsTest, FieldPageLayout)
{
    FieldState& s = StandOnField("field01", true);
    s.fAreaHa = 2.5f;
    s.fPloughed = 0.25f, s.fCultivated = 0.5f, s.fTreated = 0.75f, s.fZero = 0.125f, s.fSown = 1.0f;
    s.fCrop[0] = 0.5f, s.fCrop[3] = 0.25f, s.fRipe = 0.125f, s.fCut = 0.0f;
    std::vector<strHudCall> calls = Draw();
    calls.erase(calls.begin());
    calls.resize(calls.size() - 3);
    ExpectCalls(calls,
                {
                    Line(K(">G37"), TEXT_X, 0),
                    Line("field01", TEXT_X, 1),
                    Line(K(">G38") + ": " + K(">G41"), TEXT_X, 2),
                    Line(K(">MS90") + ": 2.50 " + K(">MS91"), TEXT_X, 3),
                    Line(K(">MP03") + ": 25%", TEXT_X, 4),
                    Line(K(">MP04") + ": 50%", TEXT_X, 5),
                    Line(K(">MP06") + ": 75%/12%", TEXT_X, 6),
                    Line(K(">MP05") + ": 100%", TEXT_X, 7),
                    Line(K(">MP08") + ":", CROP_X, 0),
                    Line(std::string(Menu.m_szCropNames[0]) + ": 50.00%", CROP_X, 1),
                    Line(std::string(Menu.m_szCropNames[3]) + ": 25.00%", CROP_X, 2),
                    Line(K(">MP09") + ": 12.50%", CROP_X, 3),
                },
                "field page");

    PlantMgr.m_Grass[0].bBought = 0;
    EXPECT_EQ(Texts()[2], K(">G38") + ": " + K(">G39"));
    PlantMgr.m_dwCurrentField = MAX_GRASS;
    EXPECT_EQ(Texts(), (std::vector<std::string>{K(">G37"), K(">NT01")}));
}

// The load line: later sources win, a baler that counts no bales (square)
// discards those found before it, a combine whose load rides behind gives
// none, and the grain trailer always gives a line. It stands after one
// empty line.
TEST_F(PanelGpsTest, LoadSources)
{
    auto line = [](double amount, int kind, double capacity) {
        return F("%s %.0f %s %s (%s: %.0f)", K(">NT08").c_str(), amount, K(">MS28").c_str(),
                 Menu.m_szCropNames[kind], K(">MS06").c_str(), capacity);
    };
    VD().grain_capacity = 800;
    HD().grain_capacity = 6000;
    V().iCargoKind = 1, V().CargoMass = 300, V().dTankContent = 90;
    H().iCargoKind = 2, H().CargoMass = 4000, H().dTankContent = 150;
    EXPECT_EQ(LoadText(), "") << "nothing that carries";

    struct strCase {
        const char* what;
        void (*set)(strTruck& v, strVehicleDsc& vd, strTruck& h, strVehicleDsc& hd);
        std::string want;
    };
    const strCase cases[] = {
        {"spreader behind: its tank", [](strTruck&, strVehicleDsc&, strTruck& h, strVehicleDsc&) { h.nawoz = 1; },
         line(150, 2, 6000)},
        {"own sprayer wins",
         [](strTruck&, strVehicleDsc& vd, strTruck& h, strVehicleDsc&) { h.nawoz = 1, vd.sprayer = 1; },
         line(90, 1, 800)},
        {"drill behind wins over the own drill",
         [](strTruck&, strVehicleDsc& vd, strTruck&, strVehicleDsc& hd) { vd.siewnik = 1, hd.siewnik = 1; },
         line(4000, 2, 6000)},
        {"round baler: a quarter of a bale",
         [](strTruck&, strVehicleDsc&, strTruck& h, strVehicleDsc&) { h.prasa = 1, h.BalerFill = 0.25; },
         line(2500, 7, 10000)},
        {"round baler past full reads 10000",
         [](strTruck&, strVehicleDsc&, strTruck& h, strVehicleDsc&) { h.prasa = 1, h.BalerFill = 1.5; },
         line(10000, 7, 10000)},
        {"square baler discards the spreader",
         [](strTruck&, strVehicleDsc&, strTruck& h, strVehicleDsc& hd) {
             h.nawoz = 1, h.prasa = 1, hd.kostkujaca = 1;
         },
         ""},
        {"combine after a square baler",
         [](strTruck& v, strVehicleDsc&, strTruck& h, strVehicleDsc& hd) {
             v.kombajn = 1, h.prasa = 1, hd.kostkujaca = 1;
         },
         line(300, 1, 800)},
        {"combine whose load rides behind",
         [](strTruck& v, strVehicleDsc& vd, strTruck&, strVehicleDsc&) { v.kombajn = 1, vd.kombajn_id = 4; }, ""},
        {"empty grain trailer still shows",
         [](strTruck&, strVehicleDsc&, strTruck& h, strVehicleDsc&) { h.przyczepa = 1, h.grain = 1, h.CargoMass = 0; },
         line(0, 2, 6000)},
        {"trailer with the bulk-load flag",
         [](strTruck&, strVehicleDsc&, strTruck& h, strVehicleDsc&) { h.przyczepa = 1, h.siewnik = 1; },
         line(4000, 2, 6000)},
        {"trailer with neither", [](strTruck&, strVehicleDsc&, strTruck& h, strVehicleDsc&) { h.przyczepa = 1; }, ""},
    };
    for (const strCase& c : cases) {
        strTruck &v = V(), &h = H();
        strVehicleDsc &vd = VD(), &hd = HD();
        v.kombajn = h.nawoz = h.prasa = h.przyczepa = h.grain = h.siewnik = 0;
        vd.sprayer = vd.siewnik = hd.siewnik = hd.kostkujaca = 0;
        vd.kombajn_id = 0;
        h.CargoMass = 4000;
        c.set(v, vd, h, hd);
        const std::vector<std::string> texts = Texts();
        if (c.want.empty()) {
            EXPECT_EQ(texts.size(), 2u) << c.what;
        } else {
            ASSERT_EQ(texts.size(), 3u) << c.what;
            EXPECT_EQ(texts[2], c.want) << c.what;
        }
    }
    // The empty line before it.
    H().przyczepa = 1, H().grain = 1;
    const std::vector<strHudCall> calls = Draw();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_FLOAT_EQ(calls[3].top, LineY(3));
}

// Crop names by cargo kind: 0-10 the menu's cached names (10 the product
// text), any other kind the unknown text, a negative one too.
TEST_F(PanelGpsTest, CropNamesByKind)
{
    H().przyczepa = 1, H().grain = 1, H().CargoMass = 10;
    HD().grain_capacity = 20;
    const struct {
        int32_t kind;
        std::string name;
    } cases[] = {{9, K(">GR91")}, {10, K(">PT11")}, {11, K(">NT09")}, {-1, K(">NT09")}};
    for (const auto& c : cases) {
        H().iCargoKind = c.kind;
        EXPECT_EQ(LoadText(), F("%s 10 %s %s (%s: 20)", K(">NT08").c_str(), K(">MS28").c_str(), c.name.c_str(),
                                K(">MS06").c_str()))
            << c.kind;
    }
}

// The orchard form: its own title and area, the name with a full stop, the
// trees per kind (kinds 0-7 only: kind 8 and empty slots are not counted),
// and an orchard machine's load by tree kind.
TEST_F(PanelGpsTest, OrchardVariant)
{
    TreeDefs::Reset();
    TreeDefs::dwDefs = 9;
    std::snprintf(TreeDefs::Defs[7].szName, TREE_DEF_NAME_CHARS, "Plum");
    std::snprintf(TreeDefs::Defs[8].szName, TREE_DEF_NAME_CHARS, "Walnut");
    FieldState& s = StandOnField("orchard02", false);
    s.fAreaHa = 1.25f, s.fTreated = 0.5f, s.fZero = 0.25f;
    strDrzewko trees[4] = {};
    trees[0].byKind = 7, trees[1].byKind = 8, trees[2].byKind = NO_TREE, trees[3].byKind = 7;
    PlantMgr.m_Orchards[0].bIsOrchard = 1;
    PlantMgr.m_Orchards[0].dwTrees = 4;
    PlantMgr.m_pOrchardTrees[0] = trees;
    H().przyczepa = 1, H().grain = 1, H().CargoMass = 12.9, H().iCargoKind = 8;
    HD().orchard = 1, HD().grain_capacity = 40;

    std::vector<strHudCall> calls = Draw();
    calls.erase(calls.begin());
    calls.resize(calls.size() - 3);
    ExpectCalls(calls,
                {
                    Line(K(">G37a"), TEXT_X, 0),
                    Line("orchard02.", TEXT_X, 1),
                    Line(K(">G38") + ": " + K(">G39"), TEXT_X, 2),
                    Line(K(">MS90a") + ": 1.25 " + K(">MS91"), TEXT_X, 3),
                    Line(K(">MP06") + ": 50%/25%", TEXT_X, 4),
                    Line(K(">NT08") + " 12 " + K(">MS30b") + " Walnut (" + K(">MS06") + ": 40)", TEXT_X, 6),
                    Line(K(">MP08") + ":", CROP_X, 0),
                    Line("Plum: 2", CROP_X, 1),
                },
                "orchard page");

    H().iCargoKind = 9;   // past the tree kinds known
    EXPECT_EQ(Texts()[5], K(">NT08") + " 12 " + K(">MS30b") + " " + K(">NT09") + " (" + K(">MS06") + ": 40)");
}

// Page 2: money and loan, the bought fields, the forecast words (0.35 and
// 0.75 both "showers"), and the animals in the second column, each first
// letter upper-cased; without the weather station its two lines instead.
TEST_F(PanelGpsTest, FarmPage)
{
    Panel.m_dwGpsPage = 2;
    g_GameState.Money = 1234567;
    g_GameState.Loan = 5000;
    g_GameState.WeatherStationOwned = 1;
    g_GameState.Forecast[0] = 0.35f, g_GameState.Forecast[1] = 0.75f, g_GameState.Forecast[2] = 0.3499f;
    StandOnField("field01", true).fAreaHa = 2.5f;
    PlantMgr.m_Grass[1].bBought = 1;
    PlantMgr.m_FieldState[1].fAreaHa = 0.25f;
    PlantMgr.m_dwCurrentField = MAX_GRASS;
    CAnimalMgr::m_iCount[ANIMAL_COW] = 3;
    CAnimalMgr::m_iCount[ANIMAL_SHEEP] = 7;
    const float ax = COLUMN_X + 20 * SY;
    std::vector<strHudCall> calls = Draw();
    calls.erase(calls.begin());
    calls.resize(calls.size() - 3);
    ExpectCalls(calls,
                {
                    Line(K(">M04") + ": 1 234 567  " + K(">M09"), TEXT_X, 0),
                    Line(K(">MS48") + ": 5 000  " + K(">M09"), TEXT_X, 1),
                    Line(K(">MP61") + ": 2", TEXT_X, 2),
                    Line(K(">MP62") + ": 2.75 " + K(">MS91"), TEXT_X, 3),
                    Line(K(">NT02") + ": " + K(">NT06"), TEXT_X, 4),
                    Line(K(">NT03") + ": " + K(">NT06"), TEXT_X, 5),
                    Line(K(">NT04") + ": " + K(">NT05"), TEXT_X, 6),
                    Line(Upper(K(">MP66")) + ":", ax, 0),
                    Line(Upper(K(">NT10")) + ": 3", ax, 1),
                    Line(Upper(K(">NT11")) + ": 0", ax, 2),
                    Line(Upper(K(">NT12")) + ": 0", ax, 3),
                    Line(Upper(K(">NT10a")) + ": 0", ax, 4),
                    Line(Upper(K(">NT11a")) + ": 0", ax, 5),
                    Line(Upper(K(">NT12a")) + ": 7", ax, 6),
                },
                "farm page");

    g_GameState.Forecast[2] = 0.7501f;
    EXPECT_EQ(Texts()[6], K(">NT04") + ": " + K(">NT07"));
    g_GameState.WeatherStationOwned = 0;
    std::vector<std::string> texts = Texts();
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[4], K(">MP58") + ": " + K(">MP59"));
    EXPECT_EQ(texts[5], K(">MP60"));
}

// The second column's goods: the crate in hand, else the hitched trailer's
// loaded crate slots, else the lorry's four counts; the animals otherwise.
TEST_F(PanelGpsTest, FarmGoods)
{
    Panel.m_dwGpsPage = 2;
    auto goods = [&] {
        std::vector<std::string> texts = Texts();
        texts.erase(texts.begin(), texts.begin() + 6);
        return texts;
    };
    auto fruit = [](int k, int n) {
        return Upper(F("%s: %i %s", Menu.m_szOrchardTexts[k], n, K(">MS30").c_str()));
    };

    H().dwMaxKostek = 3;
    H().LoadedCrateFlags[0] = 1, H().LoadedCrateFlags[2] = 1;
    H().LoadedCrateData[0][1] = 4, H().LoadedCrateData[2][1] = 5, H().LoadedCrateData[2][4] = 2;
    H().LoadedCrateData[1][0] = 50;   // a bale's slot: not a crate
    EXPECT_EQ(goods(), (std::vector<std::string>{Upper(K(">FC023")), fruit(1, 9), fruit(4, 2)}));

    auto crate = std::make_unique<strObject>();
    crate->bPalletBox = 1;
    crate->iPalletContents[0] = 6;
    crate->iPalletContents[5] = 99;   // past the five fruits
    Player.m_hCarriedObject = crate.get();
    EXPECT_EQ(goods(), (std::vector<std::string>{Upper(K(">FC022")), fruit(0, 6)}));
    Player.m_hCarriedObject = nullptr;

    HD().truck_only = 1;
    H().FruitCrateCounts[1] = 3, H().FruitCrateCounts[3] = 8;
    EXPECT_EQ(goods(), (std::vector<std::string>{Upper(K(">FC024")), Upper(K(">FC026")) + " 3",
                                                 Upper(K(">FC025")) + " 8"}));
    H().FruitCrateCounts[1] = H().FruitCrateCounts[3] = 0;
    EXPECT_EQ(goods().front(), Upper(K(">MP66")) + ":");
}

} // namespace
