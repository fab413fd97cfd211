// The start-up record: 5352 characters that every module of the system shares. The shell
// works on its own copy and hands it, whole and by reference, to every module it calls, so
// its layout is fixed; positions below count from 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/text.h"

namespace vantm {

// A view of `n` characters of a fixed-width record area.
class FieldRef {
 public:
  FieldRef(char* p, std::size_t n) : p_(p), n_(n) {}
  std::string_view view() const { return {p_, n_}; }
  std::string str() const { return std::string(view()); }
  void set(std::string_view s) const { moveText(p_, n_, s); }
  bool blank() const { return isBlank(view()); }
  // The digits as a number (a non-digit counts as its low four bits).
  std::uint64_t value() const {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n_; ++i) v = v * 10 + (static_cast<unsigned char>(p_[i]) & 0x0Fu) % 10;
    return v;
  }
  // Writes v as n digits with leading zeros (modulo 10^n).
  void setNumber(std::uint64_t v) const {
    for (std::size_t i = n_; i-- > 0;) {
      p_[i] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
  }
  char& operator[](std::size_t i) const { return p_[i]; }  // from 0
  char* data() const { return p_; }
  std::size_t size() const { return n_; }
  bool operator==(std::string_view s) const { return view() == s; }

 private:
  char* p_;
  std::size_t n_;
};

class StartupRecord {
 public:
  static constexpr std::size_t kSize = 5352;

  StartupRecord() { bytes.fill(' '); }

  // n characters from position pos (from 1).
  FieldRef at(std::size_t pos, std::size_t n) { return {bytes.data() + pos - 1, n}; }
  std::string_view view(std::size_t pos, std::size_t n) const { return {bytes.data() + pos - 1, n}; }

  FieldRef lastItem() { return at(45, 2); }
  FieldRef lastSubItem() { return at(47, 2); }
  FieldRef lastTaskItem() { return at(49, 2); }
  FieldRef lastAppLetter() { return at(51, 1); }
  // 55-58: today's date as the number CCYYMMDD, 32 bits, most significant byte first.
  std::uint32_t diaryDate() const { return getBE(bytes.data() + 54, 4); }
  void setDiaryDate(std::uint32_t v) { putBE(bytes.data() + 54, 4, v); }
  FieldRef pendingLetter() { return at(kPendingLetterPos, 1); }
  FieldRef restartRequest() { return at(60, 1); }
  FieldRef reminderTime() { return at(61, 4); }
  FieldRef statusText() { return at(65, 35); }
  FieldRef taskSwitches() { return at(100, 10); }
  FieldRef taskClass() { return at(110, 1); }
  FieldRef statusNumber() { return at(112, 4); }
  FieldRef taskMode() { return at(116, 1); }
  FieldRef taskProgram() { return at(117, 8); }
  FieldRef shellMark() { return at(127, 1); }
  FieldRef calledByShell() { return at(129, 1); }
  FieldRef helpPrefix() { return at(169, 3); }
  // 175-176 and 177-178: two signed 16-bit numbers, most significant byte first.
  std::int16_t statusPairFirst() const { return static_cast<std::int16_t>(getBE(bytes.data() + 174, 2)); }
  std::int16_t statusPairSecond() const { return static_cast<std::int16_t>(getBE(bytes.data() + 176, 2)); }
  FieldRef windowFileNumber() { return at(183, 3); }
  FieldRef taskMark() { return at(186, 1); }
  FieldRef sifDrive() { return at(187, 1); }
  std::uint8_t& printerCode() { return byteAt(199); }
  std::uint8_t& printerAux() { return byteAt(200); }
  std::uint8_t& printerCodeNew() { return byteAt(201); }
  std::uint8_t& printerAuxNew() { return byteAt(202); }
  std::uint8_t& numberCode() { return byteAt(203); }
  FieldRef codeDigits() { return at(204, 2); }
  FieldRef statusCode() { return at(206, 3); }
  FieldRef dataPath() { return at(209, 30); }
  // Entry n (1-40) of the file-name table: characters 222 + 30n to 251 + 30n.
  FieldRef fileName(std::size_t n) { return at(222 + 30 * n, 30); }
  FieldRef paramFileName() { return fileName(16); }
  FieldRef printerName() { return fileName(17); }
  FieldRef helpFileName() { return fileName(18); }
  FieldRef diaryFileName() { return fileName(38); }
  FieldRef procedureFile() { return at(1452, 30); }

  char* data() { return bytes.data(); }

  // Where the character to be handled as a typed hot letter lies (a space = none).
  static constexpr std::size_t kPendingLetterPos = 59;

  std::array<char, kSize> bytes;

 private:
  std::uint8_t& byteAt(std::size_t pos) { return reinterpret_cast<std::uint8_t&>(bytes[pos - 1]); }
};

}  // namespace vantm
