// The option pages of the menu: video (page 3), audio (page 4), game options
// (page 5) and the key bindings with the game controller (page 6). The page
// table (ui/MenuPages.cpp) names these functions.
#pragma once

class EMenu;
struct EMenuItem;

void BuildVideoPage(EMenu& menu);
void ActOnVideoPage(EMenu& menu, const EMenuItem& item);
void BuildAudioPage(EMenu& menu);
void ActOnAudioPage(EMenu& menu, const EMenuItem& item);
void BuildGameOptionsPage(EMenu& menu);
void ActOnGameOptionsPage(EMenu& menu, const EMenuItem& item);
void BuildKeysPage(EMenu& menu);
void ActOnKeysPage(EMenu& menu, const EMenuItem& item);
// The frame, the key capture and the binding rows.
void DrawKeysPage(EMenu& menu);
