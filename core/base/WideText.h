// Game texts (single-byte Windows-1250) as UTF-16 for drawing.
#pragma once

constexpr int WIDE_TEXT_CHARS = 1000;   // ToWide's buffer, terminator included

// The first 999 characters of the text as UTF-16, in a buffer of the
// routine's own, valid until its next call on the same thread; null gives null.
const char16_t* ToWide(const char* text);
