// mkindexed: builds an indexed file from text a person can review.
//
//   mkindexed --record-length N --key-offset O --key-length L <input.txt> <output-file>
//
// The key is L characters from offset O (counted from 0) of each N-character record. The
// output is created (an existing indexed file of ours is emptied first; anything else is
// left alone and is an error). The whole input is checked before the output is touched; when
// a write fails the half-built output is removed. Exit 0 done, 1 error, 2 wrong arguments.
// The output is a host path taken exactly (no space, no backslash, no case-insensitive match).
//
// Input format (UTF-8):
//   # a comment (a line whose first non-blank character is '#'); blank lines are ignored
//   record                          begins a record; every character is a space until set
//   20   "Clientes"                 a text field: the 1-based position, then the text in
//                                   double quotes (\" and \\ stand for " and \); the text is
//                                   converted to code page 437, so "═══" and "ñ" work
//   55   packed 17.5 +3.00000       a signed packed-decimal field: 17 digits of which 5 are
//                                   decimals, (17 / 2 + 1) = 9 bytes; the value has an optional
//                                   sign, digits, and at most 5 decimals after a "."
//   end                             ends the record; it is written under its key
// A field must lie inside the record and may not overlap another field of the same record.
// Errors name the input line: "paramet.txt:12: duplicate key "Z3T11"".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cp437.h"
#include "decimal.h"
#include "files.h"
#include "indexed.h"

namespace {

struct Failure {
  std::string message;
};

struct Options {
  std::size_t recordLength = 0;
  std::size_t keyOffset = 0;
  std::size_t keyLength = 0;
  bool haveLength = false;
  bool haveOffset = false;
  bool haveKeyLength = false;
  std::string input;
  std::string output;
};

const char* kUsage =
    "usage: mkindexed --record-length N --key-offset O --key-length L <input.txt> <output-file>\n";

std::optional<std::size_t> number(const std::string& s) {
  auto v = vantm::decimal::digitValue(s);
  if (!v || *v > 1000000) return std::nullopt;
  return static_cast<std::size_t>(*v);
}

Options parseOptions(int argc, char** argv) {
  Options o;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) {
      if (i + 1 >= argc) throw Failure{std::string(what) + " needs a number"};
      auto v = number(argv[++i]);
      if (!v) throw Failure{std::string(what) + ": not a number: " + argv[i]};
      return *v;
    };
    if (a == "--record-length") {
      o.recordLength = value("--record-length");
      o.haveLength = true;
    } else if (a == "--key-offset") {
      o.keyOffset = value("--key-offset");
      o.haveOffset = true;
    } else if (a == "--key-length") {
      o.keyLength = value("--key-length");
      o.haveKeyLength = true;
    } else if (a.size() > 1 && a[0] == '-') {
      throw Failure{"unknown option " + a};
    } else {
      files.push_back(a);
    }
  }
  if (!o.haveLength || !o.haveOffset || !o.haveKeyLength || files.size() != 2) throw Failure{"missing arguments"};
  if (o.recordLength == 0 || o.keyLength == 0 || o.keyOffset + o.keyLength > o.recordLength)
    throw Failure{"the key (offset " + std::to_string(o.keyOffset) + ", length " + std::to_string(o.keyLength) +
                  ") does not lie inside a record of " + std::to_string(o.recordLength)};
  o.input = files[0];
  o.output = files[1];
  return o;
}

// Decodes UTF-8 to code page 437; an invalid sequence or a character without a byte fails.
std::optional<std::string> toCp437(std::string_view s, std::string& bad) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      bad = "invalid UTF-8";
      return std::nullopt;
    }
    char32_t u = len == 1 ? b : (b & (0x7Fu >> len));
    for (std::size_t k = 1; k < len; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) {
        bad = "invalid UTF-8";
        return std::nullopt;
      }
      u = (u << 6) | (c & 0x3Fu);
    }
    int byte = vantm::cp437::fromUnicode(u);
    if (byte < 0) {
      bad = std::string(s.substr(i, len));
      return std::nullopt;
    }
    out += static_cast<char>(byte);
    i += len;
  }
  return out;
}

struct Record {
  std::string bytes;
  std::vector<bool> used;
  std::size_t line = 0;
};

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Reads the quoted text that begins at s[0] == '"'; the rest after the closing quote must be
// blank.
std::string quoted(const std::string& s, const std::string& where) {
  std::string out;
  std::size_t i = 1;
  for (; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
      out += s[++i];
    } else if (s[i] == '"') {
      break;
    } else {
      out += s[i];
    }
  }
  if (i >= s.size()) throw Failure{where + "text without its closing quote"};
  if (!trim(s.substr(i + 1)).empty()) throw Failure{where + "unexpected text after the closing quote"};
  return out;
}

void setField(Record& r, std::size_t pos, const std::string& bytes, const std::string& where) {
  if (pos == 0) throw Failure{where + "positions count from 1"};
  if (pos - 1 + bytes.size() > r.bytes.size())
    throw Failure{where + "field of " + std::to_string(bytes.size()) + " characters at " + std::to_string(pos) +
                  " goes past the record's end (" + std::to_string(r.bytes.size()) + ")"};
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    if (r.used[pos - 1 + k])
      throw Failure{where + "field at " + std::to_string(pos) + " overlaps an earlier field at character " +
                    std::to_string(pos + k)};
  }
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    r.bytes[pos - 1 + k] = bytes[k];
    r.used[pos - 1 + k] = true;
  }
}

void fieldLine(Record& r, const std::string& text, const std::string& where) {
  std::size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == 0) throw Failure{where + "expected a position, \"end\" or a comment: " + text};
  auto pos = number(text.substr(0, i));
  if (!pos) throw Failure{where + "position out of range"};
  std::string rest = trim(text.substr(i));
  if (!rest.empty() && rest[0] == '"') {
    std::string bad;
    auto bytes = toCp437(quoted(rest, where), bad);
    if (!bytes) throw Failure{where + "no code page 437 character for " + bad};
    setField(r, *pos, *bytes, where);
    return;
  }
  std::istringstream in(rest);
  std::string word, shape, value, extra;
  in >> word >> shape >> value;
  if (word != "packed") throw Failure{where + "expected a quoted text or \"packed D.F value\" after the position"};
  if (in >> extra) throw Failure{where + "unexpected text after the packed value: " + extra};
  auto dot = shape.find('.');
  auto digits = number(shape.substr(0, dot));
  auto decimals = dot == std::string::npos ? std::optional<std::size_t>(0) : number(shape.substr(dot + 1));
  if (!digits || !decimals || *digits == 0 || *digits > 18 || *decimals > *digits)
    throw Failure{where + "packed shape must be D.F with 1 <= D <= 18 and F <= D: " + shape};
  auto v = vantm::decimal::parse(value, *digits - *decimals, *decimals);
  if (!v)
    throw Failure{where + "value " + value + " does not fit packed " + shape};
  std::string bytes(vantm::decimal::packedBytes(*digits), '\0');
  vantm::decimal::pack(bytes.data(), *digits, *decimals, *v);
  setField(r, *pos, bytes, where);
}

std::vector<Record> parseInput(const Options& o) {
  std::ifstream in(o.input, std::ios::binary);
  if (!in) throw Failure{"cannot read " + o.input};
  std::vector<Record> records;
  std::optional<Record> current;
  std::string line;
  std::size_t n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::string where = o.input + ":" + std::to_string(n) + ": ";
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    if (t == "record") {
      if (current) throw Failure{where + "\"record\" inside a record (missing \"end\" for line " +
                                 std::to_string(current->line) + ")"};
      current = Record{std::string(o.recordLength, ' '), std::vector<bool>(o.recordLength, false), n};
      continue;
    }
    if (t == "end") {
      if (!current) throw Failure{where + "\"end\" without \"record\""};
      records.push_back(std::move(*current));
      current.reset();
      continue;
    }
    if (!current) throw Failure{where + "field outside a record: " + t};
    fieldLine(*current, t, where);
  }
  if (current) throw Failure{o.input + ":" + std::to_string(current->line) + ": record without \"end\""};
  return records;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  try {
    o = parseOptions(argc, argv);
  } catch (const Failure& f) {
    std::cerr << "mkindexed: " << f.message << "\n" << kUsage;
    return 2;
  }
  try {
    auto records = parseInput(o);
    // The output is a host path, not a DOS name: the host root is drive C and no other drive
    // is mapped, so the absolute path below names itself.
    for (char letter = 'A'; letter <= 'Z'; ++letter) ::unsetenv((std::string("VANTM_DRIVE_") + letter).c_str());
    ::unsetenv("VANTM_HOME");
    vantm::DosNames names;
    names.mapDrive('C', "/");
    vantm::IndexedFile file(names, o.recordLength, o.keyOffset, o.keyLength);
    std::string out = std::filesystem::absolute(o.output).lexically_normal().string();
    if (out.find_first_of(" \\") != std::string::npos)
      throw Failure{"the output name may contain neither a space nor a backslash: " + out};
    // Names are matched ignoring case; a host tool writes exactly the file it is told to.
    if (std::string r = names.resolve(out); r != out)
      throw Failure{"the output name " + out + " would be taken as the existing " + r};
    vantm::FileStatus s = file.open(out, vantm::OpenMode::Output);
    if (!s.ok()) throw Failure{"cannot create " + o.output + ": file status " + s.text()};
    for (const auto& r : records) {
      s = file.write(r.bytes.data());
      if (!s.ok()) {
        file.close();
        std::remove(out.c_str());
        std::string key = r.bytes.substr(o.keyOffset, o.keyLength);
        if (s == vantm::FileStatus::of('2', '2'))
          throw Failure{o.input + ":" + std::to_string(r.line) + ": duplicate key \"" +
                        vantm::cp437::toUtf8(key) + "\""};
        throw Failure{o.input + ":" + std::to_string(r.line) + ": write failed: file status " + s.text()};
      }
    }
    s = file.close();
    if (!s.ok()) {
      std::remove(out.c_str());
      throw Failure{"closing " + o.output + ": file status " + s.text()};
    }
  } catch (const Failure& f) {
    std::cerr << "mkindexed: " << f.message << "\n";
    return 1;
  }
  return 0;
}
