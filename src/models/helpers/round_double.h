#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>

namespace quelby {

// The largest amount whose cents a 64-bit integer holds with room to spare.
// Amounts read from outside beyond it (or not finite) are refused where they
// are read, so that money arithmetic never meets one.
inline constexpr double kMaxAmount = 9.0e16;

inline bool isAmountInRange(double value)
{
    return std::isfinite(value) && std::fabs(value) <= kMaxAmount;
}

namespace round_detail {

// Below this size a double's 15 significant digits still hold the amount to
// well under a thousandth of a cent, so the decimal those digits spell is the
// amount the arithmetic meant.
inline constexpr double kDecimalRange = 1.0e9;

// How far from a half cent a product must lie to be rounded from the binary
// value alone: far beyond both the binary noise of a few operations and the
// shift of the 15-digit decimal form, so either way gives the same cents.
inline constexpr double kNearHalf = 1.0e-3;

// Cents of the decimal that `value` stands for: its 15 significant digits
// (which drop the noise the binary product carries, 0.034999999999999996
// being 0.035), rounded at the cent with halves away from zero.
inline double roundDecimal(double value)
{
    char text[32];
    const auto written
        = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 14);
    // "d.dddddddddddddde±x": 15 digits, the first standing for 10^x.
    int digits[15] = {};
    int count = 0;
    const char *p = text;
    for (; p < written.ptr && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && count < 15)
            digits[count++] = *p - '0';
    }
    int exponent = 0;
    if (p < written.ptr)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), written.ptr, exponent);
    // Digit i stands for 10^(exponent - i) units, 10^(exponent - i + 2) cents.
    std::int64_t cents = 0;
    for (int i = 0; i < count && exponent - i + 2 >= 0; ++i)
        cents = cents * 10 + digits[i];
    const int tenthOfACent = exponent + 3;
    if (tenthOfACent >= 0 && tenthOfACent < count && digits[tenthOfACent] >= 5)
        ++cents;
    const double result = static_cast<double>(cents) / 100.0;
    return value < 0 ? -result : result;
}

} // namespace round_detail

// Brings a money amount to cents, halves away from zero, on the decimal the
// amount stands for: 0.35 × 10 % is 0.035 and gives 0.04 although the double
// holds 0.034999…, and 1.005 gives 1.01. Only amounts within a thousandth of
// a cent of a half take the decimal route; the rest round from the binary
// product, which decides them the same way. An amount out of range (which the
// readers refuse) is handed back as it came instead of being cast into a
// wrapped-around integer.
inline double roundDouble(double value)
{
    if (!isAmountInRange(value))
        return value;
    const double cents = value * 100.0;
    const double fraction = std::fabs(cents) - std::floor(std::fabs(cents));
    if (std::fabs(fraction - 0.5) <= round_detail::kNearHalf
        && std::fabs(value) < round_detail::kDecimalRange)
        return round_detail::roundDecimal(value);
    return static_cast<double>(static_cast<std::int64_t>(std::llround(cents))) / 100.0;
}

} // namespace quelby
