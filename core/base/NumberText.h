// Numbers as texts for menus, the HUD and the console variables. Each routine
// returns a buffer of its own, valid until its next call on the same thread.
#pragma once

// Digit groups of three, each followed by one blank from three digits on
// ("5", "123 ", "1 234 "); a negative value gives "0".
const char* FormatThousands(int value);
// FormatThousands of the whole amount with two decimals in place of the last
// blank when there are cents ("1 234.50", "20 000 ").
const char* FormatMoney(float amount);
// Exactly two decimals, rounded half up on the third decimal of the value's
// 11-significant-digit expansion ("2.00" for 1.995).
const char* FormatTwoDecimals(double value);
// Two digits at least: "07", "12".
const char* TwoDigitText(unsigned n);
