// The player-profile page: a list of the eight slots, ">M08" to type a new
// profile's name, a used slot's row to play with it (">M07") or to delete it
// (">M06", then ">MYes" or ">MNo"). Positions are reference units.
#include "ui/MenuProfilesPage.h"

#include "core/app/App.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "platform/window/KeyCodes.h"
#include "ui/Menu.h"
#include "world/ProfileMgr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Lets the player pick, create and delete profiles, with items known by their position in the
// menu's list. BuildProfilesPage adds ten fixed items, and a click on a used row appends further
// buttons whose ids continue from 10. The menu object holds the state between clicks: the chosen
// row, the row whose deletion is in question and the slot a name is being typed for, each -1 when
// there is none. Building the page resets all three, so code that rebuilds sets them afterwards.
// ProfileNameKey completes a new profile on Return.
constexpr int32_t ID_NEW = 1;
constexpr int32_t ID_FIRST_SLOT = 2;   // ids 2..9: slots 0..7
// The first id after the slot rows, 2 + 8 = 10. A change to the number of slots or to the items
// before them moves this id and the three below.
constexpr int32_t ID_PLAY = 10;
constexpr int32_t ID_DELETE = 11;
constexpr int32_t ID_YES = 12;
constexpr int32_t ID_NO = 13;
constexpr int32_t NAME_CHARS = 19;   // a profile name holds at most 19 characters
constexpr float LIST_X = 100.0f;
constexpr float LIST_TOP = 220.0f;
constexpr float ROW_HEIGHT = 40.0f;
constexpr float NAME_BOX_X = 390.0f;   // the typed name's box: x -26 .. +380 vertical units
constexpr float NAME_BOX_BEFORE = 26.0f;
constexpr float NAME_BOX_AFTER = 380.0f;
constexpr float NAME_Y = 620.0f;
constexpr float NAME_TEXT_X = 398.0f;
constexpr float NAME_SIZE = 24.0f;
constexpr uint32_t WHITE = 0xFFFFFFFFu;

// The result is already scaled to the screen, so callers must not scale it again. Slot 3 lies at
// 220 + 3 x 40 = 340 reference units.
float RowY(int32_t slot) { return (LIST_TOP + ROW_HEIGHT * static_cast<float>(slot)) * g_Settings.UIScaleY; }

// A centred button of the selected row's line.
void AddRowButton(EMenu& menu, const char* text, float x, float y, float scale, int32_t box)
{
    // Here x is in reference units and gets scaled, while y comes from RowY in screen units.
    menu.AddItem(MENU_BUTTON, text, x * g_Settings.UIScaleX, y, scale, true, box, false, false, 1.0f, 0, 0);
}

// Builds the page within the click, so that buttons can be appended straight away. The chosen row
// is lost in the build; callers keep the slot in a local and store it again.
void RebuildNow(EMenu& menu)
{
    // Without clearing, the new items would follow the old ones and their ids would no longer
    // match the constants.
    menu.ClearItems();
    BuildProfilesPage(menu);
}

// Leaves a request in the menu instead of building here, so the current items stay in place when
// this returns.
void RequestProfilesPage(EMenu& menu)
{
    menu.m_iRequestedPage = PAGE_PROFILES;
    menu.m_bClearOnBuild = 1;
}

} // namespace

void BuildProfilesPage(EMenu& menu)
{
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    menu.m_bPressLatch = 1;   // the click that opened the page does not act on it
    menu.m_iDeleteRow = -1;
    menu.m_iProfileRow = -1;
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(">M11"), LIST_X * sx, 140.0f * sy, menu.m_fTextScale, false, 0, true,
                 false, 1.0f, 0, 0);
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(">M08"), LIST_X * sx, NAME_Y * sy, 1.0f, false, 1, false, false, 1.0f, 0,
                 0);
    // A free slot gets a blank item too, which keeps id = slot + 2. With slot 0 free and slot 1
    // used, slot 1 still has id 3.
    for (int32_t slot = 0; slot < MAX_PROFILES; ++slot) {
        const strProfile& profile = ProfileMgr.m_Profiles[slot];
        if (profile.bUsed)
            menu.AddItem(MENU_BUTTON, profile.szName, LIST_X * sx, RowY(slot), 1.0f, false, 1, false, false, 1.0f, 0,
                         0);
        else
            menu.AddItem(MENU_BUTTON, " ", LIST_X * sx, RowY(slot), 1.0f, false, -1, false, false, 1.0f, 0, 0);
    }
    // No name is being typed after a build, so a rebuild in the middle of typing discards the
    // text.
    menu.m_iNewProfileSlot = -1;
    menu.m_iNewProfileCaret = 0;
    menu.m_szNewProfile[0] = 0;
}

void ActOnProfilesPage(EMenu& menu, const EMenuItem& item)
{
    const int32_t id = item.m_iId;   // a rebuild frees the item
    if (id == ID_NEW) {
        // Takes the free slot with the lowest index.
        const strProfile* free = std::find_if(std::begin(ProfileMgr.m_Profiles), std::end(ProfileMgr.m_Profiles),
                                              [](const strProfile& p) { return !p.bUsed; });
        if (free == std::end(ProfileMgr.m_Profiles))
            return;   // all used: the page shows ">ProfMax"
        menu.m_szNewProfile[0] = 0;
        // The slot is just remembered here. The profile stays unused until Return is pressed with
        // a name.
        menu.m_iNewProfileSlot = static_cast<int32_t>(free - ProfileMgr.m_Profiles);
        menu.m_iNewProfileCaret = 0;
        // The page is not rebuilt here, so buttons of a chosen row may still be showing. With both
        // rows at -1 their clicks do nothing.
        menu.m_iDeleteRow = menu.m_iProfileRow = -1;
    } else if (id >= ID_FIRST_SLOT && id < ID_FIRST_SLOT + MAX_PROFILES) {
        const int32_t slot = id - ID_FIRST_SLOT;
        if (!ProfileMgr.m_Profiles[slot].bUsed)
            return;
        // Removes the buttons of a row chosen earlier, so the two added next get ids 10 and 11.
        RebuildNow(menu);
        AddRowButton(menu, TextMgr.GetText(">M07"), 540.0f, RowY(slot), 1.0f, 0);
        AddRowButton(menu, TextMgr.GetText(">M06"), 780.0f, RowY(slot), 1.0f, 0);
        menu.m_iProfileRow = slot;
        menu.m_iDeleteRow = -1;
        menu.m_bPressLatch = 1;
    } else if (id == ID_PLAY) {
        if (menu.m_iProfileRow < 0)
            return;
        menu.m_bPressLatch = 1;
        ProfileMgr.Select(menu.m_iProfileRow);
        ProfileMgr.Save(ProfileMgr.m_CurrentIndex);
        menu.m_iRequestedPage = PAGE_MAIN;
        menu.m_bClearOnBuild = 1;
    } else if (id == ID_DELETE) {
        if (menu.m_iProfileRow < 0)
            return;
        // Saved first, because the rebuild sets m_iProfileRow to -1.
        const int32_t slot = menu.m_iProfileRow;
        menu.m_bPressLatch = 1;
        RebuildNow(menu);
        menu.m_iProfileRow = slot;
        const float scale = menu.m_fTextScale;
        const float y = RowY(slot);
        const float below = y + ROW_HEIGHT * g_Settings.UIScaleY;   // the question's line
        // The blank item also holds the place of id 10, so that the three buttons after it get ids
        // 11, 12 and 13.
        AddRowButton(menu, " ", 800.0f, y, scale, -1);   // id 10: plays, as ">M07" did
        AddRowButton(menu, TextMgr.GetText(">M06"), 780.0f, y, scale, 0);
        AddRowButton(menu, TextMgr.GetText(">MYes"), 600.0f, below, scale, 0);
        AddRowButton(menu, TextMgr.GetText(">MNo"), 860.0f, below, scale, 0);
        // Set after the rebuild, which clears it; until then the answers are ignored.
        menu.m_iDeleteRow = slot;
    } else if (id == ID_YES || id == ID_NO) {
        if (menu.m_iDeleteRow < 0)
            return;
        menu.m_bPressLatch = 1;
        // The deletion has to read the row before the next line clears it. Both answers then ask
        // for a fresh page, which removes the question.
        if (id == ID_YES)
            ProfileMgr.Delete(menu.m_iDeleteRow);
        menu.m_iDeleteRow = menu.m_iProfileRow = -1;
        RequestProfilesPage(menu);
    }
}

void DrawProfilesPage(EMenu& menu)
{
    // Leaves before EndDraw, so the drawing state stays as the caller set it.
    if (menu.m_iNewProfileSlot < 0)
        return;
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    ERect& box = menu.m_Buttons[0];
    box.SetColor(WHITE);
    box.SetRect(NAME_BOX_X * sx - NAME_BOX_BEFORE * sy, (NAME_Y - 6.0f) * sy, NAME_BOX_X * sx + NAME_BOX_AFTER * sy,
                (NAME_Y + 34.0f) * sy);
    box.Draw(true);
    // The text is drawn outside the rectangle drawing, which is opened again at the end for the
    // items that follow.
    ERect::EndDraw();
    const size_t length = std::strlen(menu.m_szNewProfile);
    // Limits the caret to 0 .. length, so the split stays inside the name. The negative case is
    // handled before the cast, which would turn -1 into a huge number.
    const size_t caret = std::min(static_cast<size_t>(std::max(menu.m_iNewProfileCaret, 0)), length);
    char shown[sizeof(menu.m_szNewProfile) * 2];   // the name and the caret bar
    // The precision cuts the first part at the caret: "ANNA" with caret 2 becomes "AN|NA".
    std::snprintf(shown, sizeof(shown), "%.*s|%s", static_cast<int>(caret), menu.m_szNewProfile,
                  menu.m_szNewProfile + caret);
    DrawScreenText(shown, menu.m_dwLabelColor, NAME_TEXT_X * sx, NAME_Y * sy, NAME_SIZE, false, false);
    ERect::BeginDraw();
}

void EMenu::ProfileNameKey(uint32_t key)
{
    if (key != plat::VK_RETURN) {
        EditTextKey(m_szNewProfile, m_iNewProfileCaret, NAME_CHARS, key, false);   // names are upper case
        return;
    }
    const int32_t slot = m_iNewProfileSlot;
    // Return on an empty name creates nothing but still ends the typing below.
    if (m_szNewProfile[0] && slot >= 0 && slot < MAX_PROFILES) {
        // Reset comes before the fields are filled, so it cannot undo them, and Save comes last so
        // that it finds the name and the used mark in place.
        ProfileMgr.Reset(slot);
        strProfile& profile = ProfileMgr.m_Profiles[slot];
        profile.bUsed = 1;
        std::snprintf(profile.szName, sizeof(profile.szName), "%s", m_szNewProfile);
        ProfileMgr.Save(slot);
    }
    RequestProfilesPage(*this);
    // Ends the typing at once, without waiting for the requested build to do it.
    m_iNewProfileSlot = -1;
    m_iNewProfileCaret = 0;
    m_iProfileRow = m_iDeleteRow = -1;
}
