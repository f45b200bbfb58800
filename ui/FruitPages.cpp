// The fruit chain's pages: the fruit factory (page 75) takes the fruit of
// the crates lying at it into its five inputs, loads its four products onto
// the lorry standing there (at most 20 000 of each) or unloads the lorry
// back; the train station (page 76) buys the lorry's products at 5, 8, 10
// and 15 a unit. The lorry is the one the stations choose: the one behind
// the player's vehicle before any other. Both pages show, pay and empty
// that lorry only.
#include "ui/StationPages.h"

#include "core/app/App.h"
#include "core/base/NumberText.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "farm/FBMgr.h"
#include "farm/Stations.h"
#include "physics/vehicles/Truck.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/GameState.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr float BUTTON_Y = 520.0f;     // ScaleY units
constexpr float BUTTON_ROW = 50.0f;
constexpr float BUTTON_BOX = 1.5f;
constexpr float TEXT_X = 60.0f;        // right of the panel's left edge
constexpr float HEADING_Y = 150.0f;
constexpr float LINE_ROW = 27.0f;
constexpr float LORRY_X = 480.0f;
constexpr float TEXT_SIZE = 13.0f;
constexpr int LINE_CHARS = 256;

constexpr int32_t LORRY_LIMIT = 20000;   // of each product, loaded here
// One index k runs through the prices, the name keys, the lorry's counts and m_ProductStock, so
// these tables must keep the same order.
constexpr int32_t PRODUCT_PRICES[STATION_CRATE_KINDS] = {5, 8, 10, 15};
const char* const PRODUCT_KEYS[STATION_CRATE_KINDS] = {">FC013", ">FC014", ">FC015", ">FC016"};
const char* const FRUIT_KEYS[STATION_FRUIT_KINDS] = {">OR01", ">OR02", ">OR03", ">OR04", ">OR05"};

// Item ids count what the page's builder adds, from 0 and in build order. A button or label put in
// front of these in BuildFruitFactoryPage would shift the ids tested here.
enum : int32_t { FACTORY_DELIVER = 0, FACTORY_LOAD = 1, FACTORY_UNLOAD = 2 };
enum : int32_t { TRAIN_SELL = 0 };

// The lorry at a station, the stations' choice, with its crate counts.
struct strLorry {
    HOBJECT object = nullptr;
    // Points into the lorry's own truck record, so writing through it changes the lorry itself. It
    // is set exactly when object is set; code that reads it tests object first.
    int32_t* counts = nullptr;

    int32_t Sum() const
    {
        int32_t sum = 0;
        // The test of object in the loop condition keeps a null counts from being read: without a
        // lorry the sum is 0.
        for (int k = 0; object && k < STATION_CRATE_KINDS; ++k)
            sum += counts[k];
        return sum;
    }
};

// The count function serves only to choose the lorry: its sums are dropped, and the counts are
// used in place in the truck record. An object without such a record is treated as no lorry.
strLorry ChosenLorry(HOBJECT (*count)(int32_t*))
{
    int32_t sums[STATION_CRATE_KINDS] = {};
    strLorry lorry;
    lorry.object = count(sums);
    if (lorry.object && lorry.object->hTruck)
        lorry.counts = lorry.object->hTruck->FruitCrateCounts;
    else
        lorry.object = nullptr;
    return lorry;
}
strLorry FactoryLorry() { return ChosenLorry(&CStations::CountFruitShopTrailerCrates); }
strLorry StationLorry() { return ChosenLorry(&CStations::CountTrainStationTrailerCrates); }

uint32_t ProductSum()
{
    uint32_t sum = 0;
    for (uint32_t stock : g_FBMgr.m_ProductStock)
        sum += stock;
    return sum;
}

void LogValue(const char* name, uint32_t value)
{
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s%u", name, value);
    Console.Print(line);
}

// The fruit of the crates lying at the factory into its inputs (an amount
// below 0 adds nothing), the crates taken.
void DeliverCrates()
{
    int32_t amounts[STATION_FRUIT_KINDS] = {};
    if (!CStations::CountFruitShopCrates(amounts))
        return;
    // The amounts are booked while the crates still lie there, and the crates are taken last. With
    // no crate counted, neither step runs.
    for (int k = 0; k < STATION_FRUIT_KINDS; ++k)
        if (amounts[k] > 0)
            g_FBMgr.m_FruitInput[k] += static_cast<uint32_t>(amounts[k]);
    CStations::TakeDeliveredGoodsAtCurrent();
}

void LoadLorry(const strLorry& lorry)
{
    for (int k = 0; lorry.object && k < STATION_CRATE_KINDS; ++k) {
        // With 18 500 on the lorry there is room for 1 500; of 4 000 in stock 1 500 move and 2 500
        // stay. The test for room must come before the cast: a room of -500 would turn into a huge
        // unsigned number, and the whole stock would be moved.
        const int32_t room = LORRY_LIMIT - lorry.counts[k];
        if (room <= 0)
            continue;
        uint32_t& stock = g_FBMgr.m_ProductStock[k];
        const uint32_t moved = std::min(stock, static_cast<uint32_t>(room));
        stock -= moved;
        lorry.counts[k] += static_cast<int32_t>(moved);
    }
}

void UnloadLorry(const strLorry& lorry)
{
    // Everything goes back, without a limit on the stock's side. Setting each count to 0 after
    // adding it keeps a second unloading from booking the same goods twice.
    for (int k = 0; lorry.object && k < STATION_CRATE_KINDS; ++k) {
        g_FBMgr.m_ProductStock[k] += static_cast<uint32_t>(lorry.counts[k]);
        lorry.counts[k] = 0;
    }
}

int32_t LorryValue(const strLorry& lorry)
{
    // 100 of the first product and 10 of the last give 5 * 100 + 15 * 10 = 650. A lorry loaded to
    // the limit of all four is worth 38 * 20 000 = 760 000, well within int32_t.
    int32_t value = 0;
    for (int k = 0; lorry.object && k < STATION_CRATE_KINDS; ++k)
        value += PRODUCT_PRICES[k] * lorry.counts[k];
    return value;
}

// Takes screen positions: the callers have already multiplied by UIScaleY. An empty text is not
// passed on to the drawing.
void Text(const char* text, float x, float y)
{
    if (text[0])
        DrawScreenText(text, PanelColors[0], x, y, TEXT_SIZE, false, false);
}

} // namespace

// Only reads the stocks and counts, to decide which buttons can be used. AddStationButton takes
// "disabled" as its last argument, so each condition for use stands negated there.
void BuildFruitFactoryPage(EMenu& menu)
{
    ContinueShopQuest();
    Console.Print("SetupFruitFactoryMenu");
    const strLorry lorry = FactoryLorry();
    Console.Print("Po sprawdzeniu TIRa");
    int32_t amounts[STATION_FRUIT_KINDS] = {};
    const bool crates = CStations::CountFruitShopCrates(amounts);
    Console.Print("Po policzeniu skrzynek");
    const uint32_t onLorry = static_cast<uint32_t>(lorry.Sum());
    const uint32_t products = ProductSum();
    Console.Print("po policzeniu ilosci");
    int32_t fruit = 0;
    for (int32_t amount : amounts)
        fruit += amount;
    // Crates alone are not enough: when their amounts add up to 0, the button stays disabled.
    AddStationButton(menu, TextMgr.GetText(">FC019"), BUTTON_Y, BUTTON_BOX, !(crates && fruit > 0));
    if (lorry.object) {
        char line[LINE_CHARS];
        std::snprintf(line, sizeof(line), "hh == %s", lorry.object->szFileName);
        Console.Print(line);
    } else {
        Console.Print("!hh");
    }
    LogValue("dwSumaWFF == ", products);
    LogValue("dwSumaNaPrzyczepie == ", onLorry);
    AddStationButton(menu, TextMgr.GetText(">FC021"), BUTTON_Y + BUTTON_ROW, BUTTON_BOX,
                     !(lorry.object && products > 0));
    AddStationButton(menu, TextMgr.GetText(">FC018"), BUTTON_Y + 2.0f * BUTTON_ROW, BUTTON_BOX,
                     !(lorry.object && onLorry > 0));
    Console.Print("Wychodze z SetupFruitFactoryMenu");
}

// The lorry is chosen again at the click, not remembered from the build; if none stands there by
// then, loading and unloading change nothing. Each of the three actions closes the menu, while an
// unknown id leaves it open.
void ActOnFruitFactoryPage(EMenu& menu, const EMenuItem& item)
{
    switch (item.m_iId) {
    case FACTORY_DELIVER:
        Console.Print("Przenosze owoce do FC.");
        DeliverCrates();
        break;
    case FACTORY_LOAD: LoadLorry(FactoryLorry()); break;
    case FACTORY_UNLOAD: UnloadLorry(FactoryLorry()); break;
    default: return;
    }
    menu.Off();
}

void DrawFruitFactoryPage(EMenu& menu)
{
    DrawStationPage(menu, ">FC005", true, nullptr);
    const float sy = g_Settings.UIScaleY;
    const float left = StationPanelLeft({}) + TEXT_X * sy;
    const float lorryLeft = left + LORRY_X * sy;
    const strLorry lorry = FactoryLorry();
    // The texts are drawn between EndDraw and the BeginDraw at the end. A return added in between
    // would leave the pair unbalanced.
    ERect::EndDraw();
    float y = HEADING_Y;
    Text(TextMgr.GetText(">FC012"), left, y * sy);
    char line[LINE_CHARS];
    for (int k = 0; k < STATION_CRATE_KINDS; ++k) {
        std::snprintf(line, sizeof(line), "%u %s.", g_FBMgr.m_ProductStock[k], TextMgr.GetText(PRODUCT_KEYS[k]));
        // y moves on before the line is drawn, so the heading stays at 150 and the products stand
        // at 177, 204, 231 and 258.
        Text(line, left, (y += LINE_ROW) * sy);
    }
    // Together with the step in the next call this leaves one row empty: the second heading comes
    // at 312 and the five fruit lines at 339 to 447, above the first button at 520.
    y += LINE_ROW;
    Text(TextMgr.GetText(">FC011"), left, (y += LINE_ROW) * sy);
    for (int k = 0; k < STATION_FRUIT_KINDS; ++k) {
        std::snprintf(line, sizeof(line), "%u %s %s.", g_FBMgr.m_FruitInput[k], TextMgr.GetText(">MS28"),
                      TextMgr.GetText(FRUIT_KEYS[k]));
        Text(line, left, (y += LINE_ROW) * sy);
    }
    if (lorry.object) {
        // Back to the top, so that the lorry's column starts level with the factory's.
        y = HEADING_Y;
        Text(TextMgr.GetText(">FC017"), lorryLeft, y * sy);
        for (int k = 0; k < STATION_CRATE_KINDS; ++k) {
            std::snprintf(line, sizeof(line), "%u %s.", static_cast<uint32_t>(lorry.counts[k]),
                          TextMgr.GetText(PRODUCT_KEYS[k]));
            Text(line, lorryLeft, (y += LINE_ROW) * sy);
        }
    }
    ERect::BeginDraw();
}

void BuildTrainStationPage(EMenu& menu)
{
    ContinueShopQuest();
    // Sum is 0 without a lorry too, so this one test disables the button for a missing and for an
    // empty lorry.
    AddStationButton(menu, TextMgr.GetText(">FC020"), BUTTON_Y, BUTTON_BOX, StationLorry().Sum() <= 0);
}

void ActOnTrainStationPage(EMenu& menu, const EMenuItem& item)
{
    if (item.m_iId != TRAIN_SELL)
        return;
    const strLorry lorry = StationLorry();
    // This also guards the fill below: without a lorry the sum is 0, and the null counts are never
    // reached.
    if (lorry.Sum() <= 0)
        return;
    // The value is read from the counts, so the payment must come before they are cleared.
    g_GameState.Money += LorryValue(lorry);
    std::fill(lorry.counts, lorry.counts + STATION_CRATE_KINDS, 0);
    menu.Off();
}

void DrawTrainStationPage(EMenu& menu)
{
    DrawStationPage(menu, ">FC008", true, nullptr);
    const strLorry lorry = StationLorry();
    // Leaves before EndDraw, so the pair with BeginDraw stays whole.
    if (!lorry.object)
        return;
    // The lines show the lorry the sale pays and empties.
    const float sy = g_Settings.UIScaleY;
    const float left = StationPanelLeft({}) + TEXT_X * sy;
    ERect::EndDraw();
    float y = HEADING_Y;
    Text(TextMgr.GetText(">FC017"), left, y * sy);
    const char* currency = TextMgr.GetText(">M09");
    char line[LINE_CHARS];
    for (int k = 0; k < STATION_CRATE_KINDS; ++k) {
        // A product with a count of 0 still gets its line. FormatThousands keeps one buffer, which
        // is enough here because each line calls it once and is drawn before the next call.
        std::snprintf(line, sizeof(line), "%u %s = %s %s.", static_cast<uint32_t>(lorry.counts[k]),
                      TextMgr.GetText(PRODUCT_KEYS[k]), FormatThousands(lorry.counts[k] * PRODUCT_PRICES[k]),
                      currency);
        Text(line, left, (y += LINE_ROW) * sy);
    }
    ERect::BeginDraw();
}
