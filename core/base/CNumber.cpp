#include "core/base/CNumber.h"

#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

namespace {

// One "C" locale object for the whole process, created on first use
// (thread-safe static initialisation) and never freed.
locale_t CLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

} // namespace

double CStrToDouble(const char* text)
{
    if (!text)
        return 0.0;
    const locale_t locale = CLocale();
    if (locale == static_cast<locale_t>(0))
        return std::strtod(text, nullptr);
    return strtod_l(text, nullptr, locale);
}

long CStrToLong(const char* text)
{
    if (!text)
        return 0;
    const locale_t locale = CLocale();
    if (locale == static_cast<locale_t>(0))
        return std::strtol(text, nullptr, 10);
    return strtol_l(text, nullptr, 10, locale);
}
