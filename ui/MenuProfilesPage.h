// The player-profile page (page 90): the eight profile slots, a new
// profile's name typed in (EMenu::ProfileNameKey), choosing a profile to play
// with and deleting one. The profiles themselves are CProfileMgr's.
#pragma once

class EMenu;
struct EMenuItem;

void BuildProfilesPage(EMenu& menu);
void ActOnProfilesPage(EMenu& menu, const EMenuItem& item);
// The name being typed, with its caret, on its box.
void DrawProfilesPage(EMenu& menu);
