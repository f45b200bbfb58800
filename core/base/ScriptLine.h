// The line grammar shared by every text script: lines, keywords, tokens and
// the rest of a line. Token results live in a buffer of the routine's own,
// valid until the next call of the same routine on the same thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace vm { struct Float3; }
class ETextMgr;

constexpr int SCRIPT_LINE_CHARS = 256;     // the usual maximum line length
constexpr int SCRIPT_TOKEN_BUFFER = 512;   // token results; longer lines give "_string too long!"
constexpr int RAW_LINE_CHARS = 512;        // ReadLineRaw's maximum line length
constexpr int KEYWORD_CHARS = 255;         // characters of a first token that IsKeyword compares

// Reads one line (at most maxChars characters; `buffer` holds maxChars + 1).
// Tabs become blanks, CR before LF is dropped, text keys are expanded in place.
// When maxChars characters are stored, one more character is read: a newline
// ends the line, any other is dropped and the rest is the next line.
void ReadScriptLine(char* buffer, FILE* file, int maxChars);
// The same, expanding the keys of the given text manager instead of the
// global one (the text manager reads its language list this way).
void ReadScriptLine(char* buffer, FILE* file, int maxChars, const ETextMgr& keys);
// ReadScriptLine for reading loops: false (and the buffer empty) when the
// file has ended, so that no line is counted past the last one.
bool ReadNextScriptLine(char* buffer, FILE* file, int maxChars);
// The same without tab conversion and key expansion, at most 512 characters
// (`buffer` holds 513).
void ReadLineRaw(char* buffer, FILE* file);

constexpr uint64_t MAX_SCRIPT_FILE_BYTES = uint64_t{1} << 28;   // larger script files are not read

// A whole script file in memory (one read of the file), read line by line
// exactly as ReadScriptLine and ReadLineRaw read the open file.
class CScriptFile {
public:
    // Reads the file (a game path); false when it cannot be opened or read,
    // is no plain file or is larger than MAX_SCRIPT_FILE_BYTES.
    bool Open(const char* path);
    // Reads the rest of an open file (which stays open) in large blocks;
    // false when it holds more than MAX_SCRIPT_FILE_BYTES (nothing is kept).
    // A read error ends the text where it happened, as it ends a reading
    // loop over the open file.
    bool Read(FILE* file);
    void ReadLine(char* buffer, int maxChars);
    void ReadLine(char* buffer, int maxChars, const ETextMgr& keys);
    void ReadRawLine(char* buffer);
    // ReadLine without key expansion (for readers that run before the text
    // keys exist).
    void ReadLineNoKeys(char* buffer, int maxChars);
    // ReadLine for reading loops: false (and the buffer empty) when the text
    // has ended, as ReadNextScriptLine.
    bool ReadNextLine(char* buffer, int maxChars);
    // True once a read met the end of the text, as the end-of-file flag of
    // the open file would be.
    bool AtEnd() const { return m_bEnd; }
    // True when the text's last line has no line end (a file cut short
    // mostly ends this way).
    bool EndsMidLine() const { return !m_Text.empty() && m_Text.back() != '\n'; }

private:
    std::vector<uint8_t> m_Text;
    size_t m_Pos = 0;
    bool m_bEnd = false;
};

// Removes trailing blanks and tabs; the first character always stays.
void TrimTrailingBlanks(char* line);
// The first blank-delimited token equals the keyword ignoring the case of A-Z.
bool IsKeyword(const char* line, const char* keyword);
// Token n (0 is the keyword), separated by runs of blanks and tabs; empty
// when missing.
const char* GetToken(const char* line, int n);
// Everything after the first token, leading and trailing blanks and tabs cut.
const char* GetLineRest(const char* line);
// Three blank-separated numbers; nothing is written for a null or empty text.
void ParseVector3(const char* text, vm::Float3* out);
// Leading blanks skipped; the first character and the digits right after it
// read as a decimal number (the text must start with a digit).
int ParseDecimal(const char* text);
