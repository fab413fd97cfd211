// Signed packed decimal and the digit-text helpers.
//
// A packed-decimal field of D digits takes D / 2 + 1 bytes: two digits a byte, the most
// significant first, and the sign in the low half of the last byte (C plus, D minus; on
// reading, A, E and F count as plus and B as minus). When D is even the first half-byte is a
// leading zero. The parameter file's numbers are 17 digits of which the last 5 are decimals:
// 9 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantm::decimal {

inline constexpr std::size_t kDigits17 = 17;
inline constexpr std::size_t kDecimals5 = 5;
inline constexpr std::size_t kPacked17Bytes = 9;

// A decimal number split into its parts: integerPart and the `decimals` fraction digits
// held as an integer (123.45 with 5 decimals: integerPart 123, fraction 45000).
struct Value {
  bool negative = false;
  std::uint64_t integerPart = 0;
  std::uint64_t fraction = 0;
  bool operator==(const Value&) const = default;
};

// Bytes taken by a packed field of `digits` digits.
constexpr std::size_t packedBytes(std::size_t digits) { return digits / 2 + 1; }

// Packs v into out[0 .. packedBytes(digits)) with `decimals` of the digits after the point.
// Returns false, writing nothing, when the integer part or the fraction does not fit
// (digits at most 18, decimals at most digits).
bool pack(char* out, std::size_t digits, std::size_t decimals, const Value& v);

// Unpacks a field; nullopt when a digit half-byte is above 9 or the sign half-byte is below A.
std::optional<Value> unpack(const char* in, std::size_t digits, std::size_t decimals);

// True when the field holds +0 in its plain form: zero bytes and a last byte of 0C.
bool isPlusZero(const char* in, std::size_t digits);

// Reads a number written as text: an optional sign, digits, optionally "." and at most
// `decimals` more digits ("+900.00000", "-3", "17.5"). nullopt on anything else or when the
// integer part has more than `integerDigits` digits.
std::optional<Value> parse(std::string_view text, std::size_t integerDigits, std::size_t decimals);

// v modulo 10^width as a digit text with leading zeros (width 1 to 18).
std::string digitText(std::uint64_t v, std::size_t width);

// The value of a digit text; nullopt when a character is not "0"-"9" or it is empty or longer
// than 18 digits.
std::optional<std::uint64_t> digitValue(std::string_view text);

}  // namespace vantm::decimal
