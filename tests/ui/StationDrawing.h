// Drawing a station page through the recorder (1280 x 720): known panel
// colours, the menu's darkening rectangle as a picture over the screen and
// its margin, and the panel's calls worked by hand (the panel from
// 512 SX - 450 SY = 218.125 to 1061.875, title bar 84-108, body to 696).
#pragma once

#include "tests/ui/HudRecorder.h"
#include "ui/Menu.h"
#include "ui/Panel.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

class CStationDrawing {
public:
    static constexpr uint32_t COLOURS[PANEL_COLORS] = {0xCF252525u, 0xCF3C797Eu, 0x80FFFFFFu, 0xCFE0E0E0u,
                                                        0xCF3CA531u};
    static constexpr float SY = CHudRecorder::SY;

    CStationDrawing()
    {
        std::memcpy(m_Saved, PanelColors, sizeof(m_Saved));
        std::memcpy(PanelColors, COLOURS, sizeof(COLOURS));
        ERect& dark = Menu.m_Darken;
        std::snprintf(dark.m_TextureName, sizeof(dark.m_TextureName), "bialy.tga");
        dark.m_bCreated = 1;
        dark.SetRect(-250.0f, -187.5f, 1530.0f, 907.5f);
    }
    ~CStationDrawing()
    {
        Menu.m_Darken.m_bCreated = 0;
        std::memcpy(PanelColors, m_Saved, sizeof(m_Saved));
    }
    CStationDrawing(const CStationDrawing&) = delete;
    CStationDrawing& operator=(const CStationDrawing&) = delete;

    static strHudCall Overlay() { return HudPicture("bialy.tga", -250.0f, -187.5f, 1530.0f, 907.5f, 0xA0000008u); }
    static strHudCall Bar() { return HudBox(218.125f, 84.0f * SY, 1061.875f, 108.0f * SY, COLOURS[0]); }
    static strHudCall Body() { return HudBox(218.125f, 108.0f * SY, 1061.875f, 696.0f * SY, COLOURS[2]); }
    // The title: the text in upper case (ASCII wording) in PanelColors[3].
    static strHudCall Title(std::string text)
    {
        for (char& ch : text)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return HudText(text, 218.125f + 20.0f * SY, 86.0f * SY, COLOURS[3], 15.0f, 0);
    }

    CHudRecorder m_Recorder;

private:
    uint32_t m_Saved[PANEL_COLORS] = {};
};
