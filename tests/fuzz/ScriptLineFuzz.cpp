// The script-line grammar and the number and vector texts: lines of a script
// read at the input's chosen length, then split into keyword, tokens and rest.
#include "tests/fuzz/FuzzTarget.h"

#include "core/base/CNumber.h"
#include "core/base/ScriptLine.h"
#include "platform/math/VMath.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr char kTooLong[] = "_string too long!";

bool HasSeparator(const char* text) { return std::strpbrk(text, " \t") != nullptr; }

void CheckLine(const char* line)
{
    // Tokens and the rest are terminated within their buffers, tokens hold
    // no separators (but for the too-long marker), and the rest neither
    // starts nor ends with one.
    for (int n = 0; n < 4; ++n) {
        const char* token = GetToken(line, n);
        FUZZ_CHECK(fuzz::IsTerminated(token, SCRIPT_TOKEN_BUFFER));
        FUZZ_CHECK(std::strcmp(token, kTooLong) == 0 || !HasSeparator(token));
    }
    const char* rest = GetLineRest(line);
    FUZZ_CHECK(fuzz::IsTerminated(rest, SCRIPT_TOKEN_BUFFER));
    const size_t restLength = std::strlen(rest);
    if (restLength > 0) {
        FUZZ_CHECK(rest[0] != ' ' && rest[0] != '\t');
        FUZZ_CHECK(rest[restLength - 1] != ' ' && rest[restLength - 1] != '\t');
    }
    // The routines read their own results again, as callers do.
    GetLineRest(GetLineRest(line));
    GetToken(GetToken(line, 1), 0);
    vm::Float3 v{1.0f, 2.0f, 3.0f};
    ParseVector3(GetLineRest(line), &v);
    ParseVector3(line, &v);
    IsKeyword(line, GetToken(line, 0));
    ParseDecimal(GetToken(line, 1));
    CStrToDouble(line);
    CStrToLong(rest);
}

} // namespace

FUZZ_TARGET(script_line)(const uint8_t* data, size_t size)
{
    // The first byte chooses the line length the script is read with.
    const int maxChars = size > 0 ? data[0] * 2 : SCRIPT_LINE_CHARS;
    if (size > 0) {
        ++data;
        --size;
    }
    FILE* file = fuzz::OpenInput(data, size);
    char line[RAW_LINE_CHARS + 1];
    int lines = 0;
    while (!std::feof(file) && !std::ferror(file)) {
        FUZZ_CHECK(++lines <= static_cast<int>(size) + 1);   // every read takes at least one byte or ends
        if (lines % 2 == 0) {
            ReadScriptLine(line, file, maxChars);
            FUZZ_CHECK(std::strlen(line) <= static_cast<size_t>(maxChars));
        } else {
            ReadLineRaw(line, file);
            FUZZ_CHECK(std::strlen(line) <= static_cast<size_t>(RAW_LINE_CHARS));
        }
        CheckLine(line);
        TrimTrailingBlanks(line);
        {
            const size_t n = std::strlen(line);
            FUZZ_CHECK(n <= 1 || (line[n - 1] != ' ' && line[n - 1] != '\t'));
        }
    }
    std::fclose(file);
}
