// The HUD's small timed and conditional boxes: the field warning, the
// machine warning, the work notice, the result box of a quest, the silo,
// station and field messages and the info-point box of a building.
//
// Other subsystems raise most of them by writing the panel's fields; the
// HUD frame calls each of these in its order, inside its 2D batch. Layout on
// the 1024 x 768 screen: x times SX, y times SY; some half-widths are given
// in units of the screen's height (times SY), as the boxes are laid out.
#include "ui/Panel.h"

#include "core/app/App.h"
#include "core/base/TextMgr.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "farm/Stations.h"
#include "player/Player.h"
#include "ui/UiScale.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr int LINE_CHARS = 1024;   // a composed line (the font kit keeps 999 characters)

// The field warning.
constexpr float FIELD_HALF_WIDTH = 300.0f;   // times SY
constexpr float FIELD_TOP = 140.0f;
constexpr float FIELD_BOTTOM = 190.0f;
constexpr float FIELD_TEXT_Y = 166.0f;
constexpr float FIELD_TEXT_SIZE = 12.0f;

// The machine warning.
constexpr float WARNING_HALF_WIDTH = 264.0f;   // 60 x 4.4, times SY
constexpr float WARNING_TITLE_TOP = 102.0f;
constexpr float WARNING_TOP = 120.0f;
constexpr float WARNING_BOTTOM = 180.0f;
constexpr float WARNING_TITLE_Y = 104.0f;
constexpr float WARNING_LINE_Y = 132.0f;
constexpr float WARNING_LINE_STEP = 18.0f;
constexpr float WARNING_TEXT_SIZE = 11.0f;

// The machine warnings by number: first and second line (null: none). The
// title is always ">WG01"; a number beyond the table shows the title only.
struct strWarningLines {
    const char* first;
    const char* second;
};
constexpr strWarningLines WARNING_LINES[] = {
    {">WG02", ">WG03"}, {">WG04", ">WG05"}, {">WG06", ">WG07"}, {">WG08", ">WG09"}, {">WG10", ">WG11"},
    {">WG12", ">WG13"}, {">WG14", ">WG15"}, {">WG16", ">WG15"}, {">WG17", ">WG18"}, {">WG19", ">WG18"},
    {">WG20", ">WG21"}, {">WG22", ">WG21"}, {">WG23", ">WG24"}, {">WG25", ">WG26"}, {">WG27", ">WG28"},
    {">WG29", nullptr}, {">WG31", ">WG32"}, {">WG33", ">WG34"}, {">WG36", ">WG37"}, {">WG38", ">WG10"},
    {">WG39", ">WG10"}, {">WG40", ">WG37"}, {">WG41", ">WG37"}, {">WG42", ">WG37"}, {">PT06", nullptr},
    {">PT07", nullptr}, {">WG43", ">WG44"}, {">WG45", ">WG46"}, {">OR12", ">OR13"}, {">WG47", ">WG48"},
};
constexpr uint32_t WARNINGS = sizeof(WARNING_LINES) / sizeof(WARNING_LINES[0]);

// The work notice (a skill grew): the skill's name by its index.
constexpr float NOTICE_LEFT = 824.0f;
constexpr float NOTICE_RIGHT = 1004.0f;
constexpr float NOTICE_TITLE_TOP = 622.0f;
constexpr float NOTICE_TOP = 640.0f;
constexpr float NOTICE_BOTTOM = 660.0f;
constexpr float NOTICE_TITLE_X = 844.0f;
constexpr float NOTICE_TITLE_Y = 623.0f;
constexpr float NOTICE_TITLE_SIZE = 12.0f;
constexpr float NOTICE_LINE_X = 834.0f;
constexpr float NOTICE_LINE_Y = 642.0f;
constexpr float NOTICE_LINE_SIZE = 11.0f;
constexpr const char* NOTICE_NAMES[] = {">MO20", ">MO21", ">MO22", ">MO23", ">MO24", ">MO25",
                                       ">MO26", ">MO27", ">MO28", ">MO29", ">MO30"};
constexpr uint32_t NOTICES = sizeof(NOTICE_NAMES) / sizeof(NOTICE_NAMES[0]);

// The result box.
constexpr float RESULT_HALF_WIDTH = 120.0f;   // times SY
constexpr float RESULT_TITLE_TOP = 2.0f;
constexpr float RESULT_TOP = 20.0f;
constexpr float RESULT_BOTTOM = 80.0f;
constexpr float RESULT_TITLE_Y = 4.0f;
constexpr float RESULT_LINE_Y = 40.0f;
constexpr float RESULT_TEXT_SIZE = 12.0f;

// The silo, station and field messages share one box.
constexpr float MESSAGE_HALF_WIDTH = 170.0f;   // times SY
constexpr float MESSAGE_TOP = 500.0f;
constexpr float MESSAGE_BOTTOM = 560.0f;
constexpr float MESSAGE_TEXT_Y = 520.0f;
constexpr float MESSAGE_TEXT_SIZE = 13.0f;

// The info-point box.
constexpr float INFO_LEFT = 20.0f;
constexpr float INFO_WIDTH = 448.0f;   // 80 x 5.6, times SY
constexpr float INFO_TITLE_TOP = 198.0f;
constexpr float INFO_TOP = 220.0f;
constexpr float INFO_BOTTOM = 300.0f;
constexpr float INFO_INDENT = 20.0f;   // times SY
constexpr float INFO_TITLE_Y = 200.0f;
constexpr float INFO_TITLE_SIZE = 15.0f;
constexpr float INFO_LINE_Y[3] = {229.0f, 247.0f, 265.0f};
constexpr float INFO_LINE_SIZE = 12.0f;

constexpr float CENTRE_X = 512.0f;


const char* Text(const char* key) { return TextMgr.GetText(key); }

void Centred(const char* text, uint32_t colour, float x, float y, float size)
{
    DrawScreenText(text, colour, x, y, size, true, false);
}
void Left(const char* text, uint32_t colour, float x, float y, float size)
{
    DrawScreenText(text, colour, x, y, size, false, false);
}

// The amount a penalty shows: the value truncated towards zero and negated.
// A value beyond the integers shows the largest one (NaN shows 0), so that
// no amount from a quest leaves the integer range.
int32_t PenaltyAmount(float value)
{
    const double truncated = std::trunc(static_cast<double>(value));
    if (!(truncated <= 0.0))
        return 0;
    const double amount = -truncated;
    return amount >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(amount);
}

} // namespace

void CPanel::DrawFieldWarning()
{
    TraceEngineStep("CPanel::DrawFieldWarning");
    const float sx = SX(), sy = SY();
    DrawBox(CENTRE_X * sx - FIELD_HALF_WIDTH * sy, FIELD_TOP * sy, CENTRE_X * sx + FIELD_HALF_WIDTH * sy,
            FIELD_BOTTOM * sy, PanelColors[2]);
    Centred(Text(">WG00"), PanelColors[0], CENTRE_X * sx, FIELD_TEXT_Y * sy, FIELD_TEXT_SIZE);
}

void CPanel::DrawMachineWarning()
{
    TraceEngineStep("CPanel::DrawMachineWarning");
    // The result box goes first: the warning's time waits while the
    // result's is 0 or above.
    if (m_fResultTime >= 0.0f)
        return;
    m_fWarningTime -= m_fFrameTime;
    if (m_fWarningTime <= 0.0f)
        return;
    const float sx = SX(), sy = SY();
    const float left = CENTRE_X * sx - WARNING_HALF_WIDTH * sy;
    const float right = CENTRE_X * sx + WARNING_HALF_WIDTH * sy;
    DrawBox(left, WARNING_TOP * sy, right, WARNING_BOTTOM * sy, PanelColors[2]);
    DrawBox(left, WARNING_TITLE_TOP * sy, right, WARNING_TOP * sy, PanelColors[0]);
    Centred(Text(">WG01"), PanelColors[3], CENTRE_X * sx, WARNING_TITLE_Y * sy, WARNING_TEXT_SIZE);
    if (m_dwWarning >= WARNINGS)
        return;   // the title only
    const strWarningLines& lines = WARNING_LINES[m_dwWarning];
    Centred(Text(lines.first), PanelColors[0], CENTRE_X * sx, WARNING_LINE_Y * sy, WARNING_TEXT_SIZE);
    if (lines.second)
        Centred(Text(lines.second), PanelColors[0], CENTRE_X * sx, (WARNING_LINE_Y + WARNING_LINE_STEP) * sy,
                WARNING_TEXT_SIZE);
}

void CPanel::DrawWorkNotice()
{
    TraceEngineStep("CPanel::DrawWorkNotice");
    const float sx = SX(), sy = SY();
    DrawBox(NOTICE_LEFT * sx, NOTICE_TITLE_TOP * sy, NOTICE_RIGHT * sx, NOTICE_TOP * sy, PanelColors[0]);
    Left(Text(">MO18"), PanelColors[3], NOTICE_TITLE_X * sx, NOTICE_TITLE_Y * sy, NOTICE_TITLE_SIZE);
    DrawBox(NOTICE_LEFT * sx, NOTICE_TOP * sy, NOTICE_RIGHT * sx, NOTICE_BOTTOM * sy, PanelColors[2]);
    // A skill index beyond the table (no raiser writes one) shows the
    // notice's own text alone.
    char line[LINE_CHARS];
    if (m_dwWorkNotice < NOTICES)
        std::snprintf(line, sizeof(line), "%s %s.", Text(">MO19"), Text(NOTICE_NAMES[m_dwWorkNotice]));
    else
        std::snprintf(line, sizeof(line), "%s", Text(">MO19"));
    Left(line, PanelColors[0], NOTICE_LINE_X * sx, NOTICE_LINE_Y * sy, NOTICE_LINE_SIZE);
    m_fWorkNoticeTime -= m_fFrameTime;
    if (m_fWorkNoticeTime < 0.0f)
        m_bWorkNotice = 0;
}

void CPanel::DrawResultBox()
{
    TraceEngineStep("CPanel::DrawResultBox");
    // Counted down every frame: negative while no result shows (exactly 0
    // only at the start of the process).
    m_fResultTime -= m_fFrameTime;
    if (m_fResultTime <= 0.0f)
        return;
    const float sx = SX(), sy = SY();
    const float left = CENTRE_X * sx - RESULT_HALF_WIDTH * sy;
    const float right = CENTRE_X * sx + RESULT_HALF_WIDTH * sy;
    DrawBox(left, RESULT_TOP * sy, right, RESULT_BOTTOM * sy, PanelColors[2]);
    DrawBox(left, RESULT_TITLE_TOP * sy, right, RESULT_TOP * sy, PanelColors[0]);
    const char* title = nullptr;
    char line[LINE_CHARS];
    if (m_fResultValue >= 0.0f) {
        title = Text(">G57");
        std::snprintf(line, sizeof(line), "%s %.2f.", Text(">G58"), static_cast<double>(m_fResultValue));
    } else {
        title = Text(">G59");
        std::snprintf(line, sizeof(line), "%s %i.", Text(">G60"), static_cast<int>(PenaltyAmount(m_fResultValue)));
    }
    Centred(title, PanelColors[3], CENTRE_X * sx, RESULT_TITLE_Y * sy, RESULT_TEXT_SIZE);
    Centred(line, PanelColors[0], CENTRE_X * sx, RESULT_LINE_Y * sy, RESULT_TEXT_SIZE);
}

namespace {

// The box the silo, station and field messages share, with its text.
void DrawMessage(CPanel& panel, const char* text)
{
    const float sx = SX(), sy = SY();
    panel.DrawBox(CENTRE_X * sx - MESSAGE_HALF_WIDTH * sy, MESSAGE_TOP * sy, CENTRE_X * sx + MESSAGE_HALF_WIDTH * sy,
                  MESSAGE_BOTTOM * sy, PanelColors[2]);
    Centred(text, PanelColors[0], CENTRE_X * sx, MESSAGE_TEXT_Y * sy, MESSAGE_TEXT_SIZE);
}

} // namespace

void CPanel::DrawSiloMessage()
{
    TraceEngineStep("CPanel::DrawSiloMessage");
    if (Player.m_bAtLoadingSilo)
        DrawMessage(*this, Text(">MS00"));
}

void CPanel::DrawStationMessage()
{
    TraceEngineStep("CPanel::DrawStationMessage");
    int32_t kind = STATION_NONE;
    if (!CStations::GetCurrentStation(&kind) || kind > STATION_TRAIN)
        return;
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s %s", Text(">MS24"), CStations::GetStationPrompt(kind));
    DrawMessage(*this, line);
}

void CPanel::DrawFieldMessage()
{
    TraceEngineStep("CPanel::DrawFieldMessage");
    if (Player.m_bOnBuyableField)
        DrawMessage(*this, Text(">MS78"));
}

void CPanel::DrawInfoPoint()
{
    TraceEngineStep("CPanel::DrawInfoPoint");
    const int32_t index = CStations::m_iInfoPoint;
    if (!CStations::m_bAtInfoPoint || index < 0 || static_cast<uint32_t>(index) >= CStations::m_dwInfoPoints ||
        index >= MAX_INFO_POINTS)
        return;
    const strInfoPoint& point = CStations::m_InfoPoints[index];
    const float sx = SX(), sy = SY();
    const float left = INFO_LEFT * sx;
    const float right = left + INFO_WIDTH * sy;
    DrawBox(left, INFO_TOP * sy, right, INFO_BOTTOM * sy, PanelColors[2]);
    DrawBox(left, INFO_TITLE_TOP * sy, right, INFO_TOP * sy, PanelColors[0]);
    const float x = left + INFO_INDENT * sy;
    Left(Text(">MINFO"), PanelColors[3], x, INFO_TITLE_Y * sy, INFO_TITLE_SIZE);
    // Empty lines are skipped but keep their place.
    for (int i = 0; i < 3; ++i)
        Left(point.szText[i], PanelColors[0], x, INFO_LINE_Y[i] * sy, INFO_LINE_SIZE);
}
