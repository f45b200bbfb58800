/*
 * Plays a level's opening dialogue as a sequence of text keys, each giving one voice file and one
 * set of subtitle lines. ResetDialogs prepares the shared g_DialogState, and UpdateDialogs, called
 * per frame, waits for the start condition, has SetupDialogsForWorld match the current world to a
 * level, and lets StepDialogue move on when a voice ends. StopDialog ends everything early. Only
 * one voice exists at a time, owned through hVoice.
 */
#include "world/Dialogs.h"

#include "core/base/TextCase.h"
#include "core/base/TextCopy.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/input/CommandMgr.h"
#include "core/input/Mouse.h"
#include "world/MainGame.h"

#include <cstdio>
#include <cstring>
#include <string>

// Plain data, constant-initialised: usable before the global objects are built.
strDialogState g_DialogState;

namespace {

constexpr float DIALOGUE_START_DELAY = 1.0f;   // seconds into the world start
constexpr int32_t WAIT_COUNT_WITH_DELAY = 3;   // the wait count that starts a sequence after the delay
constexpr int32_t WAIT_COUNT_AT_ONCE = 10;     // above this it starts at once
constexpr int KEYBOARD_KEYS = 256;
constexpr int DIALOGUE_FILE_CHARS = 256;

// The worlds of the levels 0..13 (11 and 12 have none).
constexpr const char* LEVEL_WORLDS[LAST_DIALOGUE_LEVEL + 1] = {
    "worlds\\testXXX.w", "worlds\\level01.w", "worlds\\level02.w", "worlds\\level03.w", "worlds\\level04.w",
    "worlds\\level05.w", "worlds\\level06.w", "worlds\\level07.w", "worlds\\level08.w", "worlds\\level09.w",
    "worlds\\level10.w", "",                  "",                  "worlds\\level13.w",
};

// The text keys of each level's lines, in order.
constexpr const char* const LEVEL_KEYS[LAST_DIALOGUE_LEVEL + 1][11] = {
    {"L01T01", "L01T02", "L01T03", "L01T04", "L01T05"},
    {"L01T01", "L01T02", "L01T03", "L01T04", "L01T05"},
    {"L02T01", "L02T02", "L02T03", "L02T04", "L02T05", "L02T06", "L02T07", "L02T08"},
    {"L3T01", "L3T02", "L3T03", "L3T04"},
    {"L04T01", "L04T02", "L04T03", "L04T04", "L04T05", "L04T06", "L04T07", "L04T08", "L04T09", "L04T10"},
    {"L05T01", "L05T02"},
    {"L06T01", "L06T02", "L06T03", "L06T04"},
    {"L07T01", "L07T02", "L07T03", "L07T04", "L07T05", "L07T06"},
    {"L08T01", "L08T02", "L08T03"},
    {"L09T01", "L09T02", "L09T03", "L09T04"},
    {"L10T01", "L10T02", "L10T03", "L10T04", "L10T05", "L10T06", "L10T07"},
    {},
    {},
    {"L13T001", "L13T002", "L13T003", "L13T004", "L13T005", "L13T006"},
};

void ClearSequence()
{
    strDialogState& d = g_DialogState;
    for (const char*& key : d.Sequence)
        key = nullptr;
    d.iPosition = 0;
    d.bVoicePlaying = false;
}

// An empty first character is enough, because the lines are read as C strings.
void ClearSubtitles()
{
    for (char* line : g_DialogState.Subtitles)
        line[0] = 0;
}

// Stops the sound before deleting it and clears the handle, so a second call does nothing.
void DeleteVoice()
{
    strDialogState& d = g_DialogState;
    if (d.hVoice) {
        SoundMgr.StopSound(d.hVoice);
        SoundMgr.DeleteSound(d.hVoice);
        d.hVoice = nullptr;
    }
}

// Null means the end of the sequence, both for an unused entry and for a position outside the
// array.
const char* KeyAt(int position)
{
    return position >= 0 && position < MAX_DIALOGUE_KEYS ? g_DialogState.Sequence[position] : nullptr;
}

bool AnyKeyDown()
{
    for (int key = 0; key < KEYBOARD_KEYS; ++key)
        if (CommandMgr.m_KeyStates[key])
            return true;
    return false;
}

} // namespace

// Drops the voice handle without deleting the sound, so a voice still playing has to be ended by
// StopDialog first.
void ResetDialogs()
{
    strDialogState& d = g_DialogState;
    d.bPhaseActive = true;
    d.bHold = true;
    ClearSequence();
    d.bStarted = false;
    d.hVoice = nullptr;
    d.bPrevMouseButton = 0;
    d.bPrevKeyState = 0;
    d.fTimer = 0.0f;
}

void UpdateDialogs()
{
    strDialogState& d = g_DialogState;
    d.fTimer += Engine.m_FrameTime;
    if (!d.bStarted) {
        const int32_t count = Console.m_DialogueWaitCount;
        // With a wait count of 3 the start comes once the timer passes 1 s; a count of 11 starts
        // it at any time.
        if ((count >= WAIT_COUNT_WITH_DELAY && d.fTimer > DIALOGUE_START_DELAY) || count > WAIT_COUNT_AT_ONCE) {
            SetupDialogsForWorld();
            // Set even when the world has no lines, so that the lookup is not repeated every
            // frame.
            d.bStarted = true;
        }
    }
    if (d.bVoicePlaying)
        StepDialogue();
    // While held, the voices still advance above, but neither the start-up limit nor the mouse can
    // end the dialogue.
    if (d.bHold)
        return;
    if (MainGame.m_StartupFrames >= STARTUP_DIALOGUE_STOP) {
        StopDialog();
        return;
    }
    const uint8_t button = Mouse.m_State.buttons[0];
    // Reacts to the release, not the press: the button must have been down on an earlier unheld
    // update and be up now.
    if (d.bPrevMouseButton && !button) {
        StopDialog();
        return;
    }
    d.bPrevMouseButton = button;
    d.bPrevKeyState = AnyKeyDown() ? 1 : 0;
}

void SetupDialogsForWorld()
{
    // The sequence is cleared first, so its first entry tells afterwards whether a level with
    // lines was found.
    strDialogState& d = g_DialogState;
    ClearSequence();
    d.bStarted = false;
    d.bPrevMouseButton = 0;
    d.bPrevKeyState = 0;
    for (int level = 0; level <= LAST_DIALOGUE_LEVEL; ++level)
        if (StrCmpNoCase(Engine.m_CurrentWorld, LEVEL_WORLDS[level]) == 0) {
            SetupDialog(level);
            break;
        }
    if (d.Sequence[0])
        d.bStarted = true;
}

void SetupDialog(int level)
{
    if (level < 0 || level > LAST_DIALOGUE_LEVEL)
        return;
    strDialogState& d = g_DialogState;
    LogInt("SetupDialog ", level);
    if (level == LAST_DIALOGUE_LEVEL)
        Console.Print("W 13");
    ClearSequence();
    // Unused places in a row are null and skipped. The copy has no bound of its own, so a longer
    // row must still fit Sequence.
    int count = 0;
    for (const char* key : LEVEL_KEYS[level])
        if (key)
            d.Sequence[count++] = key;
    if (!count)
        return;
    PlayDialogueVoice(d.Sequence[0]);
    ShowSubtitle(d.Sequence[0]);
    // Stepping depends on this flag. If the first voice cannot be loaded, the first subtitle stays
    // up until StopDialog.
    if (d.hVoice)
        d.bVoicePlaying = true;
}

void PlayDialogueVoice(const char* key)
{
    DeleteVoice();
    if (!key || !key[0])
        return;
    char file[DIALOGUE_FILE_CHARS];
    std::snprintf(file, sizeof(file), "voices\\dialogues\\%s.wav", key);
    HSOUND voice = SoundMgr.NewSound(file, SOUNDFLAGS_2D);
    if (!voice)
        return;
    SoundMgr.SetSoundVolume(voice, 1.0f);
    // Automatic deletion is switched off because StepDialogue keeps asking about this handle after
    // the sound has ended; DeleteVoice frees it.
    voice->bAutoDelete = 0;
    g_DialogState.hVoice = voice;
    SoundMgr.PlaySound(voice, 0);
}

void ShowSubtitle(const char* key)
{
    ClearSubtitles();
    if (!key || !key[0])
        return;
    std::string text = TextMgr.GetText((std::string(">") + key).c_str());
    if (text.empty())
        return;
    // Done before the cutting, so a former asterisk can also serve as a place to break the line.
    for (char& c : text)
        if (c == '*')
            c = ' ';
    // A line longer than SUBTITLE_CUT is cut at its last blank at or before
    // that position, and the blank begins the next line (twice at most);
    // without such a blank it stays whole. Each line is cut to its field.
    for (int line = 0; line < SUBTITLE_LINES; ++line) {
        std::string rest;
        if (line + 1 < SUBTITLE_LINES && text.size() > static_cast<size_t>(SUBTITLE_CUT)) {
            const size_t blank = text.rfind(' ', SUBTITLE_CUT);
            if (blank != std::string::npos) {
                rest = text.substr(blank);
                text.resize(blank);
            }
        }
        CopyCut(g_DialogState.Subtitles[line], text.c_str());
        // The lines not reached are already empty from ClearSubtitles above.
        if (rest.empty())
            break;
        text = rest;
    }
}

void StepDialogue()
{
    strDialogState& d = g_DialogState;
    // A later line without a voice leaves hVoice null, so it is passed over at the next update.
    if (d.hVoice && SoundMgr.IsSoundPlaying(d.hVoice))
        return;
    ++d.iPosition;
    const char* key = KeyAt(d.iPosition);
    if (key) {
        PlayDialogueVoice(key);
        ShowSubtitle(key);
        return;
    }
    DeleteVoice();
    ClearSubtitles();
    d.bVoicePlaying = false;
}

// Clears bStarted too, and nothing here tests bPhaseActive, so a further UpdateDialogs can begin
// the sequence again while the start condition holds.
void StopDialog()
{
    strDialogState& d = g_DialogState;
    // Movement gathered during the dialogue is dropped, so it does not reach whatever reads the
    // mouse next.
    Mouse.m_State.moveX = 0.0;
    Mouse.m_State.moveY = 0.0;
    d.bPhaseActive = false;
    d.bStarted = false;
    d.bVoicePlaying = false;
    d.iPosition = 0;
    d.bPrevMouseButton = 0;
    d.bPrevKeyState = 0;
    DeleteVoice();
    ClearSubtitles();
}
