// The developer console: opening and closing, typing, history, name
// completion and running the entered line.
#include "core/console/DevConsole.h"

#include "core/base/CNumber.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/ObjectOps.h"
#include "farm/FBMgr.h"
#include "render/frame/Rect.h"
#include "render/skin/SkinMesh.h"
#include "render/skin/SkinModel.h"
#include "ui/Menu.h"
#include "world/Dialogs.h"

#include <cstdio>
#include <cstring>

namespace {

// Virtual-key codes the console reads.
constexpr uint32_t VK_BACKSPACE = 0x08;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_ENTER = 0x0D;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_INSERT = 0x2D;
constexpr uint32_t VK_DELETE = 0x2E;
constexpr uint32_t VK_PERIOD = 0xBE;
constexpr uint32_t VK_MINUS = 0xBD;
constexpr uint32_t VK_BACKSLASH = 0xDC;
constexpr uint32_t VK_GRAVE = 0xC0;

constexpr uint32_t BACKGROUND_COLOUR = 0xFFFFFFFFu;
constexpr uint32_t BACKGROUND_TINT = 0x80FFFFFFu;
constexpr int32_t PLAYED_ANIMATION_MODE = 1;

// The character a key types, or 0.
char TypedCharacter(uint32_t key)
{
    // Key codes and characters share numbers here: VK_DELETE is 0x2E, the character code of '.',
    // yet it must give 0 so that OnKey treats it as an editing key.
    switch (key) {
    case VK_PERIOD: return '.';
    case VK_MINUS:
    case VK_INSERT:
    case '_': return '_';
    case VK_BACKSLASH:
    case '\\': return '\\';
    case VK_SPACE: return ' ';
    default: break;
    }
    // Letter keys arrive as capital codes, so 'Q' types 'q'. Case does not matter for the names,
    // which are compared ignoring it.
    if (key >= 'A' && key <= 'Z')
        return static_cast<char>(key - 'A' + 'a');
    if (key >= '0' && key <= '9')
        return static_cast<char>(key);
    return 0;
}

// "Anim" object [animation]; the whole line is logged when it plays.
void AnimCommand(const char* objectName, const char* animation, const char* line)
{
    const HOBJECT object = Engine.FindObjectByName(objectName, false, false);
    if (!object) {
        Console.Print("Object not found");
        return;
    }
    // Tested before any use of the mesh, since the steps below go through this pointer.
    if (!object->pSkinMesh) {
        Console.Print("Object corrupted!");
        return;
    }
    if (object->ObjectType != OBJECT_SKINMESH) {
        Console.Print("NOT a skinmesh");
        return;
    }
    // A missing second word arrives as an empty string and asks for the list of names instead of
    // playing anything.
    if (!animation[0]) {
        Console.Print("Anim list:");
        if (const strSkinMesh* model = object->pSkinMesh->m_pStr) {
            for (const strSkinAnimation& a : model->Animations) {
                char line[CONSOLE_LINE_CHARS + 4];
                // The console shows a line at most: a long name is cut.
                std::snprintf(line, sizeof(line), "  %.*s", static_cast<int>(sizeof(line) - 3), a.szName);
                Console.Print(line);
            }
        }
        return;
    }
    if (!object->pSkinMesh->HasAnimation(animation)) {
        Console.Print("No such anim in model");
        return;
    }
    // Reached just when the mesh has the named animation, so the echo below means that it was
    // started.
    PlayObjectAnimation(object, animation, PLAYED_ANIMATION_MODE, 1.0f);
    Console.Print(line);
}

} // namespace

// ---- The hooks of the engine ---------------------------------------------------------

void ResetDeveloperConsole() { Console.ResetInput(); }

void OpenDeveloperConsole()
{
    if (Console.m_bOpen || g_DialogState.bPhaseActive || !g_Settings.WarzywnikEnable || Menu.m_bOn)
        return;
    ERect& background = *Console.m_pBackground;
    background.Create("czarne.tga", 0.0f, 0.0f, static_cast<float>(g_Settings.ScreenWidth),
                      static_cast<float>(g_Settings.ScreenHeight) * 0.5f, BACKGROUND_COLOUR);
    background.SetColor(BACKGROUND_TINT);
    Console.m_bOpen = 1;
    // Keys now come as window messages.
    Engine.KeyboardDirectModeOff();
    // Registered at each opening, so completion and value queries work on fresh values instead of
    // those from the last opening.
    Console.RegisterVariables();
}

void ReleaseDeveloperConsoleObject() { Console.ReleaseBackground(); }

// ---- The console -------------------------------------------------------------------

void EConsole::ResetInput()
{
    m_InputLine[0] = 0;
    m_Cursor = 0;
    m_HistoryPos = 0;
}

void EConsole::ReleaseBackground()
{
    // Made again at the next opening.
    m_pBackground = std::make_unique<ERect>();
}

void EConsole::Close()
{
    m_bOpen = 0;
    // Undoes the switch made on opening, and is skipped if direct mode is already on.
    if (!Engine.m_bKeyboardDirectMode)
        Engine.KeyboardDirectModeOn();
    ReleaseBackground();
}

// Edits the line in place. The cursor must stay within 0..length, because the move sizes below
// subtract it from the unsigned length and would wrap if it were larger.
void EConsole::OnKey(uint32_t key)
{
    if (key == VK_GRAVE) {
        Close();
        return;
    }
    const size_t length = std::strlen(m_InputLine);
    if (const char c = TypedCharacter(key)) {
        // A full line refuses new characters but still accepts the editing keys, as they type
        // nothing.
        if (length >= static_cast<size_t>(CONSOLE_TYPED_CHARS))
            return;
        // The + 1 moves the terminator as well: typing 'o' into "fg" at cursor 1 shifts "g" and
        // its end mark, giving "fog" with the cursor at 2.
        std::memmove(m_InputLine + m_Cursor + 1, m_InputLine + m_Cursor, length - m_Cursor + 1);
        m_InputLine[m_Cursor++] = c;
        return;
    }
    switch (key) {
    case VK_BACKSPACE:
        if (m_Cursor > 0) {
            // At the end of the line just the terminator moves: "fogg" with the cursor at 4
            // becomes "fog".
            std::memmove(m_InputLine + m_Cursor - 1, m_InputLine + m_Cursor, length - m_Cursor + 1);
            --m_Cursor;
        }
        break;
    case VK_DELETE:
        if (m_Cursor < length)
            std::memmove(m_InputLine + m_Cursor, m_InputLine + m_Cursor + 1, length - m_Cursor);
        break;
    case VK_LEFT:
        if (m_Cursor > 0)
            --m_Cursor;
        break;
    case VK_RIGHT:
        if (m_Cursor < length)
            ++m_Cursor;
        break;
    case VK_UP: {
        // Row 1 holds the newest line and higher rows are older. The step is refused at the end of
        // the array or at an empty row, leaving the input as it was.
        const uint32_t p = m_HistoryPos + 1;
        if (p >= static_cast<uint32_t>(CONSOLE_HISTORY_LINES) || !m_History[p][0])
            break;
        std::memcpy(m_InputLine, m_History[p], sizeof(m_InputLine));
        m_Cursor = static_cast<uint32_t>(std::strlen(m_InputLine));
        m_HistoryPos = p;
        break;
    }
    case VK_DOWN:
        // Stepping down from row 1 loads row 0, which Execute keeps empty, so the input line is
        // cleared.
        if (m_HistoryPos != 0) {
            --m_HistoryPos;
            std::memcpy(m_InputLine, m_History[m_HistoryPos], sizeof(m_InputLine));
            m_Cursor = static_cast<uint32_t>(std::strlen(m_InputLine));
        }
        break;
    case VK_TAB:
        Complete();
        break;
    case VK_ENTER:
        Execute();
        break;
    default:
        break;
    }
}

void EConsole::Complete()
{
    if (!m_InputLine[0])
        return;
    int matches = 0;
    const strConsoleVariable* match = nullptr;
    // Walks the stored variables, not the vocabulary table, so a name can be completed once it has
    // been registered or set. The last match is remembered, but it is used just when it is the
    // sole one.
    for (const strConsoleVariable* node = m_pVariables; node; node = node->next) {
        if (StartsWithNoCase(node->name, m_InputLine)) {
            ++matches;
            match = node;
        }
    }
    if (matches == 1) {
        // A stored name may be longer than anything typed: it is cut to the
        // typing limit.
        const size_t n = strnlen(match->name, CONSOLE_TYPED_CHARS);
        std::memcpy(m_InputLine, match->name, n);
        m_InputLine[n] = 0;
        m_Cursor = static_cast<uint32_t>(n);
        return;
    }
    if (matches > 1) {
        // With several matches the typed text is left alone, so the user can add letters and press
        // Tab again.
        for (const strConsoleVariable* node = m_pVariables; node; node = node->next) {
            if (!StartsWithNoCase(node->name, m_InputLine))
                continue;
            char line[CONSOLE_VARIABLE_NAME + 64];
            std::snprintf(line, sizeof(line), "%s %f", node->name, static_cast<double>(node->value));
            Print(line);
        }
    }
}

void EConsole::Execute()
{
    char line[CONSOLE_LINE_CHARS];
    // Works on a copy, because the input line is cleared before the command runs.
    std::memcpy(line, m_InputLine, sizeof(line));
    char arg1[SCRIPT_TOKEN_BUFFER];
    char arg2[SCRIPT_TOKEN_BUFFER];
    std::snprintf(arg1, sizeof(arg1), "%s", GetToken(line, 1));
    std::snprintf(arg2, sizeof(arg2), "%s", GetToken(line, 2));
    char name[CONSOLE_LINE_CHARS];
    const size_t nameLength = std::strcspn(line, " \t");
    std::memcpy(name, line, nameLength);
    name[nameLength] = 0;

    if (line[0]) {
        // Moves rows 1 to CONSOLE_HISTORY_LINES - 2 down by one, which drops the oldest line and
        // frees row 1. The ranges overlap, hence memmove. Row 0 is the blank line below the newest
        // entry.
        std::memmove(m_History[2], m_History[1], sizeof(m_History[0]) * (CONSOLE_HISTORY_LINES - 2));
        m_History[0][0] = 0;
        std::memcpy(m_History[1], line, sizeof(line));
        m_HistoryPos = 0;
    }
    m_InputLine[0] = 0;
    m_Cursor = 0;

    // The built-in words are tested before the variables, so a variable with one of these names
    // cannot be read or set by typing it here.
    if (StrCmpNoCase(name, "Anim") == 0) {
        AnimCommand(arg1, arg2, line);
        return;
    }
    // Before the fruit world has started, the word falls through and is treated as an ordinary
    // variable name.
    if (StrCmpNoCase(name, "fruit") == 0 && g_Settings.FruitWorldStarted) {
        // A negative number turns into a huge unsigned one, so -1 is held to the last kind, just
        // like a number that is too large.
        unsigned long kind = static_cast<unsigned long>(CStrToLong(arg1));
        if (kind > MAX_FRUIT_KINDS - 1)
            kind = MAX_FRUIT_KINDS - 1;
        g_FBMgr.m_FruitInput[kind] = static_cast<int32_t>(CStrToLong(arg2));
        Print("Sfruit set ok");
        return;
    }
    if (StrCmpNoCase(name, "quit") == 0) {
        Engine.Quit(nullptr);
        return;
    }
    if (StrCmpNoCase(name, "VersionFor") == 0) {
        Print(" ");
        Print("Vertical slice");
        return;
    }
    if (StrCmpNoCase(name, "exec") == 0) {
        if (arg1[0])
            ExecFile(arg1);
        return;
    }
    if (StrCmpNoCase(name, "close") == 0) {
        Close();
        return;
    }
    // Swallowed without an echo and without storing anything.
    if (StrCmpNoCase(name, "DebugWarzones") == 0)
        return;

    // A name alone is a query: it prints the stored value, as in "fov == 75.000000" with the name
    // as typed, or echoes the line if nothing is stored. SetVariable is not called on this path.
    if (!arg1[0]) {
        if (const strConsoleVariable* v = FindVariable(name)) {
            char text[CONSOLE_VARIABLE_NAME + 64];
            std::snprintf(text, sizeof(text), "%s == %f", name, static_cast<double>(v->value));
            Print(text);
        } else {
            Print(line);
        }
        return;
    }
    Print(line);
    SetVariable(name, arg1, 0);
}
