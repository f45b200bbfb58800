// The video, audio and game option pages. Each option is a label and a
// button showing its value; a click steps the value and builds the page
// again. Audio and game options also edit their floats with sliders. The
// settings belong to the engine ("video.cfg", "keys.cfg") and to the game
// state; these pages only change them.
#include "ui/MenuOptionsPages.h"

#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "render/device/DisplayModes.h"
#include "render/device/VideoConfig.h"
#include "ui/Menu.h"
#include "world/GameState.h"

#include <cstdio>
#include <iterator>
#include <type_traits>

namespace {

constexpr float CENTRE_X = 512.0f;
constexpr float VALUE_FRACTION = 0.7f;   // the value buttons' share of the standard box
constexpr int32_t VALUE_BOX = 1;
constexpr float NOTE_SCALE = 0.75f;

// Page 3: rows 35 apart from y 114.5 (280 - 6 x 48 + 3.5 x 35).
constexpr float VIDEO_HEADER_Y = 84.0f;
constexpr float VIDEO_FIRST_ROW = 114.5f;
constexpr float VIDEO_ROW_STEP = 35.0f;
constexpr float VIDEO_NEAR_X = 612.0f;   // the value column of the first two rows and the last
constexpr float VIDEO_FAR_X = 632.0f;
constexpr float VIDEO_BACK_ROWS = 1.8f;  // the back button below the last row
constexpr float VIDEO_NOTE_ABOVE = 28.0f;

// Page 4.
constexpr float AUDIO_HEADER_Y = 200.0f;
constexpr float AUDIO_SOUND_Y = 280.0f;
constexpr float AUDIO_VOLUME_Y = 316.0f;
constexpr float AUDIO_MUSIC_Y = 442.0f;
constexpr float AUDIO_MUSIC_VOLUME_Y = 478.0f;
constexpr float AUDIO_BACK_Y = 658.0f;

// Page 5: labels 72 apart, each with its slider 36 below.
constexpr float OPTIONS_HEADER_Y = 200.0f;
constexpr float OPTIONS_FIRST_Y = 260.0f;
constexpr float OPTIONS_STEP = 72.0f;
constexpr float OPTIONS_BACK_Y = 692.0f;

// A slider under its label (left in horizontal units, the rest in vertical).
constexpr float SLIDER_LEFT = 392.0f;
constexpr float SLIDER_BELOW = 36.0f;
constexpr float SLIDER_WIDTH = 240.0f;
constexpr float SLIDER_HEIGHT = 18.0f;

enum EAudioItem : int32_t { AUDIO_SOUND = 1, AUDIO_MUSIC = 3, AUDIO_BACK = 5 };
constexpr int32_t OPTIONS_BACK = 6;

// The value texts of a row, by value; values past the table show its last.
constexpr const char* SWITCH_TEXTS[] = {">MOff", ">MOn"};
constexpr const char* QUALITY_TEXTS[] = {">MOff", ">LV05", ">LV04"};
constexpr const char* DETAIL_TEXTS[] = {">MV17a", ">MV17b", ">MV17c"};

template <auto Member> int32_t GetSetting() { return static_cast<int32_t>(g_Settings.*Member); }

template <auto Member> void SetSetting(int32_t value)
{
    using Value = std::remove_reference_t<decltype(g_Settings.*Member)>;
    g_Settings.*Member = static_cast<Value>(value);
}

enum class EVideoRow { DisplayMode, Preset, Switch, Quality, Detail };

struct strVideoRow {
    const char* label;
    EVideoRow kind;
    float x;
    bool dimmedByPreset;   // dimmed while the low-quality preset is on
    int32_t (*get)();
    void (*set)(int32_t);
};

#define VIDEO_SETTING(name) &GetSetting<&strEngineSettings::name>, &SetSetting<&strEngineSettings::name>
const strVideoRow VIDEO_ROWS[] = {
    {">LT01", EVideoRow::DisplayMode, VIDEO_NEAR_X, false, nullptr, nullptr},
    {">LGC", EVideoRow::Preset, VIDEO_NEAR_X, false, VIDEO_SETTING(LowSpecMode)},
    {">MV04", EVideoRow::Quality, VIDEO_FAR_X, true, VIDEO_SETTING(DrawShadows)},
    {">MV01", EVideoRow::Switch, VIDEO_FAR_X, true, VIDEO_SETTING(SpareVideoSwitch)},
    {">MV02", EVideoRow::Quality, VIDEO_FAR_X, true, VIDEO_SETTING(AOEnable)},
    {">MV03", EVideoRow::Switch, VIDEO_FAR_X, true, VIDEO_SETTING(SunFlareEnabled)},
    {">MV06", EVideoRow::Switch, VIDEO_FAR_X, true, VIDEO_SETTING(MirrorsEnabled)},
    {">MV11", EVideoRow::Switch, VIDEO_FAR_X, true, VIDEO_SETTING(FXAAEnabled)},
    {">MV12", EVideoRow::Switch, VIDEO_FAR_X, true, VIDEO_SETTING(DrawBlooms)},
    {">MV17", EVideoRow::Detail, VIDEO_FAR_X, true, VIDEO_SETTING(FieldDetailLevel)},
    {">MV18", EVideoRow::Detail, VIDEO_FAR_X, true, VIDEO_SETTING(ViewDistanceLevel)},
    {">MV19", EVideoRow::Detail, VIDEO_FAR_X, true, VIDEO_SETTING(GrassDetailLevel)},
    {">MV23", EVideoRow::Switch, VIDEO_NEAR_X, false, VIDEO_SETTING(RealisticRender)},
};
#undef VIDEO_SETTING
constexpr int32_t VIDEO_ROW_COUNT = static_cast<int32_t>(std::size(VIDEO_ROWS));
// Item ids: 0 the header, then a label and its button per row, then back.
constexpr int32_t VIDEO_BACK = 1 + 2 * VIDEO_ROW_COUNT;

template <size_t N> const char* ValueText(const char* const (&texts)[N], int32_t value)
{
    const uint32_t index = static_cast<uint32_t>(value) < N ? static_cast<uint32_t>(value) : N - 1;
    return TextMgr.GetText(texts[index]);
}

int32_t ValueCount(EVideoRow kind) { return kind == EVideoRow::Quality || kind == EVideoRow::Detail ? 3 : 2; }

bool ChosenModeIsListed() { return NumDisplayModes > 0; }

void RowValueText(const strVideoRow& row, char* text, size_t size)
{
    switch (row.kind) {
    case EVideoRow::DisplayMode:
        // Without a listed mode the row shows the size "video.cfg" keeps.
        if (ChosenModeIsListed())
            std::snprintf(text, size, "%s", DisplayModes[CurrentDisplayMode].name);
        else
            std::snprintf(text, size, "%ux%u", VideoModeWidth, VideoModeHeight);
        return;
    case EVideoRow::Quality:
        std::snprintf(text, size, "%s", ValueText(QUALITY_TEXTS, row.get()));
        return;
    case EVideoRow::Detail:
        std::snprintf(text, size, "%s", ValueText(DETAIL_TEXTS, row.get()));
        return;
    case EVideoRow::Preset:
    case EVideoRow::Switch:
        std::snprintf(text, size, "%s", ValueText(SWITCH_TEXTS, row.get() ? 1 : 0));
        return;
    }
}

// The next mode of the list (after the last the first) becomes the chosen one.
void StepDisplayMode()
{
    if (!ChosenModeIsListed())
        return;
    CurrentDisplayMode = (CurrentDisplayMode + 1) % NumDisplayModes;
    VideoModeWidth = DisplayModes[CurrentDisplayMode].width;
    VideoModeHeight = DisplayModes[CurrentDisplayMode].height;
}

void StepRow(const strVideoRow& row)
{
    switch (row.kind) {
    case EVideoRow::DisplayMode:
        StepDisplayMode();
        return;
    case EVideoRow::Preset:
        row.set(row.get() ? 0 : 1);
        if (row.get())
            SetLowVideoQuality();
        return;
    case EVideoRow::Switch:
        row.set(row.get() ? 0 : 1);
        return;
    case EVideoRow::Quality:
    case EVideoRow::Detail:
        row.set((row.get() + 1) % ValueCount(row.kind));
        return;
    }
}

// An option changed: the same page again, shown at once.
void ShowChange(EMenu& menu)
{
    menu.m_bSettingChanged = 1;
    RequestPage(menu, menu.m_iPage);
}

void AddCentredLabel(EMenu& menu, const char* text, float y, float scale)
{
    menu.AddItem(MENU_LABEL, text, CENTRE_X * g_Settings.UIScaleX, y * g_Settings.UIScaleY, scale, true, -1, false,
                 false, 1.0f, 0, 0);
}

void AddCentredButton(EMenu& menu, const char* text, float y, int32_t box)
{
    menu.AddItem(MENU_BUTTON, text, CENTRE_X * g_Settings.UIScaleX, y * g_Settings.UIScaleY, 1.0f, true, box, false,
                 false, 1.0f, 0, 0);
}

void AddHeader(EMenu& menu, const char* key, float y)
{
    char text[MENU_ITEM_TEXT_CHARS];
    std::snprintf(text, sizeof(text), "%s:", TextMgr.GetText(key));
    AddCentredLabel(menu, text, y, 1.0f);
}

void AddSliderUnder(EMenu& menu, float labelY, float* value)
{
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    menu.AddSlider(SLIDER_LEFT * sx, (labelY + SLIDER_BELOW) * sy, SLIDER_WIDTH * sy, SLIDER_HEIGHT * sy, value);
}

} // namespace

void BuildVideoPage(EMenu& menu)
{
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    AddHeader(menu, ">MOVideo", VIDEO_HEADER_Y);
    char value[MENU_ITEM_TEXT_CHARS];
    for (int32_t i = 0; i < VIDEO_ROW_COUNT; ++i) {
        const strVideoRow& row = VIDEO_ROWS[i];
        const float y = (VIDEO_FIRST_ROW + static_cast<float>(i) * VIDEO_ROW_STEP) * sy;
        const bool disabled = (row.kind == EVideoRow::DisplayMode && g_Settings.Windowed) ||
                              (row.dimmedByPreset && g_Settings.LowSpecMode);
        menu.AddItem(MENU_LABEL, TextMgr.GetText(row.label), CENTRE_X * sx, y, 1.0f, false, -1, false, true, 1.0f, 0,
                     0);
        RowValueText(row, value, sizeof(value));
        menu.AddItem(MENU_BUTTON, value, row.x * sx, y, 1.0f, true, VALUE_BOX, disabled, false, VALUE_FRACTION, 0, 0);
    }
    const float backY =
        VIDEO_FIRST_ROW + static_cast<float>(VIDEO_ROW_COUNT - 1) * VIDEO_ROW_STEP + VIDEO_BACK_ROWS * VIDEO_ROW_STEP;
    AddCentredButton(menu, TextMgr.GetText(">MMBack"), backY, VALUE_BOX);
    // The display mode takes effect at the next start.
    if (VideoModeWidth != g_Settings.ScreenWidth || VideoModeHeight != g_Settings.ScreenHeight)
        AddCentredLabel(menu, TextMgr.GetText(">MOVInfo"), backY - VIDEO_NOTE_ABOVE, NOTE_SCALE);
}

void ActOnVideoPage(EMenu& menu, const EMenuItem& item)
{
    if (item.m_iId == VIDEO_BACK) {
        SaveVideoConfig();
        RequestPage(menu, PAGE_MAIN);
        return;
    }
    // The value buttons have the even ids 2 .. 26.
    if (item.m_iId < 2 || item.m_iId >= VIDEO_BACK || item.m_iId % 2 != 0)
        return;
    StepRow(VIDEO_ROWS[item.m_iId / 2 - 1]);
    ShowChange(menu);
}

void EMenu::ResetChosenDisplayMode()
{
    VideoModeWidth = g_Settings.ScreenWidth;
    VideoModeHeight = g_Settings.ScreenHeight;
    for (int32_t i = 0; i < NumDisplayModes; ++i)
        if (DisplayModes[i].width == VideoModeWidth && DisplayModes[i].height == VideoModeHeight)
            CurrentDisplayMode = i;
}

void BuildAudioPage(EMenu& menu)
{
    AddHeader(menu, ">MOAudio", AUDIO_HEADER_Y);
    AddCentredButton(menu, TextMgr.GetText(g_Settings.sound ? ">MAO1" : ">MAO1o"), AUDIO_SOUND_Y, VALUE_BOX);
    AddCentredLabel(menu, TextMgr.GetText(">MAO2"), AUDIO_VOLUME_Y, 1.0f);
    AddSliderUnder(menu, AUDIO_VOLUME_Y, &g_Settings.SoundVolume);
    AddCentredButton(menu, TextMgr.GetText(g_Settings.MusicEnabled ? ">MAO3" : ">MAO3o"), AUDIO_MUSIC_Y, VALUE_BOX);
    AddCentredLabel(menu, TextMgr.GetText(">MAO4"), AUDIO_MUSIC_VOLUME_Y, 1.0f);
    AddSliderUnder(menu, AUDIO_MUSIC_VOLUME_Y, &g_Settings.MusicVolume);
    AddCentredButton(menu, TextMgr.GetText(">MMBack"), AUDIO_BACK_Y, VALUE_BOX);
}

// The volumes act while the sliders move (the menu's update applies them).
void ActOnAudioPage(EMenu& menu, const EMenuItem& item)
{
    switch (item.m_iId) {
    case AUDIO_SOUND:
        g_Settings.sound = g_Settings.sound ? 0 : 1;
        ShowChange(menu);
        break;
    case AUDIO_MUSIC:
        g_Settings.MusicEnabled = g_Settings.MusicEnabled ? 0 : 1;
        ShowChange(menu);
        break;
    case AUDIO_BACK:
        RequestPage(menu, PAGE_MAIN);
        break;
    default:
        break;
    }
}

void BuildGameOptionsPage(EMenu& menu)
{
    AddCentredLabel(menu, TextMgr.GetText(">MOGOptions"), OPTIONS_HEADER_Y, 1.0f);
    struct strOption {
        const char* label;
        float* value;
    };
    // Brightness and the mouse go to "keys.cfg" when the menu closes, the
    // handling options with the saved game.
    const strOption options[] = {
        {">M16", &g_Settings.Brightness},
        {">M14", &g_Settings.MSensitivity},
        {">M52", &g_GameState.SteeringSpeedOption},
        {">M53", &g_GameState.SteeringReturnOption},
        {">M18", &g_GameState.ControllerSteeringOption},
    };
    float y = OPTIONS_FIRST_Y;
    for (const strOption& option : options) {
        AddCentredLabel(menu, TextMgr.GetText(option.label), y, menu.m_fTextScale);
        AddSliderUnder(menu, y, option.value);
        y += OPTIONS_STEP;
    }
    AddCentredButton(menu, TextMgr.GetText(">MMBack"), OPTIONS_BACK_Y, 0);
}

void ActOnGameOptionsPage(EMenu& menu, const EMenuItem& item)
{
    if (item.m_iId == OPTIONS_BACK)
        RequestPage(menu, PAGE_MAIN);
}
