/*
 * Cuts script text into lines and lines into tokens. ReadLineChars holds the line rules once and
 * draws its characters either from an open file or from the memory of CScriptFile, so both sources
 * split lines alike; text keys are expanded afterwards, on the finished line. GetToken and
 * GetLineRest both start with PrepareTokens, which trims a copy of the line in the routine's own
 * buffer, and ParseVector3 is built on GetLineRest.
 */
#include "core/base/ScriptLine.h"

#include "core/base/CNumber.h"
#include "core/base/FileUtil.h"
#include "core/base/TextMgr.h"
#include "platform/math/VMath.h"

#include <cstring>

namespace {

constexpr char kTooLong[] = "_string too long!";

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// The characters of an open file.
struct strFileChars {
    FILE* file;
    int Get() { return std::getc(file); }
    void Unget(int c) { std::ungetc(c, file); }
};

// The characters of a file's text in memory; meeting its end sets the flag.
struct strTextChars {
    const uint8_t* text;
    size_t size;
    // Pointers to the reader's own members, because ReadLineChars takes its source by value and
    // the position must last until the next line.
    size_t* pos;
    bool* end;
    int Get()
    {
        // The flag is set only by an attempt to read past the last character, not by reading that
        // character itself.
        if (*pos >= size) {
            *end = true;
            return EOF;
        }
        return text[(*pos)++];
    }
    // Valid only after a Get that returned a character; ReadLineChars checks for EOF before it
    // calls this, since Get does not advance at the end.
    void Unget(int) { --*pos; }
};

// Reads one line of at most maxChars characters into buffer (maxChars + 1).
// Lines may end in LF or CR LF; the CR of a CR LF pair is not stored.
template <typename Chars>
void ReadLineChars(char* buffer, Chars chars, int maxChars, bool tabsToBlanks)
{
    int n = 0;
    for (;;) {
        int c = chars.Get();
        if (c == EOF || c == '\n')
            break;
        if (c == '\r') {
            // One character of lookahead tells a CR LF pair from a lone CR. After a lone CR the
            // looked-at character is put back and the CR is stored like any other.
            const int next = chars.Get();
            if (next == '\n')
                break;
            if (next != EOF)
                chars.Unget(next);
        }
        // Tested after the line ends, so a line of exactly maxChars characters still consumes its
        // own LF or CR LF. With maxChars 3, "abcdef" gives "abc", loses the d, and the next line
        // is "ef".
        if (n >= maxChars)
            break;   // the character after a full line is dropped; the rest is the next line
        if (tabsToBlanks && c == '\t')
            c = ' ';
        buffer[n++] = static_cast<char>(c);
    }
    buffer[n] = 0;
}

// Shared start of GetToken and GetLineRest: the line without leading and
// trailing blanks and tabs in `work`, or null when the line is too long.
char* PrepareTokens(const char* line, char* work)
{
    // The longest line accepted has 511 characters, which with its terminator just fills the work
    // buffer.
    if (strnlen(line, SCRIPT_TOKEN_BUFFER) >= static_cast<size_t>(SCRIPT_TOKEN_BUFFER))
        return nullptr;
    while (IsSeparator(*line))
        ++line;
    // The line may be a routine's own earlier result (ParseVector3 reads the
    // rest of GetLineRest's result), so the copy may overlap.
    size_t n = std::strlen(line);
    std::memmove(work, line, n + 1);
    while (n > 0 && IsSeparator(work[n - 1]))
        work[--n] = 0;
    return work;
}

char* SkipToken(char* p)
{
    // At the end of the text neither loop moves, so skipping more tokens than there are stays on
    // the terminator and GetToken returns an empty text.
    while (*p && !IsSeparator(*p))
        ++p;
    while (IsSeparator(*p))
        ++p;
    return p;
}

} // namespace

void ReadScriptLine(char* buffer, FILE* file, int maxChars, const ETextMgr& keys)
{
    if (!buffer)
        return;
    if (!file || maxChars < 0) {
        buffer[0] = 0;
        return;
    }
    ReadLineChars(buffer, strFileChars{file}, maxChars, true);
    // The size passed is that of the whole buffer, including the place for the terminator.
    keys.ExpandKeys(buffer, static_cast<size_t>(maxChars) + 1);
}

void ReadScriptLine(char* buffer, FILE* file, int maxChars)
{
    ReadScriptLine(buffer, file, maxChars, TextMgr);
}

bool ReadNextScriptLine(char* buffer, FILE* file, int maxChars)
{
    if (buffer)
        buffer[0] = 0;
    if (!buffer || !file)
        return false;
    // One character is read and put back to see whether the file has ended; an empty line still
    // counts as a line and returns true.
    const int next = std::fgetc(file);
    if (next == EOF)
        return false;
    std::ungetc(next, file);
    ReadScriptLine(buffer, file, maxChars);
    return true;
}

void ReadLineRaw(char* buffer, FILE* file)
{
    if (!buffer)
        return;
    if (!file) {
        buffer[0] = 0;
        return;
    }
    ReadLineChars(buffer, strFileChars{file}, RAW_LINE_CHARS, false);
}

bool CScriptFile::Open(const char* path)
{
    m_Pos = 0;
    m_bEnd = false;
    return ReadWholeFile(path, MAX_SCRIPT_FILE_BYTES, &m_Text) == EFileRead::Ok;
}

bool CScriptFile::Read(FILE* file)
{
    constexpr size_t kBlock = size_t{1} << 16;
    m_Text.clear();
    m_Pos = 0;
    m_bEnd = false;
    if (!file)
        return false;
    for (;;) {
        const size_t held = m_Text.size();
        if (held > MAX_SCRIPT_FILE_BYTES) {
            // Swapping with an empty vector releases the storage, which clear would keep.
            std::vector<uint8_t>().swap(m_Text);
            return false;
        }
        m_Text.resize(held + kBlock);
        const size_t got = std::fread(m_Text.data() + held, 1, kBlock, file);
        // Cuts the block back to the bytes that really arrived, so the text never contains the
        // zeros that resize added.
        m_Text.resize(held + got);
        if (got < kBlock)
            return true;
    }
}

void CScriptFile::ReadLine(char* buffer, int maxChars, const ETextMgr& keys)
{
    ReadLineNoKeys(buffer, maxChars);
    // For a negative maxChars the line is already empty and the size below would be meaningless,
    // so no keys are expanded.
    if (buffer && maxChars >= 0)
        keys.ExpandKeys(buffer, static_cast<size_t>(maxChars) + 1);
}

void CScriptFile::ReadLine(char* buffer, int maxChars) { ReadLine(buffer, maxChars, TextMgr); }

void CScriptFile::ReadLineNoKeys(char* buffer, int maxChars)
{
    if (!buffer)
        return;
    if (maxChars < 0) {
        buffer[0] = 0;
        return;
    }
    ReadLineChars(buffer, strTextChars{m_Text.data(), m_Text.size(), &m_Pos, &m_bEnd}, maxChars, true);
}

void CScriptFile::ReadRawLine(char* buffer)
{
    if (buffer)
        ReadLineChars(buffer, strTextChars{m_Text.data(), m_Text.size(), &m_Pos, &m_bEnd}, RAW_LINE_CHARS, false);
}

bool CScriptFile::ReadNextLine(char* buffer, int maxChars)
{
    if (!buffer)
        return false;
    buffer[0] = 0;
    if (m_Pos >= m_Text.size()) {
        m_bEnd = true;
        return false;
    }
    ReadLine(buffer, maxChars);
    return true;
}

void TrimTrailingBlanks(char* line)
{
    if (!line)
        return;
    size_t n = std::strlen(line);
    while (n > 1 && IsSeparator(line[n - 1]))
        line[--n] = 0;
}

bool IsKeyword(const char* line, const char* keyword)
{
    if (!line || !keyword)
        return false;
    while (*line == ' ')
        ++line;
    size_t n = 0;
    while (line[n] && !IsSeparator(line[n]) && n < static_cast<size_t>(KEYWORD_CHARS))
        ++n;
    // Comparing lengths first means that a keyword which is only the beginning of the token does
    // not match: "go" differs from "gold".
    if (std::strlen(keyword) != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char a = line[i];
        char b = keyword[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

const char* GetToken(const char* line, int n)
{
    // GetLineRest has a separate buffer, so one result of each routine can be held at the same
    // time, but a second GetToken call overwrites the first result.
    thread_local char result[SCRIPT_TOKEN_BUFFER];
    if (!line) {
        result[0] = 0;
        return result;
    }
    char* p = PrepareTokens(line, result);
    if (!p)
        return kTooLong;
    // For "size  4 8" and n = 1 the loop moves p to "4 8", and the terminator written below leaves
    // "4".
    for (int i = 0; i < n; ++i)
        p = SkipToken(p);
    char* end = p;
    while (*end && !IsSeparator(*end))
        ++end;
    *end = 0;
    return p;
}

const char* GetLineRest(const char* line)
{
    thread_local char result[SCRIPT_TOKEN_BUFFER];
    if (!line) {
        result[0] = 0;
        return result;
    }
    char* p = PrepareTokens(line, result);
    if (!p)
        return kTooLong;
    return SkipToken(p);
}

void ParseVector3(const char* text, vm::Float3* out)
{
    if (!text || !out || !text[0])
        return;
    char rest[SCRIPT_TOKEN_BUFFER];
    // A copy is needed because the GetLineRest call for z overwrites the buffer that this result
    // lives in. For "1 2 3" the conversions start at "1 2 3", "2 3" and "3".
    std::snprintf(rest, sizeof(rest), "%s", GetLineRest(text));
    out->x = static_cast<float>(CStrToDouble(text));
    out->y = static_cast<float>(CStrToDouble(rest));
    out->z = static_cast<float>(CStrToDouble(GetLineRest(rest)));
}

int ParseDecimal(const char* text)
{
    if (!text)
        return 0;
    while (*text == ' ')
        ++text;
    // Unsigned arithmetic: an overlong digit run wraps instead of overflowing.
    unsigned value = static_cast<unsigned>(*text - '0');
    // The test keeps ++text from stepping over the terminator of an empty text. For "42x" the
    // value goes from 4 to 4 * 10 + 2 = 42 and the x ends the loop.
    if (*text) {
        for (++text; *text >= '0' && *text <= '9'; ++text)
            value = value * 10u + static_cast<unsigned>(*text - '0');
    }
    return static_cast<int>(value);
}
