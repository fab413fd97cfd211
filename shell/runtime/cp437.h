// The screen's character set: code page 437, with the graphic glyphs of 0x00-0x1F and 0x7F.
//
// One 256-entry table maps each byte to the Unicode character that shows it; the reverse
// mapping serves the tools that build screen images from UTF-8 text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantm::cp437 {

// The Unicode character that shows byte b. Byte 0 shows as a space.
char32_t toUnicode(std::uint8_t b);

// The byte for Unicode character u, or -1 when code page 437 has none.
int fromUnicode(char32_t u);

// Byte string to UTF-8 (each byte through toUnicode).
std::string toUtf8(std::string_view bytes);

// UTF-8 to bytes; characters without a byte become '?'. Plain ASCII maps to itself.
std::string fromUtf8(std::string_view utf8);

// Appends the UTF-8 encoding of u to out.
void appendUtf8(std::string& out, char32_t u);

}  // namespace vantm::cp437
