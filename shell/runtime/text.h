// Fixed-width fields: space-filled text and digit texts whose width is behaviour.
//
// Text<N> holds exactly N characters; assigning a shorter value pads it with spaces, a
// longer one is cut at N. Digits<N> holds N decimal digit characters; arithmetic on it wraps
// modulo 10^N ("9999" + 1 = "0000"), as the fixed-width fields of the installation do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vantm {

// The part of a space-filled name up to its first space (the whole text if it has none).
inline std::string_view upToFirstSpace(std::string_view s) {
  auto p = s.find(' ');
  return p == std::string_view::npos ? s : s.substr(0, p);
}

// Copies src into dst[0..n), padding with spaces or cutting.
inline void moveText(char* dst, std::size_t n, std::string_view src) {
  std::size_t k = src.size() < n ? src.size() : n;
  // An empty view may hold no pointer at all, which memcpy must not be given even for 0 bytes.
  if (k > 0) std::memcpy(dst, src.data(), k);
  std::memset(dst + k, ' ', n - k);
}

inline bool isBlank(std::string_view s) {
  for (char ch : s)
    if (ch != ' ') return false;
  return true;
}

template <std::size_t N>
struct Text {
  std::array<char, N> c;

  Text() { c.fill(' '); }
  Text(std::string_view s) { set(s); }  // NOLINT(google-explicit-constructor): a field takes a literal
  void set(std::string_view s) { moveText(c.data(), N, s); }
  Text& operator=(std::string_view s) {
    set(s);
    return *this;
  }
  void fill(char ch) { c.fill(ch); }
  std::string_view view() const { return {c.data(), N}; }
  std::string str() const { return std::string(view()); }
  bool blank() const { return isBlank(view()); }
  // 1-based character access, as the field layouts count.
  char& at1(std::size_t i) { return c[i - 1]; }
  char at1(std::size_t i) const { return c[i - 1]; }
  char* data() { return c.data(); }
  const char* data() const { return c.data(); }
  static constexpr std::size_t size() { return N; }
  bool operator==(const Text&) const = default;
  bool operator==(std::string_view s) const { return view() == s || Text(s).view() == view(); }
};

// Decimal digit text of fixed width. value() reads the digits (a non-digit counts as its low
// four bits, as a zoned digit would); set() writes v modulo 10^N with leading zeros.
template <std::size_t N>
struct Digits {
  static_assert(N >= 1 && N <= 18);
  std::array<char, N> c;

  Digits() { c.fill('0'); }
  explicit Digits(std::uint64_t v) { set(v); }
  Digits(std::string_view s) {  // NOLINT(google-explicit-constructor)
    c.fill('0');
    std::size_t k = s.size() < N ? s.size() : N;
    std::memcpy(c.data(), s.data(), k);
  }
  static constexpr std::uint64_t modulus() {
    std::uint64_t m = 1;
    for (std::size_t i = 0; i < N; ++i) m *= 10;
    return m;
  }
  std::uint64_t value() const {
    std::uint64_t v = 0;
    for (char ch : c) v = v * 10 + static_cast<std::uint64_t>(static_cast<unsigned char>(ch) & 0x0F) % 10;
    return v;
  }
  // Writes v (may be negative: the field keeps the absolute value's digits, as an unsigned
  // digit field does) modulo 10^N.
  void set(std::int64_t v) {
    std::uint64_t u = v < 0 ? static_cast<std::uint64_t>(-v) : static_cast<std::uint64_t>(v);
    u %= modulus();
    for (std::size_t i = N; i-- > 0;) {
      c[i] = static_cast<char>('0' + u % 10);
      u /= 10;
    }
  }
  Digits& operator=(std::uint64_t v) {
    set(static_cast<std::int64_t>(v));
    return *this;
  }
  Digits& operator=(std::string_view s) {
    *this = Digits(s);
    return *this;
  }
  void add(std::int64_t d) { set(static_cast<std::int64_t>(value()) + d); }
  std::string_view view() const { return {c.data(), N}; }
  std::string str() const { return std::string(view()); }
  char& at1(std::size_t i) { return c[i - 1]; }
  char at1(std::size_t i) const { return c[i - 1]; }
  char* data() { return c.data(); }
  const char* data() const { return c.data(); }
  static constexpr std::size_t size() { return N; }
  bool operator==(const Digits&) const = default;
  bool operator==(std::string_view s) const { return view() == s; }
  // Comparison "as characters", as the two-digit fields are compared.
  auto operator<=>(const Digits& o) const { return view() <=> o.view(); }
  auto operator<=>(std::string_view s) const { return view() <=> s; }
};

// Upper-cases n characters in place (the selected item of a menu shows in capitals): "a"-"z"
// and the code page 437 letters of the Spanish texts; box characters and the rest stay.
inline void toUpper(char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(p[i]);
    if (c >= 'a' && c <= 'z') {
      p[i] = static_cast<char>(c - 'a' + 'A');
      continue;
    }
    // Code page 437 letters of the Spanish texts: those with a capital in the page take it;
    // a, i, o, u with an acute accent have none and become the plain capital.
    switch (c) {
      case 0xA4: p[i] = '\xA5'; break;  // ñ -> Ñ
      case 0x82: p[i] = '\x90'; break;  // é -> É
      case 0x81: p[i] = '\x9A'; break;  // ü -> Ü
      case 0x87: p[i] = '\x80'; break;  // ç -> Ç
      case 0xA0: p[i] = 'A'; break;      // á
      case 0xA1: p[i] = 'I'; break;      // í
      case 0xA2: p[i] = 'O'; break;      // ó
      case 0xA3: p[i] = 'U'; break;      // ú
      default: break;
    }
  }
}

// Big-endian helpers for the numeric fields held in bytes.
inline std::uint32_t getBE(const char* p, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}
inline void putBE(char* p, int n, std::uint32_t v) {
  for (int i = n - 1; i >= 0; --i) {
    p[i] = static_cast<char>(v & 0xFF);
    v >>= 8;
  }
}

}  // namespace vantm
