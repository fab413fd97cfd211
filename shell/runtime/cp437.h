// The screen's character set: code page 437, with the graphic glyphs of 0x00-0x1F and 0x7F.
//
// One 256-entry table maps each byte to the Unicode character that shows it; the reverse
// mapping serves the tools that build screen images from UTF-8 text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantm::cp437 {

// The box-drawing characters of the code page, single and double line.
struct BoxChars {
  char topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
inline constexpr BoxChars kSingleBox{'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'};
inline constexpr BoxChars kDoubleBox{'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'};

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

// Names handed to the host (file and directory names, command lines): the host spells them
// in UTF-8. Bytes below 0x80 stay as they are; every other byte becomes the UTF-8 of its
// code page 437 character ("A\xA4O" -> "AÑO").
std::string toHost(std::string_view bytes);

// A name read from the host, back in code page 437: valid UTF-8 is converted character by
// character (one without a byte becomes '?'); a name that is not valid UTF-8 was written as
// raw bytes and is taken as it is.
std::string fromHost(std::string_view hostName);

}  // namespace vantm::cp437
