// The application shell: start-up housekeeping, the per-user folder, the
// command line's "+connect", the controller choice list and screen text.
#pragma once

#include <cstdint>

constexpr int MAX_JOYSTICK_LIST = 16;
constexpr int JOYSTICK_NAME_CHARS = 32;
constexpr int APP_COMMAND_LINE = 1028;

extern const char* g_AppData;            // the per-user data folder; null when unknown
extern char g_UserFolder[256];           // "%s\Tillvane2015", empty when g_AppData is null
extern char g_WindowTitle[256];          // the text of ">GameName"
extern char g_CommandLine[APP_COMMAND_LINE];
extern const char* g_pServerToConnect;   // into g_CommandLine, or null
extern bool g_bPendingConnect;
extern char g_JoystickList[MAX_JOYSTICK_LIST][JOYSTICK_NAME_CHARS];
extern int g_JoystickCount;
extern bool g_bLoadingDrawn;             // the loading screen was drawn this frame

void InitApplication();
void ParseConnectOption(char* commandLine, const char** address);
void BuildJoystickList();
// Draws one line of text; size is for a 768-pixel-high screen. Centre wins
// over right; left when neither.
void DrawScreenText(const char* text, uint32_t argb, float x, float y, float size, bool centre, bool right);
// Tests: every DrawScreenText call goes to the hook instead of the font
// (null draws again).
using ScreenTextHook = void (*)(const char* text, uint32_t argb, float x, float y, float size, bool centre,
                                bool right);
void SetScreenTextHook(ScreenTextHook hook);
// True when screen text is drawn: the font is ready, or a test's hook stands
// for it.
bool ScreenTextAvailable();
// Font for screen text ("Tahoma" in the game's data; our own font file stands for it).
bool CreateScreenFont();
void ReleaseScreenFont();
