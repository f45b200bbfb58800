// The key-binding page: the primary key of sixteen commands and the game
// controller. A key is bound by clicking its row, releasing the button and
// pressing the new key; the keyboard is read in direct mode while the page
// is open, and the capture runs with the page's drawing.
#include "ui/MenuOptionsPages.h"

#include "core/app/App.h"
#include "core/base/MathUtil.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/input/Controllers.h"
#include "core/input/Mouse.h"
#include "render/device/VideoConfig.h"
#include "ui/Menu.h"

#include <iterator>

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t HOVER_MIX = 0xFFFFFF20u;
constexpr uint32_t WAITING_COLOR = 0xFF00FF00u;
constexpr const char* NO_KEY = "-----";

// Items (reference units).
constexpr float BUTTON_Y = 664.0f;
constexpr float OK_X = 312.0f;
constexpr float CANCEL_X = 712.0f;
constexpr float CONTROLLER_Y = 136.0f;
constexpr float CONTROLLER_LABEL_X = 312.0f;
constexpr float CONTROLLER_X = 612.0f;
constexpr float CONTROLLER_FRACTION = 1.3f;
enum EKeysItem : int32_t { KEYS_OK = 0, KEYS_CANCEL = 1, KEYS_CONTROLLER = 3 };

// The frame and the rows (reference units).
constexpr float FRAME_LEFT = 162.0f, FRAME_TOP = 100.0f, FRAME_RIGHT = 862.0f, FRAME_BOTTOM = 640.0f;
constexpr float ROWS_TOP = 200.0f;
constexpr float ROW_STEP = 24.0f;
constexpr float LABEL_X = 512.0f;
constexpr float LABEL_SIZE = 18.0f;
constexpr float KEY_X = 572.0f;
constexpr float KEY_RIGHT = 712.0f;
constexpr float KEY_SIZE = 20.0f;

struct strKeyRow {
    const char* label;
    int32_t command;
};
constexpr strKeyRow KEY_ROWS[] = {
    {">K01", 3},  {">K02", 4},  {">K03", 5},  {">K04", 6},  {">K05", 8},  {">K06", 18},
    {">K07", 80}, {">K08", 33}, {">K09", 20}, {">K10", 21}, {">K11", 22}, {">K12", 23},
    {">K13", 24}, {">K14", 9},  {">K15", 17}, {">K16", 16},
};
constexpr int32_t KEY_ROW_COUNT = static_cast<int32_t>(std::size(KEY_ROWS));

void EndCapture(EMenu& menu)
{
    menu.m_bKeyWaiting = 0;
    menu.m_bKeyLatch = 0;
}

// The lowest key code that is down and has a name becomes the primary key of
// the waiting row (always a row: a click beside the rows ends the wait),
// taken from every command that had it.
void CaptureKey(EMenu& menu)
{
    for (int32_t code = 0; code < MAX_KEY_CODES; ++code) {
        if (!CommandMgr.m_KeyStates[code] || !CommandMgr.m_KeyNames[code][0])
            continue;
        for (auto& binding : CommandMgr.m_Bindings)
            if (binding[0] == code)
                binding[0] = 0;
        CommandMgr.m_Bindings[KEY_ROWS[menu.m_iKeyRow].command][0] = code;
        menu.m_bKeyWaiting = 0;
        menu.m_bKeyLatch = 1;
        return;
    }
}

const char* ControllerName()
{
    const int32_t chosen = g_Settings.SelectedJoystick;
    return g_JoystickList[chosen >= 0 && chosen < g_JoystickCount ? chosen : 0];
}

} // namespace

void BuildKeysPage(EMenu& menu)
{
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(">MOK"), OK_X * sx, BUTTON_Y * sy, 1.0f, true, 0, false, false, 1.0f,
                 0, 0);
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(">MCancel"), CANCEL_X * sx, BUTTON_Y * sy, 1.0f, true, 0, false, false,
                 1.0f, 0, 0);
    menu.AddItem(MENU_LABEL, TextMgr.GetText(">Lt02"), CONTROLLER_LABEL_X * sx, CONTROLLER_Y * sy, 1.0f, true, -1,
                 false, false, 1.0f, 0, 0);
    menu.AddItem(MENU_BUTTON, ControllerName(), CONTROLLER_X * sx, CONTROLLER_Y * sy, 1.0f, true, 0, false, false,
                 CONTROLLER_FRACTION, 0, 0);
    // The key states are read in direct mode.
    if (!Engine.m_bKeyboardDirectMode)
        CommandMgr.CreateKeyboard();
    EndCapture(menu);
}

void ActOnKeysPage(EMenu& menu, const EMenuItem& item)
{
    switch (item.m_iId) {
    case KEYS_OK:
        EndCapture(menu);
        CommandMgr.SaveKeys();
        RequestPage(menu, PAGE_MAIN);
        break;
    case KEYS_CANCEL:
        // Bindings changed already stay; "keys.cfg" follows when the menu closes.
        EndCapture(menu);
        RequestPage(menu, PAGE_MAIN);
        break;
    case KEYS_CONTROLLER: {
        // Entry 0 of the list is no controller; after the last comes entry 0.
        const int32_t next = g_Settings.SelectedJoystick + 1;
        g_Settings.SelectedJoystick = next > 0 && next < g_JoystickCount ? next : 0;
        SelectJoystick(g_Settings.SelectedJoystick - 1);
        EndCapture(menu);
        CommandMgr.SaveKeys();
        SaveVideoConfig();
        RequestPage(menu, PAGE_KEYS);
        break;
    }
    default:
        break;
    }
}

void DrawKeysPage(EMenu& menu)
{
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    ERect& frame = menu.m_Frames[1];
    frame.SetColor(WHITE);
    frame.SetRect(FRAME_LEFT * sx, FRAME_TOP * sy, FRAME_RIGHT * sx, FRAME_BOTTOM * sy);
    frame.Draw(true);

    if (menu.m_bKeyWaiting && !menu.m_bKeyLatch)
        CaptureKey(menu);

    bool startedWaiting = false;
    if (!Mouse.m_State.buttons[0]) {
        menu.m_bKeyLatch = 0;
    } else if (!menu.m_bKeyLatch) {
        menu.m_bKeyWaiting = 1;
        menu.m_bKeyLatch = 1;
        menu.m_iKeyRow = -1;
        startedWaiting = true;
    }

    // The texts go to the font kit outside the pictures' drawing.
    ERect::EndDraw();
    for (int32_t r = 0; r < KEY_ROW_COUNT; ++r) {
        const float y = ROWS_TOP + ROW_STEP * static_cast<float>(r);
        DrawScreenText(TextMgr.GetText(KEY_ROWS[r].label), menu.m_dwHoverColor, LABEL_X * sx, y * sy, LABEL_SIZE,
                       false, true);
        const int32_t code = CommandMgr.m_Bindings[KEY_ROWS[r].command][0];
        const bool named = CommandMgr.m_KeyNames[code][0] != 0;
        uint32_t colour = menu.m_dwButtonColor;
        const bool hit = menu.m_fCursorX > KEY_X * sx && menu.m_fCursorX < KEY_RIGHT * sx &&
                         menu.m_fCursorY > y * sy && menu.m_fCursorY < (y + ROW_STEP) * sy;
        if (hit) {
            if (!menu.m_bKeyWaiting)
                colour = LerpColorARGB(colour, HOVER_MIX, 0.5f);
            if (startedWaiting)
                menu.m_iKeyRow = r;
        }
        if (menu.m_bKeyWaiting && r == menu.m_iKeyRow)
            colour = WAITING_COLOR;
        DrawScreenText(named ? CommandMgr.m_KeyNames[code] : NO_KEY, colour, KEY_X * sx, y * sy, KEY_SIZE, false,
                       false);
    }
    ERect::BeginDraw();

    // A click beside the rows ends the wait.
    if (menu.m_iKeyRow == -1) {
        EndCapture(menu);
        menu.m_iKeyRow = 0;
    }
}
