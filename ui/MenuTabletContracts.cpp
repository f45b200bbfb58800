// Page 83 of the tablet: work contracts. The player picks a job in the list
// on the right (ploughing, cultivating, sowing one of ten crops, crop
// dusting, harvest, or turning a field into an orchard and back), then
// points at one of his fields on the map picture on the left: the page shows
// the field's state and the price, and a click places the order, which
// MenuUpdate carries out at the end of the frame. Contracts are offered only
// near the farm, not in a career's first year and not in a multiplayer game.
#include "ui/MenuTablet.h"

#include "core/app/App.h"
#include "core/base/Log.h"
#include "core/base/NumberText.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "farm/RuchAI.h"
#include "multiplayer/Multi.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/GameState.h"
#include "ui/UiScale.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr float CENTRE_X = 512.0f;       // ScaleX units
constexpr float COLUMN_X = 156.0f;       // right of the centre, ScaleY units from here on
constexpr float BUTTONS_X = 120.0f;      // right of the column
constexpr float CHOSEN_X = 20.0f;
constexpr float LABEL_Y = 144.0f;
constexpr float JOB_Y = 224.0f;
constexpr float ROW = 16.0f;
constexpr float ORCHARD_GAP = 8.0f;      // before the two orchard jobs
constexpr float LINES_X = 531.0f;        // ScaleX units, then COLUMN_X ScaleY units
constexpr float LINES_Y = 488.0f;
constexpr float WARNING_INDENT = 20.0f;
constexpr float TEXT_SIZE = 12.0f;
constexpr uint32_t WARNING_COLOR = 0xFFFF0000u;
constexpr float HOME_RANGE = 170.0f;
constexpr float WORK_PRICE = 200.0f;     // per unit of area, before the skill's discount
constexpr float SEED_PRICE_SHARE = 0.0005f;
constexpr int WORK_SKILL = 10;
constexpr int LINE_CHARS = 256;

constexpr int JOBS = 16;
constexpr int32_t FIRST_JOB_ITEM = TABLET_TABS + 4;   // after the tabs and the four labels
constexpr int32_t FIRST_SOWING = 2, LAST_SOWING = 11;
constexpr int32_t TO_ORCHARD = 14, TO_FIELD = 15;
// The job list's buttons by job: plough, cultivate, sow crops 0 to 9, crop
// dusting, harvest, to an orchard, back to a field.
const char* const JOB_KEYS[JOBS] = {">MP32", ">MP33",  ">MP34",  ">MP35",  ">MP36",  ">MP37", ">MP38", ">MP39",
                                    ">MP40", ">MP111", ">MP112", ">MP113", ">MP135", ">MP41", ">OR10", ">OR11"};

float ColumnX() { return CENTRE_X * SX() + COLUMN_X * SY(); }

// Where the job's button stands (ScaleY units).
float JobY(int32_t job)
{
    return JOB_Y + ROW * static_cast<float>(job) + (job >= TO_ORCHARD ? ORCHARD_GAP : 0.0f);
}

void Label(EMenu& menu, const char* key, float x, float y)
{
    menu.AddItem(MENU_LABEL, TextMgr.GetText(key), x, y, 1.0f, false, -1, false, false, 1.0f, PanelColors[0], 0);
}

bool ContractsAvailable()
{
    const HOBJECT home = Player.m_hHome;
    if (home && vm::Distance(Player.m_vPosition, home->vPosition) > HOME_RANGE)
        return false;
    if (g_GameState.FreePlayFlag == 0 && Env.m_dwYear == 0)
        return false;
    return !Multi.m_bMultiOn;
}

// The red warning over the field lines, in the order they are chosen.
enum class EWarning { None, AllWorkersBusy, WorkerOnField, AlreadyOrchard, NoOrchard };
const char* const WARNING_KEYS[] = {nullptr, ">MP115", ">MP114", ">OR14", ">OR15"};

EWarning FieldWarning(int32_t field, int32_t job)
{
    int active = 0;
    bool onThisField = false;
    for (const strRuchAIJob& worker : CRuchAI::m_Jobs) {
        if (!worker.bActive)
            continue;
        ++active;
        onThisField = onThisField || worker.iField == field;
    }
    const bool orchard = PlantMgr.m_Orchards[field].bIsOrchard != 0;
    if (active >= MAX_HIRED_JOBS)
        return EWarning::AllWorkersBusy;
    if (onThisField)
        return EWarning::WorkerOnField;
    if (orchard && job == TO_ORCHARD)
        return EWarning::AlreadyOrchard;
    if (!orchard && job == TO_FIELD)
        return EWarning::NoOrchard;
    return EWarning::None;
}

// The job's price on the field: the work by area, less up to half with the
// work skill, and for sowing the seed by the crop's price.
float JobPrice(int32_t field, int32_t job)
{
    const float area = PlantMgr.m_FieldState[field].fAreaHa;
    const float skill = std::clamp(Player.m_fStatistics[WORK_SKILL] * 0.01f, 0.0f, 1.0f);
    float price = (1.0f - 0.5f * skill) * area * WORK_PRICE;
    if (job >= FIRST_SOWING && job <= LAST_SOWING) {
        const int32_t crop = job - FIRST_SOWING;
        price *= 1.0f + PlantMgr.m_fCropBasePrice[crop] * area * SEED_PRICE_SHARE * PlantMgr.m_fCropPriceFactor[crop];
    }
    return price;
}

// The lines under the job list, each 16 SY below the one before.
class CFieldLines {
public:
    CFieldLines() : m_fX(LINES_X * SX() + COLUMN_X * SY()), m_fY(LINES_Y * SY()) {}
    void Line(const char* text)
    {
        DrawTabletText(text, m_fX, m_fY, TEXT_SIZE);
        m_fY += ROW * SY();
    }
    void Share(const char* key, float share)
    {
        char line[LINE_CHARS];
        std::snprintf(line, sizeof(line), "%s: %.2f%%.", TextMgr.GetText(key), share * 100.0f);
        Line(line);
    }
    // One line above the first and a little to the left.
    void Warning(const char* text) const
    {
        DrawScreenText(text, WARNING_COLOR, m_fX - WARNING_INDENT * SY(), LINES_Y * SY() - ROW * SY(), TEXT_SIZE,
                       false, false);
    }

private:
    float m_fX, m_fY;
};

// The field under the cursor: its state, the chosen job's price and the order.
void DrawFieldOrder(EMenu& menu, int32_t field)
{
    const int32_t job = menu.m_iOrderKind;
    CFieldLines lines;
    if (!PlantMgr.IsFieldBought(static_cast<uint32_t>(field))) {
        lines.Line(TextMgr.GetText(">WG00"));
        return;
    }
    const EWarning warning = FieldWarning(field, job);
    if (warning != EWarning::None)
        lines.Warning(TextMgr.GetText(WARNING_KEYS[static_cast<int>(warning)]));
    const FieldState& state = PlantMgr.m_FieldState[field];
    lines.Share(">MP03", state.fPloughed);
    lines.Share(">MP04", state.fCultivated);
    lines.Share(">MP05", state.fSown);
    if (state.fRipe > 0.0f)
        lines.Share(">MP09", state.fRipe);
    if (state.fCut > 0.0f)
        lines.Share(">MP10", state.fCut);
    const float price = JobPrice(field, job);
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s: %s %s.", TextMgr.GetText(">MP42"), FormatMoney(price),
                  TextMgr.GetText(">M09"));
    lines.Line(line);
    if (static_cast<int32_t>(price) > g_GameState.Money) {
        lines.Line(TextMgr.GetText(">MP44"));
        return;
    }
    // An orchard cannot become one again, nor a field a field: under those
    // warnings a click orders nothing (nor pays for a conversion that does
    // not happen). The workers' warnings stay advice: the worker system
    // refuses such an order itself, without a charge.
    const bool impossible = warning == EWarning::AlreadyOrchard || warning == EWarning::NoOrchard;
    if (!impossible && TabletClickedThisFrame(menu)) {
        menu.m_bOrderPending = 1;
        menu.m_fOrderPrice = price;
        menu.m_iOrderArg = field;
    }
}

} // namespace

void BuildTabletContracts(EMenu& menu)
{
    ShowMapUnderTablet(menu);
    AddTabletTabs(menu);
    menu.m_bContractsAvailable = ContractsAvailable() ? 1 : 0;
    const float sy = SY();
    const float x0 = ColumnX();
    if (!menu.m_bContractsAvailable) {
        float y = LABEL_Y;
        for (const char* key : {">MP24", ">MP25", ">MP26"}) {
            Label(menu, key, x0, y * sy);
            y += ROW;
        }
        return;
    }
    float y = LABEL_Y;
    for (const char* key : {">MP28", ">MP29", ">MP30", ">MP31"}) {
        Label(menu, key, x0, y * sy);
        y += ROW;
    }
    for (int32_t job = 0; job < JOBS; ++job)
        menu.AddItem(MENU_BUTTON, TextMgr.GetText(JOB_KEYS[job]), x0 + BUTTONS_X * sy, JobY(job) * sy, 1.0f, false,
                     -1, false, false, 1.0f, PanelColors[0], 0);
    const int32_t chosen = menu.m_iOrderKind;
    if (chosen >= 0) {
        LogInt("Wybrano ", chosen);
        Label(menu, ">MP43", x0 + CHOSEN_X * sy, JobY(chosen) * sy);
    }
}

void ActOnTabletContracts(EMenu& menu, const EMenuItem& item)
{
    const int32_t id = item.m_iId;
    if (ActOnTabletTab(menu, id, false))
        return;
    if (id >= FIRST_JOB_ITEM && id < FIRST_JOB_ITEM + JOBS) {
        menu.m_iOrderKind = id - FIRST_JOB_ITEM;
        ShowPageNow(menu, PAGE_TABLET_CONTRACTS);
    }
}

void DrawTabletContracts(EMenu& menu)
{
    DrawTabletMapStart(menu);
    menu.UpdateTabletMapCursor();
    const int32_t job = menu.m_iOrderKind;
    vm::Float3 world{};
    if (job < 0 || !TabletMapToWorld(menu.m_MapRect, menu.m_fCursorX, menu.m_fCursorY, world))
        return;
    int32_t field = -1;
    if (!PlantMgr.FindFieldAt(world, &field))
        return;
    ERect::EndDraw();
    DrawFieldOrder(menu, field);
    ERect::BeginDraw();
}
