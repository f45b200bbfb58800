// The menu: every full-screen page of the game (front end, options, station
// pages, the tablet) is one page of this object. A page is a number
// (MenuPageId) and a list of items (EMenuItem) placed on the 1024 x 768
// reference screen; the page table (ui/MenuPages.h) gives each page its
// builder, action and extra drawing. Builders, actions, hit tests and keys
// need no device; drawing goes through ERect and DrawScreenText. Main thread
// only. The HUD panel is ui/Panel.h.
#pragma once

#include "core/base/Orientation.h"
#include "render/frame/Rect.h"
#include "platform/math/VMath.h"
#include "ui/Panel.h"

#include <cstdint>

struct strObject;
struct strGameServerEntry;
namespace plat { struct OnlineServerEntry; }

enum MenuPageId : int32_t {
    PAGE_NONE = -1,   // no page requested
    PAGE_MAIN = 0,
    PAGE_VIDEO = 3,
    PAGE_AUDIO = 4,
    PAGE_GAME_OPTIONS = 5,
    PAGE_KEYS = 6,
    PAGE_SILO = 8,
    PAGE_SILO_UPGRADES = 9,
    PAGE_STORAGE = 10,
    PAGE_SILO_OTHER = 11,
    PAGE_ORCHARD_STORE = 12,
    PAGE_FUEL_STATION = 20,
    PAGE_FUEL_TANK = 30,
    PAGE_WORKSHOP = 35,
    PAGE_BANK = 40,
    PAGE_MACHINE_STORE = 50,
    PAGE_VEHICLE_SALE = 54,
    PAGE_SHOP_SEEDS = 60,
    PAGE_SHOP_ANIMALS = 61,
    PAGE_SHOP_ORCHARD = 62,
    PAGE_SALE_POINT = 65,
    PAGE_FIELD_PURCHASE = 70,
    PAGE_FRUIT_FACTORY = 75,
    PAGE_TRAIN_STATION = 76,
    PAGE_TABLET_OVERVIEW = 80,
    PAGE_TABLET_FIELDS = 81,
    PAGE_TABLET_VEHICLES = 82,
    PAGE_TABLET_CONTRACTS = 83,
    PAGE_TABLET_SERVICES = 84,
    PAGE_TABLET_ANIMALS = 85,
    PAGE_TABLET_BUILDINGS = 86,
    PAGE_TABLET_HELP = 87,
    PAGE_PROFILES = 90,
    PAGE_QUIT_CONFIRM = 100,
    PAGE_CAREER_START = 110,
    PAGE_FREE_START = 115,
    PAGE_SAVE_CONFIRM = 130,
    PAGE_WORLD_CHOICE = 140,
    PAGE_MULTIPLAYER = 160,
    PAGE_SERVERS_INTERNET = 170,
    PAGE_SERVERS_LAN = 180,
};

constexpr int MENU_HELP_TOPICS = 14;
constexpr int HELP_TITLE_CHARS = 64;      // 63 characters and the zero
constexpr int HELP_TOPIC_LINES = 36;
constexpr int HELP_LINE_CHARS = 90;       // 89 characters and the zero
constexpr int HELP_READ_CHARS = 511;      // characters of a line of the help file
constexpr int MENU_TEXT_CHARS = 64;       // a cached text: 63 characters and the zero
constexpr int MENU_GOODS = 11;            // ten goods, then the product text at index 10
constexpr int MENU_ORCHARD_TEXTS = 5;
constexpr int MAX_BUILDING_ENTRIES = 19;    // the tablet's building list: 15, 19 with the fruit world
constexpr int BUILDING_TEXT_CHARS = 128;
constexpr int BUILDING_ICON_CHARS = 64;

// One topic of the tablet's help page, read from "scripts\help.txt".
// A rectangle on the screen, pixels.
struct strScreenRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

struct strHelpTopic {
    char m_szTitle[HELP_TITLE_CHARS];
    char m_szLines[HELP_TOPIC_LINES][HELP_LINE_CHARS];   // zero-filled
    uint32_t m_dwLines;                                  // 0..36
    uint8_t m_bFruitCompany;                             // a topic of the fruit-processing company
};

// One entry of the tablet's building list (page 86): what it is, its state
// and the button that buys its next step.
struct BuildingEntry {
    char m_szTitle[BUILDING_TEXT_CHARS];
    char m_szLine1[BUILDING_TEXT_CHARS];     // description
    char m_szLine2[BUILDING_TEXT_CHARS];     // state (not built, built, level); may be empty
    char m_szPrice[BUILDING_TEXT_CHARS];     // the button's text
    char m_szIconFile[BUILDING_ICON_CHARS];
    TextureSlot m_Icon;
    uint8_t m_bCanBuy;                       // the next step can be bought now
};

constexpr int CAR_LIST_ENTRIES = 194;        // the machine store's and the vehicle sale's lists
constexpr int CAR_LIST_LINE_CHARS = 256;

struct strVehicleDsc;

// One row of the vehicle sale (page 54): an owned vehicle standing at the
// shop, its picture, the tag, name and price it sells for, and its figures.
// Rows from the first without a description are unused.
struct strCarSaleEntry {
    ERect m_Picture;                           // the description's icon, 64 x 64 (when it names one)
    const strVehicleDsc* pDsc = nullptr;
    char m_szLine1[CAR_LIST_LINE_CHARS] = {};
    char m_szLine2[CAR_LIST_LINE_CHARS] = {};
    strObject* hObject = nullptr;
};

// One row of the machine store's list (page 50): the machine's picture (64 x
// 64, made when the description names an icon), the description (null marks
// the end of the used rows) and the row's three lines: tag, name and price;
// the figures; the crops a seeder sows.
struct strCarMenuEntry {
    ERect m_Picture;
    const strVehicleDsc* pDsc = nullptr;
    char m_szLine1[CAR_LIST_LINE_CHARS] = {};
    char m_szLine2[CAR_LIST_LINE_CHARS] = {};
    char m_szLine3[CAR_LIST_LINE_CHARS] = {};
};

// A delivery marker of the machine store, measured at every page build: 1 a
// vehicle stands within 8 of it, 0 free, -1 no object of its name; the place
// a machine is delivered to and the way it faces.
struct strStoreMarker {
    int32_t m_iState = -1;
    vm::Float3 m_vPosition = {0.0f, 0.0f, 0.0f};
    vm::Float3 m_vDirection = {0.0f, 0.0f, 1.0f};
};

constexpr int MENU_ITEM_TEXT_CHARS = 130;   // 129 characters and the zero
constexpr int MENU_SLIDERS = 16;
constexpr int MENU_EDIT_CHARS = 31;         // a text field holds at most 31 characters
constexpr uint32_t MENU_DEFAULT_TEXT_COLOR = 0xFFEDEDEDu;

enum EMenuItemType : int32_t { MENU_LABEL = 0, MENU_BUTTON = 1, MENU_EDIT = 2 };

// One line of a page, made by EMenu::AddItem and freed by EMenu::ClearItems.
struct EMenuItem {
    int32_t m_iId = 0;          // running number on its page, labels counted too
    int32_t m_iType = MENU_LABEL;
    uint8_t m_bCentred = 0;     // the text (and a box) is centred on the anchor x
    uint8_t m_bRightAligned = 0;
    int32_t m_iBox = -1;        // negative: plain item; zero or more: drawn on a box
    uint8_t m_bDisabled = 0;    // dimmed, never hovered or clicked
    char m_szText[MENU_ITEM_TEXT_CHARS] = {};
    float m_fX = 0.0f;          // pixels
    float m_fY = 0.0f;
    float m_fAnchorX = 0.0f;    // x at creation
    float m_fWidth = 0.0f;      // estimated text width, pixels
    float m_fScale = 1.0f;      // text size factor
    float m_fBoxFraction = 1.0f;   // share of the standard box width drawn and hit
    uint32_t m_dwBoxColor = 0;  // ARGB; 0 the standard box pictures
    uint32_t m_dwTextColor = 0; // ARGB; 0 the page style's colour
    EMenuItem* m_pPrev = nullptr;   // the newer neighbour
    EMenuItem* m_pNext = nullptr;   // the older neighbour

    bool IsBoxed() const { return m_iBox >= 0; }
};

// A node of the menu's game-server list: the entry it owns, the older and
// the newer neighbour.
struct strGameServerNode {
    strGameServerEntry* pEntry = nullptr;
    strGameServerNode* pNext = nullptr;   // older
    strGameServerNode* pPrev = nullptr;   // newer
};

// A slider of the page: its box in pixels and the value (0..1) it edits.
struct strMenuSlider {
    float m_fLeft = 0.0f, m_fTop = 0.0f, m_fWidth = 0.0f, m_fHeight = 0.0f;
    float* m_pValue = nullptr;
};

class EMenu {
public:
    EMenu();
    virtual ~EMenu();
    EMenu(const EMenu&) = delete;
    EMenu& operator=(const EMenu&) = delete;

    // Shows the menu at a page; nothing while it is on or while the camera is
    // scripted. The front-end style (page 0) is built by the next MenuUpdate,
    // every other page at once.
    void On(int32_t page);
    // Hides the menu: audio settings applied, "keys.cfg" saved, the mouse,
    // camera and game input as they were, the items freed, "GlobalTimeSpeed"
    // back, the player's menu-key latch set. Nothing when the menu is off.
    void Off();
    // Builds m_iRequestedPage (the main menu without a chosen profile builds
    // the profile page).
    void BuildPage();
    // The shown page's action for the hovered item; nothing without one.
    void DoAction();
    // Draws the page (the frame's render step, while the menu is on).
    void Render();
    // A new game in world 0 (alps), 1 (land), 2 (fruit) or, for any other
    // value, the "runworld" world: the game state reset, the world requested,
    // the menu off. Nothing while a world is loaded.
    void StartNewGame(int32_t world);
    static bool IsTabletPage(int32_t page) { return page >= PAGE_TABLET_OVERVIEW && page <= PAGE_TABLET_HELP; }
    // True on frames where MenuUpdate runs the multiplayer frame (the game
    // update then leaves its own call out).
    bool RunsMultiplayerFrame() const;

    // Items: AddItem puts a new item at the head of the list and returns its
    // id; ClearItems frees them all and empties the slider table.
    int32_t AddItem(int32_t type, const char* text, float x, float y, float scale, bool centred, int32_t box,
                    bool disabled, bool rightAligned, float boxFraction, uint32_t textColor, uint32_t boxColor);
    void ClearItems();
    // Appends a slider; false when the table is full.
    bool AddSlider(float left, float top, float width, float height, float* value);
    // The item with this id on the page; null when none.
    EMenuItem* FindItem(int32_t id) const;

    // Input (ui/MenuInput.cpp).
    // Once a frame: the cursor, the hovered and clicked items, sliders; builds
    // a requested page instead.
    void HandleMouse();
    void DragSlider();
    // A key-down message (virtual-key code) while the menu is on and the
    // console closed.
    void OnKey(uint32_t key);
    // Typing into the focused text field.
    void EditFieldKey(uint32_t key);
    // Tablet pages: the map's scrolling and zoom (the tablet's map state) and
    // closing the tablet on a movement key.
    void ScrollTabletMap();
    void CloseTabletOnMove();
    // The map pages' cursor, after the map picture is drawn: the hover label,
    // the direction pointer on a right click, the remote order from the seed
    // shop (ui/MenuTabletMap.cpp).
    void UpdateTabletMapCursor();
    // Typing a new profile's name (page 90).
    void ProfileNameKey(uint32_t key);
    // The video page's chosen display mode back to the screen's size.
    void ResetChosenDisplayMode();

    // Drawing (ui/MenuDraw.cpp).
    void LoadTextures();
    void ReleaseTextures();
    // Every picture (shut-down, before the device goes).
    void ReleasePictures();
    void DrawItems();
    void DrawSliders();
    // The square picture's 16:9 band over the whole screen (also the loading
    // screen's picture).
    static void DrawBackground(ERect* picture);
    void DrawPageFade();

    // Copies the good, crop and orchard texts into their buffers (each cut to
    // 63 characters), then reads the help topics (engine start, after the
    // language texts).
    void CacheTexts();
    // Reads the help topics from "scripts\help.txt"; a missing file changes
    // nothing.
    void ReadHelp();

    // Help topics (ui/MenuHelp.cpp).
    strHelpTopic m_HelpTopics[MENU_HELP_TOPICS] = {};
    int32_t m_iHelpTopicCount = 0;
    int32_t m_iHelpTopicShown = 0;

    float PriceLevel = 1.0f;           // price factor of the shop pages
    char m_szOK[MENU_TEXT_CHARS] = {};       // ">MOK", copied at every On
    char m_szCancel[MENU_TEXT_CHARS] = {};   // ">MCancel"
    int32_t m_iStoreCategory = 1;

    // Cached texts: the goods' names with ">PT10" at index 10, their crop
    // names with ">PT11" at index 10, and the orchard texts.
    char m_szGoodNames[MENU_GOODS][MENU_TEXT_CHARS] = {};
    char m_szCropNames[MENU_GOODS][MENU_TEXT_CHARS] = {};
    char m_szOrchardTexts[MENU_ORCHARD_TEXTS][MENU_TEXT_CHARS] = {};

    uint8_t m_bPressLatch = 0;         // a held button does not count as pressed
    uint8_t m_bSettingChanged = 0;     // the next build shows its page at once
    float m_fPageFade = 0.0f;          // the fade from black, 1 at On
    float m_fPageTimer = 0.0f;         // age of the page (twice the frame time a frame)
    float m_fSavedTimeSpeed = 1.0f;    // "GlobalTimeSpeed" when the menu opened

    // A field order of the work-contract page, carried out by MenuUpdate.
    int32_t m_iOrderKind = -1;
    uint8_t m_bOrderPending = 0;
    float m_fOrderPrice = 0.0f;
    int32_t m_iOrderArg = 0;

    strMenuSlider m_Sliders[MENU_SLIDERS] = {};
    int32_t m_iSliderCount = 0;

    // Set while a tablet page shows the map (the map's terrain draws in its
    // calm colours then); the tablet pages set it, On and Off clear it.
    uint8_t m_bMapOnPage = 0;

    // The item list, newest first.
    EMenuItem* m_pItems = nullptr;
    EMenuItem* m_pHovered = nullptr;
    EMenuItem* m_pClicked = nullptr;
    int32_t m_iItemCount = 0;          // the id the next item gets
    EMenuItem* m_pEditField = nullptr; // the text field with the keyboard focus
    int32_t m_iEditCaret = 0;
    uint8_t m_bShift = 0;              // cleared by the input routing when Shift goes up
    uint8_t m_bCapsLock = 0;

    uint8_t m_bOn = 0;                 // the menu is shown
    float m_fFrameTime = 0.0f;
    float m_fTextScale = 1.0f;
    uint8_t m_bButtonDown = 0;         // the left button as the menu counts it
    uint8_t m_bButtonWasDown = 0;
    int32_t m_iPage = PAGE_MAIN;       // the page shown
    uint8_t m_bHostGame = 0;           // the host check box and its position
    float m_fHostBoxX = 0.0f;
    float m_fHostBoxY = 0.0f;

    // Text colours (ARGB); the label colour is also the credits'.
    uint32_t m_dwLabelColor = MENU_DEFAULT_TEXT_COLOR;
    uint32_t m_dwHoverColor = MENU_DEFAULT_TEXT_COLOR;
    uint32_t m_dwPressColor = MENU_DEFAULT_TEXT_COLOR;
    uint32_t m_dwButtonColor = MENU_DEFAULT_TEXT_COLOR;
    uint32_t m_dwEditColor = MENU_DEFAULT_TEXT_COLOR;

    float m_fCursorX = 0.0f;           // pixels
    float m_fCursorY = 0.0f;
    strObject* m_pChosenVehicle = nullptr;   // an engine object chosen on the tablet

    uint8_t m_bTexturesLoaded = 0;     // the world start releases every texture and clears it
    int32_t m_iRequestedPage = PAGE_NONE;
    uint8_t m_bClearOnBuild = 0;

    // The cursor's limits on tablet pages (pixels; the tablet frame sets them).
    float m_fTabletLeft = 0.0f, m_fTabletRight = 0.0f, m_fTabletTop = 0.0f, m_fTabletBottom = 0.0f;
    // The tablet's building list (ui/MenuTabletBuildings.cpp), the first
    // entry shown (On sets it to 0; page changes keep it), and the wheel
    // state of the scrolled list pages: the wheel position, cut to an
    // integer, when the page was last built or scrolled, and the direction
    // of the last step.
    BuildingEntry m_BuildingEntries[MAX_BUILDING_ENTRIES] = {};
    uint32_t m_dwBuildingEntries = 0;
    uint32_t m_dwBuildingsTop = 0;
    int32_t m_iListWheel = 0;
    uint8_t m_bListWheelUp = 0;
    uint8_t m_bListWheelDown = 0;
    // Rebuilds the whole building list from the money, the building levels,
    // the current silo's bins and the weather station (On and page 86's
    // builder); loads each entry's icon.
    void FillBuildingsList();
    // Page 86, every frame: a wheel step scrolls the list by one entry.
    void ScrollBuildings();

    // The map pages (81, 82, 83): the map picture's rectangle (pixels, the
    // drawers write it every frame), the world point under the cursor while
    // it is over the picture, the right button's latch (one action a press)
    // and whether the contracts page offers work.
    strScreenRect m_MapRect;
    vm::Float3 m_vMapCursor = {0.0f, 0.0f, 0.0f};
    uint8_t m_bRightLatch = 0;
    uint8_t m_bContractsAvailable = 0;
    float m_fLastWheel = 0.0f;         // the wheel value at the last scroll step
    uint8_t m_bBigStyle = 1;           // the full-screen front-end style

    // The profile page: the name being typed into slot m_iNewProfileSlot (-1
    // while none is typed), the selected and the to-be-deleted rows.
    char m_szNewProfile[32] = {};
    int32_t m_iNewProfileSlot = -1;
    int32_t m_iNewProfileCaret = 0;
    int32_t m_iProfileRow = -1;
    int32_t m_iDeleteRow = -1;

    // The camera orientation when the menu opened (a loaded game returns to it).
    strOrientation m_CameraBackup;

    // The key-binding page: waiting for the key of row m_iKeyRow (-1 none);
    // the latch holds while the click that started the wait, or the bound
    // key's press, is still being read.
    uint8_t m_bKeyWaiting = 0;
    uint8_t m_bKeyLatch = 0;
    int32_t m_iKeyRow = -1;

    // Pictures (LoadTextures).
    ERect m_Dark;                      // "czarne.tga" over the screen and a margin
    ERect m_Buttons[3];                // "menu_button0"-"2": normal, hovered, held
    ERect m_PlainBox;                  // "bialy.tga", tinted by a box colour
    ERect m_CheckBoxes[2];
    ERect m_SliderBar;
    ERect m_SliderFill;
    ERect m_Square;
    ERect m_SquareCheck;
    ERect m_Darken;                    // "bialy.tga" over the screen, opaque black
    ERect m_Cursor;
    ERect m_GroupSelect;
    ERect m_BuyLabel;
    ERect m_Background;
    ERect m_Frames[2];                 // "menu_ramka1", "menu_ramka2"

    // The machine store (ui/MachineStorePage.cpp): its list for the category
    // m_iStoreCategory, the first row shown, and the car, header and trailer
    // delivery markers (named by CStations::m_szOutCar, m_szOutHeder and
    // m_szOutTrailer).
    strCarMenuEntry m_StoreEntries[CAR_LIST_ENTRIES];
    uint32_t m_dwStoreCount = 0;
    uint32_t m_dwStoreFirst = 0;
    strStoreMarker m_CarMarker, m_HeaderMarker, m_TrailerMarker;
    // Rebuilds the store list for m_iStoreCategory (On and the category buttons).
    void CarMenuTworzListe();
    // Releases the pictures and empties the list (every list build and Off).
    void ClearCarMenuList();
    // Appends the description when the store's entry rules allow it.
    void AddCarMenuEntry(const strVehicleDsc* dsc);
    // Each finds its marker, stores its place and returns its state.
    int32_t CheckCarMarker();
    int32_t CheckHeaderMarker();
    int32_t CheckTrailerMarker();
    // Page 50, every frame: a wheel step scrolls the list by one row.
    void ScrollMachineStore();

    // MenuUpdate's steps: the vehicle chosen on the tablet (the player gets
    // in when he can; the choice stays otherwise) and a pending field order.
    void PutPlayerInChosenVehicle();
    void CarryOutOrder();
    // The vehicle sale (ui/VehicleSalePage.cpp): the owned vehicles within
    // twice the current station's radius, in slot order (On and every sale;
    // nothing away from a station, nothing in a career's first year); the
    // list emptied (its pictures released; before every build and by Off);
    // one vehicle appended (refused without a record or description, or
    // when full); the page's wheel scrolling (each frame on page 54).
    strCarSaleEntry m_SaleEntries[CAR_LIST_ENTRIES];
    uint32_t m_dwSaleCount = 0;
    uint32_t m_dwSaleFirst = 0;        // the entry shown in the first row
    void BuildCarSaleList();
    void ClearCarSaleList();
    void AddCarSaleEntry(strObject* object);
    void ScrollVehicleSale();

    // The game-server list of the server-list pages (ui/MenuMultiplayerPages.cpp),
    // newest first: filled by the server browser, emptied by every new
    // request. DeleteGameServers frees every entry; AddGameServer puts a
    // new one at the head (nothing for a null answer), and the first one
    // becomes the first row shown.
    strGameServerNode* m_pServers = nullptr;
    strGameServerNode* m_pServerTop = nullptr;   // the first row shown
    int32_t m_iServerCount = 0;
    void DeleteGameServers();
    void AddGameServer(const plat::OnlineServerEntry* details);

    // The field purchase (page 70): the field row offered and its price.
    int32_t m_dwFieldRow = 0;
    float m_fFieldPrice = 0.0f;

private:
    void FreeGameServers();
    void WrapHelpParagraph(strHelpTopic& topic, const char* text);
    // Every picture with its file name.
    template <typename F> void ForEachPicture(F&& f);
};

// Typing at the caret into a zero-terminated text of at most maxChars
// characters: letters (lower case when asked), digits, blank, "-", "." and
// "\" go in while the text is shorter; Backspace, Delete, Left and Right.
// False for any other key.
bool EditTextKey(char* text, int32_t& caret, int32_t maxChars, uint32_t key, bool lowerCase);

// The dealer bonus (the player's trade skill) grown by a purchase of the
// amount with the factor: a bonus of 100 or more becomes 100; else it grows
// by amount x factor x 0.0001 x max(1 - max(bonus, 0) x 0.01, 0.05), and a
// changed whole number shows the skill's work notice for 5 s.
void GrowDealerBonus(float amount, float factor);

// Asks for the page, its items cleared, to be built at the next input step.
void RequestPage(EMenu& menu, int32_t page);
// Builds the page at once with its items cleared, shown without fading in
// (the page's timer at 1): a tab, or an action that changed what its page
// shows.
void ShowPageNow(EMenu& menu, int32_t page);

// The menu's per-frame update, at the end of the game update (also with no
// world loaded); nothing while the menu is off.
void MenuUpdate();

extern EMenu& Menu;
