// Copying a text into a fixed character field, cut to the field: the field
// always ends with a terminator. A null text copies as the empty text.
#pragma once

#include <cstddef>
#include <cstring>

inline void CopyCut(char* field, size_t capacity, const char* text)
{
    if (!field || capacity == 0)
        return;
    const size_t length = text ? strnlen(text, capacity - 1) : 0;
    if (length)
        std::memmove(field, text, length);
    field[length] = 0;
}

template <size_t N> void CopyCut(char (&field)[N], const char* text) { CopyCut(field, N, text); }
