// Page 87 of the tablet: the help topics read from "scripts\help.txt" (the
// menu's help reader): a column of topic buttons on the right, the lines of
// the topic shown on the left. Topics of the fruit-processing company are
// listed only while the fruit world is played.
#include "ui/MenuTablet.h"

#include "core/app/App.h"
#include "core/engine/Settings.h"
#include "ui/Menu.h"
#include "ui/Panel.h"


namespace {

constexpr int32_t FIRST_TOPIC_ITEM = TABLET_TABS;
constexpr float CENTRE_X = 512.0f;
constexpr float TOPIC_X = 300.0f;            // right of the centre, ScaleY units
constexpr float TOPIC_Y = 142.0f;
constexpr float TOPIC_ROW = 48.0f;
constexpr float TOPIC_BOX_FRACTION = 1.2f;
constexpr float LINE_Y = 144.0f;
constexpr float LINE_ROW = 15.0f;
constexpr float LINE_SIZE = 11.0f;

bool TopicListed(const strHelpTopic& topic) { return !topic.m_bFruitCompany || g_Settings.FruitWorldStarted; }

// The topic of the listed button k (counting only listed topics); -1 for none.
int32_t ListedTopic(const EMenu& menu, int32_t k)
{
    for (int32_t topic = 0; topic < menu.m_iHelpTopicCount; ++topic)
        if (TopicListed(menu.m_HelpTopics[topic]) && k-- == 0)
            return topic;
    return -1;
}

} // namespace

void BuildTabletHelp(EMenu& menu)
{
    ShowMapUnderTablet(menu);
    AddTabletTabs(menu);
    const float sy = g_Settings.UIScaleY;
    const float x = CENTRE_X * g_Settings.UIScaleX + TOPIC_X * sy;
    float y = TOPIC_Y * sy;
    for (int32_t topic = 0; topic < menu.m_iHelpTopicCount; ++topic) {
        if (!TopicListed(menu.m_HelpTopics[topic]))
            continue;
        const uint32_t box = topic == menu.m_iHelpTopicShown ? PanelColors[4] : PanelColors[1];
        menu.AddItem(MENU_BUTTON, menu.m_HelpTopics[topic].m_szTitle, x, y, 1.0f, true, 0, false, false,
                     TOPIC_BOX_FRACTION, 0, box);
        y += TOPIC_ROW * sy;
    }
}

void ActOnTabletHelp(EMenu& menu, const EMenuItem& item)
{
    const int32_t id = item.m_iId;
    if (ActOnTabletTab(menu, id, true))
        return;
    const int32_t topic = ListedTopic(menu, id - FIRST_TOPIC_ITEM);
    if (id < FIRST_TOPIC_ITEM || topic < 0)
        return;
    menu.m_iHelpTopicShown = topic;
    ShowPageNow(menu, PAGE_TABLET_HELP);
}

void DrawTabletHelp(EMenu& menu)
{
    DrawTabletFrame(menu);
    SetTabletArea(menu);
    const strHelpTopic& topic = menu.m_HelpTopics[menu.m_iHelpTopicShown];
    const float sy = g_Settings.UIScaleY;
    const float x = TabletTextX();
    ERect::EndDraw();
    for (uint32_t line = 0; line < topic.m_dwLines; ++line) {
        // Empty lines keep their place.
        const float y = (LINE_Y + LINE_ROW * static_cast<float>(line)) * sy;
        DrawTabletText(topic.m_szLines[line], x, y, LINE_SIZE);
    }
    ERect::BeginDraw();
}
