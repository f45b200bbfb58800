// Pointing at the menu's items with the mouse, as a player does: the cursor
// moved onto an item (or a point of the screen) by mouse counts, clicked with
// the left button. For play tests that define playtest::Frames.
#pragma once

#include "tests/player/PlayTestSupport.h"

#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "ui/Menu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

namespace playtest {

// A text without its closing full stop, as a button shows it.
inline std::string WithoutFullStop(std::string text)
{
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// The page's clickable item showing the text; null when none.
inline const EMenuItem* ItemCalled(const char* text)
{
    for (const EMenuItem* item = Menu.m_pItems; item; item = item->m_pNext)
        if (item->m_iType != MENU_LABEL && !item->m_bDisabled && std::strcmp(item->m_szText, text) == 0)
            return item;
    return nullptr;
}

// A point inside the item's hit area (pixels).
inline void ItemMiddle(const EMenuItem& item, float* x, float* y)
{
    const float sx = g_Settings.UIScaleX, sy = g_Settings.UIScaleY;
    if (item.IsBoxed()) {
        *x = item.m_bCentred ? item.m_fAnchorX : item.m_fX + (108.0f * item.m_fBoxFraction - 16.0f) * sx;
        *y = item.m_fY + 8.0f * sy;
    } else {
        *x = item.m_bCentred ? item.m_fAnchorX : item.m_fX + 0.5f * item.m_fWidth;
        *y = item.m_fY + 12.0f * sy;
    }
}

// The mouse moves the cursor towards the point (pixels) until `there`
// holds, at most eight moves; the counts are weighed by what the last move
// did.
template <class There>
inline void MoveCursorTo(float x, float y, There there)
{
    // Pixels a count moves the cursor, first as the look's 0.01 a count gives it.
    double gain[2] = {0.01 * g_Settings.MSensitivity * g_Settings.ScreenWidth / std::numbers::pi,
                      0.01 * g_Settings.MSensitivity * g_Settings.ScreenHeight / std::numbers::pi};
    for (int i = 0; i < 8 && !there(); ++i) {
        const float fromX = Menu.m_fCursorX, fromY = Menu.m_fCursorY;
        const int dx = static_cast<int>(std::lround((x - fromX) / gain[0]));
        const int dy = static_cast<int>(std::lround((y - fromY) / gain[1]));
        if (dx || dy) {
            const double yawBefore = Mouse.m_State.yaw, pitchBefore = Mouse.m_State.pitch;
            sdltest::PushMouseMotion(dx, dy);
            EXPECT_TRUE(frametest::HandleMessagesUntil(
                [&] { return Mouse.m_State.yaw != yawBefore || Mouse.m_State.pitch != pitchBefore; }));
            Frames(1);
        }
        Frames(1);
        if (dx && Menu.m_fCursorX != fromX)
            gain[0] = (Menu.m_fCursorX - fromX) / dx;
        if (dy && Menu.m_fCursorY != fromY)
            gain[1] = (Menu.m_fCursorY - fromY) / dy;
    }
}

// The cursor moved onto the item until the menu hovers it.
inline void PointAt(const EMenuItem* item)
{
    ASSERT_NE(item, nullptr);
    float x = 0.0f, y = 0.0f;
    ItemMiddle(*item, &x, &y);
    MoveCursorTo(x, y, [&] { return Menu.m_pHovered == item; });
    ASSERT_EQ(Menu.m_pHovered, item) << item->m_szText << " at " << x << ", " << y << "; the cursor at "
                                     << Menu.m_fCursorX << ", " << Menu.m_fCursorY;
}

// The cursor moved to within two pixels of the point.
inline void PointAtPixel(float x, float y)
{
    const auto there = [&] { return std::abs(Menu.m_fCursorX - x) <= 2.0f && std::abs(Menu.m_fCursorY - y) <= 2.0f; };
    MoveCursorTo(x, y, there);
    ASSERT_TRUE(there()) << "wanted " << x << ", " << y << "; the cursor at " << Menu.m_fCursorX << ", "
                         << Menu.m_fCursorY;
}

// The page's n-th clickable, enabled item (top first) whose text begins with
// the key's text; null when none.
inline const EMenuItem* ItemStartingWith(const char* key, int nth = 0)
{
    const std::string prefix = key[0] == '>' ? TextMgr.GetText(key) : key;
    std::vector<const EMenuItem*> found;
    for (const EMenuItem* item = Menu.m_pItems; item; item = item->m_pNext)
        if (item->m_iType != MENU_LABEL && !item->m_bDisabled &&
            std::strncmp(item->m_szText, prefix.c_str(), prefix.size()) == 0)
            found.push_back(item);
    std::stable_sort(found.begin(), found.end(),
                     [](const EMenuItem* a, const EMenuItem* b) { return a->m_fY < b->m_fY; });
    return nth < static_cast<int>(found.size()) ? found[nth] : nullptr;
}

// The page's clickable, enabled item of the id; null when none.
inline const EMenuItem* ItemWithId(int32_t id)
{
    for (const EMenuItem* item = Menu.m_pItems; item; item = item->m_pNext)
        if (item->m_iType != MENU_LABEL && !item->m_bDisabled && item->m_iId == id)
            return item;
    return nullptr;
}

// The cursor put on the item and the left button clicked there; `after`
// frames run from the release (the page acts in the first).
inline void ClickItem(const EMenuItem* item, int after = 2)
{
    ASSERT_NO_FATAL_FAILURE(PointAt(item));
    SetLeftMouseButton(true);
    Frames(2);
    SetLeftMouseButton(false);
    Frames(after);
}

// The item showing the key's text (a button leaves out a closing full stop)
// clicked.
inline void Click(const char* key, int after = 2)
{
    SCOPED_TRACE(key);
    std::string text = key[0] == '>' ? TextMgr.GetText(key) : key;
    if (!ItemCalled(text.c_str()))
        text = WithoutFullStop(text);
    ASSERT_NO_FATAL_FAILURE(ClickItem(ItemCalled(text.c_str()), after));
}

// The page's requested build has run: frames until the page shows.
inline void ExpectPage(int32_t page)
{
    EXPECT_GE(FramesUntil(10, [&] { return Menu.m_bOn && Menu.m_iPage == page && Menu.m_pItems; }), 0)
        << "page " << page << " wanted, " << int(Menu.m_bOn) << " page " << Menu.m_iPage;
}

} // namespace playtest
