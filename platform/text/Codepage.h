// The game's texts are Windows-1250 (Central European). They are converted
// to Unicode through this explicit table, never through the system locale.
#pragma once

#include <cstddef>

namespace plat {

// The UTF-16 character of one Windows-1250 byte. Bytes below 0x80 are ASCII;
// the five bytes the code page leaves undefined (0x81, 0x83, 0x88, 0x90,
// 0x98) give U+FFFD.
char16_t Cp1250ToUtf16(unsigned char c);

// Converts a zero-terminated Windows-1250 string into `out`, which holds
// `capacity` characters including the terminating zero: at most capacity - 1
// characters are written, the rest of a longer text is cut off, and `out` is
// always terminated when capacity > 0. A null `text` converts as "". Returns
// the number of characters written, not counting the terminator.
size_t Cp1250ToUtf16String(const char* text, char16_t* out, size_t capacity);

} // namespace plat
