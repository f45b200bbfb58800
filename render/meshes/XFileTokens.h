// The text of a .x file as a stream of tokens, read from one copy of the
// file in memory: words (numbers and names), quoted strings and braces.
// Blanks, line ends, ',' and ';' separate tokens; "//" and "#" at the start
// of a token begin a comment that runs to the end of the line.
#pragma once

#include "core/base/CNumber.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace xtokens {

enum ECharClass : uint8_t { CHAR_WORD, CHAR_SPACE, CHAR_OPEN, CHAR_CLOSE, CHAR_QUOTE };

struct strCharClasses {
    uint8_t of[256];
    constexpr strCharClasses() : of{}
    {
        for (int c = 0; c <= ' '; ++c)
            of[c] = CHAR_SPACE;
        of[static_cast<unsigned char>(',')] = CHAR_SPACE;
        of[static_cast<unsigned char>(';')] = CHAR_SPACE;
        of[static_cast<unsigned char>('{')] = CHAR_OPEN;
        of[static_cast<unsigned char>('}')] = CHAR_CLOSE;
        of[static_cast<unsigned char>('"')] = CHAR_QUOTE;
    }
};
constexpr strCharClasses CHAR_CLASSES;

inline uint8_t ClassOf(char c) { return CHAR_CLASSES.of[static_cast<unsigned char>(c)]; }

constexpr double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t EXACT_MANTISSA_LIMIT = uint64_t{1} << 53;

class CXTokens {
public:
    CXTokens(const char* text, size_t size) : m_P(text), m_End(text + size) {}

    // The first character of the next token, 0 at the end of the text.
    char Peek()
    {
        SkipSpace();
        return m_P < m_End ? *m_P : 0;
    }
    bool AtEnd()
    {
        SkipSpace();
        return m_P >= m_End;
    }
    size_t Remaining() const { return static_cast<size_t>(m_End - m_P); }
    // Consumes the brace Peek returned.
    void TakeBrace() { ++m_P; }

    // The next word (empty when the next token is no word).
    std::string_view Word()
    {
        SkipSpace();
        const char* start = m_P;
        while (m_P < m_End && ClassOf(*m_P) == CHAR_WORD)
            ++m_P;
        return {start, static_cast<size_t>(m_P - start)};
    }
    // The next token as a name: a word or a quoted string's text.
    std::string_view Name()
    {
        if (Peek() != '"')
            return Word();
        const char* start = ++m_P;
        while (m_P < m_End && *m_P != '"')
            ++m_P;
        const std::string_view text(start, static_cast<size_t>(m_P - start));
        if (m_P < m_End)
            ++m_P;
        return text;
    }
    // Skips the rest of a block whose opening brace was consumed, up to and
    // with its closing brace.
    void SkipBlock()
    {
        int depth = 1;
        while (depth > 0) {
            const char c = Peek();
            if (!c)
                return;
            if (c == '{' || c == '}') {
                ++m_P;
                depth += c == '{' ? 1 : -1;
            } else if (c == '"') {
                Name();
            } else {
                Word();
            }
        }
    }

    // The next value of a data list. False, consuming nothing, at a brace or
    // the end of the text: the list ends there. A quoted string reads as 0.
    bool Number(double* value) { return Value(value, &CXTokens::ParseNumber); }
    bool Integer(int64_t* value) { return Value(value, &CXTokens::ParseInteger); }

    // Saved places for a look ahead.
    const char* Mark() const { return m_P; }
    void Restore(const char* mark) { m_P = mark; }

private:
    template <typename T>
    bool Value(T* value, T (CXTokens::*parse)())
    {
        const char c = Peek();
        if (!c || c == '{' || c == '}')
            return false;
        if (c == '"') {
            Name();
            *value = 0;
            return true;
        }
        *value = (this->*parse)();
        return true;
    }
    void SkipSpace()
    {
        while (m_P < m_End) {
            const char c = *m_P;
            if (ClassOf(c) == CHAR_SPACE) {
                ++m_P;
            } else if (c == '#' || (c == '/' && m_P + 1 < m_End && m_P[1] == '/')) {
                const void* lineEnd = std::memchr(m_P, '\n', static_cast<size_t>(m_End - m_P));
                m_P = lineEnd ? static_cast<const char*>(lineEnd) + 1 : m_End;
            } else {
                return;
            }
        }
    }

    // A word as the C library's string-to-double reads it: its leading number,
    // 0 when there is none. Plain decimals are converted here (the result
    // rounds as the library's does); others go to the library.
    double ParseNumber()
    {
        const char* start = m_P;
        const char* p = m_P;
        bool negative = false;
        if (p < m_End && (*p == '-' || *p == '+'))
            negative = *p++ == '-';
        uint64_t mantissa = 0;
        int digits = 0;          // significant digits in the mantissa
        int exponent = 0;
        bool exact = true;
        bool any = false;
        for (; p < m_End && *p >= '0' && *p <= '9'; ++p) {
            any = true;
            if (digits < 19) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
                digits += mantissa != 0;
            } else {
                ++exponent;
                exact &= *p == '0';
            }
        }
        if (p < m_End && *p == '.') {
            for (++p; p < m_End && *p >= '0' && *p <= '9'; ++p) {
                any = true;
                if (digits < 19) {
                    mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
                    digits += mantissa != 0;
                    --exponent;
                } else {
                    exact &= *p == '0';
                }
            }
        }
        if (any && p < m_End && (*p == 'e' || *p == 'E')) {
            const char* e = p + 1;
            bool negativeExponent = false;
            if (e < m_End && (*e == '-' || *e == '+'))
                negativeExponent = *e++ == '-';
            if (e < m_End && *e >= '0' && *e <= '9') {
                int value = 0;
                for (; e < m_End && *e >= '0' && *e <= '9'; ++e)
                    value = value < 100000 ? value * 10 + (*e - '0') : value;
                exponent += negativeExponent ? -value : value;
                p = e;
            }
        }
        // Hexadecimal numbers, infinities and NaNs are the library's.
        const bool hex = any && mantissa == 0 && p < m_End && (*p == 'x' || *p == 'X');
        SkipWordRest();
        if (!any || hex || !exact || mantissa > EXACT_MANTISSA_LIMIT || exponent < -22 || exponent > 22)
            return LibraryNumber(start);
        double value = static_cast<double>(mantissa);
        value = exponent < 0 ? value / EXACT_POWERS_OF_TEN[-exponent] : value * EXACT_POWERS_OF_TEN[exponent];
        return negative ? -value : value;
    }

    // As the C library's decimal string-to-long: the leading integer, clamped
    // to the range of a long, 0 when there is none.
    int64_t ParseInteger()
    {
        const char* p = m_P;
        bool negative = false;
        if (p < m_End && (*p == '-' || *p == '+'))
            negative = *p++ == '-';
        uint64_t value = 0;
        bool overflow = false;
        for (; p < m_End && *p >= '0' && *p <= '9'; ++p) {
            const uint64_t digit = static_cast<uint64_t>(*p - '0');
            if (value > (static_cast<uint64_t>(INT64_MAX) - digit) / 10)
                overflow = true;
            else
                value = value * 10 + digit;
        }
        m_P = p;
        SkipWordRest();
        if (overflow)
            return negative ? INT64_MIN : INT64_MAX;
        return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    }

    void SkipWordRest()
    {
        while (m_P < m_End && ClassOf(*m_P) == CHAR_WORD)
            ++m_P;
    }

    // The word from `start` (up to m_P) through the library's conversion.
    double LibraryNumber(const char* start) const
    {
        const std::string word(start, static_cast<size_t>(m_P - start));
        return CStrToDouble(word.c_str());
    }

    const char* m_P;
    const char* m_End;
};

} // namespace xtokens

using xtokens::CXTokens;
