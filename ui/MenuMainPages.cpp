// The front-end pages and the start of a new game (the multiplayer entry is
// ui/MenuMultiplayerPages.cpp). Positions are reference
// units of the 1024 x 768 screen (x times ScaleX, y times ScaleY).
#include "ui/MenuMainPages.h"

#include "audio/SoundMgr.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "multiplayer/Multi.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "ui/TaskNews.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"
#include "world/SaveMgr.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr float CENTRE_X = 512.0f;
constexpr float MAIN_X = 80.0f;
constexpr float MAIN_TOP = 280.0f;
constexpr float MAIN_ROW = 48.0f;
// On the quit page this puts Yes at 512 - 160 = 352 and No at 512 + 160 = 672; with the save
// page's offset they stand at 372 and 652.
constexpr float QUIT_OFFSET = 160.0f;     // the Yes and No buttons either side of the centre
constexpr float SAVE_OFFSET = 140.0f;
constexpr float HOST_BOX_FRUIT_Y = 484.0f;   // page 115's check box below the fruit world's button
constexpr float HOST_BOX_Y = 436.0f;
constexpr float WORLD_HOST_BOX_Y = 431.2f;   // page 140's
constexpr int32_t TEXT_CHARS = MENU_ITEM_TEXT_CHARS;

// The values match the order in which BuildMainMenuPage adds its buttons, and they also serve as
// row numbers. Moving, adding or removing an entry therefore has to be done in the enum, the
// builder and ActOnMainMenuPage together.
enum MainMenuItem : int32_t {
    MAIN_RESUME_OR_CAREER,
    MAIN_SAVE_OR_FREE,
    MAIN_MULTIPLAYER,
    MAIN_GAME_OPTIONS,
    MAIN_VIDEO,
    MAIN_AUDIO,
    MAIN_KEYS,
    MAIN_QUIT,
};
// Counting starts at 0 and labels count too: the question label added first is 0, which leaves 1
// and 2 for the two buttons.
enum ConfirmItem : int32_t { CONFIRM_YES = 1, CONFIRM_NO = 2 };
// Shared by the career and free-game start pages. Both add a button (0) and two labels (1 and 2)
// first, so 3 is the career page's only start button but the Alps button on the free page. Values
// 4 to 6 occur on the free page alone.
enum GameStartItem : int32_t { START_CONTINUE = 0, START_NEW = 3, START_LAND = 4, START_FRUIT = 5, START_HOST = 6 };
enum WorldChoiceItem : int32_t { CHOICE_ALPS = 1, CHOICE_LAND = 2, CHOICE_FRUIT = 3, CHOICE_HOST = 4 };
// These numbers select the file in WorldFile. The server list page also passes a number parsed
// from a server's map text to StartNewGame, so a change here alters which world such a join opens.
enum World : int32_t { WORLD_ALPS = 0, WORLD_LAND = 1, WORLD_FRUIT = 2 };

// With UIScaleX at 1.25, X(512) gives 640. Label and Button apply the scale themselves, so callers
// hand them plain reference units; a value already passed through X or Y would be scaled twice.
float X(float units) { return units * g_Settings.UIScaleX; }
float Y(float units) { return units * g_Settings.UIScaleY; }

void Label(EMenu& menu, const char* text, float x, float y, bool centred)
{
    menu.AddItem(MENU_LABEL, text, X(x), Y(y), 1.0f, centred, -1, false, false, 1.0f, 0, 0);
}

void Button(EMenu& menu, const char* text, float x, float y, bool centred, int32_t box, float fraction,
            bool disabled = false)
{
    menu.AddItem(MENU_BUTTON, text, X(x), Y(y), 1.0f, centred, box, disabled, false, fraction, 0, 0);
}

// The text of a key without a final full stop.
void TextWithoutFullStop(const char* key, char* text, size_t size)
{
    std::snprintf(text, size, "%s", TextMgr.GetText(key));
    const size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '.')
        text[length - 1] = 0;
}

// The host check box at (512, y) and its text beside it.
void HostCheckBox(EMenu& menu, float y)
{
    // The box position is stored in scaled screen units, while Button below takes the same point
    // in reference units. The leading spaces in the text keep the words clear of the box.
    menu.m_fHostBoxX = X(CENTRE_X);
    menu.m_fHostBoxY = Y(y);
    char text[TEXT_CHARS];
    std::snprintf(text, sizeof(text), "       %s", TextMgr.GetText(">MI02"));
    Button(menu, text, CENTRE_X, y, false, -1, 1.6f);
}

// The check box's page is built again at once, shown without its fade-in.
void ToggleHost(EMenu& menu)
{
    menu.m_bHostGame = menu.m_bHostGame ? 0 : 1;
    ShowPageNow(menu, menu.m_iPage);
}

// Does nothing unless the host box is ticked. When it is, a current profile must exist, because
// its name is handed to the server.
void StartServerIfHosting(const EMenu& menu)
{
    if (menu.m_bHostGame)
        Multi.StartServer(ProfileMgr.m_pCurrentProfile->szName);
}

const char* WorldFile(int32_t world)
{
    switch (world) {
    case WORLD_ALPS: return "worlds\\alps.w";
    case WORLD_LAND: return "worlds\\land.w";
    case WORLD_FRUIT: return "worlds\\fruit.w";
    // A number outside the three worlds falls back to the configured world: 2 gives the fruit
    // world, 7 gives runworld.
    default: return g_Settings.runworld;
    }
}

} // namespace

void BuildMainMenuPage(EMenu& menu)
{
    const bool world = Engine.m_bWorldLoaded != 0;
    // A guest is a player in a multiplayer game hosted by someone else; the save button is
    // disabled for that player.
    const bool guest = Multi.m_bMultiOn && !Multi.m_bHost;
    char save[TEXT_CHARS];
    TextWithoutFullStop(">NT42", save, sizeof(save));
    // Rows are 48 units apart from 280, so the quit button, id 7, lands at 280 + 48 * 7 = 616.
    auto row = [](int32_t id) { return MAIN_TOP + MAIN_ROW * static_cast<float>(id); };
    Button(menu, TextMgr.GetText(world ? ">MMResume" : ">MMCareer"), MAIN_X, row(MAIN_RESUME_OR_CAREER), false, 0,
           1.0f);
    Button(menu, world ? save : TextMgr.GetText(">MMFree"), MAIN_X, row(MAIN_SAVE_OR_FREE), false, world ? 0 : 1, 1.0f,
           world && guest);
    // Disabled while a world is loaded. The handler has no world test for this entry and relies on
    // the flag set here.
    Button(menu, TextMgr.GetText(">MI05"), MAIN_X, row(MAIN_MULTIPLAYER), false, 2, 1.0f, world);
    Button(menu, TextMgr.GetText(">MOGOptions"), MAIN_X, row(MAIN_GAME_OPTIONS), false, 2, 1.0f);
    Button(menu, TextMgr.GetText(">MOVideo"), MAIN_X, row(MAIN_VIDEO), false, 2, 1.0f);
    Button(menu, TextMgr.GetText(">MOAudio"), MAIN_X, row(MAIN_AUDIO), false, 2, 1.0f);
    Button(menu, TextMgr.GetText(">MOKeys"), MAIN_X, row(MAIN_KEYS), false, 2, 1.0f);
    Button(menu, TextMgr.GetText(">MMQuit"), MAIN_X, row(MAIN_QUIT), false, 4, 1.0f);
}

void ActOnMainMenuPage(EMenu& menu, const EMenuItem& item)
{
    const bool world = Engine.m_bWorldLoaded != 0;
    switch (item.m_iId) {
    case MAIN_RESUME_OR_CAREER:
        if (world) {
            menu.Off();
            return;
        }
        // Set before leaving the page, because the start page's handler reads it later to choose
        // the world for its item 3.
        g_GameState.FreePlayFlag = 0;
        // A negative result is treated as no save to continue: the career then starts in the land
        // world at once, without its start page.
        if (SaveMgr.PeekSave() < 0)
            menu.StartNewGame(WORLD_LAND);
        else
            RequestPage(menu, PAGE_CAREER_START);
        return;
    case MAIN_SAVE_OR_FREE:
        if (world) {
            RequestPage(menu, PAGE_SAVE_CONFIRM);
            return;
        }
        g_GameState.FreePlayFlag = 1;
        // Without a save there is nothing to continue, so the player goes straight to the world
        // choice; otherwise the free start page offers continuing as well.
        RequestPage(menu, SaveMgr.PeekSave() < 0 ? PAGE_WORLD_CHOICE : PAGE_FREE_START);
        return;
    case MAIN_MULTIPLAYER: RequestPage(menu, PAGE_MULTIPLAYER); return;
    case MAIN_GAME_OPTIONS: RequestPage(menu, PAGE_GAME_OPTIONS); return;
    case MAIN_VIDEO: RequestPage(menu, PAGE_VIDEO); return;
    case MAIN_AUDIO: RequestPage(menu, PAGE_AUDIO); return;
    case MAIN_KEYS: RequestPage(menu, PAGE_KEYS); return;
    case MAIN_QUIT: RequestPage(menu, PAGE_QUIT_CONFIRM); return;
    default: return;
    }
}

void BuildConfirmPage(EMenu& menu)
{
    const bool quit = menu.m_iPage == PAGE_QUIT_CONFIRM;
    const float offset = quit ? QUIT_OFFSET : SAVE_OFFSET;
    Label(menu, TextMgr.GetText(">MMQuitSure"), CENTRE_X, 260.0f, true);
    Button(menu, TextMgr.GetText(">MYes"), CENTRE_X - offset, 380.0f, true, 1, 1.0f);
    Button(menu, TextMgr.GetText(">MNo"), CENTRE_X + offset, 380.0f, true, 1, 1.0f);
    // Added last although it is drawn between the question and the buttons: placed earlier, it
    // would shift the ids of Yes and No.
    Label(menu, TextMgr.GetText(quit ? ">NT44" : ">NT43"), CENTRE_X, 308.0f, true);
}

void ActOnConfirmPage(EMenu& menu, const EMenuItem& item)
{
    if (item.m_iId == CONFIRM_NO) {
        RequestPage(menu, PAGE_MAIN);
        return;
    }
    if (item.m_iId != CONFIRM_YES)
        return;
    if (menu.m_iPage == PAGE_QUIT_CONFIRM) {
        menu.Off();
        Engine.Quit(nullptr);
        return;
    }
    // The request must come before HintSaveIfPending, which looks at the pending flag to decide
    // whether to show anything. The menu closes even when the request is refused.
    SaveMgr.RequestSave();
    menu.Off();
    HintSaveIfPending();
}

void HintSaveIfPending()
{
    // A refused request (a camera flight, a transition, a failed mission, the
    // letterbox) saves nothing, and the hint would say otherwise.
    if (!SaveMgr.m_bSavePending)
        return;
    char save[TEXT_CHARS];
    TextWithoutFullStop(">NT42", save, sizeof(save));
    char hint[2 * TEXT_CHARS];
    // The format supplies its own full stop, which is why the first text has lost its own:
    // "Saved." and "OK" would give "Saved: OK."
    std::snprintf(hint, sizeof(hint), "%s: %s.", save, TextMgr.GetText(">MOK"));
    HintBox(hint, true);
}

void BuildCareerStartPage(EMenu& menu)
{
    char text[TEXT_CHARS];
    Button(menu, TextMgr.GetText(">M01"), CENTRE_X, 280.0f, true, 0, 2.0f);
    Label(menu, TextMgr.GetText(">M20"), CENTRE_X, 376.0f, true);
    Label(menu, TextMgr.GetText(">M21"), CENTRE_X, 412.0f, true);
    std::snprintf(text, sizeof(text), "%s: %s", TextMgr.GetText(">MMCareer"), TextMgr.GetText(">MMStart"));
    Button(menu, text, CENTRE_X, 460.0f, true, 0, 2.0f);
}

// The second to fourth buttons start a new free game and the first continues the save. The blank
// label takes the fruit button's place when that world is absent, so the host box keeps id 6.
void BuildFreeStartPage(EMenu& menu)
{
    auto start = [&menu](const char* world, float y) {
        char text[TEXT_CHARS];
        std::snprintf(text, sizeof(text), "%s: %s (%s)", TextMgr.GetText(">MMFree"), TextMgr.GetText(">MMStart"),
                      TextMgr.GetText(world));
        Button(menu, text, CENTRE_X, y, true, 0, 2.0f);
    };
    const bool fruit = g_Settings.FruitWorldPresent != 0;
    Button(menu, TextMgr.GetText(">M05"), CENTRE_X, 196.0f, true, 0, 2.0f);
    Label(menu, TextMgr.GetText(">M20"), CENTRE_X, 244.0f, true);
    Label(menu, TextMgr.GetText(">M21"), CENTRE_X, 280.0f, true);
    start(">Malps", 328.0f);
    start(">MEurope", 376.0f);
    if (fruit)
        start(">MFruit", 424.0f);
    else
        Label(menu, " ", CENTRE_X, 424.0f, true);
    // The box sits 60 units below the last world button: 424 + 60 = 484 with the fruit world, 376
    // + 60 = 436 without it.
    HostCheckBox(menu, fruit ? HOST_BOX_FRUIT_Y : HOST_BOX_Y);
}

// Serves both start pages. Each new-game choice deletes the existing save before starting, with no
// further question.
void ActOnGameStartPage(EMenu& menu, const EMenuItem& item)
{
    switch (item.m_iId) {
    case START_CONTINUE:
        menu.Off();
        // The server is started before the load, as StartNewGame does before it names the world.
        StartServerIfHosting(menu);
        SaveMgr.Load();
        // A load that opened no world (a missing, foreign or damaged save)
        // would leave neither menu nor world: the main menu comes back.
        if (!Engine.m_bWorldLoaded)
            menu.On(PAGE_MAIN);
        return;
    case START_NEW:
        SaveMgr.DeleteSave();
        // Item 3 means Alps on the free page and the career's land world on the other, so the flag
        // set by the main menu tells them apart.
        menu.StartNewGame(g_GameState.FreePlayFlag ? WORLD_ALPS : WORLD_LAND);
        return;
    case START_LAND:
        SaveMgr.DeleteSave();
        menu.StartNewGame(WORLD_LAND);
        return;
    case START_FRUIT:
        SaveMgr.DeleteSave();
        menu.StartNewGame(WORLD_FRUIT);
        return;
    case START_HOST: ToggleHost(menu); return;
    default: return;
    }
}

void BuildWorldChoicePage(EMenu& menu)
{
    // The buttons fall at 301.6, 344.8 and 388.0, and the host box one row lower at 431.2. It
    // stays there without the fruit world, whose blank label also keeps the box's id at 4.
    constexpr float TOP = 236.8f;
    constexpr float ROW = 43.2f;
    Label(menu, TextMgr.GetText(g_GameState.FreePlayFlag == 1 ? ">MChFree" : ">MChCarr"), CENTRE_X, TOP, true);
    Button(menu, TextMgr.GetText(">MAlps"), CENTRE_X, TOP + 1.5f * ROW, true, 0, 1.6f);
    Button(menu, TextMgr.GetText(">MEurope"), CENTRE_X, TOP + 2.5f * ROW, true, 0, 1.6f);
    if (g_Settings.FruitWorldPresent)
        Button(menu, TextMgr.GetText(">Mfruit"), CENTRE_X, TOP + 3.5f * ROW, true, 0, 1.6f);
    else
        Label(menu, " ", CENTRE_X, TOP + 3.5f * ROW, true);
    HostCheckBox(menu, WORLD_HOST_BOX_Y);
}

void ActOnWorldChoicePage(EMenu& menu, const EMenuItem& item)
{
    switch (item.m_iId) {
    case CHOICE_ALPS: menu.StartNewGame(WORLD_ALPS); return;
    case CHOICE_LAND: menu.StartNewGame(WORLD_LAND); return;
    case CHOICE_FRUIT: menu.StartNewGame(WORLD_FRUIT); return;
    case CHOICE_HOST: ToggleHost(menu); return;
    default: return;
    }
}

// Common entry for new games from the menu pages and for joining from the server list. It clears
// what belonged to the previous game, closes the menu and then names the world file for the
// engine.
void EMenu::StartNewGame(int32_t world)
{
    // With a world already loaded the call changes nothing, so no running game is reset.
    if (Engine.m_bWorldLoaded)
        return;
    ResetGameStateForNewGame();
    // A save request still pending from before must not carry over into the new game.
    SaveMgr.m_bSavePending = 0;
    StartServerIfHosting(*this);
    Off();
    ReleaseTextures();
    // Clears the whole news table by its size, which works only while s_News is an array of plain
    // data.
    std::memset(TaskNews::s_News, 0, sizeof(TaskNews::s_News));
    SoundMgr.Music_Stop();
    SoundMgr.Music_Delete();
    Engine.SetWorldToStart(WorldFile(world));
    MainGame.m_bMenuWorld = 0;
}
