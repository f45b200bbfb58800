/*
 * Carries the log: the Log helpers build a line and hand it to EConsole::Print, which appends it
 * to the log file and moves it into the on-screen ring under one lock. The newest text stands in
 * the ring's last row, and older rows move towards row 0 until they drop out. The helpers go
 * through the global Console, so it must exist before the first of them is called.
 */
#include "core/console/Console.h"

#include "core/base/FileUtil.h"
#include "platform/math/VMath.h"
#include "platform/os/Os.h"
#include "render/frame/Rect.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr int kRingTextLimit = 1023;   // characters of one text that reach the ring
constexpr int kRingLineText = CONSOLE_LINE_CHARS - 1;
constexpr int kLogLine = 256;
} // namespace

EConsole::EConsole()
    : m_pBackground(std::make_unique<ERect>()),
      m_pLoadingPicture(std::make_unique<ERect>()),
      m_pProgressBar(std::make_unique<ERect>())
{
    // These arrays have no initialiser in the class; zeroing them makes each unused row read as an
    // empty text.
    std::memset(m_History, 0, sizeof(m_History));
    std::memset(m_Ring, 0, sizeof(m_Ring));
    std::memset(m_InputLine, 0, sizeof(m_InputLine));
    std::snprintf(m_StartFolder, sizeof(m_StartFolder), "%s", plat::StartFolder().c_str());
    SetValue("quit", 0.0f, 0);
}

// The list owns its nodes, so each successor is read before its node goes. The ERect members are
// released by their unique_ptr, which needs the complete type from Rect.h here.
EConsole::~EConsole()
{
    strConsoleVariable* node = m_pVariables;
    while (node) {
        strConsoleVariable* next = node->next;
        delete node;
        node = next;
    }
    m_pVariables = nullptr;
}

// Takes no lock itself, so the caller must hold m_PrintLock. The ranges overlap, hence memmove.
void EConsole::ScrollRing()
{
    std::memmove(m_Ring[0], m_Ring[1], sizeof(m_Ring[0]) * (CONSOLE_RING_LINES - 1));
    m_Ring[CONSOLE_RING_LINES - 1][0] = 0;
}

void EConsole::Print(const char* text)
{
    // Held over both file and ring, so lines from several threads keep the same order in each and
    // the pieces of one text stay together. The mutex is not recursive: nothing called from here
    // may call Print.
    std::lock_guard<std::mutex> lock(m_PrintLock);
    ScrollRing();
    if (!text || !text[0])
        return;

    // The file gets the whole text; the limit of 1,023 characters below applies to the ring only.
    AppendLineToFile("!console.txt", text);

    size_t remaining = std::strlen(text);
    if (remaining > static_cast<size_t>(kRingTextLimit))
        remaining = kRingTextLimit;
    const char* piece = text;
    for (;;) {
        // A text of 400 characters fills three rows with 159, 159 and 82. Scrolling happens only
        // while something remains, so exactly 159 characters leave no empty row behind.
        const size_t n = remaining < static_cast<size_t>(kRingLineText) ? remaining : kRingLineText;
        char* line = m_Ring[CONSOLE_RING_LINES - 1];
        std::memcpy(line, piece, n);
        line[n] = 0;
        piece += n;
        remaining -= n;
        if (remaining == 0)
            break;
        ScrollRing();
    }
}

// "BackupConsole" must be set before this call to have an effect. The old log is removed either
// way, after the copy if one is wanted.
void EConsole::BackupLog()
{
    const strConsoleVariable* backup = FindVariable("BackupConsole");
    if (backup && backup->value != 0.0f) {
        const plat::LocalTime t = plat::GetLocalTime();
        char name[128];
        // Hyphens stand in the time because Windows file names cannot hold a colon. Numbers are
        // not padded, so 9:05:00 gives 9-5-0.
        std::snprintf(name, sizeof(name), "!Console %i-%i-%i at %i-%i-%i.txt", t.year, t.month, t.day,
                      t.hour, t.minute, t.second);
        plat::CopyFile("!Console.txt", name);
    }
    plat::RemoveFile("!Console.txt");
}

// ---- Log helpers -------------------------------------------------------------
// Each formats into a 256-character line; a longer line is cut, never overrun.

namespace {
// The arguments reach snprintf unchecked, so their types must match the format. Callers pass their
// texts as arguments for %s, so a percent sign in them prints as written.
template <typename... Args>
void LogFormatted(const char* format, Args... args)
{
    char line[kLogLine];
    std::snprintf(line, sizeof(line), format, args...);
    Console.Print(line);
}
} // namespace

void LogLine(const char* text) { Console.Print(text); }
void LogStr2(const char* a, const char* b) { LogFormatted("%s%s", a, b); }
void LogStr3(const char* a, const char* b, const char* c) { LogFormatted("%s%s%s", a, b, c); }
void LogStr4(const char* a, const char* b, const char* c, const char* d)
{
    LogFormatted("%s%s%s%s", a, b, c, d);
}
void LogStr5(const char* a, const char* b, const char* c, const char* d, const char* e)
{
    LogFormatted("%s%s%s%s%s", a, b, c, d, e);
}
void LogStr3Int(const char* a, const char* b, const char* c, int32_t value)
{
    LogFormatted("%s%s%s%i", a, b, c, value);
}
void LogStr2Unsigned(const char* a, const char* b, uint32_t value) { LogFormatted("%s%s%u", a, b, value); }
void LogInt(const char* text, int32_t value) { LogFormatted("%s%i", text, value); }
void LogUnsigned(const char* text, uint32_t value) { LogFormatted("%s%u", text, value); }
void LogFloat(const char* text, float value) { LogFormatted("%s%f", text, static_cast<double>(value)); }
void LogFloatB(const char* text, double value) { LogFormatted("%s%f", text, value); }
void LogVector(const char* text, const vm::Float3& v)
{
    char line[260];
    std::snprintf(line, sizeof(line), "%s(%.2f, %.2f, %.2f)", text, static_cast<double>(v.x),
                  static_cast<double>(v.y), static_cast<double>(v.z));
    Console.Print(line);
}
void LogQpfTimer(int32_t timer) { LogFormatted("%s%f", "Using QPF with timer ", static_cast<double>(timer)); }
