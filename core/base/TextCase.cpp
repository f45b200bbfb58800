#include "core/base/TextCase.h"

#include <cstring>

namespace {

// The letter pairs in table order (Windows-1250 byte values): A-Z, the nine
// Polish letters, then fifteen western letters. 0xCA/0xEA and 0xD3/0xF3 stand
// twice; the first occurrence decides and both map alike.
constexpr unsigned char kPolishUpper[] = {0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF};
constexpr unsigned char kPolishLower[] = {0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF};
constexpr unsigned char kWesternUpper[] = {0xC1, 0xC0, 0xC4, 0xC9, 0xC8, 0xCA, 0xCE, 0xCD,
                                           0xD3, 0xD4, 0xD6, 0xD9, 0xDA, 0xDC, 0xDF};
constexpr unsigned char kWesternLower[] = {0xE1, 0xE0, 0xE4, 0xE9, 0xE8, 0xEA, 0xEE, 0xED,
                                           0xF3, 0xF4, 0xF6, 0xF9, 0xFA, 0xFC, 0xFF};

constexpr strCaseTables MakeCaseTables()
{
    strCaseTables t{};
    int n = 0;
    for (int i = 0; i < 26; ++i, ++n) {
        t.upper[n] = static_cast<unsigned char>('A' + i);
        t.lower[n] = static_cast<unsigned char>('a' + i);
    }
    for (size_t i = 0; i < sizeof(kPolishUpper); ++i, ++n) {
        t.upper[n] = kPolishUpper[i];
        t.lower[n] = kPolishLower[i];
    }
    for (size_t i = 0; i < sizeof(kWesternUpper); ++i, ++n) {
        t.upper[n] = kWesternUpper[i];
        t.lower[n] = kWesternLower[i];
    }
    t.count = n;
    return t;
}

constexpr strCaseTables kCaseTables = MakeCaseTables();
static_assert(kCaseTables.count == CASE_PAIR_COUNT);

// Constant-initialised, so the tables are valid before any constructor runs.
constinit strCaseTables g_CaseTables = MakeCaseTables();

// Partner of c in the other row, found by the first pair whose `from` is c.
unsigned char Partner(const unsigned char* from, const unsigned char* to, unsigned char c)
{
    if (c == 0)
        return 0;
    for (int i = 0; i < g_CaseTables.count; ++i) {
        if (from[i] == c)
            return to[i];
    }
    return c;
}

char FoldAZ(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Copies at most CONTAINS_TEXT_CHARS characters; `to` holds one more.
void CopyBounded(char* to, const char* from)
{
    const size_t n = strnlen(from, CONTAINS_TEXT_CHARS);
    std::memcpy(to, from, n);
    to[n] = 0;
}

} // namespace

void BuildCaseTables()
{
    // Writes only on a difference, so a repeated call never races readers.
    if (std::memcmp(&g_CaseTables, &kCaseTables, sizeof(kCaseTables)) != 0)
        g_CaseTables = kCaseTables;
}

const strCaseTables& CaseTables() { return g_CaseTables; }

bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (!*text || FoldAZ(*text) != FoldAZ(*prefix))
            return false;
    return true;
}

int StrCmpNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const signed char ca = static_cast<signed char>(*a);
        const signed char cb = static_cast<signed char>(*b);
        if (ca == cb) {
            if (ca == 0)
                return 0;
            continue;
        }
        if (ca == 0)
            return -1;
        if (cb == 0)
            return 1;
        const signed char fa = static_cast<signed char>(FoldAZ(ca));
        const signed char fb = static_cast<signed char>(FoldAZ(cb));
        if (fa < fb)
            return -1;
        if (fa > fb)
            return 1;
    }
}

char ToUpperChar(char c)
{
    return static_cast<char>(Partner(g_CaseTables.lower, g_CaseTables.upper, static_cast<unsigned char>(c)));
}

void ToUpperString(char* text)
{
    if (!text)
        return;
    for (char* p = text; *p; ++p)
        *p = ToUpperChar(*p);
}

void ToLowerString(char* text)
{
    if (!text)
        return;
    for (char* p = text; *p; ++p)
        *p = static_cast<char>(Partner(g_CaseTables.upper, g_CaseTables.lower, static_cast<unsigned char>(*p)));
}

bool ContainsNoCase(const char* text, const char* part)
{
    if (!text || !part || !text[0] || !part[0])
        return false;
    char textCopy[CONTAINS_TEXT_CHARS + 1];
    char partCopy[CONTAINS_TEXT_CHARS + 1];
    CopyBounded(textCopy, text);
    CopyBounded(partCopy, part);
    ToLowerString(textCopy);
    ToLowerString(partCopy);
    return std::strstr(textCopy, partCopy) != nullptr;
}
