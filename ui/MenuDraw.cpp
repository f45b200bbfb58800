// The menu's pictures and drawing: background, page frames, boxes, texts,
// sliders, cursor and the fade from black. Everything goes through ERect and
// DrawScreenText.
#include "ui/Menu.h"

#include "core/app/App.h"
#include "core/base/MathUtil.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "ui/AutoMap.h"
#include "ui/MenuPages.h"
#include "world/ProfileMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;
constexpr float PICTURE_SIZE = 64.0f;        // the pictures' first edges; drawing places them
constexpr float DARK_MARGIN = 200.0f;        // units round the screen of the dark overlay
constexpr float CURSOR_PICTURE = 48.0f;      // units
constexpr float BIG_FONT = 18.0f;
constexpr float SMALL_FONT = 12.0f;
constexpr float SMALL_STYLE = 0.8f;
constexpr uint32_t DISABLED_TEXT = 0xB0B0D8u;
constexpr uint32_t PLAIN_LABEL_GREY = 0xFF808080u;
constexpr float DISABLED_SHARE = 0.6f;       // a disabled box: 60 % of its colour, 40 % black
constexpr float HOST_BOX = 20.0f;
constexpr const char* VERSION_TEXT = "ver 2.18, 2015 06 20";
constexpr uint32_t VERSION_COLOR = 0xE0A0A880u;   // ARGB (quoted in the font kit's order as 0xE080A8A0)
constexpr uint32_t VERSION_SHADOW = 0xC0000000u;
constexpr uint32_t WARNING_COLOR = 0xFFFF0000u;
// The band of the square background picture that holds the 16:9 picture.
constexpr float BAND_TOP = 0.21875f;
// The band is 0.5625 of the picture's height, which is 9/16, so the full width of a square picture
// over this band has the shape 16:9. The crop in DrawBackground depends on these proportions.
constexpr float BAND_BOTTOM = 0.78125f;
constexpr float WIDE_ASPECT = 16.0f / 9.0f;

struct strFrame {
    int32_t page;
    float left, top, right, bottom;   // horizontal and vertical units; a negative left: centred, 390 vertical units
};
// A marker that DrawItems compares with ==, which is exact because the rows store this same
// constant. Another negative left would be taken as a real coordinate.
constexpr float CENTRED = -1.0f;
constexpr float FRAME_HALF = 390.0f;
// A page without a row here gets no frame. In the centred rows the right value is ignored, so its
// 0 has no effect.
constexpr strFrame FRAMES[] = {
    {PAGE_VIDEO, 192, 70, 832, 660},        {PAGE_AUDIO, 192, 140, 832, 620},
    {PAGE_GAME_OPTIONS, 192, 140, 832, 640}, {PAGE_QUIT_CONFIRM, CENTRED, 220, 0, 560},
    {PAGE_CAREER_START, CENTRED, 220, 0, 560}, {PAGE_SAVE_CONFIRM, CENTRED, 220, 0, 560},
    {PAGE_WORLD_CHOICE, CENTRED, 220, 0, 560}, {PAGE_MULTIPLAYER, CENTRED, 220, 0, 560},
    {PAGE_FREE_START, CENTRED, 170, 0, 560},
};

// Replaces the colour's own alpha instead of scaling it, so a colour written without one still
// shows: 0xB0B0D8 with 255 gives 0xFFB0B0D8. The alpha must lie in 0..255, since higher bits are
// shifted out.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha << 24); }

uint32_t EvenMix(uint32_t a, uint32_t b) { return LerpColorARGB(a, b, 0.5f); }

bool AllProfilesUsed()
{
    for (const strProfile& profile : ProfileMgr.m_Profiles)
        if (!profile.bUsed)
            return false;
    return true;
}

} // namespace

// One list serves both loading and releasing, so a picture added here is created and freed without
// further changes. The bool tells ReleaseTextures whether to drop the picture; ReleasePictures
// ignores it.
template <typename F> void EMenu::ForEachPicture(F&& f)
{
    f(m_Dark, "czarne.tga", false);
    f(m_Buttons[0], "menu_button0.tga", true);
    f(m_Buttons[1], "menu_button1.tga", true);
    f(m_Buttons[2], "menu_button2.tga", true);
    f(m_PlainBox, "bialy.tga", true);
    f(m_CheckBoxes[0], "checkbox_0.tga", true);
    f(m_CheckBoxes[1], "checkbox_1.tga", true);
    f(m_SliderBar, "menu_slider_bar.tga", true);
    f(m_SliderFill, "menu_slider.tga", true);
    f(m_Square, "menu_square.tga", true);
    f(m_SquareCheck, "menu_square_check.tga", true);
    f(m_Darken, "bialy.tga", true);
    f(m_Cursor, "hud_kursor.tga", true);
    f(m_GroupSelect, "menu_group_select.tga", true);
    // The file name is word 2 of the selected language, so the language must be chosen before
    // LoadTextures runs.
    f(m_Background, TextMgr.LanguageWord(static_cast<int>(TextMgr.SelectedLanguage()), 2), true);
    f(m_Frames[0], "menu_ramka1.tga", true);
    f(m_Frames[1], "menu_ramka2.tga", true);
}

void EMenu::LoadTextures()
{
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    const float width = static_cast<float>(g_Settings.ScreenWidth);
    const float height = static_cast<float>(g_Settings.ScreenHeight);
    // Create gives every picture the same square at the origin, so the rects and tints below have
    // to follow it.
    ForEachPicture([](ERect& r, const char* name, bool) { r.Create(name, 0.0f, 0.0f, PICTURE_SIZE, PICTURE_SIZE, WHITE); });
    // With both scales at 1 on a 1024 by 768 screen this runs from -200, -200 to 1224, 968.
    m_Dark.SetRect(-DARK_MARGIN * sx, -DARK_MARGIN * sy, width + DARK_MARGIN * sx, height + DARK_MARGIN * sy);
    m_Darken.SetRect(0.0f, 0.0f, width, height);
    // Only a starting size: HandleMouse sets the cursor's rect again on each call.
    m_Cursor.SetRect(0.0f, 0.0f, CURSOR_PICTURE * sx, CURSOR_PICTURE * sy);
    m_Square.SetColor(m_dwLabelColor);
    m_SquareCheck.SetColor(m_dwLabelColor);
    m_bTexturesLoaded = 1;
}

void EMenu::ReleaseTextures()
{
    // The dark overlay stays; the others come again with the next On.
    ForEachPicture([](ERect& r, const char*, bool released) {
        if (released)
            r.Release();
    });
    m_bTexturesLoaded = 0;
}

void EMenu::ReleasePictures()
{
    // Unlike ReleaseTextures this also drops the dark overlay, the buy label, the car list and the
    // sale entries' pictures.
    ForEachPicture([](ERect& r, const char*, bool) { r.Release(); });
    m_BuyLabel.Release();
    ClearCarMenuList();
    for (strCarSaleEntry& entry : m_SaleEntries)
        entry.m_Picture.Release();
    m_bTexturesLoaded = 0;
}

// Later layers cover earlier ones: map, background, the page's own drawing, items, cursor, then
// the fade, which darkens even the cursor. Keep this order when adding a layer.
void EMenu::Render()
{
    if (!m_bOn)
        return;
    if (m_bMapOnPage)
        CPAutoMap::Render();
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    const float width = static_cast<float>(g_Settings.ScreenWidth);
    const float height = static_cast<float>(g_Settings.ScreenHeight);
    // Render only prepares m_Darken and does not draw it. The colour is reset on every frame, so a
    // tint given to it elsewhere does not last into the next one.
    m_Darken.SetColor(OPAQUE_BLACK);
    const float left = -DARK_MARGIN * sx, top = -DARK_MARGIN * sy;
    const float right = width + DARK_MARGIN * sx, bottom = height + DARK_MARGIN * sy;
    // Both sides come from the same arithmetic, so an exact comparison will do. LoadTextures
    // leaves the rect at screen size, so the first frame after it takes this branch, as does a
    // change of resolution.
    if (m_Darken.m_Left != left || m_Darken.m_Top != top || m_Darken.m_Right != right || m_Darken.m_Bottom != bottom)
        m_Darken.SetRect(left, top, right, bottom);
    ERect::BeginDraw();
    // Over a loaded world the small style skips the background, which would otherwise cover the
    // whole screen.
    if (!Engine.m_bWorldLoaded || m_bBigStyle)
        DrawBackground(&m_Background);
    // The page's draw function runs inside the open BeginDraw and EndDraw pair. DrawItems opens
    // pairs of its own, so this one has to be closed before it is called.
    if (const strMenuPage* entry = FindMenuPage(m_iPage); entry && entry->m_pDraw)
        entry->m_pDraw(*this);
    ERect::EndDraw();
    DrawItems();
    ERect::BeginDraw();
    m_Cursor.Draw(true);
    ERect::EndDraw();
    DrawPageFade();
}

// Walks the item list twice: first the boxes, inside a draw pair, then the texts on top of them.
// Hover, press and edit states are read from the pointers that HandleMouse and OnKey maintain.
void EMenu::DrawItems()
{
    if (!m_pItems)
        return;
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    const bool big = m_bBigStyle != 0;
    const float c = big ? 1.0f : SMALL_STYLE;
    // The big style fades in with the page timer: 0.25 gives 63, and from 1.0 on it stays 255. The
    // clamp keeps the result within one byte for WithAlpha.
    const uint32_t alpha =
        big ? static_cast<uint32_t>(std::clamp(m_fPageTimer, 0.0f, 1.0f) * 255.0f) : 255u;
    const uint32_t white = WithAlpha(WHITE, alpha);

    ERect::BeginDraw();
    for (const strFrame& f : FRAMES) {
        if (f.page != m_iPage)
            continue;
        const bool centred = f.left == CENTRED;
        // The half width uses the vertical scale, so a centred frame keeps its shape on wide
        // screens. With scales 1.875 and 1.40625 the centre is 960 and the half 548.4, giving
        // about 411.6 to 1508.4.
        const float left = centred ? 512.0f * sx - FRAME_HALF * sy : f.left * sx;
        const float right = centred ? 512.0f * sx + FRAME_HALF * sy : f.right * sx;
        m_Frames[1].SetColor(WHITE);
        m_Frames[1].SetRect(left, f.top * sy, right, f.bottom * sy);
        m_Frames[1].Draw(true);
    }

    for (const EMenuItem* item = m_pItems; item; item = item->m_pNext) {
        if (!item->IsBoxed())
            continue;
        const float top = item->m_fY - 4.0f * sy * c;
        // In vertical units the box is 32 high in the big style and 32 * 0.8 - 3 = 22.6 in the
        // small one.
        const float bottom = top + 32.0f * sy * c - (big ? 0.0f : 3.0f * sy);
        float left, right;
        if (item->m_bCentred) {
            // At fraction 1 the half width is 140 vertical units in the big style and 120 * 0.8 =
            // 96 in the small one.
            const float half = (big ? 140.0f : 120.0f) * sy * c * item->m_fBoxFraction;
            left = item->m_fAnchorX - half;
            right = item->m_fAnchorX + half;
        } else {
            left = item->m_fX - 8.0f * sx;
            // The fraction shrinks the box from the right while the left edge stays put. With
            // scales of 1 in the big style the full width is 8 + 240 = 248, and a fraction of 0.5
            // leaves 124. Hits has its own measures, so a change here does not move the clickable
            // area.
            right = left + (item->m_fX + 240.0f * sy * c - left) * item->m_fBoxFraction;
        }
        ERect* picture = &m_Buttons[0];
        uint32_t colour = white;
        // Hovering takes precedence over the item's own box colour, so a coloured box turns into
        // the normal button picture under the cursor.
        if (item == m_pHovered) {
            picture = &m_Buttons[m_bButtonDown ? 2 : 1];
        } else if (item->m_dwBoxColor) {
            picture = &m_PlainBox;
            colour = item->m_dwBoxColor;
        }
        if (item->m_bDisabled)
            colour = LerpColorARGB(colour, OPAQUE_BLACK, DISABLED_SHARE);
        // Items share these few pictures, so colour and rect must be set anew before each Draw or
        // the previous item's values would remain.
        picture->SetColor(colour);
        picture->SetRect(left, top, right, bottom);
        picture->Draw(true);
    }

    if (m_iPage == PAGE_FREE_START || m_iPage == PAGE_WORLD_CHOICE) {
        ERect& box = m_bHostGame ? m_SquareCheck : m_Square;
        box.SetColor(m_dwLabelColor);
        box.SetRect(m_fHostBoxX, m_fHostBoxY, m_fHostBoxX + HOST_BOX * sx, m_fHostBoxY + HOST_BOX * sy);
        box.Draw(true);
    }
    ERect::EndDraw();
    if (m_iPage == PAGE_PROFILES && AllProfilesUsed())
        DrawScreenText(TextMgr.GetText(">ProfMax"), m_dwHoverColor, 512.0f * sx, 660.0f * sy, BIG_FONT * m_fTextScale,
                       true, false);

    const float baseSize = big ? BIG_FONT : SMALL_FONT;
    const uint32_t highlight = Panel.m_dwTextColor;
    for (const EMenuItem* item = m_pItems; item; item = item->m_pNext) {
        // While a page change is pending, the texts of unboxed items are left out; boxed items
        // keep theirs.
        if (m_iRequestedPage != PAGE_NONE && !item->IsBoxed())
            continue;
        const bool styled = big || item->IsBoxed();
        uint32_t colour;
        // Disabled comes first and overrides even an item's own text colour.
        if (item->m_bDisabled) {
            colour = DISABLED_TEXT;
        } else if (item->m_iType == MENU_LABEL) {
            if (item->m_dwTextColor)
                colour = item->m_dwTextColor;
            else
                colour = styled ? m_dwLabelColor : EvenMix(PLAIN_LABEL_GREY, highlight);
        } else if (item->m_iType == MENU_BUTTON) {
            if (styled) {
                // Clicked is tested before hovered because HandleMouse makes the pressed item the
                // hovered one too; the other way round the press colour would never show.
                colour = item == m_pClicked ? m_dwPressColor
                         : item == m_pHovered ? m_dwHoverColor
                         : item->m_dwTextColor ? item->m_dwTextColor
                                               : m_dwButtonColor;
            } else {
                colour = (item == m_pHovered || m_pClicked) ? EvenMix(WHITE, highlight)
                         : item->m_dwTextColor            ? item->m_dwTextColor
                                                          : highlight;
            }
        } else {
            colour = item == m_pEditField ? m_dwEditColor : item == m_pHovered ? m_dwHoverColor : m_dwButtonColor;
        }
        char text[MENU_ITEM_TEXT_CHARS * 2];   // the text and the caret bar
        const char* shown = item->m_szText;
        if (item == m_pEditField) {
            // The caret as a bar inside the text.
            const size_t length = std::strlen(item->m_szText);
            // The caret can be stale or negative, so it is limited to 0..length before it is used
            // as an offset into the text.
            const size_t caret = std::min(static_cast<size_t>(std::max(m_iEditCaret, 0)), length);
            // The precision prints just the characters before the caret: "SAVE" with caret 2
            // becomes "SA|VE". Only this copy holds the bar; the item's text is unchanged.
            std::snprintf(text, sizeof(text), "%.*s|%s", static_cast<int>(caret), item->m_szText,
                          item->m_szText + caret);
            shown = text;
        }
        // Edit fields ignore the item's scale and keep the base size.
        const float size = item->m_iType == MENU_EDIT ? baseSize : baseSize * item->m_fScale;
        DrawScreenText(shown, WithAlpha(colour, alpha), item->m_fX, item->m_fY, size, item->m_bCentred != 0,
                       item->m_bRightAligned != 0);
    }

    const char* warning = TextMgr.GetText(">WARN1");
    if (warning[0])
        DrawScreenText(warning, WARNING_COLOR, 512.0f * sx, 730.0f * sy, 24.0f, false, false);
    if (!m_bMapOnPage) {
        // The shadow goes first, one unscaled pixel to the right and down, so that the text lands
        // on top of it.
        DrawScreenText(VERSION_TEXT, VERSION_SHADOW, 1016.0f * sx + 1.0f, 750.0f * sy + 1.0f, 10.0f, false, true);
        DrawScreenText(VERSION_TEXT, VERSION_COLOR, 1016.0f * sx, 750.0f * sy, 10.0f, false, true);
    }
    DrawSliders();
}

void EMenu::DrawSliders()
{
    if (m_iSliderCount <= 0)
        return;
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    ERect::BeginDraw();
    for (int32_t i = 0; i < m_iSliderCount; ++i) {
        const strMenuSlider& s = m_Sliders[i];
        // A slider without a bound value is skipped, both here and in DragSlider.
        if (!s.m_pValue)
            continue;
        // Limits only the drawn value; the setting behind the pointer is not corrected.
        const float v = std::clamp(*s.m_pValue, 0.0f, 1.0f);
        m_SliderBar.SetRect(s.m_fLeft - 4.0f * sx, s.m_fTop - 4.0f * sy, s.m_fLeft + s.m_fWidth + 4.0f * sx,
                            s.m_fTop + s.m_fHeight + 4.0f * sy);
        m_SliderBar.Draw(true);
        // The fill's picture is cut where the value ends.
        const float right = s.m_fLeft + v * s.m_fWidth;
        const float bottom = s.m_fTop + s.m_fHeight;
        m_SliderFill.SetRect(s.m_fLeft, s.m_fTop, right, bottom);
        // The right edge and the right texture coordinate both follow v, so the picture is cut and
        // not squeezed. With left 100, width 200 and v 0.25 the fill ends at 150 and shows u
        // 0..0.25. Change the two together.
        m_SliderFill.FillVBCorners(s.m_fLeft, s.m_fTop, right, s.m_fTop, right, bottom, s.m_fLeft, bottom, 0.0f, v,
                                   0.0f, 1.0f);
        m_SliderFill.Draw(true);
    }
    ERect::EndDraw();
}

void EMenu::DrawBackground(ERect* picture)
{
    if (!picture || !picture->m_bCreated)
        return;
    const float width = static_cast<float>(g_Settings.ScreenWidth);
    const float height = static_cast<float>(g_Settings.ScreenHeight);
    // A height of zero, which would divide by zero, counts as 16:9.
    const float aspect = height > 0.0f ? width / height : WIDE_ASPECT;
    // Screens up to 16:9 lose the band's sides (4:3 shows u 0.125..0.875).
    float cut = 0.0f;
    // The cut is the same on both sides and falls from 0.21875 on a square screen to 0 at 16:9. At
    // 5:4 it is about 0.148, leaving 0.703 of the width over a band of 0.5625, which is 1.25
    // again. Wider screens keep 0 and stretch the band.
    if (aspect <= WIDE_ASPECT)
        cut = BAND_TOP - (aspect - 1.0f) * BAND_TOP * 9.0f / 7.0f;
    picture->SetRect(0.0f, 0.0f, width, height);
    picture->FillVBCorners(0.0f, 0.0f, width, 0.0f, width, height, 0.0f, height, cut, 1.0f - cut, BAND_TOP,
                           BAND_BOTTOM);
    picture->Draw(true);
}

void EMenu::DrawPageFade()
{
    // Counts down before the style is checked, so the fade also runs out while the small style is
    // showing.
    m_fPageFade -= m_fFrameTime;
    if (m_fPageFade < 0.0f || !m_bBigStyle)
        return;
    // Black with the remaining fade as alpha: 0.5 gives 127, or 0x7F000000. The fade must not
    // start above 1, because the shift would drop the higher bits.
    m_Dark.SetColor(static_cast<uint32_t>(m_fPageFade * 255.0f) << 24);
    ERect::BeginDraw();
    m_Dark.Draw(true);
    ERect::EndDraw();
}
