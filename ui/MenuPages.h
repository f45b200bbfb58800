// The menu's page table: each page's builder, action and extra drawing.
// A page's unit gives its three functions; the table (ui/MenuPages.cpp) names
// them. A page without an entry, or with an entry without functions, is an
// empty page (Escape leaves it).
#pragma once

#include <cstdint>

class EMenu;
struct EMenuItem;

// Appends the page's items (and sliders) to the cleared list.
using MenuPageBuilder = void (*)(EMenu& menu);
// Reacts to the item released on (the hovered item's id).
using MenuPageAction = void (*)(EMenu& menu, const EMenuItem& item);
// Draws before the items (in 2D drawing).
using MenuPageDrawer = void (*)(EMenu& menu);

struct strMenuPage {
    int32_t m_iPage;
    const char* m_szName;
    MenuPageBuilder m_pBuild;
    MenuPageAction m_pAction;
    MenuPageDrawer m_pDraw;
};

// The entry of a page; null for a page number no entry knows.
const strMenuPage* FindMenuPage(int32_t page);

// Tests: this entry stands for the page of its number until called again
// with null.
void SetMenuPageOverride(const strMenuPage* entry);
