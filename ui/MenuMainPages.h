// The front-end pages: the main menu (front end and in a world), the quit
// and save confirmations, the career and free-game starts, the world choice
// and the multiplayer entry. The page table (ui/MenuPages.cpp) names them.
#pragma once

class EMenu;
struct EMenuItem;

void BuildMainMenuPage(EMenu& menu);
void ActOnMainMenuPage(EMenu& menu, const EMenuItem& item);
// Pages 100 (quit) and 130 (save).
void BuildConfirmPage(EMenu& menu);
void ActOnConfirmPage(EMenu& menu, const EMenuItem& item);
// After a save request: the hint that the game was saved, only when a save
// is then pending.
void HintSaveIfPending();
void BuildCareerStartPage(EMenu& menu);
void BuildFreeStartPage(EMenu& menu);
// Pages 110 and 115.
void ActOnGameStartPage(EMenu& menu, const EMenuItem& item);
void BuildWorldChoicePage(EMenu& menu);
void ActOnWorldChoicePage(EMenu& menu, const EMenuItem& item);

// The multiplayer entry (ui/MenuMultiplayerPages.cpp).
void BuildMultiplayerPage(EMenu& menu);
void ActOnMultiplayerPage(EMenu& menu, const EMenuItem& item);
// The server lists, pages 170 (internet) and 180 (LAN).
void BuildServerListPage(EMenu& menu);
void ActOnServerListPage(EMenu& menu, const EMenuItem& item);
void DrawServerListPage(EMenu& menu);
