// Numbers read from texts with the rules of the "C" locale, whatever the
// process locale is: leading blanks skipped, the leading number taken, the
// rest ignored, 0 when there is none (or the text is null).
#pragma once

double CStrToDouble(const char* text);
long CStrToLong(const char* text);
