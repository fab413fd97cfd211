// Test support: parameter-file records built field by field, and a PARAMET written from them.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/decimal.h"
#include "runtime/files.h"
#include "runtime/indexed.h"

namespace vantm::test {

struct ParamRecord {
  std::string bytes = std::string(173, ' ');
  explicit ParamRecord(std::string_view key) { at(1, key); }
  // Text at a position from 1.
  ParamRecord& at(std::size_t pos, std::string_view text) {
    bytes.replace(pos - 1, text.size(), text);
    return *this;
  }
  // A 17-digit packed number with 5 decimals at pos (9 bytes).
  ParamRecord& packed(std::size_t pos, std::uint64_t integerPart, std::uint64_t fraction = 0, bool negative = false) {
    char buf[9];
    decimal::pack(buf, 17, 5, decimal::Value{negative, integerPart, fraction});
    bytes.replace(pos - 1, 9, std::string(buf, 9));
    return *this;
  }
  // A sub-menu text record Z4 + code + row digit.
  static ParamRecord subMenu(std::string_view key, std::string_view text) { return ParamRecord(key).at(20, text); }
  // A task record Z3 + letter + sub digit + row digit.
  static ParamRecord task(std::string_view key, std::string_view text, std::string_view program,
                          std::string_view options = "000000000000", std::uint64_t mode = 0) {
    ParamRecord r(key);
    r.at(20, text).at(6, program).at(100, options).packed(55, mode);
    return r;
  }
};

inline void writeParamet(const DosNames& names, const std::string& name, const std::vector<ParamRecord>& recs) {
  IndexedFile f(names, 173, 0, 5);
  if (!f.open(name, OpenMode::Output).ok()) throw std::runtime_error("cannot create " + name);
  for (const auto& r : recs)
    if (!f.write(r.bytes.data()).ok()) throw std::runtime_error("cannot write " + r.bytes.substr(0, 5));
  f.close();
}

}  // namespace vantm::test
