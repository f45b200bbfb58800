// The menu's input: the cursor, the hovered and clicked items, sliders, keys
// and typing into a text field. No device needed.
#include "ui/Menu.h"

#include "audio/SoundMgr.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/input/Mouse.h"
#include "platform/window/KeyCodes.h"
#include "ui/AutoMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Virtual-key codes without a name of the platform layer.
constexpr uint32_t VK_CAPS_LOCK = 20;
constexpr uint32_t VK_M = 77;
constexpr uint32_t VK_BACKSLASH_ALT = 92;   // types a backslash too

constexpr float CURSOR_MARGIN = 8.0f;       // the cursor stops this far (units) before the right and bottom
// Used for both width and height, so the cursor stays square whatever the horizontal scale.
constexpr float CURSOR_SIZE = 32.0f;        // vertical units
constexpr float PLAIN_HEIGHT = 24.0f;       // a plain item's hit height (vertical units)
constexpr float PLAIN_CENTRED_HALF = 60.0f; // pixels, not scaled
constexpr float BOX_ABOVE = 8.0f;
constexpr float BOX_HEIGHT = 32.0f;
constexpr float BOX_CENTRED_HALF = 100.0f;
constexpr float BOX_LEFT = 16.0f;
constexpr float BOX_WIDTH = 216.0f;
// The tablet map scrolls this many world units a second at zoom 1 while the
// cursor lies within the near band of the left or top edge, or the far band
// of the right or bottom edge (units).
constexpr float TABLET_SCROLL_SPEED = 900.0f;
constexpr float TABLET_SCROLL_NEAR = 16.0f;
constexpr float TABLET_SCROLL_FAR = 24.0f;
constexpr const char* HOVER_SOUND = "sounds\\special\\menu.wav";
constexpr int CMD_TABLET_CLOSE_A = 11;      // the commands that close the tablet
constexpr int CMD_TABLET_CLOSE_B = 17;

// The edges themselves do not count, so a rect of zero width or height is never hit.
bool Inside(float x, float y, float left, float top, float right, float bottom)
{
    return x > left && x < right && y > top && y < bottom;
}

// The cursor strictly inside the item's hit area.
bool Hits(const EMenuItem& item, float x, float y)
{
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    if (!item.IsBoxed()) {
        const float top = item.m_fY;
        const float bottom = top + PLAIN_HEIGHT * sy;
        if (item.m_bCentred)
            return Inside(x, y, item.m_fAnchorX - PLAIN_CENTRED_HALF, top, item.m_fAnchorX + PLAIN_CENTRED_HALF,
                          bottom);
        // Relies on the item's stored width; while that is 0 the item cannot be hovered.
        return Inside(x, y, item.m_fX, top, item.m_fX + item.m_fWidth, bottom);
    }
    // The area reaches from 8 units above the text position to 24 below it.
    const float top = item.m_fY - BOX_ABOVE * sy;
    const float bottom = top + BOX_HEIGHT * sy;
    if (item.m_bCentred) {
        const float half = BOX_CENTRED_HALF * sx * item.m_fBoxFraction;
        return Inside(x, y, item.m_fAnchorX - half, top, item.m_fAnchorX + half, bottom);
    }
    const float left = item.m_fX - BOX_LEFT * sx;
    // With scales of 1 and x at 100 the area runs from 84 to 300, or to 192 at a fraction of 0.5.
    return Inside(x, y, left, top, left + BOX_WIDTH * sx * item.m_fBoxFraction, bottom);
}

} // namespace

// Runs in a fixed order: place the cursor, build a requested page, read the button, find the
// hovered item, then apply the press to fields and sliders. Each step uses the results of those
// before it.
void EMenu::HandleMouse()
{
    // The look values are the cursor: 0..pi across the screen.
    const double pi = std::numbers::pi;
    // The limited angles are written back, so movement past a screen edge does not pile up and
    // have to be undone before the cursor returns. A yaw of pi/2 on a 1024 pixel screen puts it at
    // 512.
    Mouse.m_State.yaw = std::clamp(Mouse.m_State.yaw, 0.0, pi);
    Mouse.m_State.pitch = std::clamp(Mouse.m_State.pitch, 0.0, pi);
    const float width = static_cast<float>(g_Settings.ScreenWidth);
    const float height = static_cast<float>(g_Settings.ScreenHeight);
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    // The inner max keeps the upper limit from falling below 0, since std::clamp requires its
    // limits in order. The tablet limits below are guarded in the same way.
    m_fCursorX = std::clamp(static_cast<float>(Mouse.m_State.yaw / pi) * width, 0.0f,
                            std::max(width - CURSOR_MARGIN * sx, 0.0f));
    m_fCursorY = std::clamp(static_cast<float>(Mouse.m_State.pitch / pi) * height, 0.0f,
                            std::max(height - CURSOR_MARGIN * sy, 0.0f));
    if (IsTabletPage(m_iPage)) {
        m_fCursorX = std::clamp(m_fCursorX, m_fTabletLeft, std::max(m_fTabletRight, m_fTabletLeft));
        m_fCursorY = std::clamp(m_fCursorY, m_fTabletTop, std::max(m_fTabletBottom, m_fTabletTop));
    }
    m_Cursor.SetRect(m_fCursorX, m_fCursorY, m_fCursorX + CURSOR_SIZE * sy, m_fCursorY + CURSOR_SIZE * sy);

    // The frame that builds a page ends here, so hover and clicks are first tested against its
    // items on the next call.
    if (m_iRequestedPage != PAGE_NONE) {
        BuildPage();
        if (m_bSettingChanged) {
            m_bSettingChanged = 0;
            // A timer of 1 gives full alpha in DrawItems, so a page rebuilt after a changed
            // setting appears at once and does not fade in again.
            m_fPageTimer = 1.0f;
        }
        return;
    }

    // Has to be saved before m_bButtonDown is overwritten, or the change between two frames is
    // lost.
    m_bButtonWasDown = m_bButtonDown;
    if (Mouse.m_State.buttons[0]) {
        // While the latch is set a held button counts as up; it must be released once before it
        // can press again.
        m_bButtonDown = m_bPressLatch ? 0 : 1;
    } else {
        m_bPressLatch = 0;
        m_bButtonDown = 0;
    }

    // Every match replaces the one before: of overlapping items the oldest wins.
    EMenuItem* hovered = nullptr;
    for (EMenuItem* item = m_pItems; item; item = item->m_pNext)
        if (item->m_iType != MENU_LABEL && !item->m_bDisabled && Hits(*item, m_fCursorX, m_fCursorY))
            hovered = item;
    // Sounds only when the cursor enters an item. Moving off sets m_pHovered to null, so coming
    // back to the same item sounds again.
    if (hovered && hovered != m_pHovered && g_Settings.sound)
        SoundMgr.PlaySound2DOnce(HOVER_SOUND, 1.0f);
    m_pHovered = hovered;

    if (m_bButtonDown) {
        // Follows the cursor for as long as the button is held, so dragging onto another item
        // makes that one the clicked item.
        m_pClicked = m_pHovered;
        // Pressing on the field already being edited changes nothing, so its caret stays. Another
        // edit field takes over with the caret at its end, and a press anywhere else ends the
        // editing.
        if (m_pHovered != m_pEditField) {
            if (m_pHovered && m_pHovered->m_iType == MENU_EDIT) {
                m_pEditField = m_pHovered;
                m_iEditCaret = static_cast<int32_t>(std::strlen(m_pEditField->m_szText));
            } else {
                m_pEditField = nullptr;
            }
        }
        DragSlider();
    } else {
        m_pClicked = nullptr;
    }
}

void EMenu::DragSlider()
{
    for (int32_t i = 0; i < m_iSliderCount; ++i) {
        const strMenuSlider& s = m_Sliders[i];
        if (!s.m_pValue)
            continue;
        // Both ends are included, so 0 and 1 can be reached. With left 300 and width 200 a cursor
        // at 350 writes 0.25 straight into the bound value. Outside the bar the last value stays.
        // The width must be above 0 because it is the divisor.
        if (m_fCursorX >= s.m_fLeft && m_fCursorX <= s.m_fLeft + s.m_fWidth && m_fCursorY >= s.m_fTop &&
            m_fCursorY <= s.m_fTop + s.m_fHeight)
            *s.m_pValue = std::clamp((m_fCursorX - s.m_fLeft) / s.m_fWidth, 0.0f, 1.0f);
    }
}

void EMenu::OnKey(uint32_t key)
{
    // Escape undoes one level at a time: first the text field, then the new profile's name or the
    // page. It returns early so that the key is not handled again below.
    if (key == plat::VK_ESCAPE) {
        if (m_pEditField) {
            m_pEditField = nullptr;
        } else if (m_iPage == PAGE_PROFILES) {
            if (m_iNewProfileSlot >= 0) {
                m_iRequestedPage = PAGE_PROFILES;   // the typed name is dropped
                m_bClearOnBuild = 1;
            } else {
                Engine.Quit(nullptr);
            }
        } else if (Engine.m_bWorldLoaded && m_iPage != PAGE_QUIT_CONFIRM) {
            Off();
        } else {
            // Leaving the video page this way discards the display mode that was chosen there.
            if (m_iPage == PAGE_VIDEO)
                ResetChosenDisplayMode();
            // Only requests the page; HandleMouse builds it on its next call. The main page leads
            // to the quit question, every other page back to the main page.
            m_iRequestedPage = m_iPage == PAGE_MAIN ? PAGE_QUIT_CONFIRM : PAGE_MAIN;
            m_bClearOnBuild = 1;
        }
        return;
    }
    if (m_pEditField)
        EditFieldKey(key);
    if (key == VK_M && Engine.m_bWorldLoaded && IsTabletPage(m_iPage))
        Off();
    else if (m_iPage == PAGE_PROFILES && m_iNewProfileSlot >= 0)
        ProfileNameKey(key);
    if (key == plat::VK_SHIFT)
        m_bShift = 1;
    else if (key == VK_CAPS_LOCK)
        m_bCapsLock = m_bCapsLock ? 0 : 1;
}

// Returns whether the key belongs to text editing, even if it changed nothing. The buffer must
// hold maxChars characters plus the closing zero.
bool EditTextKey(char* text, int32_t& caret, int32_t maxChars, uint32_t key, bool lowerCase)
{
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    caret = std::clamp(caret, 0, length);

    char typed = 0;
    if (key >= 'A' && key <= 'Z')
        typed = static_cast<char>(lowerCase ? key - 'A' + 'a' : key);
    else if ((key >= '0' && key <= '9') || key == plat::VK_SPACE)
        typed = static_cast<char>(key);
    else if (key == plat::VK_OEM_MINUS || key == plat::VK_INSERT)   // both type "-"
        typed = '-';
    else if (key == plat::VK_OEM_PERIOD)
        typed = '.';
    else if (key == plat::VK_OEM_5 || key == VK_BACKSLASH_ALT)
        typed = '\\';

    if (typed) {
        // A full text swallows the key and still reports it as used.
        if (length >= maxChars)
            return true;
        // The extra byte carries the closing zero along, and memmove is needed because the ranges
        // overlap. Typing B into "ACD" at caret 1 moves "CD" and the zero, giving "ABCD" with the
        // caret at 2.
        std::memmove(text + caret + 1, text + caret, static_cast<size_t>(length - caret) + 1);
        text[caret++] = typed;
    } else if (key == plat::VK_BACK) {
        if (caret > 0) {
            // Pulls the rest over the character before the caret: "ABCD" at caret 2 becomes "ACD"
            // with the caret at 1.
            std::memmove(text + caret - 1, text + caret, static_cast<size_t>(length - caret) + 1);
            --caret;
        }
    } else if (key == plat::VK_DELETE) {
        // One byte fewer than for backspace, since the source starts after the removed character;
        // the zero is still included. The caret stays.
        if (caret < length)
            std::memmove(text + caret, text + caret + 1, static_cast<size_t>(length - caret));
    } else if (key == plat::VK_LEFT) {
        caret = std::max(caret - 1, 0);
    } else if (key == plat::VK_RIGHT) {
        caret = std::min(caret + 1, length);
    } else {
        return false;
    }
    return true;
}

void EMenu::EditFieldKey(uint32_t key)
{
    if (!m_pEditField)
        return;
    // Letters are small when shift and caps lock agree, so shift reverses caps lock. EditTextKey
    // does not use Return and reports false, which lets it end the editing here; the text typed so
    // far stays in the item.
    if (!EditTextKey(m_pEditField->m_szText, m_iEditCaret, MENU_EDIT_CHARS, key, m_bShift == m_bCapsLock) &&
        key == plat::VK_RETURN)
        m_pEditField = nullptr;
}

void EMenu::ScrollTabletMap()
{
    // The wheel steps the zoom level one notch a frame at most.
    const float wheel = static_cast<float>(Mouse.m_State.wheel);
    // Compares with the last reading that was acted on. A jump from 3 to 6 moves one level and
    // stores 6, so the other two notches are dropped.
    if (std::fabs(wheel - m_fLastWheel) >= 1.0f) {
        const int32_t step = wheel > m_fLastWheel ? 1 : -1;
        CPAutoMap::m_iZoomLevel = std::clamp(CPAutoMap::m_iZoomLevel + step, 0, AUTOMAP_ZOOM_LEVELS - 1);
        m_fLastWheel = wheel;
        CPAutoMap::m_bDrawnForTablet = 0;
    }
    // The cursor against the tablet's edges scrolls the map: x to the right,
    // the y offset (the centre's z) towards the top.
    const float sx = g_Settings.UIScaleX, sy = g_Settings.UIScaleY;
    // The step shrinks as the zoom grows: a frame of 0.02 s moves 18 world units at zoom 1 and 9
    // at zoom 2. The zoom must not be 0.
    const float d = Engine.m_FrameTime * TABLET_SCROLL_SPEED / CPAutoMap::m_fZoom;
    vm::Float3& centre = CPAutoMap::m_vCenter;
    // centre refers to the map's own value, so the old position is copied to tell afterwards
    // whether it moved.
    const float x0 = centre.x, z0 = centre.z;
    // The four edges are tested separately, so a cursor in a corner scrolls along both axes.
    if (m_fCursorX <= m_fTabletLeft + TABLET_SCROLL_NEAR * sx)
        centre.x -= d;
    if (m_fCursorY <= m_fTabletTop + TABLET_SCROLL_NEAR * sy)
        centre.z += d;
    if (m_fCursorX >= m_fTabletRight - TABLET_SCROLL_FAR * sx)
        centre.x += d;
    if (m_fCursorY >= m_fTabletBottom - TABLET_SCROLL_FAR * sy)
        centre.z -= d;
    if (centre.x != x0 || centre.z != z0)
        CPAutoMap::m_bDrawnForTablet = 0;
}

void EMenu::CloseTabletOnMove()
{
    // Until the page timer has passed 1 these commands are ignored, so one still held when the
    // page opens does not close it at once.
    if (m_fPageTimer > 1.0f &&
        (CommandMgr.IsCommandHeld(CMD_TABLET_CLOSE_A) || CommandMgr.IsCommandHeld(CMD_TABLET_CLOSE_B)))
        Off();
}

