// Driving a tablet page in a test without a device: opening it as the
// tablet key does and clicking one of its items.
#pragma once

#include "core/engine/Engine.h"
#include "ui/Menu.h"

#include <gtest/gtest.h>

#include <cstdint>

// Opens the menu on the page and builds it.
inline void OpenTabletPage(int32_t page)
{
    Menu.On(page);
    if (Menu.m_iRequestedPage != PAGE_NONE)
        MenuUpdate();
    Engine.m_bQuit = 0;
    ASSERT_EQ(Menu.m_iPage, page);
}

// A click on the page's item with this id.
inline void ClickMenuItem(int32_t id)
{
    Menu.m_pHovered = Menu.FindItem(id);
    ASSERT_NE(Menu.m_pHovered, nullptr) << id;
    Menu.DoAction();
}
