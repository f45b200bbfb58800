// The calendar: a year of six months and 183 days, the hooks of a new month
// and a new year, the monthly loan instalment and the yearly clean-up of
// bales away from home.
#include "environment/Env.h"

#include "core/base/NumberText.h"
#include "core/base/TextCase.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "environment/GroundMgr.h"
#include "farm/AnimalMgr.h"
#include "farm/FBMgr.h"
#include "farm/PlantMgr.h"
#include "farm/RuchAI.h"
#include "render/Renderer.h"
#include "ui/Menu.h"
#include "world/GameState.h"
#include "world/QuestSystem.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int32_t LOAN_INSTALMENT = 1000;
constexpr int32_t LOAN_FEE = 50;
constexpr float HOME_RADIUS = 90.0f;
constexpr const char* kMonthKeys[MONTHS_IN_YEAR] = {">MP15", ">MP16", ">MP17", ">MP18", ">MP19", ">MP20"};

// The monthly instalment of the bank loan, shown in the hint box; nothing
// (and nothing shown) while the money does not exceed it plus the fee.
void PayLoanInstalment()
{
    strGameState& game = g_GameState;
    if (game.Loan <= 0)
        return;
    const int32_t instalment = std::min(game.Loan, LOAN_INSTALMENT);
    if (game.Money <= instalment + LOAN_FEE)
        return;
    game.Loan -= instalment;
    game.Money -= instalment + LOAN_FEE;
    // The text says "+5%" whatever the instalment; the fee is always 50.
    const std::string paid = FormatThousands(instalment);
    const std::string withFee = FormatThousands(instalment + LOAN_FEE);
    char text[512];
    std::snprintf(text, sizeof(text), "%s %s+5%%=%s %s %s", TextMgr.GetText(">MP52"), paid.c_str(), withFee.c_str(),
                  TextMgr.GetText(">M09"), TextMgr.GetText(">MP53"));
    HintBox(text, true);
}

} // namespace

void EEnv::UpdateMonth()
{
    uint32_t d = m_dwDayOfYear;
    for (uint32_t m = 0; m < MONTHS_IN_YEAR; ++m) {
        if (d < m_dwMonthLength[m]) {
            m_dwMonth = m;
            m_dwDayInMonth = d;
            return;
        }
        d -= m_dwMonthLength[m];
    }
    ++m_dwYear;
    m_dwDayOfYear = 0;
    m_dwDayInMonth = 0;
    m_dwMonth = 0;
}

void EEnv::OnNewMonth()
{
    Renderer.ApplySeasonTextures();
    if (m_dwMonth == 0) {
        g_PGroundMgr.ClearEffects();
        QuestCommand* waiting = g_QuestSystem.pCurrent;
        if (waiting && waiting->command == QC_WAIT_FOR_NEXT_YEAR)
            QuestSystem::Execute(waiting->next);
        DeleteObjectsAwayFromHome();
        PlantMgr.RandomizeCropPrices();
    }
    CAnimalMgr::HandleNewMonth();
    // A career game pays nothing in its first year.
    if (m_dwYear > 0 || g_GameState.FreePlayFlag)
        PayLoanInstalment();
}

void EEnv::NextMonth()
{
    ++m_dwMonth;
    if (m_dwMonth >= MONTHS_IN_YEAR) {
        ++m_dwYear;
        m_dwMonth = 0;
        m_dwDayOfYear = 0;
        m_dwDayInMonth = 0;
        return;
    }
    m_dwDayOfYear = m_dwMonthStart[m_dwMonth];
    m_dwDayInMonth = 0;
}

void EEnv::SetDay(uint32_t day)
{
    m_dwDayOfYear = day % m_dwDaysInYear;
    const uint32_t month = m_dwMonth;
    SetHour(6);
    g_FBMgr.ProcessFruitDaily();
    UpdateMonth();
    if (m_dwMonth != month)
        OnNewMonth();
    AdvanceWeatherForecast();
    CRuchAI::FinishAllJobs();
}

const char* EEnv::GetMonthName(uint32_t month)
{
    static char s_Name[256];
    std::snprintf(s_Name, sizeof(s_Name), "%s", TextMgr.GetText(kMonthKeys[month % MONTHS_IN_YEAR]));
    return s_Name;
}

void EEnv::DeleteObjectsAwayFromHome()
{
    const strObject* home = nullptr;
    for (int slot = 0; slot < FIRST_SPRITE && !home; ++slot) {
        const strObject& o = Engine.m_hObjects[slot];
        if (o.bActive && o.szName[0] && StrCmpNoCase(o.szName, "home") == 0)
            home = &o;
    }
    for (int slot = 0; slot < END_MESHES; ++slot) {
        strObject& o = Engine.m_hObjects[slot];
        if (!o.bActive || !o.bBale || o.bWorldFile)
            continue;
        if (home) {
            const float dx = o.vPosition.x - home->vPosition.x;
            const float dy = o.vPosition.y - home->vPosition.y;
            const float dz = o.vPosition.z - home->vPosition.z;
            if (dx * dx + dy * dy + dz * dz < HOME_RADIUS * HOME_RADIUS)
                continue;
        }
        o.bDeleteMe = 1;
    }
}
