// Warzones: areas around named objects that the player must stay near; seven
// seconds outside every one of them (and its 10 % margin) fail the mission.
#include "world/QuestSystem.h"

#include "core/app/App.h"
#include "core/base/NumberText.h"
#include "core/base/TextCopy.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/ObjectOps.h"
#include "player/Player.h"
#include "world/GameState.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Seconds of unbroken absence; any frame spent within a zone or its margin starts the count from 0
// again.
constexpr float OUTSIDE_LIMIT = 7.0f;
// Factor on the radius: a zone of radius 100 warns from 100 up to 110, and the timer runs from 110
// on.
constexpr float MARGIN = 1.1f;
constexpr size_t WARNING_MIN_CHARS = 3;
constexpr float TIMER_SHOWN_ABOVE = 0.01f;
constexpr float TEXT_X = 512.0f;
constexpr float TEXT_Y = 420.0f;
constexpr float TIMER_Y = 456.0f;
constexpr float TEXT_SIZE = 32.0f;
constexpr float TIMER_SIZE = 24.0f;
constexpr uint32_t TEXT_COLOUR = 0xFFFFFFB0u;
constexpr uint32_t TIMER_COLOUR = 0xFFFF0000u;
constexpr float ENEMIES_X = 980.0f;
constexpr float ENEMIES_Y = 400.0f;

HOBJECT FindNamed(const char* name) { return Engine.FindObjectByName(name, false, false); }

// Straight-line distance in all three axes, so height counts too. The callers test the handle for
// null first.
float PlayerDistance(HOBJECT object)
{
    vm::Float3 p{};
    GetObjectPosition(object, &p);
    const vm::Float3& player = Player.m_vPosition;
    const float dx = p.x - player.x, dy = p.y - player.y, dz = p.z - player.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The key is given without its leading ">", so "G36" is looked up as ">G36". There is one warning
// text for all zones.
void SetWarningKey(const char* key)
{
    CopyCut(g_QuestSystem.szWarning, TextMgr.GetText((std::string(">") + key).c_str()));
}

// A text in the 1024 x 768 reference frame, scaled to the screen.
void DrawReferenceText(const char* text, uint32_t colour, float x, float y, float size)
{
    // With UIScaleX at 1.5, x 512 lands at 768. The size is passed on unscaled.
    DrawScreenText(text, colour, x * g_Settings.UIScaleX, y * g_Settings.UIScaleY, size, true, false);
}

} // namespace

bool QuestSystem::AnyWarzoneActive()
{
    for (const strWarzone& zone : g_QuestSystem.Warzones)
        if (zone.bActive)
            return true;
    return false;
}

// Takes the first inactive slot. The named object must exist already and the distance must be at
// least 1, or nothing changes. Names are not compared, so setting the same object twice uses two
// slots.
void QuestSystem::SetWarzone(const QuestCommand* command)
{
    if (!command)
        return;
    strQuestSystem& q = g_QuestSystem;
    if (!FindNamed(command->name) || command->distance < 1.0f) {
        LogStr2("Error: SetWarzone NIE znalazlo obiektu ", command->name);
        return;
    }
    for (strWarzone& zone : q.Warzones) {
        if (zone.bActive)
            continue;
        zone.bActive = 1;
        CopyCut(zone.szName, command->name);
        zone.fRadius = command->distance;
        // An empty command text falls back to "G36". The text replaces the one set by an earlier
        // zone.
        SetWarningKey(command->text[0] ? command->text : "G36");
        return;
    }
    Console.Print("MAX_WARZONES exceeded!");
}

// Two passes, so that being fully inside one zone wins over being in the margin of another,
// whatever their slot order. It adds q.fFrameTime, which must hold this frame's time before the
// call.
void QuestSystem::UpdateWarzones()
{
    strQuestSystem& q = g_QuestSystem;
    if (g_Settings.Mucha) {
        q.bWarningShown = false;
        q.fOutsideTimer = 0.0f;
        return;
    }
    // Fewer than three characters counts as no text, as after the record was cleared.
    if (std::strlen(q.szWarning) < WARNING_MIN_CHARS)
        SetWarningKey("G36");

    for (strWarzone& zone : q.Warzones) {
        if (!zone.bActive)
            continue;
        const HOBJECT object = FindNamed(zone.szName);
        if (!object) {
            // A zone whose object can no longer be found is dropped, which frees its slot for
            // SetWarzone.
            zone = strWarzone{};
            continue;
        }
        if (PlayerDistance(object) < zone.fRadius) {
            q.bWarningShown = false;
            q.fOutsideTimer = 0.0f;
            return;
        }
    }
    // False only with developer on and UpdateModels off; the margin then counts as outside and the
    // timer runs there.
    const bool marginTested = !(g_Settings.developer && !g_Settings.UpdateModels);
    for (const strWarzone& zone : q.Warzones) {
        if (!zone.bActive || !marginTested)
            continue;
        const HOBJECT object = FindNamed(zone.szName);
        if (object && PlayerDistance(object) < MARGIN * zone.fRadius) {
            q.bWarningShown = true;
            q.fOutsideTimer = 0.0f;
            return;
        }
    }
    q.bWarningShown = false;
    // At 0.02 seconds a frame the limit is passed after about 350 frames.
    q.fOutsideTimer += q.fFrameTime;
    if (q.fOutsideTimer > OUTSIDE_LIMIT) {
        q.fOutsideTimer = 0.0f;
        // With the zones gone AnyWarzoneActive turns false, so DrawWarzones stops showing the
        // countdown.
        for (strWarzone& zone : q.Warzones)
            zone = strWarzone{};
        Console.Print("Warzone odpala GameFailed");
        g_GameState.GameFailed = 1;
        g_GameState.FailText = 0;
    }
}

void QuestSystem::DrawWarzones()
{
    const strQuestSystem& q = g_QuestSystem;
    if (!AnyWarzoneActive())
        return;
    if (q.bWarningShown) {
        DrawReferenceText(TextMgr.GetText(">G39"), TEXT_COLOUR, TEXT_X, TEXT_Y, TEXT_SIZE);
        return;
    }
    if (q.fOutsideTimer <= TIMER_SHOWN_ABOVE)
        return;
    DrawReferenceText(q.szWarning, TEXT_COLOUR, TEXT_X, TEXT_Y, TEXT_SIZE);
    const float left = OUTSIDE_LIMIT - q.fOutsideTimer;
    // Both parts are cut, not rounded: a timer of 4.75 leaves 2.25, giving 2 seconds and 25
    // hundredths. The zero branch keeps a negative float from being converted to unsigned.
    const unsigned seconds = left > 0.0f ? static_cast<unsigned>(left) : 0u;
    const unsigned hundredths = left > 0.0f ? static_cast<unsigned>((left - static_cast<float>(seconds)) * 100.0f) : 0u;
    // Copied before the second TwoDigitText call, so the result does not depend on where that
    // function keeps its text.
    const std::string whole = TwoDigitText(seconds);
    char timer[16];
    std::snprintf(timer, sizeof(timer), "%s:%s", whole.c_str(), TwoDigitText(hundredths));
    DrawReferenceText(timer, TIMER_COLOUR, TEXT_X, TIMER_Y, TIMER_SIZE);
}

void QuestSystem::DrawOverlay()
{
    const strQuestSystem& q = g_QuestSystem;
    // The count is drawn only while an enemies_dead command with its display flag is the current
    // one.
    if (!q.pCurrent || q.pCurrent->command != QC_ENEMIES_DEAD || !q.pCurrent->display)
        return;
    char text[QUEST_TEXT + 16];
    std::snprintf(text, sizeof(text), "%s %i", TextMgr.GetText(">G37"), q.iEnemyCount);
    DrawReferenceText(text, TEXT_COLOUR, ENEMIES_X, ENEMIES_Y, TIMER_SIZE);
}
