// The skill rule: how driving and field work grow the player's skills.
#include "player/Player.h"

#include "ui/Menu.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float SKILL_FULL = 100.0f;
constexpr float SKILL_SPEED = 0.1f;        // m/s either way
constexpr float SKILL_SLOWEST = 0.05f;     // the least share of the amount
constexpr float SKILL_NOTICE_TIME = 5.0f;

} // namespace

// Growth tied to driving: none while the menu is open or the speed is under 0.1. GrowSkillAtOrder
// skips both tests.
void CPlayer::GrowSkill(uint32_t skill, float amount)
{
    if (skill >= static_cast<uint32_t>(PLAYER_STATISTICS) || Menu.m_bOn || std::fabs(m_fSpeed) < SKILL_SPEED)
        return;
    GrowSkillAtOrder(skill, amount);
}

void CPlayer::GrowSkillAtOrder(uint32_t skill, float amount)
{
    if (skill >= static_cast<uint32_t>(PLAYER_STATISTICS))
        return;
    float& value = m_fStatistics[skill];
    if (value >= SKILL_FULL) {
        value = SKILL_FULL;
        return;
    }
    const float before = value;
    // The share falls as the skill rises: amount 1 adds 0.6 at 40, but 0.05 from 95 on. An
    // overshoot past 100 is cut at the next call.
    value += std::max(1.0f - std::max(value, 0.0f) * 0.01f, SKILL_SLOWEST) * amount;
    // Only a new whole number shows the notice: 40.6 to 41.2 does, 41.2 to 41.7 doesn't.
    if (std::trunc(before) != std::trunc(value)) {
        Panel.m_bWorkNotice = 1;
        Panel.m_fWorkNoticeTime = SKILL_NOTICE_TIME;
        Panel.m_dwWorkNotice = skill;
    }
}

float DealerDiscountOf(float bonus) { return std::clamp(bonus * 0.01f, 0.0f, 1.0f); }
