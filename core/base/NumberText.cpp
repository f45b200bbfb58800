#include "core/base/NumberText.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int FORMAT_THOUSANDS_CHARS = 64;
constexpr int FORMAT_MONEY_CHARS = 80;
constexpr int SIGNIFICANT_DIGITS = 11;
// Sign, up to 309 whole digits of a double, a carry digit, point, two
// decimals and the terminator.
constexpr int FORMAT_TWO_DECIMALS_CHARS = 320;
} // namespace

const char* FormatThousands(int value)
{
    thread_local char result[FORMAT_THOUSANDS_CHARS];
    if (value < 0)
        value = 0;
    char digits[16];
    const int count = std::snprintf(digits, sizeof(digits), "%d", value);
    if (count < 3) {
        std::memcpy(result, digits, static_cast<size_t>(count) + 1);
        return result;
    }
    int out = 0;
    int group = count % 3 == 0 ? 3 : count % 3;
    for (int i = 0; i < count;) {
        for (int k = 0; k < group; ++k)
            result[out++] = digits[i++];
        result[out++] = ' ';
        group = 3;
    }
    result[out] = 0;
    return result;
}

const char* FormatMoney(float amount)
{
    thread_local char result[FORMAT_MONEY_CHARS];
    // Whole part truncated toward zero. Amounts outside the int range (and
    // NaN) are held at its ends without cents instead of overflowing.
    int wholeInt = 0;
    int cents = 0;
    if (amount > -2147483648.0f && amount < 2147483648.0f) {
        const float whole = std::trunc(amount);
        wholeInt = static_cast<int>(whole);
        cents = static_cast<int>((amount - whole) * 100.0f);
    } else if (amount > 0.0f) {
        wholeInt = INT_MAX;
    }
    std::snprintf(result, sizeof(result), "%s", FormatThousands(wholeInt));

    if (cents <= 0)
        return result;
    size_t at = std::strlen(result);
    if (at > 0 && result[at - 1] == ' ')
        --at;
    std::snprintf(result + at, sizeof(result) - at, cents < 10 ? ".0%u" : ".%u", static_cast<unsigned>(cents));
    return result;
}

const char* FormatTwoDecimals(double value)
{
    thread_local char result[FORMAT_TWO_DECIMALS_CHARS];
    if (!std::isfinite(value)) {
        std::snprintf(result, sizeof(result), "%.2f", value);
        return result;
    }
    // The absolute value as 11 significant digits d.dddddddddd and a power of ten.
    char sci[40];
    std::snprintf(sci, sizeof(sci), "%.*e", SIGNIFICANT_DIGITS - 1, std::fabs(value));
    char mantissa[SIGNIFICANT_DIGITS];
    mantissa[0] = sci[0];
    std::memcpy(mantissa + 1, sci + 2, SIGNIFICANT_DIGITS - 1);
    const int exponent = std::atoi(sci + SIGNIFICANT_DIGITS + 2);

    // Digits from the highest whole place (at least the units) down to the
    // third decimal; places beyond the 11 digits are zero.
    const int top = exponent > 0 ? exponent : 0;
    char digits[FORMAT_TWO_DECIMALS_CHARS];
    int count = 0;
    for (int place = top; place >= -3; --place) {
        const int index = exponent - place;
        digits[count++] = (index >= 0 && index < SIGNIFICANT_DIGITS) ? mantissa[index] : '0';
    }
    // Round half up on the third decimal, carrying into the whole part.
    const bool roundUp = digits[count - 1] >= '5';
    --count;
    bool carry = roundUp;
    for (int i = count - 1; carry && i >= 0; --i) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            carry = false;
        }
    }

    int out = 0;
    if (value < 0.0)
        result[out++] = '-';
    if (carry)
        result[out++] = '1';
    const int wholeDigits = count - 2;
    std::memcpy(result + out, digits, static_cast<size_t>(wholeDigits));
    out += wholeDigits;
    result[out++] = '.';
    result[out++] = digits[wholeDigits];
    result[out++] = digits[wholeDigits + 1];
    result[out] = 0;
    return result;
}

const char* TwoDigitText(unsigned n)
{
    thread_local char result[16];
    std::snprintf(result, sizeof(result), "%02u", n);
    return result;
}
