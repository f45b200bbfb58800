// The tablet: menu pages 80 to 87, sharing one frame (body, title line with
// the player's money) and one tab bar whose tab k (item id k) shows page
// 80 + k. Every tablet builder adds the tabs first, every tablet drawer draws
// the frame first, every tablet action hands tab clicks to ActOnTabletTab.
// The page table (ui/MenuPages.cpp) names the pages' functions.
#pragma once

#include <cstdint>

#include "platform/math/VMath.h"

class EMenu;
struct EMenuItem;
struct strObject;
struct strScreenRect;

constexpr int32_t TABLET_TABS = 8;

// The eight tab buttons, ids 0 to 7; the tab of the page shown in the
// current-tab colour.
void AddTabletTabs(EMenu& menu);
// Body, header strip, title bar, the page's title in upper case, the money
// and the currency icon.
void DrawTabletFrame(EMenu& menu);
// The cursor's limits on the tablet.
void SetTabletArea(EMenu& menu);
// A text of the tablet's pages, left-aligned in the dark text colour
// (PanelColors[0]); nothing for an empty text.
void DrawTabletText(const char* text, float x, float y, float size);
// The left edge of the tablet's text column (pixels).
float TabletTextX();
// A click on tab item 0-7: shows its page; the tab of the page shown rebuilds
// it when rebuildShown, else does nothing. False for any other item.
bool ActOnTabletTab(EMenu& menu, int32_t id, bool rebuildShown);
// Marks the GPS map to be drawn anew behind the tablet and flags the page as
// one that shows the map.
void ShowMapUnderTablet(EMenu& menu);

// The map pages (81, 82, 83, ui/MenuTabletMap.cpp): where the map picture
// lies on the screen.
strScreenRect TabletMapRect();
// A cursor strictly inside the picture: the world point (y 0) it stands for
// under the map's zoom and centre; false on the picture's edge or outside.
bool TabletMapToWorld(const strScreenRect& rect, float cx, float cy, vm::Float3& world);
// The inverse: where a world point lies on the picture (pixels).
void WorldToTabletMap(const strScreenRect& rect, const vm::Float3& world, float& cx, float& cy);
// What the map pages draw first: the frame, the cursor's area, the map
// picture at m_MapRect and the title.
void DrawTabletMapStart(EMenu& menu);
// The left button went down this frame (the menu's input has run).
bool TabletClickedThisFrame(const EMenu& menu);
// The station of the kind nearest to the point in the ground plane and
// nearer than reach (the earlier on a tie); -1 when none.
int32_t FindStationNear(int32_t kind, const vm::Float3& point, float reach);

// Pages 81 and 82 (ui/MenuTabletFields.cpp): the map with the field, or
// the player's vehicle, under the cursor described on the right. Both build
// only the tab bar; a click on page 82 over a vehicle chooses it.
void BuildTabletMapPage(EMenu& menu);
void ActOnTabletMapPage(EMenu& menu, const EMenuItem& item);
void DrawTabletFields(EMenu& menu);
void DrawTabletVehicles(EMenu& menu);
// The player's vehicle nearest to the point in the ground plane and nearer
// than 40, from the vehicle list in slot order (the earlier on a tie):
// active, not driven by the computer nor (in a multiplayer game) by another
// player, drivable and owned. Null when none.
strObject* ChooseTabletVehicle(const vm::Float3& point);

// Page 80, the overview: task news and the player's eleven skills.
void BuildTabletOverview(EMenu& menu);
void ActOnTabletOverview(EMenu& menu, const EMenuItem& item);
void DrawTabletOverview(EMenu& menu);

// Page 83, work contracts (ui/MenuTabletContracts.cpp): a job chosen in the
// list on the right, ordered on one of the player's fields on the map.
void BuildTabletContracts(EMenu& menu);
void ActOnTabletContracts(EMenu& menu, const EMenuItem& item);
void DrawTabletContracts(EMenu& menu);

// Page 84, services (ui/MenuTabletServices.cpp): repair, towing and a full
// tank for the vehicle the player sits in, sleep and saving; the clock's
// speed and a later day of the month to skip to.
void BuildTabletServices(EMenu& menu);
void ActOnTabletServices(EMenu& menu, const EMenuItem& item);
void DrawTabletServices(EMenu& menu);

// Page 85, animals (ui/MenuTabletAnimals.cpp): the stocks and the herds by
// age on the left, a price line and a sell button per species on the right.
void BuildTabletAnimals(EMenu& menu);
void ActOnTabletAnimals(EMenu& menu, const EMenuItem& item);
void DrawTabletAnimals(EMenu& menu);

// Page 86, buildings (ui/MenuTabletBuildings.cpp): the list of buildings,
// upgrades, the weather station and the silo's bins, eight entries at a
// time, each with its price button.
void BuildTabletBuildings(EMenu& menu);
void ActOnTabletBuildings(EMenu& menu, const EMenuItem& item);
void DrawTabletBuildings(EMenu& menu);

// Page 87, help (ui/MenuTabletHelp.cpp): a button per listed topic on the
// right, the shown topic's lines on the left.
void BuildTabletHelp(EMenu& menu);
void ActOnTabletHelp(EMenu& menu, const EMenuItem& item);
void DrawTabletHelp(EMenu& menu);
