// The hint box's text as the tests read it: its lines joined by a blank
// (the cuts fall on blanks, so a text of whole words reads back as given);
// empty while no hint is up.
#pragma once

#include "ui/Panel.h"

#include <string>

inline std::string HintText()
{
    if (Panel.m_fHintTime <= 0.0f)
        return {};
    std::string text;
    for (uint32_t i = 0; i < Panel.m_dwHintLines && i < PANEL_HINT_LINES; ++i)
        text += (i ? " " : "") + std::string(Panel.m_Hint[i]);
    return text;
}

inline void ClearHint()
{
    Panel.m_fHintTime = 0.0f;
    Panel.m_dwHintLines = 0;
    for (auto& line : Panel.m_Hint)
        line[0] = 0;
}
