// The console object: the log (on-screen ring and "!console.txt"), the
// console variables, and later the developer console and the loading screen.
#pragma once

#include "core/base/Log.h"

#include <cstdint>
#include <memory>
#include <mutex>

class ERect;

constexpr int CONSOLE_RING_LINES = 128;
constexpr int CONSOLE_LINE_CHARS = 160;
constexpr int CONSOLE_HISTORY_LINES = 64;
constexpr int CONSOLE_VARIABLE_NAME = 128;
constexpr int CONSOLE_TYPED_CHARS = 79;      // characters typed into the input line at most
constexpr int CREDITS_LINES = 200;
constexpr int CREDITS_LINE_CHARS = 128;      // texts up to 127 characters

// One named value of the console's variable list (newest at the head).
struct strConsoleVariable {
    char name[CONSOLE_VARIABLE_NAME];
    float value;
    uint8_t origin;              // 1 when the value last came from "ar.cfg"
    strConsoleVariable* next;    // next older node
    strConsoleVariable* prev;    // next newer node
};

class EConsole {
public:
    EConsole();
    virtual ~EConsole();
    EConsole(const EConsole&) = delete;
    EConsole& operator=(const EConsole&) = delete;

    // ---- Log ----
    // Appends one line to "!console.txt" and to the on-screen ring. Null or
    // empty text only scrolls the ring. Safe to call from any thread.
    void Print(const char* text);
    // Start-up handling of the previous run's log ("BackupConsole").
    void BackupLog();
    // Ring line i, 0 the oldest, 127 the newest.
    const char* RingLine(int i) const { return m_Ring[i]; }

    // ---- Variables ----
    strConsoleVariable* FindVariable(const char* name) const;
    strConsoleVariable* SetValue(const char* name, float value, uint8_t origin);
    void SetVariable(const char* name, const char* valueText, uint8_t origin);
    void ExecFile(const char* fileName);
    // At every world start: the stored settings are applied again, rounded
    // to two decimals; commands and names that act on the world are skipped.
    void ReapplyVariables();
    // Stores the vocabulary with the current values (developer console).
    void RegisterVariables();
    strConsoleVariable* VariableListHead() const { return m_pVariables; }

    // Folder that was the start folder when the console was built.
    const char* StartFolder() const { return m_StartFolder; }

    // ---- Developer console (DevConsole.cpp, DevConsoleRender.cpp) ----
    // Closes the console; keyboard direct mode comes back.
    void Close();
    // A key-down message (virtual-key code) while the console is open.
    void OnKey(uint32_t key);
    // Tab: completes the input line to the one variable it begins, or lists
    // every variable it begins.
    void Complete();
    // Enter: runs the input line as a command or a variable setting.
    void Execute();
    // Drawn after the menu or the game overlay: the open console, or the
    // newest lines while it is closed.
    void Render();
    void RenderRecentLines();
    // Start-up: a fresh input line, history position and cursor.
    void ResetInput();
    // World leave: the background's vertical buffer goes with the device's
    // world resources (made again at the next opening).
    void ReleaseBackground();

    const char* InputLine() const { return m_InputLine; }
    uint32_t Cursor() const { return m_Cursor; }
    uint32_t HistoryPos() const { return m_HistoryPos; }
    // History line i: 0 the fresh line, 1-63 the entered lines, newest first.
    const char* HistoryLine(int i) const { return m_History[i]; }

    int32_t numconsolelines = 5;
    uint8_t m_bOpen = 0;
    std::unique_ptr<ERect> m_pBackground;   // "czarne.tga" behind the open console

    // ---- Loading screen and credits (LoadingScreen.cpp, Credits.cpp) ----
    std::unique_ptr<ERect> m_pLoadingPicture;
    std::unique_ptr<ERect> m_pProgressBar;
    double m_LastLoadingDraw = 0.0;   // seconds of the high-resolution clock
    int32_t m_LoadingStepTotal = 0;
    int32_t m_LoadingStepCount = 0;
    uint8_t m_bLoadingActive = 0;
    // Raised by each loading step; the level dialogues wait for it.
    int32_t m_DialogueWaitCount = 0;
    uint8_t m_bCreditsBuilt = 0;
    int32_t m_CreditsLineCount = 0;
    char m_CreditsLines[CREDITS_LINES][CREDITS_LINE_CHARS] = {};
    float m_CreditsScroll = 0.0f;     // layout units of the 1024 x 768 screen

private:
    void ScrollRing();

    char m_History[CONSOLE_HISTORY_LINES][CONSOLE_LINE_CHARS];
    uint32_t m_HistoryPos = 0;
    strConsoleVariable* m_pVariables = nullptr;
    char m_Ring[CONSOLE_RING_LINES][CONSOLE_LINE_CHARS];
    char m_InputLine[CONSOLE_LINE_CHARS];
    uint32_t m_Cursor = 0;
    char m_StartFolder[512];
    std::mutex m_PrintLock;
};

extern EConsole& Console;

// At every world start, before the re-apply: "EnableAntialiasing 0".
void ResetAntialiasingVariable();
