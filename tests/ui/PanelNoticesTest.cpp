// The HUD's notices and warnings through the drawing recorder: the field
// warning, the machine warning and its table, the work notice, the result
// box, the silo, station and field messages and the info-point box; their
// layouts at 1280 x 720 (SX 1.25, SY 0.9375) and how their times run.
#include "core/base/TextMgr.h"
#include "farm/Stations.h"
#include "player/Player.h"
#include "tests/ui/HudRecorder.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Colours apart from the defaults and from each other.
constexpr uint32_t COLORS[PANEL_COLORS] = {0xC1252525u, 0xC23C797Eu, 0x83FFFFFFu, 0xC4E0E0E0u, 0xC53CA531u};

std::string T(const char* key) { return TextMgr.GetText(key); }

class PanelNotices : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(m_Colors, PanelColors, sizeof(m_Colors));
        std::memcpy(PanelColors, COLORS, sizeof(COLORS));
        m_Station = CStations::m_Stations[0];
        m_AtStation = CStations::m_bAtStation;
        m_CurrentStation = CStations::m_iCurrentStation;
        std::copy(CStations::m_InfoPoints, CStations::m_InfoPoints + 2, m_Points);
        m_dwPoints = CStations::m_dwInfoPoints;
        m_AtPoint = CStations::m_bAtInfoPoint;
        m_Point = CStations::m_iInfoPoint;
        Quiet();
        m_Recorder = std::make_unique<CHudRecorder>();
    }
    void TearDown() override
    {
        m_Recorder.reset();
        Quiet();
        std::memcpy(PanelColors, m_Colors, sizeof(m_Colors));
        CStations::m_Stations[0] = m_Station;
        CStations::m_bAtStation = m_AtStation;
        CStations::m_iCurrentStation = m_CurrentStation;
        std::copy(m_Points, m_Points + 2, CStations::m_InfoPoints);
        CStations::m_dwInfoPoints = m_dwPoints;
        CStations::m_bAtInfoPoint = m_AtPoint;
        CStations::m_iInfoPoint = m_Point;
    }
    // Nothing raised: no result showing (its time below zero), no warning,
    // no notice, the player at nothing.
    static void Quiet()
    {
        Panel.m_fFrameTime = 0.0f;
        Panel.m_fResultTime = -1.0f;
        Panel.m_fResultValue = 0.0f;
        Panel.m_fWarningTime = 0.0f;
        Panel.m_dwWarning = 0;
        Panel.m_bWorkNotice = 0;
        Panel.m_fWorkNoticeTime = 0.0f;
        Panel.m_dwWorkNotice = 0;
        Player.m_bAtLoadingSilo = 0;
        Player.m_bOnBuyableField = 0;
        CStations::m_bAtStation = 0;
        CStations::m_bAtInfoPoint = 0;
    }
    std::vector<strHudCall>& Calls() { return m_Recorder->Calls(); }
    // The machine warning and the result box of one frame, in the frame's
    // order.
    void WarningAndResult()
    {
        m_Recorder->Clear();
        Panel.DrawMachineWarning();
        Panel.DrawResultBox();
    }
    bool Drew(const std::string& text) const
    {
        for (const strHudCall& c : m_Recorder->Calls())
            if (c.kind == EHudCall::Text && c.name == text)
                return true;
        return false;
    }

    std::unique_ptr<CHudRecorder> m_Recorder;
    uint32_t m_Colors[PANEL_COLORS] = {};
    strStation m_Station;
    uint8_t m_AtStation = 0;
    int32_t m_CurrentStation = 0;
    strInfoPoint m_Points[2];
    uint32_t m_dwPoints = 0;
    uint8_t m_AtPoint = 0;
    int32_t m_Point = 0;
};

// The sample texts name every key these boxes show.
TEST_F(PanelNotices, TheSampleTextsHoldEveryKey)
{
    std::vector<std::string> keys = {">WG00", ">WG01", ">PT06", ">PT07", ">OR12", ">OR13", ">G57",  ">G58",
                                     ">G59",  ">G60",  ">MS00", ">MS24", ">MS78", ">MINFO", ">MO18", ">MO19"};
    for (int i = 2; i <= 48; ++i)
        if (i != 30 && i != 35) {
            char key[8];
            std::snprintf(key, sizeof(key), ">WG%02d", i);
            keys.push_back(key);
        }
    for (int i = 20; i <= 30; ++i)
        keys.push_back(">MO" + std::to_string(i));
    for (const std::string& key : keys)
        EXPECT_FALSE(T(key.c_str()).empty()) << key;
}

// Each box where it belongs, in its colours and sizes, worked from the
// 1024 x 768 layout: 512 SX = 640; half-widths in SY (300 SY = 281.25,
// 264 SY = 247.5, 120 SY = 112.5, 170 SY = 159.375, 448 SY = 420).
TEST_F(PanelNotices, Layouts)
{
    Panel.DrawFieldWarning();
    ExpectCalls(Calls(),
                {HudBox(358.75f, 131.25f, 921.25f, 178.125f, COLORS[2]),
                 HudText(T(">WG00"), 640.0f, 155.625f, COLORS[0], 12.0f, 1)},
                "field warning");

    // Warning 0 at 5 s.
    Panel.m_fFrameTime = 0.1f;
    Panel.m_dwWarning = 0;
    Panel.m_fWarningTime = 5.0f;
    m_Recorder->Clear();
    Panel.DrawMachineWarning();
    ExpectCalls(Calls(),
                {HudBox(392.5f, 112.5f, 887.5f, 168.75f, COLORS[2]), HudBox(392.5f, 95.625f, 887.5f, 112.5f, COLORS[0]),
                 HudText(T(">WG01"), 640.0f, 97.5f, COLORS[3], 11.0f, 1),
                 HudText(T(">WG02"), 640.0f, 123.75f, COLORS[0], 11.0f, 1),
                 HudText(T(">WG03"), 640.0f, 140.625f, COLORS[0], 11.0f, 1)},
                "machine warning");
    EXPECT_FLOAT_EQ(Panel.m_fWarningTime, 4.9f);

    // Skill 4.
    Panel.m_bWorkNotice = 1;
    Panel.m_fWorkNoticeTime = 5.0f;
    Panel.m_dwWorkNotice = 4;
    m_Recorder->Clear();
    Panel.DrawWorkNotice();
    ExpectCalls(Calls(),
                {HudBox(1030.0f, 583.125f, 1255.0f, 600.0f, COLORS[0]),
                 HudText(T(">MO18"), 1055.0f, 584.0625f, COLORS[3], 12.0f, 0),
                 HudBox(1030.0f, 600.0f, 1255.0f, 618.75f, COLORS[2]),
                 HudText(T(">MO19") + " " + T(">MO24") + ".", 1042.5f, 601.875f, COLORS[0], 11.0f, 0)},
                "work notice");

    // A reward of 250 with 5 s left.
    Panel.m_fResultTime = 5.0f;
    Panel.m_fResultValue = 250.0f;
    m_Recorder->Clear();
    Panel.DrawResultBox();
    ExpectCalls(Calls(),
                {HudBox(527.5f, 18.75f, 752.5f, 75.0f, COLORS[2]), HudBox(527.5f, 1.875f, 752.5f, 18.75f, COLORS[0]),
                 HudText(T(">G57"), 640.0f, 3.75f, COLORS[3], 12.0f, 1),
                 HudText(T(">G58") + " 250.00.", 640.0f, 37.5f, COLORS[0], 12.0f, 1)},
                "result box");

    // The silo, field and station messages share one box.
    const strHudCall messageBox = HudBox(480.625f, 468.75f, 799.375f, 525.0f, COLORS[2]);
    Player.m_bAtLoadingSilo = 1;
    m_Recorder->Clear();
    Panel.DrawSiloMessage();
    ExpectCalls(Calls(), {messageBox, HudText(T(">MS00"), 640.0f, 487.5f, COLORS[0], 13.0f, 1)}, "silo message");
    Player.m_bOnBuyableField = 1;
    m_Recorder->Clear();
    Panel.DrawFieldMessage();
    ExpectCalls(Calls(), {messageBox, HudText(T(">MS78"), 640.0f, 487.5f, COLORS[0], 13.0f, 1)}, "field message");
    CStations::m_Stations[0].kind = STATION_BANK;
    CStations::m_iCurrentStation = 0;
    CStations::m_bAtStation = 1;
    m_Recorder->Clear();
    Panel.DrawStationMessage();
    ExpectCalls(Calls(), {messageBox, HudText(T(">MS24") + " " + T(">MS21"), 640.0f, 487.5f, COLORS[0], 13.0f, 1)},
                "station message");

    // The info point: x 25 + 18.75; an empty middle line keeps its place.
    CStations::m_dwInfoPoints = 2;
    CStations::m_iInfoPoint = 1;
    CStations::m_bAtInfoPoint = 1;
    std::strcpy(CStations::m_InfoPoints[1].szText[0], "Cowshed");
    CStations::m_InfoPoints[1].szText[1][0] = 0;
    std::strcpy(CStations::m_InfoPoints[1].szText[2], "They give milk every day.");
    m_Recorder->Clear();
    Panel.DrawInfoPoint();
    ExpectCalls(Calls(),
                {HudBox(25.0f, 206.25f, 445.0f, 281.25f, COLORS[2]), HudBox(25.0f, 185.625f, 445.0f, 206.25f, COLORS[0]),
                 HudText(T(">MINFO"), 43.75f, 187.5f, COLORS[3], 15.0f, 0),
                 HudText("Cowshed", 43.75f, 214.6875f, COLORS[0], 12.0f, 0),
                 HudText("They give milk every day.", 43.75f, 248.4375f, COLORS[0], 12.0f, 0)},
                "info point");
}

// The conditional boxes: nothing without their condition; a station kind
// above 10 shows nothing; a station without a prompt (the sale point) shows
// the message's own text; an info point beyond the registered ones shows
// nothing.
TEST_F(PanelNotices, MessagesShowOnlyUnderTheirConditions)
{
    CStations::m_Stations[0].kind = STATION_BANK;
    CStations::m_iCurrentStation = 0;
    CStations::m_dwInfoPoints = 2;
    CStations::m_iInfoPoint = 1;
    Panel.DrawSiloMessage();
    Panel.DrawFieldMessage();
    Panel.DrawStationMessage();
    Panel.DrawInfoPoint();
    EXPECT_TRUE(Calls().empty());

    CStations::m_bAtStation = 1;
    struct Case {
        int32_t kind;
        std::string text;   // empty: nothing drawn
    };
    const Case cases[] = {
        {STATION_GRAIN_SALE, T(">MS24") + " "},
        {STATION_TRAIN, T(">MS24") + " " + T(">FC008")},
        {STATION_KINDS, ""},
    };
    for (const Case& c : cases) {
        CStations::m_Stations[0].kind = c.kind;
        m_Recorder->Clear();
        Panel.DrawStationMessage();
        if (c.text.empty()) {
            EXPECT_TRUE(Calls().empty()) << c.kind;
        } else {
            ASSERT_EQ(Calls().size(), 2u) << c.kind;
            EXPECT_EQ(Calls()[1].name, c.text) << c.kind;
        }
    }

    CStations::m_bAtInfoPoint = 1;
    for (int32_t index : {2, -1}) {
        CStations::m_iInfoPoint = index;
        m_Recorder->Clear();
        Panel.DrawInfoPoint();
        EXPECT_TRUE(Calls().empty()) << index;
    }
}

// The machine warning's lines by number, as its table gives them: the title
// always; 15, 24 and 25 one line; 30 and beyond the title only; a worn
// vehicle raises 27.
TEST_F(PanelNotices, TheWarningTable)
{
    const char* const table[][2] = {
        {">WG02", ">WG03"}, {">WG04", ">WG05"}, {">WG06", ">WG07"}, {">WG08", ">WG09"}, {">WG10", ">WG11"},
        {">WG12", ">WG13"}, {">WG14", ">WG15"}, {">WG16", ">WG15"}, {">WG17", ">WG18"}, {">WG19", ">WG18"},
        {">WG20", ">WG21"}, {">WG22", ">WG21"}, {">WG23", ">WG24"}, {">WG25", ">WG26"}, {">WG27", ">WG28"},
        {">WG29", nullptr}, {">WG31", ">WG32"}, {">WG33", ">WG34"}, {">WG36", ">WG37"}, {">WG38", ">WG10"},
        {">WG39", ">WG10"}, {">WG40", ">WG37"}, {">WG41", ">WG37"}, {">WG42", ">WG37"}, {">PT06", nullptr},
        {">PT07", nullptr}, {">WG43", ">WG44"}, {">WG45", ">WG46"}, {">OR12", ">OR13"}, {">WG47", ">WG48"},
    };
    Panel.m_fFrameTime = 0.1f;
    for (uint32_t number = 0; number < 32; ++number) {
        std::vector<std::string> want = {T(">WG01")};
        if (number < 30) {
            want.push_back(T(table[number][0]));
            if (table[number][1])
                want.push_back(T(table[number][1]));
        }
        Panel.m_dwWarning = number;
        Panel.m_fWarningTime = 5.0f;
        m_Recorder->Clear();
        Panel.DrawMachineWarning();
        std::vector<std::string> got;
        for (const strHudCall& c : Calls())
            if (c.kind == EHudCall::Text)
                got.push_back(c.name);
        EXPECT_EQ(got, want) << number;
    }
    Panel.m_dwWarning = 0xFFFFFFFFu;
    m_Recorder->Clear();
    Panel.DrawMachineWarning();
    EXPECT_EQ(Calls().size(), 3u) << "title only";

    // Worn out: the game raises 27 for 5 s; the box shows the worn vehicle's
    // lines until the time runs out (0.5-s frames: nine frames).
    Panel.m_dwWarning = 27;
    Panel.m_fWarningTime = 5.0f;
    Panel.m_fFrameTime = 0.5f;
    int shown = 0;
    for (int frame = 0; frame < 12; ++frame) {
        m_Recorder->Clear();
        Panel.DrawMachineWarning();
        if (Drew(T(">WG45")) && Drew(T(">WG46")))
            ++shown;
    }
    EXPECT_EQ(shown, 9);
}

// A warning raised while the result box shows waits while the result's time
// is 0 or above (the box has run out but the time has not yet dropped below
// zero), then runs its whole time. Result 1 s, warning 1.5 s, 0.5-s frames.
TEST_F(PanelNotices, AWarningWaitsBehindTheResultBox)
{
    Panel.m_fFrameTime = 0.5f;
    Panel.m_fResultTime = 1.0f;
    Panel.m_fResultValue = 250.0f;
    Panel.m_dwWarning = 27;
    Panel.m_fWarningTime = 1.5f;
    struct Frame {
        bool warning, result;
        float warningAfter, resultAfter;
    };
    const Frame frames[] = {
        {false, true, 1.5f, 0.5f},     // the result shows
        {false, false, 1.5f, 0.0f},    // the result's time ends at 0
        {false, false, 1.5f, -0.5f},   // 0 still holds the warning back
        {true, false, 1.0f, -1.0f},
        {true, false, 0.5f, -1.5f},
        {false, false, 0.0f, -2.0f},
    };
    for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i) {
        WarningAndResult();
        EXPECT_EQ(Drew(T(">WG01")), frames[i].warning) << "frame " << i;
        EXPECT_EQ(Drew(T(">G57")), frames[i].result) << "frame " << i;
        EXPECT_EQ(Panel.m_fWarningTime, frames[i].warningAfter) << "frame " << i;
        EXPECT_EQ(Panel.m_fResultTime, frames[i].resultAfter) << "frame " << i;
    }
}

// The result's line: a reward with two decimals; a penalty truncated towards
// zero and negated; a penalty beyond the integers shows the largest one.
TEST_F(PanelNotices, ResultValues)
{
    struct Case {
        float value;
        const char* title;
        std::string line;
    };
    const Case cases[] = {
        {250.0f, ">G57", T(">G58") + " 250.00."},
        {0.0f, ">G57", T(">G58") + " 0.00."},
        {0.5f, ">G57", T(">G58") + " 0.50."},
        {-3.7f, ">G59", T(">G60") + " 3."},
        {-0.9f, ">G59", T(">G60") + " 0."},
        {-2147483648.0f, ">G59", T(">G60") + " 2147483647."},
        {-1e20f, ">G59", T(">G60") + " 2147483647."},
    };
    Panel.m_fFrameTime = 0.1f;
    for (const Case& c : cases) {
        Panel.m_fResultTime = 5.0f;
        Panel.m_fResultValue = c.value;
        m_Recorder->Clear();
        Panel.DrawResultBox();
        ASSERT_EQ(Calls().size(), 4u) << c.value;
        EXPECT_EQ(Calls()[2].name, T(c.title)) << c.value;
        EXPECT_EQ(Calls()[3].name, c.line) << c.value;
    }
    // The last 0.1 s: counted down to 0, nothing drawn.
    Panel.m_fResultTime = 0.1f;
    m_Recorder->Clear();
    Panel.DrawResultBox();
    EXPECT_TRUE(Calls().empty());
}

// A notice with 0.5 s left at 0.25-s frames is drawn three times: at 0.25,
// at 0 (not yet below zero) and in the frame its time drops below zero,
// which clears it. An index beyond the skills shows the notice's text alone.
TEST_F(PanelNotices, TheWorkNoticesLastFrame)
{
    Panel.m_fFrameTime = 0.25f;
    Panel.m_bWorkNotice = 1;
    Panel.m_fWorkNoticeTime = 0.5f;
    Panel.m_dwWorkNotice = 0;
    const std::string line = T(">MO19") + " " + T(">MO20") + ".";
    const bool setAfter[] = {true, true, false, false};
    for (int frame = 0; frame < 4; ++frame) {
        m_Recorder->Clear();
        if (Panel.m_bWorkNotice)   // as the frame calls it
            Panel.DrawWorkNotice();
        EXPECT_EQ(Drew(line), frame < 3) << "frame " << frame;
        EXPECT_EQ(Panel.m_bWorkNotice != 0, setAfter[frame]) << "frame " << frame;
    }

    for (uint32_t index : {10u, 11u, 0xFFFFFFFFu}) {
        Panel.m_bWorkNotice = 1;
        Panel.m_fWorkNoticeTime = 5.0f;
        Panel.m_dwWorkNotice = index;
        m_Recorder->Clear();
        Panel.DrawWorkNotice();
        ASSERT_EQ(Calls().size(), 4u) << index;
        EXPECT_EQ(Calls()[3].name, index == 10 ? T(">MO19") + " " + T(">MO30") + "." : T(">MO19")) << index;
    }
}

} // namespace
