#include "core/base/WideText.h"

#include "platform/text/Codepage.h"

const char16_t* ToWide(const char* text)
{
    if (!text)
        return nullptr;
    thread_local char16_t result[WIDE_TEXT_CHARS];
    // One UTF-16 unit per byte: the first 999 characters and the terminator.
    plat::Cp1250ToUtf16String(text, result, WIDE_TEXT_CHARS);
    return result;
}
