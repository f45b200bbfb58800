// Records what the HUD draws: every rectangle drawn (ERect's draw hook) and
// every screen text (DrawScreenText's hook), in order, so that a layout or a
// rule is a table of expected calls. With an engine trace installed each
// call is also noted there ("box", "picture", "text"), between the names
// the HUD's elements note. While recording, the panel's pictures
// and its box count as created (no GPU behind them) and the screen is
// 1280 x 720 (SX 1.25, SY 0.9375, both exact in binary).
#pragma once

#include "core/app/App.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "render/frame/Rect.h"
#include "ui/Panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

enum class EHudCall { Box, Picture, Text };

struct strHudCall {
    EHudCall kind = EHudCall::Box;
    std::string name;   // the picture's texture or the text
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;   // text: x, y in left, top
    uint32_t colour = 0;
    float size = 0.0f;  // text only
    int align = 0;      // text only: 0 left, 1 centred, 2 right
};

inline std::ostream& operator<<(std::ostream& os, const strHudCall& c)
{
    static const char* const kinds[] = {"box", "picture", "text"};
    return os << kinds[static_cast<int>(c.kind)] << " '" << c.name << "' (" << c.left << ", " << c.top << ", "
              << c.right << ", " << c.bottom << ") 0x" << std::hex << c.colour << std::dec << " size " << c.size
              << " align " << c.align;
}

class CHudRecorder {
public:
    static constexpr float SX = 1.25f;
    static constexpr float SY = 0.9375f;

    CHudRecorder()
    {
        s_Calls.clear();
        m_Width = g_Settings.ScreenWidth;
        m_Height = g_Settings.ScreenHeight;
        m_SX = g_Settings.UIScaleX;
        m_SY = g_Settings.UIScaleY;
        g_Settings.ScreenWidth = 1280;
        g_Settings.ScreenHeight = 720;
        g_Settings.UIScaleX = SX;
        g_Settings.UIScaleY = SY;
        Panel.ForEachPicture([](ERect& r, const char* name) {
            std::snprintf(r.m_TextureName, sizeof(r.m_TextureName), "%s", name);
            r.m_bCreated = 1;
        });
        ERect::SetDrawHook(&OnRect);
        SetScreenTextHook(&OnText);
    }
    ~CHudRecorder()
    {
        ERect::SetDrawHook(nullptr);
        SetScreenTextHook(nullptr);
        Panel.ForEachPicture([](ERect& r, const char*) { r.m_bCreated = 0; });
        g_Settings.ScreenWidth = m_Width;
        g_Settings.ScreenHeight = m_Height;
        g_Settings.UIScaleX = m_SX;
        g_Settings.UIScaleY = m_SY;
    }
    CHudRecorder(const CHudRecorder&) = delete;
    CHudRecorder& operator=(const CHudRecorder&) = delete;

    std::vector<strHudCall>& Calls() { return s_Calls; }
    void Clear() { s_Calls.clear(); }

private:
    static uint32_t Argb(const ERect& r)
    {
        auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v * 255.0f)); };
        return byte(r.m_A) << 24 | byte(r.m_R) << 16 | byte(r.m_G) << 8 | byte(r.m_B);
    }
    static void OnRect(const ERect& r, bool)
    {
        strHudCall c;
        c.kind = &r == &Panel.m_Box ? EHudCall::Box : EHudCall::Picture;
        if (c.kind == EHudCall::Picture)
            c.name = r.m_TextureName;
        c.left = r.m_Left;
        c.top = r.m_Top;
        c.right = r.m_Right;
        c.bottom = r.m_Bottom;
        c.colour = Argb(r);
        s_Calls.push_back(c);
        TraceEngineStep(c.kind == EHudCall::Box ? "box" : "picture");
    }
    static void OnText(const char* text, uint32_t argb, float x, float y, float size, bool centre, bool right)
    {
        strHudCall c;
        c.kind = EHudCall::Text;
        c.name = text;
        c.left = x;
        c.top = y;
        c.colour = argb;
        c.size = size;
        c.align = centre ? 1 : (right ? 2 : 0);
        s_Calls.push_back(c);
        TraceEngineStep("text");
    }

    static inline std::vector<strHudCall> s_Calls;
    uint32_t m_Width = 0, m_Height = 0;
    float m_SX = 0.0f, m_SY = 0.0f;
};

// A box call (edges in pixels).
inline strHudCall HudBox(float l, float t, float r, float b, uint32_t colour)
{
    strHudCall c;
    c.kind = EHudCall::Box;
    c.left = l, c.top = t, c.right = r, c.bottom = b, c.colour = colour;
    return c;
}
inline strHudCall HudPicture(const char* name, float l, float t, float r, float b, uint32_t colour)
{
    strHudCall c = HudBox(l, t, r, b, colour);
    c.kind = EHudCall::Picture;
    c.name = name;
    return c;
}
inline strHudCall HudText(const std::string& text, float x, float y, uint32_t colour, float size, int align)
{
    strHudCall c;
    c.kind = EHudCall::Text;
    c.name = text;
    c.left = x, c.top = y, c.colour = colour, c.size = size, c.align = align;
    return c;
}

// The recorded calls equal the expected ones, edges within 0.01 pixels.
inline void ExpectCalls(const std::vector<strHudCall>& got, const std::vector<strHudCall>& want, const char* what)
{
    EXPECT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
        const strHudCall& g = got[i];
        const strHudCall& w = want[i];
        const bool same = g.kind == w.kind && g.name == w.name && std::fabs(g.left - w.left) < 0.01f &&
                          std::fabs(g.top - w.top) < 0.01f && std::fabs(g.right - w.right) < 0.01f &&
                          std::fabs(g.bottom - w.bottom) < 0.01f && g.colour == w.colour && g.size == w.size &&
                          g.align == w.align;
        EXPECT_TRUE(same) << what << " call " << i << "\n  got  " << g << "\n  want " << w;
    }
}
