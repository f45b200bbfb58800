// The menu's object, its item list, the page life cycle and the per-frame
// update. Input is ui/MenuInput.cpp, drawing ui/MenuDraw.cpp, the help topics
// ui/MenuHelp.cpp, the pages ui/MenuPages.h.
#include "ui/Menu.h"

#include "audio/SoundMgr.h"
#include "core/app/App.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/CommandMgr.h"
#include "core/input/Mouse.h"
#include "core/objects/Object.h"
#include "environment/FX.h"
#include "farm/PlantMgr.h"
#include "farm/RuchAI.h"
#include "multiplayer/Multi.h"
#include "physics/vehicles/Truck.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "ui/MenuPages.h"
#include "ui/TaskNews.h"
#include "world/GameState.h"
#include "world/ProfileMgr.h"
#include "world/SaveMgr.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr float NEWS_AGE_AT_ON = 10.0f;        // the task news stay hidden while the menu is on
constexpr float BIG_WIDTH_FACTOR = 1.2f;       // item width: characters x ScaleX x 9 x this
constexpr float SMALL_WIDTH_FACTOR = 0.8f;
constexpr float CHARACTER_WIDTH = 9.0f;
constexpr int32_t ORDER_TO_ORCHARD = 14;       // field orders the menu carries out itself
constexpr int32_t ORDER_TO_FIELD = 15;
constexpr float DEALER_BONUS_PER_MONEY = 0.0001f;

bool IsServerListPage(int32_t page) { return page == PAGE_SERVERS_INTERNET || page == PAGE_SERVERS_LAN; }

void CopyText(char* to, size_t size, const char* from)
{
    // A null source gives an empty string. Longer text is cut to size - 1 characters and still
    // ends in a zero, and a percent sign in the text is copied as it stands.
    std::snprintf(to, size, "%s", from ? from : "");
}

// The audio settings: the music volume and the master volume of every sound.
void ApplyAudioSettings()
{
    SoundMgr.m_fMusicVolume = g_Settings.MusicVolume;
    SoundMgr.Music_SetVolume();
    SoundMgr.SetMasterVolume(g_Settings.SoundVolume);
}

} // namespace

EMenu::EMenu() = default;

EMenu::~EMenu()
{
    ClearItems();
    FreeGameServers();
}

// The id is the item count before this item, so the first item after ClearItems gets 0 and ids
// follow the order of the AddItem calls. Inserting a call in a builder shifts the id of each later
// item on that page.
int32_t EMenu::AddItem(int32_t type, const char* text, float x, float y, float scale, bool centred, int32_t box,
                       bool disabled, bool rightAligned, float boxFraction, uint32_t textColor, uint32_t boxColor)
{
    auto* item = new EMenuItem;
    item->m_iId = m_iItemCount++;
    item->m_iType = type;
    item->m_bCentred = centred ? 1 : 0;
    item->m_bRightAligned = rightAligned ? 1 : 0;
    item->m_iBox = box;
    item->m_bDisabled = disabled ? 1 : 0;
    CopyText(item->m_szText, sizeof(item->m_szText), text);
    item->m_fX = item->m_fAnchorX = x;
    item->m_fY = y;
    item->m_fScale = scale;
    item->m_fBoxFraction = boxFraction;
    item->m_dwTextColor = textColor;
    item->m_dwBoxColor = boxColor;
    // An estimate over the text's bytes, as the pages were laid out for it.
    const size_t characters = std::strlen(item->m_szText);
    // Ten characters at a UIScaleX of 1 give 10 x 9 x 1.2 = 108 pixels in the big style and 72 in
    // the small one. With empty text, or without screen text, the width stays 0.
    if (characters > 0 && ScreenTextAvailable())
        item->m_fWidth = static_cast<float>(characters) * g_Settings.UIScaleX * CHARACTER_WIDTH *
                         (m_bBigStyle ? BIG_WIDTH_FACTOR : SMALL_WIDTH_FACTOR);
    item->m_pNext = m_pItems;
    if (m_pItems)
        m_pItems->m_pPrev = item;
    m_pItems = item;
    return item->m_iId;
}

void EMenu::ClearItems()
{
    while (m_pItems) {
        // The link is read before the delete, as the item's memory is gone afterwards.
        EMenuItem* next = m_pItems->m_pNext;
        delete m_pItems;
        m_pItems = next;
    }
    m_iItemCount = 0;
    // These three point into the list just freed, so they are cleared with it. DoAction relies on
    // a null m_pHovered to do nothing.
    m_pHovered = nullptr;
    m_pClicked = nullptr;
    m_pEditField = nullptr;
    m_iSliderCount = 0;
}

bool EMenu::AddSlider(float left, float top, float width, float height, float* value)
{
    // The slider keeps the pointer and not the number, so the value must outlive the slider, that
    // is, until ClearItems sets the count back to 0.
    if (m_iSliderCount >= MENU_SLIDERS)
        return false;
    m_Sliders[m_iSliderCount++] = strMenuSlider{left, top, width, height, value};
    return true;
}

EMenuItem* EMenu::FindItem(int32_t id) const
{
    for (EMenuItem* item = m_pItems; item; item = item->m_pNext)
        if (item->m_iId == id)
            return item;
    return nullptr;
}


void EMenu::On(int32_t page)
{
    // A second On while the menu is shown would save the menu's own time speed, mouse state and
    // camera over the game's, and Off would then restore the wrong ones.
    if (m_bOn || Engine.m_bScriptedCamera)
        return;
    m_fLastWheel = 0.0f;
    PriceLevel = 1.0f;
    m_bBigStyle = page == PAGE_MAIN ? 1 : 0;
    m_dwBuildingsTop = 0;
    m_iStoreCategory = 1;
    m_bHostGame = 0;
    TaskNews::s_fTimer = NEWS_AGE_AT_ON;
    m_pChosenVehicle = nullptr;
    m_bOrderPending = 0;
    m_bMapOnPage = 0;
    m_iOrderKind = -1;
    m_bSettingChanged = 0;

    m_BuyLabel.Create("hud_buy_label.tga", 0.0f, 0.0f, 64.0f, 64.0f, 0xFFFFFFFFu);
    FillBuildingsList();
    CarMenuTworzListe();
    BuildCarSaleList();
    Console.Print("CMenu::On()");

    // Saved before MenuUpdate starts forcing the speed to 1 on each frame.
    m_fSavedTimeSpeed = g_Settings.GlobalTimeSpeed;
    WriteMouseBlock(Mouse.m_State, SaveMgr.m_MouseSnapshot);
    if (Engine.m_bWorldLoaded)
        SoundMgr.Music_Pause();
    if (!m_bTexturesLoaded)
        LoadTextures();
    CopyText(m_szOK, sizeof(m_szOK), TextMgr.GetText(">MOK"));
    CopyText(m_szCancel, sizeof(m_szCancel), TextMgr.GetText(">MCancel"));
    // The tablet keeps direct mode so that the keys that close it can be
    // polled; other pages get their typing as key messages.
    if (page != PAGE_TABLET_OVERVIEW && Engine.m_bKeyboardDirectMode)
        CommandMgr.ReleaseKeyboard();
    Mouse.m_Saved = Mouse.m_State;
    m_CameraBackup = g_Camera.Orientation;

    m_bOn = 1;
    g_Settings.GameActive = 0;
    // BuildPage takes its page and its clear flag from these two fields, so both are set before
    // the call below. In the big style the request simply waits here for the next input step.
    m_iRequestedPage = page;
    m_bClearOnBuild = 1;
    if (!m_bBigStyle) {
        BuildPage();
        // BuildPage sets the page timer to 0, so the 1 has to be written after it.
        if (m_bSettingChanged) {
            m_bSettingChanged = 0;
            m_fPageTimer = 1.0f;
        }
    }
    // This comes after the build, so the menu opens without a focused text field even if the
    // builder chose one.
    m_pEditField = nullptr;
    m_bShift = 0;
    m_bCapsLock = 0;
    m_fPageFade = 1.0f;
    Console.Print("exiting EMenu::On()");
}

void EMenu::Off()
{
    if (!m_bOn)
        return;
    PriceLevel = 1.0f;
    m_bMapOnPage = 0;
    Console.Print("CMenu::Off()");
    ReleaseTextures();
    m_BuyLabel.Release();
    ClearCarMenuList();
    ClearCarSaleList();
    ApplyAudioSettings();
    if (IsTabletPage(m_iPage) && Multi.m_bMultiOn && Multi.m_bHost)
        Multi.SendServerInfoToAll();
    // The server browser's open list request is released here once the
    // online layer exists.
    CommandMgr.SaveKeys();
    // With no world loaded the effect system keeps nothing the menu drew.
    if (!Engine.m_bWorldLoaded)
        FX.Release();
    Mouse.m_State = Mouse.m_Saved;
    // The actual keyboard mode is tested instead of the page: a tablet opened directly kept direct
    // mode, while a move to another page has released it in BuildPage.
    if (!Engine.m_bKeyboardDirectMode)
        CommandMgr.CreateKeyboard();
    g_Settings.GameActive = 1;
    m_bOn = 0;
    g_Camera.Orientation = m_CameraBackup;
    // From here on every EMenuItem pointer is invalid. An action that calls Off must not touch its
    // item afterwards.
    ClearItems();
    if (Engine.m_bWorldLoaded && SoundMgr.m_pMusicThread)
        SoundMgr.Music_Resume();
    g_Settings.GlobalTimeSpeed = m_fSavedTimeSpeed;
    Player.m_bMenuKeyLatch = 1;
    Console.Print("exiting EMenu::Off()");
}

void EMenu::BuildPage()
{
    for (;;) {
        m_iPage = m_iRequestedPage;
        // Emptied before the builder runs, so a request made by the builder survives for the next
        // input step.
        m_iRequestedPage = PAGE_NONE;
        if (m_bClearOnBuild)
            ClearItems();
        if (!IsTabletPage(m_iPage) && Engine.m_bKeyboardDirectMode)
            CommandMgr.ReleaseKeyboard();
        m_fPageTimer = 0.0f;
        // The loop goes round at most twice: the second pass has PAGE_PROFILES as its page, so
        // this test fails and the break is reached.
        if (m_iPage == PAGE_MAIN && !ProfileMgr.m_bSelected) {
            Console.Print("Przekierunkowuje main na Profile");
            m_iRequestedPage = PAGE_PROFILES;
            continue;
        }
        break;
    }
    if (const strMenuPage* entry = FindMenuPage(m_iPage); entry && entry->m_pBuild)
        entry->m_pBuild(*this);
}

void EMenu::DoAction()
{
    if (!m_pHovered)
        return;
    // The action gets a reference to a list item. Off, or ShowPageNow through BuildPage, frees
    // that item while the action is still running, so whatever is needed from it must be read
    // first.
    if (const strMenuPage* entry = FindMenuPage(m_iPage); entry && entry->m_pAction)
        entry->m_pAction(*this, *m_pHovered);
}

bool EMenu::RunsMultiplayerFrame() const
{
    if (!m_bOn)
        return false;
    return IsServerListPage(m_iPage) || Engine.m_bWorldLoaded;
}

void EMenu::PutPlayerInChosenVehicle()
{
    // Off leaves m_pChosenVehicle set. That has no effect while the menu is off, because
    // MenuUpdate returns early, and the next On clears it.
    HOBJECT vehicle = m_pChosenVehicle;
    if (!vehicle->hTruck || !vehicle->hTruck->player_can_drive)
        return;   // the choice stays
    Off();
    Player.GetOut(nullptr);
    Player.m_hVehicleToGetInto = vehicle;
    Player.GetIn();
}

void EMenu::CarryOutOrder()
{
    // Money is whole: the price is truncated toward zero before it is paid.
    const int32_t price = static_cast<int32_t>(m_fOrderPrice);
    // Both conversions are paid for here with the whole price, so 1999.9 takes 1999 from the
    // money. Any other kind goes to Zlecam with the price untruncated, and nothing is subtracted
    // in this method.
    if (m_iOrderKind == ORDER_TO_ORCHARD) {
        PlantMgr.ZamienPoleNaSad(static_cast<uint32_t>(m_iOrderArg));
        g_GameState.Money -= price;
    } else if (m_iOrderKind == ORDER_TO_FIELD) {
        PlantMgr.ConvertOrchardToField(static_cast<uint32_t>(m_iOrderArg));
        g_GameState.Money -= price;
    } else {
        CRuchAI::Zlecam(m_iOrderArg, m_iOrderKind, m_fOrderPrice);
    }
    Off();
}

void RequestPage(EMenu& menu, int32_t page)
{
    menu.m_iRequestedPage = page;
    menu.m_bClearOnBuild = 1;
}

void ShowPageNow(EMenu& menu, int32_t page)
{
    RequestPage(menu, page);
    menu.BuildPage();
    // Set after BuildPage, which has just put the timer back to 0.
    menu.m_fPageTimer = 1.0f;
}

void GrowDealerBonus(float amount, float factor)
{
    // An amount of 50000 with a factor of 1 passes on 5.
    Player.GrowSkillAtOrder(SKILL_DEALER, amount * factor * DEALER_BONUS_PER_MONEY);
}

void MenuUpdate()
{
    EMenu& menu = Menu;
    if (!menu.m_bOn)
        return;
    menu.m_fFrameTime = Engine.m_FrameTime;
    g_Settings.GlobalTimeSpeed = 1.0f;
    // The server lists run it with the menu's flag.
    if (menu.RunsMultiplayerFrame()) {
        TraceEngineStep("CMulti::Update");
        Multi.Update(IsServerListPage(menu.m_iPage) ? 1 : 0);
    }
    // The rest of the frame is skipped, since a successful change of vehicle has closed the menu
    // and freed its items.
    if (menu.m_pChosenVehicle && Engine.m_bWorldLoaded) {
        menu.PutPlayerInChosenVehicle();
        return;
    }
    if (menu.m_bOrderPending) {
        menu.CarryOutOrder();
        return;
    }
    if (EMenu::IsTabletPage(menu.m_iPage)) {
        menu.ScrollTabletMap();
        menu.CloseTabletOnMove();
        if (!menu.m_bOn)
            return;
    }
    // At twice the frame time the timer reaches 1 after half a second.
    menu.m_fPageTimer += 2.0f * menu.m_fFrameTime;
    menu.HandleMouse();
    if (menu.m_iPage == PAGE_PROFILES && !Mouse.m_State.buttons[0])
        menu.m_bPressLatch = 0;
    // The action runs on the release, once per click however long the button was held. It follows
    // HandleMouse so that it uses this frame's hovered item.
    if (menu.m_bButtonWasDown && !menu.m_bButtonDown)
        menu.DoAction();
    // The action may have closed the menu or shown another page, so m_bOn and m_iPage are read
    // afresh for each of these steps.
    if (menu.m_bOn && menu.m_iPage == PAGE_MACHINE_STORE)
        menu.ScrollMachineStore();
    if (menu.m_bOn && menu.m_iPage == PAGE_TABLET_BUILDINGS)
        menu.ScrollBuildings();
    if (menu.m_bOn && menu.m_iPage == PAGE_VEHICLE_SALE)
        menu.ScrollVehicleSale();
    if (menu.m_bOn) {
        // Applied on each frame, so a volume changed on the page is heard while the menu is still
        // open. If the action closed the menu, Off has already applied the settings and handled
        // the music.
        ApplyAudioSettings();
        if (g_Settings.MusicEnabled)
            SoundMgr.Music_Resume();
        else
            SoundMgr.Music_Pause();
    }
}
