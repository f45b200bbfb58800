// The menu's drawing through the recorder: boxes and their pictures, text
// colours and sizes, page frames, the version text and the page fade.
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "tests/ui/HudRecorder.h"
#include "ui/Menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

constexpr float SX = CHudRecorder::SX;   // 1280 x 720
constexpr float SY = CHudRecorder::SY;
constexpr uint32_t LABEL = 0xFF111111u, HOVER = 0xFF22CC22u, PRESS = 0xFFCC2222u, BUTTON = 0xFF2222CCu,
                   EDIT = 0xFF33AAAAu;

class MenuDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (ERect* r : Pictures())
            r->m_bCreated = 1;
        std::snprintf(Menu.m_Buttons[0].m_TextureName, RECT_TEXTURE_NAME_CHARS, "menu_button0.tga");
        std::snprintf(Menu.m_Buttons[1].m_TextureName, RECT_TEXTURE_NAME_CHARS, "menu_button1.tga");
        std::snprintf(Menu.m_Buttons[2].m_TextureName, RECT_TEXTURE_NAME_CHARS, "menu_button2.tga");
        std::snprintf(Menu.m_PlainBox.m_TextureName, RECT_TEXTURE_NAME_CHARS, "bialy.tga");
        std::snprintf(Menu.m_Frames[1].m_TextureName, RECT_TEXTURE_NAME_CHARS, "menu_ramka2.tga");
        std::snprintf(Menu.m_Dark.m_TextureName, RECT_TEXTURE_NAME_CHARS, "czarne.tga");
        std::snprintf(Menu.m_Background.m_TextureName, RECT_TEXTURE_NAME_CHARS, "lang_en.dds");
        std::snprintf(Menu.m_Cursor.m_TextureName, RECT_TEXTURE_NAME_CHARS, "hud_kursor.tga");
        Menu.ClearItems();
        Menu.m_bBigStyle = 0;
        Menu.m_iPage = PAGE_ORCHARD_STORE;
        Menu.m_iRequestedPage = PAGE_NONE;
        Menu.m_bButtonDown = 0;
        Menu.m_bMapOnPage = 0;
        Menu.m_dwLabelColor = LABEL;
        Menu.m_dwHoverColor = HOVER;
        Menu.m_dwPressColor = PRESS;
        Menu.m_dwButtonColor = BUTTON;
        Menu.m_dwEditColor = EDIT;
        m_Recorder.Clear();
    }
    void TearDown() override
    {
        for (ERect* r : Pictures())
            r->m_bCreated = 0;
        Menu.ClearItems();
        for (uint32_t* c : {&Menu.m_dwLabelColor, &Menu.m_dwHoverColor, &Menu.m_dwPressColor, &Menu.m_dwButtonColor,
                            &Menu.m_dwEditColor})
            *c = MENU_DEFAULT_TEXT_COLOR;
        Menu.m_bBigStyle = 1;
    }
    static std::vector<ERect*> Pictures()
    {
        return {&Menu.m_Buttons[0], &Menu.m_Buttons[1], &Menu.m_Buttons[2], &Menu.m_PlainBox, &Menu.m_Frames[1],
                &Menu.m_Dark,       &Menu.m_Background, &Menu.m_Cursor};
    }
    std::vector<strHudCall> Of(EHudCall kind)
    {
        std::vector<strHudCall> out;
        for (const strHudCall& c : m_Recorder.Calls())
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }
    CHudRecorder m_Recorder;
};

void ExpectCall(const strHudCall& c, const char* name, float l, float t, float r, float b, uint32_t colour)
{
    EXPECT_EQ(c.name, name) << c;
    EXPECT_FLOAT_EQ(c.left, l) << c;
    EXPECT_FLOAT_EQ(c.top, t) << c;
    EXPECT_FLOAT_EQ(c.right, r) << c;
    EXPECT_FLOAT_EQ(c.bottom, b) << c;
    EXPECT_EQ(c.colour, colour) << c;
}

// Small style (c 0.8): a box from y - 3 to y + 21.1875 (3 units less at the
// bottom); left-aligned from x - 10 to x + 180 (240 vertical units x 0.8),
// centred 120 x 0.8 vertical units each side of the anchor, each times the
// box fraction. The hovered box is "menu_button1", "menu_button2" while the
// button is held, a box colour tints the plain box, a disabled box is 60 %
// of its colour.
TEST_F(MenuDrawing, BoxesOfTheSmallStyle)
{
    Menu.AddItem(MENU_BUTTON, "plain", 100.0f, 100.0f, 1.0f, false, 0, false, false, 1.0f, 0, 0);
    Menu.AddItem(MENU_BUTTON, "hovered", 200.0f, 300.0f, 1.0f, false, 0, false, false, 0.5f, 0, 0);
    Menu.AddItem(MENU_BUTTON, "tinted", 640.0f, 400.0f, 1.0f, true, 1, false, false, 1.0f, 0, 0xFF336699u);
    Menu.AddItem(MENU_BUTTON, "disabled", 640.0f, 500.0f, 1.0f, true, 0, true, false, 0.5f, 0, 0);
    Menu.AddItem(MENU_LABEL, "no box", 640.0f, 600.0f, 1.0f, true, -1, false, false, 1.0f, 0, 0);
    Menu.m_pHovered = Menu.FindItem(1);
    Menu.DrawItems();
    const std::vector<strHudCall> boxes = Of(EHudCall::Picture);
    ASSERT_EQ(boxes.size(), 4u);
    const float bottom = 24.0f - 3.0f * SY;   // 32 x 0.9375 x 0.8 less 3 units, from y - 3
    ExpectCall(boxes[0], "menu_button0.tga", 640.0f - 45.0f, 497.0f, 640.0f + 45.0f, 497.0f + bottom, 0xFF999999u);
    ExpectCall(boxes[1], "bialy.tga", 640.0f - 90.0f, 397.0f, 640.0f + 90.0f, 397.0f + bottom, 0xFF336699u);
    ExpectCall(boxes[2], "menu_button1.tga", 190.0f, 297.0f, 190.0f + 95.0f, 297.0f + bottom, 0xFFFFFFFFu);
    ExpectCall(boxes[3], "menu_button0.tga", 90.0f, 97.0f, 280.0f, 97.0f + bottom, 0xFFFFFFFFu);

    m_Recorder.Clear();
    Menu.m_bButtonDown = 1;
    Menu.DrawItems();
    EXPECT_EQ(Of(EHudCall::Picture)[2].name, "menu_button2.tga");
}

// Text colours: labels the label colour when boxed or in the big style, an
// even mix of grey and the HUD's highlight when plain in the small style;
// boxed buttons the press, hover or button colour; disabled 0xB0B0D8; a
// focused field the edit colour with the caret bar. The alpha is the page's:
// opaque in the small style, the page timer's share in the big style.
TEST_F(MenuDrawing, TextColoursSizesAndAlpha)
{
    Panel.m_dwTextColor = 0xFFFBFBA5u;
    Menu.AddItem(MENU_LABEL, "label", 100.0f, 100.0f, 0.75f, false, -1, false, false, 1.0f, 0, 0);
    Menu.AddItem(MENU_LABEL, "boxed label", 100.0f, 150.0f, 1.0f, false, 0, false, false, 1.0f, 0, 0);
    Menu.AddItem(MENU_BUTTON, "button", 100.0f, 200.0f, 1.0f, true, 0, false, false, 1.0f, 0, 0);
    Menu.AddItem(MENU_BUTTON, "hovered", 100.0f, 250.0f, 1.0f, false, 0, false, true, 1.0f, 0, 0);
    Menu.AddItem(MENU_BUTTON, "own", 100.0f, 300.0f, 1.0f, false, 0, false, false, 1.0f, 0xFF445566u, 0);
    Menu.AddItem(MENU_BUTTON, "off", 100.0f, 350.0f, 1.0f, false, 0, true, false, 1.0f, 0, 0);
    Menu.AddItem(MENU_EDIT, "anna", 100.0f, 400.0f, 2.0f, false, 0, false, false, 1.0f, 0, 0);
    Menu.m_pHovered = Menu.FindItem(3);
    Menu.m_pEditField = Menu.FindItem(6);
    Menu.m_iEditCaret = 2;
    Menu.DrawItems();
    std::vector<strHudCall> texts = Of(EHudCall::Text);
    ASSERT_EQ(texts.size(), 9u);   // the items newest first, then the version's shadow and text
    struct Expected {
        const char* text;
        uint32_t colour;
        float size;
        int align;
    };
    const Expected expected[] = {
        {"an|na", EDIT, 12.0f, 0},          {"off", 0xFFB0B0D8u, 12.0f, 0}, {"own", 0xFF445566u, 12.0f, 0},
        {"hovered", HOVER, 12.0f, 2},      {"button", BUTTON, 12.0f, 1},   {"boxed label", LABEL, 12.0f, 0},
        {"label", 0xFFBDBD92u, 9.0f, 0},   // grey and 0xFFFBFBA5 halfway, truncated
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(texts[i].name, expected[i].text);
        EXPECT_EQ(texts[i].colour, expected[i].colour) << texts[i];
        EXPECT_EQ(texts[i].size, expected[i].size) << texts[i];
        EXPECT_EQ(texts[i].align, expected[i].align) << texts[i];
    }
    // The version text, right-aligned at (1016, 750) units, its shadow one
    // pixel right and down; the colour ARGB 0xE0A0A880.
    EXPECT_EQ(texts[7].name, "ver 2.18, 2015 06 20");
    EXPECT_EQ(texts[7].colour, 0xC0000000u);
    EXPECT_FLOAT_EQ(texts[7].left, 1016.0f * SX + 1.0f);
    EXPECT_FLOAT_EQ(texts[7].top, 750.0f * SY + 1.0f);
    EXPECT_EQ(texts[8].colour, 0xE0A0A880u);
    EXPECT_EQ(texts[8].size, 10.0f);
    EXPECT_EQ(texts[8].align, 2);

    // Clicked: the press colour. Big style: size 18 x scale, alpha from the
    // page timer; labels the label colour.
    m_Recorder.Clear();
    Menu.m_pClicked = Menu.FindItem(3);
    Menu.m_bBigStyle = 1;
    Menu.m_fPageTimer = 0.5f;
    Menu.m_bMapOnPage = 1;   // no version text over the map
    Menu.DrawItems();
    texts = Of(EHudCall::Text);
    ASSERT_EQ(texts.size(), 7u);
    EXPECT_EQ(texts[3].colour, (PRESS & 0x00FFFFFFu) | 0x7F000000u);
    EXPECT_EQ(texts[6].colour, (LABEL & 0x00FFFFFFu) | 0x7F000000u);
    EXPECT_EQ(texts[6].size, 18.0f * 0.75f);
    EXPECT_EQ(texts[0].size, 18.0f);

    // While a page is requested only the texts of boxed items show.
    m_Recorder.Clear();
    Menu.m_iRequestedPage = PAGE_MAIN;
    Menu.DrawItems();
    EXPECT_EQ(Of(EHudCall::Text).size(), 6u);
    Menu.m_pClicked = nullptr;
}

// The frame "menu_ramka2" of the option and confirmation pages; none without
// items.
TEST_F(MenuDrawing, PageFrames)
{
    struct Case {
        int32_t page;
        float left, top, right, bottom;
    };
    const float half = 390.0f * SY;
    const Case cases[] = {
        {PAGE_VIDEO, 192.0f * SX, 70.0f * SY, 832.0f * SX, 660.0f * SY},
        {PAGE_AUDIO, 192.0f * SX, 140.0f * SY, 832.0f * SX, 620.0f * SY},
        {PAGE_GAME_OPTIONS, 192.0f * SX, 140.0f * SY, 832.0f * SX, 640.0f * SY},
        {PAGE_QUIT_CONFIRM, 640.0f - half, 220.0f * SY, 640.0f + half, 560.0f * SY},
        {PAGE_MULTIPLAYER, 640.0f - half, 220.0f * SY, 640.0f + half, 560.0f * SY},
        {PAGE_FREE_START, 640.0f - half, 170.0f * SY, 640.0f + half, 560.0f * SY},
    };
    Menu.AddItem(MENU_LABEL, "x", 100.0f, 100.0f, 1.0f, false, -1, false, false, 1.0f, 0, 0);
    for (const Case& c : cases) {
        m_Recorder.Clear();
        Menu.m_iPage = c.page;
        Menu.DrawItems();
        const std::vector<strHudCall> pictures = Of(EHudCall::Picture);
        ASSERT_EQ(pictures.size(), 1u) << c.page;
        ExpectCall(pictures[0], "menu_ramka2.tga", c.left, c.top, c.right, c.bottom, 0xFFFFFFFFu);
    }
    m_Recorder.Clear();
    Menu.m_iPage = PAGE_MAIN;
    Menu.DrawItems();
    EXPECT_TRUE(Of(EHudCall::Picture).empty());
    Menu.ClearItems();
    m_Recorder.Clear();
    Menu.m_iPage = PAGE_VIDEO;
    Menu.DrawItems();
    EXPECT_TRUE(m_Recorder.Calls().empty());
}

// The big style comes up from black: the dark overlay's alpha is the fade
// left after the frame time, above 240 in the first frame at 1/30 s, gone
// after a second; the small style draws no fade.
TEST_F(MenuDrawing, TheBigStyleFadesInFromBlack)
{
    Menu.m_bBigStyle = 1;
    Menu.m_fPageFade = 1.0f;
    Menu.m_fFrameTime = 1.0f / 30.0f;
    Menu.DrawPageFade();
    std::vector<strHudCall> pictures = Of(EHudCall::Picture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].name, "czarne.tga");
    EXPECT_GT(pictures[0].colour >> 24, 240u);
    EXPECT_EQ(pictures[0].colour & 0x00FFFFFFu, 0u);
    for (int frame = 1; frame < 31; ++frame)
        Menu.DrawPageFade();
    m_Recorder.Clear();
    Menu.DrawPageFade();
    EXPECT_TRUE(m_Recorder.Calls().empty());

    Menu.m_bBigStyle = 0;
    Menu.m_fPageFade = 1.0f;
    Menu.DrawPageFade();
    EXPECT_TRUE(m_Recorder.Calls().empty());
}

// A page: the background over the whole screen with no world loaded or in
// the big style (never under a small page in a world), the items, then the
// cursor on top.
TEST_F(MenuDrawing, TheBackgroundShowsInTheFrontEndAndTheBigStyle)
{
    struct Case {
        bool world, big, background;
    };
    Menu.m_bOn = 1;
    Menu.m_Background.SetColor(0xFFFFFFFFu);   // as LoadTextures makes it
    Menu.m_fPageFade = -1.0f;
    Menu.m_fPageTimer = 1.0f;
    Menu.AddItem(MENU_BUTTON, "item", 100.0f, 100.0f, 1.0f, false, 0, false, false, 1.0f, 0, 0);
    for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        Engine.m_bWorldLoaded = c.world ? 1 : 0;
        Menu.m_bBigStyle = c.big ? 1 : 0;
        m_Recorder.Clear();
        Menu.Render();
        const std::vector<strHudCall> pictures = Of(EHudCall::Picture);
        ASSERT_EQ(pictures.size(), c.background ? 3u : 2u);
        if (c.background)
            ExpectCall(pictures[0], "lang_en.dds", 0.0f, 0.0f, 1280.0f, 720.0f, 0xFFFFFFFFu);
        EXPECT_EQ(pictures[pictures.size() - 2].name, "menu_button0.tga");
        EXPECT_EQ(pictures.back().name, "hud_kursor.tga");
    }
    Engine.m_bWorldLoaded = 0;
    Menu.m_bOn = 0;
}

} // namespace
