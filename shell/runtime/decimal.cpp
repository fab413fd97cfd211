// Signed packed decimal and digit texts; see decimal.h.
#include "decimal.h"

#include <cstring>

namespace vantm::decimal {
namespace {

constexpr std::uint64_t pow10(std::size_t n) {
  std::uint64_t p = 1;
  for (std::size_t i = 0; i < n; ++i) p *= 10;
  return p;
}

}  // namespace

bool pack(char* out, std::size_t digits, std::size_t decimals, const Value& v) {
  if (digits == 0 || digits > 18 || decimals > digits) return false;
  if (v.integerPart >= pow10(digits - decimals) || v.fraction >= pow10(decimals)) return false;
  const std::size_t n = packedBytes(digits);
  // The digits as one number, then laid out from the last half-byte backwards.
  std::uint64_t all = v.integerPart * pow10(decimals) + v.fraction;
  std::size_t nibbles = n * 2;
  unsigned char buf[10] = {};
  auto put = [&](std::size_t pos, unsigned value) {
    unsigned char& b = buf[pos / 2];
    if (pos % 2 == 0)
      b = static_cast<unsigned char>((b & 0x0F) | (value << 4));
    else
      b = static_cast<unsigned char>((b & 0xF0) | value);
  };
  put(nibbles - 1, v.negative ? 0xD : 0xC);
  for (std::size_t pos = nibbles - 1; pos-- > 0;) {
    put(pos, static_cast<unsigned>(all % 10));
    all /= 10;
  }
  std::memcpy(out, buf, n);
  return true;
}

std::optional<Value> unpack(const char* in, std::size_t digits, std::size_t decimals) {
  if (digits == 0 || digits > 18 || decimals > digits) return std::nullopt;
  const std::size_t n = packedBytes(digits);
  std::uint64_t all = 0;
  for (std::size_t pos = 0; pos + 1 < n * 2; ++pos) {
    auto b = static_cast<unsigned char>(in[pos / 2]);
    unsigned d = pos % 2 == 0 ? b >> 4 : b & 0x0F;
    if (d > 9) return std::nullopt;
    all = all * 10 + d;
  }
  unsigned sign = static_cast<unsigned char>(in[n - 1]) & 0x0F;
  if (sign < 0xA) return std::nullopt;
  Value v;
  v.negative = sign == 0xB || sign == 0xD;
  // A field of even digit count carries a leading half-byte that is no digit of the number.
  all %= pow10(digits);
  v.integerPart = all / pow10(decimals);
  v.fraction = all % pow10(decimals);
  return v;
}

bool isPlusZero(const char* in, std::size_t digits) {
  const std::size_t n = packedBytes(digits);
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (in[i] != '\0') return false;
  return static_cast<unsigned char>(in[n - 1]) == 0x0C;
}

std::optional<Value> parse(std::string_view text, std::size_t integerDigits, std::size_t decimals) {
  Value v;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    v.negative = text[i] == '-';
    ++i;
  }
  std::size_t intDigits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Leading zeros do not count against the width.
    if (v.integerPart != 0 || text[i] != '0') ++intDigits;
    if (intDigits > integerDigits || intDigits > 18) return std::nullopt;
    v.integerPart = v.integerPart * 10 + static_cast<std::uint64_t>(text[i] - '0');
    ++i;
  }
  bool any = i > 0 && (text[i - 1] >= '0' && text[i - 1] <= '9');
  std::size_t fracDigits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (++fracDigits > decimals) return std::nullopt;
      v.fraction = v.fraction * 10 + static_cast<std::uint64_t>(text[i] - '0');
      any = true;
      ++i;
    }
  }
  if (!any || i != text.size()) return std::nullopt;
  v.fraction *= pow10(decimals - fracDigits);
  return v;
}

std::string digitText(std::uint64_t v, std::size_t width) {
  if (width == 0) return {};
  if (width > 18) width = 18;
  v %= pow10(width);
  std::string s(width, '0');
  for (std::size_t i = width; i-- > 0;) {
    s[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return s;
}

std::optional<std::uint64_t> digitValue(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::uint64_t v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(ch - '0');
  }
  return v;
}

}  // namespace vantm::decimal
